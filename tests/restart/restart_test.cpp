// The Restart program: its waiting window, and the program itself run against a stand-in
// editor in a folder of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include "platform/os/Program.h"
#include "platform/os/Shell.h"
#include "restart/frmRestart.h"
#include "restart/modRestart.h"
#include "tests/common/TestDirs.h"
#include "tests/common/Wait.h"

namespace {

constexpr int kTwips = 15;

QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

TEST(RestartWindow, DesignSizeCentredOnTheScreen) {
  auto* f = new frmRestart;
  f->Form_Load();
  EXPECT_EQ(f->width() * kTwips, 6435);
  EXPECT_EQ(f->height() * kTwips, 3855);
  EXPECT_EQ(f->x(), Screen().left() + (Screen().width() - f->width()) / 2);
  EXPECT_EQ(f->y(), Screen().top() + (Screen().height() - f->height()) / 2);
  EXPECT_EQ(f->Label3->text(), QStringLiteral("Restarting, please wait"));
  EXPECT_TRUE(f->Label1->geometry().contains(f->Label3->geometry()));
  EXPECT_FALSE(f->Timer1->isActive());
  EXPECT_EQ(f->Timer1->interval(), 3000);
  EXPECT_TRUE(f->Timer2->isActive());
  EXPECT_EQ(f->Timer2->interval(), 250);
  delete f;
}

TEST(RestartWindow, GrowsSoThatALargerFontKeepsTheTitleWhole) {
  // A screen with more pixels to the point draws the title this much larger.
  auto* f = new frmRestart;
  QFont big = f->Label3->font();
  big.setPointSizeF(big.pointSizeF() * 2);
  f->Label3->setFont(big);
  f->Form_Load();
  EXPECT_GT(f->width() * kTwips, 6435);
  EXPECT_TRUE(f->Label1->geometry().contains(f->Label3->geometry()));
  EXPECT_TRUE(f->rect().contains(f->Label1->geometry()));
  EXPECT_GE(f->Label3->width(), f->Label3->sizeHint().width());
  EXPECT_EQ(f->x(), Screen().left() + (Screen().width() - f->width()) / 2);
  delete f;
}

TEST(RestartWindow, DotsGrowEachTickUntilTheThousandth) {
  auto* f = new frmRestart;
  f->Form_Load();
  f->show();
  for (int i = 0; i < 12; ++i) f->Timer2_Timer();
  EXPECT_EQ(f->Label2->text(), QString(13, u'.'));
  while (f->Ticks() < 999) f->Timer2_Timer();
  EXPECT_TRUE(f->Label2->isVisible());
  EXPECT_TRUE(f->Timer2->isActive());
  f->Timer2_Timer();
  EXPECT_FALSE(f->Label2->isVisible());
  EXPECT_FALSE(f->Timer2->isActive());
  delete f;
}

// The start goes to the editor beside the program, without arguments; started or not, the
// window then goes.
TEST(RestartWindow, TheStartTimerStartsTheEditorAndUnloadsTheWindow) {
  struct Case {
    const char* what;
    int64_t pid;
    int64_t window;
  };
  for (const Case& c : {Case{"started", 4242, 0}, Case{"start failed", -1, -1}}) {
    SCOPED_TRACE(c.what);
    QStringList started;
    os::SetProgramStarter([&](const QString& program, const QStringList& args, const QString&) {
      started << program << args;
      return c.pid;
    });
    QPointer<frmRestart> f = Main();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->Timer1->isActive());
    f->Timer1_Timer();
    os::SetProgramStarter({});
    EXPECT_EQ(started, QStringList{os::ProgramFolder() + QStringLiteral("/Sonvia4")});
    EXPECT_EQ(lStartedWindow, c.window);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(f->Timer1->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    lStartedWindow = 0;
  }
}

// ---- The program ----

class RestartProgram : public ::testing::Test {
 protected:
  // A folder (with a space in its name) holding a copy of the program.
  void SetUp() override {
    dir = QString::fromStdString(sonvia::test::MakeTempDir("re start"));
    program = dir + QStringLiteral("/Restart");
    ASSERT_TRUE(QFile::copy(QStringLiteral(SONVIA_BINARY_DIR "/Restart"), program));
    QFile(program).setPermissions(QFile::permissions(program) | QFile::ExeOwner);
  }
  void Run() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath());
    clock.start();
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
  }
  QString dir, program;
  QProcess process;
  QElapsedTimer clock;
};

TEST_F(RestartProgram, StartsTheEditorBesideItOnceAfterThreeSeconds) {
  // The stand-in editor notes how many arguments it got, one line per start.
  const QString log = dir + QStringLiteral("/started.log");
  {
    QFile f(dir + QStringLiteral("/Sonvia4"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho \"$#\" >> \"$(dirname \"$0\")/started.log\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
  }
  // The time the stand-in's line is first seen: it is written no earlier than that.
  qint64 startedAfter = -1;
  Run();
  sonvia::test::WaitFor([&] {
    if (startedAfter < 0 && QFileInfo(log).size() > 0) startedAfter = clock.elapsed();
    return startedAfter >= 0 && process.state() == QProcess::NotRunning;
  });
  ASSERT_GE(startedAfter, 0) << "the editor was not started";
  // Three seconds after the program switched its timer on, which is after our clock started;
  // how much later depends on the machine's load.
  EXPECT_GE(startedAfter, 3000);
  ASSERT_EQ(process.state(), QProcess::NotRunning) << "the program does not end";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("0\n"));  // once, with no arguments
}

TEST_F(RestartProgram, WithoutTheEditorEndsQuietlyAfterThreeSeconds) {
  Run();
  ASSERT_TRUE(process.waitForFinished(sonvia::test::kPatience.count()));
  EXPECT_GE(clock.elapsed(), 3000);
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Restart")});
}

}  // namespace
