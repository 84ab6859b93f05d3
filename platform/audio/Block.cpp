#include "platform/audio/Block.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace audio {

std::shared_ptr<Block> Block::Make(const std::shared_ptr<WorkFile>& file, int64_t capacity) {
  if (!file || capacity <= 0) return nullptr;
  const int64_t offset = file->Allocate(capacity * static_cast<int64_t>(sizeof(float)));
  if (offset < 0) return nullptr;
  std::shared_ptr<Block> b(new Block());
  b->file_ = file;
  b->offset_ = offset;
  b->capacity_ = capacity;
  b->fine_.reserve(static_cast<size_t>(capacity / kFineStep + 1));
  b->coarse_.reserve(static_cast<size_t>(capacity / kCoarseStep + 1));
  return b;
}

Block::~Block() {
  if (file_ && offset_ >= 0) file_->Free(offset_, capacity_ * static_cast<int64_t>(sizeof(float)));
}

Status Block::Append(const float* src, int64_t n) {
  if (n <= 0) return kOk;
  if (frames_.load() + n > capacity_) return kInvalidArg;
  const Status st = file_->Write(offset_ + frames_ * static_cast<int64_t>(sizeof(float)), src,
                                 n * static_cast<int64_t>(sizeof(float)));
  if (st != kOk) return st;
  const int64_t before = frames_.load();
  const int64_t after = before + n;
  // Complete fine bins: the first may start before this chunk.
  for (int64_t b = before / kFineStep; (b + 1) * kFineStep <= after; ++b) {
    if (static_cast<int64_t>(fine_.size()) > b) continue;
    const int64_t s = b * kFineStep;
    Bin bin{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0};
    for (int64_t i = s; i < s + kFineStep; ++i) {
      const float v = i >= before ? src[i - before] : Data()[i];
      bin.min = std::min(bin.min, v);
      bin.max = std::max(bin.max, v);
      bin.sumSq += static_cast<double>(v) * v;
    }
    fine_.push_back(bin);
  }
  fineDone_.store(static_cast<int64_t>(fine_.size()), std::memory_order_release);
  for (int64_t b = static_cast<int64_t>(coarse_.size()); (b + 1) * kCoarseStep <= after; ++b) {
    Bin bin{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0};
    const int64_t per = kCoarseStep / kFineStep;
    for (int64_t k = b * per; k < (b + 1) * per; ++k) {
      bin.min = std::min(bin.min, fine_[k].min);
      bin.max = std::max(bin.max, fine_[k].max);
      bin.sumSq += fine_[k].sumSq;
    }
    coarse_.push_back(bin);
  }
  coarseDone_.store(static_cast<int64_t>(coarse_.size()), std::memory_order_release);
  frames_.store(after, std::memory_order_release);
  return kOk;
}

void Block::Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const {
  const float* d = Data();
  int64_t i = from;
  const int64_t fineDone = fineDone_.load(std::memory_order_acquire);
  const int64_t coarseDone = coarseDone_.load(std::memory_order_acquire);
  while (i < to) {
    if (i % kCoarseStep == 0 && i + kCoarseStep <= to && i / kCoarseStep < coarseDone) {
      const Bin& b = coarse_[static_cast<size_t>(i / kCoarseStep)];
      mn = std::min(mn, b.min);
      mx = std::max(mx, b.max);
      sumSq += b.sumSq;
      i += kCoarseStep;
    } else if (i % kFineStep == 0 && i + kFineStep <= to && i / kFineStep < fineDone) {
      const Bin& b = fine_[static_cast<size_t>(i / kFineStep)];
      mn = std::min(mn, b.min);
      mx = std::max(mx, b.max);
      sumSq += b.sumSq;
      i += kFineStep;
    } else {
      const int64_t end = std::min(to, (i / kFineStep + 1) * kFineStep);
      for (; i < end; ++i) {
        const float v = d[i];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        sumSq += static_cast<double>(v) * v;
      }
    }
  }
}

// ---- Track ----

void Track::Append(const Piece& p) {
  if (p.frames <= 0 || !p.block) return;
  // Join with the previous piece when it continues the same block.
  if (!pieces_.empty()) {
    Piece& last = pieces_.back();
    if (last.block == p.block && last.offset + last.frames == p.offset) {
      last.frames += p.frames;
      total_ += p.frames;
      return;
    }
  }
  starts_.push_back(total_);
  pieces_.push_back(p);
  total_ += p.frames;
}

void Track::Append(const Track& t) {
  for (const auto& p : t.pieces_) Append(p);
}

size_t Track::Find(int64_t pos) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), pos);
  return static_cast<size_t>(it - starts_.begin()) - 1;
}

Track Track::Slice(int64_t from, int64_t n) const {
  Track out;
  from = std::max<int64_t>(0, from);
  const int64_t to = std::min(total_, from + std::max<int64_t>(0, n));
  if (from >= to) return out;
  for (size_t i = Find(from); i < pieces_.size() && starts_[i] < to; ++i) {
    const int64_t ps = starts_[i];
    const int64_t a = std::max(from, ps);
    const int64_t b = std::min(to, ps + pieces_[i].frames);
    out.Append(Piece{pieces_[i].block, pieces_[i].offset + (a - ps), b - a});
  }
  return out;
}

Track Track::Replace(int64_t from, int64_t n, const Track& insert) const {
  Track out = Slice(0, from);
  out.Append(insert);
  out.Append(Slice(from + n, total_));
  return out;
}

void Track::Read(int64_t pos, int64_t n, float* dst) const {
  int64_t done = 0;
  if (pos < 0) {
    const int64_t z = std::min(n, -pos);
    std::fill(dst, dst + z, 0.0f);
    done = z;
  }
  if (pos + done < total_ && done < n) {
    for (size_t i = Find(pos + done); i < pieces_.size() && done < n; ++i) {
      const int64_t at = pos + done;
      const int64_t within = at - starts_[i];
      const int64_t take = std::min(n - done, pieces_[i].frames - within);
      std::memcpy(dst + done, pieces_[i].block->Data() + pieces_[i].offset + within, static_cast<size_t>(take) * sizeof(float));
      done += take;
    }
  }
  if (done < n) std::fill(dst + done, dst + n, 0.0f);
}

void Track::Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const {
  from = std::max<int64_t>(0, from);
  to = std::min(to, total_);
  if (from >= to) return;
  for (size_t i = Find(from); i < pieces_.size() && starts_[i] < to; ++i) {
    const int64_t ps = starts_[i];
    const int64_t a = std::max(from, ps) - ps + pieces_[i].offset;
    const int64_t b = std::min(to, ps + pieces_[i].frames) - ps + pieces_[i].offset;
    pieces_[i].block->Accumulate(a, b, mn, mx, sumSq);
  }
}

// ---- TrackBuilder ----

Status TrackBuilder::Write(const float* src, int64_t n) {
  while (n > 0) {
    if (buffer_.capacity() < static_cast<size_t>(kBlockFrames)) buffer_.reserve(static_cast<size_t>(kBlockFrames));
    const int64_t take = std::min<int64_t>(n, kBlockFrames - static_cast<int64_t>(buffer_.size()));
    buffer_.insert(buffer_.end(), src, src + take);
    src += take;
    n -= take;
    if (static_cast<int64_t>(buffer_.size()) == kBlockFrames) {
      const Status st = Flush();
      if (st != kOk) return st;
    }
  }
  return kOk;
}

Status TrackBuilder::Flush() {
  if (buffer_.empty()) return kOk;
  auto b = Block::Make(file_, static_cast<int64_t>(buffer_.size()));
  if (!b) return kDiskFull;
  const Status st = b->Append(buffer_.data(), static_cast<int64_t>(buffer_.size()));
  if (st != kOk) return st;
  track_.Append(Piece{b, 0, b->Frames()});
  buffer_.clear();
  return kOk;
}

Status TrackBuilder::Finish(Track* out) {
  const Status st = Flush();
  if (st != kOk) return st;
  buffer_.shrink_to_fit();
  *out = std::move(track_);
  track_ = Track();
  return kOk;
}

}  // namespace audio
