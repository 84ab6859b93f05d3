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
