/*
 * Tests opening files, folders, URLs and programs through ShellExecute, starting command lines
 * through StartProgram, and looking up windows by process. The ShellExecute tests replace the
 * starter and the association query, so a test sees what would have started and decides itself
 * whether a file type has a program. The StartProgram tests set no hooks and start real programs,
 * so they use only small ones that end by themselves.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include "platform/os/Shell.h"
#include "tests/common/TestDirs.h"
#include "tests/common/Wait.h"

namespace {

struct Started {
  QString program;
  QStringList args;
  QString dir;
};

// Records the programs ShellExecute would start and answers the association look-up.
class ShellExecuteTest : public ::testing::Test {
 protected:
  std::vector<Started> started;
  QStringList queried;
  // The answer to every association query; a test clears it to say that no program is registered.
  QString association = QStringLiteral("player.desktop");
  QString folder = QString::fromStdString(sonvia::test::MakeTempDir("shell"));

  void SetUp() override {
    // Both hooks hold this object's address and so must be removed before it goes. The number
    // stands for the process id of a start that worked.
    os::SetProgramStarter([this](const QString& p, const QStringList& a, const QString& d) -> int64_t {
      started.push_back({p, a, d});
      return 4242;
    });
    os::SetAssociationQuery([this](const QString& mime) {
      queried << mime;
      return association;
    });
  }
  void TearDown() override {
    os::SetProgramStarter({});
    os::SetAssociationQuery({});
  }
  QString MakeFile(const QString& name, const QByteArray& content = "RIFF....WAVE") {
    const QString path = folder + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }
};

TEST_F(ShellExecuteTest, FailuresGiveTheirCodesAndStartNothing) {
  struct Case {
    const char* what;
    QString operation, file, directory;
    int expected;
  };
  const QString existing = MakeFile("song.wav");
  // A missing last part gives "file not found", a missing folder before it "path not found". The
  // working folder is checked even though the file has a full path, and a file name of spaces
  // counts as empty.
  const Case cases[] = {
      {"missing file", "Open", folder + "/missing.wav", "", os::SE_ERR_FNF},
      {"missing folder", "Open", folder + "/nofolder/missing.wav", "", os::SE_ERR_PNF},
      {"missing working folder", "Open", existing, folder + "/nofolder", os::SE_ERR_PNF},
      {"empty file", "Open", "", "", os::SE_ERR_FNF},
      {"blank file", "Open", "   ", "", os::SE_ERR_FNF},
      {"unknown verb", "print", existing, "", os::SE_ERR_NOASSOC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::ShellExecute(c.operation, c.file, "", c.directory, 1), c.expected) << c.what;
  }
  EXPECT_TRUE(started.empty());
}

TEST_F(ShellExecuteTest, UnreadableFileIsAccessDenied) {
  // Permission bits do not stop root from reading, so the refusal cannot be brought about there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const QString path = MakeFile("locked.wav");
  ASSERT_EQ(chmod(path.toLocal8Bit().constData(), 0), 0);
  EXPECT_EQ(os::ShellExecute("Open", path, "", "", 1), os::SE_ERR_ACCESSDENIED);
  EXPECT_TRUE(started.empty());
}

TEST_F(ShellExecuteTest, AssociatedFileGoesToTheDesktopOpener) {
  const QString path = MakeFile("song.wav");
  // The verb is compared without regard to case, and an empty one means open.
  for (const char* verb : {"Open", "open", "OPEN", ""}) {
    started.clear();
    EXPECT_EQ(os::ShellExecute(verb, path, "", "", 1), os::kShellOpened) << verb;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(started[0].args, QStringList{path});
  }
  // Versions of the MIME database differ in which of the two names they give a WAV file.
  EXPECT_TRUE(queried.contains(QStringLiteral("audio/x-wav")) ||
              queried.contains(QStringLiteral("audio/vnd.wave")))
      << queried.join(u',').toStdString();
}

TEST_F(ShellExecuteTest, RelativeFileIsTakenFromTheWorkingFolder) {
  MakeFile("song.wav");
  EXPECT_EQ(os::ShellExecute("Open", "song.wav", "", folder, 1), os::kShellOpened);
  ASSERT_EQ(started.size(), 1u);
  // The opener gets the full path, although the working folder is handed on as well.
  EXPECT_EQ(started[0].args, QStringList{folder + "/song.wav"});
  EXPECT_EQ(started[0].dir, folder);
}

TEST_F(ShellExecuteTest, FileTypeWithoutProgramIsNoAssociation) {
  association.clear();
  // The length is given because the fourth byte is zero and would end the text early.
  const QString path = MakeFile("data.sonviaunknown", QByteArray("\x01\x02\x03\x00\xff", 5));
  EXPECT_EQ(os::ShellExecute("Open", path, "", "", 1), os::SE_ERR_NOASSOC);
  EXPECT_TRUE(started.empty());
  // the type and each of its parents were asked
  EXPECT_GE(queried.size(), 1);
}

TEST_F(ShellExecuteTest, FoldersAndUrlsOpenWithoutAssociationCheck) {
  // With no program registered, an association check would refuse both calls below, so their
  // success shows that none decides here.
  association.clear();
  EXPECT_EQ(os::ShellExecute("Open", folder, "", "", 1), os::kShellOpened);
  EXPECT_EQ(os::ShellExecute("Open", "https://example.org/help", "", "", 1), os::kShellOpened);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0].args, QStringList{folder});
  EXPECT_EQ(started[1].args, QStringList{"https://example.org/help"});
}

TEST_F(ShellExecuteTest, ProgramStartsItselfWithItsParameters) {
  const QString program = QStringLiteral("/bin/true");
  ASSERT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_EQ(os::ShellExecute("Open", program, "-a \"b c\"", "", 1), os::kShellOpened);
  ASSERT_EQ(started.size(), 1u);
  // /bin is a link to /usr/bin on many systems, so the paths are compared with links resolved.
  EXPECT_EQ(QFileInfo(started[0].program).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
  // The one parameter text is split at spaces outside quotes, and the quotes themselves are
  // dropped.
  EXPECT_EQ(started[0].args, (QStringList{"-a", "b c"}));

  // An executable file that is no program (a sound on a disk that marks every file
  // executable) still goes to the opener.
  started.clear();
  const QString wav = MakeFile("x.wav");
  ASSERT_EQ(chmod(wav.toLocal8Bit().constData(), 0755), 0);
  EXPECT_EQ(os::ShellExecute("Open", wav, "-x", "", 1), os::kShellOpened);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, QStringLiteral("xdg-open"));
}

TEST(StartProgram, MissingProgramFailsAndARealOneStarts) {
  // A full path that does not exist, a bare name that is not on the PATH, and a command that is
  // empty or blank all give -1; a real start gives a process id above 0.
  EXPECT_EQ(os::StartProgram(QStringLiteral("/nonexistent/sonvia-no-such-program")), -1);
  EXPECT_EQ(os::StartProgram(QStringLiteral("sonvia-no-such-program-on-path /R")), -1);
  EXPECT_EQ(os::StartProgram(QString()), -1);
  EXPECT_EQ(os::StartProgram(QStringLiteral("   ")), -1);
  EXPECT_GT(os::StartProgram(QStringLiteral("/bin/sleep 0.1")), 0);
}

TEST(StartProgram, ArgumentsAreNeverGivenToAShell) {
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("noshell"));
  const QString marker = dir + "/marker";
  // Without a shell the semicolon is plain text: echo gets "hi;", "touch" and the path as its
  // arguments, and prints them.
  const int64_t pid = os::StartProgram(QStringLiteral("/bin/echo hi; touch ") + marker);
  ASSERT_GT(pid, 0);
  // Once the program has ended, a shell would have made the file.
  ASSERT_TRUE(sonvia::test::WaitFor([&] { return !os::ProcessRunning(pid); })) << "echo does not end";
  EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(StartProgram, WholeCommandNamingAFileIsThatProgram) {
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("with space"));
  // The file name has a space. Splitting the command there would look for a program "my" with the
  // argument "true", so the whole text must be tried as a file first.
  const QString program = dir + "/my true";
  ASSERT_TRUE(QFile::copy("/bin/true", program));
  // Sets the execute bits itself, so the test does not depend on what the copy took over.
  ASSERT_EQ(chmod(program.toLocal8Bit().constData(), 0755), 0);
  EXPECT_GT(os::StartProgram(program), 0);
}

TEST(WindowList, NoWindowSystemListOffscreen) {
  // On a real X11 display there may be windows, and the empty results expected below would not
  // hold.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "real X11 display";
  EXPECT_TRUE(os::TopLevelWindows().empty());
  EXPECT_EQ(os::WindowProcessId(12345), 0);
  EXPECT_EQ(os::FirstWindowOfProcess(getpid()), 0);
  int calls = 0;
  // Going through no windows still counts as success, and the callback must not be called. The
  // comma expression counts a call and then returns 1.
  EXPECT_TRUE(os::EnumWindows([&](os::WindowId, int32_t) { return ++calls, 1; }, 58));
  EXPECT_EQ(calls, 0);
}

TEST(WindowList, BadIdsGiveNothing) {
  EXPECT_EQ(os::WindowProcessId(0), 0);
  EXPECT_EQ(os::WindowProcessId(-1), 0);
  EXPECT_EQ(os::FirstWindowOfProcess(0), 0);
  // Process ids start at 1, so zero and negative ones must not match a window.
  EXPECT_EQ(os::FirstWindowOfProcess(-5), 0);
}

}  // namespace
