#pragma once
// Small audio files and documents made by the engine tests themselves.

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/Editor.h"

namespace enginetest {

// A deterministic test signal, interleaved, values in -0.8..0.8.
inline std::vector<float> Signal(int64_t frames, int channels, int rate = 44100) {
  std::vector<float> v(static_cast<size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i * channels + c)] =
          0.5f * std::sin(2.0f * 3.14159265f * (440.0f + 110.0f * c) * static_cast<float>(i) / static_cast<float>(rate)) +
          0.3f * std::sin(2.0f * 3.14159265f * 97.0f * static_cast<float>(i) / static_cast<float>(rate));
  return v;
}

// Interleaved float samples, or 16-bit ones written as they are.
template <class Sample>
inline bool WriteSndfile(const std::string& path, int format, int rate, int channels, const std::vector<Sample>& data) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return false;
  const sf_count_t frames = static_cast<sf_count_t>(data.size()) / channels;
  bool ok;
  if constexpr (std::is_same_v<Sample, short>)
    ok = sf_writef_short(sf, data.data(), frames) == frames;
  else
    ok = sf_writef_float(sf, data.data(), frames) == frames;
  sf_close(sf);
  return ok;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the true frame count into a WAV file's fact chunk (libsndfile's IMA ADPCM writer
// stores the padded count there; the save path mends it the same way).
inline bool PatchFact(const std::string& path, uint32_t frames) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string head(4096, '\0');
  f.read(head.data(), static_cast<std::streamsize>(head.size()));
  const size_t at = head.find("fact");
  if (at == std::string::npos) return false;
  f.clear();
  f.seekp(static_cast<std::streamoff>(at + 8));
  const char v[4] = {static_cast<char>(frames), static_cast<char>(frames >> 8), static_cast<char>(frames >> 16),
                     static_cast<char>(frames >> 24)};
  f.write(v, 4);
  return static_cast<bool>(f);
}

// Encodes with an FFmpeg encoder into a container (for formats libsndfile cannot write).
bool WriteFfmpeg(const std::string& path, const char* container, const char* codec, int rate, int channels,
                 const std::vector<float>& interleaved, int bitrate);

// Reads a document channel completely.
inline std::vector<float> Channel(const audio::Editor& e, int c) {
  const int64_t n = e.TotalSamples();
  std::vector<float> l(static_cast<size_t>(n)), r(static_cast<size_t>(n));
  float* dst[2] = {l.data(), r.data()};
  e.Read(0, n, dst);
  return c == 0 ? l : r;
}

// Where two runs of samples first differ, as a text for a failing check ("" when equal).
inline std::string FirstDifference(const std::vector<float>& got, const std::vector<float>& want) {
  if (got.size() != want.size())
    return "length " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && !(std::isnan(got[i]) && std::isnan(want[i])))
      return "sample " + std::to_string(i) + " is " + std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return "";
}

// Fills a new document with exact samples through the recording path.
inline void Load(audio::Editor& e, const std::vector<std::vector<float>>& channels, int rate = 44100) {
  e.NewDocument(rate, static_cast<int>(channels.size()));
  e.BeginRecording();
  std::vector<const float*> p;
  for (const auto& c : channels) p.push_back(c.data());
  e.AppendRecording(p.data(), static_cast<int64_t>(channels[0].size()));
  e.EndRecording();
}

}  // namespace enginetest
