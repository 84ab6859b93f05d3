// Closing after a whole-document effect: a long 44.1 kHz stereo file opened in place, one
// low-pass over all of it (the work file then holds every sample as floats), then the editor
// closes. Measured from the start of the close to the editor's end (what the window waits
// for before it goes) and to the end of the process (what the system waits for: the work
// file's last pages and blocks are let go then). Target: both under 1 s.
// Run by hand: bench_audio_close [scratch folder] [hours] (1 unless given; 10 needs about
// 13 GB free beside the 6.4 GB input). Exit statuses as bench/README says.

#include <sndfile.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/ToneFile.h"
#include "platform/audio/Editor.h"
#include "platform/audio/effects/Effects.h"

using bench::Clock;
using bench::Seconds;

namespace {

constexpr int kRate = 44100;
constexpr double kTargetSeconds = 1.0;

// What the child reports through its pipe: the editor's work done, then the close timed.
struct Report {
  int ok = 0;
  double effectSeconds = 0, editorEndSeconds = 0, editorEndCpu = 0;
  int64_t workFileBytes = 0;
};

// Runs in a child process: opens, filters, closes, and exits as the program does.
[[noreturn]] void Child(const std::string& wav, const std::string& work, int fd, double* closeStartMono) {
  Report r;
  auto* e = new audio::Editor();
  const auto t0 = Clock::now();
  if (e->SetTempDir(work) == audio::kOk && e->OpenFile(wav) == audio::kOk) {
    e->SetSelected(false);
    const audio::Status st = e->ApplyEffect(
        [](auto& i, auto& o, auto& p) { return audio::effects::LowPass(i, o, p, 1000, 70.7f); });
    r.effectSeconds = Seconds(t0, Clock::now());
    std::error_code ec;
    r.workFileBytes = static_cast<int64_t>(std::filesystem::file_size(e->WorkFilePath(), ec));
    r.ok = st == audio::kOk;
  }
  // The close: from here the parent's clock runs too.
  const double cpu0 = bench::CpuSeconds();
  const auto c0 = Clock::now();
  *closeStartMono = std::chrono::duration<double>(c0.time_since_epoch()).count();
  delete e;
  r.editorEndSeconds = Seconds(c0, Clock::now());
  r.editorEndCpu = bench::CpuSeconds() - cpu0;
  (void)!::write(fd, &r, sizeof r);
  std::exit(0);  // as the program ends: static destructors, then the kernel lets the files go
}

}  // namespace

static int Bench(int argc, char** argv) {
  const std::string dir = bench::ScratchDir(argc > 1 ? argv[1] : nullptr);
  const double hours = argc > 2 ? std::atof(argv[2]) : 1.0;
  if (dir.empty() || hours <= 0) {
    return bench::CouldNotRun("usage: bench_audio_close [scratch folder] [hours]");
  }
  const int64_t frames = static_cast<int64_t>(hours * 3600 * kRate);
  const std::string wav = dir + "/close-input.wav", work = dir + "/close-work";
  std::filesystem::create_directories(work);
  std::printf("closing after a whole-document low-pass, %.1f h of 44.1 kHz stereo 16-bit (load %.1f)\n", hours,
              bench::Load());
  if (!bench::MakeToneWav(wav, frames)) {
    return bench::CouldNotRun("cannot write %s", wav.c_str());
  }
  // The start of the close, as the child's steady clock read it (shared through a mapping).
  auto* closeStart = static_cast<double*>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  int fds[2];
  if (closeStart == MAP_FAILED || pipe(fds) != 0) return bench::CouldNotRun("cannot share the child's report");
  *closeStart = 0;
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    Child(wav, work, fds[1], closeStart);
  }
  ::close(fds[1]);
  Report r;
  const bool got = pid > 0 && ::read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  int status = 0;
  rusage usage{};
  const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  const double exitAt = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  std::error_code ec;
  std::filesystem::remove(wav, ec);
  std::filesystem::remove_all(work, ec);
  if (!got || !waited || !r.ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return bench::CouldNotRun("the editor's run failed");
  }
  const double toExit = exitAt - *closeStart;
  const double childCpu = bench::CpuSeconds(usage);
  std::printf("  low-pass %.1f s, work file %.2f GB\n", r.effectSeconds, static_cast<double>(r.workFileBytes) / 1e9);
  const double load = bench::Load();
  const bool editorMet = r.editorEndSeconds < kTargetSeconds, exitMet = toExit < kTargetSeconds;
  std::printf("  close to the editor's end   %6.3f s wall, %6.3f s processor, load %.1f  (target < %.1f s) %s\n",
              r.editorEndSeconds, r.editorEndCpu, load, kTargetSeconds, editorMet ? "met" : "MISSED");
  std::printf("  close to the process's end  %6.3f s wall, %6.3f s processor (whole run), load %.1f  (target < %.1f s) %s\n",
              toExit, childCpu, load, kTargetSeconds, exitMet ? "met" : "MISSED");
  return editorMet && exitMet ? bench::kAllMet : bench::kMissed;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
