// The filter dialogs' read-outs, the FFT filter curve, and the envelope, chorus and trim
// dialogs that apply themselves.
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "editing/EffectCommands.h"
#include "editing/EffectDialogs.h"
#include "editing/SelfApplyingDialogs.h"
#include "editing/frmFFTFilter.h"
#include "platform/ui/AudioTransformDisplay2.h"
#include "app/modSettings.h"
#include "tests/editing/effectsui_fixture.h"

namespace effectsui {
namespace {

// A closed form is destroyed through a deferred delete, and the test body never returns to the
// event loop that would carry it out. This delivers the pending deletes of every object at once,
// so a form is really gone before the next check or load.
void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

using EffectsUiFilters = EffectsUiTest;

TEST_F(EffectsUiFilters, BandFrequencyReadout) {
  struct Case {
    const char* rate;
    int value;
    const char* shown;
  };
  // The read-out is the rate divided by the slider value: 44100 / 200 gives 220.5 and 44100 / 400
  // gives 110.25. An empty rate counts as zero and shows "0".
  const Case cases[] = {{"44100", 200, "220.5"}, {"44100", 300, "147"}, {"48000", 400, "120"},
                        {"48000", 100, "480"},   {"44100", 400, "110.25"}, {"", 200, "0"}};
  auto& d = ui::Load<frmBandPass>();
  for (const Case& c : cases) {
    d.Label2->setText(c.rate);
    // A slider already at the wanted value sends no change, so a new rate in Label2 would leave
    // the old read-out. In that case it is first put one step lower, 199 for 200, and the move
    // below then counts.
    Move(d, "sldFrequencyPercent", c.value == d.Position("sldFrequencyPercent") ? c.value - 1 : c.value);
    Move(d, "sldFrequencyPercent", c.value);
    EXPECT_EQ(d.Label("lblFrequencyPercent")->text(), c.shown) << c.rate << " / " << c.value;
  }
  d.cmdExit_Click();
}

TEST_F(EffectsUiFilters, BandPassLoadsWithItsDefaultsAndStoresThroughItsVariables) {
  // 7 is below both sliders' ranges, so the 100 seen after loading can only have been written by
  // the load.
  lFrequencyPercent = 7;
  lSteepness = 7;
  auto& d = ui::Load<frmBandPass>();
  EXPECT_EQ(lFrequencyPercent, 100);
  EXPECT_EQ(lSteepness, 100);
  EXPECT_EQ(d.Position("sldFrequencyPercent"), 100);
  // A preset of the opener after loading wins.
  lFrequencyPercent = 300;
  // A position written by code stands in for what an opener does between loading and showing the
  // dialog. It must come after the load, which would overwrite the variable with 100.
  d.SetSlider("sldFrequencyPercent", lFrequencyPercent);
  Move(d, "sldSteepness", 60);
  d.close();
  Gone();
  // The close box leaves the dialog cancelled, yet the moved steepness is in its variable and both
  // values are in the store. Callers must therefore go by bDialogCancelled and not by whether the
  // variables changed.
  EXPECT_TRUE(bDialogCancelled);
  EXPECT_EQ(lFrequencyPercent, 300);
  EXPECT_EQ(lSteepness, 60);
  EXPECT_EQ(ReadSetting(kAppSonvia, "BandPass", "Steepness", ""), "60");
  EXPECT_EQ(ReadSetting(kAppSonvia, "BandPass", "FrequencyPercent", ""), "300");
}

TEST_F(EffectsUiFilters, SteepnessAndGainReadouts) {
  auto& low = ui::Load<frmLowPass>();
  // The slider holds tenths, so 125 reads "12.5", and whole results drop the decimals: 200 reads
  // "20".
  for (auto [v, text] : {std::pair{125, "12.5"}, {200, "20"}, {50, "5"}}) {
    Move(low, "sldSteepness", v);
    EXPECT_EQ(low.Label("lblSteepness")->text(), text);
  }
  low.cmdExit_Click();
  auto& shelf = ui::Load<frmLowShelf>();
  EXPECT_EQ(shelf.Label("lbdbGain")->text(), "-10 db");
  for (auto [v, text] : {std::pair{-20, "-20 db"}, {15, "15 db"}}) {
    Move(shelf, "sldGain", v);
    EXPECT_EQ(shelf.Label("lbdbGain")->text(), text);
  }
  shelf.cmdExit_Click();
  auto& notch = ui::Load<frmNotch>();
  EXPECT_EQ(notch.Label("lblSteepness")->text(), "10");
  // The notch shows its slider value undivided, unlike the low pass above: 120 reads "120", not
  // "12".
  Move(notch, "sldSteepness", 120);
  EXPECT_EQ(notch.Label("lblSteepness")->text(), "120");
  notch.cmdExit_Click();
}

TEST_F(EffectsUiFilters, DecibelsToLinearGains) {
  std::vector<float> g{-6.0f, 0.0f, 6.0f, -30.0f, 12.0f};
  // Converts in place with 10^(dB / 20): -6 dB becomes 0.501, 0 dB exactly 1 and -30 dB 0.0316.
  DbToLinear(g);
  EXPECT_NEAR(g[0], 0.501, 0.001);
  EXPECT_FLOAT_EQ(g[1], 1.0f);
  EXPECT_NEAR(g[2], 1.995, 0.001);
  EXPECT_NEAR(g[3], 0.0316, 0.0001);
  EXPECT_NEAR(g[4], 3.981, 0.001);
}

TEST_F(EffectsUiFilters, FFTFilterApplyHidesExitUnloads) {
  auto& d = ui::Load<frmFFTFilter>();
  EXPECT_TRUE(bDialogCancelled);
  // isVisibleTo asks whether the button would show if the dialog did, so it gives an answer before
  // show() is called.
  EXPECT_FALSE(d.optSettings[0]->isVisibleTo(&d));
  d.show();
  d.cmdApply_Click();
  EXPECT_FALSE(bDialogCancelled);
  // Apply only hides this dialog, so the drawn curve outlives it; Exit is what unloads the form.
  EXPECT_TRUE(ui::IsFormLoaded("frmFFTFilter"));
  EXPECT_FALSE(d.isVisible());
  // Shown again while loaded: no load step.
  ui::SetModalResponder([](QWidget*) {});
  // Loading is what sets bDialogCancelled to true. Showing the form a second time skips that, so
  // the flag still holds the false left by the earlier Apply.
  ui::ShowModal(&d, w);
  EXPECT_FALSE(bDialogCancelled);
  d.cmdExit_Click();
  Gone();
  EXPECT_TRUE(bDialogCancelled);
  EXPECT_FALSE(ui::IsFormLoaded("frmFFTFilter"));
}

// A curve drawn at about -6 dB over part of the band reaches the editor as linear gains,
// one per point of the main window's point count.
TEST_F(EffectsUiFilters, DrawnCurveReachesTheEditorAsLinearGains) {
  Document(44100);
  Select(0, 20000);
  Record();
  std::vector<float> drawn;
  // The answer runs inside the button click further down, while the dialog is modal. The curve is
  // therefore drawn and copied there, and only the copy is looked at afterwards.
  Answer([&](EffectDialog& d) {
    auto* curve = static_cast<frmFFTFilter&>(d).AudioTransformDisplay;
    const int y = curve->YOfDb(-6);
    const int x0 = curve->XOfFrequency(1000), x1 = curve->XOfFrequency(4000);
    QTest::mousePress(curve, Qt::LeftButton, {}, QPoint(x0, y));
    // Moving three pixels at a time imitates a real drag, with all points at the same height, so
    // the stretch between the two frequencies should come out level.
    for (int x = x0; x <= x1; x += 3) QTest::mouseMove(curve, QPoint(x, y));
    QTest::mouseRelease(curve, Qt::LeftButton, {}, QPoint(x1, y));
    // The values are copied before Apply, because Apply leads to the form being unloaded and the
    // curve goes with it.
    drawn = curve->Values();
    Apply(d);
  });
  w->Effects().tbTools_ButtonClick(w->tbTools->Buttons(QStringLiteral("FastFourier")));
  ASSERT_EQ(Last(fx), "FftFilter(512)");
  ASSERT_EQ(drawn.size(), 512u);
  int lowered = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_NEAR(fx.lastArray[i], std::pow(10.0, drawn[i] / 20.0), 1e-5);
    // The pixel row only approximates -6 dB, so points within half a decibel count as drawn. That
    // band runs from about 0.473 to 0.531 in linear gain, which is why the tolerance below is
    // 0.03.
    if (std::abs(drawn[i] + 6) < 0.5) {
      ++lowered;
      EXPECT_NEAR(fx.lastArray[i], 0.501, 0.03);
    }
  }
  // Without this the loop would also pass if the drag had drawn nothing and no point had been
  // lowered.
  EXPECT_GT(lowered, 10);
  EXPECT_EQ(sngFFTGains, fx.lastArray);
  EXPECT_FALSE(ui::IsFormLoaded("frmFFTFilter"));
}

// ---- Envelope ----

TEST_F(EffectsUiFilters, EnvelopeGainsForEachFactor) {
  for (double factor : {-2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.5, 2.0}) {
    // A range of n samples gives n + 1 gains, both ends included. Gain i is the factor plus sin(i
    // * 3.1416 / n), half a sine wave standing on the factor: for factor 0.5 it starts at 0.5,
    // peaks near 1.5 at i = 50 and returns to about 0.5.
    const std::vector<float> g = EnvelopeGains(100, factor);
    ASSERT_EQ(g.size(), 101u);
    EXPECT_FLOAT_EQ(g[0], static_cast<float>(factor));
    EXPECT_FLOAT_EQ(g[50], static_cast<float>(factor + std::sin(1.5708)));
    // The rounded 3.1416 is part of the expected result. Its sine is about -0.000007 and not zero,
    // a difference that the float comparison would notice.
    EXPECT_FLOAT_EQ(g[100], static_cast<float>(factor + std::sin(3.1416)));
    EXPECT_FLOAT_EQ(g[25], static_cast<float>(factor + std::sin(25 * 3.1416 / 100)));
  }
  // A range without length gives one gain, the factor, instead of a division by zero.
  EXPECT_EQ(EnvelopeGains(0, -1.0), std::vector<float>{-1.0f});
}

TEST_F(EffectsUiFilters, EnvelopeOnTheSelectionOrTheWholeDocument) {
  Document(8000);
  Record();
  Select(1000, 1100);
  Answer([](EffectDialog& d) {
    static_cast<frmEnvelope&>(d).lblVal_Click(7);  // "1.5"
    Apply(d);
  });
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("AudioEnvelope")));
  // The selection from 1000 to 1100 spans 100 samples and so gives 101 gains. The first equals the
  // factor, since the sine starts at zero.
  ASSERT_EQ(Last(fx), "Envelope(101)");
  EXPECT_FLOAT_EQ(fx.lastArray[0], 1.5f);
  EXPECT_EQ(lRangeStart, 1000);
  EXPECT_EQ(lRangeEnd, 1100);
  EXPECT_EQ(ReadSetting(kAppSonvia, "Envelope", "EnvelopeAmpFactor", ""), "1.5");
  EXPECT_TRUE(bModified);

  // With no selection the envelope takes the whole document, 8000 samples and 8001 gains, and
  // leaves it selected.
  ed->Data()->SetSelected(false);
  Answer(Apply);
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("AudioEnvelope")));
  ASSERT_EQ(Last(fx), "Envelope(8001)");
  // The factor is back at -1 although 1.5 was stored a moment ago: a new dialog starts from its
  // default until "Use last settings" is chosen.
  EXPECT_FLOAT_EQ(fx.lastArray[0], -1.0f);
  EXPECT_TRUE(ed->Data()->Selected());
  EXPECT_EQ(ed->Data()->SelectionStart(), 0);
  EXPECT_EQ(ed->Data()->SelectionEnd(), 8000);
  EXPECT_EQ(lRangeEnd, 8000);
}

TEST_F(EffectsUiFilters, EnvelopeFactorFromTheStore) {
  struct Case {
    const char* stored;
    double factor;
  };
  // Stored text counts only if it names a factor that can be chosen. "-.5" is read as -0.5, while
  // "1", which the scale shows but never accepts, and the unknown "7" fall back to -1.
  for (const Case& c : {Case{"1.5", 1.5}, Case{"-.5", -0.5}, Case{"1", -1}, Case{"7", -1}, Case{"2", 2}}) {
    WriteSetting(kAppSonvia, "Envelope", "EnvelopeAmpFactor", c.stored);
    auto& d = ui::Load<frmEnvelope>();
    EXPECT_EQ(d.Factor(), -1.0);
    d.optSettings[0]->setChecked(true);
    EXPECT_EQ(d.Factor(), c.factor) << c.stored;
    d.optSettings[1]->setChecked(true);
    EXPECT_EQ(d.Factor(), -1.0);
    d.cmdExit_Click();
    Gone();
  }
}

TEST_F(EffectsUiFilters, EnvelopeLabelsAndThumb) {
  auto& d = ui::Load<frmEnvelope>();
  // The box frame marks the chosen label, here "-1" at index 2. Choosing another label takes the
  // frame away again, as checked further down.
  EXPECT_EQ(d.lblVal[2]->frameShape(), QFrame::Box);
  EXPECT_EQ(d.lblVal[2]->palette().color(QPalette::Window), QColor(0xFF, 0x80, 0x80));
  EXPECT_EQ(d.lblVal[0]->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x80));
  EXPECT_EQ(d.lblVal[6]->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  d.lblVal_Click(6);  // "1" is never chosen
  EXPECT_EQ(d.Factor(), -1.0);
  d.lblVal_Click(8);
  EXPECT_EQ(d.Factor(), 2.0);
  // The thumb comes to rest 75 units right of the chosen label's left edge.
  EXPECT_EQ(d.ThumbLeft(), frmEnvelope::LabelLeft(8) + 75);
  EXPECT_EQ(d.lblVal[2]->frameShape(), QFrame::NoFrame);
  // Dropped between "0" and ".5": "0".
  d.imgSplitter_MouseDown();
  // A drop picks the label whose left edge was passed last, not the nearest one, and the thumb
  // then snaps to that label's resting place.
  d.SetThumbLeft((frmEnvelope::LabelLeft(4) + frmEnvelope::LabelLeft(5)) / 2);
  d.imgSplitter_MouseUp();
  EXPECT_EQ(d.Factor(), 0.0);
  EXPECT_EQ(d.ThumbLeft(), frmEnvelope::LabelLeft(4) + 75);
  // Between "1" and "1.5": nothing changes.
  d.imgSplitter_MouseDown();
  d.SetThumbLeft(frmEnvelope::LabelLeft(6) + 10);
  d.imgSplitter_MouseUp();
  EXPECT_EQ(d.Factor(), 0.0);
  // Exactly on a label's edge: nothing.
  d.imgSplitter_MouseDown();
  // A position equal to a label's edge belongs to neither neighbour, so the factor stays as it
  // was.
  d.SetThumbLeft(frmEnvelope::LabelLeft(1));
  d.imgSplitter_MouseUp();
  EXPECT_EQ(d.Factor(), 0.0);
  // Dragging stays on the scale.
  d.imgSplitter_MouseDown();
  d.imgSplitter_MouseMove(-100000);
  // 135 is the lowest position the thumb can be dragged to, however far left the mouse goes.
  EXPECT_EQ(d.ThumbLeft(), 135);
  d.imgSplitter_MouseMove(100000);
  d.imgSplitter_MouseUp();
  EXPECT_EQ(d.Factor(), 2.0);
  // Without a mouse down, a move does nothing.
  const int left = d.ThumbLeft();
  // The mouse up above ended the drag, so this move must be ignored.
  d.imgSplitter_MouseMove(500);
  EXPECT_EQ(d.ThumbLeft(), left);
  d.close();
  Gone();
  EXPECT_EQ(ReadSetting(kAppSonvia, "Envelope", "EnvelopeAmpFactor", ""), "2");
}

// ---- Chorus and trim ----

TEST_F(EffectsUiFilters, ChorusAndTrimValues) {
  // The slider counts steps of five: 3 stands for a rate of 15 and 20 for 100.
  for (auto [slider, rate] : {std::pair{0, 0}, {3, 15}, {10, 50}, {20, 100}}) EXPECT_EQ(ChorusDelayRate(slider), rate);
  Document(8000);
  Select(0, 4000);
  Record();
  Answer([](EffectDialog& d) { Move(d, "sldChorusDelayRate", 3); Move(d, "sldSweepPhase", 360); Apply(d); });
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Chorus")));
  // The rate arrives converted, 15 for slider position 3, while the phase is handed on in degrees
  // as 360. The store keeps the slider position "3", so that it can be put back on the slider.
  EXPECT_EQ(Last(fx), "Chorus(15,40,2,100,100,360)");
  EXPECT_EQ(lRangeStart, 0);
  EXPECT_EQ(lRangeEnd, 4000);
  EXPECT_EQ(ReadSetting(kAppSonvia, "Chorus", "ChorusDelayRate", ""), "3");
  Answer([](EffectDialog& d) {
    static_cast<frmTrim&>(d).optTrimParam[1]->setChecked(true);
    Move(d, "sldAmplitude", -92);
    Move(d, "sldFadeTime", 1000);
    Apply(d);
  });
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Trim")));
  EXPECT_EQ(Last(fx), "Trim(-92,1000,1)");
  EXPECT_EQ(ReadSetting(kAppSonvia, "Trim", "Option", ""), "1");
  // "Use last settings" brings the side back; a side out of range reads as both.
  auto& t = ui::Load<frmTrim>();
  t.optSettings[0]->setChecked(true);
  EXPECT_TRUE(t.optTrimParam[1]->isChecked());
  EXPECT_EQ(t.Position("sldAmplitude"), -92);
  t.optSettings[1]->setChecked(true);
  EXPECT_TRUE(t.optTrimParam[2]->isChecked());
  WriteSetting(kAppSonvia, "Trim", "Option", "5");
  // The other option was chosen just before, so this is a real change and the dialog reads the
  // store again. Checking a button that is already checked would do nothing.
  t.optSettings[0]->setChecked(true);
  EXPECT_TRUE(t.optTrimParam[2]->isChecked());
  t.cmdExit_Click();
}

TEST_F(EffectsUiFilters, CloseBoxStoresWithoutApplying) {
  Document(8000);
  Select(0, 4000);
  Record();
  Answer([](EffectDialog& d) { Move(d, "sldMixDepth", 77); CloseBox(d); });
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Chorus")));
  // Neither the effect nor the modified flag may react to the close box, but the moved depth is
  // kept for the next "Use last settings".
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_FALSE(bModified);
  EXPECT_EQ(ReadSetting(kAppSonvia, "Chorus", "MixDepth", ""), "77");
}

// The real effects: each dialog's Apply is one undo step on the document.
TEST_F(EffectsUiFilters, ChorusAndTrimChangeTheDocumentInOneUndoStep) {
  // The first and last 8820 frames are silent, which gives the trim something to cut. Frame 20000
  // lies inside the tone, so an effect can show there.
  Document(44100, 8820);
  auto sample = [this](int64_t at) {
    float l = 0, r = 0;
    float* dst[2] = {&l, &r};
    ed->Engine().Read(at, 1, dst);
    return l;
  };
  ed->Data()->SetSelected(false);
  // Record() is not called here, so the effects reach the engine. This one answer serves both
  // dialogs below.
  Answer(Apply);
  const float before = sample(20000);
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Chorus")));
  EXPECT_TRUE(bModified);
  EXPECT_NE(sample(20000), before);
  EXPECT_EQ(ed->Data()->TotalSamples(), 44100);
  ASSERT_EQ(ed->Undo(), 0);
  // The comparison is exact: one undo must bring back the very same sample, not one close to it.
  EXPECT_EQ(sample(20000), before);

  // Cleared so that the check after the trim proves that the trim itself sets the flag.
  bModified = false;
  Select(0, 44100);
  w->Effects().tbProTools_ButtonClick(w->tbProTools->Buttons(QStringLiteral("Trim")));
  EXPECT_TRUE(bModified);
  EXPECT_LT(ed->Data()->TotalSamples(), 44100);
  ASSERT_EQ(ed->Undo(), 0);
  EXPECT_EQ(ed->Data()->TotalSamples(), 44100);
  EXPECT_EQ(sample(20000), before);
}

}  // namespace
}  // namespace effectsui
