// Opening a long uncompressed file: the editor's open until the document is ready (the file is
// read in place) against SoX reading every sample of the same file (`sox X -t s16 /dev/null`;
// `sox X -n` reads the header and the end of the file but no samples, so it measures nothing
// of the kind), the work file's size after the open, and a low-pass over the whole document
// against SoX's (`sox X -n lowpass 1000 0.707q`). The file holds H hours (default 10) of 44.1 kHz stereo 16-bit noise and a tone
// in each container asked for, is written here with libsndfile and removed at the end. Each
// side runs `runs` times (default 3), alternating, and the medians count; processor time is
// printed beside wall time, and the load average with each line.
//
//   bench_audio_long_open [--hours H] [--containers rf64,aiff,w64,caf,au] [--runs N] [--no-lowpass] [--dir DIR]

#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/Editor.h"
#include "platform/audio/effects/Effects.h"

namespace {

using bench::Clock;
using bench::CpuSeconds;
using bench::Median;
using bench::Seconds;

struct Container {
  const char* name;
  const char* ext;
  int format;
};

const Container kContainers[] = {
    {"rf64", "wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},  {"aiff", "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
    {"w64", "w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},    {"caf", "caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
    {"au", "au", SF_FORMAT_AU | SF_FORMAT_PCM_16},
};

bool WriteLong(const std::string& path, int format, double hours) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const int64_t frames = static_cast<int64_t>(hours * 3600 * 44100);
  constexpr int64_t kChunk = 1 << 16;
  std::vector<short> buf(static_cast<size_t>(kChunk * 2));
  std::minstd_rand noise(7);
  bool ok = true;
  for (int64_t at = 0; ok && at < frames; at += kChunk) {
    const int64_t n = std::min(kChunk, frames - at);
    for (int64_t i = 0; i < n; ++i) {
      const double tone = 6000 * std::sin(2 * M_PI * 440 * static_cast<double>(at + i) / 44100);
      buf[static_cast<size_t>(2 * i)] = static_cast<short>(tone + static_cast<int>(noise() % 8000) - 4000);
      buf[static_cast<size_t>(2 * i + 1)] = static_cast<short>(-tone + static_cast<int>(noise() % 8000) - 4000);
    }
    ok = sf_writef_short(sf, buf.data(), n) == n;
  }
  return sf_close(sf) == 0 && ok;
}

// Bytes the work file takes on the disk.
int64_t DiskBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_blocks) * 512 : -1;
}

struct Timed {
  double wall = -1, cpu = 0;
};

Timed TimeTool(const std::vector<std::string>& args) {
  Timed t;
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  if (!bench::RunTool(args)) return t;
  t.wall = Seconds(start, Clock::now());
  t.cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
  return t;
}

template <class Fn>
Timed TimeOurs(Fn&& fn) {
  Timed t;
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  if (!fn()) return t;
  t.wall = Seconds(start, Clock::now());
  t.cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  return t;
}

void PrintLine(const char* what, const std::vector<Timed>& ours, const std::vector<Timed>& peer, double target,
               const char* extra, std::vector<std::string>& missed) {
  std::vector<double> ow, oc, pw, pc;
  bool failed = false;
  for (const Timed& t : ours) ow.push_back(t.wall), oc.push_back(t.cpu), failed |= t.wall < 0;
  for (const Timed& t : peer) pw.push_back(t.wall), pc.push_back(t.cpu), failed |= t.wall < 0;
  const double o = Median(ow), p = Median(pw);
  const bool met = !failed && p > 0 && o <= target * p;
  if (!met) missed.push_back(what);
  std::printf("%-22s %9.2f %9.2f %7.3f %9.2f %9.2f %6.1f  <= %.2f %s%s\n", what, o, p, p > 0 ? o / p : 0.0, Median(oc),
              Median(pc), bench::Load(), target, failed ? "FAILED" : met ? "met" : "MISSED", extra);
  std::fflush(stdout);
}

}  // namespace

static int Bench(int argc, char** argv) {
  double hours = 10;
  int runs = 3;
  bool lowpass = true;
  std::string containers = "rf64", given;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hours" && i + 1 < argc) hours = std::max(0.01, std::atof(argv[++i]));
    else if (a == "--containers" && i + 1 < argc) containers = argv[++i];
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--no-lowpass") lowpass = false;
    else if (a == "--dir" && i + 1 < argc) given = argv[++i];
    else {
      return bench::CouldNotRun("usage: %s [--hours H] [--containers rf64,aiff,w64,caf,au] [--runs N] [--no-lowpass] [--dir DIR]",
                                argv[0]);
    }
  }
  // A name that is no container would leave nothing to measure.
  for (const std::string& name : bench::Names(containers))
    if (std::none_of(std::begin(kContainers), std::end(kContainers), [&](const Container& c) { return name == c.name; }))
      return bench::CouldNotRun("no container is named \"%s\" (rf64, aiff, w64, caf, au)", name.c_str());
  const std::string dir = bench::ScratchDir(given.empty() ? nullptr : given.c_str());
  if (dir.empty()) return bench::CouldNotRun("cannot make a scratch folder");
  std::printf("%.2f hours, 44100 Hz stereo 16-bit, in %s, load %.1f\n", hours, dir.c_str(), bench::Load());
  std::printf("%-22s %9s %9s %7s %9s %9s %6s  %s\n", "case", "ours s", "sox s", "ratio", "ours cpu", "sox cpu", "load", "target");
  std::vector<std::string> missed;
  for (const Container& c : kContainers) {
    if (("," + containers + ",").find("," + std::string(c.name) + ",") == std::string::npos) continue;
    const std::string path = dir + "/long." + c.ext;
    if (!WriteLong(path, c.format, hours)) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      return bench::CouldNotRun("cannot write %s", path.c_str());
    }
    std::vector<Timed> opens, soxReads, filters, soxFilters;
    int64_t workBytes = -1, workDisk = -1, filteredDisk = -1, frames = 0;
    for (int r = 0; r < runs; ++r) {
      soxReads.push_back(TimeTool({"sox", "-q", path, "-t", "s16", "/dev/null"}));
      audio::Editor editor;
      editor.SetTempDir(dir);
      opens.push_back(TimeOurs([&] { return editor.OpenFile(path) == audio::kOk; }));
      frames = editor.TotalSamples();
      workBytes = editor.WorkBytesInUse();
      workDisk = DiskBytes(editor.WorkFilePath());
      if (lowpass) {
        soxFilters.push_back(TimeTool({"sox", "-q", path, "-n", "lowpass", "1000", "0.707q"}));
        filters.push_back(TimeOurs([&] {
          return audio::Succeeded(editor.ApplyEffect(
              [](auto& i, auto& o, auto& p) { return audio::effects::LowPass(i, o, p, 1000, 70.7f); }));
        }));
        filteredDisk = DiskBytes(editor.WorkFilePath());
      }
    }
    char extra[200];
    std::snprintf(extra, sizeof extra,
                  "  (against sox X -t s16 /dev/null; %lld frames; work file after open: %.1f MB in use, %.1f MB on disk)",
                  static_cast<long long>(frames), static_cast<double>(workBytes) / 1e6, static_cast<double>(workDisk) / 1e6);
    PrintLine((std::string("open ") + c.name).c_str(), opens, soxReads, 0.5, extra, missed);
    if (workDisk > (int64_t{1} << 30)) missed.push_back(std::string("work file ") + c.name);
    if (lowpass) {
      std::snprintf(extra, sizeof extra, "  (work file after it: %.1f MB on disk)", static_cast<double>(filteredDisk) / 1e6);
      PrintLine((std::string("lowpass ") + c.name).c_str(), filters, soxFilters, 0.5, extra, missed);
    }
    std::filesystem::remove(path);
  }
  if (given.empty()) std::filesystem::remove_all(dir);
  if (!missed.empty()) {
    std::printf("missed:");
    for (const auto& m : missed) std::printf(" %s;", m.c_str());
    std::printf("\n");
    return bench::kMissed;
  }
  return bench::kAllMet;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
