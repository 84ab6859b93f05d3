// Opening one given file, for profiling and for comparing changes to the decoding: the
// editor's open until ready, `runs` times (default 3), against `ffmpeg -i X -f null -` the
// same number of times, alternating. Prints the median wall and processor time (user + system,
// all threads) of each side, their ratios and the load average before and after. It has no
// target: the exit status is non-zero only when an open or FFmpeg fails.
// With --ours-only FFmpeg is left out (for `perf stat` of our open alone). Without a file it
// prints how it is used and times nothing (scripts/bench runs every bench program without
// arguments).
//
//   bench_audio_open_one [--ours-only] FILE [runs] [work folder]

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/Editor.h"

namespace {

using bench::Clock;
using bench::CpuSeconds;
using bench::Seconds;

}  // namespace

static int Bench(int argc, char** argv) {
  const bool peer = !(argc > 1 && std::string(argv[1]) == "--ours-only");
  if (!peer) --argc, ++argv;
  if (argc < 2) {
    std::printf("usage: bench_audio_open_one [--ours-only] FILE [runs] [work folder]\n(no file given: nothing timed)\n");
    return 0;
  }
  const std::string path = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string dir = bench::ScratchDir(argc > 3 ? argv[3] : nullptr);
  if (dir.empty()) return bench::CouldNotRun("cannot make a scratch folder");
  std::printf("%s, %d runs, load average %.2f\n", path.c_str(), runs, bench::Load());
  std::vector<double> wall, cpu, peerWall, peerCpu;
  long long frames = 0;
  for (int run = 0; run < runs; ++run) {
    {
      audio::Editor editor;
      editor.SetTempDir(dir);
      const double cpu0 = CpuSeconds(RUSAGE_SELF);
      const auto start = Clock::now();
      if (editor.OpenFile(path) != audio::kOk) {
        return bench::CouldNotRun("cannot open %s", path.c_str());
      }
      wall.push_back(Seconds(start, Clock::now()));
      cpu.push_back(CpuSeconds(RUSAGE_SELF) - cpu0);
      frames = static_cast<long long>(editor.TotalSamples());
    }
    if (!peer) continue;
    const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    if (!bench::RunTool({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "null", "-"})) {
      return bench::CouldNotRun("ffmpeg failed on %s", path.c_str());
    }
    peerWall.push_back(Seconds(start, Clock::now()));
    peerCpu.push_back(CpuSeconds(RUSAGE_CHILDREN) - cpu0);
  }
  const double w = bench::Median(wall), c = bench::Median(cpu);
  if (peer) {
    const double pw = bench::Median(peerWall), pc = bench::Median(peerCpu);
    std::printf("ours: wall %.3f s, CPU %.3f s | ffmpeg: wall %.3f s, CPU %.3f s | ratio %.2f, CPU ratio %.2f | %lld frames | "
                "no target (load %.1f)\n",
                w, c, pw, pc, w / pw, c / pc, frames, bench::Load());
  } else {
    std::printf("ours: wall %.3f s, CPU %.3f s | %lld frames | no target (load %.1f)\n", w, c, frames, bench::Load());
  }
  std::printf("load average afterwards %.2f\n", bench::Load());
  if (argc <= 3) rmdir(dir.c_str());
  return 0;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
