#pragma once
// Reading files without a header (.raw, .pcm, .vox, .g721, .g723, .g726) with the
// parameters the caller hands in.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Status.h"
#include "platform/audio/codecs/HeaderlessFormat.h"

namespace audio {

class HeaderlessReader {
 public:
  virtual ~HeaderlessReader() = default;

  // True when the file name's ending is one of the header-less endings.
  static bool Handles(const std::string& path);

  // Opens the file; nullptr with *status set when it cannot be read.
  static std::unique_ptr<HeaderlessReader> Open(const std::string& path, const HeaderlessFormat& params,
                                                Status* status);

  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;
  // Frames in the file (exact where the encoding allows, else an estimate).
  virtual int64_t Frames() const = 0;
  // Reads up to `frames` interleaved frames; returns the number read, 0 at the end, < 0 on error.
  virtual int64_t Read(float* interleaved, int64_t frames) = 0;
  // Text for the file information ("G.726 32 kbit/s, 8000 Hz, Mono", ...).
  virtual std::string Description() const = 0;
};

}  // namespace audio
