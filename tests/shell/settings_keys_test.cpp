/*
 * Checks the typed readers and writers against the settings store, and the key tables that give
 * each setting its name, form and reset value. Values pass through a typed writer, are looked at
 * as raw text with ReadSetting, and come back through the matching reader; texts that no typed
 * writer would produce are put in with WriteSetting. The table tests tie the reset values to the
 * converters, so a table entry and its form have to change together. The store is shared by the
 * tests, which is why section names must stay distinct.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QSettings>

#include "app/modSettings.h"
#include "app/modShared.h"

namespace {

// Each test works in a section of its own so that the tests of this program do not meet.
TEST(SettingsReaders, MissingKeysGiveTheDefaultInTheKeysForm) {
  // Nothing here writes to this section, so each read has to fall back on its default.
  const QString s = QStringLiteral("ReadersMissing");
  EXPECT_EQ(ReadWhole(kAppSonvia, s, "BufferSize", 500), 500);
  EXPECT_EQ(ReadWhole16(kAppSonvia, s, "TimeInterval", -3), -3);
  EXPECT_EQ(ReadSwitch10(kAppSonvia, s, "HScale", true), true);
  // An empty optional does not equal false, so this tells a default of false from a failed read.
  EXPECT_EQ(ReadSwitchTrueFalse(kAppSonvia, s, "AccuEnabled", false), false);
  EXPECT_EQ(ReadSwitchTRUEFALSE(kAppSonvia, s, "LargeIcons", true), true);
  // value() throws on an empty result, which GoogleTest reports as a failure of this test.
  EXPECT_FLOAT_EQ(ReadDecimal(kAppSonvia, s, "Band1", -2.5f).value(), -2.5f);
  EXPECT_EQ(ReadColour(kAppSonvia, s, "Grid", QColor(4, 44, 79)), QColor(4, 44, 79));
  EXPECT_EQ(ReadText(kAppSonvia, s, "OpenPath", "/home"), QStringLiteral("/home"));
  EXPECT_EQ(ReadCode(kAppSonvia, s, "ToolBar", "1"), QStringLiteral("1"));
}

TEST(SettingsReaders, WrittenValuesReadBack) {
  const QString s = QStringLiteral("ReadersRoundTrip");
  ASSERT_TRUE(WriteWhole(kAppSonvia, s, "AccuAttackLevel", -40));
  ASSERT_TRUE(WriteSwitch10(kAppSonvia, s, "SmoothEnabled", false));
  ASSERT_TRUE(WriteSwitchTrueFalse(kAppSonvia, s, "AccuEnabled", true));
  ASSERT_TRUE(WriteSwitchTRUEFALSE(kAppSonvia, s, "AddBar", true));
  ASSERT_TRUE(WriteDecimal(kAppSonvia, s, "Band3", 4.5f));
  ASSERT_TRUE(WriteColour(kAppSonvia, s, "Cursor", QColor(255, 255, 0)));
  ASSERT_TRUE(WriteText(kAppSonvia, s, "TempDir", "/tmp/x y/Sonvia4.tmp"));
  ASSERT_TRUE(WriteCode(kAppSonvia, s, "Burner", "1"));

  // The raw texts are compared as well, since a writer and reader that shared a wrong form would
  // still agree with each other. Yellow is 255 + 255 * 256 = 65535.
  EXPECT_EQ(ReadSetting(kAppSonvia, s, "AccuAttackLevel", ""), QStringLiteral("-40"));
  EXPECT_EQ(ReadSetting(kAppSonvia, s, "SmoothEnabled", ""), QStringLiteral("0"));
  EXPECT_EQ(ReadSetting(kAppSonvia, s, "AccuEnabled", ""), QStringLiteral("True"));
  EXPECT_EQ(ReadSetting(kAppSonvia, s, "AddBar", ""), QStringLiteral("TRUE"));
  EXPECT_EQ(ReadSetting(kAppSonvia, s, "Cursor", ""), QStringLiteral("65535"));

  // Each default below differs from the stored value, so a reader that missed the key would be
  // noticed.
  EXPECT_EQ(ReadWhole(kAppSonvia, s, "AccuAttackLevel", 0), -40);
  EXPECT_EQ(ReadSwitch10(kAppSonvia, s, "SmoothEnabled", true), false);
  EXPECT_EQ(ReadSwitchTrueFalse(kAppSonvia, s, "AccuEnabled", false), true);
  EXPECT_TRUE(ReadSwitchTRUEFALSE(kAppSonvia, s, "AddBar", false));
  EXPECT_FLOAT_EQ(ReadDecimal(kAppSonvia, s, "Band3", 0).value(), 4.5f);
  EXPECT_EQ(ReadColour(kAppSonvia, s, "Cursor", Qt::black), QColor(255, 255, 0));
  EXPECT_EQ(ReadText(kAppSonvia, s, "TempDir", ""), QStringLiteral("/tmp/x y/Sonvia4.tmp"));
  EXPECT_EQ(ReadCode(kAppSonvia, s, "Burner", "2"), QStringLiteral("1"));
}

TEST(SettingsReaders, StoredTextThatDoesNotConvertFails) {
  const QString s = QStringLiteral("ReadersBad");
  // WriteSetting stores the text as given, past the checks that a typed value brings with it.
  ASSERT_TRUE(WriteSetting(kAppSonvia, s, "ScaleXType", "70000"));
  ASSERT_TRUE(WriteSetting(kAppSonvia, s, "UndoRedoCount", "lots"));
  ASSERT_TRUE(WriteSetting(kAppSonvia, s, "Background", "black"));
  ASSERT_TRUE(WriteSetting(kAppSonvia, s, "AccuEnabled", "Yes"));
  // 70000 is beyond 16 bits, so the same stored text fails here and reads well as a Whole on the
  // next line.
  EXPECT_FALSE(ReadWhole16(kAppSonvia, s, "ScaleXType", 1).has_value());
  EXPECT_EQ(ReadWhole(kAppSonvia, s, "ScaleXType", 1), 70000);
  // The default stands in for a missing key only; a key that is present but unreadable gives an
  // empty result, not 999.
  EXPECT_FALSE(ReadWhole(kAppSonvia, s, "UndoRedoCount", 999).has_value());
  EXPECT_FALSE(ReadColour(kAppSonvia, s, "Background", Qt::black).has_value());
  EXPECT_FALSE(ReadSwitchTrueFalse(kAppSonvia, s, "AccuEnabled", false).has_value());
}

TEST(SettingsReaders, LargeIconsNeedsCapitals) {
  const QString s = QStringLiteral("ReadersLargeIcons");
  ASSERT_TRUE(WriteSetting(kAppSonvia, s, kKeyLargeIcons, "True"));
  // "True" is read as off without any sign of failure, so whatever stores this key has to write
  // capitals.
  EXPECT_FALSE(ReadSwitchTRUEFALSE(kAppSonvia, s, kKeyLargeIcons, false));
  ASSERT_TRUE(WriteSetting(kAppSonvia, s, kKeyLargeIcons, "TRUE"));
  EXPECT_TRUE(ReadSwitchTRUEFALSE(kAppSonvia, s, kKeyLargeIcons, false));
}

TEST(SettingsKeys, BurnerCodeGivesTheMode) {
  struct Case {
    const char* code;
    const char* mode;
  };
  // The code is matched as exact text and not as a number, so " 0", "00" and "1.0" do not count as
  // 0 or 1 and end up as None.
  for (const Case& c : {Case{"0", "External"}, Case{"1", "Internal"}, Case{"2", "None"},
                        Case{"", "None"}, Case{" 0", "None"}, Case{"00", "None"},
                        Case{"1.0", "None"}, Case{"External", "None"}}) {
    EXPECT_EQ(BurnerModeFromCode(c.code), QString::fromUtf8(c.mode)) << c.code;
  }
  // a missing key reads as the default code
  EXPECT_EQ(BurnerModeFromCode(ReadCode(kAppSonvia, "KeysBurnerMissing", kKeyBurner, kDefaultBurner)),
            QStringLiteral("None"));
}

TEST(SettingsKeys, EqualizerSwitchReadsTheLeadingNumber) {
  const QString s = QStringLiteral("KeysEqualizer");
  struct Case {
    const char* stored;
    bool shown;
  };
  // Reading stops after the first number: "0 1" counts as 0, while " 2" skips the space and is on.
  // A word such as "on" has no number and leaves the switch off.
  for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"on", false},
                        Case{" 2", true}, Case{"0 1", false}}) {
    ASSERT_TRUE(WriteSetting(kAppSonvia, s, kKeyEqualizer, c.stored));
    EXPECT_EQ(LeadingNumberSwitch(ReadSetting(kAppSonvia, s, kKeyEqualizer, "0")), c.shown) << c.stored;
  }
}

// The reset values are the colours the options dialog describes by their components.
TEST(SettingsKeys, ColourKeysInListOrderWithTheirResetColours) {
  struct Rgb {
    const char* key;
    int r, g, b;
  };
  // The order is part of the check: an entry's index must equal its position field, so a new
  // colour cannot be slipped in without renumbering those after it.
  const Rgb expected[17] = {
      {"DigitalWaveform", 28, 240, 171}, {"AnalogWaveform", 0, 126, 86},
      {"Background", 0, 0, 0},           {"CenterLine", 164, 38, 38},
      {"SelectDigitalWaveform", 32, 71, 96}, {"SelectAnalogWaveform", 0, 0, 172},
      {"SelectBackground", 255, 255, 255}, {"SelectCenterLine", 164, 38, 38},
      {"Grid", 4, 44, 79},               {"Cursor", 255, 255, 0},
      {"PlayCursor", 220, 220, 220},     {"Boundary", 111, 135, 159},
      {"Scales", 236, 233, 216},         {"Font", 0, 0, 0},
      {"CueMarker", 255, 125, 125},      {"RangeMarker", 36, 188, 255},
      {"RangeMarkerBackground", 65, 65, 65}};
  for (int i = 0; i < 17; ++i) {
    const ColourKey& k = kColourKeys[static_cast<size_t>(i)];
    EXPECT_EQ(k.position, i);
    EXPECT_STREQ(k.key, expected[i].key);
    // Reset values keep red in the lowest byte. Grid, for example, is 4 + 44 * 256 + 79 * 65536 =
    // 5188612.
    EXPECT_EQ(ColourFromValue(k.resetValue), QColor(expected[i].r, expected[i].g, expected[i].b)) << k.key;
  }
  // The two spaces belong to the text, which is compared exactly. The item text may also differ
  // from the key, as with "Scale" for the key Scales.
  EXPECT_STREQ(kColourKeys[4].itemText, "Selected  Digital Waveform");
  EXPECT_STREQ(kColourKeys[12].itemText, "Scale");
}

TEST(SettingsKeys, EditorKeysAreUniqueAndResetValuesReadInTheirForm) {
  QSet<QString> names;
  int withReset = 0;
  for (const EditorKey& k : kEditorKeys) {
    EXPECT_FALSE(names.contains(k.key)) << k.key;
    names.insert(k.key);
    // A null reset value marks a key that has no default to restore, so there is no text to
    // convert.
    if (!k.resetValue) continue;
    ++withReset;
    const QString v = QString::fromUtf8(k.resetValue);
    switch (k.form) {
      case ValueForm::Whole: EXPECT_TRUE(WholeFromText(v).has_value()) << k.key; break;
      case ValueForm::Whole16: EXPECT_TRUE(Whole16FromText(v).has_value()) << k.key; break;
      case ValueForm::Switch10: EXPECT_TRUE(Switch10FromText(v).has_value()) << k.key; break;
      case ValueForm::SwitchTrueFalse: EXPECT_TRUE(SwitchTrueFalseFromText(v).has_value()) << k.key; break;
      // Reset values occur in the four forms above only; a key with one in another form fails
      // until a case is added for it.
      default: ADD_FAILURE() << k.key;
    }
  }
  // the seven scale keys are left alone by Reset Defaults
  EXPECT_EQ(withReset, 19);
  ASSERT_NE(FindEditorKey("AccuEnabled"), nullptr);
  EXPECT_EQ(FindEditorKey("AccuEnabled")->form, ValueForm::SwitchTrueFalse);
  // The lookup is case-sensitive and gives null for an unknown key, so callers have to check
  // before using the result.
  EXPECT_EQ(FindEditorKey("accuenabled"), nullptr);
}

TEST(SettingsKeys, NumberedKeysAndTemporaryFiles) {
  // Numbers are written without padding, so Band1 and Band12 differ in length.
  EXPECT_EQ(BandKey(1), QStringLiteral("Band1"));
  EXPECT_EQ(BandKey(12), QStringLiteral("Band12"));
  EXPECT_EQ(FavoriteKey(0), QStringLiteral("Menu0"));
  EXPECT_EQ(FavoriteKey(3), QStringLiteral("Menu3"));
  // The name is joined on with no separator in between, so the folder text has to bring its own.
  EXPECT_EQ(DefaultTempDir(), GetTempFolder() + "Sonvia4.tmp");
  EXPECT_EQ(DefaultTempFile(), GetTempFolder() + "Sonvia4.wav");
}

TEST(SettingsKeys, InitSectionLandsInTheApplicationsStore) {
  // This test uses the real Init section, not one of its own, so another test that writes these
  // keys would meet it.
  ASSERT_TRUE(WriteDecimal(kAppSonvia, kSectionInit, kKeyWidth, 12000.0f));
  ASSERT_TRUE(WriteDecimal(kAppSonvia, kSectionInit, kKeyHeight, 8000.0f));
  // The inner object serves only to find the file of the user's native store; the outer one opens
  // that file as ini text, past the program's own readers.
  QSettings raw(QSettings(QSettings::NativeFormat, QSettings::UserScope, kAppSonvia).fileName(),
                QSettings::IniFormat);
  // The two keys differ in the case of their first letter, and the spelling has to match where the
  // store is case-sensitive. A whole float is stored without a fraction.
  EXPECT_EQ(raw.value("Init/width").toString(), QStringLiteral("12000"));
  EXPECT_EQ(raw.value("Init/Height").toString(), QStringLiteral("8000"));
}

}  // namespace
