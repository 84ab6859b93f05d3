// Filter-curve editor: drawing and resampling.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/AudioTransformDisplay2.h"
#include "tests/ui/controls_util.h"

using namespace controls_test;

namespace {

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override { d.resize(453, 249); }  // 6795 x 3735 twips
  // Index of the point standing for a frequency.
  int PointOf(double hz) const {
    return static_cast<int>(std::lround(hz * d.PointCount() / (d.SampleRate() / 2.0)));
  }
  ui::AudioTransformDisplay2 d;
};

TEST_F(TransformTest, StartsFlatWith512Points) {
  EXPECT_EQ(d.PointCount(), 512);
  const auto v = d.Values();
  ASSERT_EQ(v.size(), 512u);
  for (float x : v) EXPECT_EQ(x, 0.0f);
  EXPECT_DOUBLE_EQ(d.FrequencyOf(0), 0.0);
  EXPECT_DOUBLE_EQ(d.FrequencyOf(256), 11025.0);
}

TEST_F(TransformTest, AxesMapBothWays) {
  for (double hz : {100.0, 1000.0, 10000.0}) EXPECT_NEAR(d.FrequencyAtX(d.XOfFrequency(hz)) / hz, 1.0, 0.02);
  EXPECT_EQ(d.DbAtY(d.YOfDb(0.0)), 0.0);
  EXPECT_EQ(d.DbAtY(d.PlotRect().top() - 50), 12.0);      // above the plot: the top
  EXPECT_EQ(d.DbAtY(d.PlotRect().bottom() + 50), -30.0);  // below: the bottom
}

TEST_F(TransformTest, AStrokePaintsEveryPointItPasses) {
  // Stroke across 2 kHz .. 8 kHz at -12 dB, in a few big jumps.
  const int y = d.YOfDb(-12.0);
  Drag(&d, {d.XOfFrequency(2000), y}, {d.XOfFrequency(8000), y}, 3);
  const auto v = d.Values();
  for (int i = PointOf(2100); i <= PointOf(7900); ++i) EXPECT_NEAR(v[i], -12.0f, 0.6f) << "point " << i;
  // Outside the stroke the curve is untouched.
  EXPECT_EQ(v[PointOf(1000)], 0.0f);
  EXPECT_EQ(v[PointOf(15000)], 0.0f);
}

TEST_F(TransformTest, ASlantedStrokeInterpolates) {
  Drag(&d, {d.XOfFrequency(1000), d.YOfDb(0.0)}, {d.XOfFrequency(10000), d.YOfDb(-24.0)}, 1);
  const auto v = d.Values();
  const float low = v[PointOf(1200)];
  const float mid = v[PointOf(3200)];
  const float high = v[PointOf(9500)];
  EXPECT_GT(low, mid);
  EXPECT_GT(mid, high);
  EXPECT_NEAR(high, -24.0f, 1.5f);
}

TEST_F(TransformTest, AClickLowDownSetsTheNearestPoint) {
  // 50 Hz lies between points 1 (43 Hz) and 2 (86 Hz): one of them takes the gain.
  Press(&d, {d.XOfFrequency(50), d.YOfDb(6.0)});
  Release(&d, {d.XOfFrequency(50), d.YOfDb(6.0)});
  const auto v = d.Values();
  EXPECT_TRUE(std::abs(v[1] - 6.0f) < 0.6f || std::abs(v[2] - 6.0f) < 0.6f);
  EXPECT_EQ(v[10], 0.0f);
}

TEST_F(TransformTest, DragOutsideThePlotClampsToTheDbRange) {
  Drag(&d, {d.XOfFrequency(3000), d.YOfDb(0.0)}, {d.XOfFrequency(3000), 5000}, 2);
  EXPECT_EQ(d.Values()[PointOf(3000)], -30.0f);
  Drag(&d, {d.XOfFrequency(3000), 0}, {d.XOfFrequency(3000), -200}, 2);
  EXPECT_EQ(d.Values()[PointOf(3000)], 12.0f);
}

TEST_F(TransformTest, PointCountResamplesTheCurve) {
  // Cut everything above ~5.5 kHz (point 128 of 512 at 44.1 kHz).
  const int y = d.YOfDb(-30.0);
  Drag(&d, {d.XOfFrequency(5600), y}, {d.PlotRect().right() + 20, y}, 6);
  ASSERT_EQ(d.Values()[400], -30.0f);
  ASSERT_EQ(d.Values()[50], 0.0f);

  d.SetPointCount(2048);
  auto v = d.Values();
  ASSERT_EQ(v.size(), 2048u);
  EXPECT_EQ(v[200], 0.0f);     // 2.2 kHz
  EXPECT_EQ(v[1600], -30.0f);  // 17 kHz

  d.SetPointCount(64);
  v = d.Values();
  ASSERT_EQ(v.size(), 64u);
  EXPECT_EQ(v[6], 0.0f);
  EXPECT_EQ(v[50], -30.0f);

  // Back to 512: the shape is still there.
  d.SetPointCount(512);
  v = d.Values();
  EXPECT_EQ(v[50], 0.0f);
  EXPECT_EQ(v[400], -30.0f);
}

TEST_F(TransformTest, PointCountIsClamped) {
  struct Case {
    int put, kept;
  };
  const Case cases[] = {{0, 2}, {-5, 2}, {1, 2}, {2, 2}, {512, 512}, {100000, 32768}};
  for (const auto& c : cases) {
    d.SetPointCount(c.put);
    EXPECT_EQ(d.PointCount(), c.kept);
    EXPECT_EQ(static_cast<int>(d.Values().size()), c.kept);
  }
}

TEST_F(TransformTest, DrawsTheCurve) {
  const int y = d.YOfDb(-18.0);
  Drag(&d, {d.XOfFrequency(1000), y}, {d.XOfFrequency(4000), y}, 4);
  const QImage img = Grab(&d);
  const QColor onCurve = img.pixelColor(d.XOfFrequency(2000), y);
  EXPECT_GT(onCurve.red(), 150);  // the amber line
  EXPECT_GT(onCurve.red(), onCurve.blue() + 60);
}

}  // namespace
