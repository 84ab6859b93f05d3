/*
 * Serves audio held in memory, one vector per channel, either as the lowest and highest value per
 * pixel column or as plain samples, so that drawing can be tested without a file. The first
 * channel's length counts for all, so the channels must be equally long.
 */
#pragma once
// A document held in plain vectors, for drawing tests.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/EditorView.h"

class VectorSource : public ui::WaveSource {
 public:
  VectorSource(int rate, std::vector<std::vector<float>> data) : rate_(rate), data_(std::move(data)) {}
  int Channels() const override { return static_cast<int>(data_.size()); }
  int SampleRate() const override { return rate_; }
  int64_t TotalSamples() const override { return data_.empty() ? 0 : static_cast<int64_t>(data_[0].size()); }
  void MinMax(int ch, int64_t start, int64_t end, int pixels, float* mins, float* maxs) const override {
    const double spp = double(end - start) / pixels;
    for (int x = 0; x < pixels; ++x) {
      int64_t a = start + static_cast<int64_t>(x * spp), b = start + static_cast<int64_t>((x + 1) * spp);
      // Zoomed in below one sample per pixel, both ends can fall on the same sample; each column
      // still gets one. With 50 samples on 100 pixels, column 0 runs from 0 to 0 and becomes 0 to
      // 1.
      b = std::max(b, a + 1);
      a = std::min<int64_t>(a, TotalSamples());
      // A column past the end has both ends cut to the total, which leaves the range empty and the
      // values at 0.
      b = std::min<int64_t>(b, TotalSamples());
      float lo = 0, hi = 0;
      if (b > a) {
        lo = *std::min_element(data_[ch].begin() + a, data_[ch].begin() + b);
        hi = *std::max_element(data_[ch].begin() + a, data_[ch].begin() + b);
      }
      mins[x] = lo;
      maxs[x] = hi;
    }
  }
  void Read(int64_t pos, int64_t n, float* const* dst) const override {
    for (int c = 0; c < Channels(); ++c)
      for (int64_t i = 0; i < n; ++i) {
        const int64_t s = pos + i;
        dst[c][i] = (s >= 0 && s < TotalSamples()) ? data_[c][s] : 0.0f;
      }
  }

  static VectorSource Sine(int rate, int64_t frames, double hz, float amp, int channels = 2) {
    std::vector<std::vector<float>> d(channels, std::vector<float>(frames));
    for (int c = 0; c < channels; ++c)
      for (int64_t i = 0; i < frames; ++i) d[c][i] = amp * static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    return VectorSource(rate, std::move(d));
  }

 private:
  int rate_;
  std::vector<std::vector<float>> data_;
};
