// Sound-device measurements against a private sound server with the test devices
// (scripts/pulse-daemon start DIR; export PULSE_SERVER=...):
//   - latency from Play to the first sample heard on sink A's loop-back source, for several
//     buffer settings;
//   - underruns while playing and overruns while recording for a while (default 120 s each, run
//     side by side; arguments: seconds, BufferSize, TimeInterval), and gaps in the recorded tone;
//   - the pause position against what was heard, over ten pauses.
// Each line ends with the wall and processor time (user and system, all threads) of its
// measurement and the load. There is no target: the exit status is non-zero only when a stream
// cannot start or nothing is heard.
#include "bench/BenchSupport.h"
#include "tests/common/TaskQueue.h"
#include "platform/devices/Streams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <numeric>
#include <vector>

using namespace devices;
using Clock = std::chrono::steady_clock;

namespace {

using Queue = sonvia::test::TaskQueue;

// Every stream here runs at this rate, in stereo. The 441 Hz tone then repeats every 44100 / 441 =
// 100 frames exactly, which the gap check in FirstSoundSink relies on, so the rate, the tone and
// that 100 have to change together.
constexpr int kRate = 44100;

// Where a measurement started, for the end of its line.
struct Start {
    // The initialisers take both clocks when the object is made, so a Start declared first in a
    // measurement also counts the making of devices and streams.
    Clock::time_point wall = Clock::now();
    double cpu = bench::CpuSeconds();
};

// Says which stream could not start; false.
bool Failed(const char* what) {
    // Always false, so that a caller can return it directly; such a line ends here, without the
    // times and the load.
    std::printf("%s: the stream cannot start, FAILED\n", what);
    return false;
}

// Ends a line: the wall and processor time since `s`, and the load.
void EndLine(const Start& s) {
    // Starts with a space and ends with the newline, so the text printed before it must leave its
    // line open.
    std::printf(" [wall %.2f s, cpu %.2f s, no target, load %.1f]\n", bench::Seconds(s.wall, Clock::now()),
                bench::CpuSeconds() - s.cpu, bench::Load());
}


// A tone whose value follows from the position alone (so a gap shows in the recording).
class ToneSource : public PlaybackSource {
public:
    explicit ToneSource(int64_t frames) : frames_(frames) {}
    size_t ReadFrames(int64_t position, float* out, size_t frames) override {
        // The clamp gives a short count near the end and 0 at or past it: with frames_ = 22050, a
        // request for 512 frames at position 22000 yields 50.
        const size_t n = static_cast<size_t>(std::clamp<int64_t>(frames_ - position, 0, static_cast<int64_t>(frames)));
        for (size_t i = 0; i < n; ++i) {
            const float s = Value(position + static_cast<int64_t>(i));
            out[2 * i] = s;
            out[2 * i + 1] = s;
        }
        return n;
    }
    static float Value(int64_t pos) {
        // The remainder keeps the sine's argument small however long the playback is. The wrap
        // makes no step, because one second holds exactly 441 whole periods. The peak is 0.5, and
        // frame 0 is exactly 0, so the first frame that can be heard is frame 1.
        return 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(pos % kRate) / kRate));
    }

private:
    int64_t frames_;
};

// Takes interleaved stereo floats and looks at the left channel only. It notes when the first
// non-silent chunk arrived and, with checkTone set, compares the recording with itself one period
// earlier.
class FirstSoundSink : public RecordSink {
public:
    void RecordedFrames(const void* data, size_t frames) override {
        const float* f = static_cast<const float*>(data);
        for (size_t i = 0; i < frames; ++i) {
            const float v = f[2 * i];
            if (!heard && std::fabs(v) > 1e-6f) {
                heard = true;
                // This is the arrival time of the chunk, not of the frame inside it, so the result
                // can be late by up to one record fragment; the latency measurement asks for 5 ms
                // fragments for that reason.
                when = Clock::now();
            }
            if (checkTone) {
                // A 441 Hz tone at 44100 Hz repeats every 100 frames: compare with 100 frames ago.
                if (history.size() >= 100) {
                    const float old = history[history.size() - 100];
                    // Counts differing frames, not gaps: one break in the tone is counted for up
                    // to 100 frames, until the older value also lies behind it. The onset after
                    // recorded silence counts too: at full level, 98 of the tone's first 100
                    // frames differ from 0 by more than 0.01.
                    if ((std::fabs(old) > 1e-6f || std::fabs(v) > 1e-6f) && std::fabs(old - v) > 0.01f) ++glitchFrames;
                    // Trims to the last 100 values before the new one is added, so the history
                    // stays at 101 values at most over a long run.
                    history.erase(history.begin(), history.begin() + static_cast<long>(history.size() - 100));
                }
                history.push_back(v);
            }
            ++total;
        }
    }
    bool heard = false;
    Clock::time_point when;
    bool checkTone = false;
    std::vector<float> history;
    int64_t glitchFrames = 0;
    int64_t total = 0;
};

// Keeps the whole left channel, since the pause position can only be worked out once the recording
// is complete.
class StoreSink : public RecordSink {
public:
    void RecordedFrames(const void* data, size_t frames) override {
        const float* f = static_cast<const float*>(data);
        left.reserve(left.size() + frames);
        for (size_t i = 0; i < frames; ++i) left.push_back(f[2 * i]);
    }
    std::vector<float> left;
};

// Each of the five rounds plays half a second of tone through new streams and times two things
// from just before Play: the first sound in the recording and the first movement of the play
// position. It fails if either was missed in all rounds.
bool Latency(SoundServer& server, Queue& q, int bufferMs, int intervalMs) {
    const Start start;
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    play.SetBufferSize(bufferMs);
    play.SetTimeInterval(intervalMs);
    rec.SetTimeInterval(5);
    std::vector<double> ms, cursor;
    for (int round = 0; round < 5; ++round) {
        // The source and the sink are declared before the streams that are given their addresses,
        // so they are destroyed after them.
        ToneSource src(kRate / 2);
        FirstSoundSink sink;
        RecordStream recorder(server);
        PlaybackStream player(server);
        int ended = 0;
        player.SetEvents({{}, [&] { ++ended; }, {}});
        if (recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink) != kOk) return Failed("latency: recording");
        // Lets the recording get going before playback starts, so that its own start-up is not
        // measured as playback latency.
        q.PumpFor(std::chrono::milliseconds(200));
        // Taken before the call, so the time spent inside Play is part of both results.
        const auto t0 = Clock::now();
        if (player.Play(play, &src, kRate, 2, 0, kRate / 2) != kOk) return Failed("latency: playback");
        // When the play cursor (the latency-corrected position) starts to move.
        bool moved = false;
        Clock::time_point movedAt;
        while (Clock::now() - t0 < std::chrono::seconds(3) && !(moved && sink.heard)) {
            // Short steps, because the position is only looked at between them: the cursor time is
            // no finer than about 1 ms.
            q.PumpFor(std::chrono::milliseconds(1));
            if (!moved && player.Position() > 0) {
                moved = true;
                movedAt = Clock::now();
            }
        }
        // A round that saw nothing within the 3 s adds no value, so a time-out does not distort
        // the median.
        if (sink.heard) ms.push_back(std::chrono::duration<double, std::milli>(sink.when - t0).count());
        if (moved) cursor.push_back(std::chrono::duration<double, std::milli>(movedAt - t0).count());
        // Waits for the half second to finish playing, so that its tail does not sound into the
        // next round's recording.
        q.PumpUntil([&] { return ended > 0; }, std::chrono::milliseconds(3000));
        recorder.Stop();
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cursor.begin(), cursor.end());
    if (ms.empty() || cursor.empty()) {
        std::printf("BufferSize %4d ms, TimeInterval %3d ms: nothing heard, FAILED", bufferMs, intervalMs);
        EndLine(start);
        return false;
    }
    std::printf("BufferSize %4d ms, TimeInterval %3d ms: Play -> first sample on the loop: median %.1f ms "
                "(min %.1f, max %.1f, 5 runs; includes up to 5 ms of record fragment)\n",
                bufferMs, intervalMs, ms[ms.size() / 2], ms.front(), ms.back());
    std::printf("    play cursor (position corrected by the sink's latency) starts moving after: median %.1f ms "
                "(min %.1f, max %.1f)",
                cursor[cursor.size() / 2], cursor.front(), cursor.back());
    EndLine(start);
    return true;
}

// Seek and Stop while playing: how long the calls take and when the new frames are heard.
bool SeekAndStop(SoundServer& server, Queue& q, int bufferMs, int intervalMs) {
    // The seek jumps from the quiet part to the loud part of the source, and the recording shows
    // when the loud part arrives.
    const Start start;
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    play.SetBufferSize(bufferMs);
    play.SetTimeInterval(intervalMs);
    rec.SetTimeInterval(5);
    // A quiet tone before the target frame, a loud one from it on.
    struct Src : PlaybackSource {
        // One second in, out of two. Only about 300 ms are played before the seek, so playing on
        // without it would take some 700 ms more to get here.
        int64_t target = kRate;
        size_t ReadFrames(int64_t pos, float* out, size_t frames) override {
            const size_t n = static_cast<size_t>(std::clamp<int64_t>(2 * kRate - pos, 0, static_cast<int64_t>(frames)));
            for (size_t i = 0; i < n; ++i) {
                const int64_t p = pos + static_cast<int64_t>(i);
                // The peaks are 1.8 * 0.5 = 0.9 from the target on and 0.5 * 0.5 = 0.25 before it,
                // on either side of the 0.6 that Loud waits for. At full level the loud tone
                // passes 0.6 at its 12th frame after the target, about 0.3 ms late.
                const float v = (p >= target ? 1.8f : 0.5f) * ToneSource::Value(p);
                out[2 * i] = out[2 * i + 1] = v;
            }
            return n;
        }
    } src;
    struct Loud : RecordSink {
        bool heard = false;
        Clock::time_point when;
        void RecordedFrames(const void* data, size_t frames) override {
            const float* f = static_cast<const float*>(data);
            for (size_t i = 0; i < frames && !heard; ++i) {
                if (std::fabs(f[2 * i]) > 0.6f) {
                    heard = true;
                    when = Clock::now();
                }
            }
        }
    };
    std::vector<double> seekCall, seekHeard, stopCall;
    for (int round = 0; round < 5; ++round) {
        Loud sink;
        RecordStream recorder(server);
        PlaybackStream player(server);
        if (recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink) != kOk) return Failed("seek: recording");
        if (player.Play(play, &src, kRate, 2, 0, 2 * kRate) != kOk) return Failed("seek: playback");
        q.PumpFor(std::chrono::milliseconds(300));
        const auto t0 = Clock::now();
        player.Seek(src.target);
        const auto t1 = Clock::now();
        q.PumpUntil([&] { return sink.heard; }, std::chrono::milliseconds(3000));
        // The seek leaves one second of tone, so after these 100 ms Stop meets a stream that is
        // still playing.
        q.PumpFor(std::chrono::milliseconds(100));
        const auto t2 = Clock::now();
        player.Stop();
        const auto t3 = Clock::now();
        recorder.Stop();
        seekCall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        // Counted from before the Seek call, so it includes the time of the call itself.
        if (sink.heard) seekHeard.push_back(std::chrono::duration<double, std::milli>(sink.when - t0).count());
        stopCall.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    // Takes a copy, so sorting leaves the caller's values in order. An empty list gives -1, which
    // is what the line shows when no seek was heard.
    auto med = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? -1.0 : v[v.size() / 2];
    };
    std::printf("BufferSize %4d ms: Seek call %.1f ms, new frames heard %.1f ms after Seek, Stop call %.1f ms "
                "(medians of 5)%s",
                bufferMs, med(seekCall), med(seekHeard), med(stopCall), seekHeard.empty() ? ", nothing heard, FAILED" : "");
    EndLine(start);
    return !seekHeard.empty();
}

// Plays and records the tone together for the given time. Underruns, overruns and differing frames
// are only reported; the measurement fails only when a stream cannot start or nothing was
// recorded.
bool Endurance(SoundServer& server, Queue& q, int seconds, int bufferMs, int intervalMs) {
    const Start start;
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    play.SetBufferSize(bufferMs);
    play.SetTimeInterval(intervalMs);
    rec.SetTimeInterval(intervalMs);
    // Two seconds longer than the measurement, so that the source does not run dry before Stop.
    // The cast comes before the multiplication, which would otherwise overflow an int for spans
    // above about 13 hours.
    ToneSource src(static_cast<int64_t>(seconds + 2) * kRate);
    FirstSoundSink sink;
    // Set before the recorder starts, so that the history covers the recording from its first
    // frame.
    sink.checkTone = true;
    RecordStream recorder(server);
    PlaybackStream player(server);
    if (recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink) != kOk) return Failed("endurance: recording");
    if (player.Play(play, &src, kRate, 2, 0, static_cast<int64_t>(seconds + 2) * kRate) != kOk)
        return Failed("endurance: playback");
    const auto t0 = Clock::now();
    q.PumpFor(std::chrono::seconds(seconds));
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    // Read while still playing, right after the elapsed time was taken, so that the two printed
    // figures can be compared.
    const int64_t pos = player.Position();
    player.Stop();
    recorder.Stop();
    std::printf("%d s of playback and recording side by side (BufferSize %d, TimeInterval %d): "
                "playback underruns %llu, recording overruns %llu, frames recorded %lld (%.2f s), "
                "frames differing from the tone %lld, play position %.2f s after %.2f s%s",
                seconds, bufferMs, intervalMs, static_cast<unsigned long long>(player.Underruns()),
                static_cast<unsigned long long>(recorder.Overruns()), static_cast<long long>(sink.total),
                static_cast<double>(sink.total) / kRate, static_cast<long long>(sink.glitchFrames),
                static_cast<double>(pos) / kRate, took, sink.total > 0 ? "" : ", nothing recorded, FAILED");
    EndLine(start);
    return sink.total > 0;
}

// Plays one second of noise per round, pauses it part way and finds the pause in the recording as
// a long silence. The frames heard before that silence are compared with the position reported by
// the player, and the frames after it with the noise from that position on.
bool PausePositions(SoundServer& server, Queue& q) {
    const Start start;
    Device play(server, Direction::Playback);
    Device rec(server, Direction::Recording);
    play.SetDevice(-1);
    rec.SetDevice(-1);
    rec.SetTimeInterval(10);
    std::vector<double> diffs;
    int exactResumes = 0;
    for (int round = 0; round < 10; ++round) {
        // Noise whose values identify the frame.
        std::vector<float> noise(static_cast<size_t>(kRate));
        // A fixed seed per round makes the noise the same in each run of the program; the unsigned
        // arithmetic wraps by design.
        uint32_t x = 12345u + static_cast<uint32_t>(round);
        for (auto& v : noise) {
            x = x * 1664525u + 1013904223u;
            const float u = static_cast<float>(x >> 8) / 16777216.0f;  // 0..1
            // The size lies between 0.05 and 0.5, so silence in the recording cannot be part of
            // the noise. For u = 0.25 the value is -(0.05 + 0.9 * 0.25) = -0.275.
            v = (u < 0.5f ? -1.0f : 1.0f) * (0.05f + 0.9f * std::fabs(u - 0.5f));  // never near 0
        }
        struct Src : PlaybackSource {
            std::vector<float>* n;
            size_t ReadFrames(int64_t pos, float* out, size_t frames) override {
                const size_t k = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(n->size()) - pos, 0,
                                                                         static_cast<int64_t>(frames)));
                for (size_t i = 0; i < k; ++i) out[2 * i] = out[2 * i + 1] = (*n)[static_cast<size_t>(pos) + i];
                return k;
            }
        } src;
        // Has to be set before Play, since ReadFrames follows this pointer.
        src.n = &noise;
        StoreSink sink;
        RecordStream recorder(server);
        PlaybackStream player(server);
        int ended = 0;
        player.SetEvents({{}, [&] { ++ended; }, {}});
        if (recorder.Start(rec, kRate, 2, SampleFormat::Float32, &sink) != kOk) return Failed("pause: recording");
        if (player.Play(play, &src, kRate, 2, 0, static_cast<int64_t>(noise.size())) != kOk)
            return Failed("pause: playback");
        // From 200 ms in the first round to 470 ms in the last, so the pauses fall at different
        // points of the buffering, all well inside the one second of noise.
        q.PumpFor(std::chrono::milliseconds(200 + 30 * round));
        player.Pause();
        const int64_t paused = player.Position();
        // Makes a silence far longer than the 10 ms looked for below.
        q.PumpFor(std::chrono::milliseconds(150));
        player.Resume();
        q.PumpUntil([&] { return ended > 0; }, std::chrono::milliseconds(3000));
        recorder.Stop();
        // Frames heard before the silent gap, and the first frame after it.
        const auto& r = sink.left;
        // Skips the silence recorded before playback was heard; the heard frames are counted from
        // here.
        size_t first = 0;
        while (first < r.size() && std::fabs(r[first]) <= 1e-6f) ++first;
        // The pause: the first run of silence longer than 10 ms.
        size_t i = first;
        for (;;) {
            while (i < r.size() && std::fabs(r[i]) > 1e-6f) ++i;
            size_t j = i;
            while (j < r.size() && std::fabs(r[j]) <= 1e-6f) ++j;
            // kRate / 100 is 441 frames, or 10 ms. A dropout of 300 frames is stepped over and
            // stays in the count of heard frames, while the pause of about 6600 frames ends the
            // search with i at its first silent frame. Reaching the end of the recording ends it
            // too.
            if (j - i > kRate / 100 || j >= r.size()) break;
            i = j;
        }
        const int64_t heard = static_cast<int64_t>(i - first);
        size_t after = i;
        while (after < r.size() && std::fabs(r[after]) <= 1e-6f) ++after;
        // Both sides need eight more frames, or the comparison would read past the end; a round
        // without them does not count as an exact resume.
        if (after + 8 < r.size() && paused + 8 < static_cast<int64_t>(noise.size())) {
            bool same = true;
            for (size_t k = 0; k < 8; ++k)
                same = same && std::fabs(r[after + k] - noise[static_cast<size_t>(paused) + k]) < 1e-4f;
            exactResumes += same;
        }
        // Positive when more was heard than the player reported: 14441 frames heard against a
        // position of 14000 gives +10.0 ms.
        diffs.push_back(1000.0 * static_cast<double>(heard - paused) / kRate);
    }
    std::sort(diffs.begin(), diffs.end());
    const double mean = std::accumulate(diffs.begin(), diffs.end(), 0.0) / static_cast<double>(diffs.size());
    std::printf("pause: heard on the loop minus reported pause position: mean %.1f ms, min %.1f, max %.1f "
                "(10 pauses); resume started with the paused frame %d of 10 times",
                mean, diffs.front(), diffs.back(), exactResumes);
    EndLine(start);
    return true;
}

}  // namespace

static int Bench(int argc, char** argv) {
    // Text that is not a number reads as 0 and becomes 1 second. All three arguments reach only
    // Endurance; the other measurements use fixed settings.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 120;
    const int bufferMs = argc > 2 ? std::atoi(argv[2]) : 500;
    const int intervalMs = argc > 3 ? std::atoi(argv[3]) : 50;
    // Declared before the server, which works through its dispatcher, and so destroyed after it.
    Queue q;
    SoundServer server(q.dispatcher());
    const auto c0 = Clock::now();
    if (!server.Connect()) {
        return bench::CouldNotRun("no sound server (connect failed after %.1f ms)",
                                  std::chrono::duration<double, std::milli>(Clock::now() - c0).count());
    }
    std::printf("connected in %.1f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - c0).count());
    bool ok = true;
    // From large to small buffers. The call stands before "&& ok" here and below, so that one
    // failure does not skip the measurements after it.
    for (auto [b, t] : {std::pair{500, 50}, std::pair{200, 20}, std::pair{50, 10}, std::pair{20, 5}})
        ok = Latency(server, q, b, t) && ok;
    ok = PausePositions(server, q) && ok;
    ok = SeekAndStop(server, q, 500, 50) && ok;
    ok = SeekAndStop(server, q, 50, 10) && ok;
    ok = Endurance(server, q, seconds, bufferMs, intervalMs) && ok;
    return ok ? bench::kAllMet : bench::CouldNotRun("a measurement failed (above)");
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
