// Every effect with the end values its callers pass and with absurd script values: a clean
// status, finite samples within full scale, no crash.

#include <gtest/gtest.h>

#include <limits>

#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Effects.h"
#include "tests/audio/effects_fixture.h"

namespace fx = audio::effects;
using namespace effects_test;

namespace {

// At this rate Nyquist is 4000 Hz and one millisecond is 8 frames, so the 2000-frame signals below
// last a quarter of a second.
constexpr int kRate = 8000;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const float kMax = std::numeric_limits<float>::max();

// Two unlike channels peaking at 0.9, so a boost of about 1 dB already passes full scale and the
// peak limit in Check has something to catch. Frames 300 to 699 are zero in both channels at once:
// 50 ms of true silence between two loud parts.
Signal Fixture() {
  std::vector<float> l = Sine(440, kRate, 2000, 0.9), r = Sine(3000, kRate, 2000, 0.9);
  for (int i = 300; i < 700; ++i) l[i] = r[i] = 0.0f;  // a silent stretch
  return {l, r};
}

// Effect of one value v used for every numeric parameter.
struct Family {
  const char* name;
  // False where the output may be longer or shorter than the input; the frame count is compared
  // only when this is true.
  bool keepsLength;
  std::function<audio::Status(const audio::RangeReader&, audio::RangeWriter&, audio::Progress&, float)> fx;
};

// Five of these twelve, from 4000 up, lie at or above Nyquist at kRate, so each Equalizer run also
// covers bands the rate cannot hold.
const float kEqFreqs[12] = {31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000};

// Fade and Envelope get v with alternating signs, so a finite nonzero v makes their levels cross
// zero. The arguments that select a mode stay at fixed valid values (true for Normalize, 1 for
// AddNoise, 2 for Trim): a choice outside its range is refused, and v there would end the call
// before the numeric parameters were tried.
const Family kFamilies[] = {
    {"Amplify", true, [](auto& i, auto& o, auto& p, float v) { return fx::Amplify(i, o, p, v); }},
    {"Fade", true, [](auto& i, auto& o, auto& p, float v) { return fx::Fade(i, o, p, v, -v); }},
    {"Normalize", true, [](auto& i, auto& o, auto& p, float v) { return fx::Normalize(i, o, p, v, true); }},
    {"Flanger", true, [](auto& i, auto& o, auto& p, float v) { return fx::Flanger(i, o, p, v, v, v, v, v, v); }},
    {"Vibrato", true, [](auto& i, auto& o, auto& p, float v) { return fx::Vibrato(i, o, p, v, v, v); }},
    {"Chorus", true, [](auto& i, auto& o, auto& p, float v) { return fx::Chorus(i, o, p, v, v, v, v, v, v); }},
    {"Delay", true, [](auto& i, auto& o, auto& p, float v) { return fx::Delay(i, o, p, v, v, v); }},
    {"Envelope", true, [](auto& i, auto& o, auto& p, float v) { return fx::Envelope(i, o, p, {v, -v, v}); }},
    {"AddNoise", true, [](auto& i, auto& o, auto& p, float v) { return fx::AddNoise(i, o, p, v, 1); }},
    {"Compressor", true, [](auto& i, auto& o, auto& p, float v) { return fx::Compressor(i, o, p, v, v, v); }},
    {"Expander", true, [](auto& i, auto& o, auto& p, float v) { return fx::Expander(i, o, p, v, v, v); }},
    {"Notch", true, [](auto& i, auto& o, auto& p, float v) { return fx::Notch(i, o, p, v, v); }},
    {"BandPass", true, [](auto& i, auto& o, auto& p, float v) { return fx::BandPass(i, o, p, v, v); }},
    {"LowPass", true, [](auto& i, auto& o, auto& p, float v) { return fx::LowPass(i, o, p, v, v); }},
    {"HighPass", true, [](auto& i, auto& o, auto& p, float v) { return fx::HighPass(i, o, p, v, v); }},
    {"LowShelf", true, [](auto& i, auto& o, auto& p, float v) { return fx::LowShelf(i, o, p, v, v, v); }},
    {"HighShelf", true, [](auto& i, auto& o, auto& p, float v) { return fx::HighShelf(i, o, p, v, v, v); }},
    {"Equalizer", true, [](auto& i, auto& o, auto& p, float v) {
       float g[12], f[12];
       for (int k = 0; k < 12; ++k) {
         g[k] = v;
         // Odd bands take v as their frequency and even bands keep a normal one: for NaN the list
         // starts 31, NaN, 125, NaN. One call thus mixes usable and absurd bands.
         f[k] = k % 2 ? v : kEqFreqs[k];
       }
       return fx::Equalizer(i, o, p, g, f);
     }},
    {"FftFilter", true, [](auto& i, auto& o, auto& p, float v) { return fx::FftFilter(i, o, p, std::vector<float>(512, v)); }},
    {"ChangeSpeed", false, [](auto& i, auto& o, auto& p, float v) { return fx::ChangeSpeed(i, o, p, v); }},
    {"PitchShift", true, [](auto& i, auto& o, auto& p, float v) { return fx::PitchShift(i, o, p, v); }},
    {"Resample", false, [](auto& i, auto& o, auto& p, float v) { return fx::Resample(i, o, p, v); }},
    {"RemoveSilence", false, [](auto& i, auto& o, auto& p, float v) { return fx::RemoveSilence(i, o, p, v, v, v); }},
    {"Trim", false, [](auto& i, auto& o, auto& p, float v) { return fx::Trim(i, o, p, v, v, 2); }},
};

// A refusal with kInvalidArg is accepted, but whatever was written before it must still be finite
// and within full scale. A failed ASSERT returns from this function only, so the callers' loops go
// on to the next value.
void Check(const Family& f, const Signal& in, float v) {
  Result r = Apply(in, kRate, [&](auto& i, auto& o, auto& p) { return f.fx(i, o, p, v); });
  ASSERT_TRUE(r.status == audio::kOk || r.status == audio::kInvalidArg) << f.name << " " << v;
  // Must come before the peak check: Peak passes over NaN, because std::max keeps its first
  // argument when the comparison is false.
  ASSERT_TRUE(AllFinite(r.out)) << f.name << " " << v;
  for (const auto& ch : r.out) ASSERT_LE(Peak(ch), 1.0) << f.name << " " << v;
  if (r.status == audio::kOk && f.keepsLength) {
    ASSERT_EQ(r.out[0].size(), in[0].size()) << f.name << " " << v;
  }
}

TEST(EffectsExtremes, AbsurdValuesGiveFiniteSamplesWithinFullScale) {
  const Signal in = Fixture();
  // kMax overflows to infinity as soon as it is doubled. 1e-30f is not zero, so it passes a test
  // for zero, yet its square underflows to zero in single precision.
  const float values[] = {kNaN, kInf, -kInf, kMax, -kMax, 1e9f, -1e9f, 0.0f, -1.0f, 1e-30f};
  for (const auto& f : kFamilies) {
    for (float v : values) Check(f, in, v);
  }
}

TEST(EffectsExtremes, CallerRangeEndsWork) {
  const Signal in = Fixture();
  // The ends of what the menus, dialogs and tool box pass.
  for (float v : {1.0f, 2.0f, 20.0f, 50.0f, 100.0f, 200.0f, 360.0f, 500.0f, 10000.0f, -92.0f, -20.0f, 15.0f, 92.0f})
    for (const auto& f : kFamilies) Check(f, in, v);
  // Filters at the highest frequencies the toolbar formulas give and beyond Nyquist.
  for (float hz : {0.5f * kRate, 0.49f * kRate, static_cast<float>(kRate), 1.0f})
    for (float steep : {50.0f, 150.0f, 300.0f}) {
      // Steepness is Q times 100, so these are Q 0.5, 1.5 and 3. Unlike Check, this demands kOk: a
      // cut-off at or beyond Nyquist must be handled, not refused.
      Result r = Apply(in, kRate, [&](auto& i, auto& o, auto& p) { return fx::LowPass(i, o, p, hz, steep); });
      ASSERT_EQ(r.status, audio::kOk);
      ASSERT_TRUE(AllFinite(r.out));
    }
}

TEST(EffectsExtremes, EmptyAndSingleFrameRanges) {
  // Two channels without frames, not a signal without channels, so out[0] exists below.
  const Signal empty = {{}, {}};
  const Signal one = {{0.5f}, {-0.5f}};
  for (const auto& f : kFamilies) {
    for (float v : {100.0f, 50.0f}) {
      for (const Signal* in : {&empty, &one}) {
        Result r = Apply(*in, kRate, [&](auto& i, auto& o, auto& p) { return f.fx(i, o, p, v); });
        // Stricter than Check: a range with no frames or one frame is no reason to refuse.
        ASSERT_EQ(r.status, audio::kOk) << f.name;
        ASSERT_TRUE(AllFinite(r.out)) << f.name;
        if (f.keepsLength) {
          ASSERT_EQ(r.out[0].size(), (*in)[0].size()) << f.name;
        }
      }
    }
  }
  // These take no parameters, so they have no row in kFamilies. Their shared signature lets them
  // stand in one list.
  for (auto fx3 : {fx::Invert, fx::Reverse, fx::Silence}) {
    Result r = Apply(empty, kRate, fx3);
    EXPECT_EQ(r.status, audio::kOk);
    EXPECT_TRUE(r.out[0].empty());
  }
}

TEST(EffectsExtremes, InsertSilenceLengthIsBounded) {
  // One channel with no frames, so the output length is the inserted silence alone.
  const Signal in = {{}};
  struct Case {
    int32_t ms;
    size_t frames;
  } cases[] = {{std::numeric_limits<int32_t>::max(), 3600000}, {std::numeric_limits<int32_t>::min(), 0}, {10000, 10000}};
  for (const auto& c : cases) {
    Result r = Apply(in, 1000, [&](auto& i, auto& o, auto& p) { return fx::InsertSilence(i, o, p, c.ms); });
    ASSERT_EQ(r.status, audio::kOk);
    EXPECT_EQ(r.out[0].size(), c.frames) << c.ms;
  }
}

// Each described effect takes a value beyond its range as the range's end and a value that is
// not a number as the default: the output is the same sample for sample. A choice outside its
// range is refused.
TEST(EffectsExtremes, ValuesOutsideTheDescribedRangeActAsItsEnds) {
  Signal in = Fixture();
  // 800 frames still hold sound, the whole silent stretch and 100 frames of sound after it.
  for (auto& ch : in) ch.resize(800);
  int count = 0;
  const fx::EffectParams* const* all = fx::AllEffectParams(&count);
  // With an empty list the loop below would pass without testing anything.
  ASSERT_GT(count, 20);
  for (int e = 0; e < count; ++e) {
    const fx::EffectParams& d = *all[e];
    // Noise is drawn afresh on every call.
    if (std::string_view(d.key) == "AddNoise") continue;
    // Runs the effect with every parameter at its default except one, so a difference between two
    // runs comes from that parameter. Defaults kept as fractions of the rate are scaled first: 0.1
    // becomes 800 Hz. The array limits a record to six parameters.
    auto run = [&](int param, double value) {
      double v[6];
      for (int i = 0; i < d.count; ++i) v[i] = d[i].perRate ? d[i].def * kRate : d[i].def;
      v[param] = value;
      return Apply(in, kRate, [&](auto& i, auto& o, auto& p) { return d.call(i, o, p, v, nullptr); });
    };
    for (int i = 0; i < d.count; ++i) {
      const fx::ParamRange& r = d[i];
      const double hi = r.perRate ? r.max * kRate : r.max;
      const double def = r.perRate ? r.def * kRate : r.def;
      struct Case {
        double given, used;
      };
      // Adding the magnitude and 1 puts the value strictly beyond the end whatever its sign: a
      // minimum of -92 gives -185, a maximum of 200 gives 401, and 0 gives -1 or 1.
      const double below = r.min - 1 - std::fabs(r.min), above = hi + 1 + std::fabs(hi);
      // For a choice NaN is refused as well; it does not fall back to the default as it does for
      // other parameters.
      if (r.unit == std::string_view("choice")) {
        for (double v : {double(kNaN), below, above})
          EXPECT_EQ(run(i, v).status, audio::kInvalidArg) << d.key << " " << r.name << " " << v;
        continue;
      }
      std::vector<Case> cases = {{kNaN, def}};
      // An infinite end has nothing beyond it to try, and a truth value gets only the NaN case.
      if (std::isfinite(r.min) && r.unit != std::string_view("truth")) cases.push_back({below, r.min});
      if (std::isfinite(hi) && r.unit != std::string_view("truth")) cases.push_back({above, hi});
      for (const Case& c : cases) {
        const Result given = run(i, c.given), used = run(i, c.used);
        ASSERT_EQ(given.status, used.status) << d.key << " " << r.name << " " << c.given;
        // The calls take single precision, so an end such as 0.1 ms arrives a hair off.
        ASSERT_EQ(given.out.size(), used.out.size());
        double worst = 0;
        for (size_t ch = 0; ch < given.out.size(); ++ch) {
          ASSERT_EQ(given.out[ch].size(), used.out[ch].size()) << d.key << " " << r.name << " " << c.given;
          for (size_t k = 0; k < given.out[ch].size(); ++k)
            worst = std::max(worst, double(std::fabs(given.out[ch][k] - used.out[ch][k])));
        }
        // 1e-4 is 80 dB below full scale: room for the rounding of an end, not for a different
        // setting.
        EXPECT_LT(worst, 1e-4) << d.key << " " << r.name << " " << c.given;
      }
    }
  }
}

}  // namespace
