#pragma once
// Machinery shared by the effects: a small thread pool, planar buffers and the chunked
// streaming loop that overlaps reading, processing (on several cores) and writing.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/EffectIO.h"
#include "platform/audio/Progress.h"
#include "platform/audio/Status.h"

namespace audio::effects::detail {

// Threads that take part in parallel work (the calling thread included).
int Workers();

// Runs fn(0) .. fn(n - 1) on the pool and the calling thread; returns when all are done.
// An exception thrown by fn is rethrown here. Denormals are flushed to zero inside fn.
void ParallelFor(int n, const std::function<void(int)>& fn);

// [begin, end) of part `part` of `parts` equal slices of [0, n).
inline void Slice(int part, int parts, int64_t n, int64_t* begin, int64_t* end) {
  *begin = n * part / parts;
  *end = n * (part + 1) / parts;
}

// Channels x frames of float, one contiguous block per channel.
class Planar {
 public:
  Planar() = default;
  Planar(int channels, int64_t frames) { Resize(channels, frames); }
  void Resize(int channels, int64_t frames);
  int Channels() const { return channels_; }
  int64_t Capacity() const { return frames_; }
  float* operator[](int c) { return ptrs_[c]; }
  const float* operator[](int c) const { return ptrs_[c]; }
  float* const* Ptrs() { return ptrs_.data(); }
  const float* const* CPtrs() const { return cptrs_.data(); }
  // Pointers to frame `offset` of every channel (valid until the next call).
  const float* const* CPtrsAt(int64_t offset);
  void Zero();

 private:
  int channels_ = 0;
  int64_t frames_ = 0;
  std::vector<float> data_;
  std::vector<float*> ptrs_;
  std::vector<const float*> cptrs_;
  std::vector<const float*> ctmp_;
};

// Chunk of the streaming loop: fn(task, pos, n, buf) processes frames [pos, pos + n) of the
// range held in buf (frame 0 of buf is frame pos). Tasks of one chunk run in parallel.
using ChunkFn = std::function<void(int task, int64_t pos, int64_t n, Planar& buf)>;

struct PipelineOptions {
  int tasks = 1;                  // parallel tasks per chunk
  int64_t chunkFrames = 1 << 16;  // frames per chunk
  bool readInput = true;          // false: buf holds garbage, fn fills it (reads itself)
  double progressFrom = 0.0;      // the run reports progress within [from, to]
  double progressTo = 1.0;
};

// Streams the range through fn, writing as many frames and channels as the range has.
Status RunPipeline(const RangeReader& in, RangeWriter& out, Progress& progress,
                   const PipelineOptions& options, const ChunkFn& fn);

// Writes n frames of silence with the given channel count.
Status WriteSilence(RangeWriter& out, int channels, int64_t n);

// Runs body, turning allocation failures into kOutOfMemory and other exceptions into kFailed.
Status Guarded(const std::function<Status()>& body);

// Checks a range can be processed: channels >= 1, rate >= 1, frames >= 0.
Status CheckRange(const RangeReader& in);

inline double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline float ClipSample(double v) {
  return v > 1.0 ? 1.0f : (v < -1.0 ? -1.0f : static_cast<float>(v));
}
inline void ClipBuffer(float* x, int64_t n) {
  for (int64_t i = 0; i < n; ++i) x[i] = x[i] > 1.0f ? 1.0f : (x[i] < -1.0f ? -1.0f : x[i]);
}

}  // namespace audio::effects::detail
