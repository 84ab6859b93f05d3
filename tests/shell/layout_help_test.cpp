// The Help menu: the help file or the on-line page, the connection test and the about box.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWindow>
#include <vector>

#include "SonviaVersion.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Network.h"
#include "platform/os/Shell.h"
#include "shell/frmAbout.h"
#include "shell/frmHelp.h"
#include "shell/modConnection.h"
#include "app/modSettings.h"
#include "tests/shell/layout_fixture.h"

namespace {

// One start request as the test's starter received it; the starter's third argument is dropped
// because no check here looks at it.
struct Started {
  QString program;
  QStringList args;
};

// Compared whole with the recorded prompt, so the wording and the \r\n line break have to match
// the program's text exactly.
const QString kHelpQuestion = QStringLiteral(
    "Sonvia 4 Help is not installed on your computer.\r\nWould you like to connect to the interent help page?");
const QString kOffline = QStringLiteral("You must be connected to the internet to access on-line help.");

}  // namespace

// Programs, associations, the connection and message boxes are answered by the test.
class LayoutHelp : public LayoutTest {
 protected:
  // The base fixture runs first, so its own set-up does not pass through the answers installed
  // here. The lambdas capture this and read the flags when they are called, so a test can change
  // viewerInstalled, online or answer at any point before the click.
  void SetUp() override {
    LayoutTest::SetUp();
    // Any positive number would do as the sign of a successful start; the about box test returns
    // -1 instead to play a start that fails.
    os::SetProgramStarter([this](const QString& program, const QStringList& args, const QString&) {
      started.push_back({program, args});
      return int64_t{4242};
    });
    // An empty string means that no program is associated. Types other than the help file's get
    // that answer even while viewerInstalled is true.
    os::SetAssociationQuery([this](const QString& mime) {
      return viewerInstalled && mime.contains(QLatin1String("htmlhelp")) ? QStringLiteral("chmviewer.desktop")
                                                                          : QString();
    });
    // The result and the name change together: true with "eth0", or false with an empty name. A
    // caller may pass null when it does not want the name.
    os::SetConnectionQuery([this](QString* name) {
      if (name) *name = online ? QStringLiteral("eth0") : QString();
      return online;
    });
    // Every box is recorded before it is answered, so the order in messages is the order shown.
    // All boxes of one click get the same answer.
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& call) {
      messages.push_back(call);
      return answer;
    });
    // A file left by an earlier run would send the help command down the other path.
    RemoveHelpFile();
  }
  // The answers point into this fixture and must go before it does. The modal responder is cleared
  // here too, although one test alone sets it, so that a test that stops early leaves nothing
  // behind for the next.
  void TearDown() override {
    RemoveHelpFile();
    os::SetProgramStarter({});
    os::SetAssociationQuery({});
    os::SetConnectionQuery({});
    os::SetMsgBoxResponder({});
    ui::SetModalResponder({});
    LayoutTest::TearDown();
  }
  // The result is ignored on purpose of the check: a file that is already missing is the state
  // wanted.
  static void RemoveHelpFile() { QFile::remove(frmMain::HelpFilePath()); }
  // The file goes to the very path the program looks at. A failed ASSERT_TRUE returns from this
  // helper only; the calling test goes on with the failure recorded.
  static void MakeHelpFile() {
    QFile f(frmMain::HelpFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data holds NUL bytes: without it the write would end at the
    // first one, after 5 bytes instead of 8.
    f.write("ITSF\x03\x00\x00\x00", 8);
  }
  // Whether a program was started with the given argument.
  bool StartedWith(const QString& arg) const {
    // A match is the whole program name or one whole argument, never a part of it. This covers
    // both a viewer started with the file and an address handed over as the program itself.
    for (const Started& s : started)
      if (s.args.contains(arg) || s.program == arg) return true;
    return false;
  }

  std::vector<Started> started;
  std::vector<os::MsgBoxCall> messages;
  bool viewerInstalled = true;
  bool online = true;
  // With No as the default, a help question ends the command at once and no page opens unless a
  // test asks for it.
  int answer = os::vbNo;
};

// File and viewer are both there, so neither the question nor the connection comes into play; the
// recorded start must carry the help file's path.
TEST_F(LayoutHelp, HelpFileOpensWithoutAQuestionEvenOffline) {
  online = false;
  MakeHelpFile();
  w->mnuHelp_Click();
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(StartedWith(frmMain::HelpFilePath()));
}

// Missing help file (or no program to show it): the question, then the on-line page when
// connected, a message when not, nothing on No.
TEST_F(LayoutHelp, WithoutTheHelpFileTheOnlinePageIsOffered) {
  // One row gives the state before the click and what must follow it. An empty secondMessage means
  // that the question is the only box.
  struct Case {
    const char* name;
    bool file, viewer, online;
    int answer;
    bool opensPage;
    QString secondMessage;
  };
  // Second row as an example: no file, so the question appears; the answer is Yes, but the
  // connection query says false, so kOffline follows as message two and no page opens. In the last
  // row the file exists and only the viewer is missing.
  const Case cases[] = {
      {"missing, yes, online", false, true, true, os::vbYes, true, QString()},
      {"missing, yes, offline", false, true, false, os::vbYes, false, kOffline},
      {"missing, no", false, true, true, os::vbNo, false, QString()},
      {"no viewer, yes, online", true, false, true, os::vbYes, true, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one fixture. Without clearing, the page started in the first row would still
    // be found in the second, which expects none.
    started.clear();
    messages.clear();
    RemoveHelpFile();
    if (c.file) MakeHelpFile();
    viewerInstalled = c.viewer;
    online = c.online;
    answer = c.answer;
    w->mnuHelp_Click();
    // Stops the test before messages[0] is read from an empty list.
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].prompt, kHelpQuestion);
    EXPECT_EQ(messages[0].style, os::vbYesNo);
    EXPECT_EQ(messages[0].title, QString::fromLatin1(os::kAppTitle));
    EXPECT_EQ(messages.size(), c.secondMessage.isEmpty() ? 1u : 2u);
    // The size check above does not stop the test, so it is repeated here before the second
    // element is read.
    if (!c.secondMessage.isEmpty() && messages.size() == 2) {
      EXPECT_EQ(messages[1].prompt, c.secondMessage);
    }
    EXPECT_EQ(StartedWith(frmMain::OnlineHelpAddress()), c.opensPage);
    // Matters most in the last row: the file is there, but with no viewer it must not be passed to
    // any program.
    EXPECT_FALSE(StartedWith(frmMain::HelpFilePath()));
  }
}

// Without a program for the help file, the pages installed beside the program show in the
// program's own help window: a window of the main window's, kept above it and carrying its icon.
TEST_F(LayoutHelp, TheHelpWindowBelongsToTheMainWindow) {
  viewerInstalled = false;
  // Both states are noted before anything is created, so the clean-up removes only what this test
  // made and leaves installed pages alone.
  const bool installed = QFileInfo::exists(frmHelp::ContentsPage());
  const bool folderMade = !QFileInfo::exists(frmHelp::PagesFolder());
  if (!installed) {
    ASSERT_TRUE(QDir().mkpath(frmHelp::PagesFolder()));
    QFile page(frmHelp::ContentsPage());
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // The file closes at the end of this block, so its text is written out before the click opens
    // the page.
    page.write("<html><body>Contents</body></html>");
  }
  w->mnuHelp_Click();
  frmHelp* help = ui::Loaded<frmHelp>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->parentWidget(), w);
  // A widget has no window handle until its native window exists; the transient parent, read next,
  // is what the window system uses to keep one window above another.
  ASSERT_NE(help->windowHandle(), nullptr);
  EXPECT_EQ(help->windowHandle()->transientParent(), w->windowHandle());
  // Icons have no equality operator; equal cache keys mean that both windows share the same icon,
  // not just a similar picture.
  EXPECT_EQ(help->windowIcon().cacheKey(), w->windowIcon().cacheKey());
  ui::Unload(help);
  if (!installed) QFile::remove(frmHelp::ContentsPage());
  // rmdir removes an empty folder only, so the page has to be deleted first.
  if (folderMade) QDir().rmdir(frmHelp::PagesFolder());
}

TEST_F(LayoutHelp, OnlineAddressIsASetting) {
  EXPECT_TRUE(frmMain::OnlineHelpAddress().endsWith(QStringLiteral("/series_4_help.htm")));
  WriteSetting(kAppSonvia, kSectionSystem, kKeyHelpSite, QStringLiteral("https://help.example.org/sonvia"));
  // The setting holds the site alone; the slash and the page name are added to it.
  EXPECT_EQ(frmMain::OnlineHelpAddress(), QStringLiteral("https://help.example.org/sonvia/series_4_help.htm"));
  WriteSetting(kAppSonvia, kSectionSystem, kKeyHelpSite, QString());
  EXPECT_TRUE(frmMain::OnlineHelpAddress().startsWith(QStringLiteral("https://")));
}

// The help command is reached from its menu item and the system toolbar's Help button.
TEST_F(LayoutHelp, HelpIsReachedFromMenuAndToolbar) {
  // No help file exists and the answer is No, so each route ends after exactly one question; two
  // messages prove that both arrived.
  w->mnuHelp->trigger();
  w->tbSystem->Buttons(QStringLiteral("Help"))->trigger();
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(LayoutHelp, ConnectionStatusText) {
  online = true;
  EXPECT_EQ(GetConnectionStatus(), QStringLiteral("Connected: eth0"));
  EXPECT_TRUE(CheckConnection());
  online = false;
  // The name is empty when offline, so the text ends with the blank after the colon.
  EXPECT_EQ(GetConnectionStatus(), QStringLiteral("Not Connected: "));
  EXPECT_FALSE(CheckConnection());
  // The name ends at its first NUL.
  os::SetConnectionQuery([](QString* name) {
    *name = QStringLiteral("wlan0") + QChar(u'\0') + QStringLiteral("junk");
    return true;
  });
  // The query above hands over "wlan0", a NUL and "junk"; the 5 characters before the NUL are
  // kept.
  QString name;
  EXPECT_TRUE(GetConnectedState(name));
  EXPECT_EQ(name, QStringLiteral("wlan0"));
}

// The real query reads the kernel's routing table and never fails.
TEST_F(LayoutHelp, RealConnectionQueryAnswers) {
  // An empty function takes the test's answer out and lets the real query run.
  os::SetConnectionQuery({});
  QString name;
  const bool connected = os::InternetConnectedState(&name);
  // Whether the test machine is connected is unknown, so the check is only that result and name
  // agree.
  EXPECT_EQ(connected, !name.isEmpty());
}

using LayoutAbout = LayoutHelp;

TEST_F(LayoutAbout, AboutBoxShowsModallyWithItsTexts) {
  // The form is gone once OK has run, so the responder copies the texts out; afterwards this
  // pointer is compared with null but not followed.
  frmAbout* shown = nullptr;
  QString version, caption;
  ui::SetModalResponder([&](QWidget* form) {
    shown = qobject_cast<frmAbout*>(form);
    // Another form leaves shown null, and the assertion after the click then fails.
    if (!shown) return;
    version = shown->lblVersion->text();
    caption = shown->windowTitle();
    EXPECT_EQ(shown->cmdOK->Caption(), QStringLiteral("&OK"));
    EXPECT_EQ(shown->cmdSysInfo->Caption(), QStringLiteral("&System info..."));
    EXPECT_EQ(shown->Label2->text(), QStringLiteral("Thanks to:"));
    for (QLabel* l : {shown->Label4, shown->Label3, shown->Label1, shown->Label5, shown->lblDisclaimer})
      EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
    // Every text fits inside the box.
    for (QLabel* l : shown->findChildren<QLabel*>())
      EXPECT_LE(l->geometry().right(), shown->width()) << l->objectName().toStdString();
    // 6450 - 90 = 6360 and 4395 - 405 = 3990 twips, which at 15 twips to the pixel make 424 by 266
    // pixels.
    EXPECT_EQ(shown->size(), QSize(ui::Px(6450 - 90), ui::Px(4395 - 405)));
    shown->cmdOk_Click();
  });
  w->mnuAbout_Click();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(caption, QStringLiteral("About Sonvia Pro"));
  EXPECT_EQ(version, QStringLiteral("Version %1.%2.%3")
                         .arg(SONVIA_VERSION_MAJOR)
                         .arg(SONVIA_VERSION_MINOR)
                         .arg(SONVIA_VERSION_REVISION));
  // The comparison above is built from the same macros and would accept any text in them; this one
  // demands digits in all three places.
  EXPECT_TRUE(version.contains(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))));
  // OK unloaded it.
  EXPECT_EQ(ui::Loaded<frmAbout>(), nullptr);
}

// "System info" starts the system's information program when one is installed, else says
// that there is none.
TEST_F(LayoutAbout, SystemInfoStartsTheProgramOrSaysItIsMissing) {
  QTemporaryDir bin;
  const QByteArray path = qgetenv("PATH");
  // With an empty folder as the whole search path, a program installed on the test machine cannot
  // be found.
  qputenv("PATH", bin.path().toLocal8Bit());
  frmAbout& about = ui::Load<frmAbout>();

  about.cmdSysInfo_Click();
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, QStringLiteral("System Information Is Unavailable At This Time"));
  EXPECT_EQ(messages[0].style, os::vbOKOnly);

  // Only the last candidate is installed, so the search has to pass over all the others to find
  // it.
  const QString program = bin.filePath(frmAbout::SystemInfoPrograms().last());
  QFile f(program);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n");
  f.close();
  // A file without the execute permission would not count as a program in the search.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  messages.clear();
  about.cmdSysInfo_Click();
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, program);

  // A start that fails gives the message too.
  os::SetProgramStarter([](const QString&, const QStringList&, const QString&) { return int64_t{-1}; });
  // messages was cleared before the successful start, so the single entry expected here comes from
  // the failed one.
  about.cmdSysInfo_Click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, QStringLiteral("System Information Is Unavailable At This Time"));

  QString value;
  EXPECT_FALSE(about.GetKeyValue(QStringLiteral("HKEY_LOCAL_MACHINE"),
                                 QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                                 QStringLiteral("MSINFO"), value));
  EXPECT_TRUE(value.isEmpty());
  qputenv("PATH", path);
  ui::Unload(&about);
}

// The build compiles the user's guide beside the program when the compiler is installed:
// every page of the project is in it.
TEST(LayoutHelpFile, BuiltHelpFileHoldsEveryPage) {
  const QString chm = QStringLiteral(SONVIA_BINARY_DIR "/Sonvia4.chm");
  if (!QFileInfo::exists(chm)) GTEST_SKIP() << "no help file built (chmcmd missing)";
  QFile f(chm);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray data = f.readAll();
  EXPECT_TRUE(data.startsWith("ITSF"));
  QFile project(QStringLiteral(SONVIA_SOURCE_DIR "/help/Sonvia4.hhp"));
  ASSERT_TRUE(project.open(QIODevice::ReadOnly | QIODevice::Text));
  bool files = false;
  int pages = 0;
  for (const QByteArray& raw : project.readAll().split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      // Only lines under [FILES] are pages; the next heading in brackets switches the flag off
      // again.
      files = line == "[FILES]";
      continue;
    }
    if (!files || line.isEmpty()) continue;
    ++pages;
    // Inside the help file the page names stand uncompressed with a leading slash, so a plain byte
    // search finds them.
    EXPECT_TRUE(data.contains("/" + line)) << line.constData();
    // Every page exists in the sources and links only to pages that exist.
    QFile page(QStringLiteral(SONVIA_SOURCE_DIR "/help/") + QString::fromLatin1(line));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << line.constData();
    const QString html = QString::fromUtf8(page.readAll());
    QRegularExpression link(QStringLiteral("href=\"([^\"#]+)\""));
    for (auto it = link.globalMatch(html); it.hasNext();) {
      const QString target = it.next().captured(1);
      // Targets are taken relative to the help folder, so a link this pattern finds must name a
      // file in the sources.
      EXPECT_TRUE(QFileInfo::exists(QStringLiteral(SONVIA_SOURCE_DIR "/help/") + target))
          << line.constData() << " -> " << target.toStdString();
    }
  }
  // Without a [FILES] section the loop would check nothing and pass; the minimum count rules that
  // out.
  EXPECT_GE(pages, 5);
}
