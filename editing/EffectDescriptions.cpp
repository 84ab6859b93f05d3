// One description per effect and filter: its key, its operation, its parameter dialog with
// each parameter's slider, variable and operation parameter, its presets (EffectTable.h).
#include <QLabel>
#include <cmath>

#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "editing/SelfApplyingDialogs.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/ui/Forms.h"
#include "app/modGlobals.h"

namespace {

using L = EffectLayout;
using Values = std::vector<double>;

template <class Dialog>
EffectDialog& Load() {
  return ui::Load<Dialog>();
}

// ---- Openers' extra steps ----

// The sample rate in whole hertz beside the frequency slider of the band-pass and high-pass
// dialogs.
void ShowRate(EffectDialog& d, double rate) {
  d.Label(QStringLiteral("Label2"))->setText(QString::number(static_cast<int64_t>(rate)));
}

// The band-pass read-out starts as the band the preset gives: rate / position, to the nearest
// whole number.
void ShowBand(EffectDialog& d, double rate) {
  ShowRate(d, rate);
  const double band = std::nearbyint(rate / d.Position(QStringLiteral("sldFrequencyPercent")));
  d.Label(QStringLiteral("lblFrequencyPercent"))->setText(QString::number(band, 'f', 0));
}

// ---- From the variables to the operation's values ----

// The filters' frequency: the sample rate divided by the variable, or a hundredth of the rate
// plus the variable (then the steepness is the variable plus 100).
void RateOver(Values& v, double rate) { v[0] = rate / v[0]; }
void RatePlus(Values& v, double rate) { v[0] += rate / 100; }
void RatePlusSteeper(Values& v, double rate) {
  RatePlus(v, rate);
  v[1] += 100;
}

// ---- Dialog tables shared by two keys ----

std::vector<EffectSlider> ShelfSliders() {
  return {{"sldFrequency", "Frequency %", 100, 400, 100, "lblFrequency", "100 %", Suffix(" %"), nullptr, "Frequency",
           "100", 100, &lShelfFrequency, 0},
          {"sldGain", "db Gain", -20, 15, -10, "lbdbGain", "-10 db", Suffix(" db"), nullptr, "Gain", "-10", -10,
           &lShelfGain, 1},
          {"sldSteepness", "Steepness", 50, 200, 100, "lblSteepness", "100", Plain(), nullptr, "Steepness", "100", 100,
           &lSteepness, 2}};
}

std::vector<EffectDescription> Build() {
  return {
      // ---- The effects toolbar ----
      {.key = "Invert", .operation = "Invert"},
      {.key = "Silence", .operation = "Silence"},
      // Its variable follows each move of the slider (frmVolume).
      {.key = "Volume",
       .operation = "Amplify",
       .load = Load<frmVolume>,
       .dialog = {"Volume", 4725, 2520, nullptr, false, false, L::Rows,
                  {{"sldrVol", nullptr, 1, 200, 100, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 100,
                    &lVolumePercent, 0}}},
       .presets = {{&lVolumePercent, 100}}},
      {.key = "FadeIn",
       .operation = "Fade",
       .load = Load<frmFadeIn>,
       .dialog = {"Fade In Effect", 3690, 3000, "FadeIn", true, true, L::Rows,
                  {{"sldFrom", "From %", 1, 49, 1, "Label3(0)", "1", Suffix(" %"), nullptr, "From", "1", 1, &lFadeFrom,
                    0},
                   {"sldTo", "To %", 50, 100, 100, "Label3(1)", "100", Suffix(" %"), nullptr, "To", "100", 100,
                    &lFadeTo, 1}}},
       .presets = {{&lFadeFrom, 0, true}, {&lFadeTo, 100, true}}},
      {.key = "FadeOut",
       .operation = "Fade",
       .load = Load<frmFadeOut>,
       .dialog = {"Fade Out Effect", 3780, 3000, "FadeOut", true, true, L::Rows,
                  {{"sldFrom", "From %", 50, 100, 100, "Label3(0)", "100", Plain(), nullptr, "From", "100", 100,
                    &lFadeFrom, 0},
                   {"sldTo", "To %", 1, 49, 1, "Label3(1)", "0", Plain(), nullptr, "To", "1", 1, &lFadeTo, 1}}},
       .presets = {{&lFadeFrom, 100, true}, {&lFadeTo, 0, true}}},
      // The leveling check box is the dialog's own (frmNormalize).
      {.key = "Normalize",
       .operation = "Normalize",
       .load = Load<frmNormalize>,
       .dialog = {"Normalize", 3720, 2940, "Normalize", true, false, L::Stacked,
                  {{"sldFrom", "Normalization coefficient %", 1, 100, 80, "Label3(0)", "80 %", Suffix(" %"), nullptr,
                    "Norm", "80", 80, &lNormalizePercent, 0}}},
       .presets = {{&lNormalizePercent, 80}},
       .convert = [](Values& v, double) { v[1] = bLeveling ? 1 : 0; }},
      {.key = "Flanger",
       .operation = "Flanger",
       .load = Load<frmFlanger>,
       .dialog = {"Flanger Effect", 4740, 5160, "Flanger", true, true, L::Rows,
                  {{"sldDelayRate", "Delay Rate", 0, 20, 10, "lblDelayRate", "10 ms", Suffix(" ms"), nullptr,
                    "DelayRate", "10", 10, &lDelayRate, 0},
                   {"sldMixDepth", "Mix Depth", 0, 100, 30, "lblMixDepth", "30 %", Suffix(" %"), nullptr, "MixDepth",
                    "30", 30, &lMixDepth, 1},
                   {"sldFeedbackGain", "Feedback Gain", 0, 100, 10, "lblFeedbackGain", "10 %", Suffix(" %"), nullptr,
                    "FeedbackGain", "10", 10, &lFeedbackGain, 2},
                   {"sldSweepDepth", "Sweep Depth", 0, 100, 50, "lblSweepDepth", "50 %", Suffix(" %"), nullptr,
                    "SweepDepth", "50", 50, &lSweepDepth, 3},
                   {"sldSweepRate", "Sweep Rate", 0, 100, 5, "lblSweepRate", "5 %", Suffix(" %"), nullptr, "SweepRate",
                    "5", 5, &lSweepRate, 4},
                   {"sldSweepPhase", "Sweep Phase", 0, 360, 0, "lblSweepPhase", "0 rad", PhaseReadout(), nullptr,
                    "SweepPhase", "0", 0, &lSweepPhase, 5, &PhaseOf}}},
       .presets = {{&lDelayRate, 50, true},
                   {&lMixDepth, 30, true},
                   {&lFeedbackGain, 10, true},
                   {&lSweepDepth, 50, true},
                   {&lSweepRate, 5, true},
                   {&lSweepPhase, 0, true}}},
      {.key = "Vibrato",
       .operation = "Vibrato",
       .load = Load<frmVibrato>,
       .dialog = {"Vibrato", 7335, 2610, "Vibrato", true, false, L::Groups,
                  {{"sldSweepDepth", "Sweep Depth", 1, 100, 40, "lblSweepDepth", "40 %", Suffix(" %"), nullptr,
                    "Depth", "40", 40, &lSweepDepth, 0},
                   {"sldSweepFrequency", "Sweep Frequency", 1, 20, 3, "lblSweepFrequency", "3 Hz", Suffix(" Hz"),
                    nullptr, "Frequency", "3", 3, &lSweepFrequency, 1},
                   {"sldSweepPhase", "Sweep Phase", 1, 360, 1, "lblSweepPhase", "1 rad", PhaseReadout(), nullptr,
                    "Phase", "1", 1, &lSweepPhase, 2, &PhaseOf}}},
       .presets = {{&lSweepDepth, 25}, {&lSweepFrequency, 3}, {&lSweepPhase, 0}}},
      {.key = "Delay",
       .operation = "Delay",
       .load = Load<frmDelay>,
       .dialog = {"Delay Effect", 7830, 2640, "Delay", true, true, L::Groups,
                  {{"sldDelayTime", "Delay Time", 100, 500, 120, "lblDelayTime", "120 ms", Suffix(" ms"), nullptr,
                    "DelayTime", "120", 120, &lDelayTime, 0},
                   {"sldMixDepth", "Mix Depth", 20, 80, 50, "lblMixDepth", "50", Plain(), nullptr, "MixDepth", "50", 50,
                    &lMixDepth, 1},
                   {"sldFeedbackGain", "Feedback Gain", 1, 90, 90, "lblFeedbackGain", "10 %", Suffix(" %"), nullptr,
                    "FeedbackGain", "90", 90, &lFeedbackGain, 2}}},
       .presets = {{&lDelayTime, 120, true}, {&lMixDepth, 50, true}, {&lFeedbackGain, 10, true}}},
      {.key = "Notch",
       .operation = "Notch Filter",
       .load = Load<frmNotch>,
       .dialog = {"Notch", 4770, 3495, "Notch", true, false, L::Groups,
                  {{"sldFrequencyPercent", "Frequency", 1, 100, 85, "lblFrequencyPercent", "85 %", Suffix(" %"),
                    nullptr, "FrequencyPercent", "85", 85, &lFrequencyPercent, 0},
                   {"sldSteepness", "Steepness", 50, 200, 50, "lblSteepness", "10", Plain(), nullptr, "Steepness",
                    "50", 50, &lSteepness, 1}}},
       .presets = {{&lFrequencyPercent, 85}, {&lSteepness, 10}},
       .convert = RatePlusSteeper},
      {.key = "BandPass",
       .operation = "Band Pass Filter",
       .load = Load<frmBandPass>,
       .dialog = {"Band Pass Filter", 5475, 3405, "BandPass", true, false, L::Groups,
                  {{"sldFrequencyPercent", "Bandpass Frequency", 100, 400, 200, "lblFrequencyPercent", "100", nullptr,
                    nullptr, "FrequencyPercent", "100", 100, &lFrequencyPercent, 0},
                   {"sldSteepness", "Steepness", 50, 200, 100, "lblSteepness", "100", Plain(), nullptr, "Steepness",
                    "100", 100, &lSteepness, 1}}},
       .presets = {{&lSteepness, 100, true}, {&lFrequencyPercent, 200, true}},
       .prepare = ShowBand,
       .convert = RateOver},
      {.key = "HiPass",
       .operation = "High Pass Filter",
       .load = Load<frmHighPass>,
       .dialog = {"High Pass Filter", 5505, 3735, "HighPass", true, true, L::Groups,
                  {{"sldFrequencyPercent", "Frequency", 50, 400, 50, "lblFrequencyPercent", "50 %", Suffix(" %"),
                    nullptr, "FrequencyPercent", "50", 50, &lFrequencyPercent, 0},
                   {"sldSteepness", "Steepness", 50, 200, 100, "lblSteepness", "100", Plain(), nullptr, "Steepness",
                    "100", 100, &lSteepness, 1}}},
       .presets = {{&lSteepness, 100, true}, {&lFrequencyPercent, 50, true}},
       .prepare = ShowRate,
       .convert = RateOver},
      {.key = "LowPass",
       .operation = "Low Pass Filter",
       .load = Load<frmLowPass>,
       .dialog = {"Low Pass Filter", 4740, 3570, "LowPass", true, true, L::Groups,
                  {{"sldFrequencyPercent", "Frequency", 1, 100, 85, "lblFrequencyPercent", "85 %", Suffix(" %"),
                    nullptr, "FrequencyPercent", "50", 85, &lFrequencyPercent, 0},
                   {"sldSteepness", "Steepness", 50, 200, 50, "lblSteepness", "10", Tenths(), nullptr, "Steepness",
                    "100", 50, &lSteepness, 1}}},
       .presets = {{&lSteepness, 50}, {&lFrequencyPercent, 50}},
       .convert = RatePlusSteeper},
      {.key = "LowShelf",
       .operation = "Low Shelf Filter",
       .load = Load<frmLowShelf>,
       .dialog = {"Low Shelf Filter", 6495, 3195, "LowShelf", true, true, L::Groups, ShelfSliders()},
       .presets = {{&lShelfGain, 0}, {&lSteepness, 100}, {&lShelfFrequency, 100}},
       .convert = RatePlus},
      {.key = "HighShelf",
       .operation = "High Shelf Filter",
       .load = Load<frmHighShelf>,
       .dialog = {"High Shelf Filter", 6600, 3150, "HighShelf", true, true, L::Groups, ShelfSliders()},
       .presets = {{&lSteepness, 100, true}, {&lShelfGain, -10, true}, {&lShelfFrequency, 100}},
       .convert = RateOver},
      // The slider's panel shows only when the opener makes it visible.
      {.key = "InsSilence",
       .operation = "Insert Silence",
       .load = Load<frmSilence>,
       .dialog = {"Insert Silence", 4560, 2730, "Silence", true, false, L::Rows,
                  {{"sldlMilliSec", nullptr, 1, 10000, 343, "lbllMilliSec", "343 ms",
                    [](int v) { return SilenceLengthText(v); }, nullptr, "MS", "343", 343, &lSilenceLength, 0, nullptr,
                    0}}},
       .presets = {{&lSilenceLength, 343}},
       .prepare =
           [](EffectDialog& d, double) {
             d.setWindowTitle(QStringLiteral("Insert Silence"));
             static_cast<frmSilence&>(d).pnlInsSilence->setVisible(true);
           }},

      // ---- The pro-tools toolbar ----
      // Page 0 the compressor's panel, page 1 the expander's; both fill the same variables.
      {.key = "Amplify",
       .operation = "Compressor",
       .load = Load<frmAmplifier>,
       .dialog = {"Amplifier", 4815, 3885, nullptr, true, false, L::Rows,
                  {{"slddbThreshold", "dB Threshold", -92, 0, -40, nullptr, nullptr, nullptr, "Compressor",
                    "dbThreshold", "-40", -40, &lThreshold, 0, nullptr, 0},
                   {"sldCompressionRate", "Compression Rate", 1, 100, 4, nullptr, nullptr, nullptr, "Compressor",
                    "CompressionRate", "50", 50, &lAmpRate, 1, nullptr, 0},
                   {"sldRMSTime", "RMS Time", 1, 100, 100, nullptr, nullptr, nullptr, "Compressor", "RMSTime", "100",
                    100, &lRMSTime, 2, nullptr, 0},
                   {"sldExpdbThreshold", "dB Threshold", -92, 0, -10, nullptr, nullptr, nullptr, "Expander",
                    "dbThreshold", "-10", -50, &lThreshold, 0, nullptr, 1},
                   {"sldExpansionRate", "Expansion Rate", 1, 100, 50, nullptr, nullptr, nullptr, "Expander",
                    "ExpansionsRate", "50", 4, &lAmpRate, 1, nullptr, 1},
                   {"sldExpRMSTime", "RMS Time", 1, 100, 100, nullptr, nullptr, nullptr, "Expander", "RMSTime", "100",
                    100, &lRMSTime, 2, nullptr, 1}}},
       .operation2 = "Expander"},
      // The chorus and trim dialogs run their operation themselves, with the sliders'
      // positions (frmChorus, frmTrim); the trim's side is its option buttons'.
      {.key = "Chorus",
       .operation = "Chorus",
       .load = Load<frmChorus>,
       .dialog = {"Chorus", 3780, 4560, "Chorus", true, false, L::Rows,
                  {{"sldChorusDelayRate", "Delay Rate", 0, 20, 10, nullptr, nullptr, nullptr, nullptr,
                    "ChorusDelayRate", "10", 10, nullptr, 0, &ChorusDelayRate},
                   {"sldMixDepth", "Mix Depth", 0, 100, 40, nullptr, nullptr, nullptr, nullptr, "MixDepth", "40", 40,
                    nullptr, 1},
                   {"sldFeedBackGain", "Feedback Gain", 0, 100, 2, nullptr, nullptr, nullptr, nullptr, "FeedBackGain",
                    "2", 2, nullptr, 2},
                   {"sldSweepDepth", "Sweep Depth", 0, 100, 100, nullptr, nullptr, nullptr, nullptr, "SweepDepth",
                    "100", 100, nullptr, 3},
                   {"sldSweepRate", "Sweep Rate", 0, 100, 100, nullptr, nullptr, nullptr, nullptr, "SweepRate", "100",
                    100, nullptr, 4},
                   {"sldSweepPhase", "Sweep Phase", 0, 360, 180, nullptr, nullptr, nullptr, nullptr, "SweepPhase",
                    "180", 180, nullptr, 5}}}},
      // The noise type's option buttons are the dialog's own (frmNoise).
      {.key = "AddNoise",
       .operation = "Add Noise",
       .load = Load<frmNoise>,
       .dialog = {"Add Noise", 3840, 2325, "Noise", true, false, L::Stacked,
                  {{"sldNoise", "Amplitude", -92, 0, -30, nullptr, nullptr, nullptr, nullptr, "NoiseLevel", "-30", -30,
                    &lNoiseLevel, 0}}},
       .presets = {{&lNoiseType, 1}, {&lNoiseLevel, -30}},
       .convert = [](Values& v, double) { v[1] = lNoiseType; }},
      {.key = "Pitch",
       .operation = "Pitch Shift",
       .load = Load<frmPitch>,
       .dialog = {"Pitch", 3795, 3000, "Pitch", true, false, L::Stacked,
                  {{"sldPitch", "Pitch", 1, 200, 100, "lblPitch", "100", Plain(), nullptr, "Pitch", "100", 100,
                    &lPitchPercent, 0}}},
       .presets = {{&lPitchPercent, 100}}},
      {.key = "Trim",
       .operation = "Trim",
       .load = Load<frmTrim>,
       .dialog = {"Trim", 4815, 3015, "Trim", true, false, L::Rows,
                  {{"sldAmplitude", "Amplitude ", -92, 0, -20, nullptr, nullptr, nullptr, nullptr, "Amplitude", "-20",
                    -20, nullptr, 0},
                   {"sldFadeTime", "Fade Time", 1, 1000, 100, nullptr, nullptr, nullptr, nullptr, "FadeTime", "100", 100,
                    nullptr, 1}}}},
      {.key = "Resample",
       .operation = "Resample",
       .load = Load<frmResample>,
       .dialog = {"Resample", 3615, 2340, nullptr, false, false, L::Stacked,
                  {{"sldRate", "Sample Rate", 1, 200, 100, "lblate", "100", Plain(), nullptr, nullptr, nullptr, 100,
                    &lResamplePercent, 0}}},
       .presets = {{&lResamplePercent, 100}}},

      // ---- The edit toolbar ----
      {.key = "RemoveSilence",
       .operation = "Remove Silence",
       .load = Load<frmRemoveSilence>,
       .dialog = {"Remove Silence", 4440, 5370, "RemoveSilence", true, false, L::Stacked,
                  {{"sldDBThreshold", "Threshold", -92, 0, -20, "lblDBThreshold", "-20 dB", Suffix(" dB"), nullptr,
                    "Threshold", "-40", -20, &lThreshold, 0},
                   {"sldAttackTime", "Attack Time", 1, 200, 1, "lblAttackTime", "1 ms", Suffix(" ms"), nullptr,
                    "Attack", "1", 1, &lAttackTime, 1},
                   {"sldReleaseTime", "Release Time", 10, 150, 10, "lblReleaseTime", "10 ms", Suffix(" ms"), nullptr,
                    "Release", "10", 10, &lReleaseTime, 2}}},
       .presets = {{&lThreshold, -20}, {&lAttackTime, 1}, {&lReleaseTime, 10}}},
      // The shares of a mix paste: no effect runs on them here.
      {.key = "Mix",
       .operation = nullptr,
       .load = Load<frmMix>,
       .dialog = {"Mix", 4590, 2835, "Mix", true, false, L::Stacked,
                  {{"sldMixPercent", nullptr, 1, 100, 50, "lblSelected", "50 %", Plain(), nullptr, "MixPercent", "50",
                    50, &lMixSelectionPercent}}},
       .presets = {{&lMixSelectionPercent, 50}, {&lMixSecondaryPercent, 50}}},
  };
}

const EffectOperation* OperationNamed(const char* name) {
  return name ? FindAnyOperation(QString::fromLatin1(name)) : nullptr;
}

}  // namespace

const std::vector<EffectDescription>& EffectDescriptions() {
  static const std::vector<EffectDescription> all = Build();
  return all;
}

const EffectDescription* FindEffectKey(const QString& key) {
  for (const EffectDescription& e : EffectDescriptions())
    if (key == QLatin1String(e.key)) return &e;
  return nullptr;
}

const EffectDialogSpec& DialogOf(const char* key) {
  const EffectDescription* e = FindEffectKey(QString::fromLatin1(key));
  if (!e) qFatal("No effect is described under the key %s", key);
  return e->dialog;
}

bool AskEffect(const EffectDescription& effect, QWidget* owner, double rate) {
  EffectDialog& d = effect.load();
  for (const EffectPreset& p : effect.presets) {
    *p.variable = p.value;
    if (!p.slider) continue;
    for (const EffectSlider& s : effect.dialog.sliders) {
      if (s.target != p.variable) continue;
      const QString name = QString::fromLatin1(s.name);
      d.SetSlider(name, p.value);
      // A preset beyond the slider's range leaves the slider at its end, and Apply hands on
      // that position: the read-out shows it rather than the design text.
      if (d.Position(name) != p.value) d.ShowPosition(name);
    }
  }
  if (effect.prepare) effect.prepare(d, rate);
  ui::ShowModal(&d, owner);
  return !bDialogCancelled;
}

std::vector<double> EffectValues(const EffectDescription& effect, double rate) {
  const EffectOperation* op = OperationNamed(effect.operation);
  Values v(op ? op->Params() : 0, 0.0);
  for (const EffectSlider& s : effect.dialog.sliders)
    if (s.target && s.param >= 0 && s.param < static_cast<int>(v.size())) v[s.param] = *s.target;
  if (effect.convert) effect.convert(v, rate);
  return v;
}

const audio::effects::ParamRange* ParamOf(const EffectDescription& effect, const EffectSlider& slider) {
  const EffectOperation* op = OperationNamed(slider.page == 1 && effect.operation2 ? effect.operation2 : effect.operation);
  if (!op || slider.param < 0 || slider.param >= op->Params()) return nullptr;
  return &(*op->engine)[slider.param];
}
