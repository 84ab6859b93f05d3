// libFuzzer target for the open path: the first byte picks the file name's ending, the rest
// is the file. Built only with -DSONVIA_FUZZ=ON and clang; scripts/sanitize builds and runs it
// on the seeds in the seeds folder beside this file (the engine tests write a fresh set to
// <build>/fuzz-seeds). The file under test and the editor's work file go into $TMPDIR.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/Editor.h"

namespace {

const char* const kEndings[] = {"wav", "mp3", "mp2", "mpeg", "mpg", "ogg", "avi", "g721",
                                "g723", "g726", "vox", "raw", "pcm", "wma", "cda", "flac"};

audio::Editor& TheEditor() {
  static audio::Editor* e = [] {
    auto* ed = new audio::Editor();
    ed->SetTempDir("sonvia-fuzz-" + std::to_string(getpid()) + ".tmp");
    // The editor removes its work file when it goes: at the end of the run.
    std::atexit([] { delete e; });
    return ed;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char* ending = kEndings[data[0] % (sizeof(kEndings) / sizeof(kEndings[0]))];
  static const std::string folder = [] {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp");
  }();
  const std::string path = folder + "/sonvia-fuzz-" + std::to_string(getpid()) + "." + ending;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  } else {
    return 0;
  }
  audio::Editor& e = TheEditor();
  if (e.OpenFile(path) == audio::kOk) {
    // Touch what the open produced: samples, summaries, an edit and its undo.
    const int64_t total = e.TotalSamples();
    std::vector<float> a(1024), b(1024);
    float* dst[2] = {a.data(), b.data()};
    e.Read(total / 2, 1024, dst);
    std::vector<audio::Peak> peaks(64);
    for (int c = 0; c < e.Channels(); ++c) e.Summary(c, 0, total, 64, peaks.data());
    if (total > 10) {
      e.SetSelected(true);
      e.SetSelectionStart(total / 3);
      e.SetSelectionEnd(total / 2);
      e.Cut();
      e.Undo();
    }
  }
  std::remove(path.c_str());
  return 0;
}
