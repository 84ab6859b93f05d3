// Remove-silence and trim on fixtures with known quiet stretches.

#include <gtest/gtest.h>

#include "platform/audio/effects/Effects.h"
#include "tests/audio/effects_fixture.h"

namespace fx = audio::effects;
using namespace effects_test;

namespace {

constexpr int kRate = 1000;  // one frame per millisecond

// Sound (0.5) and quiet (0.001, -60 dB) stretches of the given lengths in frames, alternating,
// starting with quiet. The sound frames count up so that positions can be recognised.
Signal Pattern(const std::vector<int>& lengths) {
  std::vector<float> x;
  bool loud = false;
  for (int len : lengths) {
    for (int i = 0; i < len; ++i) x.push_back(loud ? 0.5f + 0.0001f * static_cast<float>(x.size()) : 0.001f);
    loud = !loud;
  }
  return {x, x};
}

TEST(EffectsSilence, RemoveSilenceDeletesLongQuietStretchesOnly) {
  struct Case {
    const char* name;
    std::vector<int> pattern;
    float attackMs, releaseMs;
    size_t expectedFrames;
  } cases[] = {
      // quiet 100, sound 50, quiet 30 (kept: shorter than release), sound 50, quiet 200.
      {"short pause kept", {100, 50, 30, 50, 200}, 1, 50, 130},
      {"short pause removed too", {100, 50, 30, 50, 200}, 1, 20, 100},
      // A 3-frame click inside a long quiet stretch counts as quiet with attack 5.
      {"click absorbed", {100, 3, 100, 40}, 5, 50, 40},
      {"click kept", {100, 3, 100, 40}, 1, 50, 43},
      {"nothing quiet", {0, 500}, 1, 10, 500},
  };
  for (const auto& c : cases) {
    Result r = Apply(Pattern(c.pattern), kRate,
                     [&](auto& i, auto& o, auto& p) { return fx::RemoveSilence(i, o, p, -40, c.attackMs, c.releaseMs); });
    ASSERT_EQ(r.status, audio::kOk) << c.name;
    EXPECT_EQ(r.out[0].size(), c.expectedFrames) << c.name;
    EXPECT_EQ(r.out[0], r.out[1]) << c.name;
  }
  // What stays is the sound itself, in order, faded in and out over a few frames at each
  // join so that the join does not click.
  const Signal in = Pattern({100, 50, 200, 50});
  Result r = Apply(in, kRate, [](auto& i, auto& o, auto& p) { return fx::RemoveSilence(i, o, p, -40, 1, 10); });
  ASSERT_EQ(r.out[0].size(), 100u);
  EXPECT_EQ(r.out[0][25], in[0][125]);
  EXPECT_EQ(r.out[0][75], in[0][375]);
  EXPECT_EQ(r.out[0][99], in[0][399]);  // the end of the range is no join
  EXPECT_LT(r.out[0][0], 0.5f * in[0][100]);    // faded in after a removed stretch
  EXPECT_LT(r.out[0][49], 0.5f * in[0][149]);   // faded out before the join
  EXPECT_LT(r.out[0][50], 0.5f * in[0][350]);   // and in after it
}

// Pieces of a test document: a tone (frequency, peak level) starting at a zero crossing,
// white noise (RMS level) or silence under a -60 dB hiss.
struct Piece {
  enum Kind { kTone, kNoise, kQuiet } kind;
  double ms;
  double freq = 0, levelDb = 0;
};

// Mono, or stereo with the sound in the right channel only (the left one stays silent).
Signal Build(const std::vector<Piece>& pieces, int rate, int channels) {
  std::vector<float> x;
  uint32_t seed = 12345;
  auto uniform = [&seed] {  // -1..1, the same on every machine
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / (1 << 23) - 1.0;
  };
  for (const Piece& p : pieces) {
    const int64_t n = std::llround(p.ms * rate / 1000.0);
    const double g = std::pow(10.0, p.levelDb / 20.0);
    for (int64_t i = 0; i < n; ++i) {
      double v = 0.001 * uniform();
      if (p.kind == Piece::kTone) v = g * std::sin(2 * M_PI * p.freq * static_cast<double>(i) / rate);
      if (p.kind == Piece::kNoise) v = g * std::sqrt(3.0) * uniform();
      x.push_back(static_cast<float>(v));
    }
  }
  if (channels == 1) return {x};
  return {std::vector<float>(x.size(), 0.0f), x};
}

// A tone is not silence, at any frequency the ear takes for a tone and any level above the
// threshold, whatever attack and release the dialog offers.
TEST(EffectsSilence, RemoveSilenceLeavesTonesWhole) {
  const struct {
    int rate, channels;
  } formats[] = {{8000, 1}, {44100, 2}};
  const struct {
    float attackMs, releaseMs;
  } times[] = {{1, 10}, {5, 10}, {200, 150}};
  for (const auto& f : formats)
    for (double freq : {50.0, 100.0, 440.0, 1000.0, 3000.0, 5000.0}) {
      if (freq >= f.rate / 2) continue;
      for (double levelDb : {-6.0, -20.0, -34.0}) {
        const Signal in = Build({{Piece::kTone, 1000, freq, levelDb}}, f.rate, f.channels);
        for (const auto& t : times) {
          Result r = Apply(in, f.rate, [&](auto& i, auto& o, auto& p) { return fx::RemoveSilence(i, o, p, -40, t.attackMs, t.releaseMs); });
          ASSERT_EQ(r.status, audio::kOk);
          EXPECT_TRUE(r.out == in) << freq << " Hz at " << levelDb << " dB, " << f.rate << " Hz, attack " << t.attackMs
                               << " release " << t.releaseMs << ": " << r.out[0].size() << " of " << in[0].size() << " frames left";
        }
      }
    }
}

// Real gaps go, noise stays. A removed stretch also takes the few samples of the neighbouring
// sound that lie below the threshold (a tone starts at a zero crossing; noise has quiet samples
// now and then): tolerance 1 ms, more than a -20 dB tone at 440 Hz or -20/-34 dB noise leaves.
TEST(EffectsSilence, RemoveSilenceTakesOutGapsOfKnownLength) {
  using P = Piece;
  const struct Case {
    const char* name;
    int rate, channels;
    std::vector<Piece> pieces;
    float attackMs, releaseMs;
    double removedMs;
  } cases[] = {
      {"gap between tones", 8000, 1, {{P::kTone, 500, 440, -6}, {P::kQuiet, 200}, {P::kTone, 500, 440, -6}}, 1, 10, 200},
      {"gap shorter than the release", 8000, 1, {{P::kTone, 500, 440, -6}, {P::kQuiet, 8}, {P::kTone, 500, 440, -6}}, 1, 10, 0},
      // A release below 10 ms is judged over 10 ms all the same.
      {"gap shorter than 10 ms, release 2 ms", 8000, 1, {{P::kTone, 500, 440, -6}, {P::kQuiet, 8}, {P::kTone, 500, 440, -6}}, 1, 2, 0},
      {"gap over 10 ms, release 0", 44100, 1, {{P::kTone, 500, 440, -6}, {P::kQuiet, 12}, {P::kTone, 500, 440, -6}}, 1, 0, 12},
      {"gap just over a long release", 44100, 2, {{P::kTone, 500, 440, -20}, {P::kQuiet, 60}, {P::kTone, 500, 440, -20}}, 1, 50, 60},
      {"quiet start and end", 44100, 1, {{P::kQuiet, 300}, {P::kTone, 400, 1000, -20}, {P::kQuiet, 300}}, 5, 10, 600},
      {"noise burst", 8000, 1, {{P::kQuiet, 400}, {P::kNoise, 300, 0, -20}, {P::kQuiet, 400}}, 1, 10, 800},
      {"soft noise burst", 44100, 2, {{P::kQuiet, 400}, {P::kNoise, 300, 0, -34}, {P::kQuiet, 400}, {P::kNoise, 30, 0, -34}}, 5, 10, 800},
      {"click inside a gap", 8000, 1, {{P::kQuiet, 200}, {P::kTone, 2, 1000, -6}, {P::kQuiet, 200}, {P::kTone, 300, 440, -6}}, 5, 10, 402},
      {"tone just over the threshold", 44100, 1, {{P::kTone, 2000, 50, -39}}, 5, 10, 0},
      {"tone just over the threshold, release 0", 44100, 1, {{P::kTone, 2000, 50, -39}}, 5, 0, 0},
  };
  for (const Case& c : cases) {
    const Signal in = Build(c.pieces, c.rate, c.channels);
    Result r = Apply(in, c.rate, [&](auto& i, auto& o, auto& p) { return fx::RemoveSilence(i, o, p, -40, c.attackMs, c.releaseMs); });
    ASSERT_EQ(r.status, audio::kOk) << c.name;
    const double removed = static_cast<double>(in[0].size() - r.out[0].size()) * 1000.0 / c.rate;
    EXPECT_GE(removed, c.removedMs - 1e-9) << c.name;
    EXPECT_LE(removed, c.removedMs + (c.removedMs > 0 ? 1.0 : 0.0)) << c.name;
    if (c.removedMs == 0) {
      EXPECT_TRUE(r.out == in) << c.name;
    }
  }
}

TEST(EffectsSilence, TrimRemovesQuietEndsKeepingAFadedLeadIn) {
  // quiet 300, sound 200, quiet 500.
  const Signal in = Pattern({300, 200, 500});
  struct Case {
    int side;
    float fadeMs;
    size_t expectedFrames;
    float firstSoundAt;  // index of input frame 300 in the output
  } cases[] = {
      {0, 100, 800, 100},   // left: 100 faded quiet frames, sound, all the quiet end
      {1, 100, 600, 300},   // right: all the quiet start, sound, 100 faded frames
      {2, 100, 400, 100},
      {2, 0, 200, 0},
      {2, 1000, 1000, 300},  // the fade is longer than the quiet parts
  };
  for (const auto& c : cases) {
    Result r = Apply(in, kRate, [&](auto& i, auto& o, auto& p) { return fx::Trim(i, o, p, -20, c.fadeMs, c.side); });
    ASSERT_EQ(r.status, audio::kOk) << c.side;
    ASSERT_EQ(r.out[0].size(), c.expectedFrames) << c.side << " " << c.fadeMs;
    const size_t s = static_cast<size_t>(c.firstSoundAt);
    EXPECT_EQ(r.out[0][s], in[0][300]) << c.side;
    EXPECT_EQ(r.out[0][s + 199], in[0][499]) << c.side;
  }
  // The kept lead-in rises from near zero.
  Result left = Apply(in, kRate, [](auto& i, auto& o, auto& p) { return fx::Trim(i, o, p, -20, 100, 0); });
  EXPECT_LT(left.out[0][0], 0.0001f);
  EXPECT_GT(left.out[0][99], 0.0009f);
  // Quiet throughout: nothing is left. A side other than 0..2 is refused.
  EXPECT_TRUE(Apply(Pattern({500}), kRate, [](auto& i, auto& o, auto& p) { return fx::Trim(i, o, p, -20, 100, 2); }).out[0].empty());
  for (int32_t side : {-1, 3})
    EXPECT_EQ(Apply(in, kRate, [&](auto& i, auto& o, auto& p) { return fx::Trim(i, o, p, -20, 100, side); }).status, audio::kInvalidArg);
}

}  // namespace
