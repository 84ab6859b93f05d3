// The main window's selection, navigation and marker commands, the bump arrows and the
// window's own keys.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "editing/frmMarkers.h"
#include "editing/frmSamplNumber.h"
#include "editing/frmSelect.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Numeric.h"
#include "platform/os/Program.h"
#include "platform/ui/Forms.h"
#include "platform/ui/CoolBar.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

// Widgets that use Home and End themselves while they have the focus.
bool TakesEditingKeys(const QWidget* w) {
  // False means the window may act on Home and End itself, as it does when nothing has the focus.
  // A combo box counts only while its text can be edited.
  if (!w) return false;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return true;
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
  return false;
}

}  // namespace

// ---- Select All / Select None

void frmMain::lblSelectAll_Click() {
  // The label's caption is the switch's state: "Select All" means the next click selects
  // everything, any other text means it clears the selection. The menu item is given the same
  // text, so both always offer the same action.
  ui::IEditorData* d = AudioEditor1->Data();
  const int32_t total = d->TotalSamples();
  if (total == 0) {
    // With no audio there is nothing to clear, so both captions go back to the selecting state.
    lblSelectAll->setText(QStringLiteral("Select All"));
    mnuSelectAll->setText(QStringLiteral("Select All"));
    return;
  }
  if (lblSelectAll->text() != QLatin1String("Select All")) {
    lblSelectAll->setText(QStringLiteral("Select All"));
    d->SetSelected(false);
  } else {
    lblSelectAll->setText(QStringLiteral("Select None"));
    d->SetSelected(true);
    d->SetSelectionStart(0);
    d->SetSelectionEnd(total);
  }
  ShowSelectionInfo();
  mnuSelectAll->setText(lblSelectAll->text());
}

void frmMain::Image1_Click() { lblSelectAll_Click(); }

void frmMain::mnuSelectAll_Click() { lblSelectAll_Click(); }

// ---- Select Range

void frmMain::lblSelectMenu_Click() { mnuSelect_Click(); }

void frmMain::mnuSelect_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  const int32_t total = d->TotalSamples();
  if (total == 0) return;
  // The dialog's result comes back through these two members, which is why they can still be read
  // after it is unloaded. They start as the whole document.
  lRangeStart = 0;
  lRangeEnd = total;
  const int32_t n = d->MsToSamples(1000);
  auto& dlg = ui::Load<frmSelect>();
  dlg.lSamplesPerSecond = n;
  dlg.lblTime->setText(QStringLiteral("There are ") + QString::number(n) +
                       QStringLiteral(" samples in 1 second of play time in this audio clip."));
  dlg.upStart->SetMax(total);
  dlg.udEnd->SetMax(total);
  dlg.upStart->SetMin(0);
  dlg.udEnd->SetMin(0);
  // Here the dialog counts as accepted unless the flag is set while it is open; Go to sample
  // starts from the opposite assumption.
  bDialogCancelled = false;
  if (d->Selected()) {
    dlg.upStart->SetValue(d->SelectionStart());
    dlg.udEnd->SetValue(d->SelectionEnd());
  } else {
    dlg.upStart->SetValue(0);
    dlg.udEnd->SetValue(total);
  }
  ui::ShowModal(&dlg, this);
  ui::Unload<frmSelect>();
  if (bDialogCancelled) return;

  const char* message = nullptr;
  // The first test that fails picks the message. An empty range is refused as well: 500 to 500
  // stops at the first test, -5 to 100 at the second, and an end of total + 1 at the third.
  if (lRangeStart >= lRangeEnd)
    message = "Error. The starting sample number cannot be larger than the ending sample number.";
  else if (lRangeStart < 0)
    message = "Error. The starting sample number cannot be less than zero.";
  else if (lRangeEnd > d->TotalSamples())
    message = "Error. The ending sample number cannot be larger than the total number of samples.";
  if (message) {
    os::MsgBox(QString::fromLatin1(message), os::vbOKOnly);
    return;
  }
  // After the first edge is set the range is half new, with the new start and the old end, and
  // processEvents lets waiting events run in that state. The flag must stay up until both edges
  // are in place.
  bSettingSelection = true;
  d->SetSelected(true);
  d->SetSelectionStart(lRangeStart);
  QCoreApplication::processEvents();
  d->SetSelectionEnd(lRangeEnd);
  QCoreApplication::processEvents();
  bSettingSelection = false;
  d->SetSelected(true);
  // The notices were held back while the two edges moved: show the new range once.
  AudioEditor1_SelectionChanged();
}

// ---- Go to sample

void frmMain::mnuGotoSample_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  const int32_t total = d->TotalSamples();
  if (total == 0) return;
  // The cursor's position is the number offered first, and the dialog's answer comes back in the
  // same member.
  lGotoSample = d->Cursor();
  auto& dlg = ui::Load<frmSamplNumber>();
  dlg.UpDown1->SetMax(total);
  dlg.UpDown2->SetMax(total);
  dlg.UpDown1->SetValue(lGotoSample);
  dlg.Text1->setText(QString::number(lGotoSample));
  // Taken as cancelled until the flag is cleared, so a window closed in any other way leaves the
  // cursor where it is.
  bDialogCancelled = true;
  ui::ShowModal(&dlg, this);
  ui::Unload<frmSamplNumber>();
  if (!bDialogCancelled) d->SetCursor(lGotoSample);
}

// ---- first and last sample

void frmMain::mnuFirstSample_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  // Moves the start of the selection, not the cursor; the cursor has its own commands,
  // imgFirst_Click and imgLast_Click.
  if (d->TotalSamples() != 0) d->SetSelectionStart(0);
}

void frmMain::mnuLastSample_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() != 0) d->SetSelectionEnd(d->TotalSamples());
}

void frmMain::imgFirst_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() != 0) d->SetCursor(0);
}

void frmMain::imgLast_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() != 0) d->SetCursor(d->TotalSamples());
}

// ---- bump arrows: widen the selection by the chosen step, never onto the document's ends

namespace {

// The step is the number in the first selected entry, rounded to a whole one. With no entry
// selected, a number that cannot be rounded to a whole one, or zero, the step is 10, so a bump
// never has a step of zero.
int32_t BumpStep(const QListWidget* list) {
  const QList<QListWidgetItem*> items = list->selectedItems();
  int32_t step = 0;
  if (!items.isEmpty()) step = os::RoundToWhole(os::NumericValue(items.first()->text())).value_or(0);
  return step == 0 ? 10 : step;
}

}  // namespace

void frmMain::imgBumpLeft_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  const int32_t step = BumpStep(lstIndex);
  // With a step of 10, a start at 11 moves to 1, while a start at 10 stays, because it would land
  // on sample 0. The step is not shortened to fit.
  if (step < d->SelectionStart()) d->SetSelectionStart(d->SelectionStart() - step);
  ShowSelectionInfo();
}

void frmMain::imgBumpRight_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  const int32_t step = BumpStep(lstIndex);
  // With 1000 samples and a step of 10, an end at 989 moves to 999 and one at 990 stays. The
  // comparison is done in 64 bits so that the subtraction cannot overflow.
  if (static_cast<int64_t>(d->SelectionEnd()) < static_cast<int64_t>(d->TotalSamples()) - step)
    d->SetSelectionEnd(d->SelectionEnd() + step);
  ShowSelectionInfo();
}

// ---- the window's keys

void frmMain::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  ui::IEditorData* d = AudioEditor1->Data();
  const bool hasAudio = d->TotalSamples() != 0;
  // KeyCode is the caller's variable: a key handled here is set to 0. Home and End return early
  // with the code untouched when the focused widget edits text, so that they still move its caret.
  switch (KeyCode) {
    case Qt::Key_Escape:
      if (hasAudio) d->SetSelected(false);
      KeyCode = 0;
      break;
    case Qt::Key_Home:
      if (TakesEditingKeys(QApplication::focusWidget())) return;
      if (hasAudio) d->SetSelectionStart(0);
      KeyCode = 0;
      break;
    case Qt::Key_End:
      if (TakesEditingKeys(QApplication::focusWidget())) return;
      if (hasAudio) d->SetSelectionStart(d->TotalSamples());
      KeyCode = 0;
      break;
    case Qt::Key_F1:
      KeyCode = 0;
      mnuHelp_Click();
      break;
    case Qt::Key_F2:
      KeyCode = 0;
      mnuSetup_Click();
      break;
    case Qt::Key_F5:
      KeyCode = 0;
      repaint();
      CoolBar1->Refresh();
      ArrangeSidePanels();
      SetToolBars();
      Form_Resize();
      break;
    default:
      break;
  }
}

// ---- markers

namespace {

// Shows the message itself, so callers only have to return on false. A path whose file has since
// disappeared counts as not loaded.
bool SourceFileLoaded(const QString& source) {
  if (source.isEmpty() || !os::FileExists(source)) {
    os::MsgBox(QStringLiteral("There is no source file loaded. "), os::vbOKOnly);
    return false;
  }
  return true;
}

}  // namespace

void frmMain::mnuMarkerList_Click() {
  // Both checks come before StopTransport, so a refused command does not interrupt playback.
  if (AudioEditor1->Data()->TotalSamples() == 0) return;
  if (!SourceFileLoaded(txtSource->text())) return;
  StopTransport();
  auto& dlg = ui::Load<frmMarkers>();
  ui::ShowModal(&dlg, this);
  ui::Unload<frmMarkers>();
}

void frmMain::mnuAddMarker_Click() {
  if (AudioEditor1->Data()->TotalSamples() == 0) return;
  if (!SourceFileLoaded(txtSource->text())) return;
  StopTransport();
  auto& dlg = ui::Load<frmMarkers>();
  // The dialog's own Add command runs before the window is shown, so it opens with that step
  // already carried out. Apart from this the command matches the marker list.
  dlg.cmdAdd_Click();
  ui::ShowModal(&dlg, this);
  ui::Unload<frmMarkers>();
}
