/*
 * Takes stereo frames apart: the two single-channel methods share one copy loop and differ only in
 * the offset within a frame, while the mix averages both samples.
 */
#include "platform/audio/ChannelSplitter.h"

namespace audio {

namespace {

std::vector<int16_t> Pick(const std::vector<int16_t>& samples, size_t channel) {
  const size_t frames = samples.size() / 2;
  std::vector<int16_t> out(frames);
  for (size_t f = 0; f < frames; ++f) out[f] = samples[2 * f + channel];
  return out;
}

}  // namespace

std::vector<int16_t> ChannelSplitter::LeftChannel(const std::vector<int16_t>& samples) const { return Pick(samples, 0); }

std::vector<int16_t> ChannelSplitter::RightChannel(const std::vector<int16_t>& samples) const { return Pick(samples, 1); }

std::vector<int16_t> ChannelSplitter::MixToMono(const std::vector<int16_t>& samples) const {
  const size_t frames = samples.size() / 2;
  std::vector<int16_t> out(frames);
  // Summing in 32 bits leaves room for 32767 + 32767; samples -1 and -2 give -3, which shifts to
  // -2.
  for (size_t f = 0; f < frames; ++f)
    out[f] = static_cast<int16_t>((int32_t{samples[2 * f]} + int32_t{samples[2 * f + 1]}) >> 1);
  return out;
}

}  // namespace audio
