#pragma once
// The settings store as the program uses it: ReadSetting/WriteSetting, one reader and one
// writer per value form, and the tables of keys of the sections "System", "Colors", "Editor",
// "Init", "Tools" and "Favorites".
//
// A reader takes the default in the value's own type, passes it to the store as text in the
// key's form and converts what comes back. Readers that can fail return std::nullopt when the
// text does not convert; the caller then skips its step and its target keeps its value.

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Applications
inline const QString kAppSonvia = QStringLiteral("Sonvia4");
inline const QString kAppKelAudioTools = QStringLiteral("KelAudioTools");

// Sections of "Sonvia4" kept by the shell
inline const QString kSectionSystem = QStringLiteral("System");
inline const QString kSectionColors = QStringLiteral("Colors");
inline const QString kSectionEditor = QStringLiteral("Editor");
inline const QString kSectionInit = QStringLiteral("Init");
inline const QString kSectionTools = QStringLiteral("Tools");
inline const QString kSectionFavorites = QStringLiteral("Favorites");

QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue);
// False when the store could not be written.
bool WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value);

// ---------------------------------------------------------------------------------------
// Value forms: text <-> value

enum class ValueForm { Whole, Whole16, Switch10, SwitchTrueFalse, SwitchTRUEFALSE, Decimal, Colour, Text, Code };

// Whole: decimal digits with an optional "-". Reading rounds a fraction to the nearest whole
// number (halves to even); text that is no number, or a number that does not fit the width,
// does not convert.
QString WholeText(int32_t value);
std::optional<int32_t> WholeFromText(const QString& text);
std::optional<int16_t> Whole16FromText(const QString& text);

// Switch 1/0: "1" on, "0" off; read as Whole, any value other than 0 is on.
QString Switch10Text(bool on);
std::optional<bool> Switch10FromText(const QString& text);

// Switch True/False: "True"/"False" (any letter case), or a number where any value other than
// 0 is on; other text does not convert.
QString SwitchTrueFalseText(bool on);
std::optional<bool> SwitchTrueFalseFromText(const QString& text);

// Switch TRUE/FALSE: on exactly when the text is "TRUE"; never fails.
QString SwitchTRUEFALSEText(bool on);
bool SwitchTRUEFALSEFromText(const QString& text);

// Decimal: a single-precision number with at most seven significant digits and the regional
// decimal separator; whole values carry no separator. Read under the regional settings in
// force at the time.
QString DecimalText(float value);
std::optional<float> DecimalFromText(const QString& text);

// Colour: Whole holding 00BBGGRR (red in the lowest byte).
int32_t ColourValue(const QColor& colour);
QColor ColourFromValue(int32_t value);
QString ColourText(const QColor& colour);
std::optional<QColor> ColourFromText(const QString& text);

// Switches read as the number at the start of the text ("Equalizer"): leading blanks skipped,
// text without such a number is 0, any other value is on. Never fails.
bool LeadingNumberSwitch(const QString& text);
// The number at the start of the text rounded to a whole number (halves to even); nullopt
// when it does not fit 32 bits.
std::optional<int32_t> LeadingWhole(const QString& text);

// ---------------------------------------------------------------------------------------
// Readers and writers, one per form

std::optional<int32_t> ReadWhole(const QString& app, const QString& section, const QString& key, int32_t def);
std::optional<int16_t> ReadWhole16(const QString& app, const QString& section, const QString& key, int16_t def);
std::optional<bool> ReadSwitch10(const QString& app, const QString& section, const QString& key, bool def);
std::optional<bool> ReadSwitchTrueFalse(const QString& app, const QString& section, const QString& key, bool def);
bool ReadSwitchTRUEFALSE(const QString& app, const QString& section, const QString& key, bool def);
std::optional<float> ReadDecimal(const QString& app, const QString& section, const QString& key, float def);
std::optional<QColor> ReadColour(const QString& app, const QString& section, const QString& key, const QColor& def);
QString ReadText(const QString& app, const QString& section, const QString& key, const QString& def);
// Code: the text as stored; callers compare it exactly with the codes they know.
QString ReadCode(const QString& app, const QString& section, const QString& key, const QString& def);

bool WriteWhole(const QString& app, const QString& section, const QString& key, int32_t value);
bool WriteSwitch10(const QString& app, const QString& section, const QString& key, bool on);
bool WriteSwitchTrueFalse(const QString& app, const QString& section, const QString& key, bool on);
bool WriteSwitchTRUEFALSE(const QString& app, const QString& section, const QString& key, bool on);
bool WriteDecimal(const QString& app, const QString& section, const QString& key, float value);
bool WriteColour(const QString& app, const QString& section, const QString& key, const QColor& colour);
bool WriteText(const QString& app, const QString& section, const QString& key, const QString& text);
bool WriteCode(const QString& app, const QString& section, const QString& key, const QString& code);

// ---------------------------------------------------------------------------------------
// Keys

// "System"
inline const QString kKeyTempDir = QStringLiteral("TempDir");
inline const QString kKeyTempFile = QStringLiteral("TempFile");
// The web site that holds the on-line help page (Text; default: the product's site).
inline const QString kKeyHelpSite = QStringLiteral("HelpSite");
// The work file that Reset Defaults stores: a bare file name.
inline const QString kResetTempDir = QStringLiteral("SNVA4.tmp");
// Defaults of "TempDir" and "TempFile": files in the temporary folder.
QString DefaultTempDir();
QString DefaultTempFile();

// "Colors", in the order of the options dialog's colour list.
struct ColourKey {
  int position;
  const char* key;       // also the name of the editor colour
  const char* itemText;  // the text of the colour list's item
  int32_t resetValue;    // what Reset Defaults writes
};
extern const std::array<ColourKey, 17> kColourKeys;

// "Editor"
struct EditorKey {
  const char* key;
  ValueForm form;
  const char* resetValue;  // what Reset Defaults writes; nullptr: left alone
};
extern const std::array<EditorKey, 26> kEditorKeys;
const EditorKey* FindEditorKey(const QString& key);

// "Init"
inline const QString kKeyToolBar = QStringLiteral("ToolBar");            // Code "1" top, "2" bottom
inline const QString kKeyEqualizerRange = QStringLiteral("EqualizerRange");  // Whole, default 20
inline const QString kKeyEqualizer = QStringLiteral("Equalizer");        // leading-number switch
inline const QString kKeyHeight = QStringLiteral("Height");              // Decimal
inline const QString kKeyWidth = QStringLiteral("width");                // Decimal (lower case)
inline const QString kKeyLargeIcons = QStringLiteral("LargeIcons");      // Switch TRUE/FALSE
inline const QString kKeyAddBar = QStringLiteral("AddBar");              // Switch TRUE/FALSE
inline const QString kKeyHideVolume = QStringLiteral("HideVolume");      // Switch TRUE/FALSE
inline const QString kKeyOpenPath = QStringLiteral("OpenPath");          // Text
inline const QString kToolBarTop = QStringLiteral("1");
inline const QString kToolBarBottom = QStringLiteral("2");
constexpr int32_t kDefaultEqualizerRange = 20;
constexpr int kEqualizerBands = 12;
// "Band1" to "Band12" (Decimal, default 0).
QString BandKey(int band);

// "Tools"
inline const QString kKeyBurner = QStringLiteral("Burner");          // Code "0", "1", "2"
inline const QString kKeyBurnerPath = QStringLiteral("BurnerPath");  // Text, default ""
inline const QString kDefaultBurner = QStringLiteral("2");
// "0" gives "External", "1" "Internal", every other text "None".
QString BurnerModeFromCode(const QString& code);

// "Favorites": "Menu0" to "Menu3" (Text, default "").
constexpr int kFavoriteCount = 4;
QString FavoriteKey(int index);
