// The ends of each effect parameter's range in the engine's effect records, against what the
// windows hand the effects: every slider position of the parameter dialogs, and the values
// their openers preset, must reach the effect as they are, except where an end of the effect
// is narrower on purpose (named in the table). The effects themselves keep to their records
// (EffectsExtremes); this pins the records.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/audio/effects/EffectParams.h"

namespace fx = audio::effects;

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kRate = 8000;  // for frequencies the record gives as fractions of the rate

struct RangeCase {
  const char* key;
  int param;
  const char* from;  // the control or call that hands the values over
  double lo, hi;     // the lowest and highest value it hands over
  double def;        // the value a missing value stands for, where the windows agree on one
  double usedLo = kNone, usedHi = kNone;  // what the effect takes instead, where narrower
};

const RangeCase kCases[] = {
    {"Amplify", 0, "frmVolume sldrVol", 1, 200, 100},
    {"Fade", 0, "frmFadeIn/frmFadeOut sldFrom, the openers' 0 and 100", 0, 100, kNone},
    {"Fade", 1, "frmFadeIn/frmFadeOut sldTo, the openers' 0 and 100", 0, 100, kNone},
    {"Normalize", 0, "frmNormalize sldFrom", 1, 100, kNone},
    {"Flanger", 0, "frmFlanger sldDelayRate", 0, 20, 10},
    {"Flanger", 1, "frmFlanger sldMixDepth", 0, 100, 30},
    // 100 % feedback would never die away.
    {"Flanger", 2, "frmFlanger sldFeedbackGain", 0, 100, 10, kNone, 95},
    {"Flanger", 3, "frmFlanger sldSweepDepth", 0, 100, 50},
    {"Flanger", 4, "frmFlanger sldSweepRate", 0, 100, 5},
    {"Flanger", 5, "frmFlanger sldSweepPhase in radians", 0, 2 * M_PI, 0},
    {"Vibrato", 0, "frmVibrato sldSweepDepth, the opener's 25", 1, 100, 40},
    {"Vibrato", 1, "frmVibrato sldSweepFrequency", 1, 20, 3},
    {"Vibrato", 2, "frmVibrato sldSweepPhase", 0, 360, kNone},
    {"Delay", 0, "frmDelay sldDelayTime", 100, 500, 120},
    {"Delay", 1, "frmDelay sldMixDepth", 20, 80, 50},
    {"Delay", 2, "frmDelay sldFeedbackGain, the menu's 10", 1, 90, 10},
    {"Chorus", 0, "frmChorus sldChorusDelayRate / 20 x 100", 0, 100, 50},
    {"Chorus", 1, "frmChorus sldMixDepth", 0, 100, 40},
    {"Chorus", 2, "frmChorus sldFeedBackGain", 0, 100, 2, kNone, 95},
    {"Chorus", 3, "frmChorus sldSweepDepth", 0, 100, 100},
    {"Chorus", 4, "frmChorus sldSweepRate", 0, 100, 100},
    {"Chorus", 5, "frmChorus sldSweepPhase in degrees", 0, 360, kNone},
    // Three octaves either way: the slider's lowest positions give three octaves down.
    {"PitchShift", 0, "frmPitch sldPitch", 1, 200, 100, 12.5},
    {"Resample", 0, "frmResample sldRate", 1, 200, 100},
    {"InsertSilence", 0, "frmSilence sldlMilliSec", 1, 10000, kNone},
    {"AddNoise", 0, "frmNoise sldNoise", -92, 0, -30},
    {"AddNoise", 1, "frmNoise optNoise", 1, 2, 1},
    {"RemoveSilence", 0, "frmRemoveSilence sldDBThreshold", -92, 0, kNone},
    {"RemoveSilence", 1, "frmRemoveSilence sldAttackTime", 1, 200, 1},
    {"RemoveSilence", 2, "frmRemoveSilence sldReleaseTime", 10, 150, 10},
    {"Compressor", 0, "frmAmplifier slddbThreshold", -92, 0, -40},
    {"Compressor", 1, "frmAmplifier sldCompressionRate", 1, 100, 50},
    {"Compressor", 2, "frmAmplifier sldRMSTime", 1, 100, 100},
    {"Expander", 0, "frmAmplifier sldExpdbThreshold", -92, 0, -50},
    {"Expander", 1, "frmAmplifier sldExpansionRate", 1, 100, 4},
    {"Expander", 2, "frmAmplifier sldExpRMSTime", 1, 100, 100},
    {"Trim", 0, "frmTrim sldAmplitude", -92, 0, -20},
    {"Trim", 1, "frmTrim sldFadeTime", 1, 1000, 100},
    {"Trim", 2, "frmTrim optTrimParam", 0, 2, 2},
    // Frequencies at 8000 Hz: rate / 100 + sldFrequencyPercent, rate / sldFrequencyPercent.
    {"Notch", 0, "frmNotch sldFrequencyPercent", 81, 180, kNone},
    {"LowPass", 0, "frmLowPass sldFrequencyPercent", 81, 180, kNone},
    {"BandPass", 0, "frmBandPass sldFrequencyPercent", 20, 80, kNone},
    {"HighPass", 0, "frmHighPass sldFrequencyPercent", 20, 160, kNone},
    {"LowShelf", 0, "frmLowShelf sldFrequency", 180, 480, kNone},
    {"HighShelf", 0, "frmHighShelf sldFrequency", 20, 80, kNone},
    // Steepness: the slider, or the slider + 100 (Notch, Low Pass).
    {"Notch", 1, "frmNotch sldSteepness + 100", 150, 300, kNone},
    {"BandPass", 1, "frmBandPass sldSteepness", 50, 200, kNone},
    {"LowPass", 1, "frmLowPass sldSteepness + 100", 150, 300, kNone},
    {"HighPass", 1, "frmHighPass sldSteepness", 50, 200, kNone},
    {"LowShelf", 1, "frmLowShelf sldGain", -20, 15, kNone},
    {"LowShelf", 2, "frmLowShelf sldSteepness", 50, 200, kNone},
    {"HighShelf", 1, "frmHighShelf sldGain", -20, 15, kNone},
    {"HighShelf", 2, "frmHighShelf sldSteepness", 50, 200, kNone},
};

TEST(EffectRanges, TheWindowsValuesReachTheEffectsAsTheRecordsSay) {
  for (const RangeCase& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + " parameter " + std::to_string(c.param) + " from " + c.from);
    const fx::EffectParams* d = fx::FindEffectParams(c.key);
    ASSERT_NE(d, nullptr);
    ASSERT_LT(c.param, d->count);
    const fx::ParamRange& r = (*d)[c.param];
    const double usedLo = std::isnan(c.usedLo) ? c.lo : c.usedLo;
    const double usedHi = std::isnan(c.usedHi) ? c.hi : c.usedHi;
    EXPECT_DOUBLE_EQ(r.Use(c.lo, kRate), usedLo) << r.name << ": the lowest value handed over";
    EXPECT_DOUBLE_EQ(r.Use(c.hi, kRate), usedHi) << r.name << ": the highest value handed over";
    // Nothing beyond the narrower end either.
    if (!std::isnan(c.usedLo)) {
      EXPECT_DOUBLE_EQ(r.Use(c.usedLo - 1, kRate), c.usedLo) << r.name;
    }
    if (!std::isnan(c.usedHi)) {
      EXPECT_DOUBLE_EQ(r.Use(c.usedHi + 1, kRate), c.usedHi) << r.name;
    }
    if (!std::isnan(c.def)) {
      EXPECT_DOUBLE_EQ(r.Use(kNone, kRate), c.def) << r.name << ": what a value that is no number counts as";
    }
  }
}

// A feedback of 100 % would never die away: every effect with a feedback stops below it,
// at the same end, whatever its dialog's slider offers.
TEST(EffectRanges, EveryFeedbackStopsAtTheSameEndBelowAFullLoop) {
  const struct {
    const char* key;
    int param;
  } feedbacks[] = {{"Flanger", 2}, {"Chorus", 2}, {"Delay", 2}};
  for (const auto& f : feedbacks) {
    SCOPED_TRACE(f.key);
    const fx::EffectParams* d = fx::FindEffectParams(f.key);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ((*d)[f.param].name, "feedbackGain");
    EXPECT_DOUBLE_EQ((*d)[f.param].Use(100), 95);
    EXPECT_DOUBLE_EQ((*d)[f.param].Use(1e9), 95);
  }
}

}  // namespace
