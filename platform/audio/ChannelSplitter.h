#pragma once
// Picks one channel, or a mono mix, out of an interleaved stereo block of 16-bit samples (the
// player window's display shows one channel this way). A trailing half frame is left out.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

class ChannelSplitter {
 public:
  std::vector<int16_t> LeftChannel(const std::vector<int16_t>& samples) const;
  std::vector<int16_t> RightChannel(const std::vector<int16_t>& samples) const;
  // (left + right) / 2, a half rounded down; never overflows.
  std::vector<int16_t> MixToMono(const std::vector<int16_t>& samples) const;
};

}  // namespace audio
