#pragma once
// Cutting a file read in place short at a known point of the reading, whichever thread reads:
// through SourceFile's read hook rather than at some moment a test could only guess.
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/audio/Block.h"

namespace sonvia::test {

// Reads of files read in place call `hook` before each read, until the object goes.
class ReadHookScope {
 public:
  explicit ReadHookScope(audio::SourceFile::ReadHook hook) { audio::SourceFile::SetReadHook(hook); }
  ~ReadHookScope() { audio::SourceFile::SetReadHook(nullptr); }
  ReadHookScope(const ReadHookScope&) = delete;
  ReadHookScope& operator=(const ReadHookScope&) = delete;
};

// Cuts a file to `to` bytes through `fd`, the descriptor of a program that holds it open for
// writing (so that the kernel gives no lease and nothing holds that program back), as soon as
// a read first reaches past byte `past`.
struct CutWhenReadPast {
  static inline std::atomic<int> fd{-1};
  static inline std::atomic<int64_t> past{0}, to{0};
  static inline std::atomic<bool> cut{false};
  static void Arm(int writer, int64_t readPast, int64_t cutTo) {
    fd = writer;
    past = readPast;
    to = cutTo;
    cut = false;
  }
  static void Hook(const audio::SourceFile&, int64_t offset, int64_t bytes) {
    if (offset + bytes > past.load() && !cut.exchange(true)) (void)!::ftruncate(fd.load(), to.load());
  }
};

}  // namespace sonvia::test
