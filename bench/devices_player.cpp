// The players' streaming against a private sound server with the test devices
// (scripts/pulse-daemon start DIR; export PULSE_SERVER=...), on a 60-minute MP3 and a 60-minute
// WAV (made once in the work folder: a tone at -20 dBFS for the first half, at -4.4 dBFS for the
// second, so that a seek to the middle can be told apart on the loop):
//   - from Play (opening the file included) to the first sample on sink A's loop-back source;
//   - from a seek to 50 % to its first sample there;
//   - while playing the MP3 with the equalizer on for a span (default 120 s): growth of the
//     resident memory, CPU time of this process against wall time, underruns;
//   - reading the whole MP3 through the reader: growth of the resident memory.
// The flow is the windows' own: SetFormat, Play, two blocks of 4000 ms, one more per event.
// Each line prints the processor time (user and system, all threads) of what it measured and
// the load. There is no target: the exit status is non-zero only when playing, hearing or
// reading fails.
//
//   bench_devices_player [play seconds] [work folder]
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tests/common/TaskQueue.h"
#include "platform/audio/AudioFile2.h"
#include "platform/devices/AudioPlayer2.h"
#include "platform/devices/Streams.h"

using namespace devices;
using Clock = std::chrono::steady_clock;

namespace {

using Queue = sonvia::test::TaskQueue;

constexpr int kRate = 44100;
constexpr int64_t kMinutes = 60;


bool Exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

bool MakeFile(const std::string& path, int format) {
    if (Exists(path)) return true;
    std::fprintf(stderr, "making %s ...\n", path.c_str());
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = format;
    const std::string tmp = path + ".part";
    SNDFILE* sf = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    std::vector<float> buf(static_cast<size_t>(kRate) * 2);
    const int64_t total = kMinutes * 60 * kRate;
    for (int64_t at = 0; at < total; at += kRate) {
        for (int i = 0; i < kRate; ++i) {
            const int64_t f = at + i;
            const float amp = f < total / 2 ? 0.1f : 0.6f;
            const float v = amp * static_cast<float>(std::cos(2 * M_PI * 440.0 * static_cast<double>(f) / kRate));
            buf[static_cast<size_t>(2 * i)] = buf[static_cast<size_t>(2 * i + 1)] = v;
        }
        sf_writef_float(sf, buf.data(), kRate);
    }
    sf_close(sf);
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Notes when the recording of the loop first passes a level, in the time of the frame itself.
class Watch : public RecordSink {
public:
    void Arm(float threshold) {
        std::lock_guard<std::mutex> g(m);
        level = threshold;
        seen = false;
    }
    void RecordedFrames(const void* data, size_t frames) override {
        const auto now = Clock::now();
        const float* f = static_cast<const float*>(data);
        std::lock_guard<std::mutex> g(m);
        if (seen || level <= 0) return;
        for (size_t i = 0; i < frames; ++i) {
            if (std::fabs(f[2 * i]) > level) {
                seen = true;
                // The frame was recorded (frames - i) frames before this chunk arrived.
                at = now - std::chrono::microseconds(static_cast<int64_t>((frames - i) * 1e6 / kRate));
                return;
            }
        }
    }
    bool Seen() {
        std::lock_guard<std::mutex> g(m);
        return seen;
    }
    std::mutex m;
    float level = 0;
    bool seen = false;
    Clock::time_point at;
};

struct Session {
    audio::AudioFile2 file;
    AudioPlayer2* player;
    int32_t block = 0;
    bool playing = false;
    int64_t offset = 0;
    void Feed() {
        if (!playing) return;
        const std::vector<int16_t> b = file.ReadSamples(block);
        if (b.size() > 1) player->LoadArray(b);
    }
    bool Start(const std::string& path) {
        if (file.Open(path, 0, 1) != audio::kOk || file.FormatCode() < 0 || file.Length() == 0) return false;
        offset = 0;
        player->SetFormat(file.SampleRate(), file.Channels());
        block = player->MillisecondsToSamples(4000);
        player->Play();
        if (player->PlayStatus() < 0) return false;
        playing = true;
        Feed();
        Feed();
        return true;
    }
    void SeekPercent(int percent) {
        player->ClearArrays();
        offset = file.Seek(static_cast<int32_t>(std::llround(percent / 100.0 * file.Length())), 3);
        Feed();
        Feed();
    }
    void Stop() {
        player->Stop();
        file.Close();
        playing = false;
    }
};

}  // namespace

static int Bench(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    const std::string dir = argc > 2 ? argv[2] : "/tmp/sonvia-bench-player";
    if (!std::getenv("PULSE_SERVER")) {
        return bench::CouldNotRun("PULSE_SERVER is not set: start scripts/pulse-daemon first");
    }
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string mp3 = dir + "/tone60.mp3", wav = dir + "/tone60.wav";
    if (!MakeFile(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) || !MakeFile(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16)) {
        return bench::CouldNotRun("cannot make the files");
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);

    Queue q;
    SoundServer server(q.dispatcher());
    if (!server.Connect()) return bench::CouldNotRun("no sound server");
    Device loop(server, Direction::Recording);
    loop.SetDevice(-1);
    loop.SetTimeInterval(5);  // fine steps, to time the first sound
    Watch watch;
    RecordStream recorder(server);
    if (recorder.Start(loop, kRate, 2, SampleFormat::Float32, &watch) != kOk)
        return bench::CouldNotRun("cannot record the loop-back source");

    AudioPlayer2 player(server, "bench");
    Session s;
    s.player = &player;
    bool ended = false;
    player.SetEvents({[&] { s.Feed(); }, [&] { s.Feed(); }, [&] { ended = true; }, {}});

    for (const std::string& path : {mp3, wav}) {
        const char* name = path == mp3 ? "MP3" : "WAV";
        for (int run = 0; run < 3; ++run) {
            q.PumpUntil([] { return false; }, std::chrono::milliseconds(300));
            watch.Arm(0.02f);
            double cpu0 = bench::CpuSeconds();
            const auto t0 = Clock::now();
            if (!s.Start(path)) {
                return bench::CouldNotRun("%s: cannot play", name);
            }
            const auto started = Clock::now();
            if (!q.PumpUntil([&] { return watch.Seen(); }, std::chrono::milliseconds(3000))) {
                return bench::CouldNotRun("%s: nothing heard", name);
            }
            std::printf("%s 60 min: Play to first sample heard %.1f ms (the call itself %.1f ms), cpu %.1f ms, no target "
                        "(load %.1f)\n",
                        name, Ms(watch.at - t0), Ms(started - t0), (bench::CpuSeconds() - cpu0) * 1000, bench::Load());
            q.PumpUntil([] { return false; }, std::chrono::milliseconds(700));
            watch.Arm(0.35f);
            cpu0 = bench::CpuSeconds();
            const auto t1 = Clock::now();
            s.SeekPercent(50);
            if (!q.PumpUntil([&] { return watch.Seen(); }, std::chrono::milliseconds(3000))) {
                return bench::CouldNotRun("%s: the seek was not heard", name);
            }
            std::printf("%s 60 min: seek to 50 %% heard after %.1f ms (landed on %lld of %d), cpu %.1f ms, no target "
                        "(load %.1f)\n",
                        name, Ms(watch.at - t1), static_cast<long long>(s.offset), s.file.Length(),
                        (bench::CpuSeconds() - cpu0) * 1000, bench::Load());
            s.Stop();
        }
    }

    // Playing the MP3 with the equalizer on (nothing else running in this process).
    recorder.Stop();
    std::vector<float> gains = {3, -2, 4, 0, -6, 2, 5, -3, 1, 6, -4, 2};
    player.SetEqualizer(gains);
    player.SetEqualizerEnabled(true);
    watch.Arm(0);
    if (!s.Start(mp3)) {
        return bench::CouldNotRun("MP3 with the equalizer: cannot play");
    }
    q.PumpUntil([] { return false; }, std::chrono::milliseconds(2000));
    const long rss0 = RssKb();
    const double cpu0 = bench::CpuSeconds();
    const auto w0 = Clock::now();
    const uint64_t under0 = player.Underruns();
    long rssMax = rss0;
    for (int i = 0; i < seconds && !ended; ++i) {
        q.PumpUntil([] { return false; }, std::chrono::milliseconds(1000));
        rssMax = std::max(rssMax, RssKb());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - w0).count();
    const double cpu = bench::CpuSeconds() - cpu0;
    std::printf("MP3 with the equalizer, %d s played: RSS %ld -> %ld kB (max %+ld kB), wall %.2f s, CPU %.2f s = %.2f %% of "
                "one core, underruns %llu, position %d frames, no target (load %.1f)\n",
                seconds, rss0, RssKb(), rssMax - rss0, wall, cpu, 100.0 * cpu / wall,
                static_cast<unsigned long long>(player.Underruns() - under0), player.PlayedSamples(), bench::Load());
    s.Stop();

    // The reader over the whole MP3.
    audio::AudioFile2 f;
    if (f.Open(mp3, 0, 1) != audio::kOk) {
        return bench::CouldNotRun("the reader cannot open %s", mp3.c_str());
    }
    {
        const double cpu0 = bench::CpuSeconds();
        const long before = RssKb();
        long peak = before;
        const auto r0 = Clock::now();
        int64_t frames = 0;
        for (;;) {
            const std::vector<int16_t> b = f.ReadSamples(4 * kRate);
            if (b.empty()) break;
            frames += static_cast<int64_t>(b.size() / 2);
            peak = std::max(peak, RssKb());
        }
        std::printf("reading the whole MP3 (%lld frames) in blocks of 4 s: %.0f ms, cpu %.0f ms, RSS %ld -> %ld kB (max %+ld "
                    "kB), no target (load %.1f)\n",
                    static_cast<long long>(frames), Ms(Clock::now() - r0), (bench::CpuSeconds() - cpu0) * 1000, before,
                    RssKb(), peak - before, bench::Load());
        if (frames == 0) return bench::CouldNotRun("the reader read nothing of %s", mp3.c_str());
    }
    return 0;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
