// The long input the engine's benches open: a 44.1 kHz stereo 16-bit WAV (RF64 past 4 GiB).
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int kToneRate = 44100;

// A 440 Hz tone with a little noise, so that nothing compresses it away; fast enough that
// writing several GB is bound by the disk.
inline bool MakeToneWav(const std::string& path, int64_t frames) {
  SF_INFO info{};
  info.samplerate = kToneRate;
  info.channels = 2;
  // libsndfile writes RF64 when asked only; past 4 GiB a WAV header cannot say the size.
  info.format = (frames * 4 + 44 > 0xFFFFFFFFLL ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  constexpr int64_t kPeriod = kToneRate;  // one second of the tone repeats exactly
  std::vector<short> tone(kPeriod);
  for (int64_t i = 0; i < kPeriod; ++i)
    tone[static_cast<size_t>(i)] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kToneRate));
  std::vector<short> buf(2 * kPeriod);
  uint32_t noise = 1;
  for (int64_t pos = 0; pos < frames; pos += kPeriod) {
    const int64_t n = std::min(kPeriod, frames - pos);
    for (int64_t i = 0; i < n; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const short v = static_cast<short>(tone[static_cast<size_t>(i)] + static_cast<int>(noise >> 22) - 512);
      buf[static_cast<size_t>(2 * i)] = v;
      buf[static_cast<size_t>(2 * i + 1)] = static_cast<short>(-v);
    }
    if (sf_writef_short(sf, buf.data(), n) != n) {
      sf_close(sf);
      return false;
    }
  }
  return sf_close(sf) == 0;
}

}  // namespace bench
