// The main window's read-outs of length, view and selection, the enabling of the editing
// commands, the editor's notices, and the display commands: view mode, zoom, scales and the
// picture of the wave.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/os/CommonDialog.h"
#include "platform/os/Program.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

// A number as the shortest decimal text with at most 15 significant digits ("0" when it is
// not a finite number), without an exponent.
QString PercentText(double v) {
  // Infinity and NaN have no decimal exponent to work with, so they are answered before the
  // logarithm is taken.
  if (!std::isfinite(v)) return QStringLiteral("0");
  // The logarithm of zero is minus infinity, which could not be turned into a number of decimals.
  if (v == 0.0) return QStringLiteral("0");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", v);  // 15 significant digits
  const double rounded = std::strtod(buf, nullptr);
  // The exponent comes from the rounded value, because rounding can add a digit: a value just
  // under 10 that rounds up to 10 has exponent 1, not 0.
  const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  // For 100/3 the exponent is 1, which leaves 13 decimals and gives 33.3333333333333, 15 digits in
  // all. The lower limit of 0 stops numbers of 10^15 and above from asking for a negative
  // precision.
  const int decimals = std::max(0, 14 - exp10);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, rounded);
  QString s = QString::fromLatin1(buf);
  // Zeros are cut only behind a decimal point, so 100.000000000000 becomes 100. and then 100,
  // while the zeros of a whole number printed without a point stay.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

void SetPanel(PanelStatusBar* bar, int index, int64_t value) {
  // An index without a panel is skipped.
  if (QLabel* p = bar->Panels(index)) p->setText(QString::number(value));
}

}  // namespace

// ---- command enabling

void frmMain::EnableCommands(bool hasSelection, bool isEmpty) {
  // The bars count their buttons from 1. Each loop first lets a whole bar follow the selection;
  // the buttons with a rule of their own are set after it, so the exceptions must stay below their
  // loop.
  for (int i = 1; i <= tbTools->ButtonCount(); ++i)
    if (QAction* b = tbTools->Buttons(i)) b->setEnabled(hasSelection);
  // Inserting needs a place rather than a range, so this button works the opposite way to its
  // neighbours: it is enabled while nothing is selected and the document is not empty.
  if (QAction* b = tbTools->Buttons(QStringLiteral("InsSilence"))) b->setEnabled(!hasSelection && !isEmpty);
  mnuSaveSelected->setEnabled(hasSelection);
  for (int i = 1; i <= tbProTools->ButtonCount(); ++i)
    if (QAction* b = tbProTools->Buttons(i)) b->setEnabled(hasSelection);
  for (QMenu* m : {mnuOperations, mnuFilters}) {
    // The menu and its action are separate objects in Qt: the action is what the menu bar shows,
    // so both are switched together.
    m->setEnabled(hasSelection);
    m->menuAction()->setEnabled(hasSelection);
  }
  for (int i = 1; i <= tbAudioEdit->ButtonCount(); ++i)
    if (QAction* b = tbAudioEdit->Buttons(i)) b->setEnabled(hasSelection);
  // Pasting and the Tools drop-down do not depend on a selection, so they are enabled again after
  // the loop above may have disabled them.
  for (const char* key : {"PasteFromFile", "PasteFromClipboard", "Tools"})
    if (QAction* b = tbAudioEdit->Buttons(QString::fromLatin1(key))) b->setEnabled(true);
  // The picture and Resample need audio but no selection, since both can take the whole recording.
  // Resample sits on the pro-tools bar, whose loop has just set it by the selection, so its line
  // has to come later.
  const bool hasAudio = AudioEditor1->Data()->TotalSamples() > 0;
  for (const char* key : {"ZoomIn", "ZoomOut"})
    if (QAction* b = tbZoom->Buttons(QString::fromLatin1(key))) b->setEnabled(hasSelection);
  if (QAction* b = tbZoom->Buttons(QStringLiteral("Camera"))) b->setEnabled(hasAudio);
  if (QAction* b = tbProTools->Buttons(QStringLiteral("Resample"))) b->setEnabled(hasAudio);
}

void frmMain::chSelect_Click() { EnableCommands(chSelect->isChecked(), false); }

// ---- read-outs

void frmMain::ShowSelectionInfo() {
  ui::IEditorData* d = AudioEditor1->Data();
  const int32_t total = d->TotalSamples();
  const int32_t viewStart = d->ViewStart(), viewEnd = d->ViewEnd();
  const int32_t selStart = d->SelectionStart(), selEnd = d->SelectionEnd();
  SetPanel(StatusBar1, 4, viewStart);
  SetPanel(StatusBar1, 5, viewEnd);
  SetPanel(StatusBar1, 3, total);
  SetPanel(StatusBar1, 6, selStart);
  SetPanel(StatusBar1, 7, selEnd);
  imgBumpLeft->setToolTip(QString::number(selStart));
  imgBumpRight->setToolTip(QString::number(selEnd));

  // The hidden check box follows the selection; a change of its value enables or disables
  // the commands.
  const bool selected = d->Selected();
  // The end of a selection is one past its last sample: with 1000 samples, 0 to 1000 is the whole
  // recording, and only that switches the label to Select None.
  if (selected) {
    if (total > 0 && selStart == 0 && selEnd == total) lblSelectAll->setText(QStringLiteral("Select None"));
  } else {
    lblSelectAll->setText(QStringLiteral("Select All"));
  }
  // setChecked does not emit clicked(), so the handler is called by hand. Comparing first means
  // the toolbars are gone through only when the state really changes, not at every move of a
  // selection edge.
  if (chSelect->isChecked() != selected) {
    chSelect->setChecked(selected);
    chSelect_Click();
  }

  // The boxes show positions as percentages of the length: with 44100 samples a view that starts
  // at 11025 reads 25. An empty document has no length to divide by and shows 0 in all four.
  if (total > 0) {
    // Converted to double so that the divisions below are not integer divisions, which would give
    // 0 for every position short of the end.
    const double t = static_cast<double>(total);
    txtZHstart->setText(PercentText(viewStart / t * 100.0));
    txtZHend->setText(PercentText(viewEnd / t * 100.0));
    txtSelStart->setText(PercentText(selStart / t * 100.0));
    txtSelEnd->setText(PercentText(selEnd / t * 100.0));
  } else {
    for (QLineEdit* box : {txtZHstart, txtZHend, txtSelStart, txtSelEnd}) box->setText(QStringLiteral("0"));
  }
}

// ---- the editor's notices

void frmMain::AudioEditor1_SelectionChanged() {
  // While bSettingSelection is set the notice is ignored, so code that moves the edges one after
  // the other can keep half-made selections out of the read-outs.
  if (bSettingSelection) return;
  ShowSelectionInfo();
  lblSelectAll->setEnabled(AudioEditor1->Data()->TotalSamples() > 0);
}

// Writes the four position panels alone. The total, the percentage boxes and the enabling of
// commands belong to ShowSelectionInfo.
void frmMain::AudioEditor1_ViewChanged() {
  ui::IEditorData* d = AudioEditor1->Data();
  SetPanel(StatusBar1, 4, d->ViewStart());
  SetPanel(StatusBar1, 5, d->ViewEnd());
  SetPanel(StatusBar1, 6, d->SelectionStart());
  SetPanel(StatusBar1, 7, d->SelectionEnd());
}

// Playback or recording is stopped at each report, before the bar is drawn. Reports outside 0 to
// 100 are clamped for the bar, and a report of 100 or more hides it.
void frmMain::AudioEditor1_Progress(int16_t Percent) {
  StopTransport();
  ProgressBar1->show();
  ProgressBar1->setValue(std::clamp<int>(Percent, 0, 100));
  if (Percent >= 100) ProgressBar1->hide();
  // The operation that reports holds this thread, so the bar is repainted only if events are
  // processed here. Other waiting events are delivered too, so handlers can run before that
  // operation has returned.
  QCoreApplication::processEvents();
}

void frmMain::AudioEditor1_MarkerClicked(int32_t Index) {
  // The clicked marker also becomes the current one, so that later calls that work on the current
  // marker mean this one.
  AudioEditor1->Markers()->SetCurrent(Index);
  AudioEditor1->Data()->GoToMarker(Index);
}

// ---- view mode

void frmMain::mnuWaveForm_Click() {
  // Returning before anything is changed keeps the two check marks in step with the mode in force.
  if (bEditorPlaying || bEditorRecording) return;
  AudioEditor1->SetViewMode(0);
  mnuWaveForm->setChecked(true);
  mnuSpectral->setChecked(false);
}

void frmMain::mnuSpectral_Click() {
  AudioEditor1->SetViewMode(1);
  // The two items are not left to exclude each other; each handler sets both marks.
  mnuWaveForm->setChecked(false);
  mnuSpectral->setChecked(true);
}

// ---- zoom

void frmMain::mnuZoomIn_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  // Tested before StopTransport, so a command that would do nothing does not interrupt playback.
  // The two handlers below follow the same order.
  if (d->TotalSamples() == 0 || !d->Selected()) return;
  StopTransport();
  AudioEditor1->ZoomIn();
}

void frmMain::mnuZoomOut_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() == 0 || !d->Selected()) return;
  StopTransport();
  AudioEditor1->ZoomOut();
}

void frmMain::mnuZoom100_Click() {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() == 0 || !d->Selected()) return;
  StopTransport();
  AudioEditor1->Zoom100();
}

// The transport is stopped before the key is looked at, so with audio loaded any button of this
// bar ends playback, including ZoomIn without a selection, which then does nothing more.
void frmMain::tbZoom_ButtonClick(QAction* Button) {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() == 0) return;
  const bool selected = d->Selected();
  StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  if (key == QLatin1String("ZoomIn")) {
    if (selected) AudioEditor1->ZoomIn();
  } else if (key == QLatin1String("ZoomOut")) {
    AudioEditor1->ZoomOut();
  } else if (key == QLatin1String("Zoom100")) {
    AudioEditor1->Zoom100();
  } else if (key == QLatin1String("Camera")) {
    SaveWaveImage();
  }
}

// ---- scales

void frmMain::opHStype_Click(int Index) { AudioEditor1->HorizontalScale()->SetScaleType(static_cast<int16_t>(Index)); }

// The index of the option button is handed on as the scale's own number, so the order of the
// buttons must match the numbering the scale uses. The same holds for the other option groups
// here.
void frmMain::opVStype_Click(int Index) { AudioEditor1->VerticalScale()->SetScaleType(static_cast<int16_t>(Index)); }

void frmMain::opVSOrien_Click(int Index) { AudioEditor1->VerticalScale()->SetOrientation(static_cast<int16_t>(Index)); }

void frmMain::chHScaleGrid_Click() { AudioEditor1->HorizontalScale()->SetGrid(chHScaleGrid->isChecked()); }

void frmMain::chVScaleGrid_Click() { AudioEditor1->VerticalScale()->SetGrid(chVScaleGrid->isChecked()); }

void frmMain::chHScale_Click() { AudioEditor1->HorizontalScale()->SetEnabled(chHScale->isChecked()); }

void frmMain::chVScale_Click() { AudioEditor1->VerticalScale()->SetEnabled(chVScale->isChecked()); }

// ---- picture of the wave

void frmMain::mnuSaveBitmap_Click() { SaveWaveImage(); }

// The menu command and the toolbar's Camera button both end here.
void frmMain::SaveWaveImage() {
  ui::IEditorData* d = AudioEditor1->Data();
  if (d->TotalSamples() == 0) return;
  os::CommonDialogRequest req;
  req.kind = os::DialogKind::Save;
  req.defaultExt = QStringLiteral("bmp");
  req.title = QStringLiteral("Save Wave Image to Bitmap...");
  req.overwritePrompt = true;
  req.fileName = os::ProgramFolder() + QStringLiteral("/WaveImage.bmp");
  req.filter = QStringLiteral("Bitmap (*.bmp)|*.bmp|");
  const os::CommonDialogResult r = os::ShowCommonDialog(req, this);
  // A cancelled dialog leaves before the selection is touched.
  if (!r.ok || r.fileName.isEmpty()) return;
  // The selection is stretched over the whole recording for the picture and removed once the image
  // is written, so it replaces whatever the user had selected.
  d->SetSelectionStart(0);
  d->SetSelectionEnd(d->TotalSamples());
  if (AudioEditor1->SaveImage(r.fileName) != ui::kEditorOk) return;
  d->SetSelected(false);
}
