// Multi-row tab bar and page control.
#include <gtest/gtest.h>

#include <QLabel>

#include "platform/ui/MultiRowTabBar.h"
#include "tests/ui/controls_util.h"

using namespace controls_test;

namespace {

const char* const kCaptions[] = {"ADPCM", "ALAW", "DSP",        "G721", "G723", "G726", "GSM",  "MP2",
                                 "MP3",   "MP3 Ex", "Ogg Vorbis", "PCM",  "RAW",  "ULAW", "VOX", "WMA"};

class TabBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.resize(456, 30);  // the save dialog's width
    for (const char* c : kCaptions) bar.addTab(QString::fromLatin1(c));
  }
  // Every visible tab lies within the width, rows do not overlap, the current tab's row
  // is the one next to the page.
  void ExpectTidy() const {
    for (int i = 0; i < bar.count(); ++i) {
      if (!bar.isTabVisible(i)) continue;
      const QRect r = bar.tabRect(i);
      EXPECT_GE(r.left(), 0) << i;
      EXPECT_LE(r.right(), bar.width() - 1) << i;
      for (int j = 0; j < bar.count(); ++j) {
        if (j != i && bar.isTabVisible(j)) {
          EXPECT_FALSE(r.intersects(bar.tabRect(j))) << i << " and " << j;
        }
      }
    }
    if (bar.currentIndex() >= 0) {
      EXPECT_EQ(bar.visualRowOfTab(bar.currentIndex()), 0);
      EXPECT_EQ(bar.tabRect(bar.currentIndex()).bottom(), bar.heightForWidth(bar.width()) - 1);
    }
  }
  ui::MultiRowTabBar bar;
};

TEST_F(TabBarTest, FourByFour) {
  bar.setTabsPerRow(4);
  EXPECT_EQ(bar.rowCount(), 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bar.rowOfTab(i), i / 4);
  EXPECT_EQ(bar.currentIndex(), 0);
  // Equal shares of the width.
  EXPECT_EQ(bar.tabRect(0).width(), 456 / 4);
  EXPECT_EQ(bar.tabRect(3).right(), 455);
  ExpectTidy();
}

TEST_F(TabBarTest, RowsFollowTheWidth) {
  bar.resize(900, 30);
  const int wide = bar.rowCount();
  bar.resize(200, 30);
  const int narrow = bar.rowCount();
  EXPECT_GE(narrow, 4);
  EXPECT_LT(wide, narrow);
  EXPECT_EQ(bar.heightForWidth(200), 2 + narrow * bar.rowHeight());
  ExpectTidy();
  // Rows hold the tabs in order.
  for (int i = 1; i < 16; ++i) EXPECT_GE(bar.rowOfTab(i), bar.rowOfTab(i - 1));
}

TEST_F(TabBarTest, TheCurrentRowMovesNextToThePage) {
  bar.setTabsPerRow(4);
  auto changed = SpyOn(&bar, &ui::MultiRowTabBar::currentChanged);
  // Tab 9 ("MP3 Ex") lies in row 2: rows turn so that row 2 is next to the page, row 3
  // above it, then rows 0 and 1.
  bar.setCurrentIndex(9);
  ASSERT_EQ(changed->count(), 1);
  EXPECT_EQ(changed->args[0][0].toInt(), 9);
  EXPECT_EQ(bar.visualRowOfTab(8), 0);
  EXPECT_EQ(bar.visualRowOfTab(12), 1);
  EXPECT_EQ(bar.visualRowOfTab(0), 2);
  EXPECT_EQ(bar.visualRowOfTab(4), 3);
  ExpectTidy();

  // A click on a tab of the top row makes that row the page's.
  const QRect top = bar.tabRect(5);
  EXPECT_EQ(top.top(), 2);
  Press(&bar, top.center());
  Release(&bar, top.center());
  EXPECT_EQ(bar.currentIndex(), 5);
  EXPECT_EQ(bar.visualRowOfTab(5), 0);
  EXPECT_EQ(changed->count(), 2);
  ExpectTidy();

  // Choosing the current tab again changes nothing.
  bar.setCurrentIndex(5);
  EXPECT_EQ(changed->count(), 2);
}

TEST_F(TabBarTest, HiddenTabsTakeNoRoomAndCannotBeCurrent) {
  bar.setTabsPerRow(4);
  bar.setCurrentIndex(3);
  auto changed = SpyOn(&bar, &ui::MultiRowTabBar::currentChanged);
  // Only "VOX" left, as the save dialog shows it for a .vox name.
  const int vox = bar.indexOfText(QStringLiteral("VOX"));
  ASSERT_EQ(vox, 14);
  for (int i = 0; i < bar.count(); ++i)
    if (i != vox) bar.setTabVisible(i, false);
  EXPECT_EQ(bar.currentIndex(), vox);
  EXPECT_EQ(bar.rowCount(), 1);
  EXPECT_EQ(bar.rowOfTab(3), -1);
  EXPECT_TRUE(bar.tabRect(3).isNull());
  EXPECT_GE(changed->count(), 1);
  EXPECT_EQ(changed->args.back()[0].toInt(), vox);
  bar.setCurrentIndex(2);  // hidden: refused
  EXPECT_EQ(bar.currentIndex(), vox);
  EXPECT_EQ(bar.tabRect(vox).width(), 456);
  ExpectTidy();

  bar.setTabVisible(vox, false);
  EXPECT_EQ(bar.currentIndex(), -1);
  bar.setTabVisible(0, true);  // something to show again
  EXPECT_EQ(bar.currentIndex(), 0);
}

TEST_F(TabBarTest, HidingTheCurrentTabMovesToTheNextOrThePrevious) {
  bar.setCurrentIndex(15);
  bar.setTabVisible(15, false);
  EXPECT_EQ(bar.currentIndex(), 14);
  bar.setCurrentIndex(6);
  bar.setTabVisible(6, false);
  EXPECT_EQ(bar.currentIndex(), 7);
}

TEST_F(TabBarTest, ArrowKeysStepOverHiddenTabs) {
  bar.setTabVisible(1, false);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&bar, &right);
  EXPECT_EQ(bar.currentIndex(), 2);
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(&bar, &left);
  EXPECT_EQ(bar.currentIndex(), 0);
  QApplication::sendEvent(&bar, &left);  // nothing before the first
  EXPECT_EQ(bar.currentIndex(), 0);
}

TEST_F(TabBarTest, TextsAndBadIndexes) {
  EXPECT_EQ(bar.tabText(10), QStringLiteral("Ogg Vorbis"));
  bar.setTabText(10, QStringLiteral("Ogg"));
  EXPECT_EQ(bar.tabText(10), QStringLiteral("Ogg"));
  EXPECT_EQ(bar.indexOfText(QStringLiteral("Ogg Vorbis")), -1);
  EXPECT_EQ(bar.tabText(16), QString());
  EXPECT_FALSE(bar.isTabVisible(-1));
  bar.setTabVisible(99, false);
  bar.setCurrentIndex(99);
  EXPECT_EQ(bar.currentIndex(), 0);
  EXPECT_EQ(bar.tabAt(QPoint(-5, -5)), -1);
}

TEST(MultiRowTabWidget, ShowsThePageOfTheCurrentTab) {
  ui::MultiRowTabWidget tabs;
  tabs.resize(456, 300);
  tabs.setTabsPerRow(4);
  for (const char* c : kCaptions) tabs.addTab(new QLabel(QString::fromLatin1(c)), QString::fromLatin1(c));
  ASSERT_EQ(tabs.count(), 16);
  auto changed = SpyOn(&tabs, &ui::MultiRowTabWidget::currentChanged);
  tabs.show();
  EXPECT_TRUE(tabs.widget(0)->isVisible());
  tabs.setCurrentIndex(tabs.indexOfText(QStringLiteral("MP3")));
  EXPECT_EQ(tabs.currentIndex(), 8);
  EXPECT_TRUE(tabs.widget(8)->isVisible());
  EXPECT_FALSE(tabs.widget(0)->isVisible());
  ASSERT_EQ(changed->count(), 1);
  EXPECT_EQ(changed->args[0][0].toInt(), 8);
  // The pages sit below the four rows of tabs.
  const int barHeight = tabs.tabBar()->height();
  EXPECT_EQ(barHeight, tabs.tabBar()->heightForWidth(456));
  EXPECT_GE(tabs.widget(8)->mapTo(&tabs, QPoint(0, 0)).y(), barHeight);
  // One tab left: one row, the pages move up.
  for (int i = 0; i < 16; ++i)
    if (i != 14) tabs.setTabVisible(i, false);
  EXPECT_EQ(tabs.currentIndex(), 14);
  EXPECT_TRUE(tabs.widget(14)->isVisible());
  EXPECT_LT(tabs.tabBar()->height(), barHeight);
  EXPECT_EQ(tabs.widget(99), nullptr);
}

TEST(MultiRowTabWidget, DrawsTheTabs) {
  ui::MultiRowTabBar bar;
  bar.resize(300, 30);
  bar.addTab(QStringLiteral("One"));
  bar.addTab(QStringLiteral("Two"));
  const QImage img = Grab(&bar);
  const QRect r = bar.tabRect(1);
  // Some caption pixels darker than the tab face.
  int dark = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left() + 2; x < r.right() - 2; ++x) dark += qGray(img.pixel(x, y)) < 100;
  EXPECT_GT(dark, 5);
}

}  // namespace
