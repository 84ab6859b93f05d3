// The player window: display controls, transport pad states, the seek buttons, layouts,
// settings and the equalizer switch.
#include <sndfile.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioVisualization2.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SliderA2.h"
#include "platform/ui/VolumeButtonA2.h"
#include "app/FrameControls.h"
#include "tests/transport/player_fixture.h"

namespace {

using PlayerWindow = PlayerFixture;

// The pad as the user sees it: A active, D disabled, - nothing shown.
QString Pad(const frmPlayer& p) {
  // isVisibleTo asks whether an image would show once Picture1 is shown, so the pad can be read
  // while the window itself is not on screen. If both images of a pair show at once the answer is
  // "?", which no expected string contains, so such an overlap fails the comparison.
  const auto look = [&](const PadImage* a, const PadImage* d) {
    const bool av = a->isVisibleTo(p.Picture1), dv = d->isVisibleTo(p.Picture1);
    if (av && dv) return QStringLiteral("?");
    return av ? QStringLiteral("A") : dv ? QStringLiteral("D") : QStringLiteral("-");
  };
  // The whole pad becomes one string, so each check covers all twelve images and a failure prints
  // the complete look instead of a single flag.
  return QStringLiteral("Stop:%1 Play:%2 Pause:%3 Prev:%4 Next:%5 Rec:%6")
      .arg(look(p.ActiveStop, p.DisabledStop), look(p.ActivePlay, p.DisabledPlay),
           look(p.ActivePause, p.DisabledPause), look(p.ActivePrevious, p.DisabledPrevious),
           look(p.ActiveNext, p.DisabledNext), look(p.ActiveRecord, p.DisabledRecord));
}

// Each text is typed into the list's edit field, and the test reads back what the field, the
// display type and the X axis became. A name counts only when it matches exactly: a prefix,
// another case or a trailing blank ends as Normal, and so does an empty field.
TEST_F(PlayerWindow, DisplayFormatTextOtherThanANameBecomesNormal) {
  frmPlayer& p = Open();
  // The type is the display's own number for a look, and xAxis tells whether choosing that look
  // leaves the X axis on. Of the five names, only Analog turns the axis off.
  struct Case {
    const char* text;
    const char* shown;
    int type;
    bool xAxis;
  };
  const Case cases[] = {
      {"Analog", "Analog", 0, false}, {"Linear", "Linear", 1, true}, {"Flame", "Flame", 3, true},
      {"Ice", "Ice", 4, true},        {"Normal", "Normal", 2, true}, {"A", "Normal", 2, true},
      {"Analo", "Normal", 2, true},   {"analog", "Normal", 2, true}, {"Ice ", "Normal", 2, true},
      {"", "Normal", 2, true},        {"Kryptonite", "Normal", 2, true},
  };
  for (const Case& c : cases) {
    // Analog is type 0 without an X axis, so every row except Analog's own needs a real change to
    // pass. Without this step the row "A" would find type 2 left by the row "Normal" and pass even
    // if its text were ignored.
    p.Combo3->setEditText(QStringLiteral("Analog"));  // away from Normal first
    p.Combo3->setEditText(QString::fromLatin1(c.text));
    EXPECT_EQ(p.Combo3->currentText(), QString::fromLatin1(c.shown)) << c.text;
    EXPECT_EQ(p.AV1->VisualizationType(), c.type) << c.text;
    EXPECT_EQ(p.AV1->ShowXAxis(), c.xAxis) << c.text;
  }
  // The type's axis does not touch the "X" box.
  EXPECT_TRUE(p.Check2->isChecked());
  // The holder no list entry reaches.
  p.Option13->setChecked(true);
  // The five names cover types 0 to 4; this option button leads to type 5.
  EXPECT_EQ(p.AV1->VisualizationType(), 5);
}

TEST_F(PlayerWindow, FftSizeAndWindowLists) {
  frmPlayer& p = Open();
  EXPECT_EQ(p.Combo1->currentText(), QStringLiteral("4096"));
  EXPECT_EQ(p.Combo2->currentText(), QStringLiteral("None"));
  // Each index multiplies the size by four: 64, 256, 1024, 4096, 16384. Index -1, nothing
  // selected, gives 4096, the same size the window opens with.
  const std::pair<int, int> sizes[] = {{0, 64}, {1, 256}, {2, 1024}, {4, 16384}, {3, 4096}, {-1, 4096}};
  for (const auto& [index, size] : sizes) {
    // A combo box reports an index only when it changes, so the list is first moved elsewhere: to
    // 4 for most rows, and to 4 - 1 = 3 when the row itself is 4. For -1 this means the display
    // holds 16384 before it has to fall back to 4096.
    p.Combo1->setCurrentIndex(4 - (index == 4));  // a change each time
    p.Combo1->setCurrentIndex(index);
    EXPECT_EQ(p.AV1->FFTSize(), size) << "index " << index;
  }
  // Unlike the sizes, the window number is the list index itself, with no table between them.
  for (int index = 4; index >= 0; --index) {
    p.Combo2->setCurrentIndex(index);
    EXPECT_EQ(p.AV1->FFTWindow(), index);
  }
}

TEST_F(PlayerWindow, GridAndAxesBoxes) {
  frmPlayer& p = Open();
  p.Check1->setChecked(false);
  p.Check2->setChecked(false);
  p.Check3->setChecked(false);
  EXPECT_FALSE(p.AV1->ShowGrid());
  EXPECT_FALSE(p.AV1->ShowXAxis());
  EXPECT_FALSE(p.AV1->ShowYAxis());
  // One box is switched back on to show that the setting follows the box in both directions.
  p.Check3->setChecked(true);
  EXPECT_TRUE(p.AV1->ShowYAxis());
}

// Slider1 is the start of the range, Slider2 its end and Slider3 scrolls both. The steps build on
// each other, so the numbers below hold only in this order.
TEST_F(PlayerWindow, YRangeSlidersKeepWhatTheDisplayAndSlidersAccept) {
  frmPlayer& p = Open();
  // All later arithmetic starts from the range 0 to 100, so the test stops here if the window
  // opens with another one.
  ASSERT_EQ(p.Slider1->value(), 0);
  ASSERT_EQ(p.Slider2->value(), 100);
  // End to 150: Scroll's maximum 0 - 150 + 200, its value Slider1's.
  p.Slider2->setValue(150);
  EXPECT_EQ(p.AV1->GridYEnd(), 150);
  EXPECT_EQ(p.Slider3->maximum(), 50);
  EXPECT_EQ(p.Slider3->value(), 0);
  // Start to 20: 20 - 150 + 100 = -30 is refused, the maximum stays; the value follows.
  p.Slider1->setValue(20);
  EXPECT_EQ(p.AV1->GridYStart(), 20);
  EXPECT_EQ(p.Slider3->maximum(), 50);
  EXPECT_EQ(p.Slider3->value(), 20);
  // Scroll moves the whole range, keeping its width of 130.
  p.Slider3->setValue(40);
  // Scroll went from 20 to 40, so start and end both move by 20: 20 becomes 40 and 150 becomes
  // 170. The new position fits under the maximum of 50 that the refused change left in place.
  EXPECT_EQ(p.AV1->GridYStart(), 40);
  EXPECT_EQ(p.AV1->GridYEnd(), 170);
  // The range sliders follow the display as well, so the end slider has to accept 170, beyond the
  // value of 100 it opened with.
  EXPECT_EQ(p.Slider1->value(), 40);
  EXPECT_EQ(p.Slider2->value(), 170);
}

TEST_F(PlayerWindow, ButtonStatesOverTheTransportSituations) {
  frmPlayer& p = Open();
  // With no file chosen every button is disabled. Pause shows nothing instead of D because Play
  // already occupies the place they share.
  EXPECT_EQ(Pad(p), "Stop:D Play:D Pause:- Prev:D Next:D Rec:D");
  // Play and Pause share one place, the others theirs.
  EXPECT_EQ(p.ActivePlay->geometry(), p.ActivePause->geometry());
  EXPECT_EQ(p.ActivePlay->geometry(), p.DisabledPause->geometry());
  // The buttons form a cross around Play: Stop above, Record below, Previous to the left and Next
  // to the right. Only the order is compared, so exact coordinates may change.
  EXPECT_LT(p.ActiveStop->y(), p.ActivePlay->y());
  EXPECT_GT(p.ActiveRecord->y(), p.ActivePlay->y());
  EXPECT_LT(p.ActivePrevious->x(), p.ActivePlay->x());
  EXPECT_GT(p.ActiveNext->x(), p.ActivePlay->x());

  struct Step {
    const char* keyword;
    const char* look;
  };
  // The rows run on one window and each starts from the look the previous row left, so they cannot
  // be reordered. EnablePlay shows why: it gives Stop:D in the first row and Stop:A after
  // StartPlay, because it leaves Stop alone while it turns Previous and Next off. Record stays
  // disabled throughout.
  const Step steps[] = {
      {"EnablePlay", "Stop:D Play:A Pause:- Prev:D Next:D Rec:D"},
      {"StartPlay", "Stop:A Play:- Pause:A Prev:A Next:A Rec:D"},
      {"EnablePlay", "Stop:A Play:A Pause:- Prev:D Next:D Rec:D"},  // paused
      {"EnablePause", "Stop:A Play:- Pause:A Prev:A Next:A Rec:D"}, // resumed
      {"DisableNext", "Stop:A Play:- Pause:A Prev:A Next:D Rec:D"},
      {"DisablePrevious", "Stop:A Play:- Pause:A Prev:D Next:D Rec:D"},
      {"EnablePrevious", "Stop:A Play:- Pause:A Prev:A Next:D Rec:D"},
      {"EnableNext", "Stop:A Play:- Pause:A Prev:A Next:A Rec:D"},
      {"DisableStop", "Stop:D Play:- Pause:A Prev:A Next:A Rec:D"},
      {"EnableStop", "Stop:A Play:- Pause:A Prev:A Next:A Rec:D"},
      {"enableplay", "Stop:A Play:- Pause:A Prev:A Next:A Rec:D"},  // not a keyword
      {"StopPlay", "Stop:D Play:A Pause:- Prev:D Next:D Rec:D"},
      {"Init", "Stop:D Play:D Pause:- Prev:D Next:D Rec:D"},
  };
  for (const Step& s : steps) {
    p.SetButtonState(QString::fromLatin1(s.keyword));
    EXPECT_EQ(Pad(p), s.look) << s.keyword;
  }
}

// Here no keyword is given after the start: the slider's change handler picks the look itself from
// the new position, the elapsed time, the pause flag and the held flag.
TEST_F(PlayerWindow, PositionSliderSetsButtonsAndTheFiveSecondRule) {
  frmPlayer& p = Open();
  p.SetButtonState(QStringLiteral("StopPlay"));
  // A tick moves the slider off 0: the playing look.
  p.slPosition->SetValue(10);
  EXPECT_EQ(Pad(p), "Stop:A Play:- Pause:A Prev:A Next:A Rec:D");
  // Back to 0 after less than 5 s of play: unchanged.
  dblElapsedSeconds = 4.9;
  p.slPosition->SetValue(0);
  EXPECT_EQ(Pad(p), "Stop:A Play:- Pause:A Prev:A Next:A Rec:D");
  // After 5 s or more: the stopped look.
  p.slPosition->SetValue(10);
  // The times 4.9 and 5.0 stand on either side of the limit, and exactly 5.0 already counts as
  // reached.
  dblElapsedSeconds = 5.0;
  p.slPosition->SetValue(0);
  EXPECT_EQ(Pad(p), "Stop:D Play:A Pause:- Prev:D Next:D Rec:D");
  // While paused the seek buttons stay off; while the slider is held nothing changes.
  p.bPaused = true;
  // The pad was in its stopped look before this move, so Stop and Pause do light up under a pause;
  // just the two seek buttons are kept dark.
  p.slPosition->SetValue(30);
  EXPECT_EQ(Pad(p), "Stop:A Play:- Pause:A Prev:D Next:D Rec:D");
  p.bPaused = false;
  p.SetButtonState(QStringLiteral("StopPlay"));
  p.bSliderHeld = true;
  // The position really changes, from 30 to 50, so it is the held flag alone that keeps the
  // playing look away.
  p.slPosition->SetValue(50);
  EXPECT_EQ(Pad(p), "Stop:D Play:A Pause:- Prev:D Next:D Rec:D");
  p.bSliderHeld = false;
}

// The mouse-down handlers do not return until the hold is over. They step the slider in a loop and
// call PumpEvents in between, so a release can only arrive from inside one of those calls.
TEST_F(PlayerWindow, HeldSeekButtonsStepTheSliderAndSeekOnce) {
  frmPlayer& p = Open();
  int passes = 0;
  // It stays empty for the first two holds, which therefore run until the slider reaches its end
  // without any release.
  std::function<void()> onPass;
  p.PumpEvents = [&] {
    ++passes;
    if (onPass) onPass();
  };
  std::vector<int32_t> seen;
  QObject::connect(p.slPosition, &ui::SliderA2::PositionChanged, &p, [&](int32_t v) { seen.push_back(v); });

  // Next from 98: 99, then 100 ends the hold (99 + 1 is not below 100).
  p.slPosition->SetValue(98);
  // The change to 98 made above was recorded too and is dropped, so the list holds only the steps
  // of the hold.
  seen.clear();
  p.ActiveNext_MouseDown();
  EXPECT_EQ(seen, (std::vector<int32_t>{99, 100}));
  // Both flags are cleared although no mouse-up came: reaching the end of the slider finishes the
  // hold just as a release does.
  EXPECT_FALSE(p.bSeekButtonHeld);
  EXPECT_FALSE(p.bSliderHeld);

  // Previous from 2: 1, then 0.
  p.slPosition->SetValue(2);
  seen.clear();
  p.ActivePrevious_MouseDown();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 0}));
  EXPECT_FALSE(p.bSeekButtonHeld);

  // Released after three passes: the slider stays where the hold left it.
  p.slPosition->SetValue(40);
  // The first two holds have already raised the counter, so it starts again for the release on the
  // third pass.
  passes = 0;
  onPass = [&] {
    EXPECT_TRUE(p.bSliderHeld);  // progress does not move the slider meanwhile
    if (passes == 3) p.ActiveNext_MouseUp();
  };
  p.ActiveNext_MouseDown();
  // Three passes make two steps, 40 to 41 to 42: the release during the third pass ends the hold
  // before another step is taken.
  EXPECT_EQ(p.slPosition->Value(), 42);
  EXPECT_FALSE(p.bSliderHeld);
}

TEST_F(PlayerWindow, CompactViewAndShowControlsLayouts) {
  frmPlayer& p = Open();
  // The design heights include a caption of the design's size. If the real caption is 60 twips
  // taller, for example, the expected 7110 becomes 7170. Widths need no such correction.
  const double caption = lCaptionHeight - lDesignCaptionHeight;
  EXPECT_EQ(p.windowTitle(), QStringLiteral("Kel Audio Player"));
  EXPECT_TWIPS(p.WindowWidthTwips(), 9600);
  EXPECT_TWIPS(p.WindowHeightTwips(), 7110 + caption);
  EXPECT_TWIPS(WidthTw(p.AV1), 5025);

  // Show Controls off widens the display; the window keeps its width.
  p.chkControls->setChecked(false);
  // The display gains 7605 - 5025 = 2580 twips, taken from the hidden panels and not from a wider
  // window.
  EXPECT_TWIPS(WidthTw(p.AV1), 7605);
  EXPECT_FALSE(p.Panel2->isVisibleTo(&p));
  EXPECT_TWIPS(p.WindowWidthTwips(), 9600);
  p.chkControls->setChecked(true);
  EXPECT_TRUE(p.Panel8->isVisibleTo(&p));

  p.chkSmall->setChecked(true);
  // Compact view unticks Show Controls by itself, yet the display stays 5025 wide in the table
  // below and does not take the 7605 that unticking gives in the normal layout.
  EXPECT_FALSE(p.chkControls->isChecked());
  EXPECT_FALSE(p.chkControls->isVisibleTo(&p));
  struct Size {
    const char* what;
    double actual, compact;
  };
  // The actual sizes are read while this table is built, so it must stay after the switch to
  // compact view; built earlier, it would hold the normal layout's sizes.
  const Size compact[] = {
      {"Panel5 height", HeightTw(p.Panel5), 1680},     {"Panel3 height", HeightTw(p.Panel3), 5085},
      {"AV1 height", HeightTw(p.AV1), 2070},           {"AV1 width", WidthTw(p.AV1), 5025},
      {"Panel4 top", TopTw(p.Panel4), 3375},           {"equalizer top", TopTw(p.GraphicEqualizer), 3390},
      {"equalizer height", HeightTw(p.GraphicEqualizer), 1770},
      {"equalizer width", WidthTw(p.GraphicEqualizer), 4500},
      {"meter height", HeightTw(p.Meter[1]), 900},     {"Label6 height", HeightTw(p.Label6), 975},
      {"Panel11 top", TopTw(p.Panel11), 1095},         {"Panel7 top", TopTw(p.Panel7), 1395},
      {"Panel4 height", HeightTw(p.Panel4), 1785},     {"Panel1 width", WidthTw(p.Panel1), 5010},
      {"device list width", WidthTw(p.DeviceCombo), 4185}, {"file width", WidthTw(p.lblFile), 3810},
      {"position width", WidthTw(p.slPosition), 4740}, {"open left", LeftTw(p.cmdOpen), 4515},
      {"window width", p.WindowWidthTwips(), 7020},    {"window height", p.WindowHeightTwips(), 5910 + caption},
  };
  // Widgets sit on whole pixels, so a size converted back to twips may differ from the design by
  // up to one pixel's worth.
  for (const Size& s : compact) EXPECT_NEAR(s.actual, s.compact, ui::kTwipsPerPixel) << s.what;
  // Every control of the compact window lies inside it.
  for (QWidget* c : {static_cast<QWidget*>(p.Panel1), static_cast<QWidget*>(p.GraphicEqualizer),
                     static_cast<QWidget*>(p.Panel3)})
    EXPECT_LE(c->geometry().right(), p.width()) << c->objectName().toStdString();

  // Off again: Show Controls comes from the store (the last close), not from before.
  Store("ShowControls", QStringLiteral("0"));
  // The store is read at the moment compact view ends, so the value has to be there first. Show
  // Controls was on before the switch, so finding it off afterwards proves that the stored 0 was
  // used.
  p.chkSmall->setChecked(false);
  EXPECT_TRUE(p.chkControls->isVisibleTo(&p));
  EXPECT_FALSE(p.chkControls->isChecked());
  EXPECT_TWIPS(WidthTw(p.AV1), 7605);
  EXPECT_TWIPS(HeightTw(p.Panel5), 2895);
  EXPECT_TWIPS(HeightTw(p.AV1), 2670);
  EXPECT_TWIPS(p.WindowWidthTwips(), 9600);
  EXPECT_TWIPS(p.WindowHeightTwips(), 7110 + caption);
}

TEST_F(PlayerWindow, EqualizerSwitchShowsBarsOrTheDarkBox) {
  frmPlayer& p = Open();
  // Going off, on and off again exercises both directions whatever state the window opened in.
  for (bool on : {false, true, false}) {
    p.chEqualizer->setChecked(on);
    EXPECT_EQ(p.GraphicEqualizer->Active(), on);
    EXPECT_EQ(p.Meter[0]->isVisibleTo(&p), on);
    EXPECT_EQ(p.Meter[1]->isVisibleTo(&p), on);
    // The meters and the dark box exclude each other: exactly one of the two is shown in either
    // state.
    EXPECT_EQ(p.Label6->isVisibleTo(&p), !on);
    EXPECT_EQ(p.lblResetEqualizer->isEnabled(), on);
    EXPECT_EQ(p.lblEqualizerSwitch->palette().color(QPalette::Window), on ? QColor(0, 255, 0) : QColor(255, 0, 0));
  }
  // The switch box toggles the check box; the reset label zeroes every band.
  p.lblEqualizerSwitch_Click();
  // The loop ended with the equalizer off, so a single click has to leave it on.
  EXPECT_TRUE(p.chEqualizer->isChecked());
  // Bands count from 1, so 12 is the last one. One band is raised and the other lowered, to show
  // that both signs are reset.
  p.GraphicEqualizer->SetBand(3, 7.5);
  p.GraphicEqualizer->SetBand(12, -4);
  p.lblResetEqualizer_Click();
  for (int band = 1; band <= 12; ++band) EXPECT_EQ(p.GraphicEqualizer->Band(band), 0.0f) << band;
}

TEST_F(PlayerWindow, SettingsRoundTrip) {
  frmPlayer& p = Open();
  // Closing stores nothing when the settings were not read at opening, and the checks on the store
  // below would then fail for the wrong reason.
  ASSERT_TRUE(p.SettingsRead());
  // Both values are exact in binary, so they come back from their text form without a rounding
  // difference.
  p.GraphicEqualizer->SetBand(1, 3.5);
  p.GraphicEqualizer->SetBand(12, -12.25);
  p.chEqualizer->setChecked(true);
  p.chkSmall->setChecked(true);
  dialogAnswer.ok = true;
  dialogAnswer.color = QColor(0x12, 0x34, 0x56);
  p.lblAVIColorLeft_Click();
  // The colour number keeps red in the lowest byte and blue in the highest, so red 12, green 34,
  // blue 56 becomes 0x563412.
  EXPECT_EQ(p.AV1->LeftColor(), 0x563412);
  dialogAnswer.ok = false;  // cancel changes nothing
  p.lblAVIColorRight_Click();
  EXPECT_EQ(p.AV1->RightColor(), 0x00FFFF);
  p.VolumeButton->SetValue(40000);
  // The signal is sent by hand so that the window's handler runs and moves the volume slider. The
  // slider runs against the knob: 65535 - 40000 = 25535, and that slider value is what gets
  // stored.
  emit p.VolumeButton->Changed();
  EXPECT_EQ(p.slVolume[0]->value(), 65535 - 40000);
  // The settings are written on closing, so the store can be checked only after this.
  Close();

  EXPECT_EQ(Stored("Band1"), QStringLiteral("3.5"));
  EXPECT_EQ(Stored("Band12"), QStringLiteral("-12.25"));
  // A band nobody touched is written as well, as a plain 0.
  EXPECT_EQ(Stored("Band6"), QStringLiteral("0"));
  EXPECT_EQ(Stored("Equalizer"), QStringLiteral("1"));
  EXPECT_EQ(Stored("CompactView"), QStringLiteral("1"));
  EXPECT_EQ(Stored("ShowControls"), QStringLiteral("0"));  // compact view cleared it
  EXPECT_EQ(Stored("LeftColor"), QString::number(0x563412));
  EXPECT_EQ(Stored("RightColor"), QString::number(0x00FFFF));
  EXPECT_EQ(Stored("Volume"), QString::number(65535 - 40000));

  frmPlayer& again = Open();
  EXPECT_FLOAT_EQ(again.GraphicEqualizer->Band(1), 3.5f);
  EXPECT_FLOAT_EQ(again.GraphicEqualizer->Band(12), -12.25f);
  EXPECT_TRUE(again.chEqualizer->isChecked());
  EXPECT_TRUE(again.chkSmall->isChecked());
  // The compact width shows that the stored switch was carried out at opening and not merely
  // ticked.
  EXPECT_TWIPS(again.WindowWidthTwips(), 7020);
  EXPECT_EQ(again.AV1->LeftColor(), 0x563412);
  EXPECT_EQ(again.VolumeButton->Value(), 40000);
}

TEST_F(PlayerWindow, StoredVolumeIsTheKnobsInverse) {
  // The third row is a hexadecimal text: &H8000 is read as 32768, which leaves 65535 - 32768 =
  // 32767 for the knob.
  for (const auto& [stored, knob] : {std::pair{"0", 65535}, std::pair{"65535", 0}, std::pair{"&H8000", 32767}}) {
    Store("Volume", QString::fromLatin1(stored));
    frmPlayer& p = Open();
    EXPECT_EQ(p.VolumeButton->Value(), knob) << stored;
    EXPECT_EQ(p.slVolume[0]->value(), 65535 - knob) << stored;
    // Closing writes the volume back, so each round closes first and the next one then stores its
    // own value over it.
    Close();
  }
}

// Each entry spoils its setting in a different way: plain words, a number too large for a double,
// trailing letters, a lone sign, or a hexadecimal prefix without digits.
TEST_F(PlayerWindow, GarbageSettingsFallBackToTheDesignValues) {
  Store("Band1", QStringLiteral("loud"));
  Store("Band2", QStringLiteral("1e999"));
  Store("Band3", QStringLiteral("2,5x"));
  Store("Equalizer", QStringLiteral("99999"));  // no 16-bit number
  Store("CompactView", QStringLiteral("yes"));
  Store("ShowControls", QStringLiteral("-"));
  Store("LeftColor", QStringLiteral("green"));
  Store("RightColor", QStringLiteral("&H"));
  Store("Volume", QStringLiteral("12 o'clock"));  // a number first: 12
  frmPlayer& p = Open();
  // A band takes its text whole or not at all: "2,5x" begins with a number and still gives 0,
  // while the volume below accepts the leading 12 of its text.
  for (int band = 1; band <= 3; ++band) EXPECT_EQ(p.GraphicEqualizer->Band(band), 0.0f) << band;
  EXPECT_FALSE(p.chEqualizer->isChecked());
  EXPECT_FALSE(p.chkSmall->isChecked());
  // Show Controls is on by design, unlike the two boxes above, so an unreadable value must leave
  // it ticked and not read as 0.
  EXPECT_TRUE(p.chkControls->isChecked());
  EXPECT_EQ(p.AV1->LeftColor(), 0x0040FF40);
  EXPECT_EQ(p.AV1->RightColor(), 0x0000FFFF);
  EXPECT_EQ(p.slVolume[0]->value(), 12);
}

TEST_F(PlayerWindow, WithoutAnOutputDeviceTheStoredSettingsStay) {
  // The address has to be in place before the window opens, because the window looks for its
  // devices then. The socket does not exist, so the device list stays empty.
  setenv("PULSE_SERVER", "unix:/nonexistent/sonvia-no-server", 1);
  Store("Band4", QStringLiteral("6"));
  Store("CompactView", QStringLiteral("1"));
  frmPlayer& p = Open();
  // This flag is what protects the store: the window now holds design values, and writing them on
  // closing would replace the 6 and the 1 stored above.
  EXPECT_FALSE(p.SettingsRead());
  EXPECT_EQ(p.DeviceCombo->count(), 0);
  EXPECT_FALSE(p.chkSmall->isChecked());  // design values
  Close();
  EXPECT_EQ(Stored("Band4"), QStringLiteral("6"));
  EXPECT_EQ(Stored("CompactView"), QStringLiteral("1"));
  // No volume was put into the store, so its absence shows that closing added nothing either.
  EXPECT_EQ(Stored("Volume"), QStringLiteral("<none>"));
}

TEST_F(PlayerWindow, OpeningAFileTheReaderRefuses) {
  frmPlayer& p = Open();
  const QString junk = QDir::temp().filePath(QStringLiteral("player-not-audio.wav"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The name ends in .wav but the content is plain text, so a refusal has to come from reading
    // the file and not from its name. The inner block closes the file before the player opens it.
    f.write("this is no sound at all, only text that claims to be a wave file");
  }
  p.lblFile->setText(QStringLiteral("/earlier/choice.wav"));
  dialogAnswer.ok = true;
  dialogAnswer.fileName = junk;
  p.cmdOpen_Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, QStringLiteral("Open Audio File"));
  EXPECT_EQ(os::FilterList(requests[0].filter).size(), 10);
  EXPECT_EQ(p.StatusBar1->Panels(2)->text(), QStringLiteral("Unsupported file type"));
  // The path shown is replaced only by a file that can be opened, so the earlier choice survives
  // the refusal.
  EXPECT_EQ(p.lblFile->text(), QStringLiteral("/earlier/choice.wav"));
  EXPECT_FALSE(p.flgPlay);
  // Cancel changes nothing.
  dialogAnswer.ok = false;
  p.cmdOpen_Click();
  EXPECT_EQ(p.lblFile->text(), QStringLiteral("/earlier/choice.wav"));
  QFile::remove(junk);
  // Play without a file to play asks for one.
  p.lblFile->setText(QString());
  p.StartPlay();
  EXPECT_EQ(prompts, QStringList{QStringLiteral("Please select an audio file to play.")});
}

TEST_F(PlayerWindow, AFileRefusedAtPlayKeepsTheReasonInTheFormatPanel) {
  frmPlayer& p = Open();
  const QString junk = QDir::temp().filePath(QStringLiteral("player-refused-junk.wav"));
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no sound at all, only text that claims to be a wave file");
  }
  // A wave file of 8 kHz mono with a proper header and no samples: it opens, but holds nothing
  // to play.
  const QString empty = QDir::temp().filePath(QStringLiteral("player-refused-empty.wav"));
  {
    // For writing, libsndfile takes the sample rate, the channel count and the format from the
    // caller; the other fields start at zero.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* f = sf_open(empty.toLocal8Bit().constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Closing without having written a frame leaves a valid header over no samples.
    sf_close(f);
  }
  struct Case {
    const char* name;
    QString path;
    bool throughOpen;  // chosen with the Open button (which plays at once), else Play
  };
  // The junk file fails when it is opened, the empty one only because there is nothing to play.
  // Both have to end with the same message and the same look.
  const Case cases[] = {{"junk, Play", junk, false}, {"empty, Play", empty, false}, {"empty, Open", empty, true}};
  for (const Case& c : cases) {
    // The three rounds expect the same text, so a marker replaces it first; otherwise the message
    // of the previous round would satisfy the check.
    p.StatusBar1->Panels(2)->setText(QStringLiteral("before"));
    if (c.throughOpen) {
      dialogAnswer.ok = true;
      dialogAnswer.fileName = c.path;
      p.cmdOpen_Click();
    } else {
      p.lblFile->setText(c.path);
      // The path was put into the label directly, without the Open button, so Play has to be
      // enabled by hand before it is clicked.
      p.SetButtonState(QStringLiteral("EnablePlay"));
      p.ActivePlay_Click();
    }
    // Events still waiting are handled first, so a later message that replaced the reason would be
    // noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(p.StatusBar1->Panels(2)->text().toStdString(), "Unsupported file type") << c.name;
    EXPECT_FALSE(p.flgPlay) << c.name;
    EXPECT_TRUE(p.ActivePlay->isVisibleTo(p.Picture1)) << c.name << ": the stopped look";
  }
  QFile::remove(junk);
  QFile::remove(empty);
}

TEST_F(PlayerWindow, CentredOnTheScreenAtTheFontInForce) {
  // Sizes follow the font here, as in the program; the font and the switch are put back
  // whatever happens.
  struct FontInForce {
    // The font is saved as a member initialiser, before the constructor body runs. The destructor
    // puts everything back even when a failed assertion leaves the test early.
    QFont saved = QApplication::font();
    FontInForce() { qunsetenv("SONVIA_DESIGN_SIZES"); }
    ~FontInForce() {
      QApplication::setFont(saved);
      qputenv("SONVIA_DESIGN_SIZES", "1");
    }
  } font;
  const QSize screen = QGuiApplication::primaryScreen()->size();
  for (const double factor : {1.0, 1.5, 2.0}) {
    // Each factor is applied to the saved font and not to the last one used, so the third round is
    // 2.0 times the original and not 1.5 times 2.0.
    QFont f = font.saved;
    f.setPointSizeF(font.saved.pointSizeF() * factor);
    QApplication::setFont(f);
    frmPlayer& p = Open();
    // The window's frame as it is designed, caption and border included, in its own scale.
    const double width = p.WindowWidthTwips() * p.Scale() / ui::kTwipsPerPixel;
    const double height = p.WindowHeightTwips() * p.Scale() / ui::kTwipsPerPixel;
    // The tolerance covers halves lost when the position is rounded to whole pixels.
    EXPECT_NEAR(p.x() + width / 2, screen.width() / 2.0, 1.5) << "at " << factor << "x";
    EXPECT_NEAR(p.y() + height / 2, screen.height() / 2.0, 1.5) << "at " << factor << "x";
    // The next round needs a window built under its own font, so this one is closed first.
    Close();
  }
}

TEST_F(PlayerWindow, CaptionsFitAtBothLayouts) {
  frmPlayer& p = Open();
  p.show();
  // Without this variable the string is empty and no pictures are saved; the checks run either
  // way.
  const QString shots = QString::fromLocal8Bit(qgetenv("SONVIA_SCREENSHOT_DIR"));
  for (bool compact : {false, true}) {
    p.chkSmall->setChecked(compact);
    QCoreApplication::processEvents();
    for (QWidget* c : p.findChildren<QWidget*>()) {
      // Hidden controls are left out, since only those shown in the current layout have to fit
      // there.
      if (!c->isVisibleTo(&p)) continue;
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
      else if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
      // Widgets that are neither buttons nor labels never get a text here and drop out together
      // with the blank ones.
      if (text.isEmpty()) continue;
      // The size hint is the width the widget asks for with its text in the current font, so a
      // larger hint means a caption that is cut off. One pixel of rounding is allowed.
      EXPECT_LE(c->sizeHint().width(), c->width() + 1) << c->objectName().toStdString() << " \"" << text.toStdString() << "\"";
      // Geometry is relative to the parent, so each control is measured against its own panel and
      // not against the window.
      EXPECT_LE(c->geometry().right(), c->parentWidget()->width()) << c->objectName().toStdString();
    }
    if (!shots.isEmpty())
      p.grab().save(QDir(shots).filePath(compact ? QStringLiteral("player-compact.png") : QStringLiteral("player.png")));
  }
}

}  // namespace
