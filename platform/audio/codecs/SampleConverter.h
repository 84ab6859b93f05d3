#pragma once
// Brings interleaved float samples to another channel count and rate (libsoxr), in pieces.

#include <cstdint>
#include <functional>
#include <vector>

struct soxr;

namespace audio {

class SampleConverter {
 public:
  SampleConverter() = default;
  SampleConverter(const SampleConverter&) = delete;
  SampleConverter& operator=(const SampleConverter&) = delete;
  ~SampleConverter();

  // False when the rates or channel counts are not usable.
  bool Init(int inRate, int inChannels, int outRate, int outChannels);
  bool Identity() const { return inRate_ == outRate_ && inChannels_ == outChannels_; }

  // Takes interleaved output frames; false stops the conversion.
  using Sink = std::function<bool(const float* interleaved, int64_t frames)>;
  // The most frames handed to a sink at once, whatever the ratio of the rates: memory stays
  // bounded even when a low rate is brought to a high one.
  static constexpr int64_t kPieceFrames = 16384;

  // Converts `frames` input frames and hands the result to `sink` in pieces. False when the
  // sink stopped it.
  bool Process(const float* in, int64_t frames, const Sink& sink);
  // Hands on what the resampler still holds.
  bool Flush(const Sink& sink);
  // The same, appending to `out`: for callers whose pieces and ratio are small.
  void Process(const float* in, int64_t frames, std::vector<float>& out);
  void Flush(std::vector<float>& out);

  int OutChannels() const { return outChannels_; }
  int OutRate() const { return outRate_; }

  // Mixes or copies channels (1 from many: the mean; more: channel c from input channel
  // min(c, in-1)).
  static void MapChannels(const float* in, int inChannels, float* out, int outChannels, int64_t frames);

 private:
  bool Resample(const float* in, int64_t frames, const Sink& sink);

  int inRate_ = 0, inChannels_ = 0, outRate_ = 0, outChannels_ = 0;
  soxr* soxr_ = nullptr;
  std::vector<float> mapped_, piece_;
};

}  // namespace audio
