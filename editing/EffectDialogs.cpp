#include "editing/EffectDialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "platform/ui/Twips.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"

namespace {

using L = EffectLayout;

ReadoutFormat Tenths() {
  return [](int v) { return QString::number(v / 10.0); };
}

QString Numeric(double v) { return QString::number(v, 'g', 12); }

// The sample-rate line of the band-pass and high-pass dialogs; the opener fills Label2.
QLabel* AddRateLine(EffectDialog* d, QVBoxLayout* into) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Currently Loaded file's frequency"), d));
  auto* label2 = new QLabel(d);
  label2->setObjectName(QStringLiteral("Label2"));
  row->addWidget(label2);
  row->addStretch(1);
  into->addLayout(row);
  return label2;
}

// ---- Tables ----

const EffectDialogSpec& VolumeSpec() {
  static const EffectDialogSpec s{"Volume", 4725, 2520, nullptr, false, false, L::Rows,
                                  {{"sldrVol", nullptr, 1, 200, 100, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, 100, nullptr}}};
  return s;
}

const EffectDialogSpec& FadeInSpec() {
  static const EffectDialogSpec s{
      "Fade In Effect", 3690, 3000, "FadeIn", true, true, L::Rows,
      {{"sldFrom", "From %", 1, 49, 1, "Label3(0)", "1", Suffix(" %"), nullptr, "From", "1", 1, &lFadeFrom},
       {"sldTo", "To %", 50, 100, 100, "Label3(1)", "100", Suffix(" %"), nullptr, "To", "100", 100, &lFadeTo}}};
  return s;
}

const EffectDialogSpec& FadeOutSpec() {
  static const EffectDialogSpec s{
      "Fade Out Effect", 3780, 3000, "FadeOut", true, true, L::Rows,
      {{"sldFrom", "From %", 50, 100, 100, "Label3(0)", "100", Plain(), nullptr, "From", "100", 100, &lFadeFrom},
       {"sldTo", "To %", 1, 49, 1, "Label3(1)", "0", Plain(), nullptr, "To", "1", 1, &lFadeTo}}};
  return s;
}

const EffectDialogSpec& NormalizeSpec() {
  static const EffectDialogSpec s{"Normalize", 3720, 2940, "Normalize", true, false, L::Stacked,
                                  {{"sldFrom", "Normalization coefficient %", 1, 100, 80, "Label3(0)", "80 %",
                                    Suffix(" %"), nullptr, "Norm", "80", 80, &lNormalizePercent}}};
  return s;
}

const EffectDialogSpec& FlangerSpec() {
  static const EffectDialogSpec s{
      "Flanger Effect", 4740, 5160, "Flanger", true, true, L::Rows,
      {{"sldDelayRate", "Delay Rate", 0, 20, 10, "lblDelayRate", "10 ms", Suffix(" ms"), nullptr, "DelayRate", "10",
        10, &lDelayRate},
       {"sldMixDepth", "Mix Depth", 0, 100, 30, "lblMixDepth", "30 %", Suffix(" %"), nullptr, "MixDepth", "30", 30,
        &lMixDepth},
       {"sldFeedbackGain", "Feedback Gain", 0, 100, 10, "lblFeedbackGain", "10 %", Suffix(" %"), nullptr,
        "FeedbackGain", "10", 10, &lFeedbackGain},
       {"sldSweepDepth", "Sweep Depth", 0, 100, 50, "lblSweepDepth", "50 %", Suffix(" %"), nullptr, "SweepDepth",
        "50", 50, &lSweepDepth},
       {"sldSweepRate", "Sweep Rate", 0, 100, 5, "lblSweepRate", "5 %", Suffix(" %"), nullptr, "SweepRate", "5", 5,
        &lSweepRate},
       {"sldSweepPhase", "Sweep Phase", 0, 360, 0, "lblSweepPhase", "0 rad", PhaseReadout(), nullptr, "SweepPhase",
        "0", 0, &lSweepPhase, &PhaseOf}}};
  return s;
}

const EffectDialogSpec& VibratoSpec() {
  static const EffectDialogSpec s{
      "Vibrato", 7335, 2610, "Vibrato", true, false, L::Groups,
      {{"sldSweepDepth", "Sweep Depth", 1, 100, 40, "lblSweepDepth", "40 %", Suffix(" %"), nullptr, "Depth", "40", 40,
        &lSweepDepth},
       {"sldSweepFrequency", "Sweep Frequency", 1, 20, 3, "lblSweepFrequency", "3 Hz", Suffix(" Hz"), nullptr,
        "Frequency", "3", 3, &lSweepFrequency},
       {"sldSweepPhase", "Sweep Phase", 1, 360, 1, "lblSweepPhase", "1 rad", PhaseReadout(), nullptr, "Phase", "1", 1,
        &lSweepPhase, &PhaseOf}}};
  return s;
}

const EffectDialogSpec& DelaySpec() {
  static const EffectDialogSpec s{
      "Delay Effect", 7830, 2640, "Delay", true, true, L::Groups,
      {{"sldDelayTime", "Delay Time", 100, 500, 120, "lblDelayTime", "120 ms", Suffix(" ms"), nullptr, "DelayTime",
        "120", 120, &lDelayTime},
       {"sldMixDepth", "Mix Depth", 20, 80, 50, "lblMixDepth", "50", Plain(), nullptr, "MixDepth", "50", 50,
        &lMixDepth},
       {"sldFeedbackGain", "Feedback Gain", 1, 90, 90, "lblFeedbackGain", "10 %", Suffix(" %"), nullptr,
        "FeedbackGain", "90", 90, &lFeedbackGain}}};
  return s;
}

const EffectDialogSpec& NotchSpec() {
  static const EffectDialogSpec s{
      "Notch", 4770, 3495, "Notch", true, false, L::Groups,
      {{"sldFrequencyPercent", "Frequency", 1, 100, 85, "lblFrequencyPercent", "85 %", Suffix(" %"), nullptr,
        "FrequencyPercent", "85", 85, &lFrequencyPercent},
       {"sldSteepness", "Steepness", 50, 200, 50, "lblSteepness", "10", Plain(), nullptr, "Steepness", "50", 50,
        &lSteepness}}};
  return s;
}

const EffectDialogSpec& BandPassSpec() {
  static const EffectDialogSpec s{
      "Band Pass Filter", 5475, 3405, "BandPass", true, false, L::Groups,
      {{"sldFrequencyPercent", "Bandpass Frequency", 100, 400, 200, "lblFrequencyPercent", "100", nullptr, nullptr,
        "FrequencyPercent", "100", 100, &lFrequencyPercent},
       {"sldSteepness", "Steepness", 50, 200, 100, "lblSteepness", "100", Plain(), nullptr, "Steepness", "100", 100,
        &lSteepness}}};
  return s;
}

const EffectDialogSpec& LowPassSpec() {
  static const EffectDialogSpec s{
      "Low Pass Filter", 4740, 3570, "LowPass", true, true, L::Groups,
      {{"sldFrequencyPercent", "Frequency", 1, 100, 85, "lblFrequencyPercent", "85 %", Suffix(" %"), nullptr,
        "FrequencyPercent", "50", 85, &lFrequencyPercent},
       {"sldSteepness", "Steepness", 50, 200, 50, "lblSteepness", "10", Tenths(), nullptr, "Steepness", "100", 50,
        &lSteepness}}};
  return s;
}

const EffectDialogSpec& HighPassSpec() {
  static const EffectDialogSpec s{
      "High Pass Filter", 5505, 3735, "HighPass", true, true, L::Groups,
      {{"sldFrequencyPercent", "Frequency", 50, 400, 50, "lblFrequencyPercent", "50 %", Suffix(" %"), nullptr,
        "FrequencyPercent", "50", 50, &lFrequencyPercent},
       {"sldSteepness", "Steepness", 50, 200, 100, "lblSteepness", "100", Plain(), nullptr, "Steepness", "100", 100,
        &lSteepness}}};
  return s;
}

std::vector<EffectSlider> ShelfSliders() {
  return {{"sldFrequency", "Frequency %", 100, 400, 100, "lblFrequency", "100 %", Suffix(" %"), nullptr, "Frequency",
           "100", 100, &lShelfFrequency},
          {"sldGain", "db Gain", -20, 15, -10, "lbdbGain", "-10 db", Suffix(" db"), nullptr, "Gain", "-10", -10,
           &lShelfGain},
          {"sldSteepness", "Steepness", 50, 200, 100, "lblSteepness", "100", Plain(), nullptr, "Steepness", "100", 100,
           &lSteepness}};
}

const EffectDialogSpec& LowShelfSpec() {
  static const EffectDialogSpec s{"Low Shelf Filter", 6495, 3195, "LowShelf", true, true, L::Groups, ShelfSliders()};
  return s;
}

const EffectDialogSpec& HighShelfSpec() {
  static const EffectDialogSpec s{"High Shelf Filter", 6600, 3150, "HighShelf", true, true, L::Groups, ShelfSliders()};
  return s;
}

// Page 0 the compressor's panel, page 1 the expander's.
const EffectDialogSpec& AmplifierSpec() {
  static const EffectDialogSpec s{
      "Amplifier", 4815, 3885, nullptr, true, false, L::Rows,
      {{"slddbThreshold", "dB Threshold", -92, 0, -40, nullptr, nullptr, nullptr, "Compressor", "dbThreshold", "-40",
        -40, &lThreshold, nullptr, 0},
       {"sldCompressionRate", "Compression Rate", 1, 100, 4, nullptr, nullptr, nullptr, "Compressor",
        "CompressionRate", "50", 50, &lAmpRate, nullptr, 0},
       {"sldRMSTime", "RMS Time", 1, 100, 100, nullptr, nullptr, nullptr, "Compressor", "RMSTime", "100", 100,
        &lRMSTime, nullptr, 0},
       {"sldExpdbThreshold", "dB Threshold", -92, 0, -10, nullptr, nullptr, nullptr, "Expander", "dbThreshold", "-10",
        -50, &lThreshold, nullptr, 1},
       {"sldExpansionRate", "Expansion Rate", 1, 100, 50, nullptr, nullptr, nullptr, "Expander", "ExpansionsRate",
        "50", 4, &lAmpRate, nullptr, 1},
       {"sldExpRMSTime", "RMS Time", 1, 100, 100, nullptr, nullptr, nullptr, "Expander", "RMSTime", "100", 100,
        &lRMSTime, nullptr, 1}}};
  return s;
}

const EffectDialogSpec& NoiseSpec() {
  static const EffectDialogSpec s{"Add Noise", 3840, 2325, "Noise", true, false, L::Stacked,
                                  {{"sldNoise", "Amplitude", -92, 0, -30, nullptr, nullptr, nullptr, nullptr,
                                    "NoiseLevel", "-30", -30, &lNoiseLevel}}};
  return s;
}

const EffectDialogSpec& RemoveSilenceSpec() {
  static const EffectDialogSpec s{
      "Remove Silence", 4440, 5370, "RemoveSilence", true, false, L::Stacked,
      {{"sldDBThreshold", "Threshold", -92, 0, -20, "lblDBThreshold", "-20 dB", Suffix(" dB"), nullptr, "Threshold",
        "-40", -20, &lThreshold},
       {"sldAttackTime", "Attack Time", 1, 200, 1, "lblAttackTime", "1 ms", Suffix(" ms"), nullptr, "Attack", "1", 1,
        &lAttackTime},
       {"sldReleaseTime", "Release Time", 10, 150, 10, "lblReleaseTime", "10 ms", Suffix(" ms"), nullptr, "Release",
        "10", 10, &lReleaseTime}}};
  return s;
}

const EffectDialogSpec& SilenceSpec() {
  static const EffectDialogSpec s{"Insert Silence", 4560, 2730, "Silence", true, false, L::Rows,
                                  {{"sldlMilliSec", nullptr, 1, 10000, 343, "lbllMilliSec", "343 ms",
                                    [](int v) { return SilenceLengthText(v); }, nullptr, "MS", "343", 343,
                                    &lSilenceLength, nullptr, 0}}};
  return s;
}

const EffectDialogSpec& MixSpec() {
  static const EffectDialogSpec s{"Mix", 4590, 2835, "Mix", true, false, L::Stacked,
                                  {{"sldMixPercent", nullptr, 1, 100, 50, "lblSelected", "50 %", Plain(), nullptr,
                                    "MixPercent", "50", 50, nullptr}}};
  return s;
}

const EffectDialogSpec& PitchSpec() {
  static const EffectDialogSpec s{"Pitch", 3795, 3000, "Pitch", true, false, L::Stacked,
                                  {{"sldPitch", "Pitch", 1, 200, 100, "lblPitch", "100", Plain(), nullptr, "Pitch",
                                    "100", 100, &lPitchPercent}}};
  return s;
}

const EffectDialogSpec& ResampleSpec() {
  static const EffectDialogSpec s{"Resample", 3615, 2340, nullptr, false, false, L::Stacked,
                                  {{"sldRate", "Sample Rate", 1, 200, 100, "lblate", "100", Plain(), nullptr, nullptr,
                                    nullptr, 100, &lResamplePercent}}};
  return s;
}

}  // namespace

QString BandFrequencyText(const QString& rateText, int value) {
  const double rate = StoredWhole(rateText);
  if (value == 0) return QStringLiteral("0");
  return Numeric(std::nearbyint(rate / value * 100.0) / 100.0);
}

QString SilenceLengthText(int ms) {
  if (ms < 1000) return QString::number(ms) + QStringLiteral(" ms");
  return Numeric(ms / 1000.0) + QStringLiteral(" seconds");
}

// ---- Volume ----

frmVolume::frmVolume() : EffectDialog(VolumeSpec()) {
  auto* t1 = new QLabel(QStringLiteral("Increase or decrease the volume by percentage"), this);
  auto* t2 = new QLabel(QStringLiteral("The current volume is 100%"), this);
  Top()->addWidget(t1);
  Top()->addWidget(t2);
  auto* scale = new QHBoxLayout;
  for (int v = 0; v <= 200; v += 25) {
    scale->addWidget(new QLabel(QString::number(v), this));
    if (v < 200) scale->addStretch(1);
  }
  Bottom()->addLayout(scale);
}

void frmVolume::Scrolled(int i) { lVolumePercent = SliderAt(i)->value(); }

void frmVolume::Closed(bool applied) {
  if (!applied) lVolumePercent = 100;
}

// ---- Fades, flanger, vibrato, delay ----

frmFadeIn::frmFadeIn() : EffectDialog(FadeInSpec()) {}
frmFadeOut::frmFadeOut() : EffectDialog(FadeOutSpec()) {}
frmFlanger::frmFlanger() : EffectDialog(FlangerSpec()) {}
frmVibrato::frmVibrato() : EffectDialog(VibratoSpec()) {}

frmDelay::frmDelay() : EffectDialog(DelaySpec()) {
  // The mix slider's ends: the input on the left, the echo on the right.
  if (QWidget* group = Slider(QStringLiteral("sldMixDepth"))->parentWidget()) {
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Input"), group));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("Echo"), group));
    if (auto* l = qobject_cast<QVBoxLayout*>(group->layout())) l->insertLayout(1, ends);
  }
}

// ---- Normalize ----

frmNormalize::frmNormalize() : EffectDialog(NormalizeSpec()) {
  chkLeveling = new QCheckBox(QStringLiteral("Leveling"), this);
  chkLeveling->setObjectName(QStringLiteral("chkLeveling"));
  chkLeveling->setChecked(true);
  Bottom()->addWidget(chkLeveling);
}

void frmNormalize::LoadSettings(bool defaults) {
  EffectDialog::LoadSettings(defaults);
  const int leveling =
      defaults ? 0 : StoredWhole(ReadSetting(kAppSonvia, QStringLiteral("Normalize"), QStringLiteral("Leveling"),
                                             QStringLiteral("0")));
  chkLeveling->setChecked(leveling != 0);
}

void frmNormalize::CopyToVariables() {
  EffectDialog::CopyToVariables();
  bLeveling = chkLeveling->isChecked();
}

void frmNormalize::StoreSettings() {
  EffectDialog::StoreSettings();
  WriteSetting(kAppSonvia, QStringLiteral("Normalize"), QStringLiteral("Leveling"),
               chkLeveling->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- Filters ----

frmNotch::frmNotch() : EffectDialog(NotchSpec()) {}
frmLowPass::frmLowPass() : EffectDialog(LowPassSpec()) {}
frmLowShelf::frmLowShelf() : EffectDialog(LowShelfSpec()) {}
frmHighShelf::frmHighShelf() : EffectDialog(HighShelfSpec()) {}

frmHighPass::frmHighPass() : EffectDialog(HighPassSpec()) { Label2 = AddRateLine(this, Top()); }

frmBandPass::frmBandPass() : EffectDialog(BandPassSpec()) { Label2 = AddRateLine(this, Top()); }

void frmBandPass::Form_Load() {
  EffectDialog::Form_Load();
  LoadSettings(true);
}

void frmBandPass::Scrolled(int i) {
  if (i == 0)
    ReadoutAt(0)->setText(BandFrequencyText(Label2->text(), SliderAt(0)->value()));
  else
    EffectDialog::Scrolled(i);
}

void frmBandPass::LoadSettings(bool defaults) {
  const auto& s = Spec().sliders;
  lFrequencyPercent = defaults ? s[0].def : ReadStored(s[0]);
  lSteepness = defaults ? s[1].def : ReadStored(s[1]);
  SetPosition(0, lFrequencyPercent);
  SetPosition(1, lSteepness);
}

void frmBandPass::StoreSettings() {
  lFrequencyPercent = SliderAt(0)->value();
  lSteepness = SliderAt(1)->value();
  const auto& s = Spec().sliders;
  Store(s[0], QString::number(lFrequencyPercent));
  Store(s[1], QString::number(lSteepness));
}

// ---- Amplifier ----

frmAmplifier::frmAmplifier() : EffectDialog(AmplifierSpec()) {
  pnlCompExp = new QFrame(this);
  pnlCompExp->setObjectName(QStringLiteral("pnlCompExp"));
  pnlCompExp->setFrameShape(QFrame::StyledPanel);
  auto* l = new QVBoxLayout(pnlCompExp);
  l->addWidget(new QLabel(QStringLiteral("Amplifier type"), pnlCompExp));
  auto* row = new QHBoxLayout;
  const char* texts[2] = {"Compressor", "Expander"};
  for (int k = 0; k < 2; ++k) {
    optAmp[k] = new QRadioButton(QString::fromUtf8(texts[k]), pnlCompExp);
    optAmp[k]->setObjectName(QStringLiteral("optAmp(%1)").arg(k));
    row->addWidget(optAmp[k]);
  }
  l->addLayout(row);
  ExclusiveGroup(this, {optAmp[0], optAmp[1]});
  optAmp[0]->setChecked(true);
  for (int k = 0; k < 2; ++k)
    connect(optAmp[k], &QRadioButton::toggled, this, [this, k](bool on) {
      if (on) optAmp_Click(k);
    });
  Top()->addWidget(pnlCompExp);
  pnlCompress = Page(0);
  pnlExpander = Page(1);
  pnlCompress->setObjectName(QStringLiteral("pnlCompress"));
  pnlExpander->setObjectName(QStringLiteral("pnlExpander"));
}

void frmAmplifier::Form_Load() {
  setFixedHeight(ui::Px(4400 + (lCaptionHeight - lDesignCaptionHeight)));
  EffectDialog::Form_Load();
  optAmp[1]->setChecked(true);
}

void frmAmplifier::optAmp_Click(int) { LoadAmplifierSettings(); }

void frmAmplifier::LoadSettings(bool) { LoadAmplifierSettings(); }

void frmAmplifier::LoadAmplifierSettings() {
  const int mode = optAmp[1]->isChecked() ? 1 : 0;
  pnlExpander->setVisible(mode == 1);
  pnlCompress->setVisible(mode == 0);
  const auto& s = Spec().sliders;
  const int n = static_cast<int>(s.size());
  if (optSettings[1]->isChecked()) {
    for (int i = 0; i < n; ++i)
      if (s[i].page == mode) SetPosition(i, s[i].def);
  } else {
    for (int page : {1, 0})
      for (int i = 0; i < n; ++i)
        if (s[i].page == page) SetPosition(i, ReadStored(s[i]));
  }
}

void frmAmplifier::CopyToVariables() {
  const int mode = optAmp[0]->isChecked() ? 0 : 1;
  lAmpType = mode;
  const auto& s = Spec().sliders;
  for (int i = 0; i < static_cast<int>(s.size()); ++i)
    if (s[i].page == mode) *s[i].target = SliderAt(i)->value();
}

void frmAmplifier::StoreSettings() {
  const auto& s = Spec().sliders;
  for (int page : {1, 0})
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
      if (s[i].page == page) Store(s[i], QString::number(SliderAt(i)->value()));
}

// ---- Noise ----

frmNoise::frmNoise() : EffectDialog(NoiseSpec()) {
  auto* row = new QHBoxLayout;
  auto* col = new QVBoxLayout;
  const char* texts[2] = {"Gaussian noise", "White noise"};
  for (int k = 0; k < 2; ++k) {
    optNoise[k] = new QRadioButton(QString::fromUtf8(texts[k]), this);
    optNoise[k]->setObjectName(QStringLiteral("optNoise(%1)").arg(k));
    col->addWidget(optNoise[k]);
  }
  ExclusiveGroup(this, {optNoise[0], optNoise[1]});
  optNoise[0]->setChecked(true);
  row->addLayout(col);
  row->addStretch(1);
  Top()->addLayout(row);
}

void frmNoise::LoadSettings(bool defaults) {
  const EffectSlider& s = Spec().sliders[0];
  SetPosition(0, defaults ? s.def : ReadStored(s));
  lNoiseType = defaults ? 1
                        : StoredWhole(ReadSetting(kAppSonvia, QStringLiteral("Noise"), QStringLiteral("NoiseType"),
                                                  QStringLiteral("1")));
  lNoiseLevel = SliderAt(0)->value();
  optNoise[lNoiseType == 1 ? 0 : 1]->setChecked(true);
}

void frmNoise::CopyToVariables() {
  lNoiseLevel = SliderAt(0)->value();
  lNoiseType = optNoise[0]->isChecked() ? 1 : 2;
}

void frmNoise::StoreSettings() {
  EffectDialog::StoreSettings();
  WriteSetting(kAppSonvia, QStringLiteral("Noise"), QStringLiteral("NoiseType"), QString::number(lNoiseType));
}

// ---- Remove silence, insert silence, mix, pitch, resample ----

frmRemoveSilence::frmRemoveSilence() : EffectDialog(RemoveSilenceSpec()) {}

void frmRemoveSilence::LoadSettings(bool defaults) {
  const auto& s = Spec().sliders;
  for (int i = 0; i < 3; ++i) *s[i].target = defaults ? s[i].def : ReadStored(s[i]);
  for (int i = 0; i < 3; ++i) SetPosition(i, *s[i].target);
}

frmSilence::frmSilence() : EffectDialog(SilenceSpec()) {
  pnlInsSilence = Page(0);
  pnlInsSilence->setObjectName(QStringLiteral("pnlInsSilence"));
  pnlInsSilence->hide();
}

void frmSilence::LoadSettings(bool defaults) {
  EffectDialog::LoadSettings(defaults);
  Scrolled(0);
}

frmMix::frmMix() : EffectDialog(MixSpec()) {
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Percentage of Selection"), this));
  right->addWidget(new QLabel(QStringLiteral("Percentage of Secondary"), this));
  auto* secondary = new QLabel(QStringLiteral("50 %"), this);
  secondary->setObjectName(QStringLiteral("lblSecondary"));
  right->addWidget(secondary);
  row->addLayout(left);
  row->addStretch(1);
  row->addLayout(right);
  Bottom()->addLayout(row);
}

void frmMix::Scrolled(int i) {
  EffectDialog::Scrolled(i);
  Label(QStringLiteral("lblSecondary"))->setText(QString::number(100 - SliderAt(0)->value()));
}

void frmMix::CopyToVariables() {
  lMixSelectionPercent = SliderAt(0)->value();
  lMixSecondaryPercent = 100 - lMixSelectionPercent;
}

frmPitch::frmPitch() : EffectDialog(PitchSpec()) {}
frmResample::frmResample() : EffectDialog(ResampleSpec()) {}
