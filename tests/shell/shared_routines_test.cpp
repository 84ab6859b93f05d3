/*
 * Checks the shared helper routines mostly through their visible effects: returned values, global
 * state, recorded callbacks and the state of real Qt windows. The code uses widgets, timers and
 * the application style, so a QApplication must exist before any test runs. Tests of the window
 * list and the metrics call ResetAppState first because their results land in globals. Replaced
 * system hooks, loaded forms and pending timers also outlive a test body, so the tests that create
 * them clear them again before they end.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStyle>
#include <QTimer>

#include "platform/os/MousePointer.h"
#include "platform/os/MsgBox.h"
#include "platform/os/OpenWith.h"
#include "platform/os/Shell.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "app/modShared.h"
#include "tests/common/TestDirs.h"

namespace {

struct DurationCase {
  int32_t ms;
  const char* text;
};

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DurationCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.ms << " ms"; }

class FormatDurationTable : public ::testing::TestWithParam<DurationCase> {};

TEST_P(FormatDurationTable, HoursMinutesSeconds) {
  EXPECT_EQ(FormatDuration(GetParam().ms), QString::fromUtf8(GetParam().text)) << GetParam().ms;
}

// Rounding happens before the split into fields, so it can carry: 59500 ms is 59.5 s, which goes
// to 60 and gives one minute. The largest int32_t rounds to 2147484 s, that is 596 h, 31 min and
// 24 s. Hours neither wrap at 24 nor stop at two digits, and a negative duration reads as zero.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatDurationTable,
    ::testing::Values(DurationCase{0, "00 :00:00:"}, DurationCase{59000, "00 :00:59:"},
                      DurationCase{61000, "00 :01:01:"}, DurationCase{3599000, "00 :59:59:"},
                      DurationCase{3601000, "01 :00:01:"}, DurationCase{7300000, "02 :01:40:"},
                      DurationCase{60000, "00 :01:00:"},
                      // halves go to the even second
                      DurationCase{1500, "00 :00:02:"}, DurationCase{2500, "00 :00:02:"},
                      DurationCase{500, "00 :00:00:"}, DurationCase{3500, "00 :00:04:"},
                      DurationCase{499, "00 :00:00:"}, DurationCase{501, "00 :00:01:"},
                      DurationCase{59500, "00 :01:00:"}, DurationCase{3599500, "01 :00:00:"},
                      DurationCase{360000000, "100 :00:00:"},
                      DurationCase{2147483647, "596 :31:24:"},
                      DurationCase{-5000, "00 :00:00:"}));

TEST(WaitSeconds, LetsTimersFireWhileWaiting) {
  bool fired = false;
  // Due well inside the 200 ms wait, so it can fire only if WaitSeconds runs the event loop
  // instead of sleeping.
  QTimer::singleShot(50, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  WaitSeconds(0.2f);
  EXPECT_TRUE(fired);
  EXPECT_GE(clock.elapsed(), 200);
  // The upper bound is loose so that a busy machine does not fail the test.
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(WaitSeconds, ZeroOrLessReturnsAtOnce) {
  bool fired = false;
  // A zero timer fires on the first pass of the event loop, which makes it a detector for any
  // event processing in the two calls below.
  QTimer::singleShot(0, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  WaitSeconds(0.0f);
  WaitSeconds(-3.0f);
  EXPECT_LT(clock.elapsed(), 500);
  EXPECT_FALSE(fired);  // no events ran
  // The pending timer still refers to the local flag. Running it here keeps it from firing in a
  // later test, when the flag no longer exists.
  QApplication::processEvents();
}

// ---------------------------------------------------------------------------------------
// ShellOpen

class ShellOpenTest : public ::testing::Test {
 protected:
  std::vector<os::MsgBoxCall> messages;
  std::vector<QStringList> started;  // program followed by its arguments
  QStringList chooserFiles;          // files the "open with" chooser was shown for
  // The query hook reads this at call time, so a test can change it after SetUp; clearing it
  // stands for a file type with no program.
  QString association = QStringLiteral("player.desktop");
  QString folder = QString::fromStdString(sonvia::test::MakeTempDir("open"));

  void SetUp() override {
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages.push_back(c);
      return os::vbOK;
    });
    os::SetProgramStarter([this](const QString& p, const QStringList& a, const QString&) -> int64_t {
      started.push_back(QStringList{p} + a);
      // With this result ShellOpen counts the program as started and returns true.
      return 1000;
    });
    os::SetAssociationQuery([this](const QString&) { return association; });
    os::SetOpenWithResponder([this](const QString& file, const QStringList&) {
      chooserFiles << file;
      return -1;
    });
  }
  // The hooks capture this fixture, which is destroyed after each test, so they must not stay
  // installed.
  void TearDown() override {
    os::SetOpenWithResponder({});
    os::SetMsgBoxResponder({});
    os::SetProgramStarter({});
    os::SetAssociationQuery({});
  }
  // Uses EXPECT_TRUE because ASSERT_TRUE does not compile in a function that returns a value. The
  // file is closed, and its bytes flushed, when f goes out of scope.
  QString MakeFile(const QString& name) {
    QFile f(folder + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF....WAVE");
    return f.fileName();
  }
};

TEST_F(ShellOpenTest, MissingFileShowsItsMessage) {
  EXPECT_FALSE(ShellOpen("Open", folder + "/missing.mp3", "", "", 1));
  // Must be fatal, since the checks below index the first message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt,
            QStringLiteral("Windows cannot find a file that is required to complete this request.\r\n"
                           "See Microsoft Windows Help and Support for more information."));
  EXPECT_EQ(messages[0].style, os::vbOKOnly);
  EXPECT_EQ(messages[0].title, QString::fromLatin1(os::kAppTitle));
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(chooserFiles.empty());
}

TEST_F(ShellOpenTest, MissingFolderShowsItsMessage) {
  // Here the parent folder is absent too, which selects a different message from a missing file in
  // an existing folder.
  EXPECT_FALSE(ShellOpen("Open", folder + "/gone/missing.mp3", "", "", 1));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].prompt.startsWith("Windows cannot find the specified drive or folder.\r\n"));
}

TEST_F(ShellOpenTest, TypeWithoutProgramBringsUpTheChooserWithoutMessage) {
  association.clear();
  const QString path = MakeFile("tune.sonviaunknown");
  EXPECT_FALSE(ShellOpen("Open", path, "", "", 1));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(chooserFiles, QStringList{path});
  EXPECT_TRUE(started.empty());
}

TEST_F(ShellOpenTest, AssociatedFileOpens) {
  const QString path = MakeFile("tune.wav");
  EXPECT_TRUE(ShellOpen("Open", path, "", "", 1));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(chooserFiles.empty());
  ASSERT_EQ(started.size(), 1u);
  // The path is passed as an argument of its own. The outer parentheses keep the comma inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(started[0], (QStringList{"xdg-open", path}));
}

TEST(ShellOpenMessages, EveryListedCodeHasItsLineOthersPass) {
  for (int code : {2, 3, 5, 8, 26, 27, 28, 29, 30, 32}) {
    const QString m = ShellOpenMessage(code);
    EXPECT_TRUE(m.startsWith("Windows ")) << code;
    EXPECT_TRUE(m.endsWith(".\r\nSee Microsoft Windows Help and Support for more information.")) << code;
  }
  EXPECT_EQ(ShellOpenMessage(30).section("\r\n", 0, 0), QStringLiteral("Windows has returned a DDE bust error."));
  // Includes the neighbours 31 and 33 of listed codes, so a range check in place of the exact list
  // would fail.
  for (int code : {0, 1, 31, 33, 42}) EXPECT_TRUE(ShellOpenMessage(code).isEmpty()) << code;
}

// ---------------------------------------------------------------------------------------
// Programs and windows

TEST(StartAndFindWindow, MissingProgramIsMinusOne) {
  // -1 means the program could not be started, as opposed to 0 for one that started but has no
  // window.
  EXPECT_EQ(StartAndFindWindow("/nonexistent/SNDVOL32.EXE"), -1);
  EXPECT_EQ(StartAndFindWindow("SNDVOL32.EXE /R"), -1);
}

TEST(StartAndFindWindow, StartedProgramWithoutWindowIsZero) {
  // Without an X11 window list (offscreen) no process has a window; sleep has none anyway.
  EXPECT_EQ(StartAndFindWindow("/bin/sleep 0.2"), 0);
  EXPECT_EQ(FindProcessWindow(static_cast<int32_t>(getpid())), 0);
  EXPECT_EQ(FindProcessWindow(0), 0);
}

// The callback returns 1 to continue and 0 to stop, and records a handle when the second argument
// is 58. Slot 0 of the list stays unused, so three windows make four entries.
TEST(EnumWindowsCallback, RecordsEveryWindowFromIndexOne) {
  ResetAppState();
  EXPECT_EQ(EnumWindowsCallback(101, 58), 1);
  EXPECT_EQ(EnumWindowsCallback(202, 58), 1);
  EXPECT_EQ(EnumWindowsCallback(303, 58), 1);
  EXPECT_EQ(lWindowCount, 3);
  EXPECT_EQ(lWindowHandles, (std::vector<WindowHandle>{0, 101, 202, 303}));
}

TEST(EnumWindowsCallback, OtherValueStopsWithoutRecording) {
  ResetAppState();
  EnumWindowsCallback(7, 58);
  EXPECT_EQ(EnumWindowsCallback(8, 57), 0);
  EXPECT_EQ(EnumWindowsCallback(9, 0), 0);
  EXPECT_EQ(lWindowCount, 1);
  EXPECT_EQ(lWindowHandles, (std::vector<WindowHandle>{0, 7}));
}

TEST(EnumWindowsCallback, ANewEnumerationReusesTheList) {
  ResetAppState();
  // Stale entries from a longer run: with the count at 0, the next call must cut the list from
  // five entries to two.
  lWindowHandles = {0, 9, 9, 9, 9};
  lWindowCount = 0;  // emptied before the next enumeration
  EnumWindowsCallback(5, 58);
  EXPECT_EQ(lWindowHandles, (std::vector<WindowHandle>{0, 5}));
}

TEST(EnumWindowsCallback, DrivesTheWindowEnumeration) {
  ResetAppState();
  os::EnumWindows(&EnumWindowsCallback, 58);
  // one entry per listed window (none where the window system keeps no list)
  EXPECT_EQ(lWindowCount, static_cast<int32_t>(os::TopLevelWindows().size()));
  // The unused slot 0 appears with the first window, so an enumeration that finds none leaves the
  // list empty.
  EXPECT_EQ(lWindowHandles.size(), lWindowCount ? static_cast<size_t>(lWindowCount) + 1 : 0u);
}

// ---------------------------------------------------------------------------------------
// Metrics, folders, windows

TEST(LoadSystemMetrics, TwipsOfTheStylesHeights) {
  ResetAppState();
  LoadSystemMetrics();
  EXPECT_EQ(lDesignCaptionHeight, 285);
  EXPECT_EQ(lDesignMenuHeight, 285);
  // One pixel is 15 twips, so a title bar of 20 pixels gives 300.
  EXPECT_EQ(lCaptionHeight, 15 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
  EXPECT_GT(lMenuHeight, 0);
  EXPECT_EQ(lMenuHeight % 15, 0);
}

TEST(GetTempFolder, IsTheTemporaryFolderWithATrailingSeparator) {
  const QString t = GetTempFolder();
  EXPECT_TRUE(t.endsWith(u'/'));
  // Canonical paths are compared because the trailing separator or a symbolic link may make the
  // plain texts differ.
  EXPECT_EQ(QDir(t).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
  EXPECT_FALSE(t.endsWith(QStringLiteral("//")));
}

// Q_OBJECT in a .cpp file needs the generated .moc included at the end of this file.
class FirstTestWindow : public ui::FormWindow<QDialog> {
  Q_OBJECT
};
class SecondTestWindow : public ui::FormWindow<QDialog> {
  Q_OBJECT
};

TEST(LoadedWindows, NamesAreExactAndOneCanBeKept) {
  ui::Load<FirstTestWindow>();
  ui::Load<SecondTestWindow>();
  EXPECT_TRUE(IsFormLoaded("FirstTestWindow"));
  EXPECT_FALSE(IsFormLoaded("firsttestwindow"));
  EXPECT_FALSE(IsFormLoaded("FirstTestWindowX"));

  // The argument names the one form to keep; the others are unloaded.
  UnloadAllForms("FirstTestWindow");
  EXPECT_TRUE(IsFormLoaded("FirstTestWindow"));
  EXPECT_FALSE(IsFormLoaded("SecondTestWindow"));

  UnloadAllForms("");
  EXPECT_FALSE(IsFormLoaded("FirstTestWindow"));
  QApplication::processEvents();
}

TEST(EnableUserInput, DoesNothingWithoutTheMainWindow) {
  // Holds only if earlier tests unloaded the main window, and it is fatal because the checks below
  // mean nothing otherwise.
  ASSERT_EQ(ui::Loaded<frmMain>(), nullptr);
  EnableUserInput(false);
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(EnableUserInput, DisablesTheMainWindowWithTheHourglass) {
  frmMain& main = ui::Load<frmMain>();
  EnableUserInput(false);
  EXPECT_FALSE(main.isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbHourglass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Qt stacks override cursors and each one needs its own restore. A second disable must therefore
  // not push another, or the cursor check after the single enable would find one left.
  EnableUserInput(false);  // twice in a row still needs one enable
  EnableUserInput(true);
  EXPECT_TRUE(main.isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Leaves no main window behind for tests that expect none; the reference above is invalid from
  // here on.
  ui::Unload<frmMain>();
  QApplication::processEvents();
}

TEST(GetSystemInfoText, BuildIsMajorDotMinor) {
  const QStringList parts = GetSystemInfoText("build").split(u'.');
  // Fatal because both parts are indexed below.
  ASSERT_EQ(parts.size(), 2);
  bool ok1 = false, ok2 = false;
  parts[0].toInt(&ok1);
  parts[1].toInt(&ok2);
  EXPECT_TRUE(ok1 && ok2);
}

}  // namespace

#include "shared_routines_test.moc"
