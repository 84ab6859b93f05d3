/*
 * Runs audio effects on the open document from two toolbars, the graphic equalizer and the
 * one-click menus. The toolbar and menu paths stop the transport, find a description or preset in
 * the effect tables and pass its operation and values to RunOperation. Toolbar effects may first
 * ask for settings in a dialog, and they run while a scoped guard keeps the window disabled. A
 * result of 0 counts as success, and only then is bModified set.
 */
#include "editing/EffectCommands.h"

#include <QAction>
#include <QApplication>

#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "editing/EffectTable.h"
#include "editing/frmFFTFilter.h"
#include "platform/audio/effects/EqualizerBands.h"
#include "platform/os/MousePointer.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/AudioTransformDisplay2.h"
#include "platform/ui/Equalizer2.h"
#include "app/modGlobals.h"
#include "app/modShared.h"

namespace {

// Busy state of the effects toolbar: window disabled, hourglass.
struct InputDisabled {
  InputDisabled() { EnableUserInput(false); }
  ~InputDisabled() { EnableUserInput(true); }
};

// Busy state of the pro-tools toolbar and the equalizer: arrow and hourglass, then the
// window disabled; afterwards the default pointer and the window enabled.
struct BusyPointer {
  explicit BusyPointer(QWidget* w) : window_(w) {
    os::SetScreenMousePointer(os::vbArrowHourglass);
    window_->setEnabled(false);
  }
  // Runs on every way out of the scope, exceptions included, so the window can't stay disabled.
  ~BusyPointer() {
    os::SetScreenMousePointer(os::vbDefault);
    window_->setEnabled(true);
  }
  QWidget* window_;
};

double Rate(app::FrameServices& f) { return f.Editor()->FileInfo()->SampleRate(); }
int32_t Total(app::FrameServices& f) { return f.Editor()->Data()->TotalSamples(); }

// Shows a loaded dialog modally over the main window; true when it was applied.
bool Applied(QWidget* owner, QWidget& dialog) {
  // The answer comes back through the global bDialogCancelled, so it must be read before another
  // dialog can overwrite it.
  ui::ShowModal(&dialog, owner);
  return !bDialogCancelled;
}

// ---- Effects toolbar ----

// The FFT filter's key: its dialog keeps the curve until the filter has run.
constexpr char kFastFourier[] = "FastFourier";

// ---- One-click menus ----

void OneClick(app::FrameServices& f, bool emptyTestFirst, const char* item) {
  // The flag matters only for an empty document: true returns with the transport untouched, false
  // stops it first and then returns.
  if (emptyTestFirst && Total(f) == 0) return;
  f.StopTransport();
  if (Total(f) == 0) return;
  // The lookup is dereferenced untested, so item must name an existing preset.
  const MenuPreset& m = *FindMenuPreset(item);
  if (RunOperation(m.operation, *f.Editor()->Effects(), m.values(Rate(f))) == 0) bModified = true;
}

}  // namespace

EffectCommands::EffectCommands(app::FrameServices& frame, const EffectWidgets& widgets)
    : frame_(frame), widgets_(widgets) {}

void EffectCommands::tbTools_ButtonClick(QAction* Button) {
  if (Total(frame_) == 0) return;
  frame_.StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  if (const EffectDescription* k = FindEffectKey(key)) {
    // An effect without a load function has no dialog and runs at once.
    if (k->load && !AskEffect(*k, frame_.Window(), Rate(frame_))) return;
    int32_t result = 0;
    {
      InputDisabled busy;
      result = RunOperation(k->operation, *frame_.Editor()->Effects(), EffectValues(*k, Rate(frame_)));
    }
    if (result == 0) bModified = true;
    frame_.ShowFileStatus();
    return;
  }
  if (key == QLatin1String(kFastFourier)) {
    if (!Applied(frame_.Window(), ui::Load<frmFFTFilter>())) return;
    int32_t result = 0;
    {
      InputDisabled busy;
      // The filter reads its curve from the loaded dialog, so unloading has to come after it.
      result = ApplyFFTFilter();
      ui::Unload<frmFFTFilter>();
    }
    if (result == 0) bModified = true;
  }
  frame_.ShowFileStatus();
}

void EffectCommands::tbProTools_ButtonClick(QAction* Button) {
  if (Total(frame_) == 0) return;
  frame_.StopTransport();
  const EffectDescription* e = FindEffectKey(KeyedToolBar::Key(Button));
  if (!e) return;
  ui::IEditorData* data = frame_.Editor()->Data();
  // Taken before the dialog opens, so the choice at selectAll rests on the selection as it was at
  // the click.
  const bool hadSelection = data->Selected();
  if (e->load) {
    const bool applied = AskEffect(*e, frame_.Window(), Rate(frame_));
    if (e->wholeDocument) frame_.Window()->repaint();
    // With appliesItself set, the dialog has done the work and nothing more runs here.
    if (!applied || e->appliesItself) return;
  }
  if (e->unchanged && e->unchanged()) return;
  const char* effect = OperationToRun(*e);
  if (!effect) return;
  // Without a selection, a whole-document effect gets a temporary one: for 48000 samples it runs
  // from 0 to 48000. It is dropped after the run, even when the operation failed, while a user's
  // own selection is kept.
  const bool selectAll = e->wholeDocument && !hadSelection;
  if (selectAll) {
    data->SetSelected(true);
    data->SetSelectionStart(0);
    data->SetSelectionEnd(data->TotalSamples());
  }
  int32_t result = 0;
  {
    BusyPointer busy(frame_.Window());
    result = RunOperation(effect, *frame_.Editor()->Effects(), EffectValues(*e, Rate(frame_)));
    if (selectAll) data->SetSelected(false);
  }
  if (result == 0) bModified = true;
}

int32_t EffectCommands::ApplyFFTFilter() {
  frmFFTFilter* d = ui::Loaded<frmFFTFilter>();
  if (!d) return ui::kEditorFailed;
  // The point count is set before the values are read, so the gains are taken with the current FFT
  // size. They are then converted in place from decibels to linear factors, 0 dB becoming 1.
  d->AudioTransformDisplay->SetPointCount(*widgets_.nFFTPoints);
  sngFFTGains = d->AudioTransformDisplay->Values();
  DbToLinear(sngFFTGains);
  return frame_.Editor()->Effects()->FftFilter(sngFFTGains);
}

void EffectCommands::ApplyGraphicEqualizer() {
  ui::IEditorData* data = frame_.Editor()->Data();
  if (data->TotalSamples() == 0 || !data->Selected()) return;
  std::vector<float> gains(12, 0.0f);
  bool any = false;
  if (auto* eq = qobject_cast<ui::Equalizer2*>(widgets_.GraphicEqualizer))
    for (int i = 0; i < 12; ++i) {
      // Bands count from 1 and gains from 0, so gains[0] takes Band(1) and gains[11] takes
      // Band(12). If the widget is not an Equalizer2, all gains stay 0 and the method returns
      // below.
      gains[i] = eq->Band(i + 1);
      any = any || gains[i] != 0.0f;
    }
  if (!any) return;
  const auto& centres = audio::effects::kEqualizerCentresHz;
  std::vector<float> frequencies(centres.begin(), centres.end());
  QAction* shown = widgets_.tbSound->Buttons(QStringLiteral("Equalizer"));
  if (!shown || !shown->isChecked()) return;
  int32_t result = 0;
  {
    BusyPointer busy(frame_.Window());
    result = frame_.Editor()->Effects()->Equalizer(gains, frequencies);
    // Pending events are handled while the guard still holds the window disabled.
    QApplication::processEvents();
    frame_.ShowFileStatus();
    QApplication::processEvents();
  }
  if (result == 0) bModified = true;
}

// ---- One-click menus ----

void EffectCommands::mnuAmplify_Click() { OneClick(frame_, true, "mnuAmplify"); }
// The string is the preset's lookup key and must match the table.
void EffectCommands::mnuDecreaseAmp_Click() { OneClick(frame_, false, "mnuDecreaseAmp"); }
void EffectCommands::mnuFadeIn_Click() { OneClick(frame_, true, "mnuFadeIn"); }
void EffectCommands::mnuFadeOut_Click() { OneClick(frame_, false, "mnuFadeOut"); }
void EffectCommands::mnuNormalize_Click() { OneClick(frame_, false, "mnuNormalize"); }
void EffectCommands::mnuInvert_Click() { OneClick(frame_, false, "mnuInvert"); }
void EffectCommands::mnuFlanger_Click() { OneClick(frame_, false, "mnuFlanger"); }
void EffectCommands::mnuDelay_Click() { OneClick(frame_, false, "mnuDelay"); }
void EffectCommands::mnuVibrato_Click() { OneClick(frame_, false, "mnuVibrato"); }
void EffectCommands::mnuStretch_Click() { OneClick(frame_, false, "mnuStretch"); }
void EffectCommands::mnuShrink_Click() { OneClick(frame_, false, "mnuShrink"); }
void EffectCommands::mnuBandPass_Click() { OneClick(frame_, false, "mnuBandPass"); }
void EffectCommands::mnuLowPass_Click() { OneClick(frame_, false, "mnuLowPass"); }
void EffectCommands::mnuHighPass_Click() { OneClick(frame_, false, "mnuHighPass"); }
void EffectCommands::mnuLowShelf_Click() { OneClick(frame_, false, "mnuLowShelf"); }
void EffectCommands::mnuHighShelf_Click() { OneClick(frame_, false, "mnuHighShelf"); }
