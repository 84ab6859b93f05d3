// The parameter-dialog protocol: load, scroll, the option pair, Apply, Exit, the close box
// and the stored positions; once on the shared window class (told on the flanger) and then
// for every dialog's own table.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "platform/audio/effects/EffectParams.h"
#include "app/modSettings.h"
#include "tests/editing/effectsui_fixture.h"

namespace effectsui {
namespace {

QString Stored(const char* section, const char* key) {
  return ReadSetting(kAppSonvia, QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
}

// Closing leaves the destruction of a form to a deferred delete, which would wait for an event
// loop the test never enters. This runs the pending deletes now, so that IsFormLoaded and the next
// load see the final state.
void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

using EffectsUiProtocol = EffectsUiTest;

TEST_F(EffectsUiProtocol, LoadScrollApply) {
  // Set to false first, so that the true seen after loading must come from the load. A dialog
  // counts as cancelled from the start, and only Apply clears that.
  bDialogCancelled = false;
  auto& d = ui::Load<frmFlanger>();
  EXPECT_TRUE(bDialogCancelled);
  EXPECT_TRUE(d.optSettings[1]->isChecked());
  EXPECT_EQ(d.windowTitle(), "Flanger Effect");
  EXPECT_EQ(d.Position("sldDelayRate"), 10);
  EXPECT_EQ(d.Label("lblDelayRate")->text(), "10 ms");
  // Positions written by code leave the read-outs; the user's moves rewrite them.
  d.SetSlider("sldDelayRate", 15);
  EXPECT_EQ(d.Label("lblDelayRate")->text(), "10 ms");
  Move(d, "sldDelayRate", 12);
  EXPECT_EQ(d.Label("lblDelayRate")->text(), "12 ms");
  Move(d, "sldSweepPhase", 90);
  // The slider holds degrees and the read-out whole radians: 90 degrees are 1.57 and read "2 rad",
  // 180 degrees are 3.14 and read "3 rad".
  EXPECT_EQ(d.Label("lblSweepPhase")->text(), "2 rad");
  Move(d, "sldSweepPhase", 180);
  EXPECT_EQ(d.Label("lblSweepPhase")->text(), "3 rad");
  d.cmdApply_Click();
  EXPECT_FALSE(bDialogCancelled);
  EXPECT_EQ(lDelayRate, 12);
  // The variable gets the rounded radians while the store keeps the degrees, "180" below. Storing
  // the 3 would lose the slider's place.
  EXPECT_EQ(lSweepPhase, 3);
  // This slider was never touched, yet Apply hands on its position too.
  EXPECT_EQ(lMixDepth, 30);
  // Apply unloads the form before it returns, so no Gone() is needed before this check.
  EXPECT_FALSE(ui::IsFormLoaded("frmFlanger"));
  EXPECT_EQ(Stored("Flanger", "DelayRate"), "12");
  EXPECT_EQ(Stored("Flanger", "SweepPhase"), "180");
}

TEST_F(EffectsUiProtocol, ExitAndCloseBoxStoreThePositionsAndCountAsCancelled) {
  for (auto close : {ExitDialog, CloseBox}) {
    // 7 differs from the design's 10 and from the 3 moved to below, so a write by the load, the
    // move or the closing would show.
    lDelayRate = 7;
    auto& d = ui::Load<frmFlanger>();
    Move(d, "sldDelayRate", 3);
    Move(d, "sldSweepPhase", 360);
    close(d);
    Gone();
    EXPECT_TRUE(bDialogCancelled);
    // Moving and closing leave this dialog's variables alone; only the store learns the new
    // position.
    EXPECT_EQ(lDelayRate, 7);
    EXPECT_FALSE(ui::IsFormLoaded("frmFlanger"));
    EXPECT_EQ(Stored("Flanger", "DelayRate"), "3");
    // The next opening starts from the design, and "Use last settings" brings the positions
    // back without touching the read-outs; this dialog copies them into its variables.
    auto& again = ui::Load<frmFlanger>();
    EXPECT_EQ(again.Position("sldDelayRate"), 10);
    again.optSettings[0]->setChecked(true);
    EXPECT_EQ(again.Position("sldDelayRate"), 3);
    // The read-out still shows the design value while the slider stands at 3, because positions
    // written by code do not refresh it.
    EXPECT_EQ(again.Label("lblDelayRate")->text(), "10 ms");
    EXPECT_EQ(lDelayRate, 3);
    // The stored 360 degrees pass through the same conversion as in Apply: 6.28 becomes 6.
    EXPECT_EQ(lSweepPhase, 6);
    again.optSettings[1]->setChecked(true);
    EXPECT_EQ(again.Position("sldDelayRate"), 10);
    EXPECT_EQ(lDelayRate, 10);
    // Leaving here stores the design position 10 again. The second round is not affected, since it
    // moves the slider to 3 before closing.
    again.cmdExit_Click();
    Gone();
  }
}

TEST_F(EffectsUiProtocol, StoredTextIsReadAsTheNumberAtItsStartAndKeptInRange) {
  // Reading stops at the first character that is not part of the number, so "15 ms" gives 15.
  // "500" is cut to the slider's end at 100, "abc" has no number and gives 0, and "&H20" is read
  // as hexadecimal, 32.
  WriteSetting(kAppSonvia, "Flanger", "DelayRate", "15 ms");
  WriteSetting(kAppSonvia, "Flanger", "MixDepth", "500");
  WriteSetting(kAppSonvia, "Flanger", "FeedbackGain", "abc");
  WriteSetting(kAppSonvia, "Flanger", "SweepDepth", "&H20");
  auto& d = ui::Load<frmFlanger>();
  d.optSettings[0]->setChecked(true);
  EXPECT_EQ(d.Position("sldDelayRate"), 15);
  EXPECT_EQ(d.Position("sldMixDepth"), 100);
  EXPECT_EQ(d.Position("sldFeedbackGain"), 0);
  EXPECT_EQ(d.Position("sldSweepDepth"), 32);
  d.cmdExit_Click();
}

// Dialogs that leave the variables to Apply when an option is chosen.
TEST_F(EffectsUiProtocol, OptionChoiceCopiesOnlyWhereTheDialogDoes) {
  // 25 is neither the default nor the fallback of the depth slider, so it survives the option
  // choice only if the dialog writes nothing until Apply.
  lSweepDepth = 25;
  auto& v = ui::Load<frmVibrato>();
  v.optSettings[0]->setChecked(true);
  EXPECT_EQ(lSweepDepth, 25);
  v.cmdApply_Click();
  EXPECT_EQ(lSweepDepth, 40);
  // One degree is 0.017 radians and rounds to 0, so the lowest slider position means no phase at
  // all.
  EXPECT_EQ(lSweepPhase, 0);  // 1 degree
  lFrequencyPercent = 5;
  auto& n = ui::Load<frmNotch>();
  n.optSettings[0]->setChecked(true);
  EXPECT_EQ(lFrequencyPercent, 5);
  n.cmdExit_Click();
  lFrequencyPercent = 5;
  auto& h = ui::Load<frmHighPass>();
  h.optSettings[0]->setChecked(true);
  // The high pass does copy on an option choice: with an empty store the slider goes to its
  // fallback 50, and the variable follows without Apply.
  EXPECT_EQ(lFrequencyPercent, 50);
  h.cmdExit_Click();
}

// ---- Every dialog's table ----

struct SliderCase {
  const char* slider;
  const char* key;
  int min, max;
  // Kept apart from the default below because some dialogs differ in the two: the low pass falls
  // back to 50 but defaults to 85.
  int fallback;  // "Use last settings" on an empty store
  int def;       // "Use default settings"
  // Several dialogs share a variable, lSteepness for example, so it has to be checked before the
  // next dialog is applied.
  int32_t* var;  // what Apply writes
  // Usually the slider's maximum itself. For phase sliders it is the converted value, 6 radians
  // for 360 degrees.
  int atMax;     // Apply's value at the slider's upper end
};

struct DialogCase {
  const char* name;
  // Each dialog is a type of its own; the function hides the type, so that one loop can load them
  // all.
  std::function<EffectDialog&()> load;
  const char* section;
  std::vector<SliderCase> sliders;
};

// The lambda names its return type on purpose. Without it the reference would be dropped and the
// form, which cannot be copied, would have to be returned by value.
template <class T>
std::function<EffectDialog&()> Loader() {
  return []() -> EffectDialog& { return ui::Load<T>(); };
}

// Each dialog has a store section of its own, so what one round of the loop writes cannot spoil
// another's empty-store check. Key names often differ from slider names, as with "sldSweepDepth"
// and "Depth", and are spelled out for that reason. Dialogs whose behaviour does not fit the table
// have tests of their own.
std::vector<DialogCase> Dialogs() {
  return {
      {"frmFadeIn", Loader<frmFadeIn>(), "FadeIn",
       {{"sldFrom", "From", 1, 49, 1, 1, &lFadeFrom, 49}, {"sldTo", "To", 50, 100, 100, 100, &lFadeTo, 100}}},
      {"frmFadeOut", Loader<frmFadeOut>(), "FadeOut",
       {{"sldFrom", "From", 50, 100, 100, 100, &lFadeFrom, 100}, {"sldTo", "To", 1, 49, 1, 1, &lFadeTo, 49}}},
      {"frmNormalize", Loader<frmNormalize>(), "Normalize",
       {{"sldFrom", "Norm", 1, 100, 80, 80, &lNormalizePercent, 100}}},
      {"frmFlanger", Loader<frmFlanger>(), "Flanger",
       {{"sldDelayRate", "DelayRate", 0, 20, 10, 10, &lDelayRate, 20},
        {"sldMixDepth", "MixDepth", 0, 100, 30, 30, &lMixDepth, 100},
        {"sldFeedbackGain", "FeedbackGain", 0, 100, 10, 10, &lFeedbackGain, 100},
        {"sldSweepDepth", "SweepDepth", 0, 100, 50, 50, &lSweepDepth, 100},
        {"sldSweepRate", "SweepRate", 0, 100, 5, 5, &lSweepRate, 100},
        {"sldSweepPhase", "SweepPhase", 0, 360, 0, 0, &lSweepPhase, 6}}},
      {"frmVibrato", Loader<frmVibrato>(), "Vibrato",
       {{"sldSweepDepth", "Depth", 1, 100, 40, 40, &lSweepDepth, 100},
        {"sldSweepFrequency", "Frequency", 1, 20, 3, 3, &lSweepFrequency, 20},
        {"sldSweepPhase", "Phase", 1, 360, 1, 1, &lSweepPhase, 6}}},
      {"frmDelay", Loader<frmDelay>(), "Delay",
       {{"sldDelayTime", "DelayTime", 100, 500, 120, 120, &lDelayTime, 500},
        {"sldMixDepth", "MixDepth", 20, 80, 50, 50, &lMixDepth, 80},
        {"sldFeedbackGain", "FeedbackGain", 1, 90, 90, 90, &lFeedbackGain, 90}}},
      {"frmNotch", Loader<frmNotch>(), "Notch",
       {{"sldFrequencyPercent", "FrequencyPercent", 1, 100, 85, 85, &lFrequencyPercent, 100},
        {"sldSteepness", "Steepness", 50, 200, 50, 50, &lSteepness, 200}}},
      {"frmBandPass", Loader<frmBandPass>(), "BandPass",
       {{"sldFrequencyPercent", "FrequencyPercent", 100, 400, 100, 100, &lFrequencyPercent, 400},
        {"sldSteepness", "Steepness", 50, 200, 100, 100, &lSteepness, 200}}},
      {"frmLowPass", Loader<frmLowPass>(), "LowPass",
       {{"sldFrequencyPercent", "FrequencyPercent", 1, 100, 50, 85, &lFrequencyPercent, 100},
        {"sldSteepness", "Steepness", 50, 200, 100, 50, &lSteepness, 200}}},
      {"frmHighPass", Loader<frmHighPass>(), "HighPass",
       {{"sldFrequencyPercent", "FrequencyPercent", 50, 400, 50, 50, &lFrequencyPercent, 400},
        {"sldSteepness", "Steepness", 50, 200, 100, 100, &lSteepness, 200}}},
      {"frmLowShelf", Loader<frmLowShelf>(), "LowShelf",
       {{"sldFrequency", "Frequency", 100, 400, 100, 100, &lShelfFrequency, 400},
        {"sldGain", "Gain", -20, 15, -10, -10, &lShelfGain, 15},
        {"sldSteepness", "Steepness", 50, 200, 100, 100, &lSteepness, 200}}},
      {"frmHighShelf", Loader<frmHighShelf>(), "HighShelf",
       {{"sldFrequency", "Frequency", 100, 400, 100, 100, &lShelfFrequency, 400},
        {"sldGain", "Gain", -20, 15, -10, -10, &lShelfGain, 15},
        {"sldSteepness", "Steepness", 50, 200, 100, 100, &lSteepness, 200}}},
      {"frmNoise", Loader<frmNoise>(), "Noise", {{"sldNoise", "NoiseLevel", -92, 0, -30, -30, &lNoiseLevel, 0}}},
      {"frmRemoveSilence", Loader<frmRemoveSilence>(), "RemoveSilence",
       {{"sldDBThreshold", "Threshold", -92, 0, -40, -20, &lThreshold, 0},
        {"sldAttackTime", "Attack", 1, 200, 1, 1, &lAttackTime, 200},
        {"sldReleaseTime", "Release", 10, 150, 10, 10, &lReleaseTime, 150}}},
      {"frmSilence", Loader<frmSilence>(), "Silence", {{"sldlMilliSec", "MS", 1, 10000, 343, 343, &lSilenceLength, 10000}}},
      {"frmMix", Loader<frmMix>(), "Mix", {{"sldMixPercent", "MixPercent", 1, 100, 50, 50, &lMixSelectionPercent, 100}}},
      {"frmPitch", Loader<frmPitch>(), "Pitch", {{"sldPitch", "Pitch", 1, 200, 100, 100, &lPitchPercent, 200}}},
  };
}

TEST_F(EffectsUiProtocol, EveryTableOptionsRangeEndsAndStore) {
  for (const DialogCase& c : Dialogs()) {
    SCOPED_TRACE(c.name);
    EffectDialog& d = c.load();
    EXPECT_EQ(QString::fromLatin1(d.metaObject()->className()), c.name);
    EXPECT_TRUE(ui::IsFormLoaded(c.name));
    EXPECT_TRUE(bDialogCancelled);
    // This must come before anything is stored for the section: the fixture empties the store, so
    // the positions seen now are the fallbacks.
    d.optSettings[0]->setChecked(true);
    for (const SliderCase& s : c.sliders) EXPECT_EQ(d.Position(s.slider), s.fallback) << s.slider;
    d.optSettings[1]->setChecked(true);
    for (const SliderCase& s : c.sliders) EXPECT_EQ(d.Position(s.slider), s.def) << s.slider;
    // Beyond either end the slider stands at that end.
    for (const SliderCase& s : c.sliders) {
      // A position 1000 beyond the end is outside the range of every slider in the table. The
      // upper end is tried last, which leaves each slider at its maximum for the Apply below.
      d.SetSlider(s.slider, s.min - 1000);
      EXPECT_EQ(d.Position(s.slider), s.min) << s.slider;
      d.SetSlider(s.slider, s.max + 1000);
      EXPECT_EQ(d.Position(s.slider), s.max) << s.slider;
    }
    d.cmdApply_Click();
    Gone();
    EXPECT_FALSE(bDialogCancelled);
    EXPECT_FALSE(ui::IsFormLoaded(c.name));
    for (const SliderCase& s : c.sliders) {
      EXPECT_EQ(*s.var, s.atMax) << s.slider;
      // The store gets the slider position, not the converted value: a phase slider stores "360"
      // although its variable holds 6.
      EXPECT_EQ(Stored(c.section, s.key), QString::number(s.max)) << s.key;
    }
    // Exit stores the moved positions too.
    EffectDialog& again = c.load();
    // Some sliders already stand at their minimum after loading, so this moves nothing there.
    // Their position must be stored on Exit all the same.
    for (const SliderCase& s : c.sliders) Move(again, s.slider, s.min);
    again.cmdExit_Click();
    Gone();
    EXPECT_TRUE(bDialogCancelled);
    for (const SliderCase& s : c.sliders) EXPECT_EQ(Stored(c.section, s.key), QString::number(s.min)) << s.key;
  }
}

// The descriptions hold together: each key's dialog is built from its own description, each
// slider stays within its range and feeds a parameter of the operation, no panel feeds one
// parameter twice, a parameter no slider feeds is left to the conversion, and a preset meant
// for a slider has one.
TEST_F(EffectsUiProtocol, EveryDescriptionsDialogSlidersAndOperationAgree) {
  QStringList keys;
  for (const EffectDescription& e : EffectDescriptions()) {
    SCOPED_TRACE(e.key);
    // A key that appears twice would make a lookup by key ambiguous.
    EXPECT_FALSE(keys.contains(QString::fromLatin1(e.key)));
    keys << QString::fromLatin1(e.key);
    if (e.load) {
      EffectDialog& d = e.load();
      // The addresses are compared, not the contents: the dialog must use this very description
      // and not a similar one or a copy.
      EXPECT_EQ(&d.Design(), &e.dialog);
      d.cmdExit_Click();
      Gone();
    }
    for (const EffectSlider& s : e.dialog.sliders) {
      EXPECT_TRUE(s.min <= s.initial && s.initial <= s.max) << s.name;
      EXPECT_TRUE(s.min <= s.Default() && s.Default() <= s.max) << s.name;
    }
    for (const EffectPreset& p : e.presets) {
      // A preset not meant for a slider passes at once. Otherwise some slider of the dialog must
      // have the preset's variable as its target, or the value would never show in the dialog.
      bool filled = !p.slider;
      for (const EffectSlider& s : e.dialog.sliders) filled = filled || s.target == p.variable;
      EXPECT_TRUE(filled) << p.value;
    }
    if (!e.operation) continue;
    // A dialog with two panels has a second operation, and each operation is checked against its
    // own panel.
    for (const char* name : {e.operation, e.operation2}) {
      if (!name) continue;
      const audio::effects::EffectParams* op = EngineOf(name);
      ASSERT_NE(op, nullptr) << name;
      // This compares pointers, which is enough because name was copied from one of these two
      // fields.
      const int page = name == e.operation2 ? 1 : 0;
      std::vector<int> fed(op->count, 0);
      for (const EffectSlider& s : e.dialog.sliders) {
        // A negative page means that the slider belongs to no single panel, so it counts for both
        // operations.
        if (s.page >= 0 && s.page != page) continue;
        // An assertion that stops the test, because the index is used on the next line and would
        // reach outside the vector.
        ASSERT_TRUE(s.param >= 0 && s.param < op->count) << s.name;
        ++fed[s.param];
      }
      for (int i = 0; i < op->count; ++i) {
        EXPECT_LE(fed[i], 1) << name << " " << i;
        // The trim's side is its option buttons', handed on by the dialog itself.
        if (!e.convert && std::string_view(e.key) != "Trim") {
          // Without a conversion each parameter needs exactly one slider. With one, a parameter
          // may have none, since the conversion can supply it.
          EXPECT_EQ(fed[i], 1) << name << " " << i;
        }
      }
    }
  }
}

TEST_F(EffectsUiProtocol, NormalizeLeveling) {
  auto& d = ui::Load<frmNormalize>();
  EXPECT_TRUE(d.chkLeveling->isChecked());
  // A missing entry counts as off, although the box is checked when the dialog opens.
  d.optSettings[0]->setChecked(true);  // empty store
  EXPECT_FALSE(d.chkLeveling->isChecked());
  // Checked again by hand, so that the next option choice has something to clear.
  d.chkLeveling->setChecked(true);
  d.optSettings[1]->setChecked(true);
  EXPECT_FALSE(d.chkLeveling->isChecked());
  d.chkLeveling->setChecked(true);
  d.cmdApply_Click();
  EXPECT_TRUE(bLeveling);
  // The check box is stored as a number, "1" for checked.
  EXPECT_EQ(Stored("Normalize", "Leveling"), "1");
  auto& again = ui::Load<frmNormalize>();
  again.chkLeveling->setChecked(false);
  again.cmdApply_Click();
  EXPECT_FALSE(bLeveling);
}

// 100 means unchanged volume here, and every way out except Apply must end there.
TEST_F(EffectsUiProtocol, VolumeHandsOnEachMoveAndFallsBackTo100) {
  lVolumePercent = 100;
  auto& d = ui::Load<frmVolume>();
  EXPECT_FALSE(d.optSettings[0]->isVisibleTo(&d));
  d.cmdApply_Click();
  EXPECT_EQ(lVolumePercent, 100);
  EXPECT_FALSE(bDialogCancelled);
  for (auto close : {ExitDialog, CloseBox}) {
    auto& v = ui::Load<frmVolume>();
    Move(v, "sldrVol", 150);
    // The variable follows at once, without Apply, so a listener can hear the change while the
    // dialog is open.
    EXPECT_EQ(lVolumePercent, 150);
    close(v);
    Gone();
    // Because each move has already been handed on, cancelling has to put the variable back to 100
    // and cannot simply leave it alone.
    EXPECT_EQ(lVolumePercent, 100);
    EXPECT_TRUE(bDialogCancelled);
  }
}

// Each number of the scale stands under the handle's place for that value, at any width.
TEST_F(EffectsUiProtocol, VolumeScaleNumbersStandUnderTheHandle) {
  auto& d = ui::Load<frmVolume>();
  d.show();
  // The layout settles only when the pending events run; before that the positions compared below
  // would be meaningless.
  QCoreApplication::processEvents();
  QSlider* slider = d.Slider(QStringLiteral("sldrVol"));
  for (int v : {25, 100, 175, 200}) {
    Move(d, "sldrVol", v);
    QStyleOptionSlider opt;
    // The slider's own way of filling this option is protected, so the test fills it by hand. The
    // style needs the range, the position and the orientation to work out where the handle is.
    opt.initFrom(slider);
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = opt.sliderValue = v;
    opt.orientation = Qt::Horizontal;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    const int handleX = slider->mapTo(&d, handle.center()).x();
    // The numbers are 25 apart and named by their index, so 100 is looked up as lblScale(4) and
    // 200 as lblScale(8).
    QLabel* number = d.findChild<QLabel*>(QStringLiteral("lblScale(%1)").arg(v / 25));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), QString::number(v));
    const int numberX = number->mapTo(&d, number->rect().center()).x();
    // Two pixels are allowed for rounding. The last number may also stand up to half its width off
    // the handle.
    EXPECT_LE(std::abs(numberX - handleX), 2 + (v == 200 ? number->width() / 2 : 0)) << v;
  }
  d.cmdExit_Click();
}

TEST_F(EffectsUiProtocol, AmplifierModesAndPanels) {
  auto& d = ui::Load<frmAmplifier>();
  EXPECT_TRUE(d.optAmp[1]->isChecked());
  // isHidden tells whether the panel itself was hidden, so it works although the dialog is never
  // shown.
  EXPECT_FALSE(d.pnlExpander->isHidden());
  EXPECT_TRUE(d.pnlCompress->isHidden());
  d.optAmp[0]->setChecked(true);
  EXPECT_TRUE(d.pnlExpander->isHidden());
  EXPECT_FALSE(d.pnlCompress->isHidden());
  EXPECT_EQ(d.Position("slddbThreshold"), -40);
  EXPECT_EQ(d.Position("sldCompressionRate"), 50);
  EXPECT_EQ(d.Position("sldRMSTime"), 100);
  d.optSettings[0]->setChecked(true);  // empty store
  EXPECT_EQ(d.Position("slddbThreshold"), -40);
  EXPECT_EQ(d.Position("sldCompressionRate"), 50);
  EXPECT_EQ(d.Position("sldExpdbThreshold"), -10);
  EXPECT_EQ(d.Position("sldExpansionRate"), 50);
  EXPECT_EQ(d.Position("sldExpRMSTime"), 100);
  // Bringing back stored positions fills the sliders of both panels but does not switch the mode.
  EXPECT_FALSE(d.pnlCompress->isHidden());
  // This slider's panel is hidden at the moment. Its position must still be stored, while only the
  // visible compressor may feed the variables.
  Move(d, "sldExpansionRate", 77);
  Move(d, "sldCompressionRate", 12);
  d.cmdApply_Click();
  EXPECT_EQ(lAmpType, 0);
  // Both panels have a rate and share this variable. The chosen mode decides which one it gets,
  // here the compressor's 12 and not the expander's 77.
  EXPECT_EQ(lAmpRate, 12);
  EXPECT_EQ(Stored("Expander", "ExpansionsRate"), "77");
  EXPECT_EQ(Stored("Compressor", "CompressionRate"), "12");
  EXPECT_EQ(Stored("Compressor", "dbThreshold"), "-40");
}

TEST_F(EffectsUiProtocol, NoiseTypeFromTheStoreAndStoredFromTheVariable) {
  WriteSetting(kAppSonvia, "Noise", "NoiseType", "2");
  auto& d = ui::Load<frmNoise>();
  EXPECT_TRUE(d.optNoise[0]->isChecked());
  d.optSettings[0]->setChecked(true);
  // Types count from 1 and the buttons from 0, so the stored 2 selects button 1.
  EXPECT_TRUE(d.optNoise[1]->isChecked());
  EXPECT_EQ(lNoiseType, 2);
  d.optSettings[1]->setChecked(true);
  EXPECT_TRUE(d.optNoise[0]->isChecked());
  // Choosing an option copies the level as well as the type, so no Apply is needed here.
  EXPECT_EQ(lNoiseLevel, -30);
  // Exit stores the type the variable holds, whatever the options show.
  d.optNoise[1]->setChecked(true);
  d.cmdExit_Click();
  // The default option above set the variable to 1. Checking the second button by code did not
  // change it, so "1" is stored although the dialog shows type 2.
  EXPECT_EQ(Stored("Noise", "NoiseType"), "1");
}

// The two noise types stand beside the slider, on its left, not above it.
TEST_F(EffectsUiProtocol, NoiseTypesStandLeftOfTheSlider) {
  auto& d = ui::Load<frmNoise>();
  d.show();
  QApplication::processEvents();
  const QSlider* slider = d.Slider(QStringLiteral("sldNoise"));
  // Both rectangles are turned into the dialog's coordinates, since the buttons and the slider may
  // have different parents.
  const QRect s(slider->mapTo(&d, QPoint(0, 0)), slider->size());
  for (QRadioButton* o : d.optNoise) {
    const QRect r(o->mapTo(&d, QPoint(0, 0)), o->size());
    EXPECT_LT(r.right(), s.left()) << o->text().toStdString();
    // Level is meant loosely: a button may lie up to one slider height above or below the slider.
    // Two buttons under each other cannot both be in line with it exactly.
    EXPECT_TRUE(r.bottom() >= s.top() - s.height() && r.top() <= s.bottom() + s.height())
        << o->text().toStdString() << " is not level with the slider";
  }
  d.cmdExit_Click();
}

TEST_F(EffectsUiProtocol, InsertSilenceReadout) {
  auto& d = ui::Load<frmSilence>();
  EXPECT_TRUE(d.pnlInsSilence->isHidden());
  // Below 1000 the value is shown in milliseconds, from 1000 on in seconds divided by 1000: 999
  // reads "999 ms" and 1500 reads "1.5 seconds". The unit stays plural even for one second.
  const std::pair<int, const char*> cases[] = {{999, "999 ms"}, {1000, "1 seconds"}, {1500, "1.5 seconds"},
                                               {10000, "10 seconds"}, {1, "1 ms"}};
  for (const auto& [v, text] : cases) {
    Move(d, "sldlMilliSec", v);
    EXPECT_EQ(d.Label("lbllMilliSec")->text(), text);
  }
  // Unlike the other dialogs, the option choice refreshes the read-out.
  d.optSettings[0]->setChecked(true);
  EXPECT_EQ(d.Label("lbllMilliSec")->text(), "343 ms");
  d.cmdExit_Click();
}

TEST_F(EffectsUiProtocol, MixSharesAddUpTo100) {
  auto& d = ui::Load<frmMix>();
  Move(d, "sldMixPercent", 30);
  EXPECT_EQ(d.Label("lblSelected")->text(), "30");
  // The second share is 100 minus the slider, 70 for 30, and Apply below hands on both shares.
  EXPECT_EQ(d.Label("lblSecondary")->text(), "70");
  d.cmdApply_Click();
  EXPECT_EQ(lMixSelectionPercent, 30);
  EXPECT_EQ(lMixSecondaryPercent, 70);
  auto& again = ui::Load<frmMix>();
  again.close();
  Gone();
  // The earlier Apply left the flag false; loading the dialog again and closing it makes it count
  // as cancelled.
  EXPECT_TRUE(bDialogCancelled);
}

TEST_F(EffectsUiProtocol, ResampleStoresNothingAndHandsOn100Untouched) {
  auto& d = ui::Load<frmResample>();
  // Moved and then left with Exit, so a dialog that stored its position would show up in the
  // empty-store check at the end.
  Move(d, "sldRate", 150);
  EXPECT_EQ(d.Label("lblate")->text(), "150");
  d.cmdExit_Click();
  auto& again = ui::Load<frmResample>();
  again.cmdApply_Click();
  // The second dialog starts from 100 and not from the 150 of the first one, and Apply hands that
  // on as it is.
  EXPECT_EQ(lResamplePercent, 100);
  // Looks for any key at all and not just one section, so an entry under an unexpected name would
  // also be found. It relies on the fixture having emptied the store.
  EXPECT_TRUE(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4")).allKeys().isEmpty());
}

}  // namespace
}  // namespace effectsui
