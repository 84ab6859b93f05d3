/*
 * Checks how desktop entries are listed, matched to a file's type, turned into a command line and
 * started from the chooser. The fixture points the XDG data folders at temporary ones, fills them
 * with a fixed set of entries and replaces the program starter, so that a start only adds to a
 * list. Tests write a small WAV file, then either ask for a command directly or run the chooser
 * with a responder that picks by index. Only the commands for the odd file names really run,
 * through QProcess. The hooks outlive a test object, so they have to be cleared after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QLocale>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include "platform/os/MsgBox.h"
#include "platform/os/OpenWith.h"
#include "platform/os/Shell.h"
#include "tests/common/TestDirs.h"

namespace {

// A desktop of our own: the user's and the system's application folders hold only the entries
// a test writes.
class OpenWithTest : public ::testing::Test {
 protected:
  QByteArray savedHome = qgetenv("XDG_DATA_HOME"), savedDirs = qgetenv("XDG_DATA_DIRS");
  QString home = QString::fromStdString(sonvia::test::MakeTempDir("userdata"));
  QString system = QString::fromStdString(sonvia::test::MakeTempDir("systemdata"));
  QString folder = QString::fromStdString(sonvia::test::MakeTempDir("open with"));
  // A default-constructed QLocale is a copy of the current default, taken here before a test can
  // change it.
  QLocale savedLocale;
  // One list per start: the program first, then its arguments.
  std::vector<QStringList> started;

  void SetUp() override {
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_DIRS", system.toLocal8Bit());
    // the file types still come from the system's MIME database
    QFile::link(QStringLiteral("/usr/share/mime"), system + "/mime");
    // The starter holds this fixture's address, so it must not stay installed after the test. Any
    // positive number serves as the process id of a start that worked.
    os::SetProgramStarter([this](const QString& p, const QStringList& a, const QString&) -> int64_t {
      started.push_back(QStringList{p} + a);
      return 77;
    });
    // Both names of the WAV type are listed here, while Alpha below lists only audio/x-wav; both
    // must match whichever name the MIME database uses.
    Entry(home, "player.desktop",
          "[Desktop Entry]\nType=Application\nName=Player\nName[de]=Spieler\n"
          "Exec=/bin/true --play %U\nMimeType=audio/x-wav;audio/vnd.wave;\n");
    Entry(system, "player.desktop",  // hidden by the user's own entry of the same id
          "[Desktop Entry]\nType=Application\nName=System Player\nExec=/bin/true %f\n");
    // The backslashes shrink at each reading: eight in this source are four in the file, two after
    // the entry's own unescaping and one after the unescaping inside quotes.
    Entry(home, "editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Editor\n"
          "Exec=\"/bin/true\" \"--open file\" \"a\\\\\\\\$b\" %f\nMimeType=text/plain;\n");
    // The subfolder becomes part of the id, "sub-nested.desktop". The second group has a Name and
    // an Exec too, which must not replace those of the main group.
    Entry(home, "sub/nested.desktop",
          "# comment\n[Desktop Entry]\nType=Application\nName=Alpha\nIcon=alpha\n"
          "Exec=/bin/true %F --name=%c %k 100%% %i %d\nMimeType=audio/x-wav;\n"
          "[Desktop Action Other]\nName=Ignored\nExec=/bin/false\n");
    // From here on come the entries that must stay off the list, each for a reason of its own, so
    // that a name too many in the first test tells which rule broke.
    Entry(system, "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden\nNoDisplay=true\nExec=/bin/true %f\n");
    Entry(system, "terminal.desktop", "[Desktop Entry]\nType=Application\nName=Term\nTerminal=true\nExec=/bin/true %f\n");
    // Without a field code such as %f the command has no place for a file.
    Entry(system, "nofile.desktop", "[Desktop Entry]\nType=Application\nName=No File\nExec=/bin/true\n");
    Entry(system, "missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing\nExec=/nonexistent/prog %f\n");
    // Exec alone would start; the program named by TryExec is the one that cannot be found.
    Entry(system, "tryexec.desktop",
          "[Desktop Entry]\nType=Application\nName=Try\nTryExec=sonvia-no-such-program\nExec=/bin/true %f\n");
    Entry(system, "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    // The quote is opened and never closed, so the command cannot be split into arguments.
    Entry(system, "quote.desktop", "[Desktop Entry]\nType=Application\nName=Broken\nExec=/bin/true \"%f\n");
  }
  void TearDown() override {
    // A variable that was not set comes back as an empty one, which the XDG rules treat the same
    // way.
    qputenv("XDG_DATA_HOME", savedHome);
    qputenv("XDG_DATA_DIRS", savedDirs);
    os::SetProgramStarter({});
    os::SetOpenWithResponder({});
    QLocale::setDefault(savedLocale);
  }
  static void Entry(const QString& base, const QString& name, const char* text) {
    const QString path = base + "/applications/" + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves only this helper; the test that called it goes on, with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QString Wav(const QString& name = "a b.wav") {
    QFile f(folder + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The length has to be given: the text has zero bytes after \x24, and without it the write
    // would end after five of the 16 bytes.
    f.write("RIFF\x24\0\0\0WAVEfmt ", 16);
    return f.fileName();
  }
  static QStringList Names(const std::vector<os::DesktopApplication>& apps) {
    QStringList n;
    for (const auto& a : apps) n << a.name;
    return n;
  }
  // The result refers into apps, so the list must live as long as the result is used. For an
  // unknown id the test fails but goes on with an empty static entry, which keeps the reference
  // valid.
  static const os::DesktopApplication& ById(const std::vector<os::DesktopApplication>& apps, const QString& id) {
    for (const auto& a : apps)
      if (a.id == id) return a;
    static os::DesktopApplication none;
    ADD_FAILURE() << "no " << id.toStdString();
    return none;
  }
};

TEST_F(OpenWithTest, OnlyApplicationsThatTakeFilesAndCanStart) {
  const auto apps = os::DesktopApplications();
  QStringList names = Names(apps);
  // Sorted because this test is about which programs are listed, not about their order.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Alpha", "Editor", "Player"}));
  EXPECT_EQ(ById(apps, "sub-nested.desktop").name, QStringLiteral("Alpha"));
}

TEST_F(OpenWithTest, ProgramsForTheTypeComeFirst) {
  // Starts at -1 so that a count that is never written cannot pass.
  int registered = -1;
  const auto apps = os::ApplicationsFor(Wav(), &registered);
  EXPECT_EQ(registered, 2);
  // Alpha and Player registered for the type and make up the count of 2; Editor, registered for
  // plain text, follows although E sorts before P.
  EXPECT_EQ(Names(apps), (QStringList{"Alpha", "Player", "Editor"}));
}

TEST_F(OpenWithTest, NamesInTheUsersLanguage) {
  // Has to come before the entries are read below, since the name is already chosen in the list
  // that comes back. German as used in Germany must find the plain [de] name.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ById(os::DesktopApplications(), "player.desktop").name, QStringLiteral("Spieler"));
}

TEST_F(OpenWithTest, CommandTemplatesExpand) {
  const QString file = Wav();
  const auto apps = os::DesktopApplications();
  // %U hands on a URL, not a path, so the space in the file name arrives as %20.
  EXPECT_EQ(os::CommandFor(ById(apps, "player.desktop"), file),
            (QStringList{"/bin/true", "--play", QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}));
  EXPECT_TRUE(os::CommandFor(ById(apps, "player.desktop"), file).last().contains("a%20b.wav"));
  // quoted arguments, and a backslash escaped once for the entry and once inside quotes
  EXPECT_EQ(os::CommandFor(ById(apps, "editor.desktop"), file),
            (QStringList{"/bin/true", "--open file", "a\\$b", file}));
  // Covers the remaining codes: %F gives the path, %c the name even inside an argument, %k the
  // entry's own path and %% a percent sign. %i becomes two arguments, and %d leaves an empty one.
  const os::DesktopApplication& nested = ById(apps, "sub-nested.desktop");
  EXPECT_EQ(os::CommandFor(nested, file),
            (QStringList{"/bin/true", file, "--name=Alpha", nested.path, "100%", "--icon", "alpha", ""}));
}

// File names that a shell would read as commands reach the program as the names they are,
// whether the entry hands the file on directly or through a shell command line: behind
// wrapper programs and options, and in a shell that the command line starts itself. An entry
// whose command hands the name on in a way that is not understood does not run.
TEST_F(OpenWithTest, FileNamesAreNeverRunAsCommands) {
  // The commands write to "received" without a folder, so this path only fits because the process
  // below runs in this folder.
  const QString out = folder + "/received";
  struct Template {
    const char* id;
    const char* exec;  // as the desktop entry writes it
    const char* expected;  // what the program receives, %1 the file; null: the entry is refused
  };
  // An entry doubles its percent signs and escapes quotes twice: \\"$1\\" is read as \"$1\" and
  // reaches the shell as "$1". In "after", the words behind the script are $0 and $1, so handing
  // the file on as a further argument must not move "first" out of $1. The refused entries are
  // still listed, as ById has to find them; the refusal comes from CommandFor.
  const Template templates[] = {
      {"shell", R"(/bin/sh -c "printf '%%s' %f > 'received'")", "%1"},
      {"direct", R"(/bin/sh -c "printf '%%s' \\"$1\\" > received" sh %f)", "%1"},
      {"single", R"(/bin/sh -c "printf '%%s' '%f' > received")", "%1"},
      {"double", R"(/bin/bash -c "printf '%%s' \\"%f\\" > received")", "%1"},
      {"word", R"(/usr/bin/env sh -ec printf${IFS}%%s${IFS}%f>received)", "%1"},
      {"after", R"(/bin/sh -c "printf '%%s|%%s' \\"$1\\" '%f' > received" me first)", "first|%1"},
      {"nice", R"(nice -n 1 sh -c "printf '%%s' '%f' > received")", "%1"},
      {"setsid", R"(setsid sh -c "printf '%%s' '%f' > received")", "%1"},
      {"env", R"(env -u X A=b sh -c "printf '%%s' '%f' > received")", "%1"},
      {"timeout", R"(timeout -s KILL 60 nice -5 sh -c "printf '%%s' '%f' > received")", "%1"},
      {"option", R"(sh -o errexit -c "printf '%%s' '%f' > received")", "%1"},
      {"rcfile", R"(bash --rcfile /dev/null -c "printf '%%s' '%f' > received")", "%1"},
      {"shopt", R"(bash -O extglob -eo pipefail -c "printf '%%s' '%f' > received")", "%1"},
      {"nested", R"(sh -c "sh -c 'printf %%s %f > received'")", "%1"},
      {"nested-double", R"(sh -c "cd . && exec bash -c \\"printf '%%s' '%f' 2>/dev/null >received\\" x")", "%1"},
      {"nested-after", R"(sh -c "nice sh -c 'printf %%s%%s \\"\\$1\\" %f > received' me one; true" %f)", "one%1"},
      {"eval", R"(sh -c "eval printf %%s %f > received")", nullptr},
      {"substitution", R"(sh -c "printf %%s \\"$(echo %f)\\" > received")", nullptr},
      {"unknown option", R"(nice --bogus sh -c "printf '%%s' '%f' > received")", nullptr},
      {"unknown wrapper", R"(flock /tmp sh -c "printf '%%s' '%f' > received")", nullptr},
      {"expanded inner", R"(sh -c "sh -c \\"printf %%s $HOME %f\\"")", nullptr},
      {"variable to inner", R"(sh -c "a='%f'; sh -c \\"printf %%s $a > received\\"")", nullptr},
      {"variable to eval", R"(sh -c "a=%f; eval \\"printf %%s $a > received\\"")", nullptr},
      {"piped to a shell", R"(sh -c "printf 'printf %%%%s %%s > received' '%f' | sh")", nullptr},
      {"quoted argument", R"(/bin/true "--x=%f")", nullptr},
  };
  // The WAV type makes these entries registered programs for the file, so the chooser at the end
  // of the test offers them too.
  for (const Template& t : templates)
    Entry(home, QString::fromUtf8(t.id) + ".desktop",
          (QByteArray("[Desktop Entry]\nType=Application\nName=") + t.id + "\nExec=" + t.exec +
           "\nMimeType=audio/x-wav;\n")
              .constData());
  const auto apps = os::DesktopApplications();
  for (const char* name : {"$(touch pwned).wav", "`touch pwned`.wav", "it's; touch pwned.wav", "a\"b $HOME.wav",
                           "x;touch${IFS}pwned.wav", "line\ntouch pwned.wav", "'$(touch pwned)'\\\".wav"}) {
    SCOPED_TRACE(name);
    const QString file = Wav(QString::fromUtf8(name));
    for (const Template& t : templates) {
      SCOPED_TRACE(t.id);
      // Output left by the template before would otherwise pass for this one's.
      QFile::remove(out);
      QString refusal;
      const os::DesktopApplication& app = ById(apps, QString::fromUtf8(t.id) + ".desktop");
      QStringList args = os::CommandFor(app, file, &refusal);
      if (!t.expected) {
        EXPECT_TRUE(args.isEmpty()) << args.join(u'|').toStdString();
        EXPECT_TRUE(refusal.contains('"' + app.name + '"') && refusal.contains(app.path)) << refusal.toStdString();
        continue;
      }
      ASSERT_FALSE(args.isEmpty()) << refusal.toStdString();
      QProcess p;
      p.setWorkingDirectory(folder);
      // start takes the list by reference, so the program is already off it when the arguments are
      // read, whatever order the two are evaluated in.
      p.start(args.takeFirst(), args);
      ASSERT_TRUE(p.waitForFinished(10000));
      QFile got(out);
      ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
      // printf adds no newline, so the comparison is exact, even for the file name that has a line
      // break in it.
      EXPECT_EQ(QString::fromUtf8(got.readAll()), QString::fromUtf8(t.expected).arg(file));
      // A touch that ran would leave its file here, in the process's working folder.
      EXPECT_FALSE(QFile::exists(folder + "/pwned"));
    }
  }
  // The refusal is told, naming the entry, and nothing starts.
  QStringList told;
  os::SetMsgBoxResponder([&](const os::MsgBoxCall& call) {
    told << call.prompt;
    return os::vbOK;
  });
  // If "eval" were not offered, indexOf would give -1, which cancels, and the missing message
  // would fail the test.
  os::SetOpenWithResponder([](const QString&, const QStringList& names) { return names.indexOf("eval"); });
  os::ShowOpenWithChooser(Wav());
  // The responder refers to the local list above and TearDown does not clear it, so it has to go
  // here.
  os::SetMsgBoxResponder({});
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith("\"eval\" was not started")) << told[0].toStdString();
}

TEST_F(OpenWithTest, ChosenProgramStartsWithTheFile) {
  const QString file = Wav();
  QStringList offered;
  os::SetOpenWithResponder([&](const QString& f, const QStringList& names) {
    EXPECT_EQ(f, file);
    offered = names;
    return 1;  // Player
  });
  os::ShowOpenWithChooser(file);
  EXPECT_EQ(offered, (QStringList{"Alpha", "Player", "Editor"}));
  ASSERT_EQ(started.size(), 1u);
  // value gives an empty text for a missing argument where an index would be out of range.
  EXPECT_EQ(started[0].value(0), QStringLiteral("/bin/true"));
  EXPECT_EQ(started[0].value(1), QStringLiteral("--play"));
}

TEST_F(OpenWithTest, CancelledChooserStartsNothing) {
  os::SetOpenWithResponder([](const QString&, const QStringList&) { return -1; });
  os::ShowOpenWithChooser(Wav());
  // An index one past the last name must count as no choice, just like -1.
  os::SetOpenWithResponder([](const QString&, const QStringList& names) { return static_cast<int>(names.size()); });
  os::ShowOpenWithChooser(Wav());
  EXPECT_TRUE(started.empty());
}

TEST_F(OpenWithTest, RealChooserIsAWindowThatDoesNotWait) {
  // It carries the program's icon, the main window's.
  QWidget main;
  QPixmap picture(16, 16);
  picture.fill(Qt::darkBlue);
  main.setWindowIcon(QIcon(picture));
  os::SetMainWindow(&main);
  // No responder is set in this test, so the real window opens. The call returns while it is still
  // showing, which lets the checks below run.
  os::ShowOpenWithChooser(Wav());
  os::SetMainWindow(nullptr);
  QWidget* chooser = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Open With")) chooser = w;
  ASSERT_NE(chooser, nullptr);
  EXPECT_FALSE(chooser->isModal());
  // Equal cache keys mean the same icon data, not merely an icon that looks alike.
  EXPECT_EQ(chooser->windowIcon().cacheKey(), main.windowIcon().cacheKey());
  EXPECT_TRUE(started.empty());
  chooser->close();
  // No event loop runs here, so a deferred deletion has to be delivered by hand; the first chooser
  // is then gone before the second opens.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Asked from a modal dialog, it takes the input above that dialog.
  QDialog asking;
  asking.setWindowModality(Qt::ApplicationModal);
  asking.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &asking);
  os::ShowOpenWithChooser(Wav());
  QWidget* above = QApplication::activeModalWidget();
  // If the chooser were not modal, the dialog itself would still be the active modal widget, and
  // its input block would cover the chooser.
  ASSERT_NE(above, &asking);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(above->windowTitle(), QStringLiteral("Open With"));
  above->close();
  asking.close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
