// Selection, navigation and marker commands, their dialogs, the bump arrows and the keys.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "editing/EditCommands.h"
#include "controls/kelbutton/kelButton.h"
#include "editing/frmMarkers.h"
#include "editing/frmSamplNumber.h"
#include "editing/frmSelect.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/EditorView.h"
#include "tests/editing/editcmds_fixture.h"

namespace editcmds {
namespace {

// Drives selection, cursor and marker commands on a real main window and checks the editor's data,
// the captions and the panels afterwards. Commands that open a dialog run the test's modal
// callback in place of a user: it fills in the form and presses its buttons, and control then
// returns to the command, which uses what the dialog left in globals such as lRangeStart,
// lRangeEnd and bDialogCancelled. Callbacks are therefore set before the command is called. Other
// tests load the select dialog alone, or send real key and mouse events to the window.
class EditCmdsSelect : public EditCmdsTest {};

// A key pressed and released on a widget, as the window system delivers it (each event with
// its own time).
void PressKey(QWidget* target, int key) {
  // Kept between calls so the times go on rising: the first call sends 1001 and 1002, the next
  // 1003 and 1004.
  static quint64 stamp = 1000;
  target->setFocus();
  // Focus is only given in an active window, so callers activate the main window first. A failed
  // assertion here leaves this helper, not the test that called it.
  ASSERT_EQ(QApplication::focusWidget(), target);
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent e(type, key, Qt::NoModifier);
    e.setTimestamp(++stamp);
    QApplication::sendEvent(target, &e);
  }
}

TEST_F(EditCmdsSelect, SelectAllTwiceAndTheMenuFollows) {
  Open(1000);
  w->Editing().lblSelectAll_Click();
  EXPECT_TRUE(Data()->Selected());
  EXPECT_EQ(Data()->SelectionStart(), 0);
  EXPECT_EQ(Data()->SelectionEnd(), 1000);
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select None"));
  EXPECT_EQ(w->mnuSelectAll->text(), QStringLiteral("Select None"));
  // The same toggle reached by its menu name instead of a direct call; the whole document is
  // selected at this point, so it now drops the selection.
  ASSERT_TRUE(w->Run(QStringLiteral("mnuSelectAll")));
  EXPECT_FALSE(Data()->Selected());
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select All"));
  EXPECT_EQ(w->mnuSelectAll->text(), QStringLiteral("Select All"));
  ASSERT_TRUE(w->Run(QStringLiteral("Image1")));
  EXPECT_TRUE(Data()->Selected());
  // Without audio both captions read "Select All" and nothing is selected.
  w->AudioEditor1->NewDocument(44100, 2);
  // Sets the caption to the wrong text on purpose, so that only the handler can have put "Select
  // All" back.
  w->lblSelectAll->setText(QStringLiteral("Select None"));
  w->Editing().lblSelectAll_Click();
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select All"));
  EXPECT_EQ(w->mnuSelectAll->text(), QStringLiteral("Select All"));
}

// Select Range: what the user types in the dialog, and what comes of it.
TEST_F(EditCmdsSelect, SelectRangeChecksTheRange) {
  struct Case {
    const char *start, *end;
    const char* message;  // nullptr: the range is selected
  };
  // Both ends are inclusive limits, as 0 to 1000 of 1000 samples is accepted and 1001 is not.
  // Start and end must differ: 300 to 300 is refused with the same message as 400 to 300.
  const Case cases[] = {
      {"100", "300", nullptr},
      {"0", "1000", nullptr},
      {"300", "300", "Error. The starting sample number cannot be larger than the ending sample number."},
      {"400", "300", "Error. The starting sample number cannot be larger than the ending sample number."},
      {"-5", "300", "Error. The starting sample number cannot be less than zero."},
      {"10", "1001", "Error. The ending sample number cannot be larger than the total number of samples."},
      {"abc", "300", "Error. The sample numbers must be whole numbers."},
      {"10", "3x", "Error. The sample numbers must be whole numbers."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ".." + c.end);
    Open(1000);
    // No case asks for 20 to 40, so finding it afterwards proves that the entry was refused.
    Select(20, 40);
    messages.clear();
    // Runs inside mnuSelect_Click, while the dialog is up. An assertion that fails in it ends only
    // the callback, and the test goes on after the command.
    modal = [&](QWidget* form) {
      auto* dlg = qobject_cast<frmSelect*>(form);
      ASSERT_NE(dlg, nullptr);
      // The command passes the current selection and the total to the dialog before showing it.
      EXPECT_EQ(dlg->upStart->Value(), 20);
      EXPECT_EQ(dlg->udEnd->Value(), 40);
      EXPECT_EQ(dlg->upStart->Max(), 1000);
      EXPECT_EQ(dlg->lblTime->text(),
                QStringLiteral("There are 8000 samples in 1 second of play time in this audio clip."));
      dlg->txtStart->setText(QString::fromLatin1(c.start));
      dlg->txtEnd->setText(QString::fromLatin1(c.end));
      dlg->cmdApply_Click();
      // A refused entry keeps the dialog open; the user leaves it.
      if (ui::Loaded<frmSelect>() == dlg && dlg->isVisible()) dlg->cmdExit_Click();
    };
    bModified = false;
    w->Editing().mnuSelect_Click();
    // Must be clear after a refusal as well as a success, since the read-outs ignore selection
    // notices for as long as it is set.
    EXPECT_FALSE(bSettingSelection);
    EXPECT_FALSE(bModified);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], QString::fromLatin1(c.message));
      EXPECT_EQ(Data()->SelectionStart(), 20);
      EXPECT_EQ(Data()->SelectionEnd(), 40);
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_TRUE(Data()->Selected());
      EXPECT_EQ(Data()->SelectionStart(), atoi(c.start));
      EXPECT_EQ(Data()->SelectionEnd(), atoi(c.end));
      // The read-outs show the new range once it is set.
      EXPECT_EQ(Panel(6), QString::fromLatin1(c.start));
      EXPECT_EQ(Panel(7), QString::fromLatin1(c.end));
    }
  }
}

TEST_F(EditCmdsSelect, SelectRangeExitCloseBoxAndNoAudio) {
  Open(1000);
  Select(20, 40);
  // Leaving by the Exit button gives back the selection the dialog opened with, unlike the close
  // box tried next.
  modal = [](QWidget* form) { static_cast<frmSelect*>(form)->cmdExit_Click(); };
  w->Editing().mnuSelect_Click();
  EXPECT_EQ(Data()->SelectionStart(), 20);
  EXPECT_EQ(Data()->SelectionEnd(), 40);
  // The close box hands back nothing: the range preset by the command, the whole document.
  modal = [](QWidget* form) { form->close(); };
  w->Editing().mnuSelect_Click();
  EXPECT_EQ(Data()->SelectionStart(), 0);
  EXPECT_EQ(Data()->SelectionEnd(), 1000);
  EXPECT_EQ(w->lblSelectAll->text(), QStringLiteral("Select None"));
  // No audio: no dialog.
  modalShown.clear();
  w->AudioEditor1->NewDocument(44100, 2);
  w->Editing().mnuSelect_Click();
  // A second way into the same command, which must stop just as early when there is no audio.
  ASSERT_TRUE(w->Run(QStringLiteral("lblSelectMenu")));
  EXPECT_TRUE(modalShown.empty());
}

// Opens the select dialog without the command that normally prepares it, so Dialog sets the sample
// rate and the upper limits itself. The tests then read the results straight from the dialog's
// controls and the globals it fills.
class EditCmdsSelectDialog : public EditCmdsTest {
 public:
  frmSelect& Dialog(int32_t max, int32_t perSecond) {
    auto& d = ui::Load<frmSelect>();
    d.lSamplesPerSecond = perSecond;
    d.upStart->SetMax(max);
    d.udEnd->SetMax(max);
    return d;
  }
  void TearDown() override {
    // The dialog is unloaded before the base class takes the main window and the responders down.
    ui::Unload<frmSelect>();
    EditCmdsTest::TearDown();
  }
};

TEST_F(EditCmdsSelectDialog, TimeLabelsAndErrorLine) {
  // Ten seconds of sound at 44100 samples a second, which gives round numbers in the labels: 22050
  // / 44100 is 0.5.
  auto& d = Dialog(441000, 44100);
  EXPECT_EQ(d.upStart->Value(), 0);
  d.upStart->SetValue(22050);
  EXPECT_EQ(d.lblStartTime->text(), QStringLiteral("positioned 0.5 seconds from the start."));
  EXPECT_EQ(d.txtStart->text(), QStringLiteral("22050"));
  // The end label counts back from the maximum: 441000 - 396900 = 44100 samples, which is 1
  // second.
  d.udEnd->SetValue(441000 - 44100);
  EXPECT_EQ(d.lblEndTime->text(), QStringLiteral("positioned 1 seconds from the end."));
  d.upStart->SetValue(54243);  // 1.23 s
  EXPECT_EQ(d.lblStartTime->text(), QStringLiteral("positioned 1.23 seconds from the start."));
  EXPECT_TRUE(d.lblError->text().isEmpty());
  // Start after end: the line warns, Apply still hands both back.
  d.upStart->SetValue(100);
  d.udEnd->SetValue(50);
  EXPECT_EQ(d.lblError->text(), QStringLiteral("Error: Start position cannot be above position."));
  // The error line does not block this button. Whoever reads the two globals cannot count on the
  // start being below the end.
  d.cmdApply_Click();
  EXPECT_EQ(lRangeStart, 100);
  EXPECT_EQ(lRangeEnd, 50);
  EXPECT_FALSE(bDialogCancelled);
}

TEST_F(EditCmdsSelectDialog, SecondStepsStopShortOfTheEnd) {
  const int32_t max = 100000, d1 = 8000;
  struct Case {
    int32_t from;
    bool forward;
    int32_t to;
  };
  // A step forward is taken only if it lands below the maximum, while a step back may land on 0.
  // From 92000 a step would reach exactly 100000, so the value stays; from 91999 it goes to 99999.
  // From 8000 a step back gives 0, and from 7999 it would give -1, so nothing moves.
  for (const Case c : {Case{max - d1 + 1, true, max - d1 + 1}, Case{max - d1, true, max - d1},
                       Case{max - d1 - 1, true, max - 1}, Case{d1, false, 0}, Case{d1 - 1, false, d1 - 1}}) {
    SCOPED_TRACE(c.from);
    auto& d = Dialog(max, d1);
    d.udEnd->SetValue(c.from);
    c.forward ? d.imgNextEnd_Click() : d.imgPrevEnd_Click();
    EXPECT_EQ(d.udEnd->Value(), c.to);
    d.upStart->SetValue(c.from);
    c.forward ? d.imgNextStart_Click() : d.imgPrevStart_Click();
    EXPECT_EQ(d.upStart->Value(), c.to);
  }
  auto& d = Dialog(max, d1);
  // The jump to the last sample does reach the maximum, which the second steps above never do.
  d.imgLastStart_Click();
  EXPECT_EQ(d.upStart->Value(), max);
  d.imgFirstEnd_Click();
  EXPECT_EQ(d.udEnd->Value(), 0);
}

TEST_F(EditCmdsSelectDialog, TypingCarriesTheUpDownAndEnterApplies) {
  auto& d = Dialog(1000, 100);
  d.show();
  QTest::keyClicks(d.txtStart, QStringLiteral("5"));  // "05" after the 0 already there
  EXPECT_EQ(d.upStart->Value(), 5);
  EXPECT_EQ(d.lblStartTime->text(), QStringLiteral("positioned 0.05 seconds from the start."));
  d.txtEnd->selectAll();
  QTest::keyClicks(d.txtEnd, QStringLiteral("250"));
  EXPECT_EQ(d.udEnd->Value(), 250);
  // Set to true first, so the false below must come from the Enter key.
  bDialogCancelled = true;
  QTest::keyClick(d.txtEnd, Qt::Key_Return);
  EXPECT_FALSE(bDialogCancelled);
  EXPECT_EQ(lRangeStart, 5);
  EXPECT_EQ(lRangeEnd, 250);
}

// Go to sample: typed text, and where the cursor ends up.
TEST_F(EditCmdsSelect, GoToSampleTakesOnlyANumberWithinTheDocument) {
  struct Case {
    const char* typed;
    bool byEnter;
    int32_t cursor;  // -1: refused, the cursor stays
  };
  // Digits at the front are enough, so "123abc" goes to 123. The total itself, 1000, is a valid
  // place for the cursor, while 1001 is refused. The last entry does not fit in 32 bits and must
  // be refused too, not wrapped round to some smaller number.
  const Case cases[] = {{"250", false, 250}, {"0", false, 0},     {"1000", false, 1000}, {"123abc", true, 123},
                        {"abc", false, -1},  {"", true, -1},       {"1001", true, -1},    {"-3", false, -1},
                        {"99999999999", false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open(1000);
    // None of the accepted entries is 77, so a cursor still there means it was not moved.
    Data()->SetCursor(77);
    messages.clear();
    modal = [&](QWidget* form) {
      auto* dlg = qobject_cast<frmSamplNumber*>(form);
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->Text1->text(), QStringLiteral("77"));
      EXPECT_EQ(dlg->UpDown1->Max(), 1000);
      // The command assumes a cancel before the dialog opens, so closing it in some other way than
      // by applying a number leaves the cursor alone.
      EXPECT_TRUE(bDialogCancelled);
      dlg->Text1->setFocus();
      dlg->Text1->setText(QString::fromLatin1(c.typed));
      if (c.byEnter) QTest::keyClick(dlg->Text1, Qt::Key_Return);
      else dlg->cmdApply_Click();
      // An accepted entry may already have unloaded the form, so the pointer is compared with the
      // loaded form before it is used. The order of the two conditions matters.
      if (ui::Loaded<frmSamplNumber>() == dlg && dlg->isVisible()) dlg->cmdExit_Click();
    };
    w->Editing().mnuGotoSample_Click();
    if (c.cursor < 0) {
      EXPECT_EQ(Data()->Cursor(), 77);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], QStringLiteral("Please type a sample number from 0 to 1000."));
    } else {
      EXPECT_TRUE(messages.empty());
      EXPECT_EQ(Data()->Cursor(), c.cursor);
    }
    EXPECT_FALSE(bModified);
  }
}

TEST_F(EditCmdsSelect, GoToSampleBoxAndArrows) {
  Open(5000);
  Data()->SetCursor(40);
  // Counts the callback's runs. Without it the test would pass with none of the checks inside
  // done, if the command showed no dialog.
  int shown = 0;
  modal = [&](QWidget* form) {
    ++shown;
    auto* d = qobject_cast<frmSamplNumber*>(form);
    ASSERT_NE(d, nullptr);
    // Leaving the box: text that is not a number goes back to the starting position; a
    // number above the total becomes the total.
    d->Text1->setText(QStringLiteral("123abc"));
    // Stricter than applying: here "123abc" is thrown away as a whole, though the Apply path would
    // take 123 from it.
    d->Text1_LostFocus();
    EXPECT_EQ(d->Text1->text(), QStringLiteral("40"));
    d->Text1->setText(QStringLiteral("7000"));
    d->Text1_LostFocus();
    EXPECT_EQ(d->Text1->text(), QStringLiteral("5000"));
    // A typed number carries both arrows; each arrow writes back into the box.
    d->Text1->setText(QStringLiteral("1200"));
    EXPECT_EQ(d->UpDown1->Value(), 1200);
    // The first arrow pair moves by 10 and the second by 1000: 1200 becomes 1210, then 2210.
    d->UpDown1->Press(+1);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("1210"));
    d->UpDown2->Press(+1);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("2210"));
    d->UpDown2->Press(-1);
    d->UpDown2->Press(-1);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("210"));
    // 210 - 1000 would be negative, so the value stops at 0, and a further press keeps it there
    // instead of wrapping to the top.
    d->UpDown2->Press(-1);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("0"));
    d->UpDown1->Press(-1);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("0"));
    d->Text1->setText(QStringLiteral("4995"));
    // 4995 + 10 would be 5005, so the value stops at the total, 5000.
    d->UpDown1->Press(+1);
    EXPECT_EQ(d->Text1->text(), QStringLiteral("5000"));
    d->cmdExit_Click();
  };
  w->Editing().mnuGotoSample_Click();
  EXPECT_EQ(shown, 1) << "Go To Sample showed no dialog";
  // The box last read 5000, yet the cursor has not moved, because Exit drops what was entered.
  EXPECT_EQ(Data()->Cursor(), 40);
  // The close box cancels too.
  modal = [&](QWidget* form) {
    ++shown;
    auto* d = qobject_cast<frmSamplNumber*>(form);
    ASSERT_NE(d, nullptr);
    d->Text1->setText(QStringLiteral("300"));
    form->close();
  };
  w->Editing().mnuGotoSample_Click();
  EXPECT_EQ(shown, 2) << "Go To Sample showed no dialog";
  EXPECT_EQ(Data()->Cursor(), 40);
}

TEST_F(EditCmdsSelect, FirstLastAndTheEndArrows) {
  Open(1000);
  Select(100, 200);
  // The two menu commands each move one end of the selection: 100 to 200 becomes 0 to 200, then 0
  // to 1000. The two arrow images called after them move only the cursor, which is why the
  // selection is checked again at the end.
  w->Editing().mnuFirstSample_Click();
  EXPECT_EQ(Data()->SelectionStart(), 0);
  w->Editing().mnuLastSample_Click();
  EXPECT_EQ(Data()->SelectionEnd(), 1000);
  w->Editing().imgLast_Click();
  EXPECT_EQ(Data()->Cursor(), 1000);
  w->Editing().imgFirst_Click();
  EXPECT_EQ(Data()->Cursor(), 0);
  EXPECT_EQ(Data()->SelectionStart(), 0);
  EXPECT_EQ(Data()->SelectionEnd(), 1000);
}

TEST_F(EditCmdsSelect, BumpArrowsNeverReachTheEnds) {
  Open(1000);
  w->lstIndex->setCurrentRow(2);  // "100"
  Select(150, 900);
  w->Editing().imgBumpLeft_Click();
  EXPECT_EQ(Data()->SelectionStart(), 50);
  EXPECT_EQ(Panel(6), QStringLiteral("50"));
  // A bump that would pass the start is dropped, not shortened: 50 - 100 is below 0, so the start
  // stays at 50.
  w->Editing().imgBumpLeft_Click();
  EXPECT_EQ(Data()->SelectionStart(), 50);
  // 900 + 100 would land exactly on the end of the document, and that is refused as well.
  w->Editing().imgBumpRight_Click();
  EXPECT_EQ(Data()->SelectionEnd(), 900);
  // No bump value chosen: steps of 10.
  w->lstIndex->clearSelection();
  // The fallback step of 10 fits where 100 did not: 900 becomes 910, and the start below goes from
  // 50 to 40.
  w->Editing().imgBumpRight_Click();
  EXPECT_EQ(Data()->SelectionEnd(), 910);
  w->Editing().imgBumpLeft_Click();
  EXPECT_EQ(Data()->SelectionStart(), 40);
}

// Keys reach the window from any of its controls; text boxes keep Home and End.
TEST_F(EditCmdsSelect, WindowKeysFromAnyControl) {
  Open(1000);
  // Needed before PressKey, which checks that the widget really got the focus.
  QApplication::setActiveWindow(w);
  Select(100, 200);
  PressKey(w->lstIndex, Qt::Key_Home);
  EXPECT_EQ(Data()->SelectionStart(), 0);
  // Like Home, this key moves the start of the selection; the end remains at 200.
  PressKey(w->AudioEditor1, Qt::Key_End);
  EXPECT_EQ(Data()->SelectionStart(), 1000);
  EXPECT_EQ(Data()->SelectionEnd(), 200);
  PressKey(w->AudioEditor1, Qt::Key_Escape);
  EXPECT_FALSE(Data()->Selected());

  Select(100, 200);
  w->txtZV->setFocus();
  // Puts the cursor inside the text, so that Home has somewhere to move it.
  w->txtZV->setCursorPosition(2);
  PressKey(w->txtZV, Qt::Key_Home);
  EXPECT_EQ(w->txtZV->cursorPosition(), 0);
  EXPECT_EQ(Data()->SelectionStart(), 100);
  PressKey(w->txtZV, Qt::Key_End);
  EXPECT_EQ(w->txtZV->cursorPosition(), w->txtZV->text().size());
  EXPECT_EQ(Data()->SelectionStart(), 100);
  // Escape is not one of the keys a text box keeps: it still reaches the window and drops the
  // selection.
  PressKey(w->txtZV, Qt::Key_Escape);
  EXPECT_FALSE(Data()->Selected());
  EXPECT_FALSE(bModified);
}

// The edit menu's shortcuts work from the window but leave a text box its own editing keys.
TEST_F(EditCmdsSelect, MenuShortcutsLeaveTextBoxesTheirKeys) {
  Open(1000);
  QApplication::setActiveWindow(w);
  // With nothing selected, a Ctrl+A that got through to the window would show up as a selection in
  // the document.
  Data()->SetSelected(false);
  w->txtZV->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), w->txtZV);
  QTest::keyClick(w->txtZV, Qt::Key_A, Qt::ControlModifier);
  EXPECT_FALSE(Data()->Selected());
  EXPECT_EQ(w->txtZV->selectedText(), w->txtZV->text());
  // Gives Delete something to remove: if the key reached the menu, the document would shrink to
  // 900 samples.
  Select(0, 100);
  QTest::keyClick(w->txtZV, Qt::Key_Delete);
  EXPECT_EQ(Data()->TotalSamples(), 1000);
  EXPECT_FALSE(bModified);

  // The document's path is no text box for keys: a click on it leaves the keys where they
  // were, and nothing typed reaches it.
  const QString path = w->txtSource->text();
  // Gives the focus a known place first, so that the click on the path can be seen not to take it.
  w->AudioEditor1->setFocus();
  QTest::mouseClick(w->txtSource, Qt::LeftButton);
  EXPECT_NE(QApplication::focusWidget(), w->txtSource);
  QTest::keyClicks(w->txtSource, QStringLiteral("X"));
  EXPECT_EQ(w->txtSource->text(), path);

  w->AudioEditor1->setFocus();
  // The same key as before, now pressed in the editor, does run the menu command: 1000 - 100 =
  // 900.
  QTest::keyClick(w->AudioEditor1, Qt::Key_Delete);
  EXPECT_EQ(Data()->TotalSamples(), 900);
  EXPECT_TRUE(bModified);
}

class EditCmdsMarkers : public EditCmdsTest {};

TEST_F(EditCmdsMarkers, NeedAnExistingSourceFile) {
  Open(1000);
  // An empty path and a path to no file are treated alike, even though the document holds audio.
  // Each command gives one message and stops before it adds a marker or shows the list.
  for (const QString& source : {QString(), QStringLiteral("/nonexistent/file.wav")}) {
    w->txtSource->setText(source);
    for (auto command : {&EditCommands::mnuMarkerList_Click, &EditCommands::mnuAddMarker_Click}) {
      messages.clear();
      modalShown.clear();
      (w->Editing().*command)();
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], QStringLiteral("There is no source file loaded. "));
      EXPECT_TRUE(modalShown.empty());
    }
  }
  EXPECT_EQ(w->AudioEditor1->Markers()->Count(), 0);
}

TEST_F(EditCmdsMarkers, AddListDeleteAndGoTo) {
  Open(10000);
  auto* m = w->AudioEditor1->Markers();
  m->Add(200, 0, "Marker 1");
  m->Add(7000, 0, "Marker 2");
  Select(1000, 5000);
  QStringList rows;
  modal = [&](QWidget* form) {
    auto* d = qobject_cast<frmMarkers*>(form);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->Cue->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = d->Cue->topLevelItem(i);
      rows << it->text(0) + QLatin1Char('|') + it->text(1) + QLatin1Char('|') + it->text(2);
    }
  };
  // Adds a marker for the selection and then shows the list, where the callback collects the rows.
  // They are ordered and numbered by position, not by when they were added: the new marker,
  // starting at 1000, comes between 200 and 7000. Its name takes the next number, 3.
  w->Editing().mnuAddMarker_Click();
  EXPECT_EQ(rows, QStringList({QStringLiteral("[1]|200|Marker 1"), QStringLiteral("[2]|1000 To 5000|Marker 3"),
                               QStringLiteral("[3]|7000|Marker 2")}));

  // Delete with no row chosen does nothing; then delete the second row, go to the last.
  modal = [&](QWidget* form) {
    auto* d = static_cast<frmMarkers*>(form);
    d->Cue->clearSelection();
    // The current row is cleared as well as the selection, since a tree keeps the two apart and
    // either could count as a chosen row.
    d->Cue->setCurrentItem(nullptr);
    d->cmdDelete_Click();
    d->Command2_Click();
    EXPECT_EQ(d->Cue->topLevelItemCount(), 3);
    // The second row is the range marker just added. Once it is gone, the second row is the marker
    // at 7000, which is where the cursor must end up.
    d->Cue->setCurrentItem(d->Cue->topLevelItem(1));
    QTest::keyClick(d->Cue, Qt::Key_Delete);
    EXPECT_EQ(d->Cue->topLevelItemCount(), 2);
    d->Cue->setCurrentItem(d->Cue->topLevelItem(1));
    d->Command2_Click();
    d->Command1_Click();
  };
  w->Editing().mnuMarkerList_Click();
  EXPECT_EQ(m->Count(), 2);
  EXPECT_EQ(Data()->Cursor(), 7000);
  EXPECT_TRUE(bModified) << "the markers are saved with the document";
}

TEST_F(EditCmdsMarkers, PointMarkerAndDeletingTheOnlyOne) {
  Open(1000);
  // Start and end are the same, so the marker is a single point and its row reads "300" with no
  // "To".
  Select(300, 300);
  modal = [&](QWidget* form) {
    auto* d = static_cast<frmMarkers*>(form);
    ASSERT_EQ(d->Cue->topLevelItemCount(), 1);
    EXPECT_EQ(d->Cue->topLevelItem(0)->text(1), QStringLiteral("300"));
    EXPECT_EQ(d->Cue->topLevelItem(0)->text(2), QStringLiteral("Marker 1"));
    d->Cue->setCurrentItem(d->Cue->topLevelItem(0));
    d->cmdDelete_Click();
    EXPECT_EQ(d->Cue->topLevelItemCount(), 0);
  };
  w->Editing().mnuAddMarker_Click();
  // The callback deleted the marker while the add command was still running, and the command must
  // not put it back.
  EXPECT_EQ(w->AudioEditor1->Markers()->Count(), 0);
}

// A click in the wave form drops the selection and closes it on the clicked sample: the
// read-outs show that sample and Add Marker puts a point marker there. Shift+click extends the
// selection instead.
TEST_F(EditCmdsMarkers, AClickThatDropsTheSelectionLeavesNoRangeBehind) {
  const struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    int eighth;  // where the click falls, in eighths of the wave form's width
    bool extends;
  } cases[] = {
      {"click after the selection", Qt::NoModifier, 6, false},
      {"click inside the selection", Qt::NoModifier, 2, false},
      {"Shift+click after the selection", Qt::ShiftModifier, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(20000);
    ui::AudioEditor2* ed = w->AudioEditor1;
    const ui::ViewLayout l =
        ui::ViewLayout::Compute(ed->rect(), 2, *ed->HorizontalScale(), *ed->VerticalScale(), ed->MarkerBarEnabled());
    // Turns a pixel column into a sample number. It is built from the view before the drag, so it
    // stays right only while the view does not scroll or zoom.
    const ui::ViewMapping m{Data()->ViewStart(), Data()->ViewEnd(), l.wave.left(), l.wave.width()};
    const int y = l.Lane(0).center().y();
    // Multiplies before dividing to keep the rounding small: in a wave form 801 pixels wide, 6
    // eighths is 4806 / 8 = 600, while 801 / 8 * 6 would be 600 only by luck and drifts at other
    // widths.
    const auto x = [&](int eighth) { return l.wave.left() + l.wave.width() * eighth / 8; };

    // Drags from one eighth to three eighths of the width, which leaves a selection with room to
    // click both inside it and after it.
    QTest::mousePress(ed, Qt::LeftButton, Qt::NoModifier, QPoint(x(1), y));
    QTest::mouseMove(ed, QPoint(x(3), y));
    QTest::mouseRelease(ed, Qt::LeftButton, Qt::NoModifier, QPoint(x(3), y));
    ASSERT_TRUE(Data()->Selected());
    ASSERT_EQ(Panel(6), QString::number(m.SampleAt(x(1))));
    ASSERT_EQ(Panel(7), QString::number(m.SampleAt(x(3))));

    QTest::mouseClick(ed, Qt::LeftButton, c.modifiers, QPoint(x(c.eighth), y));
    const int64_t clicked = m.SampleAt(x(c.eighth));
    // A Shift+click keeps the start of the drag and moves only the end; a plain click puts both on
    // the clicked sample.
    const int64_t start = c.extends ? m.SampleAt(x(1)) : clicked;
    EXPECT_EQ(Data()->Selected(), c.extends);
    EXPECT_EQ(Data()->SelectionStart(), start);
    EXPECT_EQ(Data()->SelectionEnd(), clicked);
    EXPECT_EQ(Data()->Cursor(), c.extends ? m.SampleAt(x(1)) : clicked) << "Shift+click leaves the cursor";
    EXPECT_EQ(Panel(6), QString::number(start));
    EXPECT_EQ(Panel(7), QString::number(clicked));
    EXPECT_EQ(w->mnuOperations->menuAction()->isEnabled(), c.extends);

    QStringList rows;
    modal = [&](QWidget* form) {
      auto* d = qobject_cast<frmMarkers*>(form);
      ASSERT_NE(d, nullptr);
      for (int i = 0; i < d->Cue->topLevelItemCount(); ++i) rows << d->Cue->topLevelItem(i)->text(1);
    };
    w->Run(QStringLiteral("mnuAddMarker"));
    // The callback refers to rows, which ends with this pass of the loop, so it must not remain
    // set for a later dialog.
    modal = nullptr;
    const QString where = c.extends ? QString::number(start) + " To " + QString::number(clicked) : QString::number(clicked);
    EXPECT_EQ(rows, QStringList{where});
  }
}

// None of the selection, navigation or view commands marks the document modified, nor does the
// marker list opened and closed (adding or deleting a marker does).
TEST_F(EditCmdsSelect, NoneOfTheseCommandsModifiesTheDocument) {
  Open(2000);
  // Closes whatever dialog a command opens. For the select dialog this selects the whole document,
  // which must not count as a change either.
  modal = [](QWidget* form) { form->close(); };
  const std::vector<void (EditCommands::*)()> commands = {
      &EditCommands::lblSelectAll_Click,   &EditCommands::mnuSelect_Click,     &EditCommands::mnuGotoSample_Click,
      &EditCommands::mnuFirstSample_Click, &EditCommands::mnuLastSample_Click, &EditCommands::imgFirst_Click,
      &EditCommands::imgLast_Click,        &EditCommands::imgBumpLeft_Click,   &EditCommands::imgBumpRight_Click,
      &EditCommands::mnuMarkerList_Click,  &EditCommands::mnuZoomIn_Click,     &EditCommands::mnuZoomOut_Click,
      &EditCommands::mnuZoom100_Click,     &EditCommands::mnuSpectral_Click,   &EditCommands::mnuWaveForm_Click,
      &EditCommands::ShowSelectionInfo};
  const Audio before = Read();
  for (auto c : commands) {
    // Set again before each command, because some of them drop or move the selection that the next
    // one would start from.
    Select(100, 900);
    (w->Editing().*c)();
    // The flag is not reset inside the loop, so once a command sets it, the check fails for those
    // after it too.
    EXPECT_FALSE(bModified);
  }
  EXPECT_EQ(Read(), before);
}

}  // namespace
}  // namespace editcmds
