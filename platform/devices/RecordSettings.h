#pragma once
// Recording settings: automatic gain control and non-silence detection. Values are clamped to
// their meaningful ranges; a get returns what was kept. The gain control itself (Agc) moves the
// current record line's volume toward the middle of [AGCLowLevel, AGCHighLevel].

#include <cstddef>
#include <cstdint>

namespace devices {

class RecordSettings {
public:
    bool AccuEnabled() const { return accuEnabled_; }
    void SetAccuEnabled(bool v) { accuEnabled_ = v; }
    int32_t AccuAttackTime() const { return accuAttackTime_; }
    void SetAccuAttackTime(int32_t ms);
    int32_t AccuReleaseTime() const { return accuReleaseTime_; }
    void SetAccuReleaseTime(int32_t ms);
    int32_t AccuAttackLevel() const { return accuAttackLevel_; }
    void SetAccuAttackLevel(int32_t dB);
    int32_t AccuReleaseLevel() const { return accuReleaseLevel_; }
    void SetAccuReleaseLevel(int32_t dB);

    bool AGCEnabled() const { return agcEnabled_; }
    void SetAGCEnabled(bool v) { agcEnabled_ = v; }
    int32_t AGCLowLevel() const { return agcLow_; }
    void SetAGCLowLevel(int32_t dB);
    int32_t AGCHighLevel() const { return agcHigh_; }
    void SetAGCHighLevel(int32_t dB);
    int32_t AGCAttackTime() const { return agcAttack_; }  // ms between two gain steps
    void SetAGCAttackTime(int32_t ms);

    static constexpr int32_t kMinLevelDb = -90, kMaxLevelDb = 0;
    static constexpr int32_t kMaxTimeMs = 60000;

private:
    bool accuEnabled_ = false;
    int32_t accuAttackTime_ = 100;
    int32_t accuReleaseTime_ = 300;
    int32_t accuAttackLevel_ = -40;
    int32_t accuReleaseLevel_ = -40;
    bool agcEnabled_ = false;
    int32_t agcLow_ = -30;
    int32_t agcHigh_ = -10;
    int32_t agcAttack_ = 100;
};

// Automatic gain control over the recorded peaks. Feed() takes the peak of each piece of
// recorded audio; once AGCAttackTime ms have been measured it answers the knob value the record
// line should take (or -1 to leave it).
class Agc {
public:
    static constexpr double kGateDb = -90.0;     // quieter than this is silence: no change
    static constexpr double kMaxRaiseDb = 12.0;  // per step
    static constexpr double kMaxLowerDb = 24.0;  // per step

    // One decision from a measured peak (linear, 0..1) and the line's knob value (0..65535).
    static int32_t Step(const RecordSettings& s, float peak, int32_t knob);

    int32_t Feed(const RecordSettings& s, float peak, size_t frames, int rate, int32_t knob);
    void Reset() {
        frames_ = 0;
        peak_ = 0.0f;
    }

private:
    size_t frames_ = 0;
    float peak_ = 0.0f;
};

// Non-silence detection: while enabled, recorded audio is kept only from the moment the input
// has stayed above the attack level for the attack time until it has stayed below the release
// level for the release time. Process() is handed each piece's peak and length and answers
// whether the piece is kept.
class SilenceGate {
public:
    bool Process(const RecordSettings& s, float peak, size_t frames, int rate);
    bool Open() const { return open_; }
    void Reset() {
        open_ = false;
        aboveMs_ = belowMs_ = 0.0;
    }

private:
    bool open_ = false;
    double aboveMs_ = 0.0;
    double belowMs_ = 0.0;
};

}  // namespace devices
