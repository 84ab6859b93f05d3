// Times the editor's effects against SoX on the same 44.1 kHz stereo 16-bit WAV file.
//
//   bench_audio_effects [--minutes N] [--wav PATH] [--only name,name] [--no-sox] [--no-memory]
//                       [--runs N] [--dir DIR]
//
// Without --wav a file of N minutes (default 60) is generated in DIR (default the temporary
// folder) and removed at the end; a --wav file that does not exist yet is generated there and
// kept.
//
// What is compared with SoX is what the user waits for after opening a file: the effect on
// the whole document through the editor, which reads the document and writes its work file.
// Every run of every effect starts a new process that opens the file and applies the effect
// once (the "first" columns: nothing is warm, no thread, no buffer, no page of a work file),
// then undoes it and applies it again (the "later" columns). Ours also runs from the decoded
// float samples in memory through a range reader and a writer that copies into memory (the
// "memory" columns). SoX runs as `sox in.wav out.wav <effect>` (decoding and encoding
// included). The table prints the times, the ratios to SoX, the processor times of every
// column, and the load average. With --runs each effect runs N times, ours and SoX
// taking turns, and the medians are printed. --no-memory leaves the memory columns out (and
// the decoded copy of the file with them).

#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/Editor.h"
#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EqualizerBands.h"

namespace fx = audio::effects;

namespace {

using bench::CpuSeconds;
using bench::Load;
using bench::Median;

class MemoryReader final : public audio::RangeReader {
 public:
  MemoryReader(const std::vector<std::vector<float>>& s, int rate) : s_(s), rate_(rate) {}
  int Channels() const override { return static_cast<int>(s_.size()); }
  int SampleRate() const override { return rate_; }
  int64_t Frames() const override { return static_cast<int64_t>(s_[0].size()); }
  void Read(int64_t pos, int64_t n, float* const* dst) const override {
    const int64_t total = Frames();
    for (size_t c = 0; c < s_.size(); ++c) {
      int64_t from = std::max<int64_t>(0, pos), to = std::min(total, pos + n);
      if (to < from) to = from;
      std::fill(dst[c], dst[c] + (from - pos), 0.0f);
      std::copy(s_[c].data() + from, s_[c].data() + to, dst[c] + (from - pos));
      std::fill(dst[c] + (to - pos), dst[c] + n, 0.0f);
    }
  }

 private:
  const std::vector<std::vector<float>>& s_;
  int rate_;
};

// Copies into preallocated memory, like the engine splicing the result into the document.
class MemoryWriter final : public audio::RangeWriter {
 public:
  explicit MemoryWriter(std::vector<std::vector<float>>& s) : s_(s) {}
  audio::Status Write(const float* const* src, int64_t n) override {
    for (size_t c = 0; c < s_.size(); ++c) {
      const int64_t room = std::max<int64_t>(0, static_cast<int64_t>(s_[c].size()) - frames_);
      std::copy(src[c], src[c] + std::min(n, room), s_[c].data() + frames_);
    }
    frames_ += n;
    return audio::kOk;
  }
  int64_t frames_ = 0;

 private:
  std::vector<std::vector<float>>& s_;
};

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a program to its end; with `output`, what it writes on its standard output is kept there.
int RunProcess(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    if (pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  // posix_spawn, not fork: a fork would mark the gigabytes of buffers here copy-on-write
  // and every later write to them would fault.
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (output) {
    close(pipeFds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
  }
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WriteTestFile(const std::string& path, int minutes) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const int64_t total = static_cast<int64_t>(minutes) * 60 * 44100;
  // Past 4 GiB (about 6.7 hours) a plain WAV header cannot say the size: libsndfile writes
  // RF64 only when asked.
  if (total * 4 + 44 > 0xFFFFFFFFLL) info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::mt19937 rng(1);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  std::vector<float> buf(2 * 44100);
  for (int64_t pos = 0; pos < total; pos += 44100) {
    const int64_t n = std::min<int64_t>(44100, total - pos);
    for (int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(pos + i) / 44100.0;
      const double env = 0.5 + 0.4 * std::sin(2 * M_PI * 0.3 * t);  // slow swells
      const double quiet = std::fmod(t, 20.0) < 1.0 ? 0.0 : 1.0;      // a pause every 20 s
      const double s = env * quiet *
                       (0.3 * std::sin(2 * M_PI * 220 * t) + 0.15 * std::sin(2 * M_PI * 660 * t + 1) +
                        0.05 * std::sin(2 * M_PI * 3520 * t));
      buf[2 * i] = static_cast<float>(s + quiet * noise(rng));
      buf[2 * i + 1] = static_cast<float>(0.8 * s + quiet * noise(rng));
    }
    sf_writef_float(f, buf.data(), n);
  }
  sf_close(f);
  return true;
}

bool Load(const std::string& path, std::vector<std::vector<float>>& s, int* rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return false;
  *rate = info.samplerate;
  s.assign(info.channels, std::vector<float>(static_cast<size_t>(info.frames)));
  std::vector<float> buf(65536 * info.channels);
  for (int64_t pos = 0; pos < info.frames;) {
    const sf_count_t n = sf_readf_float(f, buf.data(), 65536);
    if (n <= 0) break;
    for (sf_count_t i = 0; i < n; ++i)
      for (int c = 0; c < info.channels; ++c) s[c][pos + i] = buf[i * info.channels + c];
    pos += n;
  }
  sf_close(f);
  return true;
}

struct Case {
  std::string name;
  std::function<audio::Status(const audio::RangeReader&, audio::RangeWriter&, audio::Progress&)> ours;
  std::vector<std::string> sox;  // effect arguments after "sox in out"
  double target = 0.5;           // first apply on the document / SoX at most
};

constexpr float kEqGains[12] = {3, -2, 4, -3, 2, -4, 5, -1, 2, 3, -2, 1};

// Every effect timed, with its SoX peer; `seconds` is the file's length, which SoX's fade is
// given.
std::vector<Case> Cases(const std::string& seconds) {
  const auto& eqFreqs = fx::kEqualizerCentresHz;
  std::vector<std::string> soxEq;
  for (int b = 0; b < 12; ++b) {
    soxEq.insert(soxEq.end(), {"equalizer", std::to_string(static_cast<int>(eqFreqs[b])), "1.41q",
                               std::to_string(static_cast<int>(kEqGains[b]))});
  }
  return {
      {"lowpass", [](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, 1000, 70.7f); }, {"lowpass", "1000", "0.707q"}},
      {"highpass", [](auto& i, auto& o, auto& p) { return fx::HighPass(i, o, p, 882, 100); }, {"highpass", "882", "1q"}},
      {"bandpass", [](auto& i, auto& o, auto& p) { return fx::BandPass(i, o, p, 220.5f, 100); }, {"bandpass", "-c", "220.5", "1q"}},
      {"notch", [](auto& i, auto& o, auto& p) { return fx::Notch(i, o, p, 526, 150); }, {"bandreject", "526", "1.5q"}},
      {"shelf", [](auto& i, auto& o, auto& p) { return fx::LowShelf(i, o, p, 110.25f, -10, 100); }, {"bass", "-10", "110.25"}},
      {"equalizer12", [](auto& i, auto& o, auto& p) { return fx::Equalizer(i, o, p, kEqGains, fx::kEqualizerCentresHz.data()); },
       soxEq},
      {"flanger", [](auto& i, auto& o, auto& p) { return fx::Flanger(i, o, p, 10, 30, 10, 50, 5, 0); }, {"flanger"}},
      {"chorus", [](auto& i, auto& o, auto& p) { return fx::Chorus(i, o, p, 50, 40, 2, 100, 100, 180); },
       {"chorus", "0.6", "0.9", "25", "0.4", "1", "3", "-s"}},
      {"delay", [](auto& i, auto& o, auto& p) { return fx::Delay(i, o, p, 120, 50, 10); }, {"echo", "0.8", "0.9", "120", "0.3"}},
      {"compressor", [](auto& i, auto& o, auto& p) { return fx::Compressor(i, o, p, -40, 50, 100); },
       {"compand", "0.1,0.1", "-90,-90,-40,-40,0,-33.3"}},
      {"normalize", [](auto& i, auto& o, auto& p) { return fx::Normalize(i, o, p, 90, false); }, {"norm", "-0.9"}},
      {"fade", [](auto& i, auto& o, auto& p) { return fx::Fade(i, o, p, 0, 100); }, {"fade", "t", seconds}},
      {"reverse", [](auto& i, auto& o, auto& p) { return fx::Reverse(i, o, p); }, {"reverse"}},
      {"resample48k", [](auto& i, auto& o, auto& p) { return fx::ConvertSampleType(i, o, p, 48000, 2); }, {"rate", "-h", "48k"}},
      {"tempo", [](auto& i, auto& o, auto& p) { return fx::ChangeSpeed(i, o, p, 80); }, {"tempo", "0.8"}, 1.0},
      {"pitch", [](auto& i, auto& o, auto& p) { return fx::PitchShift(i, o, p, 150); }, {"pitch", "702"}, 1.0},
  };
}

// The child process of one run: opens the file, applies the effect (the first apply), undoes
// it and applies it again (a later apply), and prints both times and their processor times.
int ApplyInFreshEditor(const Case& c, const std::string& wav, const std::string& dir) {
  audio::Editor doc;
  doc.SetTempDir(dir);
  if (doc.OpenFile(wav) != audio::kOk) {
    return bench::CouldNotRun("the editor cannot open %s", wav.c_str());
  }
  double seconds[2] = {0, 0}, cpu[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    doc.SetSelected(true);
    doc.SetSelectionStart(0);
    doc.SetSelectionEnd(doc.TotalSamples());
    audio::Status status = audio::kOk;
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    seconds[k] = Seconds([&] { status = doc.ApplyEffect(c.ours); });
    cpu[k] = CpuSeconds(RUSAGE_SELF) - cpu0;
    if (!audio::Succeeded(status) || !audio::Succeeded(doc.Undo())) return 1;
  }
  std::printf("%.4f %.4f %.4f %.4f\n", seconds[0], seconds[1], cpu[0], cpu[1]);
  return 0;
}

}  // namespace

static int Bench(int argc, char** argv) {
  int minutes = 60;
  std::string wav, child, dir = std::filesystem::temp_directory_path().string();
  std::vector<std::string> only;
  bool sox = true, memory = true;
  int runs = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--minutes" && i + 1 < argc) minutes = std::max(1, std::atoi(argv[++i]));
    else if (a == "--wav" && i + 1 < argc) wav = argv[++i];
    else if (a == "--only" && i + 1 < argc) only = bench::Names(argv[++i]);
    else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--no-sox") sox = false;
    else if (a == "--no-memory") memory = false;
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--child-apply" && i + 1 < argc) child = argv[++i];  // one run, see ApplyInFreshEditor
    else {
      return bench::CouldNotRun("usage: %s [--minutes N] [--wav PATH] [--only a,b] [--no-sox] [--no-memory] [--runs N] [--dir DIR]",
                                argv[0]);
    }
  }
  // A name that is no effect would leave nothing to time, after writing the file for nothing.
  const std::vector<Case> known = Cases("0");
  std::vector<std::string> asked = only;
  if (!child.empty()) asked.push_back(child);
  for (const std::string& name : asked)
    if (std::none_of(known.begin(), known.end(), [&](const Case& c) { return c.name == name; }))
      return bench::CouldNotRun("no effect is named \"%s\"", name.c_str());
  bool generated = false;
  if (!child.empty()) {
    // wav names the file the parent made.
  } else if (!wav.empty() && !std::filesystem::exists(wav)) {
    // A named file that is not there yet is made and kept for later runs.
    std::printf("writing %d minutes to %s ...\n", minutes, wav.c_str());
    if (!WriteTestFile(wav, minutes)) {
      return bench::CouldNotRun("cannot write %s", wav.c_str());
    }
  } else if (wav.empty()) {
    wav = dir + "/sonvia_bench_effects_in.wav";
    std::printf("writing %d minutes to %s ...\n", minutes, wav.c_str());
    if (!WriteTestFile(wav, minutes)) {
      return bench::CouldNotRun("cannot write %s", wav.c_str());
    }
    generated = true;
  }
  SF_INFO info{};
  if (SNDFILE* f = sf_open(wav.c_str(), SFM_READ, &info)) sf_close(f);
  std::vector<std::vector<float>> in;
  int rate = info.samplerate;
  if (info.channels < 1 || (child.empty() && memory && !Load(wav, in, &rate))) {
    return bench::CouldNotRun("cannot read %s", wav.c_str());
  }
  const int64_t frames = info.frames;
  const std::string secs = std::to_string(static_cast<double>(frames) / rate);

  const std::vector<Case> cases = Cases(secs);

  if (!child.empty()) {
    const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.name == child; });
    return ApplyInFreshEditor(*c, wav, dir);
  }

  std::printf("%lld frames, %d channels, %d Hz\n", static_cast<long long>(frames), info.channels, rate);
  std::vector<std::vector<float>> outBuf;
  if (memory) outBuf.assign(in.size(), std::vector<float>(static_cast<size_t>(frames * 1.3) + 1));
  const std::string out = dir + "/sonvia_bench_effects_out.wav";
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("\nload average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  std::printf("%-12s %8s %8s %8s %8s %9s %9s %8s %8s %8s %8s %8s %6s  %s\n", "effect", "first s", "later s", "memory s",
              "sox s", "first/sox", "later/sox", "mem/sox", "1st cpu", "later cpu", "mem cpu", "sox cpu", "load",
              "target (first/sox)");
  std::vector<std::string> missed;
  MemoryReader reader(in, rate);
  for (const auto& c : cases) {
    if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
    std::vector<double> mems, memCpus, firsts, laters, firstCpus, laterCpus, soxes, soxCpus;
    bool ok = true;
    for (int r = 0; r < runs; ++r) {
      if (memory) {
        audio::NoProgress progress;
        audio::Status status = audio::kOk;
        MemoryWriter writer(outBuf);
        const double before = CpuSeconds(RUSAGE_SELF);
        mems.push_back(Seconds([&] { status = c.ours(reader, writer, progress); }));
        memCpus.push_back(CpuSeconds(RUSAGE_SELF) - before);
        ok = ok && audio::Succeeded(status);
      }
      std::string line;
      const int rc = RunProcess({"/proc/self/exe", "--child-apply", c.name, "--wav", wav, "--dir", dir}, &line);
      double f = 0, l = 0, fc = 0, lc = 0;
      ok = ok && rc == 0 && std::sscanf(line.c_str(), "%lf %lf %lf %lf", &f, &l, &fc, &lc) == 4;
      firsts.push_back(f);
      laters.push_back(l);
      firstCpus.push_back(fc);
      laterCpus.push_back(lc);
      if (sox) {
        const double before = CpuSeconds(RUSAGE_CHILDREN);
        std::vector<std::string> args = {"sox", "-q", wav, out};
        args.insert(args.end(), c.sox.begin(), c.sox.end());
        int soxRc = 0;
        const double t = Seconds([&] { soxRc = RunProcess(args); });
        std::filesystem::remove(out);
        soxes.push_back(soxRc == 0 ? t : 0.0);
        ok = ok && soxRc == 0;
        soxCpus.push_back(CpuSeconds(RUSAGE_CHILDREN) - before);
      }
    }
    const double first = Median(firsts), later = Median(laters), ours = Median(mems), theirs = sox ? Median(soxes) : 0.0;
    auto ratio = [&](double t) { return theirs > 0 && t > 0 ? std::to_string(t / theirs).substr(0, 5) : std::string("-"); };
    const bool met = ok && (theirs <= 0 || first <= c.target * theirs);
    if (!met) missed.push_back(c.name);
    const std::string memorySeconds = memory ? std::to_string(ours).substr(0, std::to_string(ours).find('.') + 3) : "-";
    std::printf("%-12s %8.2f %8.2f %8s %8.2f %9s %9s %8s %8.2f %8.2f %8.2f %8.2f %6.1f  <= %.2f %s%s\n", c.name.c_str(), first,
                later, memorySeconds.c_str(), theirs, ratio(first).c_str(), ratio(later).c_str(), ratio(ours).c_str(),
                Median(firstCpus), Median(laterCpus), memory ? Median(memCpus) : 0.0, sox ? Median(soxCpus) : 0.0, Load(),
                c.target, theirs > 0 ? (met ? "met" : "MISSED") : "no target without SoX", ok ? "" : "  (failed)");
    std::fflush(stdout);
  }
  if (generated) std::filesystem::remove(wav);
  if (!missed.empty()) {
    std::printf("missed:");
    for (const auto& m : missed) std::printf(" %s", m.c_str());
    std::printf("\n");
    return bench::kMissed;
  }
  return bench::kAllMet;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
