// Command enabling, the selection read-outs and the editor's notices.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

#include "editing/EditCommands.h"
#include "tests/editing/editcmds_fixture.h"

namespace editcmds {
namespace {

// Compares toolbar buttons, menus, percentage boxes and status panels with expected values as the
// selection, view and progress change. Some tests call a handler of EditCommands directly; others
// only write to the editor's data and rely on its notices to bring the window up to date. The
// boxes show positions as percentages of the document's length while the panels show plain sample
// numbers, so both depend on the audio that is open. The global bSettingSelection mutes the
// selection notices while it is set.
class EditCmdsEnable : public EditCmdsTest {};

bool On(KeyedToolBar* tb, const char* key) { return tb->Buttons(QString::fromLatin1(key))->isEnabled(); }

TEST_F(EditCmdsEnable, FollowsSelectionAndEmptiness) {
  struct Case {
    bool audio, hasSelection, isEmpty;
  };
  // Whether there is audio comes from the document, while emptiness is only an argument, so the
  // two can disagree. With audio and isEmpty true, Resample and Camera must still be on, because
  // they follow the document; with no audio, no selection and isEmpty false, Insert Silence must
  // be on, because it follows the arguments.
  for (const Case c : {Case{true, false, false}, Case{true, true, false}, Case{false, false, true},
                       Case{false, true, true}, Case{true, true, true}, Case{false, false, false}}) {
    SCOPED_TRACE(testing::Message() << "audio " << c.audio << " selection " << c.hasSelection << " empty " << c.isEmpty);
    if (c.audio) Open(100);
    else w->AudioEditor1->NewDocument(44100, 2);
    // Zoom 100% is not touched: it keeps whatever state it had.
    w->tbZoom->Buttons(QStringLiteral("Zoom100"))->setEnabled(false);
    w->Editing().EnableCommands(c.hasSelection, c.isEmpty);
    const bool sel = c.hasSelection;
    for (int i = 1; i <= w->tbTools->ButtonCount(); ++i) {
      QAction* b = w->tbTools->Buttons(i);
      if (b->isSeparator() || !b->isVisible()) continue;  // a hidden button reads as disabled
      const bool want = KeyedToolBar::Key(b) == QLatin1String("InsSilence") ? !sel && !c.isEmpty : sel;
      EXPECT_EQ(b->isEnabled(), want) << KeyedToolBar::Key(b).toStdString();
    }
    for (int i = 1; i <= w->tbProTools->ButtonCount(); ++i) {
      QAction* b = w->tbProTools->Buttons(i);
      if (b->isSeparator() || !b->isVisible()) continue;  // a hidden button reads as disabled
      const bool want = KeyedToolBar::Key(b) == QLatin1String("Resample") ? c.audio : sel;
      EXPECT_EQ(b->isEnabled(), want) << KeyedToolBar::Key(b).toStdString();
    }
    for (int i = 1; i <= w->tbAudioEdit->ButtonCount(); ++i) {
      QAction* b = w->tbAudioEdit->Buttons(i);
      if (b->isSeparator() || !b->isVisible()) continue;  // a hidden button reads as disabled
      const QString k = KeyedToolBar::Key(b);
      const bool always = k == QLatin1String("PasteFromFile") || k == QLatin1String("PasteFromClipboard") ||
                          k == QLatin1String("Tools");
      EXPECT_EQ(b->isEnabled(), always || sel) << k.toStdString();
    }
    EXPECT_EQ(w->mnuSaveSelected->isEnabled(), sel);
    EXPECT_EQ(w->mnuOperations->menuAction()->isEnabled(), sel);
    EXPECT_EQ(w->mnuFilters->menuAction()->isEnabled(), sel);
    EXPECT_EQ(On(w->tbZoom, "ZoomIn"), sel);
    EXPECT_EQ(On(w->tbZoom, "ZoomOut"), sel);
    EXPECT_EQ(On(w->tbZoom, "Camera"), c.audio);
    EXPECT_FALSE(On(w->tbZoom, "Zoom100"));
  }
}

// Selecting in the editor enables the commands through the hidden check box; dropping the
// selection disables them again and enables Insert Silence.
TEST_F(EditCmdsEnable, SelectionNoticesSwitchTheCommands) {
  Open(100);
  // Sets a known starting state. Select below only writes to the editor's data, so the switching
  // that follows must come from the notices.
  w->Editing().EnableCommands(false, false);
  ASSERT_TRUE(On(w->tbTools, "InsSilence"));
  Select(10, 20);
  EXPECT_TRUE(w->chSelect->isChecked());
  EXPECT_FALSE(On(w->tbTools, "InsSilence"));
  EXPECT_TRUE(w->mnuSaveSelected->isEnabled());
  EXPECT_TRUE(On(w->tbZoom, "ZoomIn"));
  Data()->SetSelected(false);
  EXPECT_FALSE(w->chSelect->isChecked());
  EXPECT_TRUE(On(w->tbTools, "InsSilence"));
  EXPECT_FALSE(w->mnuSaveSelected->isEnabled());
}

class EditCmdsReadouts : public EditCmdsTest {};

TEST_F(EditCmdsReadouts, PercentagesAreShortestTextOfFifteenDigits) {
  struct Case {
    int64_t total;
    int32_t selEnd;
    const char* text;
  };
  // The box shows end * 100 / total with at most fifteen significant digits and no trailing zeros:
  // 1 of 3 gives 33.3333333333333, 250 of 1000 gives 25, and 1 of 200000 gives 0.0005 without an
  // exponent.
  for (const Case c : {Case{3, 1, "33.3333333333333"}, Case{3, 2, "66.6666666666667"}, Case{1000, 250, "25"},
                       Case{3, 3, "100"}, Case{7, 1, "14.2857142857143"}, Case{200000, 1, "0.0005"},
                       Case{1000, 0, "0"}}) {
    SCOPED_TRACE(c.text);
    Open(c.total);
    Select(0, c.selEnd);
    EXPECT_EQ(w->txtSelEnd->text(), QString::fromLatin1(c.text));
    EXPECT_EQ(w->txtSelStart->text(), QStringLiteral("0"));
    EXPECT_EQ(Panel(7), QString::number(c.selEnd));
    EXPECT_EQ(Panel(3), QString::number(c.total));
    EXPECT_EQ(w->imgBumpRight->toolTip(), QString::number(c.selEnd));
  }
}

TEST_F(EditCmdsReadouts, ViewPercentagesAndPanels) {
  Open(1000);
  w->AudioEditor1->Engine().SetView(250, 500);
  QApplication::processEvents();
  // The view notice updates the panels only; the percentages follow the next selection read-out.
  EXPECT_EQ(Panel(4), QStringLiteral("250"));
  EXPECT_EQ(Panel(5), QStringLiteral("500"));
  // This selection refreshes all four boxes: the view 250 to 500 of 1000 reads 25 and 50, the
  // selection 100 to 200 reads 10 and 20.
  Select(100, 200);
  EXPECT_EQ(w->txtZHstart->text(), QStringLiteral("25"));
  EXPECT_EQ(w->txtZHend->text(), QStringLiteral("50"));
  EXPECT_EQ(w->txtSelStart->text(), QStringLiteral("10"));
  EXPECT_EQ(w->txtSelEnd->text(), QStringLiteral("20"));
  EXPECT_EQ(Panel(6), QStringLiteral("100"));
  EXPECT_EQ(w->imgBumpLeft->toolTip(), QStringLiteral("100"));
}

// 40045 of 220500 is 18.1609977324263 %: wider than its box, which shows it from its start.
TEST_F(EditCmdsReadouts, ALongPercentageShowsItsFirstDigits) {
  Open(220500);
  Select(40045, 120471);
  EXPECT_EQ(w->txtSelStart->text(), QStringLiteral("18.1609977324263"));
  // With its cursor at the end of a long number a box would show the last digits, which read as
  // another value.
  for (QLineEdit* box : {w->txtZHstart, w->txtZHend, w->txtSelStart, w->txtSelEnd})
    EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString() << " shows " << box->text().toStdString();
}

TEST_F(EditCmdsReadouts, WithoutAudioEveryBoxShowsZero) {
  Open(100);
  // Puts 10 and 50 in the boxes first, so the zeros below must be written by the read-out itself,
  // with a total of 0 to divide by.
  Select(10, 50);
  w->AudioEditor1->NewDocument(44100, 2);
  w->Editing().ShowSelectionInfo();
  for (QLineEdit* box : {w->txtZHstart, w->txtZHend, w->txtSelStart, w->txtSelEnd})
    EXPECT_EQ(box->text(), QStringLiteral("0"));
  EXPECT_EQ(Panel(3), QStringLiteral("0"));
}

TEST_F(EditCmdsReadouts, SelectNoneCaptionFollowsWholeSelectionUntilItIsDropped) {
  Open(1000);
  Select(0, 1000);
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select None"));
  Data()->SetSelectionEnd(500);
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select None"));
  Data()->SetSelected(false);
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select All"));
  EXPECT_TRUE(w->lblSelectAll->isEnabled());
}

TEST_F(EditCmdsReadouts, NoticesAreIgnoredWhileARangeIsBeingSet) {
  Open(1000);
  Select(10, 20);
  // From here the two setters must leave the read-outs as they were: start 10 in its panel, and
  // end 20 of 1000 shown as 2.
  bSettingSelection = true;
  Data()->SetSelectionStart(300);
  Data()->SetSelectionEnd(400);
  EXPECT_EQ(Panel(6), QStringLiteral("10"));
  EXPECT_EQ(w->txtSelEnd->text(), QStringLiteral("2"));
  // The flag is global, so it is put back; left set, it would go on muting the notices.
  bSettingSelection = false;
}

TEST_F(EditCmdsReadouts, ProgressShowsAndHidesTheBar) {
  Open(100);
  w->Editing().AudioEditor1_Progress(40);
  EXPECT_TRUE(w->ProgressBar1->isVisible());
  EXPECT_EQ(w->ProgressBar1->value(), 40);
  w->Editing().AudioEditor1_Progress(100);
  EXPECT_FALSE(w->ProgressBar1->isVisible());
}

TEST_F(EditCmdsReadouts, MarkerClickMakesItCurrentAndMovesThere) {
  Open(1000);
  auto* m = w->AudioEditor1->Markers();
  m->Add(100, 0, "a");
  m->Add(300, 0, "b");
  m->Add(700, 50, "c");
  m->SetCurrent(1);
  // Markers count from 1, so 3 is the one at 700, and its second number, 50, does not shift the
  // cursor. Marker 1 was made current beforehand, so the 3 read back must come from this signal.
  emit w->AudioEditor1->MarkerClicked(3);
  EXPECT_EQ(m->Current(), 3);
  EXPECT_EQ(Data()->Cursor(), 700);
}

}  // namespace
}  // namespace editcmds
