#pragma once
// Brings interleaved float samples to another channel count and rate (libsoxr), in pieces.

#include <cstdint>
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

  // Appends the converted samples of `frames` input frames to `out`.
  void Process(const float* in, int64_t frames, std::vector<float>& out);
  // Appends what the resampler still holds.
  void Flush(std::vector<float>& out);

  int OutChannels() const { return outChannels_; }
  int OutRate() const { return outRate_; }

  // Mixes or copies channels (1 from many: the mean; more: channel c from input channel
  // min(c, in-1)).
  static void MapChannels(const float* in, int inChannels, float* out, int outChannels, int64_t frames);

 private:
  void Resample(const float* in, int64_t frames, std::vector<float>& out);

  int inRate_ = 0, inChannels_ = 0, outRate_ = 0, outChannels_ = 0;
  soxr* soxr_ = nullptr;
  std::vector<float> mapped_;
};

}  // namespace audio
