// Amplitude, order and generation effects on small fixtures.

#include <gtest/gtest.h>

#include <limits>

#include "platform/audio/effects/Effects.h"
#include "tests/audio/effects_fixture.h"

namespace fx = audio::effects;
using namespace effects_test;

namespace {

// The two channels hold different values and both signs, so swapped channels, a lost sign or a
// shifted frame shows up in a comparison.
const Signal kRamp = {{0.1f, -0.2f, 0.3f, -0.4f, 0.5f}, {0.05f, 0.0f, -0.05f, 0.1f, -0.1f}};

TEST(EffectsBasic, AmplifyScalesAndLimitsToFullScale) {
  struct Case {
    // Gain in percent, so 200 doubles a sample. At 400 the left 0.3 would become 1.2 and -0.4
    // would become -1.6, so 1.0 and -1.0 are expected, while the quieter right channel still
    // scales freely, 0.1 to 0.4.
    float percent;
    Signal expected;
  } cases[] = {
      {100, kRamp},
      {200, {{0.2f, -0.4f, 0.6f, -0.8f, 1.0f}, {0.1f, 0.0f, -0.1f, 0.2f, -0.2f}}},
      {0, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {400, {{0.4f, -0.8f, 1.0f, -1.0f, 1.0f}, {0.2f, 0.0f, -0.2f, 0.4f, -0.4f}}},
  };
  for (const auto& c : cases) {
    Result r = Apply(kRamp, 8000, [&](auto& in, auto& out, auto& p) { return fx::Amplify(in, out, p, c.percent); });
    // A failed status ends the test here, before the loops index into r.out.
    ASSERT_EQ(r.status, audio::kOk);
    for (size_t ch = 0; ch < 2; ++ch)
      for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(r.out[ch][i], c.expected[ch][i], 1e-6) << c.percent;
  }
}

TEST(EffectsBasic, FadeRampsLinearlyFromFirstToLastFrame) {
  // With an input of ones, each output sample equals the gain that was applied to it.
  Signal ones = {std::vector<float>(5, 1.0f)};
  struct Case {
    // Percentages at the two ends. Five frames have four steps between them, so 0 to 100 gives
    // 0.25 at frame 1 and reaches exactly 1.0 at frame 4. Dividing by the frame count instead
    // would give 0.2 and never reach the end value.
    float from, to;
    std::vector<float> expected;
  } cases[] = {
      {0, 100, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
      {100, 0, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}},
      {50, 50, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    Result r = Apply(ones, 8000, [&](auto& in, auto& out, auto& p) { return fx::Fade(in, out, p, c.from, c.to); });
    ASSERT_EQ(r.status, audio::kOk);
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(r.out[0][i], c.expected[i], 1e-6);
  }
}

// The last argument selects one gain for both channels (false) or a gain for each channel (true).
// Shared, the louder left channel sets it: 0.9 / 0.5 = 1.8, which lifts the right peak from 0.1 to
// 0.18. Separate, the right channel gets 0.9 / 0.1 = 9.
TEST(EffectsBasic, NormalizeTogetherOrEachChannel) {
  // Left peak 0.5, right peak 0.1.
  Result together = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::Normalize(in, out, p, 90, false); });
  Result leveled = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::Normalize(in, out, p, 90, true); });
  ASSERT_EQ(together.status, audio::kOk);
  ASSERT_EQ(leveled.status, audio::kOk);
  EXPECT_NEAR(Peak(together.out[0]), 0.9, 1e-6);
  EXPECT_NEAR(Peak(together.out[1]), 0.18, 1e-6);  // same gain keeps the balance
  EXPECT_NEAR(Peak(leveled.out[0]), 0.9, 1e-6);
  EXPECT_NEAR(Peak(leveled.out[1]), 0.9, 1e-6);
  // Frames 3 and 4 of the right channel are 0.1 and -0.1. Checking them one by one shows that the
  // sign survives the gain.
  EXPECT_NEAR(leveled.out[1][3], 0.9f, 1e-6);
  EXPECT_NEAR(leveled.out[1][4], -0.9f, 1e-6);
  // Silence stays silence.
  Result quiet = Apply({std::vector<float>(10, 0.0f)}, 8000, [](auto& in, auto& out, auto& p) { return fx::Normalize(in, out, p, 90, true); });
  // A zero peak gives no finite gain, and infinity times zero is NaN. NaN compares unequal to
  // everything, so the exact comparison would catch it.
  EXPECT_EQ(quiet.out[0], std::vector<float>(10, 0.0f));
}

TEST(EffectsBasic, InvertReverseSilenceAreExact) {
  Result inv = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::Invert(in, out, p); });
  Result rev = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::Reverse(in, out, p); });
  Result sil = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::Silence(in, out, p); });
  for (size_t ch = 0; ch < 2; ++ch) {
    for (size_t i = 0; i < 5; ++i) {
      // Exact comparison is right here, since negating a float flips only its sign and does no
      // rounding. The zero in the right channel may come back as -0.0, which compares equal to
      // 0.0.
      EXPECT_EQ(inv.out[ch][i], -kRamp[ch][i]);
      // Frame i takes its value from the mirrored frame, so frame 0 gets frame 4 and the middle
      // frame 2 stays where it is.
      EXPECT_EQ(rev.out[ch][i], kRamp[ch][4 - i]);
    }
    EXPECT_EQ(sil.out[ch], std::vector<float>(5, 0.0f));
  }
}

TEST(EffectsBasic, ReverseOfLongRangeCrossesChunks) {
  const int64_t n = 700001;
  std::vector<float> x(n);
  // A sawtooth with a period of 1000 frames, so a chunk written to the wrong place shows as a
  // wrong value unless it is off by a multiple of 1000.
  for (int64_t i = 0; i < n; ++i) x[i] = static_cast<float>(i % 1000) / 1000.0f;
  Result r = Apply({x}, 44100, [](auto& in, auto& out, auto& p) { return fx::Reverse(in, out, p); });
  ASSERT_EQ(static_cast<int64_t>(r.out[0].size()), n);
  // The step of 997 shares no factor with the period of 1000, so the roughly 700 frames checked
  // fall on different points of the sawtooth. ASSERT stops at the first mismatch instead of
  // printing hundreds.
  for (int64_t i = 0; i < n; i += 997) ASSERT_EQ(r.out[0][i], x[n - 1 - i]) << i;
}

TEST(EffectsBasic, InsertSilenceWritesSilenceBeforeTheRange) {
  // Two channels without frames still have to give two channels of output, each holding nothing
  // but the inserted silence.
  Result empty = Apply({{}, {}}, 8000, [](auto& in, auto& out, auto& p) { return fx::InsertSilence(in, out, p, 343); });
  ASSERT_EQ(empty.status, audio::kOk);
  EXPECT_EQ(empty.out[0].size(), 2744u);  // 343 ms at 8 kHz
  EXPECT_EQ(Peak(empty.out[1]), 0.0);
  Result before = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::InsertSilence(in, out, p, 1); });
  // 1 ms at 8 kHz is 8 frames, and with the 5 input frames that makes 13. The first input frame
  // therefore lands at index 8.
  ASSERT_EQ(before.out[0].size(), 13u);
  EXPECT_EQ(before.out[0][8], kRamp[0][0]);
  // A zero or negative duration inserts nothing, and the input comes through unchanged.
  for (int32_t ms : {0, -5}) {
    Result none = Apply(kRamp, 8000, [&](auto& in, auto& out, auto& p) { return fx::InsertSilence(in, out, p, ms); });
    EXPECT_EQ(none.out, kRamp);
  }
}

TEST(EffectsBasic, EnvelopeSpreadsTheCurveOverTheRange) {
  Signal ones = {std::vector<float>(5, 1.0f)};
  // n + 1 gains for n frames: the first frame takes the first gain, the last the last.
  Result r = Apply(ones, 8000, [](auto& in, auto& out, auto& p) {
    return fx::Envelope(in, out, p, {-1.0f, 0.0f, 0.5f, 0.0f, -0.5f, -1.0f});
  });
  ASSERT_EQ(r.status, audio::kOk);
  // Frame i reads the curve at position i * 5 / 4 and interpolates between the two neighbouring
  // gains. Frame 1 reads at 1.25, a quarter of the way from 0.0 to 0.5, which gives 0.125. Frame 3
  // reads at 3.75, between 0.0 and -0.5, which gives -0.375.
  const std::vector<float> expected = {-1.0f, 0.125f, 0.25f, -0.375f, -1.0f};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(r.out[0][i], expected[i], 1e-6) << i;
  Result none = Apply(ones, 8000, [](auto& in, auto& out, auto& p) { return fx::Envelope(in, out, p, {}); });
  // An empty curve is refused as an argument error, unlike the undefined gain below, which is
  // accepted and has no effect.
  EXPECT_EQ(none.status, audio::kInvalidArg);
  // The curve the envelope dialog builds for an empty selection (0 / 0 inside the sine) reaches
  // the whole document: it must leave the audio alone rather than silence it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Result undefined = Apply(ones, 8000, [&](auto& in, auto& out, auto& p) { return fx::Envelope(in, out, p, {nan}); });
  ASSERT_EQ(undefined.status, audio::kOk);
  EXPECT_EQ(undefined.out, ones);
}

TEST(EffectsBasic, AddNoiseHasTheRequestedRmsLevel) {
  const int rate = 44100;
  for (int type : {1, 2}) {
    for (float db : {-30.0f, -12.0f}) {
      // The input is silent, so the output is the noise alone and its RMS can be measured
      // directly. One second of samples keeps the random spread well inside the 0.2 dB tolerance.
      Result r = Apply({std::vector<float>(rate, 0.0f), std::vector<float>(rate, 0.0f)}, rate,
                     [&](auto& in, auto& out, auto& p) { return fx::AddNoise(in, out, p, db, type); });
      ASSERT_EQ(r.status, audio::kOk);
      EXPECT_NEAR(ToDb(Rms(r.out[0])), db, 0.2) << type;
      EXPECT_NEAR(ToDb(Rms(r.out[1])), db, 0.2) << type;
      EXPECT_NE(r.out[0], r.out[1]);  // independent per channel
    }
  }
  // Types 1 and 2 are accepted above; 3 lies just outside and must be refused.
  Result bad = Apply(kRamp, 8000, [](auto& in, auto& out, auto& p) { return fx::AddNoise(in, out, p, -30, 3); });
  EXPECT_EQ(bad.status, audio::kInvalidArg);
}

TEST(EffectsBasic, ProgressRisesToOneAndCancellationStops) {
  const Signal long_signal = {Sine(440, 44100, 600000)};
  // The same reader serves the full run and the cancelled ones, so the range must still be
  // readable from its start after an effect has stopped halfway.
  VectorReader r(long_signal, 44100);
  {
    VectorWriter w(1);
    RecordingProgress p;
    ASSERT_EQ(fx::Amplify(r, w, p, 50), audio::kOk);
    // With fewer than two reports the check for rising order below would pass without proving
    // anything.
    ASSERT_GE(p.fractions.size(), 2u);
    EXPECT_TRUE(std::is_sorted(p.fractions.begin(), p.fractions.end()));
    EXPECT_DOUBLE_EQ(p.fractions.back(), 1.0);
  }
  struct Case {
    const char* name;
    Effect fx;
  } cases[] = {
      {"Amplify", [](auto& in, auto& out, auto& p) { return fx::Amplify(in, out, p, 50); }},
      {"Normalize", [](auto& in, auto& out, auto& p) { return fx::Normalize(in, out, p, 50, false); }},
      {"LowPass", [](auto& in, auto& out, auto& p) { return fx::LowPass(in, out, p, 1000, 100); }},
      {"Flanger", [](auto& in, auto& out, auto& p) { return fx::Flanger(in, out, p, 10, 30, 10, 50, 5, 0); }},
      {"Compressor", [](auto& in, auto& out, auto& p) { return fx::Compressor(in, out, p, -20, 50, 10); }},
      {"Resample", [](auto& in, auto& out, auto& p) { return fx::Resample(in, out, p, 150); }},
      {"ChangeSpeed", [](auto& in, auto& out, auto& p) { return fx::ChangeSpeed(in, out, p, 120); }},
      {"FftFilter", [](auto& in, auto& out, auto& p) { return fx::FftFilter(in, out, p, std::vector<float>(512, 0.5f)); }},
      {"RemoveSilence", [](auto& in, auto& out, auto& p) { return fx::RemoveSilence(in, out, p, -40, 1, 10); }},
      {"Trim", [](auto& in, auto& out, auto& p) { return fx::Trim(in, out, p, -20, 100, 2); }},
  };
  for (const auto& c : cases) {
    VectorWriter w(1);
    RecordingProgress p(1);  // the second report asks to stop
    EXPECT_EQ(c.fx(r, w, p), audio::kCancelled) << c.name;
    // For an effect that keeps the length, fewer frames than the input means it stopped partway.
    // Resample at 150 would write 900000 frames if it ran to its end.
    EXPECT_LT(w.Frames(), 600000) << c.name;
  }
}

// A document that cannot take the result (a full disk) ends the effect with the writer's
// status; effects that work on several cores at once must not leave a core waiting.
TEST(EffectsBasic, WriterFailureEndsTheEffect) {
  // Fails from the first write on and ignores the samples, so an effect meets the error while most
  // of its input is still unprocessed.
  class FullWriter final : public audio::RangeWriter {
   public:
    audio::Status Write(const float* const*, int64_t) override { return audio::kOutOfMemory; }
  };
  const int rate = 8000;
  // 100 seconds in two channels leaves plenty of work outstanding when the first write fails.
  const Signal tone = {Sine(300, rate, rate * 100), Sine(500, rate, rate * 100)};
  VectorReader r(tone, rate);
  struct Case {
    const char* name;
    Effect fx;
  } cases[] = {
      {"Amplify", [](auto& in, auto& out, auto& p) { return fx::Amplify(in, out, p, 50); }},
      {"HighPass", [](auto& in, auto& out, auto& p) { return fx::HighPass(in, out, p, 100, 100); }},
      {"PitchShift", [](auto& in, auto& out, auto& p) { return fx::PitchShift(in, out, p, 120); }},
      {"ChangeSpeed", [](auto& in, auto& out, auto& p) { return fx::ChangeSpeed(in, out, p, 80); }},
      {"Resample", [](auto& in, auto& out, auto& p) { return fx::Resample(in, out, p, 50); }},
      {"FftFilter", [](auto& in, auto& out, auto& p) { return fx::FftFilter(in, out, p, std::vector<float>(512, 1.0f)); }},
      {"RemoveSilence", [](auto& in, auto& out, auto& p) { return fx::RemoveSilence(in, out, p, -40, 1, 10); }},
      {"InsertSilence", [](auto& in, auto& out, auto& p) { return fx::InsertSilence(in, out, p, 100); }},
  };
  for (const auto& c : cases) {
    FullWriter w;
    audio::NoProgress p;
    // The writer's own status must come back, not a general failure or kOk. An effect whose
    // threads wait for each other would hang here rather than fail the comparison.
    EXPECT_EQ(c.fx(r, w, p), audio::kOutOfMemory) << c.name;
  }
}

}  // namespace
