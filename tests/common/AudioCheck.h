#pragma once
// Checking written audio from the outside: a known test signal, decoding with FFmpeg or
// libsndfile (never the program's own readers), and how close a decoded file is to the signal.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace audiocheck {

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

// FFmpeg, optionally with a forced input format and its options (header-less files).
bool DecodeFfmpeg(const std::string& path, Audio* out, const char* forcedFormat = nullptr,
                  const std::vector<std::pair<std::string, std::string>>& options = {});
// What FFmpeg says a file holds: its codec ("pcm_u8", "adpcm_ima_wav", "mp3", "vorbis",
// "wmav2", ...), rate, channels, bits per sample of a PCM coding (0 otherwise) and bit rate in
// kbit/s (0 when not known).
struct Probe {
  std::string codec;
  int rate = 0;
  int channels = 0;
  int bits = 0;
  int kbps = 0;
};
bool ProbeFile(const std::string& path, Probe* out);

// libsndfile; `rawFormat` (SF_FORMAT_RAW | ...) with rate and channels for header-less files.
bool DecodeSndfile(const std::string& path, Audio* out, int rawFormat = 0, int rate = 0, int channels = 0);

// Runs an outside program (argv[0] looked up in PATH) and waits for it: true when it ran and
// exited with status 0.
bool RunProgram(const std::vector<std::string>& argv);

// SNR in dB of `got` against the reference signal at got's rate and channels, after finding
// the delay (up to maxLag frames) that matches best; `lag` receives it.
double SnrAgainstSignal(const Audio& got, int64_t maxLag, int64_t* lag = nullptr);

}  // namespace audiocheck
