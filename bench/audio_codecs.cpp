// Encoding speed of the editor's encoders against the usual command-line tools, side by side
// on the same source: a 44.1 kHz stereo 16-bit recording (60 minutes unless told otherwise).
// Ours is timed from float samples in memory through the Encoder interface to the finished
// file; the tool from its command line reading the source WAV. Each case runs `runs` times
// (default 3), ours and the tool taking turns, and the medians are compared: on a shared
// machine one run of either can be slowed by the others' work. The processor times (ours:
// this process; the tool: its own) are printed beside.
//
//   bench_audio_codecs [minutes] [work folder] [runs]
#include <sndfile.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"

namespace {

using bench::Clock;
using bench::CpuSeconds;
using bench::Median;
using bench::Seconds;
constexpr int kRate = 44100;

// One minute of music-like material (tones with vibrato, a sweep, some noise), 16-bit
// quantised so both sides see the same samples; the source repeats it.
std::vector<float> MakePattern(int64_t frames) {
  std::vector<float> p(static_cast<size_t>(frames * 2));
  std::mt19937 rng(1);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  double phase[4] = {0, 0, 0, 0};
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f[4] = {220 * (1 + 0.01 * std::sin(2 * M_PI * 5 * t)), 330, 50 + 8000 * std::fmod(t / 20, 1.0), 1760};
    for (int k = 0; k < 4; ++k) phase[k] += 2 * M_PI * f[k] / kRate;
    const double env = 0.6 + 0.4 * std::sin(2 * M_PI * 0.25 * t);
    const double l = env * (0.3 * std::sin(phase[0]) + 0.15 * std::sin(phase[2]) + 0.1 * std::sin(phase[3]));
    const double r = env * (0.3 * std::sin(phase[1]) + 0.15 * std::sin(phase[2] * 1.01) + 0.1 * std::sin(phase[3] * 0.5));
    for (int c = 0; c < 2; ++c) {
      const double v = (c == 0 ? l : r) + noise(rng);
      const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
      p[static_cast<size_t>(i * 2 + c)] = static_cast<float>(q) / 32768.0f;
    }
  }
  return p;
}

bool WriteSource(const std::string& path, const std::vector<float>& pattern, int64_t total) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const int64_t patternFrames = static_cast<int64_t>(pattern.size() / 2);
  for (int64_t done = 0; done < total;) {
    const int64_t n = std::min(patternFrames, total - done);
    sf_writef_float(sf, pattern.data(), n);
    done += n;
  }
  return sf_close(sf) == 0;
}

int64_t Size(const std::string& path) {
  struct stat sb{};
  return ::stat(path.c_str(), &sb) == 0 ? sb.st_size : -1;
}

double TimeOurs(const audio::OutputFormat& format, int type, const std::string& out, const std::vector<float>& pattern,
                int64_t total) {
  const auto start = Clock::now();
  auto enc = audio::CreateEncoder(format, type, out);
  audio::EncodeInput in;
  in.sampleRate = kRate;
  in.channels = 2;
  in.frames = total;
  if (!enc || enc->Open(out, in) != audio::kOk) return -1;
  const int64_t patternFrames = static_cast<int64_t>(pattern.size() / 2);
  constexpr int64_t kBlock = 65536;
  for (int64_t done = 0; done < total;) {
    const int64_t at = done % patternFrames;
    const int64_t n = std::min({kBlock, total - done, patternFrames - at});
    if (enc->Write(pattern.data() + at * 2, n) != audio::kOk) return -1;
    done += n;
  }
  if (enc->Finish() != audio::kOk) return -1;
  return Seconds(start, Clock::now());
}

double TimeTool(const std::vector<std::string>& args) {
  const auto start = Clock::now();
  if (!bench::RunTool(args)) return -1;
  return Seconds(start, Clock::now());
}

struct Case {
  const char* name;
  std::function<void(audio::OutputFormat&)> setup;
  int type;
  const char* ending;
  std::function<std::vector<std::string>(const std::string& src, const std::string& out)> tool;
  const char* toolText;
  double target;  // ours / tool at most
};

}  // namespace

static int Bench(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  const std::string dir = bench::ScratchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return bench::CouldNotRun("cannot make a scratch folder");
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const int64_t total = static_cast<int64_t>(minutes * 60 * kRate);
  const std::vector<float> pattern = MakePattern(std::min<int64_t>(total, 60 * kRate));
  const std::string src = dir + "/source.wav";
  std::printf("source: %.1f minutes, 44100 Hz stereo 16-bit, %s\n", minutes, src.c_str());
  if (!WriteSource(src, pattern, total)) {
    return bench::CouldNotRun("cannot write %s", src.c_str());
  }

  const Case cases[] = {
      {"MP3 128 kbit/s", [](audio::OutputFormat& f) { f.SetMp3(44100, 128, 2); }, audio::kTypeMp3, "mp3",
       [](const std::string& s, const std::string& o) { return std::vector<std::string>{"lame", "--quiet", "-b", "128", s, o}; },
       "lame -b 128", 1.1},
      {"Ogg Vorbis q4", [](audio::OutputFormat& f) { f.SetOgg(44100, 2, 0, 0, 0, 399); }, audio::kTypeOgg, "ogg",
       [](const std::string& s, const std::string& o) { return std::vector<std::string>{"oggenc", "-Q", "-q", "4", "-o", o, s}; },
       "oggenc -q 4", 1.0},
      {"IMA ADPCM WAV", [](audio::OutputFormat& f) { f.SetAdpcm(44100, 2); }, audio::kTypeWav, "wav",
       // SoX searches for the best step at every block, about twelve times the work of a
       // plain encoder: FFmpeg's encoder is the like-for-like peer.
       [](const std::string& s, const std::string& o) {
         return std::vector<std::string>{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", s, "-c:a", "adpcm_ima_wav", o};
       },
       "ffmpeg adpcm_ima_wav", 1.0},
      {"PCM WAV 16-bit", [](audio::OutputFormat& f) { f.SetPcm(44100, 2, 16); }, audio::kTypeWav, "wav",
       [](const std::string& s, const std::string& o) { return std::vector<std::string>{"sox", s, o}; }, "sox", 1.2},
  };

  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("\nload average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("\n| format | ours (s) | tool | tool (s) | ratio | target | ours cpu (s) | tool cpu (s) | ours size | tool size | load |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  bool allMet = true;
  for (const Case& c : cases) {
    audio::OutputFormat f;
    c.setup(f);
    const std::string ours = dir + "/ours." + c.ending, theirs = dir + "/tool." + c.ending;
    std::vector<double> t1s, t2s, c1s, c2s;
    int64_t ourSize = -1, toolSize = -1;
    for (int r = 0; r < runs; ++r) {
      const double cpu1 = CpuSeconds(RUSAGE_SELF);
      const double t1 = TimeOurs(f, c.type, ours, pattern, total);
      c1s.push_back(CpuSeconds(RUSAGE_SELF) - cpu1);
      // Our save flushes its file to disk before renaming it into place; the tools' output is
      // flushed too, inside their time.
      const double cpu2 = CpuSeconds(RUSAGE_CHILDREN);
      double t2 = TimeTool(c.tool(src, theirs));
      c2s.push_back(CpuSeconds(RUSAGE_CHILDREN) - cpu2);
      if (t2 > 0) {
        const auto start = Clock::now();
        const int fd = ::open(theirs.c_str(), O_RDONLY);
        if (fd >= 0) {
          ::fsync(fd);
          ::close(fd);
        }
        t2 += Seconds(start, Clock::now());
      }
      t1s.push_back(t1);
      t2s.push_back(t2);
      ourSize = Size(ours);
      toolSize = Size(theirs);
      std::remove(ours.c_str());
      std::remove(theirs.c_str());
    }
    const bool failed = *std::min_element(t1s.begin(), t1s.end()) <= 0 || *std::min_element(t2s.begin(), t2s.end()) <= 0;
    const double t1 = Median(t1s), t2 = Median(t2s);
    const double ratio = !failed ? t1 / t2 : -1;
    const bool met = ratio > 0 && ratio <= c.target;
    allMet = allMet && met;
    double now[3] = {0, 0, 0};
    if (getloadavg(now, 3) < 0) now[0] = -1;
    std::printf("| %s | %.2f | %s | %.2f | %.2f | <= %.1f %s | %.2f | %.2f | %lld | %lld | %.1f |\n", c.name, t1, c.toolText,
                t2, ratio, c.target, failed ? "FAILED" : met ? "met" : "MISSED", Median(c1s), Median(c2s), static_cast<long long>(ourSize),
                static_cast<long long>(toolSize), now[0]);
    std::fflush(stdout);
  }
  std::remove(src.c_str());
  if (argc <= 2) rmdir(dir.c_str());
  return allMet ? bench::kAllMet : bench::kMissed;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
