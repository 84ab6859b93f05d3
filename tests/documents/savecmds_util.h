#pragma once
// Helpers of the save-command tests: a test signal written as a source file, decoders other
// than the ones that write each format, and a signal-to-noise figure.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace savecmds_test {

struct Audio {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Two sines per channel, all below 2.4 kHz (telephone codecs keep them), 10 ms fade-in.
float SignalAt(int channel, double t);
// `seconds` of the signal, stereo, or the mean of both channels when channels == 1.
Audio MakeSignal(int rate, int channels, double seconds);

// Writes 16-bit PCM WAV.
bool WriteWav(const std::string& path, const Audio& a);

// FFmpeg, optionally with a forced input format and its options (header-less files).
bool DecodeFfmpeg(const std::string& path, Audio* out, const char* forcedFormat = nullptr,
                  const std::vector<std::pair<std::string, std::string>>& options = {});
// libsndfile; `rawFormat` (SF_FORMAT_RAW | ...) with rate and channels for header-less files.
bool DecodeSndfile(const std::string& path, Audio* out, int rawFormat = 0, int rate = 0, int channels = 0);

// A tag as FFmpeg reads it from the file or its audio stream ("" when absent).
std::string ReadTag(const std::string& path, const char* key);

// SNR in dB of `got` against the signal at got's rate and channels, at the best delay up to
// maxLag frames.
double SnrAgainstSignal(const Audio& got, int64_t maxLag);

}  // namespace savecmds_test
