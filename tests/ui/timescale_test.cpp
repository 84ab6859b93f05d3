// The CD-fill ruler, checked in the pixels it draws.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/TimeScale.h"
#include "platform/ui/Twips.h"

namespace {

// The ruler as the burner window has it: 8370 x 360 twips.
struct Ruler {
  ui::TimeScale t;
  Ruler() {
    t.resize(ui::Px(8370), ui::Px(360));
    t.show();
  }
  QImage Picture() {
    QImage img(t.size(), QImage::Format_RGB32);
    t.render(&img);
    return img;
  }
  // How far the bar reaches along its middle row, in pixels from its left end (the ticks
  // are drawn over it); 0 when no pixel has the colour.
  int FilledColumns(const QColor& colour) {
    const QImage img = Picture();
    const int y = ui::Px(50) + ui::Px(0.4 * 360) / 2;
    for (int x = img.width() - 1; x >= 0; --x)
      if (img.pixelColor(x, y) == colour) return x - ui::Px(50) + 1;
    return 0;
  }
};

}  // namespace

TEST(TimeScale, FillFollowsTheDurationAndTurnsRedPastEightyMinutes) {
  Ruler r;
  r.t.SetAudioMode();
  const int span = ui::Px(8370 - 20);
  struct Case {
    double minutes;
    QColor colour;
    double share;  // of the span
  };
  const Case cases[] = {
      {0, ui::TimeScale::kFillColor, 0},
      {50, ui::TimeScale::kFillColor, 0.5},
      {80, ui::TimeScale::kFillColor, 0.8},
      {80.01, ui::TimeScale::kOverColor, 0.8001},
      {2.5, ui::TimeScale::kFillColor, 0.025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    r.t.SetDuration(c.minutes);
    EXPECT_EQ(r.t.BarColor(), c.colour);
    EXPECT_NEAR(r.FilledColumns(c.colour), c.share * span, 1.5);
  }
  r.t.SetDuration(50);
  EXPECT_DOUBLE_EQ(r.t.BarWidthTwips(), 4175);
  // Past the full scale the bar runs to the control's edge and is cut there.
  r.t.SetDuration(130);
  const QImage img = r.Picture();
  EXPECT_EQ(img.pixelColor(img.width() - 3, ui::Px(50) + 2), ui::TimeScale::kOverColor);
}

TEST(TimeScale, SizeKeepsTheColourOfTheLastDuration) {
  Ruler r;
  r.t.SetAudioMode();
  r.t.SetDuration(90);
  r.t.SetSize(500);
  EXPECT_EQ(r.t.BarColor(), ui::TimeScale::kOverColor);
  EXPECT_NEAR(r.FilledColumns(ui::TimeScale::kOverColor), 0.5 * ui::Px(8370 - 20), 1.5);
  r.t.SetSize(0);
  EXPECT_EQ(r.FilledColumns(ui::TimeScale::kOverColor), 0);
}

TEST(TimeScale, ScalesAndFrame) {
  Ruler r;
  EXPECT_EQ(r.t.LabelTexts(), QStringList({"0MB", " 200MB", " 400MB", " 600MB", " 800MB"}));
  r.t.SetAudioMode();
  EXPECT_EQ(r.t.LabelTexts(), QStringList({"0 min", " 20min", " 40min", " 60min", " 80min"}));
  const QImage img = r.Picture();
  const QColor face = r.t.palette().color(QPalette::Window);
  // Sunken frame: white right and bottom edges, a grey top line.
  EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() / 2), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(img.width() / 3, img.height() - 1), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(img.width() / 3 + 3, 1), QColor(0x80, 0x80, 0x80));
  // A tick every twentieth of the width in the upper half, nothing between the ticks.
  const int y = img.height() / 4;
  for (int i = 1; i < 20; ++i) {
    const int x = ui::Px(8370.0 / 20 * i);
    EXPECT_NE(img.pixelColor(x, y), face) << i;
    EXPECT_EQ(img.pixelColor(x + 5, y), face) << i;
  }
  // The labels are drawn in the lower half, under the ticks of each fifth.
  int inked = 0;
  for (int x = ui::Px(8370.0 / 5) - 8; x < ui::Px(8370.0 / 5) + 8; ++x)
    for (int yy = img.height() / 2 + 1; yy < img.height() - 1; ++yy)
      if (img.pixelColor(x, yy) != face) ++inked;
  EXPECT_GT(inked, 0);
}
