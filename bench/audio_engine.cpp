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

double RunSox(const std::vector<std::string>& args) {
  const auto t0 = Clock::now();
  if (!bench::RunTool(args)) return -1;
  return Seconds(t0, Clock::now());
}


double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct EditTimes {
  double cut, paste, del, undo, redo;
};

// Median times (ms) of cut, paste, delete, undo and redo of 10-second ranges at random places.
EditTimes TimeEdits(audio::Editor& e, int rounds, int warmup = 0) {
  std::mt19937 rng(42);
  std::vector<double> cut, paste, del, undo, redo;
  if (warmup > 0) {
    TimeEdits(e, warmup);
  }
  auto ms = [](Clock::time_point a) { return Seconds(a, Clock::now()) * 1000.0; };
  for (int i = 0; i < rounds; ++i) {
    const int64_t total = e.TotalSamples();
    const int64_t len = 441000;
    const int64_t at = static_cast<int64_t>(rng() % static_cast<uint32_t>(total - len));
    e.SetSelected(true);
    e.SetSelectionStart(at);
    e.SetSelectionEnd(at + len);
    auto t = Clock::now();
    e.Cut();
    cut.push_back(ms(t));
    e.SetCursor(static_cast<int64_t>(rng() % static_cast<uint32_t>(e.TotalSamples())));
    t = Clock::now();
    e.Paste();
    paste.push_back(ms(t));
    const int64_t at2 = static_cast<int64_t>(rng() % static_cast<uint32_t>(e.TotalSamples() - len));
    e.SetSelected(true);
    e.SetSelectionStart(at2);
    e.SetSelectionEnd(at2 + len / 2);
    t = Clock::now();
    e.Delete();
    del.push_back(ms(t));
    t = Clock::now();
    e.Undo();
    undo.push_back(ms(t));
    t = Clock::now();
    e.Redo();
    redo.push_back(ms(t));
    e.Undo();  // keeps the length steady over many rounds
  }
  return {Median(cut), Median(paste), Median(del), Median(undo), Median(redo)};
}

}  // namespace

int Run(const std::string& dir) {
  const std::string big = dir + "/60min.wav", small = dir + "/1min.wav", out = dir + "/saved.wav", soxOut = dir + "/sox.wav";
  std::printf("writing inputs in %s ...\n", dir.c_str());
  if (!MakeWav(big, int64_t{44100} * 3600) || !MakeWav(small, int64_t{44100} * 60)) {
    std::fprintf(stderr, "cannot write the input files\n");
    return 1;
  }

  // A long session: 5000 edits (cuts and pastes at random places), with the default undo
  // history and with none. Memory must grow with what the edits changed, and an edit must
  // cost the same at the end of the session as at its start.
  for (const int undo : {999, 0}) {
    audio::Editor e;
    e.SetTempDir(dir);
    e.SetUndoRedoCount(undo);
    e.OpenFile(big);
    e.SetSelected(true);
    e.SetSelectionStart(0);
    e.SetSelectionEnd(44100);
    e.Copy();
    const long before = RssAnonKb();
    if (bench::EditSession(e, 5000, "60 min").failed) return 1;
    std::printf("  RssAnon %ld kB before, %ld kB after (goal < 50 MB)\n", before, RssAnonKb());
  }

  // Warm the page cache for both sides, then take the best of two runs each.
  RunSox({"sox", big, "-n"});
  double sox = 1e9, open = 1e9;
  audio::Editor e;
  e.SetTempDir(dir);
  for (int i = 0; i < 2; ++i) {
    sox = std::min(sox, RunSox({"sox", big, "-n"}));
    const auto t0 = Clock::now();
    const audio::Status st = e.OpenFile(big);
    open = std::min(open, Seconds(t0, Clock::now()));
    if (st != audio::kOk) {
      std::fprintf(stderr, "open failed: %x\n", static_cast<unsigned>(st));
      return 1;
    }
  }
  // The summaries are built during the open; one whole-document overview proves it.
  std::vector<audio::Peak> peaks(1920);
  auto t0 = Clock::now();
  e.Summary(0, 0, e.TotalSamples(), 1920, peaks.data());
  const double overview = Seconds(t0, Clock::now());
  std::printf("open 60 min WAV: %.3f s, sox -n: %.3f s, ratio %.2f (target <= 1.5)\n", open, sox, open / sox);
  std::printf("whole-document overview at 1920 pixels: %.2f ms\n", overview * 1000);
  std::printf("RssAnon after open: %ld kB\n", RssAnonKb());

  const EditTimes big5 = TimeEdits(e, 10);
  std::printf("RssAnon after open and 50 edits: %ld kB (target < 100 MB)\n", RssAnonKb());
  const EditTimes more = TimeEdits(e, 40);

  audio::Editor e1;
  e1.SetTempDir(dir);
  if (e1.OpenFile(small) != audio::kOk) {
    std::fprintf(stderr, "cannot open %s\n", small.c_str());
    return 1;
  }
  TimeEdits(e1, 10);  // the same history as the long document before measuring
  const EditTimes small5 = TimeEdits(e1, 40);
  std::printf("median ms     60 min   1 min   ratio (targets < 5 ms, < 2x)\n");
  auto row = [](const char* n, double a, double b) { std::printf("  %-8s %8.3f %7.3f %7.2f\n", n, a, b, b > 0 ? a / b : 0); };
  (void)big5;
  row("cut", more.cut, small5.cut);
  row("paste", more.paste, small5.paste);
  row("delete", more.del, small5.del);
  row("undo", more.undo, small5.undo);
  row("redo", more.redo, small5.redo);

  // Save: the engine writes PCM WAV of the edited document (same length as the input).
  audio::Editor s;
  s.SetTempDir(dir);
  s.OpenFile(big);
  double save = 1e9, soxSave = 1e9, soxFlushed = 1e9;
  for (int i = 0; i < 2; ++i) {
    std::system("sync");
    const double plain = RunSox({"sox", big, soxOut});
    // The engine's save flushes its file before renaming it over the target; sox does not,
    // so it is also timed with its output flushed.
    t0 = Clock::now();
    const int fd = ::open(soxOut.c_str(), O_RDONLY);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    soxSave = std::min(soxSave, plain);
    soxFlushed = std::min(soxFlushed, plain + Seconds(t0, Clock::now()));
    std::system("sync");
    t0 = Clock::now();
    const audio::Status st = s.SaveFile(out, audio::SaveFormat{audio::kTypeWav}, false);
    save = std::min(save, Seconds(t0, Clock::now()));
    if (st != audio::kOk) std::fprintf(stderr, "save failed: %x\n", static_cast<unsigned>(st));
  }
  std::printf("save 60 min as PCM WAV: %.3f s, sox FILE out.wav: %.3f s, ratio %.2f (target <= 1.5)\n", save, soxSave,
              save / soxSave);
  std::printf("  sox with its output flushed to disk: %.3f s, ratio %.2f\n", soxFlushed, save / soxFlushed);
  std::remove(big.c_str());
  std::remove(small.c_str());
  std::remove(out.c_str());
  std::remove(soxOut.c_str());
  return 0;
}

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::string dir = argc > 1 ? argv[1] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  dir += "/sonvia-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const int rc = Run(dir);
  std::filesystem::remove_all(dir);
  return rc;
}
