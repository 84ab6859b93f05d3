/*
 * Drives the options dialog through its controls and handlers and compares three places: what the
 * controls show, what the editor and its devices hold, and what the settings store contains.
 * Values put into the editor or the store before Open show what loading takes over. Clicks and
 * up-down changes after it reach the editor at once, while the buffer boxes and the folder box
 * wait for Enter. The store stays as it was until Apply or Reset Defaults runs, and Cancel does
 * not undo what the editor has already taken.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QKeyEvent>
#include <QTest>
#include <functional>

#include "transport/TransportCommands.h"
#include "documents/DocumentCommands.h"
#include "platform/devices/RecordSettings.h"
#include "app/FrameControls.h"
#include "app/modShared.h"
#include "tests/common/TestDirs.h"
#include "tests/shell/options_fixture.h"
#include "tests/shell/silent_wav.h"

namespace {

using Check = std::function<bool(ui::AudioEditor2*)>;

}  // namespace

// ---- loading ----

TEST_F(OptionsDialogTest, EmptyStoreShowsTheEditorsOwnValuesAndWritesNothing) {
  // With an empty store the dialog must read the editor. The values differ from those a fresh
  // editor shows in other tests, such as horizontal scale type 1 and buffer size 500, so controls
  // left in their design state would be noticed.
  ed->HorizontalScale()->SetScaleType(2);
  ed->VerticalScale()->SetScaleType(1);
  ed->VerticalScale()->SetOrientation(2);
  ed->VerticalScale()->SetGrid(false);
  ed->SetUndoRedoCount(37);
  ed->Effects()->SetSmoothTime(20);
  ed->SetRecordVisualizationType(1);
  ed->RecordSettings()->SetAccuAttackTime(250);
  ed->RecordSettings()->SetAGCLowLevel(-44);
  // The two devices get different buffer sizes, 700 here and 900 for playing, so the checks can
  // tell which one fills the boxes.
  ed->RecordDevice()->SetBufferSize(700);
  ed->RecordDevice()->SetBufferCount(6);
  ed->RecordDevice()->SetTimeInterval(40);
  ed->PlayDevice()->SetBufferSize(900);
  ed->Colors()->SetDigitalWaveform(0x123456);

  frmSetup& d = Open();
  EXPECT_EQ(d.windowTitle(), "Setup");
  EXPECT_EQ(d.SSTab1->currentIndex(), frmSetup::kTabSystem);
  EXPECT_TRUE(d.opHStype[2]->isChecked());
  EXPECT_TRUE(d.opVStype[1]->isChecked());
  EXPECT_TRUE(d.opVSOrien[2]->isChecked());
  EXPECT_FALSE(d.chHScaleGrid->isChecked());  // the vertical scale object's grid
  EXPECT_TRUE(d.chVScaleGrid->isChecked());
  EXPECT_EQ(d.udUR->Value(), 37);
  EXPECT_EQ(d.tUR->text(), "37");
  EXPECT_EQ(d.udSmooth->Value(), 20);
  EXPECT_EQ(d.tSmooth->text(), "20");
  EXPECT_TRUE(d.opRecVisType[1]->isChecked());
  EXPECT_EQ(d.udATime->Value(), 250);
  EXPECT_EQ(d.txtAGCLowLevel->text(), "-44");
  // The buffers are the recording device's.
  EXPECT_EQ(d.tPR->text(), "700");
  EXPECT_EQ(d.tPRc->text(), "6");
  EXPECT_EQ(d.tPRt->text(), "40");
  EXPECT_EQ(d.tDir->text(), GetTempFolder() + "Sonvia4.tmp");
  EXPECT_TRUE(d.optBurner[2]->isChecked());
  EXPECT_TRUE(d.txtCD->text().isEmpty());
  EXPECT_FALSE(d.Command3->isEnabled());
  EXPECT_FALSE(d.Command4->isEnabled());
  EXPECT_EQ(d.lstColors->currentRow(), 0);
  EXPECT_EQ(d.lstColors->item(0)->text(), "Digital Waveform");
  // The label shows the colour of the current row as six hex digits without a prefix; row 0 is the
  // waveform colour set to 0x123456 above.
  EXPECT_EQ(d.lblColor->text(), "123456");
  EXPECT_EQ(d.lstColors->count(), 17);
  EXPECT_EQ(d.lstColors->item(4)->text(), "Selected  Digital Waveform");
  // No recorder found: the burner page cannot be used.
  EXPECT_FALSE(d.SSTab1->isTabEnabled(frmSetup::kTabBurner));

  // The editor keeps its values.
  EXPECT_EQ(ed->HorizontalScale()->ScaleType(), 2);
  EXPECT_EQ(ed->UndoRedoCount(), 37);
  EXPECT_EQ(ed->RecordDevice()->BufferSize(), 700);
  // The play device still has its own 900: loading copies nothing from the boxes into it.
  EXPECT_EQ(ed->PlayDevice()->BufferSize(), 900);
  EXPECT_TRUE(StoredKeys().isEmpty()) << StoredKeys().join(' ').toStdString();
}

TEST_F(OptionsDialogTest, FullStoreFillsTheControlsAndReachesTheEditorAtLoad) {
  const std::string folder = sonvia::test::MakeTempDir("work");
  // Editor values that differ from the design state, so that each stored value changes a control.
  ed->FileInfo()->SetSaveExtraInfo(false);
  ed->Effects()->SetSmoothEnabled(false);
  ed->SetMarkerBarEnabled(false);
  ed->SetMarkerBackgroundEnabled(false);
  ed->SetRecordVisualizationType(1);
  ed->Colors()->SetDigitalWaveform(0x010203);
  devices::RecordSettings* rs = ed->RecordSettings();

  struct Case {
    const char* section;
    const char* key;
    QString value;
    std::function<bool(frmSetup&)> shows;
    Check editor;  // empty: nothing reaches the editor at load
  };
  // All rows are stored together and seen by a single Open, so they must not contradict one
  // another. The grid keys cross over: HScaleGrid belongs to the grid of VerticalScale() and
  // VScaleGrid to that of HorizontalScale(). BufferSize 800 fills its box without reaching the
  // recording device, which stays at 500. The colour 11268124 is 0xABF01C and appears as "ABF01C".
  // For TempDir, rfind(prefix, 0) == 0 tests whether the path starts with the folder.
  const std::vector<Case> cases = {
      {"Editor", "ScaleXType", "2", [](frmSetup& d) { return d.opHStype[2]->isChecked(); },
       [](ui::AudioEditor2* e) { return e->HorizontalScale()->ScaleType() == 2; }},
      {"Editor", "ScaleYType", "1", [](frmSetup& d) { return d.opVStype[1]->isChecked(); },
       [](ui::AudioEditor2* e) { return e->VerticalScale()->ScaleType() == 1; }},
      {"Editor", "ScaleYOrientation", "2", [](frmSetup& d) { return d.opVSOrien[2]->isChecked(); },
       [](ui::AudioEditor2* e) { return e->VerticalScale()->Orientation() == 2; }},
      {"Editor", "HScaleGrid", "0", [](frmSetup& d) { return !d.chHScaleGrid->isChecked(); },
       [](ui::AudioEditor2* e) { return !e->VerticalScale()->Grid(); }},
      {"Editor", "VScaleGrid", "0", [](frmSetup& d) { return !d.chVScaleGrid->isChecked(); },
       [](ui::AudioEditor2* e) { return !e->HorizontalScale()->Grid(); }},
      {"Editor", "HScale", "0", [](frmSetup& d) { return !d.chHScale->isChecked(); },
       [](ui::AudioEditor2* e) { return !e->HorizontalScale()->Enabled(); }},
      {"Editor", "VScale", "0", [](frmSetup& d) { return !d.chVScale->isChecked(); },
       [](ui::AudioEditor2* e) { return !e->VerticalScale()->Enabled(); }},
      {"Editor", "BufferSize", "800", [](frmSetup& d) { return d.tPR->text() == "800"; },
       [](ui::AudioEditor2* e) { return e->RecordDevice()->BufferSize() == 500; }},
      {"Editor", "BufferCount", "8", [](frmSetup& d) { return d.tPRc->text() == "8"; }, {}},
      {"Editor", "TimeInterval", "20", [](frmSetup& d) { return d.tPRt->text() == "20"; }, {}},
      {"Editor", "UndoRedoCount", "25", [](frmSetup& d) { return d.tUR->text() == "25"; },
       [](ui::AudioEditor2* e) { return e->UndoRedoCount() == 25; }},
      {"Editor", "SaveExtraInfo", "1", [](frmSetup& d) { return d.chExtraInfo->isChecked(); },
       [](ui::AudioEditor2* e) { return e->FileInfo()->SaveExtraInfo(); }},
      {"Editor", "SmoothEnabled", "1",
       [](frmSetup& d) { return d.chSmooth->isChecked() && d.udSmooth->isEnabled(); },
       [](ui::AudioEditor2* e) { return e->Effects()->SmoothEnabled(); }},
      {"Editor", "SmoothTime", "40", [](frmSetup& d) { return d.tSmooth->text() == "40"; },
       [](ui::AudioEditor2* e) { return e->Effects()->SmoothTime() == 40; }},
      {"Editor", "MarkerBarEnabled", "1", [](frmSetup& d) { return d.chMB->isChecked(); },
       [](ui::AudioEditor2* e) { return e->MarkerBarEnabled(); }},
      {"Editor", "MarkerBackgroundEnabled", "1", [](frmSetup& d) { return d.chMS->isChecked(); },
       [](ui::AudioEditor2* e) { return e->MarkerBackgroundEnabled(); }},
      {"Editor", "RecordVisualizationType", "2", [](frmSetup& d) { return d.opRecVisType[2]->isChecked(); },
       [](ui::AudioEditor2* e) { return e->RecordVisualizationType() == 2; }},
      {"Editor", "AccuEnabled", "True",
       [](frmSetup& d) { return d.chAccuEnabled->isChecked() && d.Frame9->isEnabled(); },
       [rs](ui::AudioEditor2*) { return rs->AccuEnabled(); }},
      {"Editor", "AccuAttackTime", "200", [](frmSetup& d) { return d.txtATime->text() == "200"; },
       [rs](ui::AudioEditor2*) { return rs->AccuAttackTime() == 200; }},
      {"Editor", "AccuReleaseTime", "700", [](frmSetup& d) { return d.txtRTime->text() == "700"; },
       [rs](ui::AudioEditor2*) { return rs->AccuReleaseTime() == 700; }},
      {"Editor", "AccuAttackLevel", "-50", [](frmSetup& d) { return d.txtALevel->text() == "-50"; },
       [rs](ui::AudioEditor2*) { return rs->AccuAttackLevel() == -50; }},
      {"Editor", "AccuReleaseLevel", "-60", [](frmSetup& d) { return d.txtRLevel->text() == "-60"; },
       [rs](ui::AudioEditor2*) { return rs->AccuReleaseLevel() == -60; }},
      {"Editor", "AGCLowLevel", "-45", [](frmSetup& d) { return d.txtAGCLowLevel->text() == "-45"; },
       [rs](ui::AudioEditor2*) { return rs->AGCLowLevel() == -45; }},
      {"Editor", "AGCHighLevel", "-5", [](frmSetup& d) { return d.txtAGCHighLevel->text() == "-5"; },
       [rs](ui::AudioEditor2*) { return rs->AGCHighLevel() == -5; }},
      {"Editor", "AGCAttackTime", "60", [](frmSetup& d) { return d.txtAGCAttackTime->text() == "60"; },
       [rs](ui::AudioEditor2*) { return rs->AGCAttackTime() == 60; }},
      {"Editor", "AGCEnabled", "1",
       [this](frmSetup& d) {
         // Gain control has two displays that must agree, this check box and the AGC button on the
         // main window's sound toolbar; the level control has to be enabled along with them.
         return d.chAutoGainControl->isChecked() && d.udAGCLowLevel->isEnabled() &&
                main->tbSound->Buttons(QStringLiteral("AGC"))->isChecked();
       },
       [rs](ui::AudioEditor2*) { return rs->AGCEnabled(); }},
      {"Colors", "DigitalWaveform", "11268124", [](frmSetup& d) { return d.lblColor->text() == "ABF01C"; }, {}},
      {"Colors", "RangeMarker", "255",
       [](frmSetup& d) { return d.lstColors->item(15)->data(Qt::UserRole).toInt() == 255; }, {}},
      {"Tools", "Burner", "0.6", [](frmSetup& d) { return d.optBurner[1]->isChecked(); }, {}},
      {"Tools", "BurnerPath", "/opt/burner", [](frmSetup& d) { return d.txtCD->text() == "/opt/burner"; }, {}},
      {"System", "TempDir", QString::fromStdString(folder),
       [folder](frmSetup& d) { return d.tDir->text() == QString::fromStdString(folder); },
       [folder](ui::AudioEditor2* e) { return e->Engine().WorkFilePath().rfind(folder + "/", 0) == 0; }},
  };
  for (const Case& c : cases) Store(c.section, c.key, c.value);

  frmSetup& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_TRUE(c.shows(d));
    // An empty std::function throws when called, so rows without an editor check are passed over.
    if (c.editor) {
      EXPECT_TRUE(c.editor(ed));
    }
  }
  // Opening applies nothing typed: the buffers stay in the devices as they were.
  EXPECT_EQ(ed->PlayDevice()->BufferSize(), 500);
  // The colours reach the editor only through the colour chooser.
  EXPECT_EQ(ed->Colors()->DigitalWaveform(), 0x010203);
}

// Bad values fall into two kinds. One with no matching option, or no number, leaves what was
// there: option 1, undo count 40, burner option 2. A number beyond the up-down's range is cut to
// its end, so 99999 becomes 5000 both in the control and in the editor.
TEST_F(OptionsDialogTest, StoredValuesOutsideTheirControlsAreNotTakenAsGarbage) {
  Store("Editor", "ScaleXType", "7");        // no such option
  Store("Editor", "UndoRedoCount", "abc");   // no number
  Store("Editor", "AccuAttackTime", "99999");  // beyond the up-down
  Store("Tools", "Burner", "7");
  ed->SetUndoRedoCount(40);
  frmSetup& d = Open();
  EXPECT_TRUE(d.opHStype[1]->isChecked());
  EXPECT_EQ(ed->HorizontalScale()->ScaleType(), 1);
  EXPECT_EQ(ed->UndoRedoCount(), 40);
  EXPECT_EQ(d.udATime->Value(), 5000);
  EXPECT_EQ(ed->RecordSettings()->AccuAttackTime(), 5000);
  EXPECT_TRUE(d.optBurner[2]->isChecked());
}

TEST_F(OptionsDialogTest, IconSwitchesFollowTheApplicationState) {
  struct Case {
    bool large, addBar;
    bool largeChecked, addChecked, addEnabled;
  };
  // The second row has bAddBar set without bLargeIcons. Loading then shows chkAddBar checked but
  // greyed; it is the click on chkLargeIcons, tested below, that also unchecks it.
  for (const Case& c : {Case{true, false, true, false, true}, Case{false, true, false, true, false},
                        Case{true, true, true, true, true}}) {
    bLargeIcons = c.large;
    bAddBar = c.addBar;
    frmSetup& d = Open();
    EXPECT_EQ(d.chkLargeIcons->isChecked(), c.largeChecked);
    EXPECT_EQ(d.chkAddBar->isChecked(), c.addChecked);
    EXPECT_EQ(d.chkAddBar->isEnabled(), c.addEnabled);
    // Unloaded so that the next row loads the dialog anew from its own globals.
    ui::Unload(&d);
  }
  bLargeIcons = bAddBar = false;
  frmSetup& d = Open();
  // click() has no effect on a disabled button, so chkAddBar can be checked only after
  // chkLargeIcons is on.
  d.chkLargeIcons->click();  // on
  d.chkAddBar->click();
  d.chkLargeIcons->click();  // off: greys and unchecks
  EXPECT_FALSE(d.chkAddBar->isEnabled());
  EXPECT_FALSE(d.chkAddBar->isChecked());
  d.chkLargeIcons->click();  // on again: enabled, still unchecked
  EXPECT_TRUE(d.chkAddBar->isEnabled());
  EXPECT_FALSE(d.chkAddBar->isChecked());
}

// ---- live changes ----

TEST_F(OptionsDialogTest, EachChangeReachesTheEditorAtOnce) {
  struct Case {
    const char* what;
    std::function<void(frmSetup&)> act;
    Check editor;
  };
  devices::RecordSettings* rs = ed->RecordSettings();
  // The rows run in order on one dialog and their effects add up. Clicking chHScaleGrid must turn
  // off the vertical scale's grid and leave the horizontal one on; the next row then turns that
  // off too, so swapping these two would fail the test. The undo row also shows that the up-down
  // accepts 0, though the text box beside it stops at 1.
  const std::vector<Case> cases = {
      {"horizontal scale off", [](frmSetup& d) { d.chHScale->click(); },
       [](ui::AudioEditor2* e) { return !e->HorizontalScale()->Enabled(); }},
      {"vertical scale off", [](frmSetup& d) { d.chVScale->click(); },
       [](ui::AudioEditor2* e) { return !e->VerticalScale()->Enabled(); }},
      {"grid of the horizontal frame", [](frmSetup& d) { d.chHScaleGrid->click(); },
       [](ui::AudioEditor2* e) { return !e->VerticalScale()->Grid() && e->HorizontalScale()->Grid(); }},
      {"grid of the vertical frame", [](frmSetup& d) { d.chVScaleGrid->click(); },
       [](ui::AudioEditor2* e) { return !e->HorizontalScale()->Grid(); }},
      {"milliseconds", [](frmSetup& d) { d.opHStype[2]->click(); },
       [](ui::AudioEditor2* e) { return e->HorizontalScale()->ScaleType() == 2; }},
      {"normal value", [](frmSetup& d) { d.opVStype[2]->click(); },
       [](ui::AudioEditor2* e) { return e->VerticalScale()->ScaleType() == 2; }},
      {"scale on the left", [](frmSetup& d) { d.opVSOrien[2]->click(); },
       [](ui::AudioEditor2* e) { return e->VerticalScale()->Orientation() == 2; }},
      {"marker bar", [](frmSetup& d) { d.chMB->click(); },
       [](ui::AudioEditor2* e) { return e->MarkerBarEnabled() == true; }},
      {"extra information", [](frmSetup& d) { d.chExtraInfo->click(); },
       [](ui::AudioEditor2* e) { return e->FileInfo()->SaveExtraInfo(); }},
      {"smoothing", [](frmSetup& d) { d.chSmooth->click(); },
       [](ui::AudioEditor2* e) { return e->Effects()->SmoothEnabled(); }},
      {"crossfade time", [](frmSetup& d) { d.udSmooth->SetValue(35); },
       [](ui::AudioEditor2* e) { return e->Effects()->SmoothTime() == 35; }},
      {"undo count down to 0", [](frmSetup& d) { d.udUR->SetValue(0); },
       [](ui::AudioEditor2* e) { return e->UndoRedoCount() == 0; }},
      {"visualisation", [](frmSetup& d) { d.opRecVisType[1]->click(); },
       [](ui::AudioEditor2* e) { return e->RecordVisualizationType() == 1; }},
      {"attack time", [](frmSetup& d) { d.udATime->SetValue(321); },
       [rs](ui::AudioEditor2*) { return rs->AccuAttackTime() == 321; }},
      {"attack level", [](frmSetup& d) { d.udALevel->SetValue(-33); },
       [rs](ui::AudioEditor2*) { return rs->AccuAttackLevel() == -33; }},
      {"release time", [](frmSetup& d) { d.udRTime->SetValue(4321); },
       [rs](ui::AudioEditor2*) { return rs->AccuReleaseTime() == 4321; }},
      {"release level", [](frmSetup& d) { d.udRLevel->SetValue(-70); },
       [rs](ui::AudioEditor2*) { return rs->AccuReleaseLevel() == -70; }},
      {"gain low level", [](frmSetup& d) { d.udAGCLowLevel->SetValue(-60); },
       [rs](ui::AudioEditor2*) { return rs->AGCLowLevel() == -60; }},
      {"gain high level", [](frmSetup& d) { d.udAGCHighLevel->SetValue(-3); },
       [rs](ui::AudioEditor2*) { return rs->AGCHighLevel() == -3; }},
      {"gain attack", [](frmSetup& d) { d.udAGCAttackTime->SetValue(77); },
       [rs](ui::AudioEditor2*) { return rs->AGCAttackTime() == 77; }},
      {"non-silence detection", [](frmSetup& d) { d.chAccuEnabled->click(); },
       [rs](ui::AudioEditor2*) { return rs->AccuEnabled(); }},
      {"gain control", [](frmSetup& d) { d.chAutoGainControl->click(); },
       [this, rs](ui::AudioEditor2*) {
         return rs->AGCEnabled() && main->tbSound->Buttons(QStringLiteral("AGC"))->isChecked();
       }},
  };
  // click() toggles a check box, so these switches start off for one click to turn them on. The
  // visualisation starts at 2 for a like reason: choosing option 1 has to be a change.
  ed->SetMarkerBarEnabled(false);
  ed->FileInfo()->SetSaveExtraInfo(false);
  ed->Effects()->SetSmoothEnabled(false);
  ed->SetRecordVisualizationType(2);
  frmSetup& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act(d);
    EXPECT_TRUE(c.editor(ed));
  }
  EXPECT_TRUE(StoredKeys().isEmpty());
}

TEST_F(OptionsDialogTest, NonSilenceBoxGreysItsControls) {
  frmSetup& d = Open();
  EXPECT_FALSE(d.chAccuEnabled->isChecked());
  const std::vector<QWidget*> dependants = {d.Frame9,   d.Frame10,  d.txtATime, d.txtRTime, d.txtALevel,
                                            d.txtRLevel, d.udATime,  d.udRTime,  d.udALevel, d.udRLevel,
                                            d.Label9,   d.Label10,  d.Label11,  d.Label12};
  for (QWidget* w : dependants) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  d.chAccuEnabled->click();
  // isEnabled() is true only when the widget's parents are enabled too, so a frame left greyed
  // would also show up through controls inside it.
  for (QWidget* w : dependants) EXPECT_TRUE(w->isEnabled());
  d.chAccuEnabled->click();
  for (QWidget* w : dependants) EXPECT_FALSE(w->isEnabled());
  EXPECT_FALSE(ed->RecordSettings()->AccuEnabled());
}

TEST_F(OptionsDialogTest, BufferBoxesApplyWithEnterToBothDevices) {
  struct Case {
    const char* box;
    const char* typed;
    int32_t kept;  // by both devices; -1: refused, nothing changes
  };
  // Input is either cut to the device's range or refused. A size of -5 is raised to kMinBufferMs
  // and a count of 100 lowered to kMaxBufferCount, both without a message, while abc, 99999999999
  // and a count of 70000 are refused with one. Exponents are read as numbers: 2.5e2 gives 250. The
  // rows build on each other, so abc after 2.5e2 has to leave 250 in place.
  const Case cases[] = {
      {"tPR", "800", 800},   {"tPR", "2.5e2", 250},     {"tPR", "abc", -1},  {"tPR", "99999999999", -1},
      {"tPR", "-5", devices::Device::kMinBufferMs},   {"tPRc", "8", 8},     {"tPRc", "100", devices::Device::kMaxBufferCount},
      {"tPRc", "70000", -1}, {"tPRt", "20", 20},        {"tPRt", "0", devices::Device::kMinIntervalMs},
  };
  frmSetup& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(c.box));
    ASSERT_NE(box, nullptr);
    // Picks the device value that goes with the box: tPR the size, tPRc the count, and otherwise,
    // here for tPRt, the interval.
    auto get = [&](devices::Device* dev) {
      const std::string b = c.box;
      return b == "tPR" ? dev->BufferSize() : b == "tPRc" ? dev->BufferCount() : dev->TimeInterval();
    };
    // Taken before typing, since after a refusal the box has to show this number again.
    const int32_t before = get(ed->RecordDevice());
    messages.clear();
    box->setText(QString::fromLatin1(c.typed));
    // Setting the text applies nothing by itself; Return is what hands it to the devices.
    QTest::keyClick(box, Qt::Key_Return);
    const int32_t expected = c.kept < 0 ? before : c.kept;
    EXPECT_EQ(get(ed->RecordDevice()), expected);
    EXPECT_EQ(get(ed->PlayDevice()), c.kept < 0 ? get(ed->PlayDevice()) : c.kept);
    EXPECT_EQ(box->text(), QString::number(expected));
    EXPECT_EQ(messages.size(), c.kept < 0 ? 1 : 0);
  }
}

TEST_F(OptionsDialogTest, TypedBufferWithoutEnterIsNotApplied) {
  frmSetup& d = Open();
  d.tPR->setText("800");
  d.tPRc->setFocus();
  // Apply stores the device's size and not the text in the box. The typed 800 was not confirmed
  // with Enter, so 500 is written.
  d.cmdApply->click();
  EXPECT_EQ(ed->RecordDevice()->BufferSize(), 500);
  EXPECT_EQ(Stored("Editor", "BufferSize"), "500");
}

TEST_F(OptionsDialogTest, UndoCountBoxIsBoundedWhenLeft) {
  struct Case {
    const char* typed;
    int32_t count;
  };
  // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and the result is held between 1 and
  // 10000, so 1e30 gives 10000 instead of overflowing. Text that is no number keeps the present
  // count: abc and the empty text follow the row with 12 and stay at 12, so their place in the
  // list matters.
  const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"0", 1}, {"-7", 1}, {"20000", 10000}, {"1e30", 10000}, {" 12 ", 12},
                        {"abc", 12}, {"", 12}};
  frmSetup& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    d.tUR->setText(QString::fromLatin1(c.typed));
    // The handler is called directly, so the test does not depend on the window system moving the
    // focus.
    d.tUR_LostFocus();
    EXPECT_EQ(ed->UndoRedoCount(), c.count);
    EXPECT_EQ(d.udUR->Value(), c.count);
    EXPECT_EQ(d.tUR->text(), QString::number(c.count));
  }
}

TEST_F(OptionsDialogTest, UndoCountLimitsTheEditorsHistory) {
  frmSetup& d = Open();
  d.tUR->setText("1");
  d.tUR_LostFocus();
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  // Two edits against a limit of one: the second pushes out the step of the first, so one Undo
  // succeeds with 0 and the next finds nothing.
  ed->Effects()->InsertSilence(100);
  ed->Effects()->InsertSilence(100);
  EXPECT_EQ(ed->Undo(), 0);
  EXPECT_NE(ed->Undo(), 0);  // only one step was kept
}

TEST_F(OptionsDialogTest, ColourChoiceUpdatesSwatchAndEditorButNotTheHexText) {
  frmSetup& d = Open();
  d.lstColors->setCurrentRow(9);  // "Cursor"
  const QString hexBefore = d.lblColor->text();
  const int32_t before = ed->Colors()->Cursor();

  // dialogAnswer.ok is still false, so this run shows that cancelling leaves the colour alone and
  // that the chooser opens on the present one.
  d.cmdColorChoice->click();  // cancelled
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, os::DialogKind::Color);
  EXPECT_EQ(requests[0].title, "Choice Color");
  EXPECT_EQ(ColourValue(requests[0].color), before);
  EXPECT_EQ(ed->Colors()->Cursor(), before);

  dialogAnswer.ok = true;
  // Colours are integers with red in the lowest byte: red 0x11, green 0x22 and blue 0x33 become
  // 0x332211. The editor and the row's UserRole data both get that number.
  dialogAnswer.color = QColor(0x11, 0x22, 0x33);
  d.cmdColorChoice->click();
  EXPECT_EQ(ed->Colors()->Cursor(), 0x332211);
  EXPECT_EQ(d.lstColors->item(9)->data(Qt::UserRole).toInt(), 0x332211);
  EXPECT_EQ(d.Color->palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(d.lblColor->text(), hexBefore);
  // The hex text is renewed by the list's click handler; the choice itself changes the swatch, the
  // row's data and the editor.
  d.lstColors_Click();
  EXPECT_EQ(d.lblColor->text(), "332211");
}

TEST_F(OptionsDialogTest, FontChoiceGoesToItsScale) {
  frmSetup& d = Open();
  dialogAnswer.ok = true;
  dialogAnswer.font = QFont(QStringLiteral("Serif"), 14);
  // Italic marks the chosen font, so it must turn up on the vertical scale and not on the
  // horizontal one.
  dialogAnswer.font.setItalic(true);
  d.cmdFontV->click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Choice Font");
  EXPECT_TRUE(ed->VerticalScale()->Font().italic());
  EXPECT_EQ(ed->VerticalScale()->Font().pointSize(), 14);
  EXPECT_FALSE(ed->HorizontalScale()->Font().italic());
  // The answer still carries the italic font, so a handler that ignored ok would change the
  // horizontal scale.
  dialogAnswer.ok = false;
  const QFont before = ed->HorizontalScale()->Font();
  d.cmdFontH->click();
  EXPECT_EQ(ed->HorizontalScale()->Font(), before);
}

TEST_F(OptionsDialogTest, FolderChoiceMovesTheWorkFileOnEnter) {
  const QString folder = QString::fromStdString(sonvia::test::MakeTempDir("chosen"));
  frmSetup& d = Open();
  const QString shown = d.tDir->text();
  d.Command1_Click();  // cancelled
  EXPECT_EQ(d.tDir->text(), shown);
  dialogAnswer.ok = true;
  dialogAnswer.fileName = folder;
  d.Command1_Click();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].kind, os::DialogKind::Folder);
  EXPECT_EQ(requests[1].title, "Temp Folder");
  EXPECT_EQ(d.tDir->text(), folder);
  // Not yet in the editor.
  EXPECT_NE(ed->Engine().WorkFilePath().rfind(folder.toStdString() + "/", 0), 0u);
  QTest::keyClick(d.tDir, Qt::Key_Return);
  EXPECT_EQ(ed->Engine().WorkFilePath().rfind(folder.toStdString() + "/", 0), 0u);
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  ed->Effects()->InsertSilence(500);
  EXPECT_GT(QFileInfo(QString::fromStdString(ed->Engine().WorkFilePath())).size(), 0);

  // A folder that has gone meanwhile: the work file falls back into the temporary folder.
  dialogAnswer.fileName = folder + "/no/such/folder";
  d.Command1_Click();
  QTest::keyClick(d.tDir, Qt::Key_Return);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(ed->Engine().WorkFilePath().rfind(GetTempFolder().toStdString(), 0), 0u);
  ed->Effects()->InsertSilence(500);
  // InsertSilence takes milliseconds: 500 ms at 44100 Hz is 22050 samples, so the two insertions
  // make 44100. The total shows that the first one survived the move of the work file.
  EXPECT_EQ(ed->Data()->TotalSamples(), 44100);
}

TEST_F(OptionsDialogTest, BurnerPageButtonsAndTest) {
  // The burner page is disabled while no recorder is found, so the flag has to be set before the
  // dialog loads.
  bBurnerFound = true;
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("burner"));
  // A name ending in "exe" makes no program; an executable file does, whatever its name.
  const QString exe = dir + "/burn.exe", txt = dir + "/notes.txt", program = dir + "/burner";
  for (const QString& f : {exe, txt, program}) {
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Execute permission for the owner is what makes this file a program; the other two are created
  // without it.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  struct Case {
    QString path;
    int option;
    bool browse, test;
  };
  // Browsing depends on option 0 alone, while the test button also needs a path to an executable
  // file. The file named burner meets both; burn.exe, notes.txt, an empty path and a missing file
  // leave the test button off.
  const Case cases[] = {{program, 0, true, true}, {exe, 0, true, false}, {txt, 0, true, false}, {"", 0, true, false},
                        {exe, 2, false, false}, {exe, 1, false, false},         {dir + "/gone.exe", 0, true, false}};
  frmSetup& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString() + " " + std::to_string(c.option));
    // Going through option 2 makes options 0 and 1 a real change after the path is set, so the
    // buttons are worked out for the new path.
    d.optBurner[2]->click();
    d.txtCD->setText(c.path);
    d.optBurner[c.option]->click();
    EXPECT_EQ(d.Command3->isEnabled(), c.browse);
    EXPECT_EQ(d.Command4->isEnabled(), c.test);
  }
  struct TestCase {
    QString path;
    const char* message;  // nullptr: none
  };
  // The handler has its own checks, apart from the state of the button: it reports an empty path
  // and a file that does not exist, while notes.txt, which exists, brings no message.
  const TestCase tests[] = {{"", "There is nothing to test."},
                            {dir + "/gone.exe", "The external CD burner is not a valid Windows EXE."},
                            {txt, nullptr}};
  for (const TestCase& t : tests) {
    messages.clear();
    d.txtCD->setText(t.path);
    // Called directly because click() would do nothing while Command4 is disabled.
    d.Command4_Click();
    if (t.message) {
      EXPECT_EQ(messages, QStringList{QString::fromLatin1(t.message)});
    } else {
      EXPECT_TRUE(messages.isEmpty());
    }
  }
  dialogAnswer.ok = true;
  dialogAnswer.fileName = exe;
  d.Command3_Click();
  EXPECT_EQ(d.txtCD->text(), exe);
  dialogAnswer.ok = false;
  d.Command3_Click();
  EXPECT_EQ(d.txtCD->text(), exe);
}

// ---- Apply, Reset Defaults, Cancel ----

TEST_F(OptionsDialogTest, ApplyWritesEveryKeyInItsForm) {
  // The values are set in the editor and the globals before Open, so a stored result shows the
  // whole way through the dialog: taken over at loading, then written by Apply.
  ed->HorizontalScale()->SetScaleType(2);
  ed->VerticalScale()->SetScaleType(3);
  ed->VerticalScale()->SetOrientation(2);
  // The two grids get opposite values to expose a mix-up: the one of VerticalScale() is off and
  // must be stored as HScaleGrid 0, the one of HorizontalScale() is on and stored as VScaleGrid 1.
  ed->VerticalScale()->SetGrid(false);
  ed->HorizontalScale()->SetGrid(true);
  ed->VerticalScale()->SetEnabled(false);
  ed->RecordDevice()->SetBufferSize(640);
  ed->RecordDevice()->SetTimeInterval(30);
  ed->RecordDevice()->SetBufferCount(5);
  ed->SetUndoRedoCount(123);
  ed->FileInfo()->SetSaveExtraInfo(false);
  ed->Effects()->SetSmoothEnabled(true);
  ed->Effects()->SetSmoothTime(15);
  ed->SetMarkerBarEnabled(true);
  ed->SetMarkerBackgroundEnabled(false);
  ed->SetRecordVisualizationType(1);
  devices::RecordSettings* rs = ed->RecordSettings();
  rs->SetAccuEnabled(true);
  rs->SetAccuAttackTime(110);
  rs->SetAccuReleaseTime(330);
  rs->SetAccuAttackLevel(-41);
  rs->SetAccuReleaseLevel(-42);
  rs->SetAGCLowLevel(-31);
  rs->SetAGCHighLevel(-11);
  rs->SetAGCAttackTime(90);
  rs->SetAGCEnabled(true);
  bLargeIcons = true;
  bBurnerFound = true;

  frmSetup& d = Open();
  d.chkAddBar->setChecked(false);
  d.optBurner[0]->click();
  d.cmdApply->click();
  // Apply unloads the dialog, so d must not be used from here on.
  EXPECT_EQ(ui::Loaded<frmSetup>(), nullptr);

  // The text form differs by key and has to match exactly: most switches are stored as 0 or 1,
  // AccuEnabled as True or False, and the icon keys under Init as TRUE or FALSE. Numbers are plain
  // decimal.
  const std::pair<const char*, const char*> editor[] = {
      {"ScaleXType", "2"},       {"ScaleYType", "3"},       {"ScaleYOrientation", "2"}, {"HScaleGrid", "0"},
      {"VScaleGrid", "1"},       {"HScale", "1"},           {"VScale", "0"},            {"BufferSize", "640"},
      {"TimeInterval", "30"},    {"BufferCount", "5"},      {"UndoRedoCount", "123"},   {"SaveExtraInfo", "0"},
      {"SmoothEnabled", "1"},    {"SmoothTime", "15"},      {"MarkerBarEnabled", "1"},  {"MarkerBackgroundEnabled", "0"},
      {"RecordVisualizationType", "1"}, {"AccuEnabled", "True"}, {"AccuAttackTime", "110"}, {"AccuReleaseTime", "330"},
      {"AccuAttackLevel", "-41"}, {"AccuReleaseLevel", "-42"}, {"AGCLowLevel", "-31"},  {"AGCHighLevel", "-11"},
      {"AGCAttackTime", "90"},   {"AGCEnabled", "1"},
  };
  for (const auto& [key, value] : editor) EXPECT_EQ(Stored("Editor", key), value) << key;
  for (const ColourKey& k : kColourKeys)
    EXPECT_EQ(Stored("Colors", k.key), QString::number(ed->Colors()->Get(k.position))) << k.key;
  EXPECT_EQ(Stored("System", "TempDir"), GetTempFolder() + "Sonvia4.tmp");
  EXPECT_EQ(Stored("Init", "LargeIcons"), "TRUE");
  EXPECT_EQ(Stored("Init", "AddBar"), "FALSE");
  EXPECT_EQ(Stored("Tools", "Burner"), "0");
  EXPECT_EQ(Stored("Tools", "BurnerPath"), "");  // written even when empty
  // 26 editor keys, 17 colours, TempDir, two icon keys and two burner keys make 48; a single extra
  // or missing key changes the total.
  EXPECT_EQ(StoredKeys().size(), 26 + 17 + 1 + 2 + 2);
  EXPECT_TRUE(bLargeIcons);
  EXPECT_FALSE(bAddBar);
  EXPECT_EQ(sBurnerMode, "External");
  EXPECT_TRUE(main->mnuBurn->isVisible());
}

TEST_F(OptionsDialogTest, ApplyWithNoBurnerHidesTheMenuItemButShowsTheDropDownItem) {
  Store("Tools", "Burner", "1");
  bBurnerFound = true;
  frmSetup& d = Open();
  EXPECT_TRUE(d.SSTab1->isTabEnabled(frmSetup::kTabBurner));
  d.optBurner[2]->click();
  d.cmdApply_Click();
  EXPECT_EQ(Stored("Tools", "Burner"), "2");
  EXPECT_EQ(sBurnerMode, "None");
  EXPECT_FALSE(main->mnuBurn->isVisible());
  EXPECT_TRUE(main->tbAudioEdit->ButtonMenu("Tools", "Burn")->isVisible());
}

TEST_F(OptionsDialogTest, ResetDefaultsWritesTheFixedValuesAndStaysOpen) {
  // The seeds form two groups. Grid and AGCLowLevel are to be overwritten by the reset, while
  // ScaleYOrientation, LargeIcons and Burner have to keep their stored values.
  Store("Editor", "ScaleYOrientation", "2");
  Store("Init", "LargeIcons", "TRUE");
  Store("Tools", "Burner", "1");
  Store("Colors", "Grid", "1");
  Store("Editor", "AGCLowLevel", "-45");
  bLargeIcons = bAddBar = true;
  frmSetup& d = Open();
  ASSERT_EQ(ed->RecordSettings()->AGCLowLevel(), -45);
  const QString shownDir = d.tDir->text();
  d.cmdDefaults->click();
  // The editor takes the defaults at once.
  EXPECT_EQ(ed->RecordSettings()->AGCLowLevel(), -30);

  EXPECT_EQ(ui::Loaded<frmSetup>(), &d);
  // The reset writes its own TempDir text to the store but leaves the box alone, so the two differ
  // here.
  EXPECT_EQ(d.tDir->text(), shownDir);
  EXPECT_EQ(Stored("System", "TempDir"), "SNVA4.tmp");
  // Stored as decimal text with red in the lowest byte: Cursor 65535 is 0x00FFFF, full red and
  // green without blue, which is yellow.
  const std::pair<const char*, const char*> colours[] = {
      {"DigitalWaveform", "11268124"}, {"AnalogWaveform", "5668352"},   {"Background", "0"},
      {"CenterLine", "2500260"},       {"SelectDigitalWaveform", "6309664"}, {"SelectAnalogWaveform", "11272192"},
      {"SelectBackground", "16777215"}, {"SelectCenterLine", "2500260"}, {"Grid", "5188612"},
      {"Cursor", "65535"},              {"PlayCursor", "14474460"},      {"Boundary", "10454895"},
      {"Scales", "14215660"},           {"Font", "0"},                   {"CueMarker", "8224255"},
      {"RangeMarker", "16759844"},      {"RangeMarkerBackground", "4276545"}};
  for (const auto& [key, value] : colours) EXPECT_EQ(Stored("Colors", key), value) << key;
  // These are 19 of the 26 Editor keys that Apply writes. The other seven, which concern the
  // scales, are checked below as untouched.
  const std::pair<const char*, const char*> editor[] = {
      {"BufferSize", "500"},        {"TimeInterval", "50"},        {"BufferCount", "4"},
      {"UndoRedoCount", "999"},     {"SaveExtraInfo", "1"},        {"SmoothEnabled", "1"},
      {"SmoothTime", "10"},         {"MarkerBarEnabled", "1"},     {"MarkerBackgroundEnabled", "1"},
      {"RecordVisualizationType", "2"}, {"AccuEnabled", "False"},  {"AccuAttackTime", "100"},
      {"AccuReleaseTime", "300"},   {"AccuAttackLevel", "-40"},    {"AccuReleaseLevel", "-40"},
      {"AGCLowLevel", "-30"},       {"AGCHighLevel", "-10"},       {"AGCAttackTime", "100"},
      {"AGCEnabled", "0"}};
  for (const auto& [key, value] : editor) EXPECT_EQ(Stored("Editor", key), value) << key;
  // Left alone.
  EXPECT_EQ(Stored("Editor", "ScaleYOrientation"), "2");
  for (const char* key : {"ScaleXType", "ScaleYType", "HScaleGrid", "VScaleGrid", "HScale", "VScale"})
    EXPECT_EQ(Stored("Editor", key), "<missing>") << key;
  EXPECT_EQ(Stored("Init", "LargeIcons"), "TRUE");
  EXPECT_EQ(Stored("Init", "AddBar"), "<missing>");
  EXPECT_EQ(Stored("Tools", "Burner"), "1");
  EXPECT_FALSE(bLargeIcons);
  EXPECT_FALSE(bAddBar);
  // The list still shows the colours of before: a following Apply writes them back.
  d.cmdApply_Click();
  // The 1 is the Grid value seeded before Open and held by the list since loading; it replaces the
  // 5188612 that the reset had written.
  EXPECT_EQ(Stored("Colors", "Grid"), "1");
}

TEST_F(OptionsDialogTest, CancelAndTheCloseBoxWriteNothingButKeepTheLiveChanges) {
  // The first pass leaves through the Cancel button, Command2, and the second through the window's
  // own close box.
  for (int viaCloseBox = 0; viaCloseBox < 2; ++viaCloseBox) {
    frmSetup& d = Open();
    d.opHStype[2]->click();
    // Unlike the scale type, the icon switch waits for Apply, so bLargeIcons has to stay false
    // after the dialog has gone.
    d.chkLargeIcons->click();
    d.optBurner[0]->click();
    if (viaCloseBox) d.close();
    else d.Command2->click();
    EXPECT_EQ(ui::Loaded<frmSetup>(), nullptr);
    EXPECT_TRUE(StoredKeys().isEmpty()) << StoredKeys().join(' ').toStdString();
    EXPECT_EQ(ed->HorizontalScale()->ScaleType(), 2);
    EXPECT_FALSE(bLargeIcons);
    // Put back so that the second pass has to make the change itself.
    ed->HorizontalScale()->SetScaleType(1);
  }
}

TEST_F(OptionsDialogTest, StoredAttackTimeReachesTheEditorEvenWhenCancelled) {
  Store("Editor", "AccuAttackTime", "200");
  frmSetup& d = Open();
  d.Command2_Click();
  EXPECT_EQ(ed->RecordSettings()->AccuAttackTime(), 200);
}

// The Options command, from its menu item, its toolbar button and F2, stops the play before
// its dialog shows.
TEST_F(OptionsDialogTest, OptionsCommandStopsThePlayFirst) {
  const QString path = QString::fromStdString(sonvia::test::MakeTempDir("play")) + "/play.wav";
  WriteSilentWav(path, 80000, 8000);
  main->show();
  main->Documents().OpenCommandline(path);
  ASSERT_EQ(main->txtSource->text(), path);
  QStringList shown;
  int statusAtShow = -1;
  // The responder runs when a modal dialog is to be shown. It records the editor's status at that
  // moment, because a check after the command could not tell whether the play ended before or
  // after the dialog.
  ui::SetModalResponder([&](QWidget* dialog) {
    shown << dialog->objectName();
    statusAtShow = ed->Status();
  });
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"menu item", [this] { main->mnuSetup->trigger(); }},
      {"toolbar button", [this] { main->tbFileAndEdit->Buttons(QStringLiteral("Setup"))->trigger(); }},
      {"F2", [this] {
         QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
         QApplication::sendEvent(ed, &f2);
       }},
  };
  for (const auto& [name, command] : ways) {
    SCOPED_TRACE(name);
    shown.clear();
    // The value -1 differs from the expected 0, so a dialog that was not shown cannot pass for a
    // stopped play.
    statusAtShow = -1;
    main->Transport().mnuPlay_Click();
    // Playing has to be confirmed first, or the stopped status later would prove nothing.
    ASSERT_EQ(ed->Status(), 1) << "playing";
    command();
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmSetup")});
    EXPECT_EQ(statusAtShow, 0) << "stopped before the dialog showed";
    EXPECT_FALSE(bEditorPlaying);
  }
  // The responder refers to local variables of this test, and TearDown does not clear it, so it
  // has to go before they do.
  ui::SetModalResponder({});
}
