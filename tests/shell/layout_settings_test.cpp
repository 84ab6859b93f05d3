// Loading the stored settings into the main window and the editor: an empty store, every key
// set, and values that do not convert.
#include <QAction>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "platform/ui/Equalizer2.h"
#include "app/modSettings.h"
#include "app/modShared.h"
#include "tests/shell/layout_fixture.h"

namespace {

// Everything of the editor that the settings reach, in one comparable record.
struct EditorState {
  // Indexed by colour position, from 0 to kCount - 1.
  std::vector<int32_t> colours;
  std::vector<int32_t> values;
  // Compares member by member, so a setting added to either list is covered without a change here.
  bool operator==(const EditorState&) const = default;
};

EditorState Snapshot(ui::AudioEditor2* ed) {
  EditorState s;
  for (int i = 0; i < ui::IEditorColors::kCount; ++i) s.colours.push_back(ed->Colors()->Get(i));
  ui::IEditorScale* hs = ed->HorizontalScale();
  ui::IEditorScale* vs = ed->VerticalScale();
  devices::Device* rec = ed->RecordDevice();
  devices::RecordSettings* rs = ed->RecordSettings();
  // Switches and 16-bit numbers are widened to one type so that a single list holds them all. The
  // garbage test reports a difference by its index here: 0 is the horizontal scale's type, 3 the
  // vertical scale's grid, 4 the horizontal one's.
  s.values = {hs->ScaleType(), vs->ScaleType(), vs->Orientation(), vs->Grid(), hs->Grid(), hs->Enabled(),
              vs->Enabled(), rec->BufferSize(), rec->TimeInterval(), rec->BufferCount(), ed->UndoRedoCount(),
              ed->FileInfo()->SaveExtraInfo(), ed->Effects()->SmoothEnabled(), ed->Effects()->SmoothTime(),
              ed->MarkerBarEnabled(), ed->MarkerBackgroundEnabled(), ed->RecordVisualizationType(),
              rs->AccuEnabled(), rs->AccuAttackTime(), rs->AccuReleaseTime(), rs->AccuAttackLevel(),
              rs->AccuReleaseLevel(), rs->AGCLowLevel(), rs->AGCHighLevel(), rs->AGCAttackTime(), rs->AGCEnabled()};
  return s;
}

// Changes the store only; the window sees the value at the next GetFormSettings or when it is
// loaded anew.
void Store(const QString& section, const QString& key, const QString& value) {
  WriteSetting(kAppSonvia, section, key, value);
}

}  // namespace

class LayoutSettings : public LayoutTest {
 protected:
  // The store is emptied before the base fixture runs, because loading the main window already
  // reads it: a leftover range would move the slider before the test begins.
  void SetUp() override {
    ClearStore();
    LayoutTest::SetUp();
    eq = qobject_cast<ui::Equalizer2*>(w->GraphicEqualizer);
    // A failure here in SetUp keeps the test body from running, so the tests can use eq without
    // checking it.
    ASSERT_NE(eq, nullptr);
  }
  void TearDown() override {
    // Unloading the main window writes to the store, so the store is cleared after the base
    // tear-down; the other way round the written range would stay behind.
    LayoutTest::TearDown();
    ClearStore();
  }
  static void ClearStore() {
    // Opened with the application's name as the organisation and no application name. clear()
    // drops every entry at that level, and sync() writes the change out at once.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia);
    store.clear();
    store.sync();
  }
  QAction* EqualizerButton() const { return w->tbSound->Buttons(QStringLiteral("Equalizer")); }
  QAction* BurnItem() const { return w->tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QStringLiteral("Burn")); }

  // Belongs to the window made in SetUp. A test that loads another window has to look the control
  // up again, as the exit test does.
  ui::Equalizer2* eq = nullptr;
};

// A first run: nothing stored. The editor keeps its own values; the window takes the
// defaults.
TEST_F(LayoutSettings, EmptyStoreKeepsTheEditorsValues) {
  // Taken after the window was loaded from an empty store, so it shows the editor's own values.
  const EditorState before = Snapshot(w->AudioEditor1);
  // Moves the bar away from its default first; otherwise the checks for the top position would
  // pass even if the load did nothing.
  w->mnuTBBottom_Click();
  w->GetFormSettings();
  EXPECT_EQ(Snapshot(w->AudioEditor1), before);
  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignTop);
  EXPECT_TRUE(w->mnuTBTop->isChecked());
  EXPECT_FALSE(w->mnuTBBottom->isChecked());
  // geometry().bottom() is the last row inside the strip, so this says that the strip ends
  // directly above the status bar.
  EXPECT_EQ(w->picSource->geometry().bottom(), w->StatusBar1->y() - 1);
  EXPECT_EQ(w->sldEqualizer->value(), 20);
  EXPECT_EQ(eq->RangeMax(), 20);
  EXPECT_EQ(eq->RangeMin(), -20);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(eq->Band(n), 0.0f) << n;
  EXPECT_TRUE(w->picEqualizer->isHidden());
  EXPECT_FALSE(w->mnuViewEqualizer->isChecked());
  EXPECT_FALSE(EqualizerButton()->isChecked());
  EXPECT_EQ(EqualizerButton()->toolTip(), QStringLiteral("Show equalizer"));
  EXPECT_EQ(QString::fromStdString(w->AudioEditor1->Engine().WorkFilePath()).left(GetTempFolder().size()),
            GetTempFolder());
  EXPECT_EQ(sBurnerMode, QStringLiteral("None"));
  // Mode None hides the menu's burn item but not the toolbar's, which is expected to stay visible
  // in every mode tested here.
  EXPECT_FALSE(w->mnuBurn->isVisible());
  EXPECT_TRUE(BurnItem()->isVisible());
  EXPECT_EQ(sBurnerPath, QString());
}

// The equalizer's range goes into the store at exit and comes back at the next start.
TEST_F(LayoutSettings, ExitKeepsTheEqualizerRangeForTheNextStart) {
  // Makes sure that 12 is a real change, so finding it later cannot be a default.
  ASSERT_EQ(w->sldEqualizer->value(), 20);
  w->sldEqualizer->setValue(12);
  ui::Unload(w);
  // Runs the pending deletion now, so the old window is gone before a new one is loaded.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ReadSetting(kAppSonvia, kSectionInit, kKeyEqualizerRange, QString()), QStringLiteral("12"));
  ResetAppState();
  w = &ui::Load<frmMain>();
  EXPECT_EQ(w->sldEqualizer->value(), 12);
  // Looked up from the new window, because eq still points into the deleted one.
  EXPECT_EQ(qobject_cast<ui::Equalizer2*>(w->GraphicEqualizer)->RangeMax(), 12);
}

// Every key stored: each lands in its own target (the two grid keys crosswise).
TEST_F(LayoutSettings, EveryKeyReachesItsTarget) {
  ui::AudioEditor2* ed = w->AudioEditor1;
  ui::IEditorScale* hs = ed->HorizontalScale();
  ui::IEditorScale* vs = ed->VerticalScale();
  devices::Device* rec = ed->RecordDevice();
  devices::RecordSettings* rs = ed->RecordSettings();
  QTemporaryDir dir;
  const QString work = dir.filePath(QStringLiteral("work.tmp"));

  Store(kSectionInit, kKeyToolBar, QStringLiteral("2"));
  Store(kSectionInit, kKeyEqualizerRange, QStringLiteral("12"));
  // Odd bands get plus and even bands minus half their number: band 3 holds 1.5, band 4 holds -2.
  // Swapped bands or a lost sign would show, and the largest value, 6, stays inside the range of
  // 12.
  for (int n = 1; n <= 12; ++n) Store(kSectionInit, BandKey(n), DecimalText(n % 2 ? n * 0.5f : -n * 0.5f));
  Store(kSectionInit, kKeyEqualizer, QStringLiteral("1"));
  Store(kSectionSystem, kKeyTempDir, work);
  // Each colour carries its own position, so a key that lands in the wrong place shows: position 5
  // gets 0x102035. The number is stored as decimal text.
  for (const ColourKey& c : kColourKeys)
    Store(kSectionColors, QString::fromLatin1(c.key), QString::number(0x102030 + c.position));

  // The getter runs twice, once before the load to prove that the value differs and once after it
  // to prove that it arrived.
  struct Key {
    const char* key;
    QString text;
    std::function<int32_t()> get;
    int32_t expected;
  };
  // The present switches are read first, since each is stored as its opposite.
  const bool hGrid = hs->Grid(), vGrid = vs->Grid(), hOn = hs->Enabled(), vOn = vs->Enabled();
  const bool extra = ed->FileInfo()->SaveExtraInfo(), smooth = ed->Effects()->SmoothEnabled();
  const bool bar = ed->MarkerBarEnabled(), background = ed->MarkerBackgroundEnabled(), agc = rs->AGCEnabled();
  // Picks a valid value other than the present one: 3 - x swaps 1 and 2, and x % 3 + 1 goes from 1
  // to 2, 2 to 3 and 3 to 1.
  const int16_t xType = 3 - hs->ScaleType(), yType = vs->ScaleType() % 3 + 1, orient = 3 - vs->Orientation();
  const int16_t visual = 3 - ed->RecordVisualizationType();
  // HScaleGrid is read back from the vertical scale and VScaleGrid from the horizontal one.
  // AccuEnabled is written in the True/False form, the other switches as 1 or 0.
  const std::vector<Key> keys = {
      {"ScaleXType", QString::number(xType), [&] { return hs->ScaleType(); }, xType},
      {"ScaleYType", QString::number(yType), [&] { return vs->ScaleType(); }, yType},
      {"ScaleYOrientation", QString::number(orient), [&] { return vs->Orientation(); }, orient},
      {"HScaleGrid", Switch10Text(!vGrid), [&] { return vs->Grid(); }, !vGrid},
      {"VScaleGrid", Switch10Text(!hGrid), [&] { return hs->Grid(); }, !hGrid},
      {"HScale", Switch10Text(!hOn), [&] { return hs->Enabled(); }, !hOn},
      {"VScale", Switch10Text(!vOn), [&] { return vs->Enabled(); }, !vOn},
      {"BufferSize", QStringLiteral("750"), [&] { return rec->BufferSize(); }, 750},
      {"TimeInterval", QStringLiteral("40"), [&] { return rec->TimeInterval(); }, 40},
      {"BufferCount", QStringLiteral("6"), [&] { return rec->BufferCount(); }, 6},
      {"UndoRedoCount", QStringLiteral("25"), [&] { return ed->UndoRedoCount(); }, 25},
      {"SaveExtraInfo", Switch10Text(!extra), [&] { return ed->FileInfo()->SaveExtraInfo(); }, !extra},
      {"SmoothEnabled", Switch10Text(!smooth), [&] { return ed->Effects()->SmoothEnabled(); }, !smooth},
      {"SmoothTime", QStringLiteral("20"), [&] { return ed->Effects()->SmoothTime(); }, 20},
      {"MarkerBarEnabled", Switch10Text(!bar), [&] { return ed->MarkerBarEnabled(); }, !bar},
      {"MarkerBackgroundEnabled", Switch10Text(!background), [&] { return ed->MarkerBackgroundEnabled(); },
       !background},
      {"RecordVisualizationType", QString::number(visual), [&] { return ed->RecordVisualizationType(); }, visual},
      {"AccuEnabled", SwitchTrueFalseText(!rs->AccuEnabled()), [&] { return rs->AccuEnabled(); },
       !rs->AccuEnabled()},
      {"AccuAttackTime", QStringLiteral("150"), [&] { return rs->AccuAttackTime(); }, 150},
      {"AccuReleaseTime", QStringLiteral("400"), [&] { return rs->AccuReleaseTime(); }, 400},
      {"AccuAttackLevel", QStringLiteral("-35"), [&] { return rs->AccuAttackLevel(); }, -35},
      {"AccuReleaseLevel", QStringLiteral("-45"), [&] { return rs->AccuReleaseLevel(); }, -45},
      {"AGCLowLevel", QStringLiteral("-25"), [&] { return rs->AGCLowLevel(); }, -25},
      {"AGCHighLevel", QStringLiteral("-5"), [&] { return rs->AGCHighLevel(); }, -5},
      {"AGCAttackTime", QStringLiteral("120"), [&] { return rs->AGCAttackTime(); }, 120},
      {"AGCEnabled", Switch10Text(!agc), [&] { return rs->AGCEnabled(); }, !agc},
  };
  for (const Key& k : keys) {
    // A value that is already in place would let the final check pass without the key ever being
    // read.
    ASSERT_NE(k.get(), k.expected) << k.key << ": the editor already holds the stored value";
    Store(kSectionEditor, QString::fromLatin1(k.key), k.text);
  }
  Store(kSectionTools, kKeyBurner, QStringLiteral("1"));
  Store(kSectionTools, kKeyBurnerPath, QStringLiteral("/opt/burner/burn"));

  w->GetFormSettings();

  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignBottom);
  EXPECT_FALSE(w->mnuTBTop->isChecked());
  EXPECT_TRUE(w->mnuTBBottom->isChecked());
  // With the cool bar at the bottom, the source strip moves to the top edge of the window.
  EXPECT_EQ(w->picSource->y(), 0);
  EXPECT_EQ(w->sldEqualizer->value(), 12);
  EXPECT_EQ(eq->RangeMax(), 12);
  EXPECT_EQ(eq->RangeMin(), -12);
  for (int n = 1; n <= 12; ++n) EXPECT_FLOAT_EQ(eq->Band(n), n % 2 ? n * 0.5f : -n * 0.5f) << n;
  EXPECT_FALSE(w->picEqualizer->isHidden());
  EXPECT_TRUE(w->mnuViewEqualizer->isChecked());
  EXPECT_TRUE(EqualizerButton()->isChecked());
  EXPECT_EQ(EqualizerButton()->toolTip(), QStringLiteral("Hide equalizer"));
  // Only the folder is compared; the name of the work file inside it is left open.
  EXPECT_TRUE(QString::fromStdString(ed->Engine().WorkFilePath()).startsWith(dir.path()));
  for (const ColourKey& c : kColourKeys) EXPECT_EQ(ed->Colors()->Get(c.position), 0x102030 + c.position) << c.key;
  for (const Key& k : keys) EXPECT_EQ(k.get(), k.expected) << k.key;
  EXPECT_EQ(sBurnerMode, QStringLiteral("Internal"));
  EXPECT_TRUE(w->mnuBurn->isVisible());
  EXPECT_TRUE(BurnItem()->isVisible());
  EXPECT_EQ(sBurnerPath, QStringLiteral("/opt/burner/burn"));

  // A later call applies the store again: the cool bar goes back to the side stored.
  w->mnuTBTop_Click();
  // The click moved the bar to the top while the store still says bottom, so this load has to move
  // it back.
  w->GetFormSettings();
  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignBottom);
}

// Values that do not convert leave their targets as they were; nothing fails.
TEST_F(LayoutSettings, GarbageLeavesEveryTargetAsItWas) {
  // In turn: no number at all, a number with letters after it, one too large for a double, a hex
  // prefix without hex digits, and a blank.
  const char* const garbage[] = {"abc", "12abc", "1e999", "&Hxyz", " "};
  for (const char* text : garbage) {
    SCOPED_TRACE(text);
    for (const EditorKey& k : kEditorKeys) Store(kSectionEditor, QString::fromLatin1(k.key), QString::fromLatin1(text));
    for (const ColourKey& c : kColourKeys) Store(kSectionColors, QString::fromLatin1(c.key), QString::fromLatin1(text));
    for (int n = 1; n <= 12; ++n) Store(kSectionInit, BandKey(n), QString::fromLatin1(text));
    // The equalizer switch, kKeyEqualizer, is left out because it accepts a number at the start of
    // a text: "12abc" would turn the strip on.
    for (const QString& key : {kKeyToolBar, kKeyEqualizerRange})
      Store(kSectionInit, key, QString::fromLatin1(text));
    Store(kSectionTools, kKeyBurner, QString::fromLatin1(text));
    // A band away from 0 shows whether garbage leaves it alone or resets it.
    eq->SetBand(3, 4.5);
    const EditorState before = Snapshot(w->AudioEditor1);
    w->GetFormSettings();
    const EditorState after = Snapshot(w->AudioEditor1);
    EXPECT_EQ(after.colours, before.colours);
    // Compared one by one so that a failure names the index of the setting.
    for (size_t i = 0; i < after.values.size(); ++i) EXPECT_EQ(after.values[i], before.values[i]) << i;
    // The cool bar was at the top before, which is also its default, so both readings agree here.
    EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignTop);
    EXPECT_TRUE(w->mnuTBTop->isChecked());
    EXPECT_EQ(w->sldEqualizer->value(), 20);
    EXPECT_EQ(eq->RangeMax(), 20);
    EXPECT_FLOAT_EQ(eq->Band(3), 4.5f);
    EXPECT_EQ(sBurnerMode, QStringLiteral("None"));
  }
}

// Numbers out of their range: a 16-bit key that overflows is skipped; the slider refuses a
// range outside 10 to 92 and keeps its value, so the equalizer's range stays within them.
TEST_F(LayoutSettings, OutOfRangeNumbersAreSkipped) {
  ui::IEditorScale* hs = w->AudioEditor1->HorizontalScale();
  const int16_t xType = hs->ScaleType();
  const int32_t undo = w->AudioEditor1->UndoRedoCount();
  // 40000 is above 32767, the largest 16-bit value; 2147483648 below is one more than the largest
  // 32-bit one.
  Store(kSectionEditor, QStringLiteral("ScaleXType"), QStringLiteral("40000"));
  Store(kSectionEditor, QStringLiteral("UndoRedoCount"), QStringLiteral("2147483648"));
  // 93 lies just above the upper limit; the others are well outside or below the lower one.
  for (const char* range : {"5", "93", "500", "-20"}) {
    Store(kSectionInit, kKeyEqualizerRange, QString::fromLatin1(range));
    w->GetFormSettings();
    EXPECT_EQ(w->sldEqualizer->value(), 20) << range;
    // The range follows the slider and not the stored text, so a refused number does not reach the
    // equalizer either.
    EXPECT_EQ(eq->RangeMax(), 20) << range;
  }
  EXPECT_EQ(hs->ScaleType(), xType);
  EXPECT_EQ(w->AudioEditor1->UndoRedoCount(), undo);
  // A fraction rounds, halves to the even neighbour.
  Store(kSectionInit, kKeyEqualizerRange, QStringLiteral("30.5"));
  w->GetFormSettings();
  // Rounding halves upwards would give 31 here.
  EXPECT_EQ(w->sldEqualizer->value(), 30);
}

TEST_F(LayoutSettings, EqualizerSwitchReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    bool shown;
  };
  // Any number other than 0 at the start switches the strip on. " 2" counts because the leading
  // blank is skipped, "0.4" because it is not cut to a whole number, and "3abc" because reading
  // ends at the letters; "a1" has no number at its start and counts as 0.
  const Case cases[] = {{"1", true}, {"0", false}, {"", false}, {"a1", false}, {" 2", true}, {"-1", true},
                        {"0.4", true}, {"3abc", true}};
  for (const Case& c : cases) {
    Store(kSectionInit, kKeyEqualizer, QString::fromLatin1(c.text));
    w->GetFormSettings();
    EXPECT_EQ(!w->picEqualizer->isHidden(), c.shown) << '"' << c.text << '"';
    EXPECT_EQ(w->mnuViewEqualizer->isChecked(), c.shown) << c.text;
    EXPECT_EQ(EqualizerButton()->isChecked(), c.shown) << c.text;
  }
}

TEST_F(LayoutSettings, BurnerCodeDecidesTheMode) {
  struct Case {
    const char* code;
    const char* mode;
  };
  // The code is compared as text, not as a number: "01" and " 1" both equal 1 in value, yet give
  // None.
  const Case cases[] = {{"0", "External"}, {"1", "Internal"}, {"2", "None"}, {"", "None"}, {"01", "None"},
                        {" 1", "None"}};
  for (const Case& c : cases) {
    Store(kSectionTools, kKeyBurner, QString::fromLatin1(c.code));
    w->GetFormSettings();
    EXPECT_EQ(sBurnerMode, QString::fromLatin1(c.mode)) << '"' << c.code << '"';
    EXPECT_EQ(!w->mnuBurn->isVisible(), sBurnerMode == QLatin1String("None")) << c.code;
    EXPECT_TRUE(BurnItem()->isVisible()) << c.code;
  }
}

TEST_F(LayoutSettings, NonSilenceSwitchReadsTrueFalseOrANumber) {
  devices::RecordSettings* rs = w->AudioEditor1->RecordSettings();
  struct Case {
    const char* text;
    // 1 and 0 are the switch positions expected after the load; -1 marks a text that does not
    // convert.
    int expected;  // -1: unchanged
  };
  const Case cases[] = {{"True", 1}, {"False", 0}, {"1", 1}, {"0", 0}, {"-1", 1}, {"yes", -1}, {"", -1}};
  for (const Case& c : cases) {
    // Both starting positions are needed: from one alone, a text that is ignored could not be told
    // from one that happens to set the same value. "yes" must leave true as true and false as
    // false.
    for (bool start : {false, true}) {
      rs->SetAccuEnabled(start);
      Store(kSectionEditor, QStringLiteral("AccuEnabled"), QString::fromLatin1(c.text));
      w->GetFormSettings();
      EXPECT_EQ(rs->AccuEnabled(), c.expected < 0 ? start : c.expected == 1) << '"' << c.text << '"';
    }
  }
}

// A work-file path that is empty or cannot be made leaves a working editor behind.
TEST_F(LayoutSettings, UnusableWorkFilePathLeavesTheEditorWorking) {
  // An empty path, one whose folder does not exist, and one without a folder. Each is stored over
  // the last and loaded into the same window.
  for (const char* path : {"", "/nonexistent-folder/deeper/work.tmp", "relative.tmp"}) {
    Store(kSectionSystem, kKeyTempDir, QString::fromLatin1(path));
    w->GetFormSettings();
    // Creating a document, with 0 as the result for success, shows that the editor can still work
    // and does not merely report a path.
    EXPECT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0) << '"' << path << '"';
    EXPECT_FALSE(w->AudioEditor1->Engine().WorkFilePath().empty()) << '"' << path << '"';
  }
}

