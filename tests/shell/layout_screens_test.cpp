// Toolbar sizes and the layout on screens of several sizes. The offscreen platform takes its
// screen size from a configuration file when the program starts, so each screen runs this
// test program again in a child process (LayoutScreenChild), which skips in a normal run.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include "app/modGlobals.h"
#include "tests/shell/layout_fixture.h"

namespace {

struct ScreenCase {
  int width, height;   // screen, pixels
  int windowWidth;     // window, pixels; 0: as wide as the screen
  int windowHeight;    // 0: as high as the screen
  int iconSize;        // the toolbars' images after SetToolBars
  bool proToolsNewRow; // band 8 starts a row of its own
};

// Large icons and the added row are on. The width cap is the smaller of 11805 twips (787
// pixels) and the screen; the height cap the smaller of 9000 twips (600 pixels) and the screen.
const ScreenCase kScreens[] = {
    // A screen no wider than the cap: a window as wide as the screen is not wider than it.
    {700, 500, 0, 0, 16, false},
    {1024, 768, 0, 0, 32, true},
    {1024, 768, 787, 0, 16, false},   // exactly the cap: not wide
    {1024, 768, 788, 0, 32, true},
    {1024, 768, 0, 600, 32, false},   // exactly the height cap: no row of its own
    {1920, 1200, 0, 0, 32, true},
    {1920, 1200, 700, 0, 16, false},
};

QString CaseText(const ScreenCase& c) {
  return QStringLiteral("%1,%2,%3,%4,%5,%6")
      .arg(c.width)
      .arg(c.height)
      .arg(c.windowWidth)
      .arg(c.windowHeight)
      .arg(c.iconSize)
      .arg(c.proToolsNewRow ? 1 : 0);
}

}  // namespace

TEST(LayoutScreens, ToolbarsAndLayoutFollowTheScreenSize) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const ScreenCase& c : kScreens) {
    SCOPED_TRACE(CaseText(c).toStdString());
    const QString config = dir.filePath(QStringLiteral("screen-%1x%2.json").arg(c.width).arg(c.height));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(c.width)
                .arg(c.height)
                .toUtf8());
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SONVIA_TEST_DISPLAY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("SONVIA_LAYOUT_SCREEN"), CaseText(c));
    // Run by a sharding runner, the child would run only its own share of the one test asked.
    for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
      env.remove(QString::fromLatin1(shard));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LayoutScreenChild.*"), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("1 test"))) << output.toStdString();
  }
}

class LayoutScreenChild : public LayoutTest {
 protected:
  void SetUp() override {
    const QString screenCase = qEnvironmentVariable("SONVIA_LAYOUT_SCREEN");
    if (screenCase.isEmpty()) GTEST_SKIP() << "runs in a child process of LayoutScreens";
    const QStringList v = screenCase.split(u',');
    c = {v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toInt(), v[5] == QLatin1String("1")};
    LayoutTest::SetUp();
  }
  ScreenCase c{};
};

TEST_F(LayoutScreenChild, OneScreen) {
  const QRect screen = w->screen()->geometry();
  ASSERT_EQ(screen.size(), QSize(c.width, c.height));
  bLargeIcons = true;
  bAddBar = true;
  const int winW = c.windowWidth ? c.windowWidth : c.width;
  const int winH = c.windowHeight ? c.windowHeight : c.height;
  // The window's outer size counts, border included.
  SizeWindow(ui::Twips(winW), ui::Twips(winH));
  ASSERT_EQ(w->frameGeometry().size(), QSize(winW, winH));
  for (KeyedToolBar* tb : {w->tbFileAndEdit, w->tbPlayAndRecord, w->tbSystem, w->tbAudioEdit, w->tbSound, w->tbZoom,
                           w->tbTools, w->tbProTools})
    EXPECT_EQ(tb->iconSize().height(), c.iconSize) << tb->objectName().toStdString();
  EXPECT_EQ(w->CoolBar1->Bands(8).NewRow(), c.proToolsNewRow);
  const double bandHeight = c.iconSize == 32 ? 620 : 310;
  if (c.iconSize == 32) {
    for (int band = 1; band <= 8; ++band) EXPECT_EQ(w->CoolBar1->Bands(band).MinHeight(), bandHeight) << band;
  }

  // The layout below the cool bar follows whatever height the bar took.
  EXPECT_EQ(w->picVolume->y(), w->CoolBar1->geometry().bottom() + 1);
  EXPECT_TWIPS(W(w->AudioEditor1), L(w->picVolume) - 60);
  EXPECT_LE(w->AmpBar[1]->geometry().bottom(), w->picSource->y());
  const bool fits = ui::Twips(w->frameGeometry().height()) >= w->SidePanelNeededHeight();
  EXPECT_TWIPS(W(w->picVolume), fits ? 2835 - 240 : 2835);
}
