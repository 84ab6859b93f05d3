#pragma once
// What the effects make of their values, written down once: each effect's key, its
// parameters with the range the effect uses, the value a non-number counts as and the unit,
// and the call that runs it with a list of values. The effects clamp their values through
// these ranges; the editing commands, the tool box and its script files read the same ones.
// The record is the one binding of an effect's values to its function: the editor control's
// member of the effect's name is made from the list below and runs the record's call, and the
// windows run effects by the record's key.
//
// Callers (menus, dialogs, the tool box, script files) may pass any value: a value outside
// a range is taken as its nearest end, a value that is not a number (NaN, infinity) as the
// parameter's default. Each range says why it ends where it does. What the values mean is
// written beside the functions in Effects.h.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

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

// How an effect's output takes the place of its range in a document.
enum class EffectSpan {
  Selection,  // the selection of the active channels
  Cursor,     // inserted at the cursor (the range is empty)
  Stretch,    // every channel; what lies inside the range keeps its place in the material
  Cut,        // every channel; what pointed into a removed stretch moves to the join
};

// Runs an effect with its values (at least the record's count of them); `cuts`, where the
// effect leaves stretches out, receives them (nullptr: not wanted).
using EffectCall = Status (*)(const RangeReader& in, RangeWriter& out, Progress& progress, const double* values,
                              Cuts* cuts);

struct EffectParams {
  const char* key;  // the engine's name of the effect ("Amplify", "Notch")
  EffectSpan span;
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

namespace detail {

// A value of a list as the type an effect's function takes: a whole number is cut toward 0
// and kept within 32 bits, a non-number is -1 (a choice refuses both); a truth value is any
// value but 0.
template <class T>
T ValueAs(double v) {
  if constexpr (std::is_same_v<T, bool>) {
    return v != 0;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    if (!std::isfinite(v)) return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN : -1);
    return v >= 2147483647.0 ? INT32_MAX : (v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v));
  } else {
    static_assert(std::is_same_v<T, float>, "an effect takes single precision, whole numbers and truth values");
    return static_cast<float>(v);
  }
}

// The call of a record, made from the effect's function: value i of the list becomes its
// argument i; a trailing Cuts* receives the cuts.
template <auto Function>
struct Binding;
template <class... A, Status (*Function)(const RangeReader&, RangeWriter&, Progress&, A...)>
struct Binding<Function> {
  // The types of the values, without the cuts.
  using Values = decltype(std::tuple_cat(
      std::declval<std::conditional_t<std::is_same_v<A, Cuts*>, std::tuple<>, std::tuple<A>>>()...));
  static constexpr int kValues = static_cast<int>(std::tuple_size_v<Values>);

  static Status Call(const RangeReader& in, RangeWriter& out, Progress& progress, const double* values, Cuts* cuts) {
    return Expand(in, out, progress, values, cuts, std::index_sequence_for<A...>{});
  }

 private:
  template <size_t... I>
  static Status Expand(const RangeReader& in, RangeWriter& out, Progress& progress,
                       [[maybe_unused]] const double* values, [[maybe_unused]] Cuts* cuts, std::index_sequence<I...>) {
    return Function(in, out, progress, Argument<A>(values, I, cuts)...);
  }
  template <class T>
  static T Argument(const double* values, size_t i, Cuts* cuts) {
    if constexpr (std::is_same_v<T, Cuts*>)
      return cuts;
    else
      return ValueAs<T>(values[i]);
  }
};

}  // namespace detail

// The record of the effect that `Function` computes: one range per value the function takes.
template <auto Function>
consteval EffectParams Record(const char* key, EffectSpan span, std::initializer_list<ParamRange> ranges = {}) {
  using B = detail::Binding<Function>;
  if (static_cast<int>(ranges.size()) != B::kValues) throw "an effect record gives one range per value of its function";
  EffectParams e{key, span, B::kValues, {}, &B::Call};
  int i = 0;
  for (const ParamRange& r : ranges) e.params[i++] = r;
  return e;
}

namespace params {

// A negative gain would be a polarity change (that is Invert); +80 dB is more than any
// material needs.
inline constexpr EffectParams kAmplify =
    Record<&Amplify>("Amplify", EffectSpan::Selection, {{"percent", "%", 0, 10000, 100}});
// A fade is not a booster, but a ramp up to +20 dB is allowed.
inline constexpr EffectParams kFade = Record<&Fade>(
    "Fade", EffectSpan::Selection, {{"fromPercent", "%", 0, 1000, 100}, {"toPercent", "%", 0, 1000, 100}});
// Above full scale would only clip.
inline constexpr EffectParams kNormalize = Record<&Normalize>(
    "Normalize", EffectSpan::Selection, {{"percent", "%", 0, 100, 100}, {"leveling", "truth", 0, 1, 0}});
inline constexpr EffectParams kInvert = Record<&Invert>("Invert", EffectSpan::Selection);
inline constexpr EffectParams kReverse = Record<&Reverse>("Reverse", EffectSpan::Selection);
inline constexpr EffectParams kSilence = Record<&Silence>("Silence", EffectSpan::Selection);
// One hour per call keeps a mistyped script value from filling the disk.
inline constexpr EffectParams kInsertSilence =
    Record<&InsertSilence>("InsertSilence", EffectSpan::Cursor, {{"lengthMs", "ms", 0, 3600000, 0}});
// delayRate: beyond 20 ms a flanger turns into an echo. feedbackGain: 100 % would ring for
// ever and build up. sweepDepth: a delay cannot go below 0. sweepRate in tenths of a hertz:
// faster is a vibrato-like warble, not a sweep. sweepPhase: any value, taken modulo 2 pi.
inline constexpr EffectParams kFlanger = Record<&Flanger>("Flanger", EffectSpan::Selection,
                                                          {{"delayRate", "ms", 0, 20, 10},
                                                           {"mixDepth", "%", 0, 100, 30},
                                                           {"feedbackGain", "%", 0, 95, 10},
                                                           {"sweepDepth", "%", 0, 100, 50},
                                                           {"sweepRate", "0.1 Hz", 0, 100, 5},
                                                           {"sweepPhase", "rad", -INFINITY, INFINITY, 0}});
// sweepDepth in % of 10 ms: 100 % swings the pitch by about +-9 % at 3 Hz, more is a siren.
// sweepFrequency: above 20 Hz it is heard as a rough tone, not a vibrato.
inline constexpr EffectParams kVibrato = Record<&Vibrato>("Vibrato", EffectSpan::Selection,
                                                          {{"sweepDepth", "%", 0, 100, 40},
                                                           {"sweepFrequency", "Hz", 0, 20, 3},
                                                           {"sweepPhase", "rad", -INFINITY, INFINITY, 0}});
// delayRate 0..100 spans the centre delays of a chorus (5..30 ms); sweepDepth in % of 3 ms:
// a wider swing detunes the voice audibly; sweepRate in hundredths of a hertz (0..1 Hz).
inline constexpr EffectParams kChorus = Record<&Chorus>("Chorus", EffectSpan::Selection,
                                                        {{"delayRate", "", 0, 100, 50},
                                                         {"mixDepth", "%", 0, 100, 40},
                                                         {"feedbackGain", "%", 0, 95, 2},
                                                         {"sweepDepth", "%", 0, 100, 100},
                                                         {"sweepRate", "0.01 Hz", 0, 100, 100},
                                                         {"sweepPhase", "deg", -INFINITY, INFINITY, 0}});
// delayTime: the delay line stays below a megabyte per channel at 96 kHz; feedbackGain:
// 100 % would never die away.
inline constexpr EffectParams kDelay = Record<&Delay>(
    "Delay", EffectSpan::Selection,
    {{"delayTime", "ms", 1, 10000, 120}, {"mixDepth", "%", 0, 100, 50}, {"feedbackGain", "%", 0, 95, 10}});
// A tenfold stretch either way is already far beyond what a stretcher does cleanly.
inline constexpr EffectParams kChangeSpeed =
    Record<&ChangeSpeed>("ChangeSpeed", EffectSpan::Stretch, {{"percent", "%", 10, 1000, 100}});
// Three octaves either way.
inline constexpr EffectParams kPitchShift =
    Record<&PitchShift>("PitchShift", EffectSpan::Selection, {{"percent", "%", 12.5, 800, 100}});
// At most ten times as long.
inline constexpr EffectParams kResample =
    Record<&Resample>("Resample", EffectSpan::Stretch, {{"percent", "%", 1, 1000, 100}});
// Below -150 dB the noise is below even 24-bit resolution, above 0 it would only clip. Type 1
// Gaussian, 2 white; other types are refused.
inline constexpr EffectParams kAddNoise = Record<&AddNoise>(
    "AddNoise", EffectSpan::Selection, {{"levelDb", "dB", -150, 0, -30}, {"type", "choice", 1, 2, 1}});
// The threshold as AddNoise's level; a minute for attack or release is far beyond what the
// dialog offers and keeps the scan's memory bounded.
inline constexpr EffectParams kRemoveSilence = Record<&RemoveSilence>(
    "RemoveSilence", EffectSpan::Cut,
    {{"thresholdDb", "dB", -150, 0, -40}, {"attackMs", "ms", 0, 60000, 1}, {"releaseMs", "ms", 0, 60000, 10}});
// side 0 start, 1 end, 2 both; other sides are refused.
inline constexpr EffectParams kTrim = Record<&Trim>(
    "Trim", EffectSpan::Cut,
    {{"amplitudeDb", "dB", -150, 0, -20}, {"fadeTime", "ms", 0, 10000, 100}, {"side", "choice", 0, 2, 2}});
// rmsTime: shorter follows single waveform cycles (distortion), longer no longer reacts.
// rate: ratio = 1 + rate / 10, 1:1 to 101:1.
inline constexpr EffectParams kCompressor = Record<&Compressor>(
    "Compressor", EffectSpan::Selection,
    {{"thresholdDb", "dB", -150, 0, -40}, {"rate", "", 0, 1000, 50}, {"rmsTimeMs", "ms", 0.1, 1000, 100}});
inline constexpr EffectParams kExpander = Record<&Expander>(
    "Expander", EffectSpan::Selection,
    {{"thresholdDb", "dB", -150, 0, -50}, {"rate", "", 0, 1000, 4}, {"rmsTimeMs", "ms", 0.1, 1000, 100}});

// The filters' corner or centre frequency: the formulas break down at and above the Nyquist
// frequency. Steepness is Q in hundredths: below 0.05 the filter does nearly nothing, above 50
// a low- or high-pass rings at +34 dB.
inline constexpr ParamRange kFrequency{"frequencyHz", "Hz", 1, 0.49, 0.25, true};
inline constexpr ParamRange kSteepness{"steepness", "", 5, 5000, 100};
// Shelves: the gain what the callers' dB scales reach; the slope in hundredths, limited further
// to the steepest slope without overshoot for the gain.
inline constexpr ParamRange kShelfGain{"gainDb", "dB", -92, 92, 0};
inline constexpr ParamRange kShelfSlope{"steepness", "", 5, 1e6, 100};

inline constexpr EffectParams kNotch = Record<&Notch>("Notch", EffectSpan::Selection, {kFrequency, kSteepness});
inline constexpr EffectParams kBandPass =
    Record<&BandPass>("BandPass", EffectSpan::Selection, {kFrequency, kSteepness});
inline constexpr EffectParams kLowPass = Record<&LowPass>("LowPass", EffectSpan::Selection, {kFrequency, kSteepness});
inline constexpr EffectParams kHighPass =
    Record<&HighPass>("HighPass", EffectSpan::Selection, {kFrequency, kSteepness});
inline constexpr EffectParams kLowShelf =
    Record<&LowShelf>("LowShelf", EffectSpan::Selection, {kFrequency, kShelfGain, kShelfSlope});
inline constexpr EffectParams kHighShelf =
    Record<&HighShelf>("HighShelf", EffectSpan::Selection, {kFrequency, kShelfGain, kShelfSlope});

// Every record above, as X(name, the types of its values in order). The record is
// params::k<name>, its function <name> (Effects.h); the editor control's member <name> (in
// platform/ui/EditorEffects.h) takes the values with these types and runs the record.
#define SONVIA_EFFECTS(X)                              \
  X(Amplify, float)                                    \
  X(Fade, float, float)                                \
  X(Normalize, float, bool)                            \
  X(Invert)                                            \
  X(Reverse)                                           \
  X(Silence)                                           \
  X(InsertSilence, int32_t)                            \
  X(Flanger, float, float, float, float, float, float) \
  X(Vibrato, float, float, float)                      \
  X(Chorus, float, float, float, float, float, float)  \
  X(Delay, float, float, float)                        \
  X(ChangeSpeed, float)                                \
  X(PitchShift, float)                                 \
  X(Resample, float)                                   \
  X(AddNoise, float, int32_t)                          \
  X(RemoveSilence, float, float, float)                \
  X(Trim, float, float, int32_t)                       \
  X(Compressor, float, float, float)                   \
  X(Expander, float, float, float)                     \
  X(Notch, float, float)                               \
  X(BandPass, float, float)                            \
  X(LowPass, float, float)                             \
  X(HighPass, float, float)                            \
  X(LowShelf, float, float, float)                     \
  X(HighShelf, float, float, float)

// Whether the list above holds a record of this key: a record left off it has no member, no
// run by a list of values and no entry in AllEffectParams, and nothing finds it by its key.
constexpr bool Listed(std::string_view key) {
#define SONVIA_LISTED(NAME, ...) || key == #NAME
  return false SONVIA_EFFECTS(SONVIA_LISTED);
#undef SONVIA_LISTED
}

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
