#pragma once
// CD audio: files decoded by the engine's decoders to 44.1 kHz 16-bit stereo little-endian
// samples, several files at a time, and the BIN/CUE image of an audio CD.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace disc {

// Whether a write that failed with the error number `error` found no room: the disk is full,
// the user's quota is used up, or the process may not write files that large.
inline bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Decodes `path` into raw CD audio written to `fd`; adds the bytes it writes to `done`.
// Returns the bytes written, or a negative engine status (kCancelled when `stop` turns true).
int64_t DecodeToCdAudio(const std::string& path, int fd, const std::atomic<bool>& stop, std::atomic<int64_t>& done);

// A decoding run over a compilation: one raw file per track in `outDir`, decoded on up to
// `threads` threads (0: one per core). `trackReady(i)` is called on the calling thread for
// each track in order as soon as it and all before it are decoded; returning false stops.
struct CdAudioJob {
  std::vector<std::string> inputs;
  std::string outDir;
  std::string rawPrefix = ".sonvia-cd-";
  int threads = 0;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> bytesDone{0};
  std::function<bool(size_t index)> trackReady;

  // Results.
  std::vector<std::string> rawFiles;
  std::vector<int64_t> rawBytes;
  int64_t status = 0;  // 0, or the first failure's engine status
  size_t failedTrack = 0;
};
void RunCdAudioJob(CdAudioJob& job);

// The cue sheet of one BINARY file holding the tracks back to back, each padded to whole
// sectors, with `pauseSectors` of silence (INDEX 00) before each of tracks 2..n.
std::string CueSheetText(const std::string& binName, const std::vector<int64_t>& trackBytes, int64_t pauseSectors);

// Appends `bytes` of the raw file `from` and zeros up to the next whole sector to `toFd`.
// Returns false on a write failure.
bool AppendPadded(int toFd, const std::string& from, int64_t bytes);
bool AppendSilence(int toFd, int64_t bytes);

}  // namespace disc
