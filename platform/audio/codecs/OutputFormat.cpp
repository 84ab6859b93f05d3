#include "platform/audio/codecs/OutputFormat.h"

namespace audio {

void OutputFormat::SetPcm(int32_t r, int32_t ch, int32_t b) {
  last = Codec::Pcm;
  rate = r;
  channels = ch;
  bits = b;
}

std::string OutputFormat::Description() const {
  return "PCM " + std::to_string(rate) + " Hz, " + std::to_string(bits) + " bit, " +
         (channels == 1 ? "Mono" : "Stereo");
}

HeaderlessFormat& HeaderlessDefaults() {
  static HeaderlessFormat format;
  return format;
}

}  // namespace audio
