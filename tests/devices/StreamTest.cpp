// Playback into the test server's sink A while its loop-back source is recorded: what comes back
// must be what was played.
#include "tests/devices/Support.h"

#include <algorithm>
#include <numeric>

using namespace devices;
using namespace devtest;

namespace {

constexpr int kRate = 44100;
// What the loop hears may differ from a count of frames by a few at the edges of a sound.
constexpr int64_t kEdge = kRate * 5 / 1000;

class StreamTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (HasFatalFailure()) return;
        play.SetDevice(-1);  // sonvia_out_a
        rec.SetDevice(-1);   // sonvia_in_loop
        // Known volumes: the tests must not depend on each other's leftovers.
        for (Device* d : {&play, &rec}) {
            for (int line : {0, 1}) {
                d->Lines().SetLine(line);
                d->Lines().SetVolume(65535);
                d->Lines().SetBalance(0);
                d->Lines().SetLineSelected(true);
            }
            d->Lines().SetLine(0);
        }
        player.SetEvents({[this](int32_t l, int32_t r) { levels.push_back({l, r}); },
                          [this] { ++ended; }, [this] { ++lost; }});
    }
    void TearDown() override {
        player.Stop();
        recorder.Stop();
    }
    void StartRecording(const RecordSettings* settings = nullptr, InputVolumeWatcher* w = nullptr) {
        ASSERT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink, settings, w), kOk);
    }
    bool WaitEnded(std::chrono::milliseconds t = 20000ms) {
        return queue.PumpUntil([&] { return ended > 0; }, t);
    }
    // The loop brings what the sink played some time later, more so on a busy machine: waits
    // until it has brought `frames` frames of sound.
    bool WaitHeard(int64_t frames) {
        return queue.PumpUntil([&] { return CountSound(sink.samples) >= frames; }, 20000ms);
    }
    bool WaitPosition(int64_t frame) {
        return queue.PumpUntil([&] { return player.Position() >= frame; });
    }
    // The loop goes on for `time` (see RecordMore); the recording runs.
    bool LoopGoesOn(std::chrono::milliseconds time) { return RecordMore(queue, sink, kRate, time); }

    Device play{server, Direction::Playback};
    Device rec{server, Direction::Recording};
    PlaybackStream player{server};
    RecordStream recorder{server};
    CollectingSink sink;
    std::vector<std::pair<int32_t, int32_t>> levels;
    int ended = 0;
    int lost = 0;
};

TEST_F(StreamTest, RecordingOfTheLoopMatchesWhatWasPlayed) {
    BufferSource src(Noise(kRate / 2, 0.5f), 2);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(WaitHeard(src.frames()));
    recorder.Stop();
    EXPECT_EQ(sink.ended, 1);

    const int64_t first = FirstSound(sink.samples);
    ASSERT_GE(first, 0);
    ASSERT_GE(static_cast<int64_t>(sink.samples.size() / 2), first + src.frames());
    // Delay-aligned comparison of both channels.
    double sig = 0, err = 0;
    for (int64_t i = 0; i < src.frames() * 2; ++i) {
        const double a = src.data()[static_cast<size_t>(i)];
        const double b = sink.samples[static_cast<size_t>(first * 2 + i)];
        sig += a * a;
        err += (a - b) * (a - b);
    }
    const double snr = 10 * std::log10(sig / std::max(err, 1e-20));
    EXPECT_GT(snr, 60.0) << "the recording differs from the signal";
    EXPECT_EQ(CountSound(sink.samples), src.frames()) << "no frame lost or repeated";
    EXPECT_EQ(player.State(), PlayState::Stopped);
    EXPECT_EQ(player.Position(), src.frames());
}

TEST_F(StreamTest, PlayEndedComesOnceAndOnlyAtTheNaturalEnd) {
    BufferSource src(Sine(kRate * 3 / 10, 0.5f, 440), 2);
    StartRecording();  // the loop's clock
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    EXPECT_EQ(player.State(), PlayState::Playing);
    ASSERT_TRUE(WaitEnded());
    ASSERT_TRUE(LoopGoesOn(400ms));
    EXPECT_EQ(ended, 1);

    // A stopped playback does not end "naturally" later. (Long enough not to end before the
    // Stop on a busy machine.)
    ended = 0;
    BufferSource longer(Sine(kRate * 2, 0.5f, 440), 2);
    ASSERT_EQ(player.Play(play, &longer, kRate, 2, 0, longer.frames()), kOk);
    ASSERT_TRUE(WaitPosition(kRate / 20)) << "the stream never played";
    player.Stop();
    ASSERT_TRUE(LoopGoesOn(500ms));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(player.State(), PlayState::Stopped);
}

TEST_F(StreamTest, PlaysTheGivenRangeOnly) {
    BufferSource src(Noise(kRate, 0.5f), 2);
    StartRecording();
    const int64_t from = kRate / 4, to = kRate / 2;
    ASSERT_EQ(player.Play(play, &src, kRate, 2, from, to), kOk);
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(WaitHeard(to - from));
    recorder.Stop();
    const int64_t first = FirstSound(sink.samples);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Locate(src.data(), sink.samples, first, 64), from);
    EXPECT_EQ(CountSound(sink.samples), to - from);
    EXPECT_EQ(player.Position(), to);
}

TEST_F(StreamTest, PauseKeepsThePositionAndResumeContinuesWithThatFrame) {
    BufferSource src(Noise(kRate * 8 / 10, 0.5f), 2);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitPosition(kRate / 5)) << "the stream never played";
    ASSERT_EQ(player.Pause(), kOk);
    EXPECT_EQ(player.State(), PlayState::Paused);
    const int64_t paused = player.Position();
    const int64_t taken = player.TakenByDevice();
    EXPECT_GE(taken, paused);
    EXPECT_GT(paused, kRate / 10);
    EXPECT_LT(paused, src.frames());
    ASSERT_TRUE(LoopGoesOn(200ms));
    EXPECT_EQ(player.Position(), paused);
    ASSERT_EQ(player.Resume(), kOk);
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(WaitHeard(src.frames()));
    recorder.Stop();
    EXPECT_EQ(ended, 1);

    // The recording: sound, a silent gap, sound again.
    const auto& r = sink.samples;
    const int64_t first = FirstSound(r);
    ASSERT_GE(first, 0);
    int64_t gapStart = -1, gapEnd = -1;
    for (int64_t i = first; i < static_cast<int64_t>(r.size() / 2); ++i) {
        if (std::fabs(r[static_cast<size_t>(2 * i)]) <= 1e-6f) {
            int64_t j = i;
            while (j < static_cast<int64_t>(r.size() / 2) && std::fabs(r[static_cast<size_t>(2 * j)]) <= 1e-6f) ++j;
            if (j - i > kRate / 20 && j < static_cast<int64_t>(r.size() / 2)) {
                gapStart = i;
                gapEnd = j;
                break;
            }
            i = j;
        }
    }
    ASSERT_GT(gapEnd, 0) << "no pause heard";
    // The loop hears everything the null sink has taken, its latency ahead of the position that
    // a sound card would be playing; that latency grows when the sink runs late under load.
    const int64_t heard = gapStart - first;  // frames heard before the pause
    EXPECT_GE(heard, paused - kEdge) << "pause position ahead of what was heard";
    EXPECT_LE(heard, taken + kEdge) << "sound went on after the pause";
    EXPECT_EQ(Locate(src.data(), r, gapEnd, 64), paused) << "resume starts with the paused frame";
    EXPECT_EQ(player.Position(), src.frames());
}

TEST_F(StreamTest, StopSilencesAtOnce) {
    BufferSource src(Noise(kRate, 0.5f), 2);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitPosition(kRate / 5)) << "the stream never played";
    player.Stop();
    const int64_t at = player.Position();
    const int64_t taken = player.TakenByDevice();
    const int64_t handed = src.handed();
    const uint64_t underruns = player.Underruns();
    EXPECT_TRUE(WaitHeard(taken - kEdge));
    EXPECT_TRUE(LoopGoesOn(300ms));  // any sound after the stop would come through meanwhile
    recorder.Stop();
    EXPECT_EQ(player.State(), PlayState::Stopped);
    EXPECT_EQ(ended, 0);
    const int64_t heard = CountSound(sink.samples);
    EXPECT_GT(heard, kRate / 10);
    EXPECT_GE(taken, at);
    EXPECT_LE(heard, taken + kEdge) << "sound went on after Stop";
    // Stop when stopped is harmless.
    player.Stop();
    recorder.Stop();
    EXPECT_EQ(sink.ended, 1);
    // What the stream still held was dropped, not played out: seen only when it held
    // something, which a stream that ran dry on a busy machine may not have.
    if (underruns != 0)
        GTEST_SKIP() << "the stream ran dry " << underruns
                     << " times before the Stop, so whether Stop drops what it held is not seen";
    EXPECT_LT(heard, handed - kEdge) << "Stop played the queued sound";
}

// A level measured before Pause or Stop is not reported after it: the meters would light up
// again over a transport at rest. The stream measures levels while Pause and Stop wait for the
// server to halt the sound, so each is tried many times.
TEST_F(StreamTest, NoLevelIsReportedAfterPauseOrStop) {
    play.SetTimeInterval(10);  // levels as often as the stream measures them
    BufferSource src(Noise(kRate * 2, 0.5f), 2);
    for (const bool pause : {true, false}) {
        const char* name = pause ? "Pause" : "Stop";
        for (int round = 0; round < 40; ++round) {
            levels.clear();
            ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
            ASSERT_TRUE(queue.PumpUntil([&] { return !levels.empty(); })) << "no level while playing";
            if (pause) ASSERT_EQ(player.Pause(), kOk);
            else player.Stop();
            const size_t before = levels.size();
            // Whatever the stream handed over up to now runs before this mark.
            bool marked = false;
            queue.dispatcher()([&] { marked = true; });
            ASSERT_TRUE(queue.PumpUntil([&] { return marked; }));
            ASSERT_EQ(levels.size(), before) << name << ", round " << round << ": a level came afterwards";
            player.Stop();
        }
    }
}

TEST_F(StreamTest, LevelsFollowThePlayedAndTheRecordedPeak) {
    // A -6 dBFS tone left, silence right: level 94 and 0.
    std::vector<float> tone = Sine(kRate / 2, 0.5f, 1000);
    for (size_t i = 1; i < tone.size(); i += 2) tone[i] = 0.0f;
    BufferSource src(tone, 2);
    std::vector<std::pair<int32_t, int32_t>> recLevels;
    recorder.SetEvents({[&](int32_t l, int32_t r) { recLevels.push_back({l, r}); }, {}});
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitEnded());
    recorder.Stop();
    ASSERT_GE(levels.size(), 4u);
    int near94 = 0;
    for (auto [l, r] : levels) {
        EXPECT_EQ(r, 0);
        EXPECT_LE(l, 95);
        near94 += std::abs(l - 94) <= 1;
    }
    EXPECT_GE(near94, static_cast<int>(levels.size()) / 2);
    ASSERT_FALSE(recLevels.empty());
    const auto loudest = *std::max_element(recLevels.begin(), recLevels.end());
    EXPECT_NEAR(loudest.first, 94, 1);
    EXPECT_EQ(loudest.second, 0);
}

TEST_F(StreamTest, MasterVolumeAndBalanceAreHeardOnTheLoop) {
    struct Case {
        int32_t volume;
        int32_t balance;
    } cases[] = {{32768, 0}, {65535, -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        sink.samples.clear();
        ended = 0;
        play.Lines().SetLine(0);
        ASSERT_TRUE(play.Lines().SetVolume(c.volume));
        ASSERT_TRUE(play.Lines().SetBalance(c.balance));
        BufferSource src(Sine(kRate * 3 / 10, 0.5f, 1000), 2);
        StartRecording();
        ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
        ASSERT_TRUE(WaitEnded());
        recorder.Stop();
        float l = 0, r = 0;
        for (size_t i = 0; i + 1 < sink.samples.size(); i += 2) {
            l = std::max(l, std::fabs(sink.samples[i]));
            r = std::max(r, std::fabs(sink.samples[i + 1]));
        }
        const double expectL = 0.5 * pa_sw_volume_to_linear(VolumeFromKnob(c.volume));
        EXPECT_NEAR(l, expectL, 0.01);
        EXPECT_NEAR(r, c.balance == -100 ? 0.0 : expectL, 0.01);
    }
    ASSERT_TRUE(play.Lines().SetVolume(65535));
    ASSERT_TRUE(play.Lines().SetBalance(0));
}

TEST_F(StreamTest, ProgramLineMuteSilencesOnlyOurStream) {
    play.Lines().SetLine(1);
    ASSERT_TRUE(play.Lines().SetLineSelected(false));
    // Long enough that the unmute, given once the stream has played a little muted, lands well
    // before its end.
    BufferSource src(Noise(kRate * 2, 0.5f), 2);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(queue.PumpUntil([&] { return player.Position() >= kRate / 10; }, 10000ms)) << "the stream never played";
    ASSERT_TRUE(play.Lines().SetLineSelected(true));  // reaches the running stream
    ASSERT_TRUE(WaitEnded(20000ms));
    recorder.Stop();
    const int64_t heard = CountSound(sink.samples);
    EXPECT_GT(heard, 0);
    EXPECT_LT(heard, src.frames());
}

TEST_F(StreamTest, SeekGoesOnFromTheNewFrame) {
    BufferSource src(Noise(kRate, 0.5f), 2);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitPosition(kRate / 20)) << "the stream never played";
    const int64_t target = kRate * 7 / 10;
    ASSERT_EQ(player.Seek(target), kOk);
    EXPECT_GE(player.Position(), target);
    ASSERT_TRUE(WaitEnded());
    recorder.Stop();
    EXPECT_EQ(ended, 1);
    // The recording: frames 0.. up to the seek, then the target frame and on.
    const auto& r = sink.samples;
    const int64_t first = FirstSound(r);
    ASSERT_GE(first, 0);
    const int64_t frames = static_cast<int64_t>(r.size() / 2);
    int64_t k = first;
    while (k + 16 <= frames && Locate(src.data(), r, k, 16) == k - first) k += 16;
    bool found = false;
    for (int64_t j = std::max(first, k - 16); j + 16 <= frames && j < k + kRate / 4 && !found; ++j) {
        if (std::fabs(r[static_cast<size_t>(2 * j)]) > 1e-6f && Locate(src.data(), r, j, 16) == target) found = true;
    }
    EXPECT_TRUE(found) << "no frame of the seek target after the jump";
    EXPECT_EQ(player.Position(), src.frames());
}

// A source that has its frames only in pieces, like the streaming player's queue.
class TrickleSource : public PlaybackSource {
public:
    explicit TrickleSource(std::vector<float> data) : all_(std::move(data)) {}
    size_t ReadFrames(int64_t position, float* out, size_t frames) override {
        std::lock_guard<std::mutex> g(m_);
        const int64_t have = std::min<int64_t>(available_, static_cast<int64_t>(all_.size() / 2));
        if (position >= have) return 0;
        const size_t n = std::min<size_t>(frames, static_cast<size_t>(have - position));
        std::copy_n(all_.begin() + position * 2, n * 2, out);
        return n;
    }
    bool AtEnd(int64_t position) override {
        std::lock_guard<std::mutex> g(m_);
        if (!finished_) waited_ = true;
        return finished_ && position >= available_;
    }
    // The stream came to the end of what there is and was told more will come.
    bool Waited() {
        std::lock_guard<std::mutex> g(m_);
        return waited_;
    }
    void Add(int64_t frames, bool last) {
        std::lock_guard<std::mutex> g(m_);
        available_ += frames;
        finished_ = last;
    }
    int64_t frames() const { return static_cast<int64_t>(all_.size() / 2); }

private:
    std::mutex m_;
    std::vector<float> all_;
    int64_t available_ = 0;
    bool finished_ = false;
    bool waited_ = false;
};

TEST_F(StreamTest, StreamingSourceWaitsForMoreInsteadOfEnding) {
    TrickleSource src(Noise(kRate * 6 / 10, 0.5f));
    src.Add(kRate / 5, false);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    // It comes to the end of the 200 ms there are, and goes on waiting.
    ASSERT_TRUE(queue.PumpUntil([&] { return src.Waited(); }));
    ASSERT_TRUE(LoopGoesOn(200ms));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(player.State(), PlayState::Playing);
    src.Add(src.frames() - kRate / 5, true);
    player.Refill();
    ASSERT_TRUE(WaitEnded());
    EXPECT_TRUE(WaitHeard(src.frames()));
    recorder.Stop();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(CountSound(sink.samples), src.frames()) << "every frame played once";
    EXPECT_EQ(player.Position(), src.frames());
}

TEST_F(StreamTest, RecordsInTheAskedFormat) {
    struct Case {
        int rate;
        int channels;
        SampleFormat format;
    } cases[] = {{44100, 2, SampleFormat::Int16}, {22050, 1, SampleFormat::Float32}, {48000, 2, SampleFormat::Float32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        struct Sink : RecordSink {
            size_t frames = 0;
            double peak = 0;
            Case c;
            void RecordedFrames(const void* data, size_t n) override {
                for (size_t i = 0; i < n * static_cast<size_t>(c.channels); ++i) {
                    const double v = c.format == SampleFormat::Int16 ? static_cast<const int16_t*>(data)[i] / 32768.0
                                                                     : static_cast<const float*>(data)[i];
                    peak = std::max(peak, std::fabs(v));
                }
                frames += n;
            }
        } s;
        s.c = c;
        ended = 0;
        BufferSource src(Sine(kRate * 4 / 10, 0.5f, 500), 2);
        ASSERT_EQ(recorder.Start(rec, c.rate, c.channels, c.format, &s), kOk);
        ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
        ASSERT_TRUE(WaitEnded());
        // The loop brings the end of the tone a little later, more so on a busy machine.
        EXPECT_TRUE(queue.PumpUntil([&] { return s.frames >= static_cast<size_t>(c.rate * 4 / 10); }));
        recorder.Stop();
        EXPECT_NEAR(s.peak, 0.5, 0.02);
        EXPECT_GE(s.frames, static_cast<size_t>(c.rate * 4 / 10));
        EXPECT_LT(s.frames, static_cast<size_t>(c.rate * 2));
    }
}

TEST_F(StreamTest, NonSilenceDetectionKeepsOnlyTheSound) {
    RecordSettings settings;
    settings.SetAccuEnabled(true);
    settings.SetAccuAttackLevel(-40);
    settings.SetAccuReleaseLevel(-40);
    settings.SetAccuAttackTime(10);
    settings.SetAccuReleaseTime(100);
    rec.SetTimeInterval(10);
    // 300 ms of near silence (-66 dBFS), then 300 ms of sound.
    std::vector<float> sig = Noise(kRate * 6 / 10, 0.5f);
    for (size_t i = 0; i < static_cast<size_t>(kRate * 3 / 10) * 2; ++i) sig[i] *= 0.001f;
    BufferSource src(sig, 2);
    // The detection drops what it takes for silence, so a second recording of the loop keeps
    // the server's time.
    RecordStream clock(server);
    CollectingSink clockSink;
    ASSERT_EQ(clock.Start(rec, kRate, 2, SampleFormat::Float32, &clockSink), kOk);
    StartRecording(&settings);
    ASSERT_TRUE(RecordMore(queue, clockSink, kRate, 150ms));  // silence before the playback is dropped too
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitEnded());
    // Silence after it: kept for the release time, then dropped.
    ASSERT_TRUE(RecordMore(queue, clockSink, kRate, 300ms));
    recorder.Stop();
    clock.Stop();
    const int64_t kept = static_cast<int64_t>(sink.samples.size() / 2);
    EXPECT_GT(kept, kRate * 25 / 100);
    const int64_t loud = std::count_if(sink.samples.begin(), sink.samples.end(),
                                       [](float v) { return std::fabs(v) > 0.02f; }) / 2;
    EXPECT_GT(loud, kRate * 25 / 100);
    // What is kept before the sound and after it: the 450 ms of silence before are dropped, and
    // of the 300 ms after only the release time stays. (A machine under load may leave gaps in
    // the sound itself, which are kept as the sound's own; they are not counted here.)
    auto isLoud = [&](int64_t frame) {
        return std::fabs(sink.samples[static_cast<size_t>(2 * frame)]) > 0.02f ||
               std::fabs(sink.samples[static_cast<size_t>(2 * frame + 1)]) > 0.02f;
    };
    int64_t first = 0, last = kept - 1;
    while (first < kept && !isLoud(first)) ++first;
    while (last >= 0 && !isLoud(last)) --last;
    ASSERT_LE(first, last);
    EXPECT_LT(first, kRate * 10 / 100) << "silence kept before the sound";
    EXPECT_LT(kept - 1 - last, kRate * 20 / 100) << "silence kept after the sound";
}

TEST_F(StreamTest, AStreamOfAnotherRoleHasItsOwnLine) {
    StreamLineState quiet = server.StreamLine(Direction::Playback, "sonvia_out_a", "player");
    quiet.mute = true;
    ASSERT_TRUE(server.SetStreamLine(Direction::Playback, "sonvia_out_a", "player", quiet));
    play.Lines().SetLine(1);
    EXPECT_TRUE(play.Lines().LineSelected()) << "the mixer's program line is a different line";
    player.SetRole("player");
    // Long enough that the unmute, given once the stream has played a little muted, lands
    // before its end on a busy machine too.
    BufferSource src(Noise(kRate, 0.5f), 2);
    StartRecording();
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitPosition(kRate / 10)) << "the stream never played";
    ASSERT_TRUE(LoopGoesOn(100ms));  // what was played so far has come through the loop
    EXPECT_EQ(CountSound(sink.samples), 0);
    quiet.mute = false;
    ASSERT_TRUE(server.SetStreamLine(Direction::Playback, "sonvia_out_a", "player", quiet));
    ASSERT_TRUE(WaitEnded());
    recorder.Stop();
    EXPECT_GT(CountSound(sink.samples), 0);
    EXPECT_LT(CountSound(sink.samples), src.frames());
}

TEST_F(StreamTest, GainControlRaisesAQuietInput) {
    RecordSettings settings;
    settings.SetAGCEnabled(true);
    settings.SetAGCLowLevel(-30);
    settings.SetAGCHighLevel(-10);
    settings.SetAGCAttackTime(100);
    rec.Lines().SetLine(0);
    ASSERT_TRUE(rec.Lines().SetVolume(20000));  // about -31 dB
    std::vector<int32_t> reported;
    InputVolumeWatcher watcher(server, rec, [&](int32_t v) { reported.push_back(v); });
    BufferSource src(Sine(kRate, 0.03f, 500), 2);  // -30 dBFS, recorded near -61 dBFS
    StartRecording(&settings, &watcher);
    ASSERT_EQ(player.Play(play, &src, kRate, 2, 0, src.frames()), kOk);
    ASSERT_TRUE(WaitEnded());
    recorder.Stop();
    ASSERT_GE(reported.size(), 2u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), rec.Lines().Volume());
    EXPECT_GT(reported.back(), 40000);
    // The end of the tone as recorded is inside the wanted band. The recording goes on for as
    // long as the test takes to see the end of play, so silence may follow it.
    const size_t end = sink.samples.size() - 2 * static_cast<size_t>(SilentTail(sink.samples));
    const size_t from = end > 8000 ? end - 8000 : 0;
    float peak = 0;
    for (size_t i = from; i < end; ++i) peak = std::max(peak, std::fabs(sink.samples[i]));
    EXPECT_GT(peak, 0.01f) << "the input was not raised";
    ASSERT_TRUE(rec.Lines().SetVolume(65535));
}

}  // namespace
