/*
 * Checks what the user sees when a file is opened through the dialog or from the command line, for
 * good files and for those that fail. Make() puts a file of the wanted kind on disk, the open
 * command runs, and the recorded boxes, the source box, the sample count and the recent list show
 * the outcome. A failed open ends in a message that depends on the result code and on whether
 * `association` names a program for the file; accepting the offer in it leads to the Opens With
 * window. Replies and the association have to be set before the open.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "documents/frmOpensWith.h"
#include "tests/documents/documents_fixture.h"

namespace {

using doctest::DocumentsFixture;

// This is the message for a file that can be read but yields no samples, as opposed to one whose
// format is refused.
const QString kEmptyResult =
    "An error has occurred loading your source file. You may not have the required codec.";
// With a player the text ends in a question and is shown with Yes and No; the variant without one
// just informs and has OK alone. The tests compare the whole text, line breaks included.
const QString kUnsupportedPlayer =
    "The format of the file you selected is not supported or available for editing\r\n"
    "but you may be able to play it with the default player while recording it\r\n"
    "in Sonvia to an editable format.\r\n\r\nWould you like to try to play it now?";
const QString kUnsupportedNoPlayer =
    "The format of the file you selected is not supported for editing nor is it supported\r\n"
    "for playback by any other application on this computer. To use this file you may\r\n"
    "be able to install a player and/or codecs that were written to support the file.";
const QString kAbandon = "Do you want to abandon the loaded file without saving?";

// The states a path can be in when it is opened. Make() turns each of them into a path, and for
// Missing it writes nothing.
enum class Kind { GoodWav, EmptyWav, TruncatedHeader, TextAsWav, Missing, Folder };

struct OpenCase {
  const char* name;
  Kind kind;
  bool player;             // the desktop has a program for the file's type
  QStringList messages;    // in order; the offer is answered No
  bool opens;
};

class DocumentsOpenRoad : public DocumentsFixture {
 protected:
  // Creates the file for a kind and returns its path. The sizes matter to the callers: the good
  // file has 4410 samples, which the tests look for after an open.
  QString Make(Kind kind) {
    switch (kind) {
      case Kind::GoodWav: doctest::WriteWav(File("good.wav"), 4410); return File("good.wav");
      case Kind::EmptyWav: doctest::WriteWav(File("empty.wav"), 0); return File("empty.wav");
      case Kind::TruncatedHeader: {
        doctest::WriteWav(File("whole.wav"), 100);
        QFile whole(File("whole.wav"));
        whole.open(QIODevice::ReadOnly);
        // The usual WAV header takes 44 bytes, so a file of the first 20 ends inside it and holds
        // no samples at all.
        doctest::WriteText(File("cut.wav"), whole.read(20));
        return File("cut.wav");
      }
      // The name promises a sound file and the content is plain text, so the open has to be
      // decided by content and not by extension.
      case Kind::TextAsWav:
        doctest::WriteText(File("notes.wav"), "These are not sound samples, only words in a file.\n");
        return File("notes.wav");
      case Kind::Missing: return File("nowhere.wav");
      case Kind::Folder: QDir().mkpath(File("folder.wav")); return File("folder.wav");
    }
    // Every kind returns inside the switch; this line covers the path the compiler still sees
    // after it.
    return {};
  }
};

// The rows separate three outcomes. A readable file without samples gets its own message, an
// unreadable one gets the unsupported text that fits the association, and a missing path or a
// folder is passed over without a word even when a player exists. Each failure leaves the empty
// document and the recent list as they were.
TEST_F(DocumentsOpenRoad, OpenCommandReportsEachKindOfFileWithItsMessage) {
  const OpenCase cases[] = {
      {"good wav", Kind::GoodWav, false, {}, true},
      {"empty wav", Kind::EmptyWav, false, {kEmptyResult}, false},
      {"header cut short, no player", Kind::TruncatedHeader, false, {kUnsupportedNoPlayer}, false},
      {"text named .wav, no player", Kind::TextAsWav, false, {kUnsupportedNoPlayer}, false},
      {"text named .wav, player found", Kind::TextAsWav, true, {kUnsupportedPlayer}, false},
      {"missing path", Kind::Missing, true, {}, false},
      {"folder", Kind::Folder, true, {}, false},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh empty document and an empty recent list.
    w->Documents().mnuNew_Click();
    // The stored list is removed first and the menu refreshed after it, so that neither the store
    // nor the menu keeps a file from the previous row.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4")).remove("Favorites");
    w->Documents().UpdateFavorites("display", "");
    boxes.clear();
    dialogs.clear();
    association = c.player ? QStringLiteral("org.example.Player.desktop") : QString();
    const QString path = Make(c.kind);

    OpenByDialog(path);

    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, os::DialogKind::Open);
    EXPECT_EQ(dialogs[0].title, "Open ...");
    EXPECT_EQ(Prompts(), c.messages);
    for (const auto& b : boxes) EXPECT_EQ(b.title, "Sonvia Professional");
    // An offer that is not accepted must not leave the Opens With window loaded or shown.
    EXPECT_FALSE(ui::IsFormLoaded("frmOpensWith"));
    EXPECT_TRUE(modals.isEmpty());
    if (c.opens) {
      EXPECT_EQ(w->txtSource->text(), path);
      EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 4410);
      EXPECT_TRUE(bDocumentLoaded);
      EXPECT_FALSE(bModified);
      EXPECT_TRUE(w->mnuFileInformation->isVisible());
      EXPECT_TRUE(w->tbPlayAndRecord->Buttons("Play")->isEnabled());
      EXPECT_FALSE(Panel(2).isEmpty());
      EXPECT_EQ(Panel(2), w->Documents().GetFormatString());
      EXPECT_EQ(Stored("Favorites", "Menu0"), path);
      EXPECT_TRUE(w->mnuFavorites[0]->isVisible());
    } else {
      // A failed open may leave no trace: no source path, no Play button, no entry in the recent
      // list. Otherwise the window would describe a file that is not in the editor.
      EXPECT_EQ(w->txtSource->text(), "");
      EXPECT_FALSE(w->mnuFileInformation->isVisible());
      EXPECT_FALSE(w->tbPlayAndRecord->Buttons("Play")->isEnabled());
      EXPECT_EQ(Stored("Favorites", "Menu0"), "");
      EXPECT_FALSE(w->mnuFavBar->isVisible());
    }
  }
}

// The order is question, dialog, replacement. No stops before the dialog, Yes followed by Cancel
// stops before the replacement, and the old samples and the modified flag survive both. Just Yes
// with a chosen file drops them.
TEST_F(DocumentsOpenRoad, ModifiedDocumentIsKeptWhenTheUserSaysNo) {
  Start();
  const QString first = Make(Kind::GoodWav);
  OpenByDialog(first);
  ASSERT_EQ(w->txtSource->text(), first);
  bModified = true;
  doctest::WriteWav(File("other.wav"), 100);

  answers = {os::vbNo};
  OpenByDialog(File("other.wav"));
  EXPECT_EQ(Prompts(), QStringList{kAbandon});
  // The one dialog counted here is from the opening of the first file; `dialogs` is not cleared in
  // between, so a second one would make it 2.
  EXPECT_TRUE(dialogs.size() == 1u) << "the dialog is not shown after No";
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 4410);
  EXPECT_TRUE(bModified);
  EXPECT_EQ(w->txtSource->text(), first);

  // Yes, then Cancel in the dialog: the old document stays, still modified.
  boxes.clear();
  answers = {os::vbYes};
  // An empty chosen file stands for Cancel. The menu command is called directly because
  // OpenByDialog() takes a file to choose.
  chosenFile.clear();
  w->Documents().mnuOpen_Click();
  EXPECT_EQ(Prompts(), QStringList{kAbandon});
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 4410);
  EXPECT_TRUE(bModified);

  // Yes and a file: the new one replaces it and the document is clean.
  boxes.clear();
  answers = {os::vbYes};
  OpenByDialog(File("other.wav"));
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 100);
  EXPECT_FALSE(bModified);
  // The newest file comes first and the earlier one moves down a place, so other.wav is Menu0 and
  // good.wav becomes Menu1.
  EXPECT_EQ(Stored("Favorites", "Menu0"), File("other.wav"));
  EXPECT_EQ(Stored("Favorites", "Menu1"), first);
}

// Yes to the offer shows the Opens With window as a modal form, already filled with the path, the
// extension and the program. Cancelling it must leave no program started, no source path and no
// main window kept on top.
TEST_F(DocumentsOpenRoad, AcceptedOfferShowsTheFileAndItsProgramInOpensWith) {
  Start();
  association = "org.example.Player.desktop";
  const QString path = Make(Kind::TextAsWav);
  QString shownPath, shownExtension, shownProgram;
  // The texts are copied inside the hook because the form is no longer loaded once Cancel has been
  // handled. The outer test compares them afterwards.
  onModal = [&](QWidget* form) {
    auto* d = qobject_cast<frmOpensWith*>(form);
    ASSERT_NE(d, nullptr);
    shownPath = d->txtFileName->text();
    shownExtension = d->lblExtension->text();
    shownProgram = d->lblEXEName->text();
    d->cmdCancel_Click();
  };
  answers = {os::vbYes};
  OpenByDialog(path);
  EXPECT_EQ(modals, QStringList{"frmOpensWith"});
  EXPECT_EQ(shownPath, path);
  EXPECT_EQ(shownExtension, "wav");
  EXPECT_EQ(shownProgram, "org.example.Player.desktop");
  EXPECT_FALSE(ui::IsFormLoaded("frmOpensWith"));
  // The main window must not stay above the others when nothing was played.
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(w->txtSource->text(), "");
  EXPECT_TRUE(started.empty()) << "Cancel starts no program";
}

// These two texts serve the failures that do not point to an unsupported format. As with the
// unsupported pair, the first offers the player and the second can only inform.
const QString kFailedPlayer =
    "An error occurred while trying to open your file. The file could be corrupt or it\r\n"
    "might be unsupported for editing. If the file is not corrupt you may be\r\n"
    "able to play it in the default player and record it in Sonvia to create\r\n"
    "a clean, editable version in the same or a different format.\r\n\r\n"
    "Would you like to try to play it with the associated player?";
const QString kFailedNoPlayer =
    "An error occurred while trying to open your file. The file may be corrupt, an\r\n"
    "invalid sound file or perhaps the format is not supported for editing. Because\r\n"
    "it is not supported for playback on this computer you cannot play and record\r\n"
    "it to create a new file.  If you are confident that the file is a valid sound file, you\r\n"
    "may be be able to use it by obtaining and installing a player or codecs which\r\n"
    "were written to support the file.";

// `style` is the button set expected on the box: Yes and No where a player can be offered, OK
// alone where there is none.
struct FailureCase {
  const char* name;
  int32_t code;
  bool player;
  QString message;
  int style;
};

// The editor's result codes fall into two classes, each with and without a program to play it.
TEST_F(DocumentsOpenRoad, FailureCodesPickTheirMessage) {
  // The class comes from the code and the variant from the association. 0x80040304 gives the
  // unsupported text in both variants, while audio::kFailed with a player gives the general one.
  // The hexadecimal literals are too large for int32_t, so they need the cast inside a braced
  // initializer.
  const FailureCase cases[] = {
      {"no decoder, player", static_cast<int32_t>(0x80040304), true, kUnsupportedPlayer, os::vbYesNo},
      {"protected, player", static_cast<int32_t>(0x80040309), true, kUnsupportedPlayer, os::vbYesNo},
      {"no decoder, no player", static_cast<int32_t>(0x80040304), false, kUnsupportedNoPlayer, os::vbOKOnly},
      {"other failure, player", audio::kFailed, true, kFailedPlayer, os::vbYesNo},
      {"access denied, no player", audio::kAccessDenied, false, kFailedNoPlayer, os::vbOKOnly},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    association = c.player ? QStringLiteral("player.desktop") : QString();
    // OpenFailed() is called directly with a file that this test never writes, so the choice of
    // message rests on the code and the association.
    w->Documents().OpenFailed(File("some.file"), c.code);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, c.message);
    EXPECT_EQ(boxes[0].style, c.style);
    EXPECT_FALSE(ui::IsFormLoaded("frmOpensWith"));
    EXPECT_TRUE(modals.isEmpty());
  }
}

// There is no player column, since these rows set no association; the text file therefore expects
// the message without an offer.
struct CommandLineCase {
  const char* name;
  Kind kind;
  QStringList messages;
  bool opens;
};

// The command line gives the same messages as the dialog but has fewer effects: after a good open
// the source, the samples, Play and the format panel are set, while the recent list stays empty
// and File Information stays hidden.
TEST_F(DocumentsOpenRoad, CommandLineOpensWithoutTouchingTheRecentList) {
  const CommandLineCase cases[] = {
      {"good wav", Kind::GoodWav, {}, true},
      {"empty wav", Kind::EmptyWav, {kEmptyResult}, false},
      {"text named .wav", Kind::TextAsWav, {kUnsupportedNoPlayer}, false},
      {"missing path", Kind::Missing, {}, false},
      {"folder", Kind::Folder, {}, false},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New puts back an empty document before each row, so the 0 samples expected after a failed
    // open cannot be hidden by the good file of the first row.
    w->Documents().mnuNew_Click();
    boxes.clear();
    const QString path = Make(c.kind);
    w->Documents().OpenCommandline(path);
    EXPECT_EQ(Prompts(), c.messages);
    EXPECT_EQ(w->txtSource->text(), c.opens ? path : QString());
    EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), c.opens ? 4410 : 0);
    EXPECT_EQ(w->tbPlayAndRecord->Buttons("Play")->isEnabled(), c.opens);
    // The format panel describes what was opened, and stays empty when nothing was; the list
    // and the File Information item keep their start-up state.
    EXPECT_EQ(w->StatusBar1->Panels(2)->text(), c.opens ? w->Documents().GetFormatString() : QString());
    if (c.opens) {
      EXPECT_FALSE(w->StatusBar1->Panels(2)->text().isEmpty());
    }
    EXPECT_EQ(Stored("Favorites", "Menu0"), "");
    EXPECT_FALSE(w->mnuFileInformation->isVisible());
    EXPECT_FALSE(bModified);
    EXPECT_TRUE(bDocumentLoaded);
  }
  // Checked once after the loop, as no row may bring up the file dialog.
  EXPECT_TRUE(dialogs.empty());
}

// The filter is a flat list of label and pattern pairs split by bars. 22 parts make 11 types, with
// labels at even and patterns at odd positions: 14 and 15 are the eighth pair, 21 is the pattern
// of the last.
TEST_F(DocumentsOpenRoad, TheDialogOffersTheEditorsFileTypes) {
  Start();
  chosenFile.clear();
  w->Documents().mnuOpen_Click();
  ASSERT_EQ(dialogs.size(), 1u);
  const QStringList parts = dialogs[0].filter.split(u'|');
  ASSERT_EQ(parts.size(), 22);
  EXPECT_EQ(parts[2], "Wav Files (*.wav)");
  EXPECT_EQ(parts[15], "*.raw;*.pcm");
  EXPECT_EQ(parts[14], "RAW Files (*.raw; *.pcm)");
  EXPECT_EQ(parts[21], "*.*");
  EXPECT_EQ(dialogs[0].filterIndex, 1);
}

}  // namespace
