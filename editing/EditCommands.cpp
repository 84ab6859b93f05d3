/*
 * Carries out the main window's edit, selection, marker, view and tool commands on the editor that
 * frame_ supplies. A typical editing handler stops the transport, asks for values in a modal
 * dialog, calls the editor and sets bModified on success. Dialogs answer through globals such as
 * bDialogCancelled and lRangeStart, which are preset before the dialog shows and read after it
 * closes. The editor's notices arrive in the AudioEditor1_ handlers, which refresh the read-outs
 * and, when the selection comes or goes, the enabled commands.
 */
#include "editing/EditCommands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "documents/frmOpensWith.h"
#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "editing/frmConvert.h"
#include "editing/frmFileInfo.h"
#include "editing/frmMarkers.h"
#include "editing/frmMultiOps.h"
#include "editing/frmSamplNumber.h"
#include "editing/frmSelect.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Numeric.h"
#include "platform/os/Program.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Forms.h"

EditCommands::EditCommands(app::FrameServices& frame, const EditWidgets& widgets) : frame_(frame), widgets_(widgets) {}

// ======== Edit and clipboard ========

bool EditCommands::AskMixShares() {
  // The table lookup is dereferenced directly, so the effect table must hold a "Mix" entry. When
  // this returns true, the callers take the two shares from lMixSelectionPercent and
  // lMixSecondaryPercent.
  const bool applied = AskEffect(*FindEffectKey(QStringLiteral("Mix")), frame_.Window(), 0);
  ui::Unload<frmMix>();
  return applied;
}

// Gives a paste or mix a document to land in and does nothing when one is loaded. bModified is
// cleared before NewFile, so the new document starts without a pending change; the callers set the
// flag after their insert.
void EditCommands::EnsureDocumentForInsert() {
  if (bDocumentLoaded) return;
  bModified = false;
  frame_.NewFile();
  widgets_.mnuFileInformation->setVisible(false);
}

void EditCommands::mnuCut_Click() {
  frame_.StopTransport();
  if (frame_.Editor()->Cut() == ui::kEditorOk) bModified = true;
}

void EditCommands::mnuCopy_Click() {
  frame_.StopTransport();
  if (frame_.Editor()->Copy() == ui::kEditorOk) bModified = true;
}

void EditCommands::mnuPaste_Click() {
  frame_.StopTransport();
  if (frame_.Editor()->Paste() == ui::kEditorOk) bModified = true;
}

void EditCommands::mnuDelete_Click() {
  // Leaving here without a selection keeps bModified as it was.
  if (!frame_.Editor()->Data()->Selected()) return;
  if (frame_.Editor()->Delete() == ui::kEditorOk) bModified = true;
}

void EditCommands::mnuPasteFromFile_Click() {
  frame_.StopTransport();
  const QString path = frame_.ShowFileDialog(1, false);
  if (path.isEmpty()) return;
  // The path is checked before EnsureDocumentForInsert, so a cancelled dialog or a missing file
  // does not create an empty document.
  if (!os::FileExists(path)) return;
  EnsureDocumentForInsert();
  frame_.Editor()->PasteFromFile(path);
  bModified = true;
}

void EditCommands::mnuMix_Click() {
  frame_.StopTransport();
  // Asked before a document is made, so cancelling leaves the workspace unchanged.
  if (!AskMixShares()) return;
  EnsureDocumentForInsert();
  if (frame_.Editor()->Mix(static_cast<float>(lMixSelectionPercent), static_cast<float>(lMixSecondaryPercent)) ==
      ui::kEditorOk)
    bModified = true;
}

void EditCommands::mnuMixFromFile_Click() {
  frame_.StopTransport();
  const QString path = frame_.ShowFileDialog(1, false);
  if (path.isEmpty()) return;
  if (!os::FileExists(path)) return;
  if (!AskMixShares()) return;
  EnsureDocumentForInsert();
  frame_.Editor()->MixFromFile(static_cast<float>(lMixSelectionPercent), path,
                               static_cast<float>(lMixSecondaryPercent));
  bModified = true;
}

void EditCommands::mnuUndo_Click() {
  frame_.StopTransport();
  if (frame_.Editor()->Undo() == ui::kEditorOk) bModified = true;
}

void EditCommands::mnuRedo_Click() {
  frame_.StopTransport();
  if (frame_.Editor()->Redo() == ui::kEditorOk) bModified = true;
}

// ======== Selection, navigation, markers, keys ========

namespace {

// Widgets that use Home and End themselves while they have the focus.
bool TakesEditingKeys(const QWidget* w) {
  // Qt reports a null focus widget when no widget of the program has the focus; the window then
  // handles the keys itself.
  if (!w) return false;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
      qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return true;
  // In an editable combo box Home and End move the text cursor. A box that only offers a list
  // leaves them to the window.
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->isEditable();
  return false;
}

// The number of samples a bump arrow moves an edge: the first selected list entry, rounded to a
// whole number. Without a selected entry, or when rounding yields nothing or 0, the step is 10, so
// a click does not turn into a move by zero.
int32_t BumpStep(const QListWidget* list) {
  const QList<QListWidgetItem*> items = list->selectedItems();
  int32_t step = 0;
  if (!items.isEmpty()) step = os::RoundToWhole(os::NumericValue(items.first()->text())).value_or(0);
  return step == 0 ? 10 : step;
}

// The marker commands need a source file on disk. An empty name and a name whose file is gone are
// answered with the same message, and the caller then stops.
bool SourceFileLoaded(const QString& source) {
  if (source.isEmpty() || !os::FileExists(source)) {
    os::MsgBox(QStringLiteral("There is no source file loaded. "), os::vbOKOnly);
    return false;
  }
  return true;
}

}  // namespace

// ---- Select All / Select None

void EditCommands::lblSelectAll_Click() {
  // The label's text is the switch: "Select All" selects the whole document, and any other text
  // clears the selection. An empty document just resets both captions.
  ui::IEditorData* d = frame_.Editor()->Data();
  const int32_t total = d->TotalSamples();
  if (total == 0) {
    widgets_.lblSelectAll->setText(QStringLiteral("Select All"));
    widgets_.mnuSelectAll->setText(QStringLiteral("Select All"));
    return;
  }
  if (widgets_.lblSelectAll->text() != QLatin1String("Select All")) {
    widgets_.lblSelectAll->setText(QStringLiteral("Select All"));
    d->SetSelected(false);
  } else {
    widgets_.lblSelectAll->setText(QStringLiteral("Select None"));
    d->SetSelected(true);
    d->SetSelectionStart(0);
    d->SetSelectionEnd(total);
  }
  ShowSelectionInfo();
  // Copied last, because ShowSelectionInfo may rewrite the label to match the selection the editor
  // really holds.
  widgets_.mnuSelectAll->setText(widgets_.lblSelectAll->text());
}

// ---- Select Range

void EditCommands::mnuSelect_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  const int32_t total = d->TotalSamples();
  if (total == 0) return;
  // Presets the answer to the whole document; the dialog's fields are filled separately below.
  lRangeStart = 0;
  lRangeEnd = total;
  // The samples in one second, used for the hint text and by the dialog. At 44100 Hz this is
  // 44100.
  const int32_t n = d->MsToSamples(1000);
  auto& dlg = ui::Load<frmSelect>();
  dlg.lSamplesPerSecond = n;
  dlg.lblTime->setText(QStringLiteral("There are ") + QString::number(n) +
                       QStringLiteral(" samples in 1 second of play time in this audio clip."));
  // The limits are set before the values, so that a value is not measured against the limits the
  // control had before.
  dlg.upStart->SetMax(total);
  dlg.udEnd->SetMax(total);
  dlg.upStart->SetMin(0);
  dlg.udEnd->SetMin(0);
  // Preset to False, so the range is used unless the dialog reports a cancel. mnuGotoSample_Click
  // presets the opposite.
  bDialogCancelled = false;
  if (d->Selected()) {
    dlg.upStart->SetValue(d->SelectionStart());
    dlg.udEnd->SetValue(d->SelectionEnd());
  } else {
    dlg.upStart->SetValue(0);
    dlg.udEnd->SetValue(total);
  }
  ui::ShowModal(&dlg, frame_.Window());
  ui::Unload<frmSelect>();
  if (bDialogCancelled) return;

  const char* message = nullptr;
  // The first failing test picks the message. Equal edges are refused as well, since they would
  // select nothing: 500 to 500 stops here. The end is compared with a newly read total.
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
  // Each edge is set by itself, and processEvents may deliver the editor's notices in between.
  // While the flag is up AudioEditor1_SelectionChanged returns at once, so the read-outs do not
  // show a half-moved range. It must be down again before the direct call at the end, which would
  // otherwise do nothing.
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

void EditCommands::mnuGotoSample_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  const int32_t total = d->TotalSamples();
  if (total == 0) return;
  lGotoSample = d->Cursor();
  auto& dlg = ui::Load<frmSamplNumber>();
  dlg.UpDown1->SetMax(total);
  dlg.UpDown2->SetMax(total);
  dlg.UpDown1->SetValue(lGotoSample);
  dlg.Text1->setText(QString::number(lGotoSample));
  // Preset to True, so the cursor moves only if the flag has been cleared by the time the dialog
  // closes. Dismissing it without that leaves the cursor in place.
  bDialogCancelled = true;
  ui::ShowModal(&dlg, frame_.Window());
  ui::Unload<frmSamplNumber>();
  if (!bDialogCancelled) d->SetCursor(lGotoSample);
}

// ---- first and last sample

void EditCommands::mnuFirstSample_Click() {
  // Moves the start edge of the selection, whereas imgFirst_Click moves the cursor.
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() != 0) d->SetSelectionStart(0);
}

void EditCommands::mnuLastSample_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() != 0) d->SetSelectionEnd(d->TotalSamples());
}

void EditCommands::imgFirst_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() != 0) d->SetCursor(0);
}

void EditCommands::imgLast_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() != 0) d->SetCursor(d->TotalSamples());
}

// ---- bump arrows: widen the selection by the chosen step, never onto the document's ends

void EditCommands::imgBumpLeft_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  const int32_t step = BumpStep(widgets_.lstIndex);
  // The strict comparison keeps the start above 0: with a step of 10, a start of 11 moves to 1 and
  // a start of 10 stays.
  if (step < d->SelectionStart()) d->SetSelectionStart(d->SelectionStart() - step);
  ShowSelectionInfo();
}

void EditCommands::imgBumpRight_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  const int32_t step = BumpStep(widgets_.lstIndex);
  // The mirror image at the other end: with 1000 samples and a step of 10, an end of 989 moves to
  // 999 and an end of 990 stays. The 64-bit subtraction cannot overflow, whatever the step.
  if (static_cast<int64_t>(d->SelectionEnd()) < static_cast<int64_t>(d->TotalSamples()) - step)
    d->SetSelectionEnd(d->SelectionEnd() + step);
  ShowSelectionInfo();
}

// ---- the window's keys

void EditCommands::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  // Setting KeyCode to 0 tells the caller that the key was used up. Other keys keep their code, as
  // do Home and End while a text field has the focus, so that field still receives them.
  ui::IEditorData* d = frame_.Editor()->Data();
  const bool hasAudio = d->TotalSamples() != 0;
  switch (KeyCode) {
    case Qt::Key_Escape:
      // Escape is used up even when the document is empty and there is no selection to clear.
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
      frame_.Run(QStringLiteral("mnuHelp"));
      break;
    case Qt::Key_F2:
      KeyCode = 0;
      frame_.Run(QStringLiteral("mnuSetup"));
      break;
    case Qt::Key_F5:
      KeyCode = 0;
      frame_.RefreshFrame();
      break;
    default:
      break;
  }
}

// ---- markers

void EditCommands::mnuMarkerList_Click() {
  // An empty document is passed over silently; samples without a source file on disk bring up a
  // message. Both tests come before StopTransport, so a refused command does not interrupt
  // playback.
  if (frame_.Editor()->Data()->TotalSamples() == 0) return;
  if (!SourceFileLoaded(frame_.SourceName())) return;
  frame_.StopTransport();
  auto& dlg = ui::Load<frmMarkers>();
  ui::ShowModal(&dlg, frame_.Window());
  ui::Unload<frmMarkers>();
}

void EditCommands::mnuAddMarker_Click() {
  if (frame_.Editor()->Data()->TotalSamples() == 0) return;
  if (!SourceFileLoaded(frame_.SourceName())) return;
  frame_.StopTransport();
  auto& dlg = ui::Load<frmMarkers>();
  // Runs the dialog's own add step after loading but before showing it, so the marker is handled
  // before the user sees the window.
  dlg.cmdAdd_Click();
  ui::ShowModal(&dlg, frame_.Window());
  ui::Unload<frmMarkers>();
}

// ======== Read-outs, enabling, the editor's notices ========

namespace {

// A number as the shortest decimal text with at most 15 significant digits ("0" when it is
// not a finite number), without an exponent.
QString PercentText(double v) {
  if (!std::isfinite(v)) return QStringLiteral("0");
  // Zero has to leave here, because log10 below has no finite result for it.
  if (v == 0.0) return QStringLiteral("0");
  char buf[64];
  // Printing and reading back rounds the value to 15 significant digits before its size is
  // measured. Rounding can carry into the next power of ten, as when 9.9999999999999999 becomes
  // 10, and the exponent must be that of the rounded number.
  std::snprintf(buf, sizeof buf, "%.14e", v);  // 15 significant digits
  const double rounded = std::strtod(buf, nullptr);
  const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  // Digits before and after the point share the 15. One third of 100 has exponent 1 and gets 13
  // decimals: 33.3333333333333. Exactly 100 has exponent 2 and gets 12 zeros, which are trimmed
  // below. From 1e15 upwards no decimals remain.
  const int decimals = std::max(0, 14 - exp10);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  QString s = QString::fromLatin1(buf);
  // Zeros are trimmed only behind a decimal point; otherwise a whole number such as
  // 1000000000000000 would lose its own.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

void SetPanel(PanelStatusBar* bar, int index, int64_t value) {
  // An index for which the bar has no panel is ignored.
  if (QLabel* p = bar->Panels(index)) p->setText(QString::number(value));
}

}  // namespace

void EditCommands::EnableCommands(bool hasSelection, bool isEmpty) {
  // Buttons are numbered from 1. Each loop sets a whole toolbar by the selection, and the keyed
  // lines after it then make the exceptions, so the order matters: a loop placed later would undo
  // them.
  for (int i = 1; i <= widgets_.tbTools->ButtonCount(); ++i)
    if (QAction* b = widgets_.tbTools->Buttons(i)) b->setEnabled(hasSelection);
  // Goes against the rest of its toolbar: silence is inserted at a point, so the button needs a
  // document but no selection.
  if (QAction* b = widgets_.tbTools->Buttons(QStringLiteral("InsSilence"))) b->setEnabled(!hasSelection && !isEmpty);
  for (int i = 1; i <= widgets_.tbProTools->ButtonCount(); ++i)
    if (QAction* b = widgets_.tbProTools->Buttons(i)) b->setEnabled(hasSelection);
  // Save Selected and the Effects and Filters menus: the rows of the selection's group.
  frame_.EnableGroup(app::Enabling::Selection, hasSelection);
  for (int i = 1; i <= widgets_.tbAudioEdit->ButtonCount(); ++i)
    if (QAction* b = widgets_.tbAudioEdit->Buttons(i)) b->setEnabled(hasSelection);
  // These stay available without a selection, so a paste can also start a new document.
  for (const char* key : {"PasteFromFile", "PasteFromClipboard", "Tools"})
    if (QAction* b = widgets_.tbAudioEdit->Buttons(QString::fromLatin1(key))) b->setEnabled(true);
  const bool hasAudio = frame_.Editor()->Data()->TotalSamples() > 0;
  for (const char* key : {"ZoomIn", "ZoomOut"})
    if (QAction* b = widgets_.tbZoom->Buttons(QString::fromLatin1(key))) b->setEnabled(hasSelection);
  if (QAction* b = widgets_.tbZoom->Buttons(QStringLiteral("Camera"))) b->setEnabled(hasAudio);
  // Has to follow the tbProTools loop, which has just set this button by the selection. Resample
  // needs audio but no selection.
  if (QAction* b = widgets_.tbProTools->Buttons(QStringLiteral("Resample"))) b->setEnabled(hasAudio);
}

// isEmpty is passed as false, so from here InsSilence depends on the selection alone.
void EditCommands::chSelect_Click() { EnableCommands(widgets_.chSelect->isChecked(), false); }

void EditCommands::ShowSelectionInfo() {
  // All positions are read up front, so the panels, tool tips and percentage boxes describe the
  // same moment. Panel 3 holds the total, 4 and 5 the view's edges, 6 and 7 the selection's.
  ui::IEditorData* d = frame_.Editor()->Data();
  const int32_t total = d->TotalSamples();
  const int32_t viewStart = d->ViewStart(), viewEnd = d->ViewEnd();
  const int32_t selStart = d->SelectionStart(), selEnd = d->SelectionEnd();
  SetPanel(widgets_.StatusBar1, 4, viewStart);
  SetPanel(widgets_.StatusBar1, 5, viewEnd);
  SetPanel(widgets_.StatusBar1, 3, total);
  SetPanel(widgets_.StatusBar1, 6, selStart);
  SetPanel(widgets_.StatusBar1, 7, selEnd);
  widgets_.imgBumpLeft->setToolTip(QString::number(selStart));
  widgets_.imgBumpRight->setToolTip(QString::number(selEnd));

  // The hidden check box follows the selection; a change of its value enables or disables
  // the commands.
  const bool selected = d->Selected();
  if (selected) {
    // The caption changes to "Select None" when the selection covers the whole document; a partial
    // selection leaves it as it was. lblSelectAll_Click decides by this text.
    if (total > 0 && selStart == 0 && selEnd == total) widgets_.lblSelectAll->setText(QStringLiteral("Select None"));
  } else {
    widgets_.lblSelectAll->setText(QStringLiteral("Select All"));
  }
  // setChecked does not emit clicked, so the handler is called by hand. Comparing first spares the
  // toolbars a full pass on each notice that merely moves an edge.
  if (widgets_.chSelect->isChecked() != selected) {
    widgets_.chSelect->setChecked(selected);
    chSelect_Click();
  }

  // A percentage of fifteen digits is wider than its box: the box shows its whole-number part
  // and the first decimals, not the last ones.
  const auto show = [](QLineEdit* box, const QString& text) {
    box->setText(text);
    box->setCursorPosition(0);
  };
  if (total > 0) {
    // Dividing by a double keeps the fraction; whole-number division would give 0 for any position
    // before the end. Sample 25000 of 100000 shows as 25.
    const double t = static_cast<double>(total);
    show(widgets_.txtZHstart, PercentText(viewStart / t * 100.0));
    show(widgets_.txtZHend, PercentText(viewEnd / t * 100.0));
    show(widgets_.txtSelStart, PercentText(selStart / t * 100.0));
    show(widgets_.txtSelEnd, PercentText(selEnd / t * 100.0));
  } else {
    // An empty document shows zeros, which also avoids a division by zero.
    for (QLineEdit* box : {widgets_.txtZHstart, widgets_.txtZHend, widgets_.txtSelStart, widgets_.txtSelEnd})
      show(box, QStringLiteral("0"));
  }
}

void EditCommands::AudioEditor1_SelectionChanged() {
  if (bSettingSelection) return;
  ShowSelectionInfo();
  widgets_.lblSelectAll->setEnabled(frame_.Editor()->Data()->TotalSamples() > 0);
}

void EditCommands::AudioEditor1_ViewChanged() {
  // Scrolling and zooming refresh just the four edge panels; the percentage boxes wait for the
  // next ShowSelectionInfo.
  ui::IEditorData* d = frame_.Editor()->Data();
  SetPanel(widgets_.StatusBar1, 4, d->ViewStart());
  SetPanel(widgets_.StatusBar1, 5, d->ViewEnd());
  SetPanel(widgets_.StatusBar1, 6, d->SelectionStart());
  SetPanel(widgets_.StatusBar1, 7, d->SelectionEnd());
}

void EditCommands::AudioEditor1_Progress(int16_t Percent) {
  frame_.StopTransport();
  frame_.ShowProgress(Percent);
  // Lets the window repaint and take input while the editor is still working. Other handlers may
  // therefore run in the middle of an editor operation.
  QCoreApplication::processEvents();
}

void EditCommands::AudioEditor1_MarkerClicked(int32_t Index) {
  frame_.Editor()->Markers()->SetCurrent(Index);
  frame_.Editor()->Data()->GoToMarker(Index);
}

// ======== View ========

void EditCommands::mnuWaveForm_Click() {
  // Returns before the check marks are touched, so the menu still shows the mode in effect.
  if (bEditorPlaying || bEditorRecording) return;
  frame_.Editor()->SetViewMode(0);
  widgets_.mnuWaveForm->setChecked(true);
  widgets_.mnuSpectral->setChecked(false);
}

void EditCommands::mnuSpectral_Click() {
  frame_.Editor()->SetViewMode(1);
  widgets_.mnuWaveForm->setChecked(false);
  widgets_.mnuSpectral->setChecked(true);
}

void EditCommands::mnuZoomIn_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  // The zoom commands need audio and a selection. Testing before StopTransport means a refused
  // zoom does not interrupt playback.
  if (d->TotalSamples() == 0 || !d->Selected()) return;
  frame_.StopTransport();
  frame_.Editor()->ZoomIn();
}

void EditCommands::mnuZoomOut_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() == 0 || !d->Selected()) return;
  frame_.StopTransport();
  frame_.Editor()->ZoomOut();
}

void EditCommands::mnuZoom100_Click() {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() == 0 || !d->Selected()) return;
  frame_.StopTransport();
  frame_.Editor()->Zoom100();
}

void EditCommands::tbZoom_ButtonClick(QAction* Button) {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() == 0) return;
  const bool selected = d->Selected();
  frame_.StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  if (key == QLatin1String("ZoomIn")) {
    // Of the zoom buttons, this one alone tests for a selection here. ZoomOut and Zoom100 run
    // without one, unlike their menu commands.
    if (selected) frame_.Editor()->ZoomIn();
  } else if (key == QLatin1String("ZoomOut")) {
    frame_.Editor()->ZoomOut();
  } else if (key == QLatin1String("Zoom100")) {
    frame_.Editor()->Zoom100();
  } else if (key == QLatin1String("Camera")) {
    SaveWaveImage();
  }
}

void EditCommands::opHStype_Click(int Index) {
  // The option button's index is passed on as the scale type itself, so the buttons must be
  // numbered as the editor numbers its types. The two vertical scale handlers below work the same
  // way.
  frame_.Editor()->HorizontalScale()->SetScaleType(static_cast<int16_t>(Index));
}

void EditCommands::opVStype_Click(int Index) {
  frame_.Editor()->VerticalScale()->SetScaleType(static_cast<int16_t>(Index));
}

void EditCommands::opVSOrien_Click(int Index) {
  frame_.Editor()->VerticalScale()->SetOrientation(static_cast<int16_t>(Index));
}

void EditCommands::chHScaleGrid_Click() {
  frame_.Editor()->HorizontalScale()->SetGrid(widgets_.chHScaleGrid->isChecked());
}

void EditCommands::chVScaleGrid_Click() {
  frame_.Editor()->VerticalScale()->SetGrid(widgets_.chVScaleGrid->isChecked());
}

void EditCommands::chHScale_Click() { frame_.Editor()->HorizontalScale()->SetEnabled(widgets_.chHScale->isChecked()); }

void EditCommands::chVScale_Click() { frame_.Editor()->VerticalScale()->SetEnabled(widgets_.chVScale->isChecked()); }

void EditCommands::SaveWaveImage() {
  ui::IEditorData* d = frame_.Editor()->Data();
  if (d->TotalSamples() == 0) return;
  os::CommonDialogRequest req;
  req.kind = os::DialogKind::Save;
  req.defaultExt = QStringLiteral("bmp");
  req.title = QStringLiteral("Save Wave Image to Bitmap...");
  req.overwritePrompt = true;
  req.fileName = os::ProgramFolder() + QStringLiteral("/WaveImage.bmp");
  req.filter = QStringLiteral("Bitmap (*.bmp)|*.bmp|");
  const os::CommonDialogResult r = os::ShowCommonDialog(req, frame_.Window());
  // Cancelling leaves before the selection is touched. After this point the user's range is
  // widened to the whole document for the picture and cleared once the file is written; it is not
  // put back.
  if (!r.ok || r.fileName.isEmpty()) return;
  d->SetSelectionStart(0);
  d->SetSelectionEnd(d->TotalSamples());
  if (frame_.Editor()->SaveImage(r.fileName) != ui::kEditorOk) return;
  d->SetSelected(false);
}

// ======== Edit toolbar and tools ========

void EditCommands::tbAudioEdit_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  ui::AudioEditor2* editor = frame_.Editor();
  ui::IEditorData* data = editor->Data();
  // The first four keys go to the menu handlers, so button and menu share the same checks, dialogs
  // and bModified handling.
  if (key == QLatin1String("PasteFromFile")) {
    mnuPasteFromFile_Click();
  } else if (key == QLatin1String("PasteFromClipboard")) {
    mnuPaste_Click();
  } else if (key == QLatin1String("MixFromFile")) {
    mnuMixFromFile_Click();
  } else if (key == QLatin1String("Mix")) {
    mnuMix_Click();
  } else if (key == QLatin1String("RemoveSilence")) {
    if (data->TotalSamples() <= 0) return;
    // The button's key doubles as the key into the effect table, so the table must hold an entry
    // of the same name.
    const EffectDescription& e = *FindEffectKey(key);
    const double rate = editor->FileInfo()->SampleRate();
    if (!AskEffect(e, frame_.Window(), rate)) return;
    // The rate given to the dialog is given to EffectValues as well, so the entered values are
    // converted on the basis they were entered on.
    if (RunOperation(e.operation, *editor->Effects(), EffectValues(e, rate)) == ui::kEditorOk) bModified = true;
  } else if (key == QLatin1String("MakeSilent")) {
    // The tests short-circuit, so the operation runs only with audio and a selection. Silence
    // takes no values, hence the empty list.
    if (data->TotalSamples() > 0 && data->Selected() &&
        RunOperation("Silence", *editor->Effects(), {}) == ui::kEditorOk)
      bModified = true;
  }
}

void EditCommands::tbAudioEdit_ButtonMenuClick(QAction* ButtonMenu) {
  // Entries whose commands belong to other parts of the program are run by name through the frame,
  // as if picked from the menu. A key without a branch does nothing.
  const QString key = KeyedToolBar::Key(ButtonMenu);
  if (key == QLatin1String("ToolOpenWith")) {
    ui::ShowModal(&ui::Load<frmOpensWith>(), frame_.Window());
  } else if (key == QLatin1String("ToolPlayAndRecord")) {
    frame_.Run(QStringLiteral("mnuPlayAndRecord"));
  } else if (key == QLatin1String("Player")) {
    frame_.Run(QStringLiteral("mnuLoadPlayer"));
  } else if (key == QLatin1String("ToolsSetup")) {
    frame_.Run(QStringLiteral("mnuSetup"));
  } else if (key == QLatin1String("ToolsConvert")) {
    mnuConvertSampleType_Click();
  } else if (key == QLatin1String("ToolBox")) {
    // The drop-down's Tool Box is the Tools menu's command of that name.
    frame_.Run(QStringLiteral("mnuToolbox"));
  } else if (key == QLatin1String("Burn")) {
    frame_.Run(QStringLiteral("mnuBurn"));
  }
}

void EditCommands::mnuConvertSampleType_Click() {
  frame_.StopTransport();
  // Tested after the transport has stopped. Unlike mnuFileInformation_Click, which returns
  // silently, this command tells the user that there is nothing to convert.
  if (frame_.Editor()->Data()->TotalSamples() <= 0) {
    os::MsgBox(QStringLiteral("Error: The workspace is empty."), os::vbOKOnly);
    return;
  }
  ui::RunDialog<frmConvert>(frame_.Window());
}

void EditCommands::mnuFileInformation_Click() {
  if (frame_.Editor()->Data()->TotalSamples() <= 0) return;
  ui::RunDialog<frmFileInfo>(frame_.Window());
}

void EditCommands::ShowToolBox(const QString& source) {
  auto& box = ui::Load<frmMultiOps>();
  // The text must be in place before ShowModal, which does not return until the box is closed.
  box.txtSource->setText(source);
  ui::ShowModal(&box, frame_.Window());
}
