// One description per effect and filter: its key, the engine record it runs, its parameter
// dialog with each parameter's slider, variable and parameter of the record, its presets, how
// its toolbar runs it, its tool box button and row, and its one-click menu items
// (EffectTable.h).
#include <QLabel>
#include <cmath>

#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "editing/SelfApplyingDialogs.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/ui/Forms.h"
#include "app/modGlobals.h"

namespace {

using Values = std::vector<double>;

// Gives each dialog class a plain function without arguments that returns the common base, so that
// a description can hold it in .load. Dialog must derive from EffectDialog for the returned
// reference to convert. Building the table only stores these functions; a dialog is fetched when
// AskEffect calls .load.
template <class Dialog>
EffectDialog& Load() {
  return ui::Load<Dialog>();
}

// ---- Openers' extra steps ----

// The sample rate in whole hertz beside the frequency slider of the band-pass and high-pass
// dialogs.
void ShowRate(EffectDialog& d, double rate) {
  // The cast cuts off a fraction and selects the integer overload of number. The overload for
  // double prints six significant digits by default, so a value of a million would appear as
  // 1e+06.
  d.Label(QStringLiteral("Label2"))->setText(QString::number(static_cast<int64_t>(rate)));
}

// The band-pass read-out starts as the band the preset gives: rate / position, to the nearest
// whole number.
void ShowBand(EffectDialog& d, double rate) {
  // The band-pass dialog shows the rate as well, so this step does the work of ShowRate first and
  // then adds the band.
  ShowRate(d, rate);
  // Reads the slider, not the variable, so the preset must already have been set on it; AskEffect
  // calls this step after its preset loop. At 44100 Hz and position 200 the quotient is 220.5,
  // which nearbyint takes to the even neighbour, 220, in the default rounding mode. The slider's
  // lower end of 100 keeps the divisor away from zero.
  const double band = std::nearbyint(rate / d.Position(QStringLiteral("sldFrequencyPercent")));
  // The value is whole by now, so the format with no decimals does not round a second time; it
  // only keeps large numbers out of exponent form.
  d.Label(QStringLiteral("lblFrequencyPercent"))->setText(QString::number(band, 'f', 0));
}

// ---- From the variables to the record's values ----

// The filters' frequency: the sample rate divided by the variable, or a hundredth of the rate
// plus the variable (then the steepness is the variable plus 100).
void RateOver(Values& v, double rate) { v[0] = rate / v[0]; }
// Changes only value 0 and leaves the rest alone. The low shelf needs exactly this: its value 1 is
// the gain in dB and its steepness is value 2, so the extra 100 of RatePlusSteeper would land on
// the gain.
void RatePlus(Values& v, double rate) { v[0] += rate / 100; }
// For records whose value 1 is the steepness, which here are those of the notch and the low-pass
// filter. Both values are changed in place without a size check, so the record must have at least
// two parameters.
void RatePlusSteeper(Values& v, double rate) {
  RatePlus(v, rate);
  // Worked through for the low pass at 44100 Hz with both variables at 50: the frequency becomes
  // 441 + 50 = 491 and the steepness 50 + 100 = 150.
  v[1] += 100;
}

// ---- Dialog tables shared by two keys ----

std::vector<EffectSlider> ShelfSliders() {
  // Both shelf dialogs get their own copy of these sliders but share the three variables, so a
  // change here reaches both filters. The same position does not mean the same frequency in both:
  // at 44100 Hz the position 100 becomes 441 + 100 = 541 for the low shelf (RatePlus) and 44100 /
  // 100 = 441 for the high shelf (RateOver). The lower end of 100 also keeps RateOver from
  // dividing by zero.
  return {{.name = "sldFrequency", .caption = "Frequency %", .min = 100, .max = 400, .initial = 100,
           .readout = "lblFrequency", .format = Suffix(" %"), .key = "Frequency", .target = &lShelfFrequency,
           .param = 0},
          {.name = "sldGain", .caption = "db Gain", .min = -20, .max = 15, .initial = -10, .readout = "lbdbGain",
           .format = Suffix(" db"), .key = "Gain", .target = &lShelfGain, .param = 1},
          {.name = "sldSteepness", .caption = "Steepness", .min = 50, .max = 200, .initial = 100,
           .readout = "lblSteepness", .format = Plain(), .key = "Steepness", .target = &lSteepness, .param = 2}};
}

// Builds the raw table; EffectDescriptions calls it once and then fills in the names left out
// here. A slider is tied to its variable by .target, which AskEffect compares with the presets and
// EffectValues reads, and to its place in the record by .param. Several effects use the same
// variables, for instance lSteepness in all the filters and lMixDepth in the flanger and the
// delay, so an effect's presets are what keeps another effect's last values out of its run.
std::vector<EffectDescription> Build() {
  // The designated fields must stay in the order in which their struct declares them. The function
  // of a menu preset returns the record's values in .param order and already in the record's
  // units: mnuBandPass gives rate / 200 itself, which is what RateOver makes of the slider
  // position 200. Such values must not go through .convert again, since RateOver would turn 220.5
  // at 44100 Hz back into 200.
  return {
      // ---- The effects toolbar ----
      {.key = "Invert",
       .operation = "Invert",
       .toolBoxTip = "Invert tracks in the clip",
       .toolBox = {"Invert", "Effect"},
       .menuPresets = {{"mnuInvert", [](double) { return Values{}; }}}},
      {.key = "Silence", .operation = "Silence"},
      // Its variable follows each move of the slider (frmVolume).
      {.key = "Volume",
       .operation = "Amplify",
       .load = Load<frmVolume>,
       .dialog = {.caption = "Volume", .width = 4725, .height = 2520, .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldrVol", .min = 1, .max = 200, .initial = 100, .target = &lVolumePercent,
                               .param = 0}}},
       .presets = {{&lVolumePercent, 100}},
       .toolBoxTip = "Increase or decrease volume of the clip",
       .toolBox = {"Amplify", "Effect", "Volume"},
       .menuPresets = {{"mnuAmplify", [](double) { return Values{120}; }},
                       {"mnuDecreaseAmp", [](double) { return Values{80}; }}}},
      {.key = "FadeIn",
       .operation = "Fade",
       .load = Load<frmFadeIn>,
       .dialog = {.caption = "Fade In Effect", .width = 3690, .height = 3000, .section = "FadeIn", .optionPair = true,
                  .copyOnOption = true, .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldFrom", .caption = "From %", .min = 1, .max = 49, .initial = 1,
                               .readout = "Label3(0)", .designText = "1", .format = Suffix(" %"), .key = "From",
                               .target = &lFadeFrom, .param = 0},
                              {.name = "sldTo", .caption = "To %", .min = 50, .max = 100, .initial = 100,
                               .readout = "Label3(1)", .designText = "100", .format = Suffix(" %"), .key = "To",
                               .target = &lFadeTo, .param = 1}}},
       .presets = {{&lFadeFrom, 0, true}, {&lFadeTo, 100, true}},
       .menuPresets = {{"mnuFadeIn", [](double) { return Values{0, 100}; }}}},
      {.key = "FadeOut",
       .operation = "Fade",
       .load = Load<frmFadeOut>,
       .dialog = {.caption = "Fade Out Effect", .width = 3780, .height = 3000, .section = "FadeOut", .optionPair = true,
                  .copyOnOption = true, .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldFrom", .caption = "From %", .min = 50, .max = 100, .initial = 100,
                               .readout = "Label3(0)", .format = Plain(), .key = "From", .target = &lFadeFrom,
                               .param = 0},
                              {.name = "sldTo", .caption = "To %", .min = 1, .max = 49, .initial = 1,
                               .readout = "Label3(1)", .designText = "0", .format = Plain(), .key = "To",
                               .target = &lFadeTo, .param = 1}}},
       .presets = {{&lFadeFrom, 100, true}, {&lFadeTo, 0, true}},
       .menuPresets = {{"mnuFadeOut", [](double) { return Values{100, 0}; }}}},
      // The leveling check box is the dialog's own (frmNormalize).
      {.key = "Normalize",
       .operation = "Normalize",
       .load = Load<frmNormalize>,
       .dialog = {.caption = "Normalize", .width = 3720, .height = 2940, .section = "Normalize", .optionPair = true,
                  .layout = EffectLayout::Stacked,
                  .sliders = {{.name = "sldFrom", .caption = "Normalization coefficient %", .min = 1, .max = 100,
                               .initial = 80, .readout = "Label3(0)", .format = Suffix(" %"), .key = "Norm",
                               .target = &lNormalizePercent, .param = 0}}},
       .presets = {{&lNormalizePercent, 80}},
       .convert = [](Values& v, double) { v[1] = bLeveling ? 1 : 0; },
       .toolBoxTip = "Normalize the clip",
       .toolBox = {"Normalize", "Effect"},
       .menuPresets = {{"mnuNormalize", [](double) { return Values{90, 1}; }}}},
      {.key = "Flanger",
       .operation = "Flanger",
       .load = Load<frmFlanger>,
       .dialog = {.caption = "Flanger Effect", .width = 4740, .height = 5160, .section = "Flanger", .optionPair = true,
                  .copyOnOption = true, .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldDelayRate", .caption = "Delay Rate", .min = 0, .max = 20, .initial = 10,
                               .readout = "lblDelayRate", .format = Suffix(" ms"), .key = "DelayRate",
                               .target = &lDelayRate, .param = 0},
                              {.name = "sldMixDepth", .caption = "Mix Depth", .min = 0, .max = 100, .initial = 30,
                               .readout = "lblMixDepth", .format = Suffix(" %"), .key = "MixDepth",
                               .target = &lMixDepth, .param = 1},
                              {.name = "sldFeedbackGain", .caption = "Feedback Gain", .min = 0, .max = 100,
                               .initial = 10, .readout = "lblFeedbackGain", .format = Suffix(" %"),
                               .key = "FeedbackGain", .target = &lFeedbackGain, .param = 2},
                              {.name = "sldSweepDepth", .caption = "Sweep Depth", .min = 0, .max = 100, .initial = 50,
                               .readout = "lblSweepDepth", .format = Suffix(" %"), .key = "SweepDepth",
                               .target = &lSweepDepth, .param = 3},
                              {.name = "sldSweepRate", .caption = "Sweep Rate", .min = 0, .max = 100, .initial = 5,
                               .readout = "lblSweepRate", .format = Suffix(" %"), .key = "SweepRate",
                               .target = &lSweepRate, .param = 4},
                              {.name = "sldSweepPhase", .caption = "Sweep Phase", .min = 0, .max = 360, .initial = 0,
                               .readout = "lblSweepPhase", .format = PhaseReadout(), .key = "SweepPhase",
                               .target = &lSweepPhase, .param = 5, .convert = &PhaseOf}}},
       .presets = {{&lDelayRate, 50, true},
                   {&lMixDepth, 30, true},
                   {&lFeedbackGain, 10, true},
                   {&lSweepDepth, 50, true},
                   {&lSweepRate, 5, true},
                   {&lSweepPhase, 0, true}},
       .toolBoxTip = "Apply flanger filter to the clip",
       .toolBox = {"Flanger", "Effect"},
       .menuPresets = {{"mnuFlanger", [](double) { return Values{50, 30, 10, 50, 5, 0}; }}}},
      {.key = "Vibrato",
       .operation = "Vibrato",
       .load = Load<frmVibrato>,
       .dialog = {.caption = "Vibrato", .width = 7335, .height = 2610, .section = "Vibrato", .optionPair = true,
                  .layout = EffectLayout::Groups,
                  .sliders = {{.name = "sldSweepDepth", .caption = "Sweep Depth", .min = 1, .max = 100, .initial = 40,
                               .readout = "lblSweepDepth", .format = Suffix(" %"), .key = "Depth",
                               .target = &lSweepDepth, .param = 0},
                              {.name = "sldSweepFrequency", .caption = "Sweep Frequency", .min = 1, .max = 20,
                               .initial = 3, .readout = "lblSweepFrequency", .format = Suffix(" Hz"),
                               .key = "Frequency", .target = &lSweepFrequency, .param = 1},
                              {.name = "sldSweepPhase", .caption = "Sweep Phase", .min = 1, .max = 360, .initial = 1,
                               .readout = "lblSweepPhase", .designText = "1 rad", .format = PhaseReadout(),
                               .key = "Phase", .target = &lSweepPhase, .param = 2, .convert = &PhaseOf}}},
       .presets = {{&lSweepDepth, 25}, {&lSweepFrequency, 3}, {&lSweepPhase, 0}},
       .toolBoxTip = "Apply vibrato filter to the clip",
       .toolBox = {"Vibrato", "Effect"},
       .menuPresets = {{"mnuVibrato", [](double) { return Values{25, 3, 0}; }}}},
      {.key = "Delay",
       .operation = "Delay",
       .load = Load<frmDelay>,
       .dialog = {.caption = "Delay Effect", .width = 7830, .height = 2640, .section = "Delay", .optionPair = true,
                  .copyOnOption = true, .layout = EffectLayout::Groups,
                  .sliders = {{.name = "sldDelayTime", .caption = "Delay Time", .min = 100, .max = 500, .initial = 120,
                               .readout = "lblDelayTime", .format = Suffix(" ms"), .key = "DelayTime",
                               .target = &lDelayTime, .param = 0},
                              {.name = "sldMixDepth", .caption = "Mix Depth", .min = 20, .max = 80, .initial = 50,
                               .readout = "lblMixDepth", .format = Plain(), .key = "MixDepth", .target = &lMixDepth,
                               .param = 1},
                              {.name = "sldFeedbackGain", .caption = "Feedback Gain", .min = 1, .max = 90,
                               .initial = 90, .readout = "lblFeedbackGain", .designText = "10 %",
                               .format = Suffix(" %"), .key = "FeedbackGain", .target = &lFeedbackGain, .param = 2}}},
       .presets = {{&lDelayTime, 120, true}, {&lMixDepth, 50, true}, {&lFeedbackGain, 10, true}},
       .toolBoxTip = "Apply delay filter to the clip",
       .toolBox = {"Delay", "Effect"},
       .menuPresets = {{"mnuDelay", [](double) { return Values{120, 50, 10}; }}}},
      {.key = "Notch",
       .operation = "Notch",
       .load = Load<frmNotch>,
       .dialog = {.caption = "Notch", .width = 4770, .height = 3495, .section = "Notch", .optionPair = true,
                  .layout = EffectLayout::Groups,
                  .sliders = {{.name = "sldFrequencyPercent", .caption = "Frequency", .min = 1, .max = 100,
                               .initial = 85, .readout = "lblFrequencyPercent", .format = Suffix(" %"),
                               .key = "FrequencyPercent", .target = &lFrequencyPercent, .param = 0},
                              {.name = "sldSteepness", .caption = "Steepness", .min = 50, .max = 200, .initial = 50,
                               .readout = "lblSteepness", .designText = "10", .format = Plain(), .key = "Steepness",
                               .target = &lSteepness, .param = 1}}},
       .presets = {{&lFrequencyPercent, 85}, {&lSteepness, 10}},
       .convert = RatePlusSteeper,
       .toolBoxTip = "Apply notch filter to the clip",
       .toolBox = {"Notch Filter", "Filter", "Notch"}},
      {.key = "BandPass",
       .operation = "BandPass",
       .load = Load<frmBandPass>,
       .dialog = {.caption = "Band Pass Filter", .width = 5475, .height = 3405, .section = "BandPass",
                  .optionPair = true, .layout = EffectLayout::Groups,
                  .sliders = {{.name = "sldFrequencyPercent", .caption = "Bandpass Frequency", .min = 100, .max = 400,
                               .initial = 200, .readout = "lblFrequencyPercent", .designText = "100",
                               .key = "FrequencyPercent", .fallback = "100", .def = 100, .target = &lFrequencyPercent,
                               .param = 0},
                              {.name = "sldSteepness", .caption = "Steepness", .min = 50, .max = 200, .initial = 100,
                               .readout = "lblSteepness", .format = Plain(), .key = "Steepness", .target = &lSteepness,
                               .param = 1}}},
       .presets = {{&lSteepness, 100, true}, {&lFrequencyPercent, 200, true}},
       .prepare = ShowBand,
       .convert = RateOver,
       .toolBoxTip = "Apply band pass filter to the clip",
       .toolBox = {"Band Pass Filter", "Filter"},
       .menuPresets = {{"mnuBandPass", [](double rate) { return Values{rate / 200, 100}; }}}},
      {.key = "HiPass",
       .operation = "HighPass",
       .load = Load<frmHighPass>,
       .dialog = {.caption = "High Pass Filter", .width = 5505, .height = 3735, .section = "HighPass",
                  .optionPair = true, .copyOnOption = true, .layout = EffectLayout::Groups,
                  .sliders = {{.name = "sldFrequencyPercent", .caption = "Frequency", .min = 50, .max = 400,
                               .initial = 50, .readout = "lblFrequencyPercent", .format = Suffix(" %"),
                               .key = "FrequencyPercent", .target = &lFrequencyPercent, .param = 0},
                              {.name = "sldSteepness", .caption = "Steepness", .min = 50, .max = 200, .initial = 100,
                               .readout = "lblSteepness", .format = Plain(), .key = "Steepness", .target = &lSteepness,
                               .param = 1}}},
       .presets = {{&lSteepness, 100, true}, {&lFrequencyPercent, 50, true}},
       .prepare = ShowRate,
       .convert = RateOver,
       .image = "HighPass",
       .toolBoxTip = "Apply a Hi Pass filter to the clip",
       .toolBox = {"High Pass Filter", "Filter"},
       .menuPresets = {{"mnuHighPass", [](double rate) { return Values{rate / 50, 100}; }}}},
      {.key = "LowPass",
       .operation = "LowPass",
       .load = Load<frmLowPass>,
       .dialog = {.caption = "Low Pass Filter", .width = 4740, .height = 3570, .section = "LowPass", .optionPair = true,
                  .copyOnOption = true, .layout = EffectLayout::Groups,
                  .sliders = {{.name = "sldFrequencyPercent", .caption = "Frequency", .min = 1, .max = 100,
                               .initial = 85, .readout = "lblFrequencyPercent", .format = Suffix(" %"),
                               .key = "FrequencyPercent", .fallback = "50", .target = &lFrequencyPercent, .param = 0},
                              {.name = "sldSteepness", .caption = "Steepness", .min = 50, .max = 200, .initial = 50,
                               .readout = "lblSteepness", .designText = "10", .format = Tenths(), .key = "Steepness",
                               .fallback = "100", .target = &lSteepness, .param = 1}}},
       .presets = {{&lSteepness, 50}, {&lFrequencyPercent, 50}},
       .convert = RatePlusSteeper,
       .toolBoxTip = "Apply a Low Pass filter to the clip",
       .toolBox = {"Low Pass Filter", "Filter"},
       .menuPresets = {{"mnuLowPass", [](double rate) { return Values{rate / 100, 50}; }}}},
      {.key = "LowShelf",
       .operation = "LowShelf",
       .load = Load<frmLowShelf>,
       .dialog = {.caption = "Low Shelf Filter", .width = 6495, .height = 3195, .section = "LowShelf",
                  .optionPair = true, .copyOnOption = true, .layout = EffectLayout::Groups,
                  .sliders = ShelfSliders()},
       .presets = {{&lShelfGain, 0}, {&lSteepness, 100}, {&lShelfFrequency, 100}},
       .convert = RatePlus,
       .toolBoxTip = "Apply a low shelf filter to the clip",
       .toolBox = {"Low Shelf Filter", "Filter"},
       .menuPresets = {{"mnuLowShelf", [](double rate) { return Values{rate / 400, -10, 100}; }}}},
      {.key = "HighShelf",
       .operation = "HighShelf",
       .load = Load<frmHighShelf>,
       .dialog = {.caption = "High Shelf Filter", .width = 6600, .height = 3150, .section = "HighShelf",
                  .optionPair = true, .copyOnOption = true, .layout = EffectLayout::Groups,
                  .sliders = ShelfSliders()},
       .presets = {{&lSteepness, 100, true}, {&lShelfGain, -10, true}, {&lShelfFrequency, 100}},
       .convert = RateOver,
       .toolBoxTip = "Apply a high shelf filter to the clip",
       .toolBox = {"High Shelf Filter", "Filter", "HighShelfFilter"},
       .menuPresets = {{"mnuHighShelf", [](double rate) { return Values{rate / 50, -10, 100}; }}}},
      // The slider's panel shows only when the opener makes it visible.
      {.key = "InsSilence",
       .operation = "InsertSilence",
       .load = Load<frmSilence>,
       .dialog = {.caption = "Insert Silence", .width = 4560, .height = 2730, .section = "Silence", .optionPair = true,
                  .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldlMilliSec", .min = 1, .max = 10000, .initial = 343,
                               .readout = "lbllMilliSec", .format = [](int v) { return SilenceLengthText(v); },
                               .key = "MS", .target = &lSilenceLength, .param = 0, .page = 0}}},
       .presets = {{&lSilenceLength, 343}},
       .prepare =
           [](EffectDialog& d, double) {
             // AskEffect runs this step after the presets have been written and before the dialog
             // is shown, so the panel is there when the user first sees the window.
             d.setWindowTitle(QStringLiteral("Insert Silence"));
             // The cast is unchecked and holds only because this description's .load is
             // Load<frmSilence>. If another dialog class is put there, this step has to change
             // with it.
             static_cast<frmSilence&>(d).pnlInsSilence->setVisible(true);
           }},

      // ---- The pro-tools toolbar ----
      // Page 0 the compressor's panel, page 1 the expander's; both fill the same variables.
      {.key = "Amplify",
       .operation = "Compressor",
       .load = Load<frmAmplifier>,
       .dialog = {.caption = "Amplifier", .width = 4815, .height = 3885, .optionPair = true,
                  .layout = EffectLayout::Rows,
                  .sliders = {{.name = "slddbThreshold", .caption = "dB Threshold", .min = -92, .max = 0,
                               .initial = -40, .section = "Compressor", .key = "dbThreshold", .target = &lThreshold,
                               .param = 0, .page = 0},
                              {.name = "sldCompressionRate", .caption = "Compression Rate", .min = 1, .max = 100,
                               .initial = 4, .section = "Compressor", .key = "CompressionRate", .fallback = "50",
                               .def = 50, .target = &lAmpRate, .param = 1, .page = 0},
                              {.name = "sldRMSTime", .caption = "RMS Time", .min = 1, .max = 100, .initial = 100,
                               .section = "Compressor", .key = "RMSTime", .target = &lRMSTime, .param = 2, .page = 0},
                              {.name = "sldExpdbThreshold", .caption = "dB Threshold", .min = -92, .max = 0,
                               .initial = -10, .section = "Expander", .key = "dbThreshold", .def = -50,
                               .target = &lThreshold, .param = 0, .page = 1},
                              {.name = "sldExpansionRate", .caption = "Expansion Rate", .min = 1, .max = 100,
                               .initial = 50, .section = "Expander", .key = "ExpansionsRate", .def = 4,
                               .target = &lAmpRate, .param = 1, .page = 1},
                              {.name = "sldExpRMSTime", .caption = "RMS Time", .min = 1, .max = 100, .initial = 100,
                               .section = "Expander", .key = "RMSTime", .target = &lRMSTime, .param = 2, .page = 1}}},
       .operation2 = "Expander",
       .panel = &lAmpType},
      // The envelope, chorus and trim dialogs run their record themselves, with the sliders'
      // positions (frmEnvelope, frmChorus, frmTrim); the trim's side is its option buttons',
      // the envelope's curve its scale's.
      {.key = "AudioEnvelope",
       .operation = nullptr,
       .load = Load<frmEnvelope>,
       .dialog = {.caption = "Envelope", .width = 3750, .height = 2775, .section = "Envelope", .optionPair = true,
                  .layout = EffectLayout::Rows},
       .appliesItself = true},
      {.key = "Chorus",
       .operation = "Chorus",
       .load = Load<frmChorus>,
       .dialog = {.caption = "Chorus", .width = 3780, .height = 4560, .section = "Chorus", .optionPair = true,
                  .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldChorusDelayRate", .caption = "Delay Rate", .min = 0, .max = 20,
                               .initial = 10, .key = "ChorusDelayRate", .param = 0, .convert = &ChorusDelayRate},
                              {.name = "sldMixDepth", .caption = "Mix Depth", .min = 0, .max = 100, .initial = 40,
                               .key = "MixDepth", .param = 1},
                              {.name = "sldFeedBackGain", .caption = "Feedback Gain", .min = 0, .max = 100,
                               .initial = 2, .key = "FeedBackGain", .param = 2},
                              {.name = "sldSweepDepth", .caption = "Sweep Depth", .min = 0, .max = 100, .initial = 100,
                               .key = "SweepDepth", .param = 3},
                              {.name = "sldSweepRate", .caption = "Sweep Rate", .min = 0, .max = 100, .initial = 100,
                               .key = "SweepRate", .param = 4},
                              {.name = "sldSweepPhase", .caption = "Sweep Phase", .min = 0, .max = 360, .initial = 180,
                               .key = "SweepPhase", .param = 5}}},
       .appliesItself = true},
      // The noise type's option buttons are the dialog's own (frmNoise).
      {.key = "AddNoise",
       .operation = "AddNoise",
       .load = Load<frmNoise>,
       .dialog = {.caption = "Add Noise", .width = 3840, .height = 2325, .section = "Noise", .optionPair = true,
                  .layout = EffectLayout::Stacked,
                  .sliders = {{.name = "sldNoise", .caption = "Amplitude", .min = -92, .max = 0, .initial = -30,
                               .key = "NoiseLevel", .target = &lNoiseLevel, .param = 0}}},
       .presets = {{&lNoiseType, 1}, {&lNoiseLevel, -30}},
       .convert = [](Values& v, double) { v[1] = lNoiseType; }},
      {.key = "Pitch",
       .operation = "PitchShift",
       .load = Load<frmPitch>,
       .dialog = {.caption = "Pitch", .width = 3795, .height = 3000, .section = "Pitch", .optionPair = true,
                  .layout = EffectLayout::Stacked,
                  .sliders = {{.name = "sldPitch", .caption = "Pitch", .min = 1, .max = 200, .initial = 100,
                               .readout = "lblPitch", .format = Plain(), .key = "Pitch", .target = &lPitchPercent,
                               .param = 0}}},
       .presets = {{&lPitchPercent, 100}},
       .toolBox = {"Pitch Shift", "Effect"},
       // The tempo items have no dialog of their own: they run the stretcher's other record,
       // which changes the length and keeps the pitch.
       .menuPresets = {{"mnuStretch", [](double) { return Values{80}; }, "ChangeSpeed"},
                       {"mnuShrink", [](double) { return Values{120}; }, "ChangeSpeed"}}},
      {.key = "Trim",
       .operation = "Trim",
       .load = Load<frmTrim>,
       .dialog = {.caption = "Trim", .width = 4815, .height = 3015, .section = "Trim", .optionPair = true,
                  .layout = EffectLayout::Rows,
                  .sliders = {{.name = "sldAmplitude", .caption = "Amplitude ", .min = -92, .max = 0, .initial = -20,
                               .key = "Amplitude", .param = 0},
                              {.name = "sldFadeTime", .caption = "Fade Time", .min = 1, .max = 1000, .initial = 100,
                               .key = "FadeTime", .param = 1}}},
       .appliesItself = true},
      {.key = "Reverse", .operation = "Reverse"},
      // A rate of 100 % would leave the document as it is.
      {.key = "Resample",
       .operation = "Resample",
       .load = Load<frmResample>,
       .dialog = {.caption = "Resample", .width = 3615, .height = 2340, .layout = EffectLayout::Stacked,
                  .sliders = {{.name = "sldRate", .caption = "Sample Rate", .min = 1, .max = 200, .initial = 100,
                               .readout = "lblate", .format = Plain(), .target = &lResamplePercent, .param = 0}}},
       .presets = {{&lResamplePercent, 100}},
       .wholeDocument = true,
       .unchanged = [] { return lResamplePercent == 100; }},

      // ---- The edit toolbar ----
      {.key = "RemoveSilence",
       .operation = "RemoveSilence",
       .load = Load<frmRemoveSilence>,
       .dialog = {.caption = "Remove Silence", .width = 4440, .height = 5370, .section = "RemoveSilence",
                  .optionPair = true, .layout = EffectLayout::Stacked,
                  .sliders = {{.name = "sldDBThreshold", .caption = "Threshold", .min = -92, .max = 0, .initial = -20,
                               .readout = "lblDBThreshold", .format = Suffix(" dB"), .key = "Threshold",
                               .fallback = "-40", .target = &lThreshold, .param = 0},
                              {.name = "sldAttackTime", .caption = "Attack Time", .min = 1, .max = 200, .initial = 1,
                               .readout = "lblAttackTime", .format = Suffix(" ms"), .key = "Attack",
                               .target = &lAttackTime, .param = 1},
                              {.name = "sldReleaseTime", .caption = "Release Time", .min = 10, .max = 150,
                               .initial = 10, .readout = "lblReleaseTime", .format = Suffix(" ms"), .key = "Release",
                               .target = &lReleaseTime, .param = 2}}},
       .presets = {{&lThreshold, -20}, {&lAttackTime, 1}, {&lReleaseTime, 10}}},
      // The shares of a mix paste: no effect runs on them here.
      {.key = "Mix",
       .operation = nullptr,
       .load = Load<frmMix>,
       .dialog = {.caption = "Mix", .width = 4590, .height = 2835, .section = "Mix", .optionPair = true,
                  .layout = EffectLayout::Stacked,
                  .sliders = {{.name = "sldMixPercent", .min = 1, .max = 100, .initial = 50, .readout = "lblSelected",
                               .designText = "50 %", .format = Plain(), .key = "MixPercent",
                               .target = &lMixSelectionPercent}}},
       .presets = {{&lMixSelectionPercent, 50}, {&lMixSecondaryPercent, 50}}},
  };
}

}  // namespace

// The one shared table, built at the first call and constant from then on. Since the vector is
// never changed afterwards, references and pointers into it, such as those FindEffectKey and
// DialogOf hand out, stay valid for as long as the table exists.
const std::vector<EffectDescription>& EffectDescriptions() {
  // A local static is initialised once, even if several threads make the first call together, and
  // not before somebody asks for it. The lambda allows the entries to be completed while they can
  // still be written, before they become const.
  static const std::vector<EffectDescription> all = [] {
    std::vector<EffectDescription> described = Build();
    // A tool box row runs its description's record; so does a menu item that names none.
    for (EffectDescription& e : described) {
      // Rows without a tool box name, such as Silence or Reverse, have no button and are left
      // alone. The others take over the record's name, not the key: the row of the key Volume gets
      // Amplify, and that of HiPass gets HighPass.
      if (e.toolBox.name) e.toolBox.effect = e.operation;
      // The loop goes by reference, since a name written to a copy would be lost. A name already
      // given is kept: mnuStretch and mnuShrink stay with ChangeSpeed although their description
      // runs PitchShift, while mnuAmplify and mnuDecreaseAmp receive Amplify from the Volume
      // description.
      for (MenuPreset& m : e.menuPresets)
        if (!m.operation) m.operation = e.operation;
    }
    return described;
  }();
  return all;
}

// Looks an effect up by its key, which is not always the name of the record it runs. The key
// Amplify stands for the compressor and expander dialog, whereas the record Amplify belongs to the
// key Volume; likewise the record HighPass is found under HiPass. The comparison is exact,
// including upper and lower case.
const EffectDescription* FindEffectKey(const QString& key) {
  // The search runs in table order and stops at the first match, so a second description with the
  // same key could never be reached. Keys therefore have to be unique.
  for (const EffectDescription& e : EffectDescriptions())
    if (key == QLatin1String(e.key)) return &e;
  // An unknown key is an ordinary outcome here and the caller must test for null; DialogOf is the
  // variant that does not accept it.
  return nullptr;
}

// For callers that cannot go on without the design. It hands out a reference into the shared table
// instead of a copy, so nothing has to be freed and the design must not be altered through it.
const EffectDialogDesign& DialogOf(const char* key) {
  const EffectDescription* e = FindEffectKey(QString::fromLatin1(key));
  // qFatal ends the program, so the dereference below is reached only with a description found. A
  // misspelled key thus shows up at once, with the key in the message.
  if (!e) qFatal("No effect is described under the key %s", key);
  return e->dialog;
}

// Asks the user for an effect's values and reports whether the dialog was confirmed. The answers
// are not returned: they are left in the variables the sliders name, from where EffectValues
// collects them. The description needs a .load function, so this must not be called for effects
// without a dialog, such as Invert, Silence and Reverse. The rate serves only the .prepare step.
bool AskEffect(const EffectDescription& effect, QWidget* owner, double rate) {
  // The dialog is fetched before the presets are written, so they win over anything that loading
  // may leave in the variables, and the sliders exist when they are to be moved.
  EffectDialog& d = effect.load();
  // Every preset reaches its variable at each opening, whatever the last run left there. This
  // happens before the dialog is shown, so after a cancelled dialog the variables do not return to
  // their earlier values.
  for (const EffectPreset& p : effect.presets) {
    *p.variable = p.value;
    // Without the slider flag a preset goes to the variable alone and this loop does not move the
    // slider. Volume works this way: lVolumePercent is set to 100 and sldrVol is not touched here.
    if (!p.slider) continue;
    // A preset names a variable, not a slider, so the slider is found by comparing addresses. The
    // loop does not stop at a match: if two sliders of one dialog share the variable, both are
    // moved.
    for (const EffectSlider& s : effect.dialog.sliders) {
      // Sliders without a target, like those of the chorus and trim dialogs, are passed over here
      // as well.
      if (s.target != p.variable) continue;
      const QString name = QString::fromLatin1(s.name);
      // The flanger shows the case handled below: its delay rate preset is 50, but the slider runs
      // from 0 to 20. The position ends at 20, differs from 50, and the read-out is written anew
      // from 20. Fade In does the same at the lower end, where the preset 0 meets a minimum of 1.
      // A preset within the range needs no such call.
      d.SetSlider(name, p.value);
      // A preset beyond the slider's range leaves the slider at its end, and Apply hands on
      // that position: the read-out shows it rather than the design text.
      if (d.Position(name) != p.value) d.ShowPosition(name);
    }
  }
  // Has to follow the preset loop, because ShowBand computes its read-out from the slider's
  // position. Run earlier, it would show the band of whatever position the slider had before.
  if (effect.prepare) effect.prepare(d, rate);
  // The line after this one reads the outcome, so it relies on ShowModal returning only once the
  // dialog has been closed.
  ui::ShowModal(&d, owner);
  // The outcome comes through a global flag which this function does not reset. It therefore has
  // to be set during every showing, for confirming as well as for cancelling, or the result of an
  // earlier dialog would be reported.
  return !bDialogCancelled;
}

// Collects the values for the record from the variables, not from the sliders, so it belongs after
// AskEffect has returned true. For the band pass with its presets at 44100 Hz, the sliders'
// variables give 200 and 100, and RateOver turns them into 220.5 and 100. The .convert of a single
// slider, such as PhaseOf, is not applied here; the variable's content is taken as it stands.
std::vector<double> EffectValues(const EffectDescription& effect, double rate) {
  // The size always comes from .operation, even when OperationToRun picks .operation2. The
  // compressor and the expander must therefore agree in the number and order of their parameters.
  const audio::effects::EffectParams* e = EngineOf(effect.operation);
  // Without a record the vector is empty. Otherwise each place starts at zero and keeps it unless
  // a slider or .convert fills it.
  Values v(e ? e->count : 0, 0.0);
  // Skips sliders without a variable and any .param outside the record, which would otherwise
  // write past the vector. The size is cast to int so that the comparison stays signed. In the
  // amplifier dialog the sliders of both pages aim at the same three places, but they also read
  // the same three variables, so the second write repeats the first.
  for (const EffectSlider& s : effect.dialog.sliders)
    if (s.target && s.param >= 0 && s.param < static_cast<int>(v.size())) v[s.param] = *s.target;
  // Runs after all sliders, since it reworks their values in place or fills a place no slider has:
  // the leveling flag of Normalize and the noise type of AddNoise both go to value 1. The
  // conversions index the vector unchecked, so a description with .convert needs a record with
  // enough parameters.
  if (effect.convert) effect.convert(v, rate);
  return v;
}

// Names the record to run, which for a dialog with two panels depends on the panel chosen. The
// panel variable is read at the time of the call, so ask only after the dialog has closed. The
// result may be null, also for descriptions without a record such as Mix, and the caller has to
// allow for that.
const char* OperationToRun(const EffectDescription& effect) {
  if (!effect.panel) return effect.operation;
  // Only the description with the key Amplify sets .panel; it points to lAmpType, whose values
  // match the sliders' .page numbers.
  switch (*effect.panel) {
    // Page 0 holds the compressor's sliders, so the result is Compressor.
    case 0:
      return effect.operation;
    // Page 1 holds the expander's sliders, so the result is Expander.
    case 1:
      return effect.operation2;
    // A panel number other than 0 and 1 yields no record at all, rather than running one of the
    // two on values meant for something else.
    default:
      return nullptr;
  }
}

