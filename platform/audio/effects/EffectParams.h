#pragma once
// What the effects make of their values, written down once: each effect's key, its
// parameters with the range the effect uses, the value a non-number counts as and the unit,
// and the call that runs it with a list of values. The effects clamp their values through
// these ranges; the editing commands, the tool box and its script files read the same ones.
//
// Callers (menus, dialogs, the tool box, script files) may pass any value: a value outside
// a range is taken as its nearest end, a value that is not a number (NaN, infinity) as the
// parameter's default. Each range says why it ends where it does. What the values mean is
// written beside the functions in Effects.h.

#include <cmath>
#include <string_view>

#include "platform/audio/effects/Effects.h"

namespace audio::effects {

struct ParamRange {
  const char* name;
  const char* unit;      // "%", "ms", "dB", "Hz", "rad", "deg", "truth", "choice" (a value outside
                         // the range is refused, not clamped), or "" for a plain number
  double min, max;       // what the effect uses
  double def;            // what a value that is not a number counts as
  // min, max and def are fractions of the sample rate (frequencies near the Nyquist limit);
  // min stays in hertz.
  bool perRate = false;

  // The value the effect uses for v (on a document of `rate` Hz when perRate).
  double Use(double v, double rate = 0.0) const {
    const double hi = perRate ? max * rate : max;
    const double fallback = perRate ? def * rate : def;
    const double x = std::isfinite(v) ? v : fallback;
    return x < min ? min : (x > hi ? hi : x);
  }
};

// Runs an effect with its values (at least Count() of them).
using EffectCall = Status (*)(const RangeReader& in, RangeWriter& out, Progress& progress, const double* values);

struct EffectParams {
  const char* key;  // the engine's name of the effect ("Amplify", "Notch")
  int count;        // parameters the call takes
  ParamRange params[6];
  EffectCall call;

  const ParamRange& operator[](int i) const { return params[i]; }
  // The 0-based parameter that is a truth value, -1 for none.
  int TruthParam() const {
    for (int i = 0; i < count; ++i)
      if (std::string_view(params[i].unit) == "truth") return i;
    return -1;
  }
};

namespace params {

inline float F(double v) { return static_cast<float>(v); }
// A whole-number choice (a noise type, a side); a value that is no such number is refused by
// the effect as -1 is.
inline int32_t I(double v) { return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(v) : -1; }

// A negative gain would be a polarity change (that is Invert); +80 dB is more than any
// material needs.
inline constexpr EffectParams kAmplify{
    "Amplify", 1, {{"percent", "%", 0, 10000, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) { return Amplify(in, out, p, F(v[0])); }};
// A fade is not a booster, but a ramp up to +20 dB is allowed.
inline constexpr EffectParams kFade{
    "Fade", 2, {{"fromPercent", "%", 0, 1000, 100}, {"toPercent", "%", 0, 1000, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Fade(in, out, p, F(v[0]), F(v[1]));
    }};
// Above full scale would only clip.
inline constexpr EffectParams kNormalize{
    "Normalize", 2, {{"percent", "%", 0, 100, 100}, {"leveling", "truth", 0, 1, 0}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Normalize(in, out, p, F(v[0]), v[1] != 0);
    }};
inline constexpr EffectParams kInvert{
    "Invert", 0, {}, [](const RangeReader& in, RangeWriter& out, Progress& p, const double*) { return Invert(in, out, p); }};
inline constexpr EffectParams kReverse{
    "Reverse", 0, {}, [](const RangeReader& in, RangeWriter& out, Progress& p, const double*) { return Reverse(in, out, p); }};
inline constexpr EffectParams kSilence{
    "Silence", 0, {}, [](const RangeReader& in, RangeWriter& out, Progress& p, const double*) { return Silence(in, out, p); }};
// One hour per call keeps a mistyped script value from filling the disk.
inline constexpr EffectParams kInsertSilence{
    "InsertSilence", 1, {{"lengthMs", "ms", 0, 3600000, 0}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return InsertSilence(in, out, p, static_cast<int32_t>(kInsertSilence[0].Use(v[0])));
    }};
// delayRate: beyond 20 ms a flanger turns into an echo. feedbackGain: 100 % would ring for
// ever and build up. sweepDepth: a delay cannot go below 0. sweepRate in tenths of a hertz:
// faster is a vibrato-like warble, not a sweep. sweepPhase: any value, taken modulo 2 pi.
inline constexpr EffectParams kFlanger{
    "Flanger", 6,
    {{"delayRate", "ms", 0, 20, 10},
     {"mixDepth", "%", 0, 100, 30},
     {"feedbackGain", "%", 0, 95, 10},
     {"sweepDepth", "%", 0, 100, 50},
     {"sweepRate", "0.1 Hz", 0, 100, 5},
     {"sweepPhase", "rad", -INFINITY, INFINITY, 0}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Flanger(in, out, p, F(v[0]), F(v[1]), F(v[2]), F(v[3]), F(v[4]), F(v[5]));
    }};
// sweepDepth in % of 10 ms: 100 % swings the pitch by about +-9 % at 3 Hz, more is a siren.
// sweepFrequency: above 20 Hz it is heard as a rough tone, not a vibrato.
inline constexpr EffectParams kVibrato{
    "Vibrato", 3,
    {{"sweepDepth", "%", 0, 100, 40}, {"sweepFrequency", "Hz", 0, 20, 3}, {"sweepPhase", "rad", -INFINITY, INFINITY, 0}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Vibrato(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};
// delayRate 0..100 spans the centre delays of a chorus (5..30 ms); sweepDepth in % of 3 ms:
// a wider swing detunes the voice audibly; sweepRate in hundredths of a hertz (0..1 Hz).
inline constexpr EffectParams kChorus{
    "Chorus", 6,
    {{"delayRate", "", 0, 100, 50},
     {"mixDepth", "%", 0, 100, 40},
     {"feedbackGain", "%", 0, 95, 2},
     {"sweepDepth", "%", 0, 100, 100},
     {"sweepRate", "0.01 Hz", 0, 100, 100},
     {"sweepPhase", "deg", -INFINITY, INFINITY, 0}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Chorus(in, out, p, F(v[0]), F(v[1]), F(v[2]), F(v[3]), F(v[4]), F(v[5]));
    }};
// delayTime: the delay line stays below a megabyte per channel at 96 kHz; feedbackGain:
// 100 % would never die away.
inline constexpr EffectParams kDelay{
    "Delay", 3, {{"delayTime", "ms", 1, 10000, 120}, {"mixDepth", "%", 0, 100, 50}, {"feedbackGain", "%", 0, 95, 10}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Delay(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};
// A tenfold stretch either way is already far beyond what a stretcher does cleanly.
inline constexpr EffectParams kChangeSpeed{
    "ChangeSpeed", 1, {{"percent", "%", 10, 1000, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) { return ChangeSpeed(in, out, p, F(v[0])); }};
// Three octaves either way.
inline constexpr EffectParams kPitchShift{
    "PitchShift", 1, {{"percent", "%", 12.5, 800, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) { return PitchShift(in, out, p, F(v[0])); }};
// At most ten times as long.
inline constexpr EffectParams kResample{
    "Resample", 1, {{"percent", "%", 1, 1000, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) { return Resample(in, out, p, F(v[0])); }};
// Below -150 dB the noise is below even 24-bit resolution, above 0 it would only clip. Type 1
// Gaussian, 2 white; other types are refused.
inline constexpr EffectParams kAddNoise{
    "AddNoise", 2, {{"levelDb", "dB", -150, 0, -30}, {"type", "choice", 1, 2, 1}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return AddNoise(in, out, p, F(v[0]), I(v[1]));
    }};
// The threshold as AddNoise's level; a minute for attack or release is far beyond what the
// dialog offers and keeps the scan's memory bounded.
inline constexpr EffectParams kRemoveSilence{
    "RemoveSilence", 3,
    {{"thresholdDb", "dB", -150, 0, -40}, {"attackMs", "ms", 0, 60000, 1}, {"releaseMs", "ms", 0, 60000, 10}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return RemoveSilence(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};
// side 0 start, 1 end, 2 both; other sides are refused.
inline constexpr EffectParams kTrim{
    "Trim", 3, {{"amplitudeDb", "dB", -150, 0, -20}, {"fadeTime", "ms", 0, 10000, 100}, {"side", "choice", 0, 2, 2}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Trim(in, out, p, F(v[0]), F(v[1]), I(v[2]));
    }};
// rmsTime: shorter follows single waveform cycles (distortion), longer no longer reacts.
// rate: ratio = 1 + rate / 10, 1:1 to 101:1.
inline constexpr EffectParams kCompressor{
    "Compressor", 3, {{"thresholdDb", "dB", -150, 0, -40}, {"rate", "", 0, 1000, 50}, {"rmsTimeMs", "ms", 0.1, 1000, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Compressor(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};
inline constexpr EffectParams kExpander{
    "Expander", 3, {{"thresholdDb", "dB", -150, 0, -50}, {"rate", "", 0, 1000, 4}, {"rmsTimeMs", "ms", 0.1, 1000, 100}},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return Expander(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};

// The filters' corner or centre frequency: the formulas break down at and above the Nyquist
// frequency. Steepness is Q in hundredths: below 0.05 the filter does nearly nothing, above 50
// a low- or high-pass rings at +34 dB.
inline constexpr ParamRange kFrequency{"frequencyHz", "Hz", 1, 0.49, 0.25, true};
inline constexpr ParamRange kSteepness{"steepness", "", 5, 5000, 100};
// Shelves: the gain what the callers' dB scales reach; the slope in hundredths, limited further
// to the steepest slope without overshoot for the gain.
inline constexpr ParamRange kShelfGain{"gainDb", "dB", -92, 92, 0};
inline constexpr ParamRange kShelfSlope{"steepness", "", 5, 1e6, 100};

#define SONVIA_FILTER(K, NAME)                                                                                   \
  inline constexpr EffectParams K{#NAME, 2, {kFrequency, kSteepness},                                             \
                                  [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) { \
                                    return NAME(in, out, p, F(v[0]), F(v[1]));                                \
                                  }};
SONVIA_FILTER(kNotch, Notch)
SONVIA_FILTER(kBandPass, BandPass)
SONVIA_FILTER(kLowPass, LowPass)
SONVIA_FILTER(kHighPass, HighPass)
#undef SONVIA_FILTER
inline constexpr EffectParams kLowShelf{
    "LowShelf", 3, {kFrequency, kShelfGain, kShelfSlope},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return LowShelf(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};
inline constexpr EffectParams kHighShelf{
    "HighShelf", 3, {kFrequency, kShelfGain, kShelfSlope},
    [](const RangeReader& in, RangeWriter& out, Progress& p, const double* v) {
      return HighShelf(in, out, p, F(v[0]), F(v[1]), F(v[2]));
    }};

// Curves: each point of the equalizer's twelve bands in dB, of an envelope as a linear
// multiplier (+60 dB at most; a non-number leaves its frames alone), of the FFT filter as a
// linear gain up to +92 dB (the curve editor's end; a non-number counts as 0).
inline constexpr ParamRange kEqualizerGain{"gainDb", "dB", -92, 92, 0};
inline constexpr ParamRange kEnvelopeGain{"gain", "", -1000, 1000, 1};
inline constexpr ParamRange kFftGain{"gain", "", 0, 39810, 0};

}  // namespace params

// Every effect that takes a list of values, in a fixed order.
const EffectParams* const* AllEffectParams(int* count);
// The effect with this key, or nullptr.
const EffectParams* FindEffectParams(std::string_view key);

}  // namespace audio::effects
