#include "platform/devices/AudioPlayer2.h"

namespace devices {

struct AudioPlayer2::Core {};

AudioPlayer2::AudioPlayer2(SoundServer& server, std::string role)
    : server_(server), role_(std::move(role)), device_(server, Direction::Playback) {}
AudioPlayer2::~AudioPlayer2() = default;
void AudioPlayer2::SetEvents(AudioPlayer2Events events) { events_ = std::move(events); }
void AudioPlayer2::SetFormat(int32_t rate, int32_t channels) {
    rate_ = rate;
    channels_ = channels;
}
int32_t AudioPlayer2::MillisecondsToSamples(int32_t ms) const { return static_cast<int32_t>(int64_t{ms} * rate_ / 1000); }
int32_t AudioPlayer2::SamplesToMilliseconds(int32_t samples) const {
    return rate_ > 0 ? static_cast<int32_t>(int64_t{samples} * 1000 / rate_) : 0;
}
void AudioPlayer2::Play() { playStatus_ = -1; }
void AudioPlayer2::LoadArray(const std::vector<int16_t>&) {}
void AudioPlayer2::ClearArrays() {}
void AudioPlayer2::Stop() {}
bool AudioPlayer2::Playing() const { return false; }
int32_t AudioPlayer2::PlayedSamples() const { return 0; }
std::vector<int16_t> AudioPlayer2::GetOutputSamples(int32_t count) const {
    return std::vector<int16_t>(static_cast<size_t>(count > 0 ? count : 0));
}
uint64_t AudioPlayer2::Underruns() const { return 0; }
int32_t AudioPlayer2::DeviceCount() const { return device_.LastDevice(); }
int32_t AudioPlayer2::GetDevice() const { return device_.GetDevice(); }
void AudioPlayer2::SetDevice(int32_t index) { device_.SetDevice(index); }
bool AudioPlayer2::DeviceAvailable() const { return false; }
std::string AudioPlayer2::DeviceName() const { return device_.DeviceName(); }
int32_t AudioPlayer2::Volume() const { return 0; }
void AudioPlayer2::SetVolume(int32_t) {}
void AudioPlayer2::SetLine(int32_t line) { line_ = line; }
int32_t AudioPlayer2::LineVolume() const { return Volume(); }
void AudioPlayer2::SetLineVolume(int32_t volume) { SetVolume(volume); }
bool AudioPlayer2::LineHasBalance() const { return channels_ == 2; }
int32_t AudioPlayer2::LineBalance() const { return 50; }
void AudioPlayer2::SetLineBalance(int32_t) {}
bool AudioPlayer2::LineMute() const { return false; }
void AudioPlayer2::SetLineMute(bool) {}
bool AudioPlayer2::EqualizerEnabled() const { return false; }
void AudioPlayer2::SetEqualizerEnabled(bool) {}
void AudioPlayer2::SetEqualizer(const std::vector<float>&) {}
std::array<float, AudioPlayer2::kBands> AudioPlayer2::EqualizerGains() const { return {}; }
void AudioPlayer2::OnTick(int32_t, int32_t) {}
void AudioPlayer2::OnLost() {}

}  // namespace devices
