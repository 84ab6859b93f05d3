/*
 * Exercises the window that plays a file in another program while a new document records it. Text
 * put in the file box yields the extension, the association yields the program, and the play
 * buttons hand the file over after asking about unsaved work or waiting for OK. The program
 * chooser is replaced by a responder that notes the file, and started programs are read from
 * `started`, so the tests see what would be launched. The last test stands apart and checks that a
 * modal dialog can be made top-most without closing.
 */
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/os/TopMost.h"
#include "documents/frmOpensWith.h"
#include "tests/documents/documents_fixture.h"

namespace {

using doctest::DocumentsFixture;

class DocumentsOpensWith : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    // The responder stands in for the program chooser and keeps each file it is asked about in
    // `chooserFiles`.
    os::SetOpenWithResponder([this](const QString& file, const QStringList&) {
      chooserFiles << file;
      return -1;
    });
  }
  void TearDown() override {
    // The responder holds a pointer to this test object, so it is removed before the base class
    // tears down and the object goes away.
    os::SetOpenWithResponder({});
    DocumentsFixture::TearDown();
  }
  QStringList chooserFiles;
};

struct ExtensionCase {
  QString typed;
  QString shown;
  QString extension;
};

// The extension is what follows the last dot: "take.one.wav" gives "wav", a name ending in a dot
// gives nothing, and a text without a dot comes back whole. Trimming comes first, so "
// /music/a.mp3  " gives "mp3" without the trailing blanks.
TEST_F(DocumentsOpensWith, FileBoxIsTrimmedAndShowsTheExtension) {
  Start();
  auto& d = ui::Load<frmOpensWith>();
  EXPECT_EQ(d.windowTitle(), "Opens With...");
  EXPECT_TRUE(d.chkPlayRecord->isChecked());
  EXPECT_FALSE(d.cmdRecord->isEnabled());
  const ExtensionCase cases[] = {
      {"/music/take.one.wav", "/music/take.one.wav", "wav"},
      {"  /music/a.mp3  ", "/music/a.mp3", "mp3"},
      {"/music/ends.", "/music/ends.", ""},
      {"/music/noext", "/music/noext", "/music/noext"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    d.txtFileName->setText(c.typed);
    EXPECT_EQ(d.txtFileName->text(), c.shown);
    EXPECT_EQ(d.lblExtension->text(), c.extension);
  }
  // The box starts checked, which means recording goes along with playing, and the separate Record
  // button is disabled. The first click unchecks it and enables the button; the second restores
  // the start state.
  d.chkPlayRecord->click();
  EXPECT_TRUE(d.cmdRecord->isEnabled());
  d.chkPlayRecord->click();
  EXPECT_FALSE(d.cmdRecord->isEnabled());
}

// A file without an associated program still goes into the file and extension boxes, but the
// program label is not cleared. After b.abc it still reads first.desktop, so the label need not
// belong to the file shown.
TEST_F(DocumentsOpensWith, ChoosingAFileWithoutAProgramKeepsThePreviousProgram) {
  Start();
  auto& d = ui::Load<frmOpensWith>();
  doctest::WriteText(File("a.xyz"), "x");
  doctest::WriteText(File("b.abc"), "y");
  association = "first.desktop";
  chosenFile = File("a.xyz");
  d.Command1_Click();
  EXPECT_EQ(d.lblEXEName->text(), "first.desktop");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialogs.back().filter, "All File (*.*)|*.*");

  association.clear();
  chosenFile = File("b.abc");
  d.Command1_Click();
  EXPECT_EQ(Prompts(), QStringList{"There's no EXE associated with this file type."});
  EXPECT_EQ(d.txtFileName->text(), File("b.abc"));
  EXPECT_EQ(d.lblExtension->text(), "abc");
  EXPECT_EQ(d.lblEXEName->text(), "first.desktop");

  // Cancel in the dialog changes nothing.
  chosenFile.clear();
  d.Command1_Click();
  EXPECT_EQ(d.txtFileName->text(), File("b.abc"));
}

// The association names a desktop entry, and the window looks inside it for the program. From
// "Exec=/bin/true --play %U" it shows /bin/true without the arguments, while the entry's Name goes
// to FileIconInfo.
TEST_F(DocumentsOpensWith, TheProgramShownIsTheOneThatRunsTheDesktopEntry) {
  Start();
  const QString apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
  QDir().mkpath(apps);
  doctest::WriteText(apps + "/sonvia-test-player.desktop",
                     "[Desktop Entry]\nType=Application\nName=Test Player\nIcon=media-playback-start\n"
                     "Exec=/bin/true --play %U\nMimeType=audio/x-wav;\n");
  association = "sonvia-test-player.desktop";
  auto& d = ui::Load<frmOpensWith>();
  d.txtFileName->setText(File("x.wav"));
  EXPECT_TRUE(d.GetAssociation());
  EXPECT_EQ(d.lblEXEName->text(), "/bin/true");
  EXPECT_EQ(FileIconInfo.szDisplayName, "Test Player");
  // The entry is removed so that later lookups do not find it.
  QFile::remove(apps + "/sonvia-test-player.desktop");
}

TEST_F(DocumentsOpensWith, DefaultProgramPlaysTheFileAsOneArgumentWhileANewDocumentRecords) {
  Start();
  // Blanks, a semicolon and $( ) mean something to a shell. The path must reach xdg-open unchanged
  // as a single argument, which is why the expected list has exactly two elements.
  const QString path = File("odd name; $(x).ogg");
  doctest::WriteText(path, "not decodable here");
  association = "player.desktop";
  // Switched off beforehand, so that finding it on afterwards shows that the play button did it.
  w->AudioEditor1->RecordSettings()->SetAccuEnabled(false);
  auto& d = ui::Load<frmOpensWith>();
  d.txtFileName->setText(path);
  d.cmdPlayWithDefault_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (QStringList{"xdg-open", path}));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(ui::IsFormLoaded("frmOpensWith"));
  EXPECT_TRUE(w->AudioEditor1->RecordSettings()->AccuEnabled());
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(w->txtSource->text(), "");
  // A successful play leaves the main window on top of the others, so the test takes that back
  // itself.
  w->Documents().SetTopMost(false);
}

// The play button has to ask before a new recording replaces the modified document. After No
// nothing may change: the 500 samples, the flag and the record setting stay, and the window
// remains open until it is cancelled.
TEST_F(DocumentsOpensWith, UnsavedWorkIsNotDroppedBehindTheUsersBack) {
  Start();
  doctest::WriteWav(File("work.wav"), 500);
  OpenByDialog(File("work.wav"));
  bModified = true;
  const QString other = File("song.ogg");
  doctest::WriteText(other, "x");
  association = "player.desktop";
  // Tools > Open with...: the button asks before the unsaved document goes; No keeps it and
  // the dialog.
  onModal = [&](QWidget* form) {
    auto* d = qobject_cast<frmOpensWith*>(form);
    EXPECT_EQ(d->txtFileName->text(), File("work.wav"));
    // The window comes up with the loaded file's path but with no program, even though an
    // association is set.
    EXPECT_EQ(d->lblEXEName->text(), "");
    d->txtFileName->setText(other);
    answers = {os::vbNo};
    d->cmdPlayWithDefault_Click();
    EXPECT_TRUE(ui::IsFormLoaded("frmOpensWith"));
    d->cmdCancel_Click();
  };
  w->Documents().mnuOpenWith_Click();
  EXPECT_EQ(Prompts(), QStringList{"Do you want to abandon the loaded file without saving?"});
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 500);
  EXPECT_TRUE(bModified);
  EXPECT_FALSE(ui::IsFormLoaded("frmOpensWith"));
  EXPECT_FALSE(w->AudioEditor1->RecordSettings()->AccuEnabled()) << "detection is back as it was";
}

// The chooser is called for the file first and the OK or Cancel box follows it. Cancel leaves the
// window open for another try.
TEST_F(DocumentsOpensWith, AnotherProgramRecordsOnlyAfterOk) {
  Start();
  const QString path = File("x.wma");
  doctest::WriteText(path, "x");
  auto& d = ui::Load<frmOpensWith>();
  d.txtFileName->setText(path);
  answers = {os::vbCancel};
  d.cmdAnother_Click();
  EXPECT_EQ(chooserFiles, QStringList{path});
  EXPECT_EQ(Prompts(), QStringList{"Press OK to begain recording or Cancel if the sound file fails to play."});
  EXPECT_TRUE(ui::IsFormLoaded("frmOpensWith"));

  // A missing file: the buttons do nothing and say nothing.
  boxes.clear();
  d.txtFileName->setText(File("gone.wma"));
  d.cmdAnother_Click();
  d.cmdPlayWithDefault_Click();
  EXPECT_TRUE(boxes.empty());
  // The one entry is from the first click; the missing file must not add another.
  EXPECT_EQ(chooserFiles.size(), 1);
  EXPECT_TRUE(started.empty());
}

// The default-program button makes its modal dialog top-most and keeps it open for "Begin
// Recording": the change must not end the dialog's modal loop.
TEST(DocumentsTopMost, AModalDialogStaysInItsLoop) {
  QDialog dialog;
  dialog.resize(200, 100);
  bool stillRunning = false;
  // In Qt, changing a window's flags can hide it, and hiding a dialog ends exec(). The change is
  // made at 50 ms and checked at 300 ms. Had the loop ended early, the second timer would not fire
  // in time and stillRunning would stay false.
  QTimer::singleShot(50, &dialog, [&] { os::SetWindowTopMost(&dialog, true); });
  QTimer::singleShot(300, &dialog, [&] {
    stillRunning = dialog.isVisible();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(os::IsWindowTopMost(&dialog));
  os::SetWindowTopMost(&dialog, false);
  EXPECT_FALSE(os::IsWindowTopMost(&dialog));
}

}  // namespace
