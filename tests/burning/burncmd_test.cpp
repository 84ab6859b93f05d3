// The editor's Burn command: which burner it opens, what it asks and what it adds.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

#include "burning/BurnCommands.h"
#include "burning/FrmBurn.h"
#include "platform/os/MousePointer.h"
#include "shell/frmMain.h"
#include "tests/burning/burning_fixture.h"
#include "tests/common/MainWindowTest.h"

namespace {

// Clicks the main window's Burn command under different burner settings and checks what follows. A
// test writes the settings, puts a path in txtSource where the case needs one, calls mnuBurn_Click
// or reloads the window, and then compares the burner globals, the menu items, the rows of the
// burner window and what the hooks recorded. Message boxes and modal shows end in Answers, program
// starts in the two lists filled by the starter. Both hooks serve the whole process, so SetUp
// installs them before the main window loads and TearDown takes them away after the windows have
// gone.
class BurnCommandTest : public sonvia::test::MainWindowTest<BurnCommandTest> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    answers = std::make_unique<burntest::Answers>();
    // Records the start and runs nothing. The lambda holds this, so TearDown has to replace it
    // before the fixture is destroyed.
    os::SetProgramStarter([this](const QString& program, const QStringList& args, const QString&) -> int64_t {
      started << program;
      startedArgs = args;
      return 4242;
    });
    folder = QString::fromStdString(sonvia::test::MakeTempDir("burncmd"));
    w = &ui::Load<frmMain>();
  }
  void TearDown() override {
    burntest::UnloadEverything();
    os::SetProgramStarter({});
    answers.reset();
    MainWindowTest::TearDown();
  }

  // Asks for a window already loaded instead of loading one, so the call itself never creates a
  // burner. No burner and a burner without entries both give an empty list.
  QStringList Rows() const {
    QStringList rows;
    if (FrmBurn* b = ui::Loaded<FrmBurn>())
      for (int i = 0; i < b->LVFiles->topLevelItemCount(); ++i) rows << b->LVFiles->topLevelItem(i)->text(0);
    return rows;
  }

  frmMain* w = nullptr;
  std::unique_ptr<burntest::Answers> answers;
  QStringList started, startedArgs;
  QString folder;
};

TEST_F(BurnCommandTest, TheBuiltInBurnerOpensWithTheDocumentsFileOrAsksWhy) {
  const QString wav = burntest::MakeWav(folder, "take.wav", 1.0);
  // Audio content under the names the command judges by their ending.
  QFile::copy(wav, folder + "/loud.MP3");
  QFile::copy(wav, folder + "/clip.mpeg");
  QFile::copy(wav, folder + "/lossless.flac");
  const QString missing = folder + "/gone.wav";
  const QString anyway = QStringLiteral("\r\n\r\nDo you want to open the CD burner anyway?");
  const QString notValid = QStringLiteral(
      " is not valid for conversion to CD-A.\r\nOnly wav, pcm, mp3, mp2, mpeg, mpc, mp+, ogg, avi and\r\nwma file "
      "extensions can be converted directly to CD-A.");
  struct Case {
    QString source;
    int answer;
    QString question;  // empty: none asked
    bool opened;
    QString added;  // the file name the row shows; empty: nothing added
  } cases[] = {
      {"", os::vbYes, "", true, ""},
      {wav, os::vbYes, "", true, "take.wav"},
      {folder + "/loud.MP3", os::vbYes, "", true, "loud.MP3"},
      {folder + "/clip.mpeg", os::vbYes, "", true, "clip.mpeg"},
      {missing, os::vbYes, "The file " + missing + " does not exist." + anyway, true, ""},
      {missing, os::vbNo, "The file " + missing + " does not exist." + anyway, false, ""},
      {folder + "/lossless.flac", os::vbYes, "The file " + folder + "/lossless.flac" + notValid + anyway, true, ""},
      {folder + "/lossless.flac", os::vbNo, "The file " + folder + "/lossless.flac" + notValid + anyway, false, ""},
  };
  WriteSetting(kAppSonvia, kSectionTools, kKeyBurner, "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString() + (c.answer == os::vbYes ? " yes" : " no"));
    // Every case starts without a burner window, so rows of the case before cannot be counted. The
    // flag is set for the unload alone and is down again when the command runs.
    bExiting = true;
    ui::Unload<FrmBurn>();
    bExiting = false;
    answers->messages.clear();
    answers->styles.clear();
    answers->shown.clear();
    answers->msgAnswer = c.answer;
    w->txtSource->setText(c.source);
    w->Burning().mnuBurn_Click();
    EXPECT_EQ(sBurnerMode, "Internal");
    EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
    if (c.question.isEmpty()) {
      EXPECT_TRUE(answers->messages.isEmpty()) << answers->messages.join("|").toStdString();
    } else {
      ASSERT_EQ(answers->messages.size(), 1);
      EXPECT_EQ(answers->messages[0], c.question);
      EXPECT_EQ(answers->styles[0], os::vbYesNo | os::vbQuestion);
    }
    EXPECT_EQ(answers->shown, c.opened ? QStringList{"FrmBurn"} : QStringList{});
    const QStringList rows = Rows();
    if (c.added.isEmpty()) {
      EXPECT_TRUE(rows.isEmpty()) << rows.join("|").toStdString();
    } else {
      ASSERT_EQ(rows.size(), 1);
      // A row wraps the name, as in Audio Track 1 (take.wav), so the name is looked for inside the
      // text.
      EXPECT_TRUE(rows[0].contains(c.added)) << rows[0].toStdString();
    }
  }
}

TEST_F(BurnCommandTest, ASecondBurnOfTheSameFileAddsNothingAndTheClosedWindowKeepsItsList) {
  WriteSetting(kAppSonvia, kSectionTools, kKeyBurner, "1");
  w->txtSource->setText(burntest::MakeWav(folder, "take.wav", 1.0));
  w->Burning().mnuBurn_Click();
  ui::Load<FrmBurn>().TBMain_ButtonClick("Exit");
  // Exit only hides the window here. Its list stays, which is how the next click can find take.wav
  // already there and keep the count at 1.
  ASSERT_TRUE(ui::IsFormLoaded("FrmBurn"));
  EXPECT_FALSE(ui::Loaded<FrmBurn>()->isVisible());
  w->Burning().mnuBurn_Click();
  EXPECT_EQ(Rows().size(), 1);
  w->txtSource->setText(burntest::MakeWav(folder, "second.wav", 1.0));
  w->Burning().mnuBurn_Click();
  EXPECT_EQ(Rows().size(), 2);
}

TEST_F(BurnCommandTest, TheExternalBurnerStartsOnlyARunnableProgramWithoutArguments) {
  const QString script = folder + "/burner.sh";
  QFile f(script);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\nexit 0\n");
  f.close();
  const QString exeName = folder + "/burner.exe";  // a name alone makes no program
  QFile::copy(script, exeName);
  // The two files have the same content and differ in name and in ExeOwner. The bit decides:
  // burner.sh starts, burner.exe does not.
  QFile::setPermissions(exeName, QFile::ReadOwner | QFile::WriteOwner);
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The last path is a folder. Folders carry execute bits of their own, so the bit alone does not
  // make a program.
  struct Case {
    QString path;
    bool starts;
  } cases[] = {{script, true}, {exeName, false}, {"", false}, {folder + "/gone", false}, {folder, false}};
  WriteSetting(kAppSonvia, kSectionTools, kKeyBurner, "0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    started.clear();
    WriteSetting(kAppSonvia, kSectionTools, kKeyBurnerPath, c.path);
    w->Burning().mnuBurn_Click();
    EXPECT_EQ(sBurnerMode, "External");
    EXPECT_EQ(sBurnerPath, c.path);
    EXPECT_EQ(started, c.starts ? QStringList{script} : QStringList{});
    if (c.starts) {
      EXPECT_TRUE(startedArgs.isEmpty());
    }
    EXPECT_TRUE(answers->messages.isEmpty());
    EXPECT_TRUE(answers->shown.isEmpty());
  }
}

TEST_F(BurnCommandTest, NoBurnerHidesTheMenuItemAndLeavesTheDropDownEntry) {
  // The codes 2 and 7 and a missing value must all end as None; the null pointer stands for
  // removing the value.
  for (const char* code : std::initializer_list<const char*>{"2", "7", nullptr}) {
    SCOPED_TRACE(code ? code : "missing");
    if (code)
      WriteSetting(kAppSonvia, kSectionTools, kKeyBurner, code);
    else
      QSettings(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia).remove("Tools/Burner");
    // From the second case on the item is already hidden, so without this the check below would
    // pass even if the click did nothing.
    w->mnuBurn->setVisible(true);
    w->Burning().mnuBurn_Click();
    EXPECT_EQ(sBurnerMode, "None");
    EXPECT_FALSE(w->mnuBurn->isVisible());
    EXPECT_TRUE(w->tbAudioEdit->ButtonMenu("Tools", "Burn")->isVisible());
    EXPECT_TRUE(answers->shown.isEmpty());
    EXPECT_FALSE(ui::IsFormLoaded("FrmBurn"));
  }
}

TEST_F(BurnCommandTest, TheMenuItemFollowsTheWriterCheckAndTheSetting) {
  for (bool found : {false, true}) {
    for (const char* code : {"1", "2"}) {
      SCOPED_TRACE(std::string(found ? "writer " : "no writer ") + code);
      // The writer flag and the setting take effect while the window loads, so each round needs a
      // new one. sendPostedEvents finishes the posted deletion, and w must not be used until Load
      // sets it again.
      ui::Unload(w);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      bExiting = false;
      bBurnerFound = found;
      WriteSetting(kAppSonvia, kSectionTools, kKeyBurner, code);
      w = &ui::Load<frmMain>();
      // A hidden action also reads as disabled.
      EXPECT_EQ(w->mnuBurn->isVisible(), QString(code) == "1");
      // Of the four rounds only writer with code 1 gives an enabled item: without a writer it is
      // visible but disabled, and with code 2 it is hidden.
      EXPECT_EQ(w->mnuBurn->isEnabled(), found && w->mnuBurn->isVisible());
      QAction* entry = w->tbAudioEdit->ButtonMenu("Tools", "Burn");
      EXPECT_TRUE(entry->isVisible());
      // The drop-down's Burn runs the same command and is usable when it is.
      EXPECT_EQ(entry->isEnabled(), w->mnuBurn->isEnabled());
    }
  }
}

TEST_F(BurnCommandTest, TheDropDownsToolBoxAndBurnAreUsableWhenTheMenuItemsAre) {
  QAction* toolBox = w->tbAudioEdit->ButtonMenu("Tools", "ToolBox");
  QAction* burn = w->tbAudioEdit->ButtonMenu("Tools", "Burn");
  ASSERT_NE(toolBox, nullptr);
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(toolBox->isEnabled(), w->mnuToolbox->isEnabled());
  // The tool box works on the document's file: usable once there is one.
  w->txtSource->setText(burntest::MakeWav(folder, "take.wav", 0.5));
  EXPECT_TRUE(w->mnuToolbox->isEnabled());
  EXPECT_TRUE(toolBox->isEnabled());
  w->txtSource->setText(QString());
  EXPECT_FALSE(w->mnuToolbox->isEnabled());
  EXPECT_FALSE(toolBox->isEnabled());
  // The Burn item follows the burner chosen in the options.
  for (const char* code : {"1", "2", "0"}) {
    SCOPED_TRACE(code);
    WriteSetting(kAppSonvia, kSectionTools, kKeyBurner, code);
    w->GetFormSettings();
    // Enabled by hand, so the result does not hang on bBurnerFound. With code 2 the item is hidden
    // and still reads as disabled. Code 0 comes last to show that the entry becomes usable again.
    w->mnuBurn->setEnabled(true);
    EXPECT_EQ(burn->isEnabled(), w->mnuBurn->isEnabled());
    EXPECT_EQ(burn->isEnabled(), QString(code) != "2");
  }
}

}  // namespace
