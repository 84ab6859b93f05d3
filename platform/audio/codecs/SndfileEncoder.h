#pragma once
// Encoders over libsndfile: the WAV family, VOX and RAW.

#include <cstdint>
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

// A RIFF header describes at most this many bytes (its size fields are 32-bit), and a "fact"
// chunk at most this many frames. A WAV save expected to pass either is written as RF64
// (PCM, float, A-law, mu-law: libsndfile's RF64 writer takes these) or, for the codecs RF64
// cannot hold, refused with kFileTooLarge before any file is made.
constexpr int64_t kRiffLimit = 0xFFFFFFFFLL;

// The bytes a WAV save of `frames` frames at `channels` channels in libsndfile `format` will
// hold at most, header included (`headerBytes`: what its tags and cue points add).
int64_t ExpectedWavBytes(int format, int channels, int64_t frames, int64_t headerBytes);

// Lowers the RIFF limit for the life of the object (tests of the choice, without writing
// gigabytes).
class ScopedRiffLimit {
 public:
  explicit ScopedRiffLimit(int64_t bytes);
  ~ScopedRiffLimit();
  ScopedRiffLimit(const ScopedRiffLimit&) = delete;
  ScopedRiffLimit& operator=(const ScopedRiffLimit&) = delete;

 private:
  int64_t before_;
};

}  // namespace audio
