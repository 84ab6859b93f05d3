/*
 * Keeps the recording settings in range and turns measured peaks into two decisions: which knob
 * value the record line should take, and whether a piece of audio is kept. Both work in decibels
 * below full scale and measure time by counting frames against the rate, not by a clock. Agc
 * gathers the loudest peak of a window and then decides once, while SilenceGate decides on each
 * piece and carries its state from call to call.
 */
#include "platform/devices/RecordSettings.h"

#include "platform/devices/SoundServer.h"

#include <algorithm>
#include <cmath>

namespace devices {

namespace {
int32_t Level(int32_t dB) { return std::clamp(dB, RecordSettings::kMinLevelDb, RecordSettings::kMaxLevelDb); }
int32_t Time(int32_t ms) { return std::clamp(ms, 0, RecordSettings::kMaxTimeMs); }
// Half of full scale gives about -6 dB. Zero has no logarithm, so it becomes -1000, which is below
// any level the setters can keep.
double PeakDb(float peak) {
    return peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -1000.0;
}
}  // namespace

void RecordSettings::SetAccuAttackTime(int32_t ms) { accuAttackTime_ = Time(ms); }
void RecordSettings::SetAccuReleaseTime(int32_t ms) { accuReleaseTime_ = Time(ms); }
void RecordSettings::SetAccuAttackLevel(int32_t dB) { accuAttackLevel_ = Level(dB); }
void RecordSettings::SetAccuReleaseLevel(int32_t dB) { accuReleaseLevel_ = Level(dB); }
void RecordSettings::SetAGCLowLevel(int32_t dB) { agcLow_ = Level(dB); }
void RecordSettings::SetAGCHighLevel(int32_t dB) { agcHigh_ = Level(dB); }
void RecordSettings::SetAGCAttackTime(int32_t ms) { agcAttack_ = Time(ms); }

int32_t Agc::Step(const RecordSettings& s, float peak, int32_t knob) {
    const double peakDb = PeakDb(std::fabs(peak));
    if (peakDb < kGateDb) return -1;
    // The two levels are set independently and may be in either order, so they are sorted here.
    const double low = std::min(s.AGCLowLevel(), s.AGCHighLevel());
    const double high = std::max(s.AGCLowLevel(), s.AGCHighLevel());
    if (peakDb >= low && peakDb <= high) return -1;
    // With levels -30 and -10 the aim is -20: a peak at -5 dB lowers by 15, while one at -50 asks
    // for 30 and gets 12.
    const double delta = std::clamp((low + high) / 2.0 - peakDb, -kMaxLowerDb, kMaxRaiseDb);
    const pa_volume_t current = VolumeFromKnob(knob);
    if (current == PA_VOLUME_MUTED) return -1;
    const double dB = pa_sw_volume_to_dB(current) + delta;
    const pa_volume_t next = std::min<pa_volume_t>(pa_sw_volume_from_dB(dB), PA_VOLUME_NORM);
    const int32_t result = KnobFromVolume(next);
    return result == knob ? -1 : result;
}

int32_t Agc::Feed(const RecordSettings& s, float peak, size_t frames, int rate, int32_t knob) {
    if (rate <= 0) return -1;
    peak_ = std::max(peak_, std::fabs(peak));
    frames_ += frames;
    // At 44100 Hz and 100 ms the window is 4410 frames; attack times under 10 ms count as 10.
    const size_t window = static_cast<size_t>(rate) * static_cast<size_t>(std::max(s.AGCAttackTime(), 10)) / 1000;
    if (frames_ < window) return -1;
    // Reset() clears the peak, so it is copied first.
    const float measured = peak_;
    Reset();
    return Step(s, measured, knob);
}

bool SilenceGate::Process(const RecordSettings& s, float peak, size_t frames, int rate) {
    if (!s.AccuEnabled()) {
        Reset();
        return true;
    }
    if (rate <= 0) return open_;
    const double ms = 1000.0 * static_cast<double>(frames) / rate;
    const double dB = PeakDb(std::fabs(peak));
    if (!open_) {
        if (dB >= s.AccuAttackLevel()) {
            aboveMs_ += ms;
            if (aboveMs_ >= s.AccuAttackTime()) {
                open_ = true;
                belowMs_ = 0.0;
            }
        } else {
            // One piece under the attack level starts the count again: the time must be unbroken.
            aboveMs_ = 0.0;
        }
        return open_;
    }
    if (dB < s.AccuReleaseLevel()) {
        belowMs_ += ms;
        // The piece that completes the release time is itself dropped, just as the one that
        // completes the attack time is kept.
        if (belowMs_ >= s.AccuReleaseTime()) {
            open_ = false;
            aboveMs_ = 0.0;
            return false;
        }
    } else {
        belowMs_ = 0.0;
    }
    return true;
}

}  // namespace devices
