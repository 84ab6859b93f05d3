// Picking a channel or a mono mix out of interleaved stereo blocks.
#include <gtest/gtest.h>

#include "platform/audio/ChannelSplitter.h"

namespace {

using V = std::vector<int16_t>;

TEST(ChannelSplitter, PicksAndMixesWholeFrames) {
  const audio::ChannelSplitter s;
  struct Case {
    const char* what;
    V in, left, right, mix;
  };
  // The mix is the frame's sum halved and rounded towards minus infinity: 1 and 2 give 1, -1 and
  // -2 give -2, and 32767 with -32768 gives -1. Two full-scale samples add up to 65534, so the sum
  // needs more than 16 bits.
  const Case cases[] = {
      {"empty", {}, {}, {}, {}},
      {"one frame", {100, -300}, {100}, {-300}, {-100}},
      {"full scale does not overflow", {32767, 32767, -32768, -32768, 32767, -32768},
       {32767, -32768, 32767}, {32767, -32768, -32768}, {32767, -32768, -1}},
      {"a half is rounded down", {1, 2, -1, -2}, {1, -1}, {2, -2}, {1, -2}},
      {"a trailing half frame is left out", {5, 6, 7}, {5}, {6}, {5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.LeftChannel(c.in), c.left) << c.what;
    EXPECT_EQ(s.RightChannel(c.in), c.right) << c.what;
    EXPECT_EQ(s.MixToMono(c.in), c.mix) << c.what;
  }
}

}  // namespace
