// Level bar, flat button, sliders, knobs and panel.
#include <gtest/gtest.h>

#include "platform/ui/AmpBar2.h"
#include "platform/ui/FlatButton2.h"
#include "platform/ui/FlatSlider2.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SliderA2.h"
#include "platform/ui/VolumeButtonA2.h"
#include "platform/ui/VolumeButtonB2.h"
#include "tests/ui/controls_util.h"

using namespace controls_test;

namespace {

// Drives each control without a window: values go in through setters or simulated mouse and wheel
// input, and come back through getters, spied signals or the pixels of a grabbed image. The range
// tests share this pair of a value put and the value kept after clamping. The controls differ in
// when they signal: FlatSlider2 and the knobs stay silent when code sets the value, while SliderA2
// reports such changes too. Sizes are set first, because pointer positions and pixel checks depend
// on them.
struct ClampCase {
  int put;
  int kept;
};

TEST(AmpBar2, LevelIsClampedToTheScale) {
  const ClampCase cases[] = {{-5, 0}, {0, 0}, {1, 1}, {57, 57}, {100, 100}, {101, 100}, {100000, 100}};
  ui::AmpBar2 bar;
  for (const auto& c : cases) {
    bar.SetLevel(c.put);
    EXPECT_EQ(bar.Level(), c.kept) << "put " << c.put;
  }
}

TEST(AmpBar2, UprightBarLightsFromTheBottomAndIsRedAtTheTop) {
  ui::AmpBar2 bar;
  // Higher than wide makes the bar upright; the 429 by 9 bar further down lies flat.
  bar.resize(10, 109);
  ASSERT_TRUE(bar.IsVertical());

  bar.SetLevel(0);
  QImage img = Grab(&bar);
  // ASSERT leaves the test at the first lit pixel, so a failure is reported once and not for all
  // 10 x 109 pixels.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      ASSERT_FALSE(IsBright(img.pixelColor(x, y))) << "lit pixel at " << x << "," << y;

  bar.SetLevel(100);
  img = Grab(&bar);
  // y grows downwards, so row 4 is near the top and height() - 4 near the bottom.
  EXPECT_TRUE(IsRed(img.pixelColor(5, 4)));
  EXPECT_TRUE(IsGreen(img.pixelColor(5, img.height() - 4)));

  // Half way: the bottom is lit, the top is dark.
  bar.SetLevel(50);
  img = Grab(&bar);
  EXPECT_TRUE(IsGreen(img.pixelColor(5, img.height() - 4)));
  EXPECT_FALSE(IsBright(img.pixelColor(5, 4)));
}

TEST(AmpBar2, FlatBarFillsToTheRight) {
  ui::AmpBar2 bar;
  bar.resize(429, 9);  // the main window's meters, 6435 x 135 twips
  ASSERT_FALSE(bar.IsVertical());
  bar.SetLevel(100);
  QImage img = Grab(&bar);
  EXPECT_TRUE(IsRed(img.pixelColor(img.width() - 4, 4)));
  EXPECT_TRUE(IsGreen(img.pixelColor(2, 4)));
  bar.SetLevel(1);  // the smallest level still shows a glimmer
  // A range leaves room for rounding, but level 1 must not round down to no segment.
  EXPECT_GE(bar.LitSegments(), 1);
  EXPECT_LE(bar.LitSegments(), 2);
  img = Grab(&bar);
  EXPECT_TRUE(IsGreen(img.pixelColor(2, 4)));
  EXPECT_FALSE(IsBright(img.pixelColor(img.width() / 2, 4)));
}

TEST(FlatButton2, ClickOnReleaseOverTheButtonOnly) {
  ui::FlatButton2 b(QStringLiteral("Sound Devices"));
  b.resize(94, 13);
  EXPECT_EQ(b.Caption(), QStringLiteral("Sound Devices"));
  auto click = SpyOn(&b, &ui::FlatButton2::Click);
  Press(&b, {10, 5});
  EXPECT_EQ(click->count(), 0);
  Release(&b, {10, 5});
  EXPECT_EQ(click->count(), 1);
  // Pressed, then let go outside: no click.
  Press(&b, {10, 5});
  // The pointer leaves the 94 x 13 button before the release, so the count stays at the 1 from the
  // first click.
  Move(&b, {200, 50});
  Release(&b, {200, 50});
  EXPECT_EQ(click->count(), 1);
  b.SetCaption(QStringLiteral("Other"));
  EXPECT_EQ(b.Caption(), QStringLiteral("Other"));
}

TEST(FlatSlider2, ValueIsClampedToMinAndMax) {
  ui::FlatSlider2 s;
  EXPECT_EQ(s.Min(), -100);
  EXPECT_EQ(s.Max(), 100);
  const ClampCase cases[] = {{-101, -100}, {-100, -100}, {0, 0}, {37, 37}, {100, 100}, {32767, 100}};
  for (const auto& c : cases) {
    s.SetValue(c.put);
    EXPECT_EQ(s.Value(), c.kept) << "put " << c.put;
  }
  s.SetValue(80);
  // Lowering the maximum pulls the value along: 80 becomes 50.
  s.SetMax(50);
  EXPECT_EQ(s.Value(), 50);
  s.SetMin(60);  // above the maximum: the maximum follows
  EXPECT_EQ(s.Min(), 60);
  EXPECT_EQ(s.Max(), 60);
  EXPECT_EQ(s.Value(), 60);
}

TEST(FlatSlider2, ChangedOnlyWhenTheUserMovesIt) {
  ui::FlatSlider2 s;
  s.resize(150, 16);
  auto changed = SpyOn(&s, &ui::FlatSlider2::Changed);
  // Besides proving that code raises nothing, this moves the value off -100, so that the press
  // below is a real change.
  s.SetValue(40);
  EXPECT_EQ(changed->count(), 0);

  Press(&s, {s.PositionOf(-100), 8});
  EXPECT_EQ(s.Value(), -100);
  EXPECT_EQ(changed->count(), 1);
  // The press has already jumped to -100 and signalled; the move adds the second signal and the
  // release none.
  Move(&s, {s.PositionOf(0), 8});
  Release(&s, {s.PositionOf(0), 8});
  EXPECT_EQ(s.Value(), 0);
  EXPECT_EQ(changed->count(), 2);
  // Clicking where it already is changes nothing and raises nothing.
  Press(&s, {s.PositionOf(0), 8});
  Release(&s, {s.PositionOf(0), 8});
  EXPECT_EQ(changed->count(), 2);

  Wheel(&s, {75, 8}, 1);
  EXPECT_GT(s.Value(), 0);
  EXPECT_EQ(changed->count(), 3);
}

TEST(SliderA2, PositionChangedForEveryChangeAlsoByCode) {
  ui::SliderA2 s;
  s.resize(490, 10);
  auto changed = SpyOn(&s, &ui::SliderA2::PositionChanged);
  // Each kept value differs from the one before it (37, 0, 100, 99), so every put raises one
  // signal. Two equal neighbours would break the count of 4.
  const ClampCase cases[] = {{37, 37}, {-1, 0}, {150, 100}, {99, 99}};
  for (const auto& c : cases) {
    s.SetValue(c.put);
    EXPECT_EQ(s.Value(), c.kept);
  }
  // ASSERT, because the lines below index into the recorded signals. They carry the clamped value:
  // 0 for -1 and 100 for 150.
  ASSERT_EQ(changed->count(), 4);
  EXPECT_EQ(changed->args[1][0].toInt(), 0);
  EXPECT_EQ(changed->args[2][0].toInt(), 100);
  s.SetValue(99);  // no change
  EXPECT_EQ(changed->count(), 4);
}

TEST(SliderA2, PressedBeforeTheJumpAndReleasedAtTheEnd) {
  ui::SliderA2 s;
  s.resize(490, 10);
  // One list filled by all three handlers shows the order across signals, which separate counts
  // could not.
  QStringList order;
  QObject::connect(&s, &ui::SliderA2::Pressed, [&] { order << QStringLiteral("Pressed"); });
  QObject::connect(&s, &ui::SliderA2::Released,
                   [&] { order << QStringLiteral("Released %1").arg(s.Value()); });
  QObject::connect(&s, &ui::SliderA2::PositionChanged,
                   [&](int32_t v) { order << QStringLiteral("Changed %1").arg(v); });
  Press(&s, {s.PositionOf(20), 5});
  EXPECT_TRUE(s.IsHeld());
  Move(&s, {s.PositionOf(60), 5});
  Release(&s, {s.PositionOf(60), 5});
  EXPECT_FALSE(s.IsHeld());
  EXPECT_EQ(order, (QStringList{"Pressed", "Changed 20", "Changed 60", "Released 60"}));
  // Beyond either end the value stops at 0 and 100.
  Drag(&s, {s.PositionOf(50), 5}, {-40, 5});
  EXPECT_EQ(s.Value(), 0);
  // 900 lies outside the 490 pixel width, so the held slider must keep following the pointer
  // there.
  Drag(&s, {s.PositionOf(50), 5}, {900, 5});
  EXPECT_EQ(s.Value(), 100);
}

template <class Knob>
class KnobTest : public ::testing::Test {};
using Knobs = ::testing::Types<ui::VolumeButtonA2, ui::VolumeButtonB2>;
// Each test body below runs once per knob class, so both must offer the same calls.
TYPED_TEST_SUITE(KnobTest, Knobs);

TYPED_TEST(KnobTest, RangeAndClamping) {
  TypeParam k;
  EXPECT_EQ(k.Min(), 0);
  EXPECT_EQ(k.Max(), 65535);
  const ClampCase cases[] = {{-1, 0}, {0, 0}, {32768, 32768}, {65535, 65535}, {70000, 65535}};
  for (const auto& c : cases) {
    k.SetValue(c.put);
    EXPECT_EQ(k.Value(), c.kept);
  }
  // Relies on the last case having left the value at 65535; the pointer sweeps from -135 to 135
  // degrees.
  EXPECT_DOUBLE_EQ(k.PointerAngle(), 135.0);
  k.SetValue(0);
  EXPECT_DOUBLE_EQ(k.PointerAngle(), -135.0);
  k.SetValue(60000);
  k.SetMax(1000);
  EXPECT_EQ(k.Value(), 1000);
  // A minimum above the maximum pushes both the maximum and the value up, here from 1000 to 2000.
  k.SetMin(2000);
  EXPECT_EQ(k.Max(), 2000);
  EXPECT_EQ(k.Value(), 2000);
}

TYPED_TEST(KnobTest, ChangedOnDragAndWheelNotOnPut) {
  TypeParam k;
  k.resize(100, 100);
  auto changed = SpyOn(&k, &ui::VolumeKnob::Changed);
  k.SetValue(30000);
  EXPECT_EQ(changed->count(), 0);

  // Dragging up turns it up, in proportion to the travel.
  Drag(&k, {50, 80}, {50, 30});
  EXPECT_GT(k.Value(), 30000);
  // The travel is 80 - 30 = 50 pixels; the tolerance of 2 absorbs rounding.
  EXPECT_NEAR(k.Value(), 30000 + 50 * 65535 / ui::VolumeKnob::kDragPixelsForRange, 2);
  EXPECT_GE(changed->count(), 1);
  const int afterUp = changed->count();

  // Far down: stops at the minimum.
  Drag(&k, {50, 30}, {50, 600});
  EXPECT_EQ(k.Value(), 0);
  EXPECT_GT(changed->count(), afterUp);

  // A plain click that does not move changes nothing.
  const int before = changed->count();
  Press(&k, {50, 50});
  Release(&k, {50, 50});
  EXPECT_EQ(changed->count(), before);

  Wheel(&k, {50, 50}, 2);
  // Starts from the 0 left by the downward drag: two notches of 1311 give 2622, reported in a
  // single signal.
  EXPECT_EQ(k.Value(), 2 * 1311);
  EXPECT_EQ(changed->count(), before + 1);
  // At the minimum a turn downwards is no change.
  k.SetValue(0);
  Wheel(&k, {50, 50}, -1);
  EXPECT_EQ(changed->count(), before + 1);
}

TYPED_TEST(KnobTest, DrawsAKnob) {
  TypeParam k;
  k.resize(100, 100);
  k.SetValue(40000);
  const QImage img = Grab(&k);
  // The face differs from the corner background.
  EXPECT_NE(img.pixelColor(50, 50), img.pixelColor(1, 1));
}

TEST(Panel, IsAContainer) {
  ui::Panel panel;
  panel.resize(168, 147);
  // Declared after the panel so that it is destroyed first and leaves its parent; otherwise the
  // panel would delete an object on the stack.
  ui::FlatButton2 child(QStringLiteral("x"), &panel);
  child.setGeometry(4, 4, 40, 13);
  EXPECT_EQ(child.parentWidget(), &panel);
  panel.setVisible(false);
  EXPECT_FALSE(panel.isVisible());
}

}  // namespace
