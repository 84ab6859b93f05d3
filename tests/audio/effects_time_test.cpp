// Delay lines, dynamics, and the effects that change pitch, tempo or rate.

#include <gtest/gtest.h>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/Resampler.h"
#include "tests/audio/effects_fixture.h"

namespace fx = audio::effects;
using namespace effects_test;

namespace {

constexpr int kRate = 44100;

TEST(EffectsTime, DelayImpulseResponseHasDecayingEchoes) {
  // 120 ms at 10 kHz = 1200 frames; mix 50: dry 0.5, echoes 0.5 * 0.1^k.
  Result r = Apply({Impulse(5000)}, 10000, [](auto& i, auto& o, auto& p) { return fx::Delay(i, o, p, 120, 50, 10); });
  ASSERT_EQ(r.status, audio::kOk);
  ASSERT_EQ(r.out[0].size(), 5000u);
  EXPECT_NEAR(r.out[0][0], 0.5f, 1e-6);
  EXPECT_NEAR(r.out[0][1200], 0.5f, 1e-6);
  EXPECT_NEAR(r.out[0][2400], 0.05f, 1e-6);
  EXPECT_NEAR(r.out[0][3600], 0.005f, 1e-6);
  double rest = 0;
  for (size_t i = 1; i < 5000; ++i)
    if (i % 1200 != 0) rest += std::fabs(r.out[0][i]);
  EXPECT_EQ(rest, 0.0);
}

TEST(EffectsTime, FlangerImpulseResponseSitsWithinTheSweep) {
  // Longest delay 10 ms, sweeping down to 5 ms (depth 50 %), no feedback, mix 50.
  const int rate = 10000;
  Result r = Apply({Impulse(2000)}, rate, [](auto& i, auto& o, auto& p) { return fx::Flanger(i, o, p, 10, 50, 0, 50, 5, 0); });
  ASSERT_EQ(r.status, audio::kOk);
  EXPECT_NEAR(r.out[0][0], 0.5f, 1e-6);
  // At t = 0 the LFO starts at the longest delay: the echo lands at about 100 frames.
  double wetSum = 0, wetFirst = -1;
  for (size_t i = 1; i < 2000; ++i) {
    if (r.out[0][i] != 0.0f && wetFirst < 0) wetFirst = static_cast<double>(i);
    wetSum += r.out[0][i];
  }
  EXPECT_GE(wetFirst, 49.0);
  EXPECT_LE(wetFirst, 101.0);
  EXPECT_NEAR(wetSum, 0.5, 1e-3);  // linear interpolation keeps the echo's energy sum
}

TEST(EffectsTime, ModulatedDelaysKeepLengthAndLevel) {
  const Signal stereo = {Sine(440, kRate, kRate), Sine(440, kRate, kRate)};
  struct Case {
    const char* name;
    Effect fx;
  } cases[] = {
      {"Vibrato", [](auto& i, auto& o, auto& p) { return fx::Vibrato(i, o, p, 40, 3, 3); }},
      {"Chorus", [](auto& i, auto& o, auto& p) { return fx::Chorus(i, o, p, 50, 40, 2, 100, 100, 180); }},
      {"Flanger", [](auto& i, auto& o, auto& p) { return fx::Flanger(i, o, p, 50, 30, 10, 50, 5, 3); }},
  };
  for (const auto& c : cases) {
    Result r = Apply(stereo, kRate, c.fx);
    ASSERT_EQ(r.status, audio::kOk) << c.name;
    ASSERT_EQ(r.out[0].size(), static_cast<size_t>(kRate)) << c.name;
    EXPECT_GT(Rms(r.out[0], kRate / 2), 0.1) << c.name;
    EXPECT_LT(Peak(r.out[0]), 1.0) << c.name;
    EXPECT_NE(r.out[0], r.out[1]) << c.name;  // the channels' sweeps are out of phase
  }
  // Vibrato moves the pitch: the delay's slope changes the frequency by up to
  // 2 pi * 3 Hz * 2 ms = 3.8 %.
  Result v = Apply({Sine(1000, kRate, kRate)}, kRate, [](auto& i, auto& o, auto& p) { return fx::Vibrato(i, o, p, 40, 3, 0); });
  EXPECT_LT(AmplitudeAt(v.out[0], 1000, kRate, kRate / 2), 0.45);
}

TEST(EffectsTime, CompressorAndExpanderActOnTheRightSideOfTheThreshold) {
  // -6 dBFS sine (RMS -9 dB): above a -30 dB threshold, ratio 1 + 50/10 = 6.
  const Signal loud = {Sine(1000, kRate, kRate, 0.5)};
  Result c = Apply(loud, kRate, [](auto& i, auto& o, auto& p) { return fx::Compressor(i, o, p, -30, 50, 10); });
  const double inDb = ToDb(Rms(loud[0], kRate / 2));
  const double outDb = ToDb(Rms(c.out[0], kRate / 2));
  EXPECT_NEAR(outDb, -30 + (inDb + 30) / 6.0, 0.5);
  // The expander leaves a level above its threshold alone...
  Result e = Apply(loud, kRate, [](auto& i, auto& o, auto& p) { return fx::Expander(i, o, p, -50, 4, 10); });
  EXPECT_NEAR(ToDb(Rms(e.out[0], kRate / 2)), inDb, 0.1);
  // ... and pushes a quieter one down: -40 dB RMS, threshold -30, ratio 1.4: -44 dB.
  const Signal quiet = {Sine(1000, kRate, kRate, 0.01 * std::sqrt(2.0))};
  Result q = Apply(quiet, kRate, [](auto& i, auto& o, auto& p) { return fx::Expander(i, o, p, -30, 4, 10); });
  EXPECT_NEAR(ToDb(Rms(q.out[0], kRate / 2)), -44.0, 0.5);
}

TEST(EffectsTime, SpeedPitchAndResampleChangeLengthOrFrequencyByTheirFactor) {
  const int64_t n = kRate * 2;
  const Signal tone = {Sine(500, kRate, n), Sine(500, kRate, n)};
  struct Case {
    const char* name;
    Effect fx;
    double lengthFactor;
    double frequencyFactor;
  } cases[] = {
      {"ChangeSpeed 80", [](auto& i, auto& o, auto& p) { return fx::ChangeSpeed(i, o, p, 80); }, 1.25, 1.0},
      {"ChangeSpeed 120", [](auto& i, auto& o, auto& p) { return fx::ChangeSpeed(i, o, p, 120); }, 1.0 / 1.2, 1.0},
      {"PitchShift 150", [](auto& i, auto& o, auto& p) { return fx::PitchShift(i, o, p, 150); }, 1.0, 1.5},
      {"PitchShift 80", [](auto& i, auto& o, auto& p) { return fx::PitchShift(i, o, p, 80); }, 1.0, 0.8},
      {"Resample 200", [](auto& i, auto& o, auto& p) { return fx::Resample(i, o, p, 200); }, 2.0, 0.5},
      {"Resample 50", [](auto& i, auto& o, auto& p) { return fx::Resample(i, o, p, 50); }, 0.5, 2.0},
  };
  for (const auto& c : cases) {
    Result r = Apply(tone, kRate, c.fx);
    ASSERT_EQ(r.status, audio::kOk) << c.name;
    EXPECT_EQ(static_cast<int64_t>(r.out[0].size()), std::llround(n * c.lengthFactor)) << c.name;
    const double f = 500 * c.frequencyFactor;
    const double found = DominantFrequency(r.out[0], kRate, f - 40, f + 40);
    EXPECT_NEAR(found, f, 3.0) << c.name;
    // The tone keeps its level (0.5) within a decibel.
    const size_t size = r.out[0].size();
    EXPECT_NEAR(ToDb(AmplitudeAt(r.out[0], found, kRate, size / 4, size * 3 / 4) / 0.5), 0.0, 1.0) << c.name;
  }
}

TEST(EffectsTime, LongStretchJoinsSegmentsWithoutGaps) {
  // Long enough for several segments; the level must not dip where they are joined.
  const int rate = 8000;
  const int64_t n = rate * 100;
  Result r = Apply({Sine(300, rate, n, 0.5)}, rate, [](auto& i, auto& o, auto& p) { return fx::PitchShift(i, o, p, 120); });
  ASSERT_EQ(r.status, audio::kOk);
  ASSERT_EQ(static_cast<int64_t>(r.out[0].size()), n);
  for (int64_t at = rate; at + rate / 10 < n - rate; at += rate / 10)
    EXPECT_GT(Rms(r.out[0], at, at + rate / 10), 0.3) << at;
}

TEST(EffectsTime, StretchedSweepKeepsItsLevelWhereSegmentsJoin) {
  // A sweep makes two stretchers disagree in phase, so a plain crossfade between segments
  // cancels part of the sound at every join. The segmented result must keep the level of a
  // single stretcher through the whole range, joins included, and the exact length. (The
  // sweep spans half an octave: wide fast glides make the stretcher itself waver by a few dB
  // now and then, wherever it starts.)
  struct Case {
    const char* name;
    int rate;
    double timeRatio, pitchScale;
  } cases[] = {{"tempo 80", 44100, 1.25, 1.0},
               {"tempo 125", 44100, 0.8, 1.0},
               {"pitch 150", 44100, 1.0, 1.5},
               {"tempo 80 at 8 kHz", 8000, 1.25, 1.0},
               {"pitch 70 at 8 kHz", 8000, 1.0, 0.7}};
  for (const auto& c : cases) {
    const int rate = c.rate;
    const int64_t n = rate * 40;
    std::vector<float> sweep(static_cast<size_t>(n));
    // Around 1 kHz at 44.1 kHz, the same place in the band at other rates.
    const double f0 = 1000.0 * rate / 44100, f1 = 1.5 * f0, k = std::log(f1 / f0) / static_cast<double>(n);
    for (int64_t i = 0; i < n; ++i)
      sweep[static_cast<size_t>(i)] =
          static_cast<float>(0.5 * std::sin(2 * M_PI * f0 / rate * (std::exp(k * i) - 1) / k));
    auto run = [&](double segmentSeconds) {
      return Apply({sweep}, rate, [&](auto& i, auto& o, auto& p) {
        return fx::detail::StretchInSegments(i, o, p, c.timeRatio, c.pitchScale, segmentSeconds);
      });
    };
    const Result whole = run(1e9), cut = run(5.0);
    ASSERT_EQ(whole.status, audio::kOk) << c.name;
    ASSERT_EQ(cut.status, audio::kOk) << c.name;
    const size_t len = static_cast<size_t>(std::llround(n * c.timeRatio));
    ASSERT_EQ(cut.out[0].size(), len) << c.name;
    ASSERT_EQ(whole.out[0].size(), len) << c.name;
    const size_t win = rate / 50;  // 20 ms
    double worst = 0;
    size_t worstAt = 0;
    for (size_t at = rate / 2; at + win < len - rate / 2; at += win / 2) {
      const double diff =
          std::fabs(ToDb(Rms(cut.out[0], at, at + win)) - ToDb(Rms(whole.out[0], at, at + win)));
      if (diff > worst) {
        worst = diff;
        worstAt = at;
      }
    }
    EXPECT_LT(worst, 0.5) << c.name << " at frame " << worstAt;
  }
}

// Level of everything in x[from, to) but the tone at freq, in dB below the tone: the tone is
// the least-squares fit of a sine and a cosine at freq, the rest is what it leaves.
double SpuriousDb(const std::vector<float>& x, double freq, int rate, size_t from, size_t to) {
  double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
  for (size_t i = from; i < to; ++i) {
    const double a = 2 * M_PI * freq * static_cast<double>(i) / rate, s = std::sin(a), c = std::cos(a);
    ss += s * s, sc += s * c, cc += c * c, xs += x[i] * s, xc += x[i] * c;
  }
  const double det = ss * cc - sc * sc, ks = (xs * cc - xc * sc) / det, kc = (xc * ss - xs * sc) / det;
  double tone = 0, rest = 0;
  for (size_t i = from; i < to; ++i) {
    const double a = 2 * M_PI * freq * static_cast<double>(i) / rate;
    const double fit = ks * std::sin(a) + kc * std::cos(a);
    tone += fit * fit;
    rest += (x[i] - fit) * (x[i] - fit);
  }
  return 10 * std::log10(std::max(rest, 1e-30) / std::max(tone, 1e-30));
}

// Width in milliseconds of the stretch of x around its loudest point within [from, to) whose
// short-term (1 ms) level stays within 20 dB of that peak.
double PeakWidthMs(const std::vector<float>& x, int rate, size_t from, size_t to) {
  const size_t win = static_cast<size_t>(rate / 1000), hop = std::max<size_t>(1, win / 4);
  std::vector<double> level;
  for (size_t at = from; at + win <= to; at += hop) level.push_back(Rms(x, at, at + win));
  const size_t top = static_cast<size_t>(std::max_element(level.begin(), level.end()) - level.begin());
  size_t lo = top, hi = top;
  while (lo > 0 && level[lo - 1] >= level[top] * 0.1) --lo;
  while (hi + 1 < level.size() && level[hi + 1] >= level[top] * 0.1) ++hi;
  return static_cast<double>((hi - lo) * hop) * 1000.0 / rate;
}

TEST(EffectsTime, StretchKeepsTonesPureClicksSharpAndStereoBalanced) {
  // What a stretcher must not do to simple sounds: smear a steady tone into a warble (energy
  // beside the tone), blur a click over tens of milliseconds, or move a panned tone across.
  const int64_t n = kRate * 3;
  struct Case {
    const char* name;
    Effect fx;
    double lengthFactor, frequencyFactor;
  } cases[] = {
      {"ChangeSpeed 80", [](auto& i, auto& o, auto& p) { return fx::ChangeSpeed(i, o, p, 80); }, 1.25, 1.0},
      {"ChangeSpeed 125", [](auto& i, auto& o, auto& p) { return fx::ChangeSpeed(i, o, p, 125); }, 0.8, 1.0},
      {"PitchShift 150", [](auto& i, auto& o, auto& p) { return fx::PitchShift(i, o, p, 150); }, 1.0, 1.5},
  };
  for (const auto& c : cases) {
    for (double f : {100.0, 1000.0, 8000.0}) {
      // Left at -6 dBFS, right 6 dB lower.
      Result r = Apply({Sine(f, kRate, n, 0.5), Sine(f, kRate, n, 0.25)}, kRate, c.fx);
      ASSERT_EQ(r.status, audio::kOk) << c.name;
      const size_t size = r.out[0].size(), from = size / 4, to = size * 3 / 4;
      const double g = f * c.frequencyFactor;
      EXPECT_LT(SpuriousDb(r.out[0], g, kRate, from, to), -40.0) << c.name << " at " << f << " Hz";
      EXPECT_LT(SpuriousDb(r.out[1], g, kRate, from, to), -40.0) << c.name << " at " << f << " Hz";
      EXPECT_NEAR(ToDb(Rms(r.out[0], from, to) / Rms(r.out[1], from, to)), ToDb(2.0), 0.5)
          << c.name << " at " << f << " Hz";
    }
    // A click every half second stays a click.
    std::vector<float> clicks(static_cast<size_t>(n), 0.0f);
    for (int64_t at = kRate / 2; at < n - kRate / 4; at += kRate / 2) clicks[static_cast<size_t>(at)] = 0.9f;
    Result r = Apply({clicks}, kRate, c.fx);
    ASSERT_EQ(r.status, audio::kOk) << c.name;
    for (int64_t at = kRate / 2; at < n - kRate / 4; at += kRate / 2) {
      const auto centre = static_cast<size_t>(std::llround(at * c.lengthFactor));
      EXPECT_LT(PeakWidthMs(r.out[0], kRate, centre - kRate / 10, centre + kRate / 10), 10.0)
          << c.name << " click at " << at;
    }
  }
}

TEST(EffectsTime, ConvertSampleTypeMapsRateAndChannels) {
  const Signal stereo = {Sine(1000, kRate, kRate, 0.4), Sine(1000, kRate, kRate, 0.2)};
  Result mono = Apply(stereo, kRate, [](auto& i, auto& o, auto& p) { return fx::ConvertSampleType(i, o, p, 8000, 1); }, 1);
  ASSERT_EQ(mono.status, audio::kOk);
  ASSERT_EQ(mono.out.size(), 1u);
  EXPECT_EQ(mono.out[0].size(), 8000u);
  EXPECT_NEAR(AmplitudeAt(mono.out[0], 1000, 8000, 2000, 6000), 0.3, 0.01);
  Result up = Apply({Sine(1000, 8000, 8000, 0.4)}, 8000, [](auto& i, auto& o, auto& p) { return fx::ConvertSampleType(i, o, p, 48000, 2); }, 2);
  ASSERT_EQ(up.status, audio::kOk);
  EXPECT_EQ(up.out[1].size(), 48000u);
  EXPECT_EQ(up.out[0], up.out[1]);
  EXPECT_NEAR(AmplitudeAt(up.out[0], 1000, 48000, 12000, 36000), 0.4, 0.01);
  for (int32_t rate : {0, -8000, 999, 1000000})
    EXPECT_EQ(Apply(stereo, kRate, [&](auto& i, auto& o, auto& p) { return fx::ConvertSampleType(i, o, p, rate, 2); }).status, audio::kInvalidArg);
  for (int32_t ch : {0, -1, 9})
    EXPECT_EQ(Apply(stereo, kRate, [&](auto& i, auto& o, auto& p) { return fx::ConvertSampleType(i, o, p, 8000, ch); }).status, audio::kInvalidArg);
}

TEST(EffectsTime, ResamplerStreamsInPieces) {
  fx::Resampler rs(1, 44100, 48000);
  ASSERT_TRUE(rs.Valid());
  const std::vector<float> x = Sine(1000, 44100, 44100, 0.5);
  std::vector<std::vector<float>> out;
  for (size_t pos = 0; pos < x.size(); pos += 1000) {
    const float* p = x.data() + pos;
    ASSERT_EQ(rs.Process(&p, std::min<size_t>(1000, x.size() - pos), out), audio::kOk);
  }
  ASSERT_EQ(rs.Flush(out), audio::kOk);
  EXPECT_NEAR(static_cast<double>(out[0].size()), 48000.0, 2.0);
  EXPECT_NEAR(AmplitudeAt(out[0], 1000, 48000, 12000, 36000), 0.5, 0.01);
  EXPECT_FALSE(fx::Resampler(1, 0, 48000).Valid());
}

}  // namespace
