// Graphic equalizer: gains, scale, user moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Equalizer2.h"
#include "tests/ui/controls_util.h"

using namespace controls_test;

namespace {

class Equalizer2Test : public ::testing::Test {
 protected:
  void SetUp() override { eq.resize(359, 90); }  // 5385 x 1350 twips
  ui::Equalizer2 eq;
};

TEST_F(Equalizer2Test, StartsFlatOnATwentyDbScale) {
  EXPECT_EQ(eq.RangeMax(), 20);
  EXPECT_EQ(eq.RangeMin(), -20);
  EXPECT_TRUE(eq.Active());
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(eq.Band(i), 0.0f);
  EXPECT_EQ(eq.Band1(), 0.0f);
  EXPECT_EQ(eq.Band12(), 0.0f);
}

TEST_F(Equalizer2Test, BandLabels) {
  const char* expected[] = {"31", "62", "125", "250", "500", "1k", "2k", "4k", "6k", "9k", "12k", "16k"};
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(ui::Equalizer2::BandLabel(i), QString::fromLatin1(expected[i - 1]));
}

TEST_F(Equalizer2Test, GainsAreKeptWithinTheScale) {
  struct Case {
    int range;
    double put;
    float kept;
  };
  const Case cases[] = {
      {20, 3.5, 3.5f},      {20, -20.0, -20.0f}, {20, 25.0, 20.0f}, {20, -40.0, -20.0f},
      {92, 80.25, 80.25f},  {10, 10.0, 10.0f},   {10, -10.5, -10.0f},
      {20, std::numeric_limits<double>::quiet_NaN(), 0.0f},
      {20, std::numeric_limits<double>::infinity(), 20.0f},
  };
  for (const auto& c : cases) {
    eq.SetRangeMax(c.range);
    eq.SetRangeMin(-c.range);
    eq.SetBand(5, c.put);
    EXPECT_EQ(eq.Band5(), c.kept) << "range " << c.range << " put " << c.put;
  }
  // Indexes outside 1..12 read 0 and ignore puts.
  eq.SetBand(0, 5.0);
  eq.SetBand(13, 5.0);
  EXPECT_EQ(eq.Band(0), 0.0f);
  EXPECT_EQ(eq.Band(13), 0.0f);
}

TEST_F(Equalizer2Test, NarrowingTheScaleClampsGainsOutsideIt) {
  eq.SetRangeMax(92);
  eq.SetRangeMin(-92);
  eq.SetBand1(50.0);
  eq.SetBand2(-60.0);
  eq.SetBand3(5.0);
  eq.SetRangeMax(12);
  eq.SetRangeMin(-12);
  EXPECT_EQ(eq.Band1(), 12.0f);
  EXPECT_EQ(eq.Band2(), -12.0f);
  EXPECT_EQ(eq.Band3(), 5.0f);
  // Widening again does not bring the old gains back.
  eq.SetRangeMax(92);
  eq.SetRangeMin(-92);
  EXPECT_EQ(eq.Band1(), 12.0f);
}

TEST_F(Equalizer2Test, ScaleEndsStayOnTheirSide) {
  struct Case {
    int putMax, putMin;
    int keptMax, keptMin;
  };
  const Case cases[] = {{10, -10, 10, -10}, {92, -92, 92, -92}, {0, 0, 1, -1},
                        {-5, 5, 1, -1},     {500, -500, 100, -100}};
  for (const auto& c : cases) {
    eq.SetRangeMax(c.putMax);
    eq.SetRangeMin(c.putMin);
    EXPECT_EQ(eq.RangeMax(), c.keptMax);
    EXPECT_EQ(eq.RangeMin(), c.keptMin);
  }
}

TEST_F(Equalizer2Test, BandsChangedOnlyForTheUsersMoves) {
  auto changed = SpyOn(&eq, &ui::Equalizer2::BandsChanged);
  for (int i = 1; i <= 12; ++i) eq.SetBand(i, 3.0);
  eq.SetRangeMax(2);  // clamps every band, still code
  EXPECT_EQ(changed->count(), 0);
  eq.SetRangeMax(20);

  // Drag band 4 to the top of its track: +20 dB.
  const int x = eq.BandColumn(4).center().x();
  Press(&eq, {x, eq.PositionOf(0.0)});
  Move(&eq, {x, eq.TrackTop() - 5});
  Release(&eq, {x, eq.TrackTop() - 5});
  EXPECT_EQ(eq.Band4(), 20.0f);
  EXPECT_GE(changed->count(), 1);
  // The other bands kept their gains, including band 5 the drag never reached.
  EXPECT_EQ(eq.Band3(), 2.0f);
  EXPECT_EQ(eq.Band5(), 2.0f);

  // The middle of the track is 0 dB.
  const int x9 = eq.BandColumn(9).center().x();
  const int before = changed->count();
  Press(&eq, {x9, eq.PositionOf(0.0)});
  Release(&eq, {x9, eq.PositionOf(0.0)});
  EXPECT_NEAR(eq.Band9(), 0.0f, 0.51f);
  EXPECT_EQ(changed->count(), before + 1);

  // Wheel: one dB per notch.
  eq.SetBand(12, 0.0);
  Wheel(&eq, {eq.BandColumn(12).center().x(), 40}, 3);
  EXPECT_EQ(eq.Band12(), 3.0f);
  EXPECT_EQ(changed->count(), before + 2);

  // A click on the dB scale left of the bands moves nothing.
  Press(&eq, {2, 10});
  Release(&eq, {2, 10});
  EXPECT_EQ(changed->count(), before + 2);
}

TEST_F(Equalizer2Test, ActiveChangesTheLook) {
  eq.SetBand(1, 15.0);
  const int x = eq.BandColumn(1).center().x();
  const int y = eq.PositionOf(7.0);  // on the lit part between 0 dB and the cap
  QImage img = Grab(&eq);
  EXPECT_TRUE(IsGreen(img.pixelColor(x, y)));
  eq.SetActive(false);
  EXPECT_FALSE(eq.Active());
  img = Grab(&eq);
  EXPECT_FALSE(IsGreen(img.pixelColor(x, y)));
  EXPECT_TRUE(IsBright(img.pixelColor(x, y)));
}

}  // namespace
