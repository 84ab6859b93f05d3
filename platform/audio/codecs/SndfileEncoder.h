#pragma once
// Encoders over libsndfile: the WAV family, VOX and RAW.

#include <memory>
#include <string>

#include "platform/audio/codecs/Encoder.h"

namespace audio {

struct SndfileTarget {
  int format = 0;         // libsndfile major | sub format
  int rate = 0;           // 0: the input's
  int channels = 0;       // 0: the input's
  int quantBits = 0;      // 2..5: samples kept to this many bits (stored in 8-bit PCM)
  bool patchFact = false;   // write the true frame count into "fact" after closing
  bool extractData = false; // write a WAV beside the target and keep only its data chunk
  bool evenWrites = false;  // mono codec that packs two samples a byte (VOX): write pairs only
};

std::unique_ptr<Encoder> MakeSndfileEncoder(const SndfileTarget& target);

}  // namespace audio
