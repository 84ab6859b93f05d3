// Cool bar: bands, rows, heights and docking.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include "platform/ui/CoolBar.h"
#include "platform/ui/Twips.h"
#include "tests/ui/controls_util.h"

using namespace controls_test;

namespace {

// The main window's eight bands with their start widths; band 4 and band 7 start rows.
class CoolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.resize(640, 10);  // 9600 twips
    const double widths[] = {3930, 2280, 798, 2700, 3555, 1500, 5955, 2760};
    for (int i = 0; i < 8; ++i) {
      auto* child = new QWidget;
      child->setFixedHeight(20);
      children.push_back(child);
      bar.AddBand(child, widths[i], widths[i], i == 3 || i == 6);
    }
  }
  int SumOfRows() const {
    int h = 0;
    for (int r = 0; r < bar.RowCount(); ++r) h += bar.RowHeight(r);
    return h;
  }
  ui::CoolBar bar;
  std::vector<QWidget*> children;
};

TEST_F(CoolBarTest, BandsFallIntoTheirRows) {
  ASSERT_EQ(bar.BandCount(), 8);
  EXPECT_EQ(bar.RowCount(), 3);
  const int expectedRow[] = {0, 0, 0, 1, 1, 1, 2, 2};
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(bar.Bands(n).Row(), expectedRow[n - 1]) << "band " << n;
  // Rows are the higher of the band's minimum height (330 twips) and the child, plus the edge.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(bar.RowHeight(r), ui::Px(330) + ui::CoolBar::kRowEdge);
  EXPECT_EQ(bar.height(), SumOfRows());
  EXPECT_EQ(bar.HeightForWidth(640), SumOfRows());
}

TEST_F(CoolBarTest, WidthsReadBackAsPutAndTheLastBandFillsTheRow) {
  EXPECT_EQ(bar.Bands(1).Width(), 3930.0);
  EXPECT_EQ(bar.Bands(3).MinWidth(), 798.0);
  // Band 1 gets its width; band 3, the last of row 0, reaches the right edge.
  EXPECT_EQ(bar.Bands(1).Geometry().left(), 0);
  EXPECT_EQ(bar.Bands(1).Geometry().width(), ui::CoolBar::kHeaderWidth + ui::Px(3930));
  EXPECT_EQ(bar.Bands(3).Geometry().right(), 639);
  EXPECT_EQ(children[0]->width(), ui::Px(3930));
  EXPECT_EQ(children[0]->x(), ui::CoolBar::kHeaderWidth);
  bar.Bands(1).SetWidth(6315);
  bar.Bands(1).SetMinWidth(6315);
  EXPECT_EQ(bar.Bands(1).Width(), 6315.0);
  EXPECT_EQ(children[0]->width(), ui::Px(6315));
  // Band 3's minimum no longer fits after bands 1 and 2: it moves down a row of its own,
  // and band 4 still starts the next.
  EXPECT_EQ(bar.Bands(2).Row(), 0);
  EXPECT_EQ(bar.Bands(3).Row(), 1);
  EXPECT_EQ(bar.Bands(4).Row(), 2);
  EXPECT_EQ(bar.RowCount(), 4);
}

TEST_F(CoolBarTest, NarrowRowsSqueezeBandsFromTheRightDownToTheirMinimum) {
  bar.Bands(7).SetMinWidth(0);
  bar.Bands(7).SetWidth(9350);  // 623 px: with band 8 the row is too wide
  EXPECT_EQ(bar.Bands(8).Row(), 2);
  const QRect g7 = bar.Bands(7).Geometry(), g8 = bar.Bands(8).Geometry();
  EXPECT_EQ(g8.right(), 639);
  EXPECT_EQ(g7.right() + 1, g8.left());
  EXPECT_EQ(g8.width(), ui::CoolBar::kHeaderWidth + ui::Px(2760));  // band 8's minimum
  EXPECT_LT(g7.width(), ui::CoolBar::kHeaderWidth + ui::Px(9350));
}

TEST_F(CoolBarTest, MinimumHeightAndTallChildrenRaiseTheirRow) {
  auto heightChanged = SpyOn(&bar, &ui::CoolBar::HeightChanged);
  const int before = bar.height();
  bar.Bands(1).SetMinHeight(620);
  EXPECT_EQ(bar.RowHeight(0), ui::Px(620) + ui::CoolBar::kRowEdge);
  EXPECT_EQ(bar.height(), SumOfRows());
  EXPECT_EQ(bar.height(), before + ui::Px(620) - ui::Px(330));
  ASSERT_EQ(heightChanged->count(), 1);
  EXPECT_EQ(heightChanged->args[0][0].toInt(), bar.height());
  // The child keeps its own height, centred in the band.
  EXPECT_EQ(children[0]->height(), 20);
  EXPECT_NEAR(children[0]->geometry().center().y(), bar.Bands(1).Geometry().center().y(), 1);

  children[4]->setFixedHeight(40);  // a child taller than its band
  bar.Refresh();
  EXPECT_EQ(bar.RowHeight(1), 40 + ui::CoolBar::kRowEdge);
  EXPECT_EQ(bar.height(), SumOfRows());
}

TEST_F(CoolBarTest, HidingBandsRemovesTheirRoom) {
  auto heightChanged = SpyOn(&bar, &ui::CoolBar::HeightChanged);
  // Turning the effects toolbar off: bands 5 and 7 go, band 6 widens.
  children[6]->hide();
  bar.Bands(7).SetVisible(false);
  bar.Bands(5).SetVisible(false);
  bar.Bands(6).SetWidth(4000);
  EXPECT_TRUE(children[4]->isHidden());
  EXPECT_EQ(bar.Bands(7).Row(), -1);
  // The hidden band 7 started the third row; band 8 now joins bands 4 and 6.
  EXPECT_EQ(bar.RowCount(), 2);
  EXPECT_EQ(bar.Bands(8).Row(), 1);
  EXPECT_EQ(bar.Bands(8).Geometry().right(), 639);
  EXPECT_EQ(bar.height(), SumOfRows());
  EXPECT_EQ(heightChanged->count(), 1);

  // Back on: the child shown by the window comes back, the one it hid stays hidden until
  // the window shows it.
  bar.Bands(5).SetVisible(true);
  EXPECT_FALSE(children[4]->isHidden());
  bar.Bands(7).SetVisible(true);
  EXPECT_TRUE(children[6]->isHidden());
  EXPECT_EQ(bar.Bands(7).Row(), 2);
  EXPECT_EQ(bar.Bands(8).Row(), 2);
  EXPECT_EQ(bar.RowCount(), 3);
  // Band 6 keeps the width the window gave it.
  EXPECT_EQ(bar.Bands(6).Width(), 4000.0);
}

TEST_F(CoolBarTest, AHiddenChildLeavesItsBandInPlace) {
  children[3]->hide();  // the editor toolbar, hidden while its band shows
  bar.Refresh();
  EXPECT_EQ(bar.Bands(4).Row(), 1);
  EXPECT_EQ(bar.Bands(5).Geometry().left(), ui::CoolBar::kHeaderWidth + ui::Px(2700));
}

TEST_F(CoolBarTest, NewRowFlagMovesABandAndBack) {
  bar.Bands(8).SetNewRow(true);
  EXPECT_EQ(bar.RowCount(), 4);
  EXPECT_EQ(bar.Bands(8).Row(), 3);
  bar.Bands(8).SetNewRow(false);
  EXPECT_EQ(bar.RowCount(), 3);
  EXPECT_EQ(bar.Bands(8).Row(), 2);
}

TEST_F(CoolBarTest, DocksAtTheTopOrTheBottom) {
  const QRect area(0, 0, 640, 400);
  auto alignChanged = SpyOn(&bar, &ui::CoolBar::AlignChanged);
  EXPECT_EQ(bar.Align(), ui::CoolBar::vbAlignTop);
  QRect rest = bar.Dock(area);
  EXPECT_EQ(bar.geometry(), QRect(0, 0, 640, SumOfRows()));
  EXPECT_EQ(rest, QRect(0, SumOfRows(), 640, 400 - SumOfRows()));

  bar.SetAlign(ui::CoolBar::vbAlignBottom);
  EXPECT_EQ(alignChanged->count(), 1);
  rest = bar.Dock(area);
  EXPECT_EQ(bar.geometry(), QRect(0, 400 - SumOfRows(), 640, SumOfRows()));
  EXPECT_EQ(rest, QRect(0, 0, 640, 400 - SumOfRows()));

  bar.SetAlign(ui::CoolBar::vbAlignBottom);  // already there: nothing
  bar.SetAlign(7);                           // not an edge: ignored
  EXPECT_EQ(alignChanged->count(), 1);
  EXPECT_EQ(bar.Align(), ui::CoolBar::vbAlignBottom);
  bar.SetAlign(ui::CoolBar::vbAlignTop);
  bar.Dock(area);
  EXPECT_EQ(bar.y(), 0);
}

TEST_F(CoolBarTest, ANarrowBarWrapsRowsByMinimumWidth) {
  bar.resize(300, bar.height());
  bar.Refresh();  // a hidden widget gets no resize event
  // Row 0's three minimums (262 + 152 + 53 px plus headers) need three rows at 300 px.
  EXPECT_EQ(bar.Bands(1).Row(), 0);
  EXPECT_EQ(bar.Bands(2).Row(), 1);
  EXPECT_EQ(bar.Bands(3).Row(), 1);
  EXPECT_EQ(bar.height(), SumOfRows());
  EXPECT_EQ(bar.HeightForWidth(300), bar.height());
  EXPECT_GT(bar.HeightForWidth(300), bar.HeightForWidth(640));
}

TEST_F(CoolBarTest, WrongBandNumbersChangeNothing) {
  const int h = bar.height();
  bar.Bands(0).SetVisible(false);
  bar.Bands(9).SetNewRow(true);
  bar.Bands(-3).SetWidth(100000);
  EXPECT_EQ(bar.RowCount(), 3);
  EXPECT_EQ(bar.height(), h);
}

TEST(CoolBar, HoldsToolbarsThatChangeSize) {
  ui::CoolBar bar;
  bar.resize(640, 10);
  auto* tb = new QToolBar;
  tb->setIconSize(QSize(16, 16));
  tb->addAction(QStringLiteral("New"));
  bar.AddBand(tb, 3930, 3930, false);
  const int small = bar.height();
  tb->setIconSize(QSize(32, 32));
  bar.Refresh();
  EXPECT_GE(bar.height(), small);
  EXPECT_EQ(tb->height(), std::clamp(tb->sizeHint().height(), tb->minimumHeight(), tb->maximumHeight()));
  EXPECT_EQ(bar.height(), bar.RowHeight(0));
}

}  // namespace
