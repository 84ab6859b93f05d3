// Edit and clipboard commands through their handlers, checked against the document's samples.
#include <QAction>
#include <cmath>

#include "editing/EditCommands.h"
#include "editing/EffectDialogs.h"
#include "tests/editing/editcmds_fixture.h"

namespace editcmds {
namespace {

class EditCmdsClipboard : public EditCmdsTest {};

TEST_F(EditCmdsClipboard, CutThenPasteRestoresAndUndoRedoFollowEachStep) {
  Open(1000);
  const Audio original = Read();
  Select(100, 300);
  w->Editing().mnuCut_Click();
  const Audio afterCut = Read();
  EXPECT_EQ(afterCut, original.Slice(0, 100) + original.Slice(300, 1000));
  EXPECT_TRUE(bModified);

  bModified = false;
  Data()->SetSelected(false);
  Data()->SetCursor(100);
  w->Editing().mnuPaste_Click();
  EXPECT_EQ(Read(), original);
  EXPECT_TRUE(bModified);

  bModified = false;
  w->Editing().mnuUndo_Click();
  EXPECT_EQ(Read(), afterCut);
  EXPECT_TRUE(bModified);
  bModified = false;
  w->Editing().mnuRedo_Click();
  EXPECT_EQ(Read(), original);
  EXPECT_TRUE(bModified);
  w->Editing().mnuUndo_Click();
  w->Editing().mnuUndo_Click();
  EXPECT_EQ(Read(), original);
}

// Every command that changes the audio: the result, then undo back to the audio before it
// and redo forward again, with the modified flag set by each.
TEST_F(EditCmdsClipboard, EachCommandChangesAudioUndoesAndRedoes) {
  const std::string other = MakeWav(50, 101, 7, 8000, "other.wav");
  struct Case {
    const char* name;
    std::function<void(EditCmdsClipboard*)> prepare;
    std::function<void(frmMain*)> command;
    std::function<Audio(const Audio& before, const Audio& file)> expected;
  };
  auto mixed = [](const Audio& doc, const Audio& clip, int64_t at) {
    Audio out = doc;
    for (int64_t i = 0; i < clip.size(); ++i) {
      out.left[at + i] = doc.left[at + i] * 0.5f + clip.left[i] * 0.5f;
      out.right[at + i] = doc.right[at + i] * 0.5f + clip.right[i] * 0.5f;
    }
    return out;
  };
  const std::vector<Case> cases = {
      {"Cut", [](auto* t) { t->Select(10, 60); }, [](frmMain* m) { m->Editing().mnuCut_Click(); },
       [](const Audio& b, const Audio&) { return b.Slice(0, 10) + b.Slice(60, 400); }},
      {"Delete", [](auto* t) { t->Select(200, 400); }, [](frmMain* m) { m->Editing().mnuDelete_Click(); },
       [](const Audio& b, const Audio&) { return b.Slice(0, 200); }},
      {"Paste over a selection",
       [](auto* t) {
         t->Select(0, 20);
         t->w->AudioEditor1->Copy();
         t->Select(100, 150);
       },
       [](frmMain* m) { m->Editing().mnuPaste_Click(); },
       [](const Audio& b, const Audio&) { return b.Slice(0, 100) + b.Slice(0, 20) + b.Slice(150, 400); }},
      {"Paste from file at the cursor",
       [&](auto* t) {
         t->Data()->SetSelected(false);
         t->Data()->SetCursor(30);
         t->dialogAnswer = QString::fromStdString(other);
       },
       [](frmMain* m) { m->Editing().mnuPasteFromFile_Click(); },
       [](const Audio& b, const Audio& f) { return b.Slice(0, 30) + f + b.Slice(30, 400); }},
      {"Mix the clipboard into the selection",
       [](auto* t) {
         t->Select(0, 40);
         t->w->AudioEditor1->Copy();
         t->Select(300, 350);
       },
       [](frmMain* m) { m->Editing().mnuMix_Click(); },
       [&](const Audio& b, const Audio&) { return mixed(b, b.Slice(0, 40), 300); }},
      {"Mix from file into the selection",
       [&](auto* t) {
         t->Select(120, 200);
         t->dialogAnswer = QString::fromStdString(other);
       },
       [](frmMain* m) { m->Editing().mnuMixFromFile_Click(); },
       [&](const Audio& b, const Audio& f) { return mixed(b, f, 120); }},
  };

  // The file's samples as the editor decodes them.
  Audio file;
  {
    ASSERT_EQ(w->AudioEditor1->OpenFile(QString::fromStdString(other)), 0);
    file = Read();
    ASSERT_EQ(file.size(), 50);
  }
  // The mix dialog is applied at its even split.
  modal = [](QWidget* form) {
    if (auto* mix = qobject_cast<frmMix*>(form)) mix->cmdApply_Click();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(400);
    c.prepare(this);
    const Audio before = Read();
    c.command(w);
    const Audio after = Read();
    const Audio want = c.expected(before, file);
    ASSERT_EQ(after.size(), want.size());
    for (int64_t i = 0; i < want.size(); ++i) {
      ASSERT_NEAR(after.left[i], want.left[i], 1e-6) << i;
      ASSERT_NEAR(after.right[i], want.right[i], 1e-6) << i;
    }
    EXPECT_TRUE(bModified);
    bModified = false;
    w->Editing().mnuUndo_Click();
    EXPECT_EQ(Read(), before);
    EXPECT_TRUE(bModified);
    w->Editing().mnuRedo_Click();
    EXPECT_EQ(Read(), after);
    dialogAnswer.clear();
  }
}

TEST_F(EditCmdsClipboard, ModifiedFlagOfTheCommandsThatLeaveTheAudio) {
  Open(500);
  const Audio original = Read();
  // Copy marks the document, as the closing question expects.
  Select(10, 20);
  w->Editing().mnuCopy_Click();
  EXPECT_TRUE(bModified);
  EXPECT_EQ(Read(), original);

  // Delete without a selection does nothing.
  bModified = false;
  Data()->SetSelected(false);
  w->Editing().mnuDelete_Click();
  EXPECT_FALSE(bModified);
  EXPECT_EQ(Read(), original);

  // Undo with nothing to undo fails and changes nothing.
  Open(500);
  w->Editing().mnuUndo_Click();
  EXPECT_FALSE(bModified);
}

// The Edit menu's items chosen as a user chooses them: each runs its own command. A clip of
// ten frames is on the clipboard first, so a paste afterwards shows whether the item filled it.
TEST_F(EditCmdsClipboard, EditMenuItemsRunTheirOwnCommands) {
  struct Case {
    const char* item;
    bool removes;         // the selection leaves the document
    bool fillsClipboard;  // the selection is what a paste inserts afterwards
  };
  for (const Case& c : {Case{"mnuCut", true, true}, Case{"mnuCopy", false, true}, Case{"mnuDelete", true, false}}) {
    SCOPED_TRACE(c.item);
    Open(1000);
    const Audio original = Read();
    Select(0, 10);
    w->Editing().mnuCopy_Click();
    Select(100, 300);
    w->Editing().EnableCommands(true, false);
    auto* item = w->findChild<QAction*>(QString::fromLatin1(c.item));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    const Audio after = c.removes ? original.Slice(0, 100) + original.Slice(300, 1000) : original;
    EXPECT_EQ(Read(), after);

    Data()->SetSelected(false);
    Data()->SetCursor(0);
    w->Editing().mnuPaste_Click();
    EXPECT_EQ(Read(), (c.fillsClipboard ? original.Slice(100, 300) : original.Slice(0, 10)) + after);
  }
}

// A cut alone must be enough for the closing question to be asked.
TEST_F(EditCmdsClipboard, CutOnAnUnchangedDocumentLeavesItModified) {
  Open(500);
  ASSERT_FALSE(bModified);
  Select(0, 250);
  w->Editing().mnuCut_Click();
  EXPECT_EQ(Data()->TotalSamples(), 250);
  EXPECT_TRUE(bModified);
}

TEST_F(EditCmdsClipboard, FileCommandsCancelledOrMissingFileDoNothing) {
  Open(300);
  const Audio original = Read();
  const std::string gone = MakeWav(10, 3, 1, 8000, "gone.wav");
  std::remove(gone.c_str());
  for (auto command : {&EditCommands::mnuPasteFromFile_Click, &EditCommands::mnuMixFromFile_Click}) {
    for (const QString& answer : {QString(), QString::fromStdString(gone)}) {
      dialogRequests.clear();
      modalShown.clear();
      dialogAnswer = answer;
      Select(0, 100);
      (w->Editing().*command)();
      ASSERT_EQ(dialogRequests.size(), 1u);
      EXPECT_EQ(dialogRequests[0].title, QStringLiteral("Open ..."));
      EXPECT_EQ(dialogRequests[0].kind, os::DialogKind::Open);
      EXPECT_TRUE(dialogRequests[0].filter.startsWith(QStringLiteral("All Supported Files (*.wav;")));
      EXPECT_TRUE(modalShown.empty());
      EXPECT_EQ(Read(), original);
      EXPECT_FALSE(bModified);
    }
  }
  // The chosen file never becomes the document's own file.
  EXPECT_EQ(w->txtSource->text().toStdString().find("gone.wav"), std::string::npos);
}

TEST_F(EditCmdsClipboard, PasteIntoNoDocumentMakesOneFirstAndHidesFileInformation) {
  const std::string other = MakeWav(25, 11, 3, 8000, "other.wav");
  bDocumentLoaded = false;
  w->mnuFileInformation->setVisible(true);
  dialogAnswer = QString::fromStdString(other);
  w->Editing().mnuPasteFromFile_Click();
  EXPECT_FALSE(w->mnuFileInformation->isVisible());
  EXPECT_TRUE(bModified);
  EXPECT_GE(Data()->TotalSamples(), 25);
  // The length read-out and Select All follow the sound that came in.
  EXPECT_EQ(w->StatusBar1->Panels(3)->text(), QString::number(Data()->TotalSamples()));
  EXPECT_TRUE(w->lblSelectAll->isEnabled());
}

}  // namespace
}  // namespace editcmds
