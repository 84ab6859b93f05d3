// The main window's effect commands: which editor member each toolbar key and menu item
// calls with which values, what happens around the call, and what does not happen.
#include <QAction>
#include <QMenu>
#include <QRadioButton>

#include "controls/kelbutton/kelButton.h"
#include "editing/EffectCommands.h"
#include "editing/EffectDialogs.h"
#include "editing/SelfApplyingDialogs.h"
#include "editing/frmFFTFilter.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/ui/AudioTransformDisplay2.h"
#include "platform/ui/Equalizer2.h"
#include "tests/editing/effectsui_fixture.h"

namespace effectsui {
namespace {

// Each record of the engine's list runs the editor member of its name with the list's values
// in order, a truth value as any value but 0; a list shorter than the record's is refused
// without a call.
TEST(EffectRecords, EachRunsTheEditorMemberOfItsNameWithItsValuesInOrder) {
  // The test walks the engine's own list, so a record added there is covered without a change
  // here.
  int count = 0;
  const audio::effects::EffectParams* const* all = audio::effects::AllEffectParams(&count);
  for (int i = 0; i < count; ++i) {
    const audio::effects::EffectParams& e = *all[i];
    SCOPED_TRACE(e.key);
    // A new recorder for each record, so the call list holds this record's calls alone.
    RecordingEffects fx;
    std::vector<double> values;
    std::string expected = std::string(e.key) + "(";
    for (int k = 0; k < e.count; ++k) {
      // Each value differs by position, so swapped arguments show. With three values of which the
      // second is a truth value, the list is 2, 7, 4 and the expected text ends in "(2,1,4)": the
      // 7 must arrive as 1.
      const bool truth = k == e.TruthParam();
      values.push_back(truth ? 7 : k + 2);
      expected += (k ? "," : "") + std::to_string(truth ? 1 : k + 2);
    }
    expected += ")";
    EXPECT_EQ(fx.Run(e, values), 0);
    EXPECT_EQ(fx.calls, std::vector<std::string>{expected});
    // A record without values has no shorter list to try, and pop_back on an empty vector is
    // undefined.
    if (e.count == 0) continue;
    values.pop_back();
    EXPECT_EQ(fx.Run(e, values), ui::kEditorFailed);
    // Still the one call from the full list, so the short one was turned down before it reached
    // the editor member.
    EXPECT_EQ(fx.calls.size(), 1u);
  }
}

// One toolbar key, the way its dialog is answered, and the text the recorder must hold afterwards.
// The text includes the arguments, so it checks the values as well as the member called.
struct ToolCase {
  const char* key;
  std::function<void(EffectDialog&)> answer;  // empty: no dialog expected
  const char* call;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.key; }

// Joins the shared fixture with a table row as parameter; GetParam hands the row to the test body.
class EffectsUiTools : public EffectsUiTest, public ::testing::WithParamInterface<ToolCase> {};

// The opener's presets reach the dialog; Apply hands back the slider positions; the call
// uses the document's rate (44100 Hz).
const ToolCase kToolCases[] = {
    {"Invert", nullptr, "Invert()"},
    {"Silence", nullptr, "Silence()"},
    {"Volume", [](EffectDialog& d) { Move(d, "sldrVol", 150); Apply(d); }, "Amplify(150)"},
    {"Volume", Apply, "Amplify(100)"},
    // Presets 0/100 and 100/0 outside the 1..49 sliders show as the slider's end.
    {"FadeIn", Apply, "Fade(1,100)"},
    {"FadeOut", Apply, "Fade(100,1)"},
    {"Normalize", Apply, "Normalize(80,1)"},
    // The delay-rate preset 50 on a 0..20 slider hands back 20.
    {"Flanger", Apply, "Flanger(20,30,10,50,5,0)"},
    {"Flanger", [](EffectDialog& d) { Move(d, "sldSweepPhase", 180); Apply(d); }, "Flanger(20,30,10,50,5,3)"},
    {"Vibrato", Apply, "Vibrato(40,3,0)"},
    {"Delay", Apply, "Delay(120,50,10)"},
    {"Notch", [](EffectDialog& d) { Move(d, "sldFrequencyPercent", 85); Move(d, "sldSteepness", 50); Apply(d); },
     "Notch(526,150)"},
    {"BandPass", Apply, "BandPass(220.5,100)"},
    {"HiPass", Apply, "HighPass(882,100)"},
    {"LowPass", Apply, "LowPass(526,150)"},
    {"LowShelf", Apply, "LowShelf(541,-10,100)"},
    {"HighShelf", Apply, "HighShelf(441,-10,100)"},
    {"HighShelf", [](EffectDialog& d) { Move(d, "sldFrequency", 400); Move(d, "sldGain", 15); Apply(d); },
     "HighShelf(110.25,15,100)"},
    {"InsSilence", [](EffectDialog& d) { Move(d, "sldlMilliSec", 1500); Apply(d); }, "InsertSilence(1500)"},
    {"FastFourier", Apply, "FftFilter(512)"},
};

// Runs one table row from button to editor call. The expected text holds converted values: in the
// second HighShelf row the frequency slider stands at 400 and the call gets 110.25, which is 44100
// / 400.
TEST_P(EffectsUiTools, KeyCallsTheEditorWithTheDialogsValues) {
  const ToolCase& c = GetParam();
  Document(44100);
  Select(100, 20000);
  Record();
  // An answer is set even for keys that should open no dialog, so that one opened by mistake is
  // closed again and then counted below.
  Answer(c.answer ? c.answer : Apply);
  // Blanked first, so that finding the rate there afterwards proves the refresh took place.
  w->StatusBar1->Panels(3)->setText(QString());
  w->Effects().tbTools_ButtonClick(w->tbTools->Buttons(QString::fromLatin1(c.key)));
  // The status bar's read-outs are refreshed afterwards.
  EXPECT_EQ(w->StatusBar1->Panels(3)->text(), "44100");
  // An assertion, because the next line takes the first call by index. It also catches a command
  // that calls the editor twice.
  ASSERT_EQ(fx.calls.size(), 1u);
  EXPECT_EQ(fx.calls[0], c.call);
  EXPECT_EQ(shown.size(), c.answer ? 1u : 0u);
  // The recorder notes the window and pointer state from inside the call. The window must be
  // disabled and the hourglass shown only for that time; the lines below check that both are put
  // back.
  EXPECT_FALSE(fx.windowEnabledDuringCall);
  EXPECT_EQ(fx.pointerDuringCall, os::vbHourglass);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
  EXPECT_TRUE(bModified);
  // Every dialog is gone afterwards, the FFT filter's included.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Objects released with deleteLater wait for a DeferredDelete event, which the line above
  // delivers explicitly. Only then does the list show whether a dialog was left behind.
  EXPECT_EQ(ui::LoadedForms(), QStringList{QStringLiteral("frmMain")});
}

// Each row becomes a test of its own with a new fixture, so the rows cannot influence one another.
INSTANTIATE_TEST_SUITE_P(Keys, EffectsUiTools, ::testing::ValuesIn(kToolCases));

TEST_F(EffectsUiTest, ToolbarPresetsReachTheDialogs) {
  Document(44100);
  Select(0, 1000);
  Record();
  QString label2, bandReadout, silenceCaption;
  bool silencePanel = false;
  // The starting values differ from the expected ones, so a dialog that never opens fails its
  // check.
  int flangerDelay = -1, fadeInFrom = -1, highShelfGain = 0;
  // Runs while each dialog is up. One responder serves all five: a cast to the wrong dialog class
  // gives null and that block is skipped.
  ui::SetModalResponder([&](QWidget* f) {
    // The result is used without a check, so the keys pressed below must open EffectDialog forms
    // only.
    auto& d = *qobject_cast<EffectDialog*>(f);
    if (auto* b = qobject_cast<frmBandPass*>(f)) {
      label2 = b->Label2->text();
      bandReadout = b->Label(QStringLiteral("lblFrequencyPercent"))->text();
    }
    if (auto* s = qobject_cast<frmSilence*>(f)) {
      silenceCaption = s->windowTitle();
      // isVisible is true only while the dialog itself is on screen, so it has to be asked here
      // and not after the click returns.
      silencePanel = s->pnlInsSilence->isVisible();
    }
    if (qobject_cast<frmFlanger*>(f)) flangerDelay = d.Position(QStringLiteral("sldDelayRate"));
    if (qobject_cast<frmFadeIn*>(f)) fadeInFrom = d.Position(QStringLiteral("sldFrom"));
    if (qobject_cast<frmHighShelf*>(f)) highShelfGain = d.Position(QStringLiteral("sldGain"));
    // Last, since leaving the dialog ends the chance to read its controls. Exit rather than Apply
    // keeps the recorder empty.
    ExitDialog(d);
  });
  for (const char* key : {"BandPass", "InsSilence", "Flanger", "FadeIn", "HighShelf"})
    w->Effects().tbTools_ButtonClick(w->tbTools->Buttons(QString::fromLatin1(key)));
  EXPECT_EQ(label2, "44100");
  EXPECT_EQ(bandReadout, "220");  // 220.5 to the even neighbour
  EXPECT_EQ(silenceCaption, "Insert Silence");
  EXPECT_TRUE(silencePanel);
  EXPECT_EQ(flangerDelay, 20);
  EXPECT_EQ(fadeInFrom, 1);
  EXPECT_EQ(highShelfGain, -10);
  EXPECT_TRUE(fx.calls.empty());
}

// Exit, the close box: nothing is called, nothing is marked, the window stays usable.
TEST_F(EffectsUiTest, CancelledDialogsChangeNothing) {
  Document(44100);
  Select(0, 1000);
  Record();
  w->StatusBar1->Panels(3)->setText(QString());
  // Both ways out go through the same 22 keys. Invert, Silence and Reverse are left out because
  // they open no dialog to cancel.
  for (auto answer : {ExitDialog, CloseBox}) {
    Answer(answer);
    for (const char* key : {"Volume", "FadeIn", "FadeOut", "Normalize", "Flanger", "Vibrato", "Delay", "Notch",
                            "BandPass", "HiPass", "LowPass", "LowShelf", "HighShelf", "FastFourier", "InsSilence"})
      w->Effects().tbTools_ButtonClick(w->tbTools->Buttons(QString::fromLatin1(key)));
    for (const char* key : {"Amplify", "AddNoise", "Pitch", "Resample", "AudioEnvelope", "Chorus", "Trim"})
      w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QString::fromLatin1(key)));
  }
  // Two rounds of 15 and 7 dialogs make 44. Without this count the test would also pass if the
  // keys did nothing at all.
  EXPECT_EQ(shown.size(), 2u * (15 + 7));
  // The panel was blanked above and stays blank: a cancelled command does not refresh the
  // read-outs.
  EXPECT_EQ(w->StatusBar1->Panels(3)->text(), "");
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_FALSE(bModified);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::LoadedForms(), QStringList{QStringLiteral("frmMain")});
}

TEST_F(EffectsUiTest, EmptyDocumentDoesNothing) {
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  Record();
  // Any dialog that did open would be applied and so leave a call behind.
  Answer(Apply);
  for (QAction* b : w->tbTools->actions()) w->Effects().tbTools_ButtonClick(b);
  for (QAction* b : w->tbProTools->actions()) w->Effects().tbProTools_ButtonClick(b);
  // The menus go through their actions, which covers the connection to the handlers, while the
  // toolbar handlers above are called directly.
  for (QAction* m : w->mnuOperations->actions()) m->trigger();
  for (QAction* m : w->mnuFilters->actions()) m->trigger();
  w->Effects().ApplyGraphicEqualizer();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_FALSE(bModified);
}

// An editor failure: no mark, and the window and pointer come back all the same.
TEST_F(EffectsUiTest, EngineFailureLeavesTheWindowUsable) {
  Document(44100);
  Select(0, 1000);
  Record();
  // The recorder still notes each call but reports failure to the command.
  fx.result = ui::kEditorFailed;
  Answer(Apply);
  // The four commands take different routes: a tool with a dialog, a pro tool without one, a pro
  // tool with one, and a menu item that calls with fixed values.
  w->Effects().tbTools_ButtonClick(w->tbTools->Buttons(QStringLiteral("Notch")));
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Reverse")));
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Chorus")));
  w->mnuInvert->trigger();
  // All four reached the editor, so the missing mark below is due to the failure and not to a
  // command that stopped early.
  EXPECT_EQ(fx.calls.size(), 4u);
  EXPECT_FALSE(bModified);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
}

// A null answer stands for a command without a dialog. An empty call text means that the editor
// must not be reached at all.
struct ProCase {
  const char* key;
  std::function<void(EffectDialog&)> answer;
  const char* call;  // "" nothing
};

// The call is printed too, because several rows share a key: Amplify, AddNoise and Resample each
// appear twice.
void PrintTo(const ProCase& c, std::ostream* os) { *os << c.key << " " << c.call; }

class EffectsUiProTools : public EffectsUiTest, public ::testing::WithParamInterface<ProCase> {};

const ProCase kProCases[] = {
    // Opened and applied at once: the expander with its defaults.
    {"Amplify", Apply, "Expander(-50,4,100)"},
    {"Amplify", [](EffectDialog& d) { static_cast<frmAmplifier&>(d).optAmp[0]->setChecked(true); Apply(d); },
     "Compressor(-40,50,100)"},
    {"AddNoise", Apply, "AddNoise(-30,1)"},
    {"AddNoise",
     [](EffectDialog& d) {
       // The cast is unchecked, so this answer fits only the key that opens frmNoise. Choosing
       // index 1 makes the call's last value 2, where the untouched dialog gives 1.
       static_cast<frmNoise&>(d).optNoise[1]->setChecked(true);
       Move(d, "sldNoise", -92);
       Apply(d);
     },
     "AddNoise(-92,2)"},
    {"Pitch", [](EffectDialog& d) { Move(d, "sldPitch", 1); Apply(d); }, "PitchShift(1)"},
    {"Reverse", nullptr, "Reverse()"},
    {"Resample", [](EffectDialog& d) { Move(d, "sldRate", 200); Apply(d); }, "Resample(200)"},
    // The rate left at 100 counts as cancelled.
    {"Resample", Apply, ""},
    {"AudioEnvelope", Apply, "Envelope(19901)"},
    {"Chorus", Apply, "Chorus(50,40,2,100,100,180)"},
    {"Trim", Apply, "Trim(-20,100,2)"},
};

// Same path as for the tools toolbar, with two differences: a row may expect no call, and the
// pointer during the call is the arrow with the hourglass.
TEST_P(EffectsUiProTools, KeyCallsTheEditorWithTheDialogsValues) {
  const ProCase& c = GetParam();
  Document(44100);
  Select(100, 20000);
  Record();
  Answer(c.answer ? c.answer : Apply);
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QString::fromLatin1(c.key)));
  // Such a row, Resample left at 100, must leave the document unmarked although the dialog was
  // closed with Apply. It returns here because there is no call to inspect.
  if (*c.call == 0) {
    EXPECT_TRUE(fx.calls.empty());
    EXPECT_FALSE(bModified);
    return;
  }
  ASSERT_EQ(fx.calls.size(), 1u);
  EXPECT_EQ(fx.calls[0], c.call);
  EXPECT_EQ(fx.pointerDuringCall, os::vbArrowHourglass);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
  EXPECT_TRUE(bModified);
}

INSTANTIATE_TEST_SUITE_P(Keys, EffectsUiProTools, ::testing::ValuesIn(kProCases));

TEST_F(EffectsUiTest, ResampleWithoutSelectionWorksOnTheWholeDocumentAndDropsTheSelection) {
  Document(8000);
  ed->Data()->SetSelected(false);
  Record();
  // These start out different from the expected values, so a hook that never runs makes the checks
  // fail.
  bool selected = false;
  int32_t start = -1, end = -1;
  // The hook runs inside the editor call. The selection over the whole document exists only around
  // that call, so reading it afterwards would be too late.
  fx.duringCall = [&] {
    selected = ed->Data()->Selected();
    start = ed->Data()->SelectionStart();
    end = ed->Data()->SelectionEnd();
  };
  // Moves the rate away from 100, which would count as cancelled and never reach the editor.
  Answer([](EffectDialog& d) { Move(d, "sldRate", 50); Apply(d); });
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Resample")));
  EXPECT_EQ(Last(fx), "Resample(50)");
  EXPECT_TRUE(selected);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 8000);
  // The document had no selection before the command and has none after it.
  EXPECT_FALSE(ed->Data()->Selected());
}

// The item is a pointer to a member of the main window, so the table can be written without a
// window; w->*c.item picks the action when the row is run.
struct MenuCase {
  QAction* frmMain::*item;
  const char* call;
};

// These items skip the dialogs, so their values are not limited by any slider: the fade-in menu
// calls Fade(0,100), while the toolbar's dialog hands back Fade(1,100).
TEST_F(EffectsUiTest, OneClickMenusCallWithFixedValuesAndMarkTheDocument) {
  const MenuCase cases[] = {
      {&frmMain::mnuAmplify, "Amplify(120)"},
      {&frmMain::mnuDecreaseAmp, "Amplify(80)"},
      {&frmMain::mnuFadeIn, "Fade(0,100)"},
      {&frmMain::mnuFadeOut, "Fade(100,0)"},
      {&frmMain::mnuNormalize, "Normalize(90,1)"},
      {&frmMain::mnuInvert, "Invert()"},
      {&frmMain::mnuFlanger, "Flanger(50,30,10,50,5,0)"},
      {&frmMain::mnuDelay, "Delay(120,50,10)"},
      {&frmMain::mnuVibrato, "Vibrato(25,3,0)"},
      {&frmMain::mnuStretch, "ChangeSpeed(80)"},
      {&frmMain::mnuShrink, "ChangeSpeed(120)"},
      {&frmMain::mnuBandPass, "BandPass(220.5,100)"},
      {&frmMain::mnuLowPass, "LowPass(441,50)"},
      {&frmMain::mnuHighPass, "HighPass(882,100)"},
      {&frmMain::mnuLowShelf, "LowShelf(110.25,-10,100)"},
      {&frmMain::mnuHighShelf, "HighShelf(882,-10,100)"},
  };
  Document(44100);
  Select(0, 1000);
  Record();
  Answer(Apply);
  for (const MenuCase& c : cases) {
    // Cleared for each item, otherwise the mark set by the first would hide a later one that sets
    // none.
    bModified = false;
    (w->*c.item)->trigger();
    EXPECT_EQ(Last(fx), c.call);
    EXPECT_TRUE(bModified) << c.call;
  }
  // One call per item. The check of the last call alone would not notice an item that calls the
  // editor twice.
  EXPECT_EQ(fx.calls.size(), std::size(cases));
  EXPECT_TRUE(shown.empty());
}

// A real document: the effect reaches the samples and is one undo step.
TEST_F(EffectsUiTest, ToolbarEffectChangesTheRealDocument) {
  // Record is not called here, so the command changes the samples and leaves a step that can be
  // undone.
  Document(4410);
  Select(0, 4410);
  Answer(Apply);
  // Reads the left sample at position 100. Read fills one buffer per channel, so the right one
  // needs a place as well.
  auto sample = [this] {
    float l = 0, r = 0;
    float* dst[2] = {&l, &r};
    ed->Engine().Read(100, 1, dst);
    return l;
  };
  const float before = sample();
  w->Effects().tbTools_ButtonClick(w->tbTools->Buttons(QStringLiteral("Invert")));
  const float after = sample();
  // A sample of zero would equal its own inverse, and the comparison below would pass without any
  // effect.
  EXPECT_NE(before, 0.0f);
  EXPECT_FLOAT_EQ(after, -before);
  EXPECT_TRUE(bModified);
  // A single Undo must bring the old value back; an effect stored as several steps would fail the
  // next check.
  ASSERT_EQ(ed->Undo(), 0);
  EXPECT_FLOAT_EQ(sample(), before);
}

// Brings the equalizer into a state where applying it can succeed: strip shown, audio loaded, a
// range selected, calls recorded. Each test then changes only the condition it is about.
class EffectsUiEqualizer : public EffectsUiTest {
 protected:
  void SetUp() override {
    // Comes first, because the base class provides the window that the next lines use.
    EffectsUiTest::SetUp();
    eq = qobject_cast<ui::Equalizer2*>(w->GraphicEqualizer);
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can use
    // eq without checking it.
    ASSERT_NE(eq, nullptr);
    // The strip is shown (start-up hides it unless the settings say otherwise).
    w->tbSound->Buttons(QStringLiteral("Equalizer"))->setChecked(true);
    Document(4410);
    Select(0, 4000);
    Record();
  }
  ui::Equalizer2* eq = nullptr;
};

TEST_F(EffectsUiEqualizer, AllBandsFlatDoesNothing) {
  // Shown strip, audio and selection are all in place, so only the untouched bands can be what
  // stops the call.
  w->Effects().ApplyGraphicEqualizer();
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_FALSE(bModified);
}

TEST_F(EffectsUiEqualizer, OneBandAppliesGainsAndCentres) {
  // Bands count from 1 while the gain array counts from 0: band 12 arrives at index 11.
  eq->SetBand(12, 3);
  w->Effects().ApplyGraphicEqualizer();
  ASSERT_EQ(Last(fx), "Equalizer(12,12)");
  EXPECT_FLOAT_EQ(fx.lastArray[11], 3.0f);
  EXPECT_FLOAT_EQ(fx.lastArray[0], 0.0f);
  // The centres in Hz, one for each of the twelve bands. The extra parentheses keep the macro from
  // splitting the list at its commas.
  EXPECT_EQ(fx.lastArray2, (std::vector<float>{31, 62, 125, 252, 500, 1000, 2000, 4000, 6000, 9000, 12000, 16000}));
  EXPECT_EQ(fx.pointerDuringCall, os::vbArrowHourglass);
  EXPECT_FALSE(fx.windowEnabledDuringCall);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_TRUE(bModified);
}

// The strip's Apply button reaches the editing commands' equalizer.
TEST_F(EffectsUiEqualizer, TheStripsApplyButtonAppliesIt) {
  eq->SetBand(3, -4);
  // Emits the button's signal, so the test depends on the connection made by the window and not on
  // a direct call. Band 3 arrives at index 2.
  emit w->cmdApplyGraphic->Click();
  ASSERT_EQ(Last(fx), "Equalizer(12,12)");
  EXPECT_FLOAT_EQ(fx.lastArray[2], -4.0f);
  EXPECT_TRUE(bModified);
}

TEST_F(EffectsUiEqualizer, NoSelectionOrHiddenPanelDoesNothing) {
  // One band is moved so that flat bands cannot be the reason why nothing happens.
  eq->SetBand(1, -6);
  ed->Data()->SetSelected(false);
  w->Effects().ApplyGraphicEqualizer();
  // The selection is restored before the strip is hidden, so the second attempt fails for the
  // hidden strip alone.
  Select(0, 4000);
  w->tbSound->Buttons(QStringLiteral("Equalizer"))->setChecked(false);
  w->Effects().ApplyGraphicEqualizer();
  EXPECT_TRUE(fx.calls.empty());
}

}  // namespace
}  // namespace effectsui
