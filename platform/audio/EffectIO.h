#pragma once
// What an effect sees of the document: the selected range of the active channels to read,
// and a writer for the range that replaces it. The engine splices the written range into
// the document as one undo step; its length may differ from the source's.

#include <cstdint>

#include "platform/audio/Progress.h"
#include "platform/audio/Status.h"

namespace audio {

class RangeReader {
 public:
  virtual ~RangeReader() = default;
  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  virtual int64_t Frames() const = 0;
  // Reads frames [pos, pos + n) of the range into one buffer per channel (planar). Frames
  // outside the range read as 0. May be called from several threads at once.
  virtual void Read(int64_t pos, int64_t n, float* const* dst) const = 0;
};

class RangeWriter {
 public:
  virtual ~RangeWriter() = default;
  // Appends n frames (one buffer per channel, planar) to the replacement. Called from one
  // thread at a time, in order.
  virtual Status Write(const float* const* src, int64_t n) = 0;
};

}  // namespace audio
