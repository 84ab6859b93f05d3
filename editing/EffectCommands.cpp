#include "editing/EffectCommands.h"

#include <QAction>
#include <QApplication>
#include <functional>

#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "editing/SelfApplyingDialogs.h"
#include "editing/frmFFTFilter.h"
#include "platform/os/MousePointer.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/AudioTransformDisplay2.h"
#include "platform/ui/Equalizer2.h"
#include "app/modGlobals.h"
#include "app/modShared.h"

namespace {

using ui::IEditorEffects;

// Busy state of the effects toolbar: window disabled, hourglass.
struct InputDisabled {
  InputDisabled() { EnableUserInput(false); }
  ~InputDisabled() { EnableUserInput(true); }
};

// Busy state of the pro-tools toolbar and the equalizer: arrow and hourglass, then the
// window disabled; afterwards the default pointer and the window enabled.
struct BusyPointer {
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

double Rate(app::FrameServices& f) { return f.Editor()->FileInfo()->SampleRate(); }
int32_t Total(app::FrameServices& f) { return f.Editor()->Data()->TotalSamples(); }
float F(double v) { return static_cast<float>(v); }

// Shows a loaded dialog modally over the main window; true when it was applied.
bool Applied(QWidget* owner, QWidget& dialog) {
  ui::ShowModal(&dialog, owner);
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
  bool (*ask)(QWidget* owner);
  int32_t (*call)(EffectCommands& c, IEditorEffects& fx);
};

// The keys of the effects toolbar that the tool box cannot queue; the others are in the
// effect table.
const ToolRow kToolRows[] = {
    {"Silence", nullptr, [](EffectCommands&, IEditorEffects& fx) { return fx.Silence(); }},
    {"FadeIn",
     [](QWidget* owner) {
       lFadeFrom = 0;
       lFadeTo = 100;
       auto& d = ui::Load<frmFadeIn>();
       Preset(d, "sldFrom", lFadeFrom);
       Preset(d, "sldTo", lFadeTo);
       return Applied(owner, d);
     },
     [](EffectCommands&, IEditorEffects& fx) { return fx.Fade(F(lFadeFrom), F(lFadeTo)); }},
    {"FadeOut",
     [](QWidget* owner) {
       lFadeFrom = 100;
       lFadeTo = 0;
       auto& d = ui::Load<frmFadeOut>();
       Preset(d, "sldFrom", lFadeFrom);
       Preset(d, "sldTo", lFadeTo);
       return Applied(owner, d);
     },
     [](EffectCommands&, IEditorEffects& fx) { return fx.Fade(F(lFadeFrom), F(lFadeTo)); }},
    {"FastFourier", [](QWidget* owner) { return Applied(owner, ui::Load<frmFFTFilter>()); },
     [](EffectCommands& c, IEditorEffects&) {
       const int32_t r = c.ApplyFFTFilter();
       ui::Unload<frmFFTFilter>();
       return r;
     }},
    {"InsSilence",
     [](QWidget* owner) {
       lSilenceLength = 343;
       auto& d = ui::Load<frmSilence>();
       d.setWindowTitle(QStringLiteral("Insert Silence"));
       d.pnlInsSilence->setVisible(true);
       return Applied(owner, d);
     },
     [](EffectCommands&, IEditorEffects& fx) { return fx.InsertSilence(lSilenceLength); }},
};

// ---- One-click menus ----

void OneClick(app::FrameServices& f, bool emptyTestFirst,
              const std::function<int32_t(IEditorEffects&, double rate)>& call) {
  if (emptyTestFirst && Total(f) == 0) return;
  f.StopTransport();
  if (Total(f) == 0) return;
  if (call(*f.Editor()->Effects(), Rate(f)) == 0) bModified = true;
}

}  // namespace

EffectCommands::EffectCommands(app::FrameServices& frame, const EffectWidgets& widgets) : frame_(frame), w_(widgets) {}

void EffectCommands::tbTools_ButtonClick(QAction* Button) {
  if (Total(frame_) == 0) return;
  frame_.StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  if (const EffectKey* k = FindEffectKey(key)) {
    if (k->ask && !k->ask(frame_.Window(), Rate(frame_))) return;
    int32_t result = 0;
    {
      InputDisabled busy;
      result = RunOperation(*FindOperation(QString::fromLatin1(k->operation)), *frame_.Editor()->Effects(),
                            k->values(Rate(frame_)));
    }
    if (result == 0) bModified = true;
    frame_.ShowFileStatus();
    return;
  }
  const ToolRow* row = nullptr;
  for (const ToolRow& r : kToolRows)
    if (key == QLatin1String(r.key)) row = &r;
  if (row) {
    if (row->ask && !row->ask(frame_.Window())) return;
    int32_t result = 0;
    {
      InputDisabled busy;
      result = row->call(*this, *frame_.Editor()->Effects());
    }
    if (result == 0) bModified = true;
  }
  frame_.ShowFileStatus();
}

void EffectCommands::tbProTools_ButtonClick(QAction* Button) {
  if (Total(frame_) == 0) return;
  frame_.StopTransport();
  const QString key = KeyedToolBar::Key(Button);
  IEditorEffects& fx = *frame_.Editor()->Effects();
  int32_t result = -1;
  if (key == QLatin1String("Amplify")) {
    bDialogCancelled = false;
    if (!Applied(frame_.Window(), ui::Load<frmAmplifier>())) return;
    if (lAmpType != 0 && lAmpType != 1) return;
    BusyPointer busy(frame_.Window());
    if (lAmpType == 0)
      result = fx.Compressor(F(lThreshold), F(lAmpRate), F(lRMSTime));
    else
      result = fx.Expander(F(lThreshold), F(lAmpRate), F(lRMSTime));
  } else if (key == QLatin1String("AudioEnvelope")) {
    ui::ShowModal(&ui::Load<frmEnvelope>(), frame_.Window());
  } else if (key == QLatin1String("Chorus")) {
    ui::ShowModal(&ui::Load<frmChorus>(), frame_.Window());
  } else if (key == QLatin1String("Trim")) {
    ui::ShowModal(&ui::Load<frmTrim>(), frame_.Window());
  } else if (key == QLatin1String("AddNoise")) {
    bDialogCancelled = true;
    lNoiseType = 1;
    lNoiseLevel = -30;
    if (!Applied(frame_.Window(), ui::Load<frmNoise>())) return;
    BusyPointer busy(frame_.Window());
    result = fx.AddNoise(F(lNoiseLevel), lNoiseType);
  } else if (key == QLatin1String("Pitch")) {
    lPitchPercent = 100;
    bDialogCancelled = false;
    if (!Applied(frame_.Window(), ui::Load<frmPitch>())) return;
    BusyPointer busy(frame_.Window());
    result = fx.PitchShift(F(lPitchPercent));
  } else if (key == QLatin1String("Reverse")) {
    BusyPointer busy(frame_.Window());
    result = fx.Reverse();
  } else if (key == QLatin1String("Resample")) {
    ui::IEditorData* data = frame_.Editor()->Data();
    const bool hadSelection = data->Selected();
    lResamplePercent = 100;
    ui::ShowModal(&ui::Load<frmResample>(), frame_.Window());
    frame_.Window()->repaint();
    if (lResamplePercent == 100 || bDialogCancelled) return;
    if (!hadSelection) {
      data->SetSelected(true);
      data->SetSelectionStart(0);
      data->SetSelectionEnd(data->TotalSamples());
    }
    BusyPointer busy(frame_.Window());
    result = fx.Resample(F(lResamplePercent));
    if (!hadSelection) data->SetSelected(false);
  }
  if (result == 0) bModified = true;
}

int32_t EffectCommands::ApplyFFTFilter() {
  frmFFTFilter* d = ui::Loaded<frmFFTFilter>();
  if (!d) return ui::kEditorFailed;
  d->AudioTransformDisplay->SetPointCount(*w_.nFFTPoints);
  sngFFTGains = d->AudioTransformDisplay->Values();
  DbToLinear(sngFFTGains);
  return frame_.Editor()->Effects()->FftFilter(sngFFTGains);
}

void EffectCommands::ApplyGraphicEqualizer() {
  ui::IEditorData* data = frame_.Editor()->Data();
  if (data->TotalSamples() == 0 || !data->Selected()) return;
  static const float kCentres[12] = {31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000};
  std::vector<float> gains(12, 0.0f);
  bool any = false;
  if (auto* eq = qobject_cast<ui::Equalizer2*>(w_.GraphicEqualizer))
    for (int i = 0; i < 12; ++i) {
      gains[i] = eq->Band(i + 1);
      any = any || gains[i] != 0.0f;
    }
  if (!any) return;
  std::vector<float> frequencies(kCentres, kCentres + 12);
  QAction* shown = w_.tbSound->Buttons(QStringLiteral("Equalizer"));
  if (!shown || !shown->isChecked()) return;
  int32_t result = 0;
  {
    BusyPointer busy(frame_.Window());
    result = frame_.Editor()->Effects()->Equalizer(gains, frequencies);
    QApplication::processEvents();
    frame_.ShowFileStatus();
    QApplication::processEvents();
  }
  if (result == 0) bModified = true;
}

// ---- One-click menus ----

void EffectCommands::mnuAmplify_Click() {
  OneClick(frame_, true, [](IEditorEffects& fx, double) { return fx.Amplify(120); });
}
void EffectCommands::mnuDecreaseAmp_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Amplify(80); });
}
void EffectCommands::mnuFadeIn_Click() {
  OneClick(frame_, true, [](IEditorEffects& fx, double) { return fx.Fade(0, 100); });
}
void EffectCommands::mnuFadeOut_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Fade(100, 0); });
}
void EffectCommands::mnuNormalize_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Normalize(90, true); });
}
void EffectCommands::mnuInvert_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Invert(); });
}
void EffectCommands::mnuFlanger_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Flanger(50, 30, 10, 50, 5, 0); });
}
void EffectCommands::mnuDelay_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Delay(120, 50, 10); });
}
void EffectCommands::mnuVibrato_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.Vibrato(25, 3, 0); });
}
void EffectCommands::mnuStretch_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.ChangeSpeed(80); });
}
void EffectCommands::mnuShrink_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double) { return fx.ChangeSpeed(120); });
}
void EffectCommands::mnuBandPass_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double rate) { return fx.BandPass(F(rate / 200), 100); });
}
void EffectCommands::mnuLowPass_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double rate) { return fx.LowPass(F(rate / 100), 50); });
}
void EffectCommands::mnuHighPass_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double rate) { return fx.HighPass(F(rate / 50), 100); });
}
void EffectCommands::mnuLowShelf_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double rate) { return fx.LowShelf(F(rate / 400), -10, 100); });
}
void EffectCommands::mnuHighShelf_Click() {
  OneClick(frame_, false, [](IEditorEffects& fx, double rate) { return fx.HighShelf(F(rate / 50), -10, 100); });
}
