// The main window's effects: the one-click menus, the effects toolbar and the pro-tools
// toolbar, the FFT filter curve and the graphic equalizer. Every command acts on the
// editor's selection; the toolbars first gather the values in a parameter dialog.
//
// Every call that changed the document marks it modified, so that leaving the program right
// after an effect asks before the change is lost. The window is enabled again and the
// pointer restored after every call, whether the editor reported success or failure.
#include <QAction>
#include <QApplication>
#include <functional>

#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "editing/SelfApplyingDialogs.h"
#include "editing/frmFFTFilter.h"
#include "platform/audio/effects/EqualizerBands.h"
#include "platform/os/MousePointer.h"
#include "platform/ui/AudioTransformDisplay2.h"
#include "platform/ui/Equalizer2.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "app/modShared.h"

namespace {

using ui::IEditorEffects;

// Busy state of the effects toolbar: window disabled, hourglass.
struct InputDisabled {
  InputDisabled() { EnableUserInput(false); }
  // The destructor gives input back, so the busy state ends with the scope, also when it is left
  // early.
  ~InputDisabled() { EnableUserInput(true); }
};

// Busy state of the pro-tools toolbar and the equalizer: arrow and hourglass, then the
// window disabled; afterwards the default pointer and the window enabled.
struct BusyPointer {
  // The window is borrowed, not owned, and must outlive this object. The callers pass the main
  // window itself.
  explicit BusyPointer(QWidget* w) : w_(w) {
    os::SetScreenMousePointer(os::vbArrowHourglass);
    w_->setEnabled(false);
  }
  ~BusyPointer() {
    os::SetScreenMousePointer(os::vbDefault);
    w_->setEnabled(true);
  }
  QWidget* w_;
};

// These helpers take the window as an argument because the table's functions below are plain
// function pointers, made from lambdas that cannot capture anything.
double Rate(frmMain& w) { return w.AudioEditor1->FileInfo()->SampleRate(); }
int32_t Total(frmMain& w) { return w.AudioEditor1->Data()->TotalSamples(); }
float F(double v) { return static_cast<float>(v); }

// Shows a loaded dialog modally over the main window; true when it was applied.
bool Applied(frmMain& w, QWidget& dialog) {
  // The answer comes back through the global bDialogCancelled, not through a return value, so it
  // can be read only after ShowModal has returned and before another dialog is shown.
  ui::ShowModal(&dialog, &w);
  return !bDialogCancelled;
}

// Writes a variable's preset into the slider of the same name.
template <class D>
void Preset(D& d, const char* slider, int32_t value) {
  d.SetSlider(QString::fromLatin1(slider), value);
}

// ---- Effects toolbar ----

struct ToolRow {
  const char* key;
  // Presets and the dialog; false when the dialog was cancelled. nullptr: no dialog.
  bool (*ask)(frmMain& w);
  // Runs the effect with the values the dialog left in the globals and returns the editor's
  // result, where 0 is success.
  int32_t (*call)(frmMain& w, IEditorEffects& fx);
};

// The keys of the effects toolbar that the tool box cannot queue; the others are in the
// effect table.
const ToolRow kToolRows[] = {
    {"Silence", nullptr, [](frmMain&, IEditorEffects& fx) { return fx.Silence(); }},
    {"FadeIn",
     [](frmMain& w) {
       // The globals are set first and copied to the sliders after loading. They are reset at each
       // click because fade in and fade out share them: without this, a fade in would open with
       // the figures of the last fade out.
       lFadeFrom = 0;
       lFadeTo = 100;
       auto& d = ui::Load<frmFadeIn>();
       Preset(d, "sldFrom", lFadeFrom);
       Preset(d, "sldTo", lFadeTo);
       return Applied(w, d);
     },
     [](frmMain&, IEditorEffects& fx) { return fx.Fade(F(lFadeFrom), F(lFadeTo)); }},
    {"FadeOut",
     [](frmMain& w) {
       // The same pair of globals in the opposite direction, from 100 down to 0. Both rows end in
       // the same Fade call, and only the presets and the dialog differ.
       lFadeFrom = 100;
       lFadeTo = 0;
       auto& d = ui::Load<frmFadeOut>();
       Preset(d, "sldFrom", lFadeFrom);
       Preset(d, "sldTo", lFadeTo);
       return Applied(w, d);
     },
     [](frmMain&, IEditorEffects& fx) { return fx.Fade(F(lFadeFrom), F(lFadeTo)); }},
    {"FastFourier", [](frmMain& w) { return Applied(w, ui::Load<frmFFTFilter>()); },
     [](frmMain& w, IEditorEffects&) {
       // The curve is read from the dialog's display, so the dialog must still be loaded here.
       // Unloaded first, ApplyFFTFilter would find no dialog and return kEditorFailed.
       const int32_t r = w.ApplyFFTFilter();
       ui::Unload<frmFFTFilter>();
       return r;
     }},
    {"InsSilence",
     [](frmMain& w) {
       lSilenceLength = 343;
       auto& d = ui::Load<frmSilence>();
       // The caption and the panel are set here, after loading and before the window is shown, to
       // fit the dialog to this command.
       d.setWindowTitle(QStringLiteral("Insert Silence"));
       d.pnlInsSilence->setVisible(true);
       return Applied(w, d);
     },
     [](frmMain&, IEditorEffects& fx) { return fx.InsertSilence(lSilenceLength); }},
};

// ---- One-click menus ----

void OneClick(frmMain& w, bool emptyTestFirst, const std::function<int32_t(IEditorEffects&, double rate)>& call) {
  // The flag decides what an empty document does to the transport: when true the command returns
  // and leaves it alone, when false the transport is stopped first and the test below ends the
  // command.
  if (emptyTestFirst && Total(w) == 0) return;
  w.StopTransport();
  if (Total(w) == 0) return;
  // Only a result of 0 marks the document, so a failed effect does not cause a question about
  // saving.
  if (call(*w.AudioEditor1->Effects(), Rate(w)) == 0) bModified = true;
}

}  // namespace

// A key is looked for first in the effect table, which the tool box shares, and then in kToolRows.
// An unknown key changes nothing but still stops the transport and refreshes the file status.
void frmMain::tbTools_ButtonClick(QAction* Button) {
  if (Total(*this) == 0) return;
  StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  if (const EffectKey* k = FindEffectKey(key)) {
    // The dialog runs before the busy state begins, because it needs the user's input. An entry
    // without an ask function goes straight to the effect, and a cancelled dialog ends the
    // command.
    if (k->ask && !k->ask(this, Rate(*this))) return;
    int32_t result = 0;
    {
      // The inner block ends the busy state before the status is refreshed.
      InputDisabled busy;
      // The operation found is used without a test, so each key in the effect table must name an
      // operation that exists. The values are worked out only now, after the dialog has closed, so
      // they hold the user's choice.
      result = RunOperation(*FindOperation(QString::fromLatin1(k->operation)), *AudioEditor1->Effects(),
                            k->values(Rate(*this)));
    }
    if (result == 0) bModified = true;
    ShowFileStatus();
    return;
  }
  const ToolRow* row = nullptr;
  for (const ToolRow& r : kToolRows)
    if (key == QLatin1String(r.key)) row = &r;
  if (row) {
    // A row without an ask function, such as Silence, has no values to gather and runs at once.
    if (row->ask && !row->ask(*this)) return;
    int32_t result = 0;
    {
      InputDisabled busy;
      result = row->call(*this, *AudioEditor1->Effects());
    }
    if (result == 0) bModified = true;
  }
  ShowFileStatus();
}

void frmMain::tbProTools_ButtonClick(QAction* Button) {
  if (Total(*this) == 0) return;
  StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  IEditorEffects& fx = *AudioEditor1->Effects();
  // Starts as a failure, so that branches which only open a dialog, and keys that match none, do
  // not reach the last line with a 0 and mark the document.
  int32_t result = -1;
  if (key == QLatin1String("Amplify")) {
    // Starts as not cancelled here, so the dialog has to set the flag to stop the effect. The
    // noise branch starts the other way round.
    bDialogCancelled = false;
    if (!Applied(*this, ui::Load<frmAmplifier>())) return;
    // Type 0 runs the compressor and 1 the expander; any other value ends the command before the
    // window is disabled.
    if (lAmpType != 0 && lAmpType != 1) return;
    BusyPointer busy(this);
    if (lAmpType == 0)
      result = fx.Compressor(F(lThreshold), F(lAmpRate), F(lRMSTime));
    else
      result = fx.Expander(F(lThreshold), F(lAmpRate), F(lRMSTime));
  } else if (key == QLatin1String("AudioEnvelope")) {
    // No effect is called here after the dialog, so result keeps its -1. The next two branches
    // work the same way.
    ui::ShowModal(&ui::Load<frmEnvelope>(), this);
  } else if (key == QLatin1String("Chorus")) {
    ui::ShowModal(&ui::Load<frmChorus>(), this);
  } else if (key == QLatin1String("Trim")) {
    ui::ShowModal(&ui::Load<frmTrim>(), this);
  } else if (key == QLatin1String("AddNoise")) {
    bDialogCancelled = true;
    lNoiseType = 1;
    lNoiseLevel = -30;
    if (!Applied(*this, ui::Load<frmNoise>())) return;
    // Declared after the dialog has closed, so the hourglass covers only the effect. It is
    // released at the end of the branch.
    BusyPointer busy(this);
    result = fx.AddNoise(F(lNoiseLevel), lNoiseType);
  } else if (key == QLatin1String("Pitch")) {
    lPitchPercent = 100;
    bDialogCancelled = false;
    if (!Applied(*this, ui::Load<frmPitch>())) return;
    BusyPointer busy(this);
    result = fx.PitchShift(F(lPitchPercent));
  } else if (key == QLatin1String("Reverse")) {
    BusyPointer busy(this);
    result = fx.Reverse();
  } else if (key == QLatin1String("Resample")) {
    ui::IEditorData* data = AudioEditor1->Data();
    // Remembered before the dialog opens, because it decides twice later on: whether to select
    // everything, and whether to take that selection away again.
    const bool hadSelection = data->Selected();
    lResamplePercent = 100;
    ui::ShowModal(&ui::Load<frmResample>(), this);
    repaint();
    // 100 percent would leave the audio as it is, so the effect is not run at all.
    if (lResamplePercent == 100 || bDialogCancelled) return;
    if (!hadSelection) {
      // Without a selection the whole recording is resampled, by selecting it for the duration of
      // the call.
      data->SetSelected(true);
      data->SetSelectionStart(0);
      data->SetSelectionEnd(data->TotalSamples());
    }
    BusyPointer busy(this);
    result = fx.Resample(F(lResamplePercent));
    // Only a selection made here is removed, whether the effect succeeded or not; the user's own
    // is left to the editor.
    if (!hadSelection) data->SetSelected(false);
  }
  if (result == 0) bModified = true;
}

int32_t frmMain::ApplyFFTFilter() {
  frmFFTFilter* d = ui::Loaded<frmFFTFilter>();
  if (!d) return ui::kEditorFailed;
  // The point count is set before the values are read, so the curve is taken at the size chosen in
  // nFFTPoints.
  d->AudioTransformDisplay->SetPointCount(nFFTPoints);
  sngFFTGains = d->AudioTransformDisplay->Values();
  // Converted in place: the display works in decibels and the filter is given linear gains. Each
  // call reads fresh values first, so the conversion is not applied twice to the same numbers.
  DbToLinear(sngFFTGains);
  return AudioEditor1->Effects()->FftFilter(sngFFTGains);
}

void frmMain::ApplyGraphicEqualizer() {
  ui::IEditorData* data = AudioEditor1->Data();
  if (data->TotalSamples() == 0 || !data->Selected()) return;
  // Starts flat. If the control is not an Equalizer2, the gains stay 0 and the function returns
  // below without running anything.
  std::vector<float> gains(12, 0.0f);
  bool any = false;
  if (auto* eq = qobject_cast<ui::Equalizer2*>(GraphicEqualizer))
    for (int i = 0; i < 12; ++i) {
      // The control counts its bands from 1, so band 1 goes into gains[0] and band 12 into
      // gains[11].
      gains[i] = eq->Band(i + 1);
      any = any || gains[i] != 0.0f;
    }
  // With all bands at 0 dB there is nothing to change, so no pass over the audio is made.
  if (!any) return;
  const auto& centres = audio::effects::kEqualizerCentresHz;
  // Gains and frequencies are matched by index, so the centres must be in the same order as the
  // bands.
  std::vector<float> frequencies(centres.begin(), centres.end());
  QAction* shown = tbSound->Buttons(QStringLiteral("Equalizer"));
  // The equalizer is applied only while its button on the sound toolbar is checked.
  if (!shown || !shown->isChecked()) return;
  int32_t result = 0;
  {
    BusyPointer busy(this);
    result = AudioEditor1->Effects()->Equalizer(gains, frequencies);
    // Events are processed while the window is still disabled, so clicks made during the effect do
    // not start another command once it ends.
    QApplication::processEvents();
    ShowFileStatus();
    QApplication::processEvents();
  }
  if (result == 0) bModified = true;
}

// ---- One-click menus ----

void frmMain::mnuAmplify_Click() {
  // The one-click commands run with fixed values and show no dialog. This one and the next make
  // the same call with 120 and 80.
  OneClick(*this, true, [](IEditorEffects& fx, double) { return fx.Amplify(120); });
}
void frmMain::mnuDecreaseAmp_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Amplify(80); });
}
void frmMain::mnuFadeIn_Click() {
  // The same Fade call as the toolbar's FadeIn, with that dialog's presets as fixed values.
  OneClick(*this, true, [](IEditorEffects& fx, double) { return fx.Fade(0, 100); });
}
void frmMain::mnuFadeOut_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Fade(100, 0); });
}
void frmMain::mnuNormalize_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Normalize(90, true); });
}
void frmMain::mnuInvert_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Invert(); });
}
void frmMain::mnuFlanger_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Flanger(50, 30, 10, 50, 5, 0); });
}
void frmMain::mnuDelay_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Delay(120, 50, 10); });
}
void frmMain::mnuVibrato_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.Vibrato(25, 3, 0); });
}
void frmMain::mnuStretch_Click() {
  // Stretch and Shrink are one engine call with different figures, 80 here and 120 below.
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.ChangeSpeed(80); });
}
void frmMain::mnuShrink_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double) { return fx.ChangeSpeed(120); });
}
void frmMain::mnuBandPass_Click() {
  // The filter frequencies are fractions of the sample rate, so they stay below half the rate for
  // any recording. At 44100 Hz this is 220.5 Hz, and the low-pass below gets 441 Hz.
  OneClick(*this, false, [](IEditorEffects& fx, double rate) { return fx.BandPass(F(rate / 200), 100); });
}
void frmMain::mnuLowPass_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double rate) { return fx.LowPass(F(rate / 100), 50); });
}
void frmMain::mnuHighPass_Click() {
  // At 44100 Hz this is 882 Hz; the high shelf uses the same fraction.
  OneClick(*this, false, [](IEditorEffects& fx, double rate) { return fx.HighPass(F(rate / 50), 100); });
}
void frmMain::mnuLowShelf_Click() {
  // At 44100 Hz this is 110.25 Hz, the lowest of the five.
  OneClick(*this, false, [](IEditorEffects& fx, double rate) { return fx.LowShelf(F(rate / 400), -10, 100); });
}
void frmMain::mnuHighShelf_Click() {
  OneClick(*this, false, [](IEditorEffects& fx, double rate) { return fx.HighShelf(F(rate / 50), -10, 100); });
}
