#pragma once
// Helpers of the device tests: a dispatcher that queues onto the test's thread, private sound
// servers, test signals and a sink that keeps what was recorded.

#include "platform/devices/Streams.h"
#include "tests/common/TaskQueue.h"
#include "tests/common/TestDirs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace devtest {

using namespace std::chrono_literals;

// Tasks handed over by the sound thread run when the test pumps.
using TaskQueue = sonvia::test::TaskQueue;

// scripts/test starts a sound server of its own and says so in SONVIA_PULSE_TEST_SERVER.
// There a sound test that finds no usable server fails, as a broken setup must not pass for
// a skipped test; run on their own (no pulseaudio here, say), the sound tests are skipped and
// say why.
inline bool SoundRequired() {
    const char* s = std::getenv("SONVIA_PULSE_TEST_SERVER");
    return s && *s;
}

#define REQUIRE_SOUND(ok, why)                                                                 \
    do {                                                                                       \
        if (!(ok)) {                                                                           \
            if (devtest::SoundRequired())                                                      \
                GTEST_FAIL() << why << " (scripts/test runs a sound server for these tests)";  \
            GTEST_SKIP() << why;                                                               \
        }                                                                                      \
    } while (0)

// A private sound server of our own, from a script under scripts/pulse.
class PrivateDaemon {
public:
    explicit PrivateDaemon(const std::string& script) : script_(script) {
        char tmpl[] = "/tmp/sonvia-pd-XXXXXX";  // short: a socket path has a length limit
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
        Start();
    }
    // Stops the server and starts a new one at the same address.
    void Restart() {
        Stop();
        stopped_ = false;
        address_.clear();
        Start();
    }
    void Start() {
        const std::string& script = script_;
        const std::string cmd = "'" + sonvia::test::SourcePath("scripts/pulse-daemon") + "' start '" + dir_ +
                                "' '" + sonvia::test::SourcePath("scripts/pulse/" + script) + "'";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512] = {0};
            if (fgets(buf, sizeof buf, p)) address_ = buf;
            pclose(p);
        }
        while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
    }
    ~PrivateDaemon() {
        Stop();
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void Stop() {
        if (dir_.empty() || stopped_) return;
        stopped_ = true;
        std::system(("'" + sonvia::test::SourcePath("scripts/pulse-daemon") + "' stop '" + dir_ + "'").c_str());
    }
    // Sends a signal to the server (STOP freezes it, CONT lets it go on).
    void Signal(const char* sig) {
        if (dir_.empty() || stopped_) return;
        std::system(("kill -" + std::string(sig) + " \"$(cat '" + dir_ + "/pid')\" 2>/dev/null").c_str());
    }
    // Kills the server at once, as a crash would.
    void Kill() {
        if (dir_.empty() || stopped_) return;
        std::system(("kill -KILL \"$(cat '" + dir_ + "/pid')\" 2>/dev/null").c_str());
    }
    const std::string& address() const { return address_; }

private:
    std::string script_;
    std::string dir_;
    std::string address_;
    bool stopped_ = false;
};

// A document in memory.
class BufferSource : public devices::PlaybackSource {
public:
    BufferSource(std::vector<float> interleaved, int channels)
        : data_(std::move(interleaved)), channels_(channels) {}
    size_t ReadFrames(int64_t position, float* out, size_t frames) override {
        const int64_t total = static_cast<int64_t>(data_.size()) / channels_;
        if (position >= total) return 0;
        const size_t n = std::min<size_t>(frames, static_cast<size_t>(total - position));
        std::copy_n(data_.begin() + position * channels_, n * static_cast<size_t>(channels_), out);
        handed_.store(std::max(handed_.load(), position + static_cast<int64_t>(n)));
        return n;
    }
    int64_t frames() const { return static_cast<int64_t>(data_.size()) / channels_; }
    const std::vector<float>& data() const { return data_; }
    // The end of what was handed to the stream so far.
    int64_t handed() const { return handed_.load(); }

private:
    std::vector<float> data_;
    int channels_;
    std::atomic<int64_t> handed_{0};  // written on the sound server's thread
};

// Stereo noise with left and right different, amplitude `amp`. No value comes near zero, so
// silence in a recording always means that nothing was playing.
inline std::vector<float> Noise(size_t frames, float amp, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.05f * amp, amp);
    std::bernoulli_distribution sign(0.5);
    std::vector<float> v(frames * 2);
    for (auto& x : v) x = sign(rng) ? d(rng) : -d(rng);
    return v;
}

inline std::vector<float> Sine(size_t frames, float amp, double hz, int rate = 44100) {
    std::vector<float> v(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float s = amp * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
        v[2 * i] = s;
        v[2 * i + 1] = s;
    }
    return v;
}

class CollectingSink : public devices::RecordSink {
public:
    void RecordedFrames(const void* data, size_t frames) override {
        const float* f = static_cast<const float*>(data);
        samples.insert(samples.end(), f, f + frames * 2);
    }
    void RecordingEnded(bool lost) override {
        ++ended;
        endedLost = lost;
    }
    std::vector<float> samples;  // stereo float
    int ended = 0;
    bool endedLost = false;
};

// Waits until the loop has gone on for `time` by the sound server's own clock: until `sink`,
// recording at `rate`, has gathered that many more frames. A check that something did not
// happen afterwards (no sound after a stop, no second end) waits for this rather than for a
// time on the test's clock, which a loaded machine lets run ahead of the server's.
inline bool RecordMore(TaskQueue& queue, const CollectingSink& sink, int rate, std::chrono::milliseconds time) {
    const size_t until = sink.samples.size() + 2 * static_cast<size_t>(rate * time.count() / 1000);
    return queue.PumpUntil([&] { return sink.samples.size() >= until; });
}

// Index of the first frame whose left sample is not zero, or -1.
inline int64_t FirstSound(const std::vector<float>& st, float threshold = 1e-6f) {
    for (size_t i = 0; i + 1 < st.size(); i += 2)
        if (std::fabs(st[i]) > threshold) return static_cast<int64_t>(i / 2);
    return -1;
}

inline int64_t CountSound(const std::vector<float>& st, float threshold = 1e-6f) {
    int64_t n = 0;
    for (size_t i = 0; i + 1 < st.size(); i += 2)
        if (std::fabs(st[i]) > threshold) ++n;
    return n;
}

// Frames of silence at the end of a recording, after something was heard (0 while nothing
// was heard yet).
inline int64_t SilentTail(const std::vector<float>& st, float threshold = 1e-6f) {
    int64_t n = 0;
    for (size_t i = st.size() / 2; i-- > 0;) {
        if (std::fabs(st[2 * i]) > threshold) return n;
        ++n;
    }
    return 0;
}

// Where `len` frames of a recording (from frame `at`, left channel) lie in the played signal;
// -1 if nowhere. The server keeps 16 bits, so values are compared at that precision.
inline int Quantize(float v) { return static_cast<int>(std::lround(v * 32768.0f)); }

inline int64_t Locate(const std::vector<float>& src, const std::vector<float>& rec, int64_t at, int64_t len) {
    const int64_t srcFrames = static_cast<int64_t>(src.size() / 2);
    const int64_t recFrames = static_cast<int64_t>(rec.size() / 2);
    if (at < 0 || at + len > recFrames) return -1;
    const int first = Quantize(rec[static_cast<size_t>(2 * at)]);
    for (int64_t off = 0; off + len <= srcFrames; ++off) {
        if (std::abs(Quantize(src[static_cast<size_t>(2 * off)]) - first) > 1) continue;
        bool same = true;
        for (int64_t i = 1; i < len && same; ++i)
            same = std::abs(Quantize(src[static_cast<size_t>(2 * (off + i))]) -
                            Quantize(rec[static_cast<size_t>(2 * (at + i))])) <= 1;
        if (same) return off;
    }
    return -1;
}

// The first frame of a recording, from `from` on, where the played signal's first `len` frames
// (left channel) are heard; -1 if nowhere.
inline int64_t FindStart(const std::vector<float>& src, const std::vector<float>& rec, int64_t from, int64_t len) {
    const int64_t recFrames = static_cast<int64_t>(rec.size() / 2);
    if (static_cast<int64_t>(src.size() / 2) < len) return -1;
    for (int64_t at = std::max<int64_t>(from, 0); at + len <= recFrames; ++at) {
        bool same = true;
        for (int64_t i = 0; i < len && same; ++i)
            same = std::abs(Quantize(src[static_cast<size_t>(2 * i)]) - Quantize(rec[static_cast<size_t>(2 * (at + i))])) <= 1;
        if (same) return at;
    }
    return -1;
}

// A test with a sound server of its own (the standard test devices unless told otherwise), so
// that tests running side by side do not hear each other.
class ServerFixture : public ::testing::Test {
protected:
    explicit ServerFixture(const std::string& script = "test-devices.pa") : daemon(script) {}
    void SetUp() override {
        ASSERT_FALSE(daemon.address().empty()) << "the private sound server did not start";
        ASSERT_TRUE(server.Connect());
    }
    // Runs pactl against this test's server.
    int Pactl(const std::string& args) {
        return std::system(("PULSE_SERVER='" + daemon.address() + "' pactl " + args + " >/dev/null 2>&1").c_str());
    }
    PrivateDaemon daemon;
    TaskQueue queue;
    devices::SoundServer server{queue.dispatcher(), daemon.address()};
};

}  // namespace devtest
