// The players' output object against a private sound server: sink A's loop-back source is
// recorded, so what was heard can be compared with what was queued.
#include "platform/devices/AudioPlayer2.h"
#include "tests/devices/Support.h"

#include <algorithm>

using namespace devices;
using namespace devtest;

namespace {

constexpr int kRate = 44100;

std::vector<int16_t> ToInt16(const std::vector<float>& f) {
    std::vector<int16_t> v(f.size());
    for (size_t i = 0; i < f.size(); ++i) v[i] = static_cast<int16_t>(std::lround(f[i] * 32767.0f));
    return v;
}

std::vector<float> ToFloat(const std::vector<int16_t>& s) {
    std::vector<float> v(s.size());
    for (size_t i = 0; i < s.size(); ++i) v[i] = s[i] / 32768.0f;
    return v;
}

// Peak of one channel of a stereo recording from frame `from` on.
float Peak(const std::vector<float>& st, int channel, int64_t from = 0) {
    float p = 0;
    for (size_t i = static_cast<size_t>(from * 2 + channel); i < st.size(); i += 2) p = std::max(p, std::fabs(st[i]));
    return p;
}

class AudioPlayer2Test : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (HasFatalFailure()) return;
        rec.SetDevice(-1);  // the loop of sink A
        player.SetEvents({[this] { ++arrayEnds; }, [this] { ++requests; }, [this] { ++ends; },
                          [this](int32_t cur, int32_t l, int32_t r) { ticks.push_back({cur, l, r}); }});
    }
    void TearDown() override {
        player.Stop();
        recorder.Stop();
    }
    void StartRecording() { ASSERT_EQ(recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink), kOk); }
    bool WaitEnd(std::chrono::milliseconds t = sonvia::test::kPatience) {
        return queue.PumpUntil([&] { return ends > 0; }, t);
    }
    // Lets the recording catch up with what was played, then stops it.
    void StopRecording() {
        EXPECT_TRUE(RecordMore(queue, sink, kRate, 150ms)) << "the recording stalled";
        recorder.Stop();
    }

    struct Tick {
        int32_t current, left, right;
    };
    Device rec{server, Direction::Recording};
    AudioPlayer2 player{server, "test"};
    RecordStream recorder{server};
    CollectingSink sink;
    int arrayEnds = 0, requests = 0, ends = 0;
    std::vector<Tick> ticks;
};

TEST_F(AudioPlayer2Test, PlaysTheQueuedArraysInOrderAndEndsOnce) {
    const std::vector<float> a = Noise(kRate * 3 / 10, 0.5f, 1), b = Noise(kRate / 5, 0.5f, 2);
    std::vector<float> both = a;
    both.insert(both.end(), b.begin(), b.end());
    const int64_t total = static_cast<int64_t>(both.size() / 2);

    player.SetFormat(kRate, 2);
    EXPECT_EQ(player.MillisecondsToSamples(4000), 4 * kRate);
    StartRecording();
    player.Play();
    ASSERT_EQ(player.PlayStatus(), 0);
    player.LoadArray(ToInt16(a));
    player.LoadArray(ToInt16(b));
    ASSERT_TRUE(WaitEnd());
    ASSERT_TRUE(RecordMore(queue, sink, kRate, 300ms));  // a second end would come meanwhile
    StopRecording();

    EXPECT_EQ(ends, 1);
    EXPECT_EQ(arrayEnds, 2);
    EXPECT_EQ(requests, 1);  // once, when less than half a second was left
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.PlayedSamples(), total);
    ASSERT_GE(ticks.size(), 4u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i].current, ticks[i - 1].current);
    EXPECT_LE(ticks.back().current, total);
    EXPECT_GT(ticks[ticks.size() / 2].left, 80);  // noise up to -6 dBFS

    const std::vector<float> heard = ToFloat(ToInt16(both));
    const int64_t first = FirstSound(sink.samples);
    ASSERT_GE(first, 0);
    EXPECT_EQ(Locate(heard, sink.samples, first, 64), 0);
    EXPECT_EQ(Locate(heard, sink.samples, first + static_cast<int64_t>(a.size() / 2), 64),
              static_cast<int64_t>(a.size() / 2)) << "the second array follows the first without a gap";
    EXPECT_EQ(CountSound(sink.samples), total);
}

TEST_F(AudioPlayer2Test, ClearArraysGoesOnWithTheNextArrayOnANewTimeline) {
    const std::vector<float> a = Noise(kRate * 2, 0.5f, 3), b = Noise(kRate / 2, 0.5f, 4);
    player.SetFormat(kRate, 2);
    StartRecording();
    player.Play();
    player.LoadArray(ToInt16(a));
    // The position while playing is the server's estimate, which runs ahead of a device that
    // a busy machine keeps waiting; what the recording has brought is what was heard.
    // Far enough into a that a count going on from it could not pass for one of b (half a second).
    ASSERT_TRUE(queue.PumpUntil([&] {
        return !ticks.empty() && ticks.back().current > kRate * 3 / 4 && CountSound(sink.samples) > kRate / 5;
    }));
    const int32_t before = player.PlayedSamples();
    const int64_t heardBefore = CountSound(sink.samples);
    player.ClearArrays();
    player.LoadArray(ToInt16(b));
    ticks.clear();
    // While it plays, the count is of the new timeline: never more than it holds (a pause
    // of the streaming player adds it to the frame it seeked to).
    EXPECT_LE(player.PlayedSamples(), static_cast<int32_t>(b.size() / 2)) << "counted from the stream's start";
    // And once the new timeline has been heard a little (or all of it, on a busy machine).
    ASSERT_TRUE(queue.PumpUntil([&] { return !ticks.empty() || !player.Playing(); }));
    EXPECT_LE(player.PlayedSamples(), static_cast<int32_t>(b.size() / 2));
    ASSERT_TRUE(WaitEnd());
    StopRecording();

    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(ticks.empty());
    // The first tick may come late on a busy machine, its count then well into b; a count that
    // went on from a would be past where a was cleared.
    EXPECT_LE(ticks.front().current, static_cast<int32_t>(b.size() / 2)) << "the new timeline counts from the next array";
    EXPECT_LT(ticks.front().current, before) << "the new timeline counts from the next array";
    EXPECT_EQ(player.PlayedSamples(), static_cast<int32_t>(b.size() / 2));
    // The recording holds the start of a, then all of b. Where b starts is searched for: the
    // restart after the flush may leave a short silence between the two.
    const std::vector<float> fa = ToFloat(ToInt16(a)), fb = ToFloat(ToInt16(b));
    const int64_t first = FirstSound(sink.samples);
    ASSERT_EQ(Locate(fa, sink.samples, first, 64), 0);
    const int64_t bAt = FindStart(fb, sink.samples, first, 64);
    ASSERT_GT(bAt, first) << "b is heard after a";
    const std::vector<float> ofA(sink.samples.begin(), sink.samples.begin() + 2 * bAt);
    const std::vector<float> ofB(sink.samples.begin() + 2 * bAt, sink.samples.end());
    EXPECT_EQ(CountSound(ofB), static_cast<int64_t>(b.size() / 2)) << "all of b, and nothing after it";
    // The half second buffered of a is dropped; what was heard before the clear, and what goes
    // on sounding until the server has flushed (a few milliseconds, more on a busy machine), is
    // not.
    const int64_t heardOfA = CountSound(ofA);
    EXPECT_GE(heardOfA, heardBefore) << "b comes after what was heard of a";
    EXPECT_LE(heardOfA, before + kRate * 3 / 10)
        << "what was buffered of a is dropped";
}

TEST_F(AudioPlayer2Test, StopIsSilentDropsTheQueueAndRaisesNothing) {
    player.SetFormat(kRate, 2);
    StartRecording();
    player.Play();
    player.LoadArray(ToInt16(Noise(kRate, 0.5f, 5)));
    ASSERT_TRUE(queue.PumpUntil([&] { return ticks.size() > 4 && CountSound(sink.samples) > 0; }));
    const int32_t at = player.PlayedSamples();
    player.Stop();
    // The count read while playing is the server's estimate, which runs ahead of a device that a
    // busy machine keeps waiting; the stop keeps where the sound halted, checked against the
    // recording below.
    const int32_t stopped = player.PlayedSamples();
    EXPECT_GT(stopped, 0);
    ASSERT_TRUE(RecordMore(queue, sink, kRate, 300ms));  // an end would come meanwhile
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(arrayEnds, 0);
    // Arrays queued while stopped are not played by the next Play: it starts empty, and with
    // nothing queued after it, play ends at once.
    player.LoadArray(ToInt16(Noise(kRate, 0.5f, 6)));
    player.Play();
    ASSERT_TRUE(WaitEnd());
    StopRecording();
    EXPECT_EQ(player.PlayedSamples(), 0);
    // The rest of the second loaded is dropped at the stop; what goes on sounding until the
    // server has halted the stream (the device's latency, more on a busy machine) is not.
    const int64_t heard = CountSound(sink.samples);
    EXPECT_LE(heard, at + kRate * 3 / 10) << "what was queued is dropped";
    EXPECT_GE(heard, stopped - kRate / 100) << "the count kept at the stop was heard";
    EXPECT_LE(heard, stopped + kRate * 3 / 10) << "the count kept at the stop is where the sound halted";
}

TEST_F(AudioPlayer2Test, EqualizerAttenuatesOnlyItsBandAndItsOwnVolumeOnlyItsStream) {
    // 1 kHz left, 125 Hz right, both at -6 dBFS.
    std::vector<float> two(static_cast<size_t>(kRate) * 2);
    for (int i = 0; i < kRate; ++i) {
        two[static_cast<size_t>(2 * i)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / kRate));
        two[static_cast<size_t>(2 * i + 1)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 125.0 * i / kRate));
    }
    std::vector<float> gains(12, 0.0f);
    gains[5] = -12.0f;  // the 1 kHz band
    player.SetEqualizer(gains);
    player.SetEqualizerEnabled(true);
    EXPECT_TRUE(player.EqualizerEnabled());
    player.SetFormat(kRate, 2);
    StartRecording();
    player.Play();
    player.LoadArray(ToInt16(two));
    ASSERT_TRUE(WaitEnd());
    StopRecording();
    const int64_t settled = FirstSound(sink.samples) + kRate / 4;  // after the gains have glided in
    EXPECT_NEAR(20 * std::log10(Peak(sink.samples, 0, settled) / 0.5), -12.0, 1.0);
    EXPECT_NEAR(20 * std::log10(Peak(sink.samples, 1, settled) / 0.5), 0.0, 0.5);

    // Half the knob, then mute: this stream only; the device keeps its own volume.
    Device play{server, Direction::Playback};
    play.SetDevice(-1);
    play.Lines().SetLine(0);
    const int32_t deviceVolume = play.Lines().Volume();
    player.SetEqualizerEnabled(false);
    player.SetVolume(32768);
    EXPECT_NEAR(player.Volume(), 32768, 2);
    for (const bool mute : {false, true}) {
        SCOPED_TRACE(mute);
        player.SetLineMute(mute);
        EXPECT_EQ(player.LineMute(), mute);
        sink.samples.clear();
        ends = 0;
        StartRecording();
        player.Play();
        player.LoadArray(ToInt16(two));
        ASSERT_TRUE(WaitEnd());
        StopRecording();
        const double expected = mute ? 0.0 : 0.5 * pa_sw_volume_to_linear(VolumeFromKnob(32768));
        EXPECT_NEAR(Peak(sink.samples, 0), expected, 0.01);
    }
    EXPECT_EQ(play.Lines().Volume(), deviceVolume);
    player.SetLineMute(false);
    player.SetVolume(65535);
}

TEST_F(AudioPlayer2Test, OutputSamplesAreWhatIsHeardNow) {
    const std::vector<float> a = Noise(kRate, 0.5f, 8);
    const std::vector<float> fa = ToFloat(ToInt16(a));
    player.SetFormat(kRate, 2);
    player.Play();
    player.LoadArray(ToInt16(a));
    ASSERT_TRUE(queue.PumpUntil([&] { return !ticks.empty() && ticks.back().current > kRate / 3; }));
    const std::vector<int16_t> now = player.GetOutputSamples(2048 * 2);
    const int32_t at = player.PlayedSamples();
    ASSERT_EQ(now.size(), 4096u);
    const int64_t found = Locate(fa, ToFloat(now), 0, 64);
    ASSERT_GE(found, 0);
    EXPECT_NEAR(static_cast<double>(found + 2048), at, kRate * 0.03) << "the samples end where the position is";
}

TEST_F(AudioPlayer2Test, DevicesAreListedAndAMissingOneIsNotAvailable) {
    ASSERT_EQ(player.DeviceCount(), 2);
    std::vector<std::string> names;
    for (int i = 0; i <= player.DeviceCount(); ++i) {
        player.SetDevice(i);
        if (player.DeviceAvailable()) names.push_back(player.DeviceName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Sonvia Test Output A", "Sonvia Test Output B"}));
    player.SetDevice(2);
    EXPECT_FALSE(player.DeviceAvailable());
    player.SetFormat(kRate, 2);
    player.Play();
    EXPECT_LT(player.PlayStatus(), 0) << "no device selected";
}

TEST_F(AudioPlayer2Test, ALostServerEndsPlay) {
    player.SetFormat(kRate, 2);
    player.Play();
    player.LoadArray(ToInt16(Noise(kRate * 3, 0.5f, 9)));
    ASSERT_TRUE(queue.PumpUntil([&] { return ticks.size() > 2; }));
    daemon.Kill();
    ASSERT_TRUE(WaitEnd());
    EXPECT_EQ(ends, 1);
    EXPECT_LT(player.PlayStatus(), 0);
    EXPECT_FALSE(player.Playing());
}

}  // namespace
