#pragma once
// Sample-rate conversion with libsoxr (high quality), for the effects and for the engine.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/EffectIO.h"
#include "platform/audio/Progress.h"
#include "platform/audio/Status.h"

namespace audio::effects {

// Streaming converter of planar float audio from inRate to outRate (any positive ratio).
// The channels are converted in parallel. Output is aligned with the input (no delay).
class Resampler {
 public:
  Resampler(int channels, double inRate, double outRate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  bool Valid() const { return valid_; }
  // Feeds n frames (in may be null to mark the end of the input, then n is ignored) and
  // appends what comes out to out (one vector per channel).
  Status Process(const float* const* in, int64_t n, std::vector<std::vector<float>>& out);
  // Marks the end of the input and appends the remaining output.
  Status Flush(std::vector<std::vector<float>>& out) { return Process(nullptr, 0, out); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool valid_ = false;
};

// Presents a range with its channels mapped to `channels`: to mono = mean of all, from mono =
// copies, otherwise channel i shows input channel i modulo the input's count.
class ChannelMapReader final : public RangeReader {
 public:
  ChannelMapReader(const RangeReader& in, int channels) : in_(in), channels_(channels) {}
  int Channels() const override { return channels_; }
  int SampleRate() const override { return in_.SampleRate(); }
  int64_t Frames() const override { return in_.Frames(); }
  void Read(int64_t pos, int64_t n, float* const* dst) const override;

 private:
  const RangeReader& in_;
  int channels_;
};

// Streams the whole range through a converter from its rate to outRate and writes exactly
// round(frames * outRate / rate) frames.
Status ResampleRange(const RangeReader& in, RangeWriter& out, Progress& progress,
                     double outRate);

}  // namespace audio::effects
