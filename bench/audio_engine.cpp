// Engine benchmark: open, edit, memory and save on a 60-minute CD-quality WAV, side by side
// with sox. Run by hand: bench_audio_engine [work folder] (default: the temporary folder).
// It writes its own input files (about 700 MB) and removes them at the end.

#include <sndfile.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/EditSession.h"
#include "platform/audio/Editor.h"

using bench::Clock;
using bench::RssAnonKb;
using bench::Seconds;

namespace {

bool MakeWav(const std::string& path, int64_t frames) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  std::vector<short> buf(2 * 65536);
  std::mt19937 rng(1);
  for (int64_t pos = 0; pos < frames; pos += 65536) {
    const int64_t n = std::min<int64_t>(65536, frames - pos);
    for (int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(pos + i) / 44100.0;
      const short v = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * t) + static_cast<int>(rng() % 2000) - 1000);
      buf[static_cast<size_t>(2 * i)] = v;
      buf[static_cast<size_t>(2 * i + 1)] = static_cast<short>(-v);
    }
    if (sf_writef_short(sf, buf.data(), n) != n) {
      sf_close(sf);
      return false;
    }
  }
  sf_close(sf);
  return true;
}

// Wall and processor time (user and system, all threads) of one run; wall < 0 when it failed.
struct Timing {
  double wall = -1, cpu = 0;
};

Timing RunSox(const std::vector<std::string>& args) {
  Timing t;
  const double cpu0 = bench::CpuSeconds(RUSAGE_CHILDREN);
  const auto t0 = Clock::now();
  if (!bench::RunTool(args)) return t;
  t.wall = Seconds(t0, Clock::now());
  t.cpu = bench::CpuSeconds(RUSAGE_CHILDREN) - cpu0;
  return t;
}

// Median wall and processor times (ms) of each kind of edit.
struct EditTimes {
  Timing cut, paste, del, undo, redo;
  bool failed = false;  // an edit failed; the rounds ended there
};

// Median times of cut, paste, delete, undo and redo of 10-second ranges at random places. An
// edit that fails ends the rounds: a failure is no fast edit.
EditTimes TimeEdits(audio::Editor& e, int rounds, const char* label) {
  std::mt19937 rng(42);
  std::vector<double> wall[5], cpu[5];
  EditTimes r;
  static const char* const kNames[] = {"cut", "paste", "delete", "undo", "redo"};
  auto failed = [&] {
    r.failed = true;
    return r;
  };
  auto timed = [&](int k, audio::Status (audio::Editor::*edit)()) {
    const double cpu0 = bench::CpuSeconds();
    const auto t = Clock::now();
    const audio::Status st = (e.*edit)();
    wall[k].push_back(Seconds(t, Clock::now()) * 1000.0);
    cpu[k].push_back((bench::CpuSeconds() - cpu0) * 1000.0);
    if (audio::Succeeded(st)) return true;
    std::printf("  %s: %s FAILED with status %d; the edits end\n", label, kNames[k], static_cast<int>(st));
    return false;
  };
  for (int i = 0; i < rounds; ++i) {
    const int64_t total = e.TotalSamples();
    const int64_t len = 441000;
    const int64_t at = static_cast<int64_t>(rng() % static_cast<uint32_t>(total - len));
    e.SetSelected(true);
    e.SetSelectionStart(at);
    e.SetSelectionEnd(at + len);
    if (!timed(0, &audio::Editor::Cut)) return failed();
    e.SetCursor(static_cast<int64_t>(rng() % static_cast<uint32_t>(e.TotalSamples())));
    if (!timed(1, &audio::Editor::Paste)) return failed();
    const int64_t at2 = static_cast<int64_t>(rng() % static_cast<uint32_t>(e.TotalSamples() - len));
    e.SetSelected(true);
    e.SetSelectionStart(at2);
    e.SetSelectionEnd(at2 + len / 2);
    if (!timed(2, &audio::Editor::Delete) || !timed(3, &audio::Editor::Undo) || !timed(4, &audio::Editor::Redo))
      return failed();
    // Keeps the length steady over many rounds.
    if (const audio::Status st = e.Undo(); !audio::Succeeded(st)) {
      std::printf("  %s: undo FAILED with status %d; the edits end\n", label, static_cast<int>(st));
      return failed();
    }
  }
  Timing* out[] = {&r.cut, &r.paste, &r.del, &r.undo, &r.redo};
  for (int k = 0; k < 5; ++k) *out[k] = {bench::Median(wall[k]), bench::Median(cpu[k])};
  return r;
}

}  // namespace

int Run(const std::string& dir) {
  const std::string big = dir + "/60min.wav", small = dir + "/1min.wav", out = dir + "/saved.wav", soxOut = dir + "/sox.wav";
  std::printf("writing inputs in %s ...\n", dir.c_str());
  if (!MakeWav(big, int64_t{44100} * 3600) || !MakeWav(small, int64_t{44100} * 60)) {
    return bench::CouldNotRun("cannot write the input files");
  }

  // A long session: 5000 edits (cuts and pastes at random places), with the default undo
  // history and with none. Memory must grow with what the edits changed, and an edit must
  // cost the same at the end of the session as at its start.
  int missed = 0;
  auto verdict = [&](bool met) {
    if (!met) ++missed;
    return met ? "met" : "MISSED";
  };
  for (const int undo : {999, 0}) {
    audio::Editor e;
    e.SetTempDir(dir);
    e.SetUndoRedoCount(undo);
    if (e.OpenFile(big) != audio::kOk) {
      return bench::CouldNotRun("cannot open %s", big.c_str());
    }
    e.SetSelected(true);
    e.SetSelectionStart(0);
    e.SetSelectionEnd(44100);
    if (!audio::Succeeded(e.Copy())) {
      return bench::CouldNotRun("copy failed");
    }
    const long before = RssAnonKb();
    const auto r = bench::EditSession(e, 5000, "60 min");
    if (r.failed) return bench::CouldNotRun("an edit failed");
    const long after = RssAnonKb();
    std::printf("  RssAnon %ld kB before, %ld kB after (goal < 50 MB) %s; edits %s (load %.1f)\n", before, after,
                verdict(after < 50 * 1024), verdict(r.worstMedian < 0.1 && r.worst95 < 1.0), bench::Load());
  }

  // Warm the page cache for both sides, then take the best of two runs each.
  RunSox({"sox", big, "-n"});
  Timing sox{1e9, 1e9}, open{1e9, 1e9};
  audio::Editor e;
  e.SetTempDir(dir);
  for (int i = 0; i < 2; ++i) {
    const Timing s = RunSox({"sox", big, "-n"});
    if (s.wall < 0) {
      return bench::CouldNotRun("sox failed on %s", big.c_str());
    }
    sox = {std::min(sox.wall, s.wall), std::min(sox.cpu, s.cpu)};
    const double cpu0 = bench::CpuSeconds();
    const auto t0 = Clock::now();
    const audio::Status st = e.OpenFile(big);
    open = {std::min(open.wall, Seconds(t0, Clock::now())), std::min(open.cpu, bench::CpuSeconds() - cpu0)};
    if (st != audio::kOk) {
      return bench::CouldNotRun("open failed: %x", static_cast<unsigned>(st));
    }
  }
  // The summaries are built during the open; one whole-document overview proves it.
  std::vector<audio::Peak> peaks(1920);
  double cpu0 = bench::CpuSeconds();
  auto t0 = Clock::now();
  e.Summary(0, 0, e.TotalSamples(), 1920, peaks.data());
  const double overview = Seconds(t0, Clock::now()), overviewCpu = bench::CpuSeconds() - cpu0;
  std::printf("open 60 min WAV: %.3f s (cpu %.3f s), sox -n: %.3f s (cpu %.3f s), ratio %.2f (target <= 1.5) %s (load %.1f)\n",
              open.wall, open.cpu, sox.wall, sox.cpu, open.wall / sox.wall, verdict(open.wall <= 1.5 * sox.wall),
              bench::Load());
  std::printf("whole-document overview at 1920 pixels: %.2f ms (cpu %.2f ms), no target (load %.1f)\n", overview * 1000,
              overviewCpu * 1000, bench::Load());
  std::printf("RssAnon after open: %ld kB, no target (load %.1f)\n", RssAnonKb(), bench::Load());

  if (TimeEdits(e, 10, "60 min").failed) return bench::CouldNotRun("an edit failed");
  const long rss = RssAnonKb();
  std::printf("RssAnon after open and 50 edits: %ld kB (target < 100 MB) %s (load %.1f)\n", rss, verdict(rss < 100 * 1024),
              bench::Load());
  const EditTimes more = TimeEdits(e, 40, "60 min");
  if (more.failed) return bench::CouldNotRun("an edit failed");

  audio::Editor e1;
  e1.SetTempDir(dir);
  if (e1.OpenFile(small) != audio::kOk) {
    return bench::CouldNotRun("cannot open %s", small.c_str());
  }
  // The same history as the long document before measuring.
  if (TimeEdits(e1, 10, "1 min").failed) return bench::CouldNotRun("an edit failed");
  const EditTimes small5 = TimeEdits(e1, 40, "1 min");
  if (small5.failed) return bench::CouldNotRun("an edit failed");
  std::printf("median ms     60 min    cpu   1 min    cpu   ratio (targets < 5 ms, < 2x)\n");
  auto row = [&](const char* n, const Timing& a, const Timing& b) {
    const double ratio = b.wall > 0 ? a.wall / b.wall : 0;
    std::printf("  %-8s %8.3f %6.3f %7.3f %6.3f %7.2f %s (load %.1f)\n", n, a.wall, a.cpu, b.wall, b.cpu, ratio,
                verdict(a.wall < 5 && ratio < 2), bench::Load());
  };
  row("cut", more.cut, small5.cut);
  row("paste", more.paste, small5.paste);
  row("delete", more.del, small5.del);
  row("undo", more.undo, small5.undo);
  row("redo", more.redo, small5.redo);

  // Save: the engine writes PCM WAV of the edited document (same length as the input).
  audio::Editor s;
  s.SetTempDir(dir);
  if (s.OpenFile(big) != audio::kOk) {
    return bench::CouldNotRun("cannot open %s", big.c_str());
  }
  Timing save{1e9, 1e9}, soxSave{1e9, 1e9};
  double soxFlushed = 1e9;
  for (int i = 0; i < 2; ++i) {
    std::system("sync");
    const Timing plain = RunSox({"sox", big, soxOut});
    if (plain.wall < 0) {
      return bench::CouldNotRun("sox failed writing %s", soxOut.c_str());
    }
    // The engine's save flushes its file before renaming it over the target; sox does not,
    // so it is also timed with its output flushed.
    t0 = Clock::now();
    const int fd = ::open(soxOut.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    soxSave = {std::min(soxSave.wall, plain.wall), std::min(soxSave.cpu, plain.cpu)};
    soxFlushed = std::min(soxFlushed, plain.wall + Seconds(t0, Clock::now()));
    std::system("sync");
    cpu0 = bench::CpuSeconds();
    t0 = Clock::now();
    const audio::Status st = s.SaveFile(out, audio::SaveFormat{audio::kTypeWav}, false);
    save = {std::min(save.wall, Seconds(t0, Clock::now())), std::min(save.cpu, bench::CpuSeconds() - cpu0)};
    if (st != audio::kOk) {
      return bench::CouldNotRun("save failed: %x", static_cast<unsigned>(st));
    }
  }
  std::printf("save 60 min as PCM WAV: %.3f s (cpu %.3f s), sox FILE out.wav: %.3f s (cpu %.3f s), ratio %.2f (target <= 1.5) %s (load %.1f)\n",
              save.wall, save.cpu, soxSave.wall, soxSave.cpu, save.wall / soxSave.wall,
              verdict(save.wall <= 1.5 * soxSave.wall), bench::Load());
  std::printf("  sox with its output flushed to disk: %.3f s, ratio %.2f, no target (load %.1f)\n", soxFlushed,
              save.wall / soxFlushed, bench::Load());
  std::remove(big.c_str());
  std::remove(small.c_str());
  std::remove(out.c_str());
  std::remove(soxOut.c_str());
  std::printf(missed > 0 ? "%d targets missed\n" : "every target met\n", missed);
  return missed > 0 ? bench::kMissed : bench::kAllMet;
}

static int Bench(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::string dir = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  dir += "/sonvia-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const int rc = Run(dir);
  std::filesystem::remove_all(dir);
  return rc;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
