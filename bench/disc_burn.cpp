// CD burning speed against the usual command-line tools:
//  - an MP3 data CD of 650 MB written through the layer to an .iso (libisofs into a libburn
//    pseudo-drive), against `xorriso -as mkisofs` building the same image, and `cp` copying
//    the same tree (what the disk alone costs);
//  - a 74-minute audio compilation of MP3 files decoded to CD audio (the image burner's
//    .bin/.cue), against `ffmpeg` decoding the same files to 44.1 kHz 16-bit stereo.
// The inputs are made once and kept in the work folder; each side runs five times, taking
// turns, with its output deleted before each run; the median counts. There is no target: the
// exit status is non-zero only when a run fails.
//
//   bench_disc_burn [work folder [data|audio|ours]]   (default /var/tmp/sonvia-bench-disc, both;
//                                                       ours: our data image alone, for perf)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/disc/DiscRecord.h"

namespace {

namespace fs = std::filesystem;

// The wall time and processor time (user and system, all threads) of one run.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

// Runs `f`, timing it; the processor time is this process's (`who` RUSAGE_SELF: our own work
// on all its threads) or that of the tools it waited for (RUSAGE_CHILDREN).
Timing Timed(int who, const std::function<bool()>& f) {
  const double cpu0 = bench::CpuSeconds(who);
  const auto t0 = bench::Clock::now();
  if (!f()) {
    std::exit(bench::CouldNotRun("a run failed"));
  }
  return {bench::Seconds(t0, bench::Clock::now()), bench::CpuSeconds(who) - cpu0};
}

struct Timings {
  std::vector<double> wall, cpu;
  void Add(const Timing& t) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  double Wall() const { return bench::Median(wall); }
  double Cpu() const { return bench::Median(cpu); }
};

// One line of the table: the medians of wall and processor time, given ours ours divided by
// this row's, and the load.
void PrintRow(const char* name, const Timings& t, const Timings* ours = nullptr) {
  std::printf("  %-36s wall %6.2f s  cpu %6.2f s", name, t.Wall(), t.Cpu());
  if (ours) std::printf("   ours/this: wall %.2f  cpu %.2f", ours->Wall() / t.Wall(), ours->Cpu() / t.Cpu());
  std::printf("   no target (load %.1f)\n", bench::Load());
}

// Burns the compilation already in `rec` and waits for the end, polling as the window does.
bool Burn(disc::DiscRecord& rec, bool audio) {
  bool finished = false;
  rec.BurnFinished = [&] { finished = true; };
  rec.StatusMessage = [](const std::string& text, int32_t, int32_t kind) {
    if (kind == 2) std::fprintf(stderr, "error: %s\n", text.c_str());
  };
  if ((audio ? rec.BurnAudioCD() : rec.BurnDataCD()) != 0) return false;
  while (!finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    rec.Poll();
  }
  return rec.LastBurnSucceeded();
}

// 650 MB of files named like an MP3 collection, in a few album folders (the contents are
// random: an image builder does not look inside).
void MakeDataTree(const std::string& dir) {
  if (fs::exists(dir + "/.complete")) return;
  std::printf("making the data tree...\n");
  fs::remove_all(dir);
  std::mt19937_64 rng(7);
  const int64_t total = 650LL * 1000 * 1000;
  int64_t made = 0;
  for (int album = 1; made < total; ++album) {
    const std::string folder = dir + "/Album " + std::to_string(album) + " – Läuft";
    fs::create_directories(folder);
    for (int t = 1; t <= 12 && made < total; ++t) {
      const int64_t size = std::min<int64_t>(total - made, 3'000'000 + static_cast<int64_t>(rng() % 4'000'000));
      std::vector<uint64_t> data(static_cast<size_t>(size / 8 + 1));
      for (auto& w : data) w = rng();
      std::ofstream(folder + "/" + std::to_string(t) + " - Titel Nummer " + std::to_string(t) + ".mp3", std::ios::binary)
          .write(reinterpret_cast<const char*>(data.data()), size);
      made += size;
    }
  }
  std::ofstream(dir + "/.complete");
}

// 74 minutes as fifteen MP3 files of pink noise at 192 kbit/s.
std::vector<std::string> MakeAudioFiles(const std::string& dir) {
  std::vector<std::string> files;
  fs::create_directories(dir);
  for (int i = 0; i < 15; ++i) {
    const std::string f = dir + "/track" + std::to_string(i + 1) + ".mp3";
    files.push_back(f);
    if (fs::exists(f)) continue;
    std::printf("making %s...\n", f.c_str());
    if (!bench::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anoisesrc=d=296:c=pink:r=44100:a=0.3", "-f", "lavfi",
              "-i", "sine=f=330:d=296:r=44100", "-filter_complex", "[0][1]amerge=inputs=2", "-ac", "2", "-c:a",
              "libmp3lame", "-b:a", "192k", f + ".part.mp3"})) {
      std::exit(bench::CouldNotRun("ffmpeg could not make %s", f.c_str()));
    }
    fs::rename(f + ".part.mp3", f);
  }
  return files;
}

void Warm(const std::string& dir) {
  std::vector<char> buf(1 << 20);
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size()))) {
    }
  }
}

void Load() {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("load average %.2f %.2f %.2f, %u cores\n", load[0], load[1], load[2], std::thread::hardware_concurrency());
}

}  // namespace

static int Bench(int argc, char** argv) {
  const std::string work = argc > 1 ? argv[1] : "/var/tmp/sonvia-bench-disc";
  const std::string only = argc > 2 ? argv[2] : "";
  const std::string tree = work + "/tree";
  const std::string out = work + "/out";
  fs::create_directories(out);
  MakeDataTree(tree);

  // --- data CD ---------------------------------------------------------------------------
  if (only != "audio") {
  Load();
  Warm(tree);
  Timings ours, xorriso, cp;
  for (int round = 0; round < 5; ++round) {
    fs::remove_all(out);
    fs::create_directories(out);
    ours.Add(Timed(RUSAGE_SELF, [&] {
      disc::DiscRecord rec;
      rec.Initialize();
      for (const auto& e : fs::directory_iterator(tree))
        if (e.path().filename() != ".complete") rec.DataRoot()->AddFile(e.path().string());
      rec.ImageFile = out + "/ours.iso";
      return Burn(rec, false);
    }));
    if (only == "ours") continue;  // our side alone, to be profiled
    xorriso.Add(Timed(RUSAGE_CHILDREN, [&] {
      return bench::RunTool({"xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-joliet-long", "-o", out + "/xorriso.iso", tree});
    }));
    cp.Add(Timed(RUSAGE_CHILDREN, [&] { return bench::RunTool({"cp", "-r", tree, out + "/copy"}); }));
  }
  const double isoMB = static_cast<double>(fs::file_size(out + "/ours.iso")) / 1e6;
  std::printf("data CD, %.0f MB image (medians of 5; cpu = user + system, all threads):\n", isoMB);
  PrintRow("ours (libisofs -> pseudo-drive)", ours);
  if (only != "ours") {
    PrintRow("xorriso -as mkisofs", xorriso, &ours);
    PrintRow("cp -r of the tree", cp, &ours);
  }
  Load();
  }

  // --- audio CD --------------------------------------------------------------------------
  if (only == "data" || only == "ours") return 0;
  const std::vector<std::string> mp3s = MakeAudioFiles(work + "/mp3");
  Load();
  fs::remove_all(out);
  fs::create_directories(out);
  Warm(work + "/mp3");
  Timings oursAudio, ffmpeg;
  for (int round = 0; round < 5; ++round) {
    fs::remove_all(out);
    fs::create_directories(out);
    oursAudio.Add(Timed(RUSAGE_SELF, [&] {
      disc::DiscRecord rec;
      rec.Initialize();
      for (const auto& f : mp3s) rec.AudioTracks().AddTrack(f);
      rec.ImageFile = out + "/ours.cue";
      return Burn(rec, true);
    }));
    ffmpeg.Add(Timed(RUSAGE_CHILDREN, [&] {
      for (size_t i = 0; i < mp3s.size(); ++i)
        if (!bench::RunTool({"ffmpeg", "-v", "error", "-y", "-i", mp3s[i], "-f", "s16le", "-ar", "44100", "-ac", "2",
                  out + "/ffmpeg" + std::to_string(i) + ".raw"}))
          return false;
      return true;
    }));
  }
  std::printf("audio CD, %zu MP3 files, %.1f minutes, %.0f MB of CD audio:\n", mp3s.size(),
              static_cast<double>(fs::file_size(out + "/ours.bin")) / 176400 / 60,
              static_cast<double>(fs::file_size(out + "/ours.bin")) / 1e6);
  PrintRow("ours (decode on every core -> .bin)", oursAudio);
  PrintRow("ffmpeg, file by file", ffmpeg, &oursAudio);
  Load();
  fs::remove_all(out);
  return 0;
}

int main(int argc, char** argv) { return bench::Guarded(Bench, argc, argv); }
