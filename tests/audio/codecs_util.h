#pragma once
// Helpers of the codec tests: a test signal, encoding through CreateEncoder, decoding with
// FFmpeg, libsndfile or the header-less reader, and comparing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"

namespace codecs_test {

struct Audio {
  int rate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Two sines per channel (below 2.4 kHz, so telephone codecs keep them), 10 ms fade-in.
float SignalAt(int channel, double t);
// `seconds` of the signal at `rate`, stereo, or the mono mean when channels == 1.
Audio MakeSignal(int rate, int channels, double seconds);

// Encodes `in` through CreateEncoder in pieces; returns the encoder's status.
audio::Status Encode(const audio::OutputFormat& format, int fileType, const std::string& path, const Audio& in,
                     const audio::Tags& tags = {}, std::string* error = nullptr,
                     const std::vector<audio::Marker>& markers = {});

bool DecodeFfmpeg(const std::string& path, Audio* out, const char* forcedFormat = nullptr,
                  const std::vector<std::pair<std::string, std::string>>& options = {});
bool DecodeSndfile(const std::string& path, Audio* out);
bool DecodeHeaderless(const std::string& path, Audio* out);

// SNR in dB of `got` against the reference signal at got's rate and channels, after finding
// the delay (up to maxLag frames) that matches best; `lag` receives it.
double SnrAgainstSignal(const Audio& got, int64_t maxLag, int64_t* lag = nullptr);

// Chapters FFmpeg finds in the file: start in seconds and title.
std::vector<std::pair<double, std::string>> ReadChapters(const std::string& path);

bool FileExists(const std::string& path);
int64_t FileSize(const std::string& path);

}  // namespace codecs_test
