#pragma once
// Sample blocks and channel tracks of the document.
//
// A Block is a run of float samples of one channel stored in the work file, with min/max/sum
// of squares kept at two coarse steps. Blocks are immutable once shared (the recorder only
// appends past what it has published) and reference counted; the last owner gives the room
// back to the work file.
//
// A Track is one channel: a list of pieces, each a window onto a block. Edits build new
// tracks that share all pieces they do not change.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/Status.h"
#include "platform/audio/WorkFile.h"

namespace audio {

constexpr int64_t kFineStep = 256;
constexpr int64_t kCoarseStep = 65536;
// Frames in a full block (4 MB of floats).
constexpr int64_t kBlockFrames = int64_t{1} << 20;

struct Bin {
  float min = 0, max = 0;
  double sumSq = 0;
};

class Block {
 public:
  // Room for `capacity` frames; nullptr when the work file cannot grow.
  static std::shared_ptr<Block> Make(const std::shared_ptr<WorkFile>& file, int64_t capacity);
  ~Block();
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  const float* Data() const { return file_->Data(offset_); }
  int64_t Capacity() const { return capacity_; }
  // Frames written so far.
  int64_t Frames() const { return frames_.load(std::memory_order_acquire); }

  // Appends samples (before the block is shared, or past what has been published).
  Status Append(const float* src, int64_t n);

  // Min/max/sum of squares of frames [from, to) of the block, from the summaries where whole
  // bins fall inside the range and from the samples at its edges.
  void Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const;

 private:
  Block() = default;
  std::shared_ptr<WorkFile> file_;
  int64_t offset_ = -1;
  int64_t capacity_ = 0;
  std::atomic<int64_t> frames_{0};
  // Bins are reserved up front and counted separately, so readers never see a vector move.
  std::vector<Bin> fine_, coarse_;
  std::atomic<int64_t> fineDone_{0}, coarseDone_{0};
};

using BlockPtr = std::shared_ptr<const Block>;

struct Piece {
  BlockPtr block;
  int64_t offset = 0;  // first frame within the block
  int64_t frames = 0;
};

// One channel: pieces in order and the document position where each starts.
class Track {
 public:
  int64_t Frames() const { return total_; }
  const std::vector<Piece>& Pieces() const { return pieces_; }

  void Append(const Piece& p);
  void Append(const Track& t);
  // Pieces covering [from, from + n), clipped.
  Track Slice(int64_t from, int64_t n) const;
  // This track with [from, from + n) replaced by `insert`.
  Track Replace(int64_t from, int64_t n, const Track& insert) const;

  // Copies frames [pos, pos + n) into dst; frames past the end read as 0.
  void Read(int64_t pos, int64_t n, float* dst) const;
  void Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const;

 private:
  size_t Find(int64_t pos) const;  // index of the piece holding pos
  std::vector<Piece> pieces_;
  std::vector<int64_t> starts_;
  int64_t total_ = 0;
};

// Builds a track from samples handed in any chunk sizes.
class TrackBuilder {
 public:
  explicit TrackBuilder(std::shared_ptr<WorkFile> file) : file_(std::move(file)) {}
  Status Write(const float* src, int64_t n);
  // Completes the last block and hands over the track.
  Status Finish(Track* out);

 private:
  Status Flush();
  std::shared_ptr<WorkFile> file_;
  std::vector<float> buffer_;
  Track track_;
};

}  // namespace audio
