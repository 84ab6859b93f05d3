// Opening compressed files: the editor's open of an MP3 and an Ogg Vorbis file (decoded into
// the document's work file, as the user waits for it) against FFmpeg decoding the same file
// to nothing (`ffmpeg -i X -f null -`). The files hold N minutes (default 60) of 44.1 kHz
// stereo noise and a sweep, made by SoX and encoded by LAME (128 kbit/s CBR and VBR -V 2) and
// oggenc (-q 4). Each side runs five times, alternating, and the fastest run counts (the wall
// time and the processor time each), so that a burst of other work on the machine weighs on
// both alike; FFmpeg's own processor time for one file varies by a third from run to run. A case meets its target when the open takes at most half of FFmpeg's wall time and
// no more processor time (user + system, all threads) than FFmpeg: the lead must not come
// only from cores that happen to be idle.
//
//   bench_audio_open [minutes] [work folder]

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/Editor.h"

namespace {

using bench::Clock;
using bench::CpuSeconds;
using bench::Seconds;

double TimeTool(const std::vector<std::string>& args, double* cpu) {
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  if (!bench::RunTool(args)) return -1;
  const double t = Seconds(start, Clock::now());
  *cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
  return t;
}

double TimeOpen(const std::string& path, const std::string& dir, int64_t* frames, double* cpu) {
  audio::Editor editor;
  editor.SetTempDir(dir);
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  const auto start = Clock::now();
  if (editor.OpenFile(path) != audio::kOk) return -1;
  const double t = Seconds(start, Clock::now());
  *cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  *frames = editor.TotalSamples();
  return t;
}

struct Case {
  const char* name;
  std::string file;
};

}  // namespace

static int Bench(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 60.0;
  const std::string dir = bench::ScratchDir(argc > 2 ? argv[2] : nullptr);
  if (dir.empty()) return bench::CouldNotRun("cannot make a scratch folder");
  const std::string wav = dir + "/source.wav";
  const std::string seconds = std::to_string(minutes * 60);
  std::printf("source: %.1f minutes, 44100 Hz stereo, %s\n", minutes, dir.c_str());
  std::fflush(stdout);
  if (!bench::WaitTool(bench::StartTool({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", seconds, "pinknoise", "vol", "0.3",
                   "synth", seconds, "sine", "mix", "100-8000"}))) {
    return bench::CouldNotRun("sox cannot write %s", wav.c_str());
  }
  const Case cases[] = {{"MP3 128 kbit/s CBR", dir + "/cbr.mp3"}, {"MP3 VBR -V 2", dir + "/vbr.mp3"},
                        {"Ogg Vorbis q4", dir + "/q4.ogg"}};
  const pid_t encoders[] = {bench::StartTool({"lame", "--quiet", "-b", "128", wav, cases[0].file}),
                            bench::StartTool({"lame", "--quiet", "-V", "2", wav, cases[1].file}),
                            bench::StartTool({"oggenc", "-Q", "-q", "4", "-o", cases[2].file, wav})};
  bool encoded = true;
  for (pid_t p : encoders) encoded = bench::WaitTool(p) && encoded;
  std::remove(wav.c_str());
  if (!encoded) {
    return bench::CouldNotRun("lame or oggenc failed");
  }

  constexpr double kTarget = 0.5;
  constexpr int kRuns = 5;
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("\nload average %.2f %.2f %.2f, %u processors\n", load[0], load[1], load[2],
              static_cast<unsigned>(sysconf(_SC_NPROCESSORS_ONLN)));
  // The processor time of both sides is printed too: it does not depend on how many cores
  // the other work on the machine leaves free.
  std::printf("\n| file | ours: open (s) | ffmpeg -f null (s) | ratio | ours CPU (s) | ffmpeg CPU (s) | CPU ratio | target | frames | load |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  bool allMet = true;
  for (const Case& c : cases) {
    double ours = 1e30, peer = 1e30, oursCpu = 1e30, peerCpu = 1e30;
    int64_t frames = 0;
    for (int run = 0; run < kRuns; ++run) {
      double cpu1 = 0, cpu2 = 0;
      const double t1 = TimeOpen(c.file, dir, &frames, &cpu1);
      const double t2 = TimeTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", c.file, "-f", "null", "-"}, &cpu2);
      if (t1 < 0 || t2 < 0) {
        ours = peer = -1;
        break;
      }
      ours = std::min(ours, t1), oursCpu = std::min(oursCpu, cpu1);
      peer = std::min(peer, t2), peerCpu = std::min(peerCpu, cpu2);
    }
    const double ratio = ours > 0 && peer > 0 ? ours / peer : -1;
    const double cpuRatio = ours > 0 && peerCpu > 0 ? oursCpu / peerCpu : -1;
    const bool met = ratio > 0 && ratio <= kTarget && cpuRatio > 0 && cpuRatio <= 1.0;
    allMet = allMet && met;
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | <= %.1f, CPU <= 1.0 %s | %lld | %.1f |\n", c.name, ours,
                peer, ratio, oursCpu, peerCpu, cpuRatio, kTarget, ours < 0 ? "FAILED" : met ? "met" : "MISSED",
                static_cast<long long>(frames), bench::Load());
    std::fflush(stdout);
  }
  if (getloadavg(load, 3) < 0) load[0] = -1;
  std::printf("\nload average afterwards %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  for (const Case& c : cases) std::remove(c.file.c_str());
  if (argc <= 2) std::filesystem::remove_all(dir);
  return allMet ? bench::kAllMet : bench::kMissed;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
