#include "platform/audio/AudioFile2.h"

namespace audio {

class AudioFile2::Source {};

AudioFile2::AudioFile2() = default;
AudioFile2::~AudioFile2() = default;

Status AudioFile2::Open(const std::string&, int32_t, int32_t) {
  error_ = "Not available yet.";
  return kFailed;
}
int32_t AudioFile2::FormatCode() const { return -1; }
int32_t AudioFile2::Length() const { return 0; }
int32_t AudioFile2::SampleRate() const { return 0; }
int32_t AudioFile2::Channels() const { return 0; }
std::vector<int16_t> AudioFile2::ReadSamples(int32_t) { return {}; }
int32_t AudioFile2::Seek(int32_t, int32_t) { return -1; }
int32_t AudioFile2::Position() const { return 0; }
void AudioFile2::Close() { source_.reset(); }

}  // namespace audio
