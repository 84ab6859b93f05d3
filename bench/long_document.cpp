// A ten-hour document (44.1 kHz stereo 16-bit, 6.35 GB): open, a long editing session, memory,
// and saving as WAV side by side with a flushed sox copy, with the saved file read back by sox
// and ffprobe. Run by hand: bench_long_document [scratch folder] [hours]. It writes its input
// (and at most one copy of it at a time) in the scratch folder and removes both at the end.
//
// Each measure is a section of Run; further measures of the same file go beside them.

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EditSession.h"
#include "bench/ToneFile.h"
#include "platform/audio/Editor.h"

using bench::Clock;
using bench::Seconds;

namespace {

constexpr int kRate = 44100;

void Flush(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The first line a command prints, empty when it fails.
std::string FirstLine(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, p)) out = line;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool ReadWhole(const std::string& path, int64_t frames) {
  const std::string sox = FirstLine("soxi -s '" + path + "' 2>/dev/null");
  const std::string ffprobe =
      FirstLine("ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of csv=p=0 '" + path + "' 2>/dev/null");
  const bool ok = sox == std::to_string(frames) && ffprobe == std::to_string(frames);
  std::printf("  read back: sox %s frames, ffprobe %s frames, expected %lld: %s\n", sox.c_str(), ffprobe.c_str(),
              static_cast<long long>(frames), ok ? "whole" : "NOT WHOLE");
  return ok;
}

int Run(const std::string& dir, double hours) {
  const std::string input = dir + "/long.wav", saved = dir + "/saved.wav", soxOut = dir + "/sox.wav";
  const int64_t frames = static_cast<int64_t>(hours * 3600 * kRate);
  int missed = 0;
  std::printf("writing %.1f hours (%.2f GB) in %s ...\n", hours, static_cast<double>(frames) * 4 / 1e9, dir.c_str());
  if (!bench::MakeToneWav(input, frames)) {
    return bench::CouldNotRun("cannot write %s", input.c_str());
  }

  // One document for every measure: its work file may be twice the input until RF64 is read
  // in place.
  audio::Editor e;
  e.SetTempDir(dir);
  {
    const double cpu0 = bench::CpuSeconds();
    const auto t0 = Clock::now();
    if (e.OpenFile(input) != audio::kOk) {
      return bench::CouldNotRun("cannot open %s", input.c_str());
    }
    std::printf("open: %.2f s (cpu %.2f s), RssAnon %ld kB, no target (load %.1f)\n", Seconds(t0, Clock::now()),
                bench::CpuSeconds() - cpu0, bench::RssAnonKb(), bench::Load());
  }

  // ---- save as WAV against a flushed sox copy ----
  {
    std::system("sync");
    double cpu0 = bench::CpuSeconds(RUSAGE_CHILDREN);
    auto t0 = Clock::now();
    const bool soxOk = bench::RunTool({"sox", input, soxOut});
    Flush(soxOut);
    const double sox = Seconds(t0, Clock::now());
    const double soxCpu = bench::CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    std::filesystem::remove(soxOut);
    std::system("sync");
    cpu0 = bench::CpuSeconds();
    t0 = Clock::now();
    const audio::Status st = e.SaveFile(saved, audio::SaveFormat{audio::kTypeWav}, false);
    const double save = Seconds(t0, Clock::now());
    const double saveCpu = bench::CpuSeconds() - cpu0;
    const bool met = st == audio::kOk && soxOk && save <= sox;
    std::printf("save as WAV: %.2f s (cpu %.2f s), sox copy flushed: %.2f s (cpu %.2f s)%s, ratio %.2f (target <= 1.0 %s, load %.1f)\n",
                save, saveCpu, sox, soxCpu, soxOk ? "" : " (sox failed)", sox > 0 ? save / sox : 0.0,
                st != audio::kOk || !soxOk ? "FAILED" : met ? "met" : "MISSED", bench::Load());
    if (st != audio::kOk) {
      std::fprintf(stderr, "save failed: %x\n", static_cast<unsigned>(st));
      ++missed;
    } else {
      if (!ReadWhole(saved, frames)) ++missed;
      if (!met) ++missed;
    }
    std::filesystem::remove(saved);
  }

  // ---- a long editing session ----
  {
    e.SetSelected(true);
    e.SetSelectionStart(0);
    e.SetSelectionEnd(kRate);
    if (!audio::Succeeded(e.Copy())) {
      return bench::CouldNotRun("copy failed");
    }
    const auto r = bench::EditSession(e, 5000, "long document");
    if (r.failed) return bench::CouldNotRun("an edit failed");
    const long rss = bench::RssAnonKb();
    const bool met = r.worstMedian < 0.1 && r.worst95 < 1.0 && rss < 100 * 1024;
    std::printf("  RssAnon after 5000 edits: %ld kB (goal < 100 MB); edits and memory %s (load %.1f)\n", rss,
                met ? "met" : "MISSED", bench::Load());
    if (!met) ++missed;
  }

  std::filesystem::remove(input);
  return missed > 0 ? bench::kMissed : bench::kAllMet;
}

}  // namespace

static int Bench(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const std::string base = bench::ScratchDir(argc > 1 ? argv[1] : nullptr);
  const double hours = argc > 2 ? std::atof(argv[2]) : 10.0;
  if (base.empty() || hours <= 0) {
    return bench::CouldNotRun("usage: bench_long_document [scratch folder] [hours]");
  }
  const std::string dir = base + "/sonvia-long-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const int rc = Run(dir, hours);
  std::filesystem::remove_all(dir);
  if (argc <= 1) std::filesystem::remove_all(base);
  return rc;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
