/*
 * Keeps settings as text and turns them into typed values and back. Each value form has a function
 * that writes its text and one that reads it, and the readers and writers join these with
 * ReadSetting and WriteSetting. A reader passes its default along as text, so the default goes
 * through the same conversion as a stored value. Where a reader returns an optional, text that
 * does not convert gives an empty result, not the default, and the caller must decide what then
 * holds. The tables further down list the colour and editor keys.
 */
#include "app/modSettings.h"

#include <cfloat>
#include <cmath>

#include "platform/os/Numeric.h"
#include "platform/os/Settings.h"
#include "app/modShared.h"

// The typed readers below all go through this function, and the typed writers through
// WriteSetting, so the storage behind them can be changed in these two places.
QString ReadSetting(const QString& application, const QString& section, const QString& key,
                    const QString& defaultValue) {
  return os::ReadSetting(application, section, key, defaultValue);
}

bool WriteSetting(const QString& application, const QString& section, const QString& key,
                  const QString& value) {
  return os::WriteSetting(application, section, key, value);
}

// ---------------------------------------------------------------------------------------
// Value forms

namespace {

// Uses the decimal separator in force at the time of the call. DecimalText writes with the same
// one, so stored decimals read back as long as the regional setting stays the same.
std::optional<double> RegionalNumber(const QString& text) {
  return os::ParseNumber(text, os::RegionalDecimalSeparator());
}

}  // namespace

QString WholeText(int32_t value) { return QString::number(value); }

// The text is read as a decimal number and then handed to RoundToWhole for 32 bits, so the result
// is empty either when the text is no number or when RoundToWhole gives nothing.
std::optional<int32_t> WholeFromText(const QString& text) {
  const auto v = RegionalNumber(text);
  if (!v) return std::nullopt;
  return os::RoundToWhole(*v, 32);
}

std::optional<int16_t> Whole16FromText(const QString& text) {
  const auto v = RegionalNumber(text);
  if (!v) return std::nullopt;
  const auto w = os::RoundToWhole(*v, 16);
  if (!w) return std::nullopt;
  // Reached only with a value that RoundToWhole accepted for 16 bits, so the narrowing loses
  // nothing.
  return static_cast<int16_t>(*w);
}

QString Switch10Text(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Every whole number other than 0 means on, so "2" and "-1" do as well as "1". The test comes
// after rounding, unlike in SwitchTrueFalseFromText.
std::optional<bool> Switch10FromText(const QString& text) {
  const auto v = WholeFromText(text);
  if (!v) return std::nullopt;
  return *v != 0;
}

QString SwitchTrueFalseText(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// The words are tried first, ignoring case and surrounding blanks, and only then a number. The
// number is tested unrounded, so one half counts as on.
std::optional<bool> SwitchTrueFalseFromText(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
  const auto v = RegionalNumber(text);
  // A number too large for a double ("1e999") does not convert either.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return *v != 0.0;
}

QString SwitchTRUEFALSEText(bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Only the exact text counts as on: "True", "1" and an empty text are all off, and there is no
// result for text that does not convert. The True/False form above therefore cannot be read with
// this function.
bool SwitchTRUEFALSEFromText(const QString& text) { return text == QStringLiteral("TRUE"); }

QString DecimalText(float value) {
  if (value == 0.0f || std::isnan(value)) return QStringLiteral("0");  // no "-0"
  // Seven digits hide the noise of widening a float: 0.1f becomes 0.100000001 as a double but is
  // written as "0.1". QString::number always writes a point, which the next step exchanges, so 1.5
  // becomes "1,5" where the separator is a comma.
  QString t = QString::number(static_cast<double>(value), 'g', 7);
  return t.replace(u'.', os::RegionalDecimalSeparator());
}

std::optional<float> DecimalFromText(const QString& text) {
  const auto v = RegionalNumber(text);
  // The size is checked while the value is still a double, because converting one beyond the range
  // of float is undefined.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > static_cast<double>(FLT_MAX)) return std::nullopt;
  return static_cast<float>(*v);
}

// Red is the lowest byte, then green, then blue: yellow (255, 255, 0) gives 255 + 255 * 256 =
// 65535. Transparency is not kept. The conversion to RGB comes first so that a colour held in
// another model, such as HSV, is packed the same way.
int32_t ColourValue(const QColor& colour) {
  const QColor c = colour.toRgb();
  return static_cast<int32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Reverses ColourValue: 65535 gives red 255, green 255, blue 0. The highest byte is ignored, so a
// negative number still yields an opaque colour.
QColor ColourFromValue(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

QString ColourText(const QColor& colour) { return WholeText(ColourValue(colour)); }

std::optional<QColor> ColourFromText(const QString& text) {
  const auto v = WholeFromText(text);
  if (!v) return std::nullopt;
  return ColourFromValue(*v);
}

// NumericValue gives a plain number for any text, so unlike Switch10FromText there is no empty
// result; a value of 0 is off.
bool LeadingNumberSwitch(const QString& text) { return os::NumericValue(text) != 0.0; }

// Only RoundToWhole can leave this empty, when the number does not suit 32 bits.
std::optional<int32_t> LeadingWhole(const QString& text) {
  return os::RoundToWhole(os::NumericValue(text), 32);
}

// ---------------------------------------------------------------------------------------
// Readers and writers

std::optional<int32_t> ReadWhole(const QString& app, const QString& section, const QString& key, int32_t def) {
  return WholeFromText(ReadSetting(app, section, key, WholeText(def)));
}

std::optional<int16_t> ReadWhole16(const QString& app, const QString& section, const QString& key, int16_t def) {
  return Whole16FromText(ReadSetting(app, section, key, WholeText(def)));
}

std::optional<bool> ReadSwitch10(const QString& app, const QString& section, const QString& key, bool def) {
  return Switch10FromText(ReadSetting(app, section, key, Switch10Text(def)));
}

std::optional<bool> ReadSwitchTrueFalse(const QString& app, const QString& section, const QString& key, bool def) {
  return SwitchTrueFalseFromText(ReadSetting(app, section, key, SwitchTrueFalseText(def)));
}

bool ReadSwitchTRUEFALSE(const QString& app, const QString& section, const QString& key, bool def) {
  // A stored text other than "TRUE" gives false even when def is true.
  return SwitchTRUEFALSEFromText(ReadSetting(app, section, key, SwitchTRUEFALSEText(def)));
}

std::optional<float> ReadDecimal(const QString& app, const QString& section, const QString& key, float def) {
  // The default also passes through seven digits, so a def of one third comes back as 0.3333333.
  // Do not compare the result with def for exact equality.
  return DecimalFromText(ReadSetting(app, section, key, DecimalText(def)));
}

std::optional<QColor> ReadColour(const QString& app, const QString& section, const QString& key, const QColor& def) {
  // A default with transparency comes back opaque, since its text holds only red, green and blue.
  return ColourFromText(ReadSetting(app, section, key, ColourText(def)));
}

QString ReadText(const QString& app, const QString& section, const QString& key, const QString& def) {
  return ReadSetting(app, section, key, def);
}

QString ReadCode(const QString& app, const QString& section, const QString& key, const QString& def) {
  // Like ReadText, this returns the text unconverted, so the caller has to handle unexpected
  // codes.
  return ReadSetting(app, section, key, def);
}

bool WriteWhole(const QString& app, const QString& section, const QString& key, int32_t value) {
  // The result of WriteSetting is passed on here and in the other writers, so a caller can notice
  // a failed write.
  return WriteSetting(app, section, key, WholeText(value));
}

bool WriteSwitch10(const QString& app, const QString& section, const QString& key, bool on) {
  return WriteSetting(app, section, key, Switch10Text(on));
}

bool WriteSwitchTrueFalse(const QString& app, const QString& section, const QString& key, bool on) {
  return WriteSetting(app, section, key, SwitchTrueFalseText(on));
}

bool WriteSwitchTRUEFALSE(const QString& app, const QString& section, const QString& key, bool on) {
  return WriteSetting(app, section, key, SwitchTRUEFALSEText(on));
}

bool WriteDecimal(const QString& app, const QString& section, const QString& key, float value) {
  return WriteSetting(app, section, key, DecimalText(value));
}

bool WriteColour(const QString& app, const QString& section, const QString& key, const QColor& colour) {
  return WriteSetting(app, section, key, ColourText(colour));
}

bool WriteText(const QString& app, const QString& section, const QString& key, const QString& text) {
  return WriteSetting(app, section, key, text);
}

bool WriteCode(const QString& app, const QString& section, const QString& key, const QString& code) {
  return WriteSetting(app, section, key, code);
}

// ---------------------------------------------------------------------------------------
// Keys

QString DefaultTempDir() { return GetTempFolder() + QStringLiteral("Sonvia4.tmp"); }
// The name is appended without a separator, here and in DefaultTempDir, so GetTempFolder() has to
// end in one for the result to lie inside that folder.
QString DefaultTempFile() { return GetTempFolder() + QStringLiteral("Sonvia4.wav"); }

// The first number of a row equals its position, so keep the rows in order. The last is a colour
// packed as in ColourValue: 14474460 is 220 for red, green and blue, a light grey. The array size
// must match the rows, since one missing would leave an empty entry at the end.
const std::array<ColourKey, 17> kColourKeys = {{
    {0, "DigitalWaveform", "Digital Waveform", 11268124},
    {1, "AnalogWaveform", "Analog Waveform", 5668352},
    {2, "Background", "Background", 0},
    {3, "CenterLine", "Center Line", 2500260},
    {4, "SelectDigitalWaveform", "Selected  Digital Waveform", 6309664},
    {5, "SelectAnalogWaveform", "Selected Analog Waveform", 11272192},
    {6, "SelectBackground", "Selected Background", 16777215},
    {7, "SelectCenterLine", "Selected Center Line", 2500260},
    {8, "Grid", "Grid", 5188612},
    {9, "Cursor", "Cursor", 65535},
    {10, "PlayCursor", "Play Cursor", 14474460},
    {11, "Boundary", "Boundary", 10454895},
    {12, "Scales", "Scale", 14215660},
    {13, "Font", "Font", 0},
    {14, "CueMarker", "CueMarker", 8224255},
    {15, "RangeMarker", "RangeMarker", 16759844},
    {16, "RangeMarkerBackground", "RangeMarkerBackground", 4276545},
}};

// Each row pairs a key with the form its text takes; the text in the third field is written in
// that form, such as "False" for SwitchTrueFalse and "1" for Switch10. The first seven rows have
// nullptr there, so code that uses the field must allow for it. Adding a row means raising the 26
// as well.
const std::array<EditorKey, 26> kEditorKeys = {{
    {"ScaleXType", ValueForm::Whole16, nullptr},
    {"ScaleYType", ValueForm::Whole16, nullptr},
    {"ScaleYOrientation", ValueForm::Whole16, nullptr},
    {"HScaleGrid", ValueForm::Switch10, nullptr},
    {"VScaleGrid", ValueForm::Switch10, nullptr},
    {"HScale", ValueForm::Switch10, nullptr},
    {"VScale", ValueForm::Switch10, nullptr},
    {"BufferSize", ValueForm::Whole, "500"},
    {"TimeInterval", ValueForm::Whole16, "50"},
    {"BufferCount", ValueForm::Whole16, "4"},
    {"UndoRedoCount", ValueForm::Whole, "999"},
    {"SaveExtraInfo", ValueForm::Switch10, "1"},
    {"SmoothEnabled", ValueForm::Switch10, "1"},
    {"SmoothTime", ValueForm::Whole, "10"},
    {"MarkerBarEnabled", ValueForm::Switch10, "1"},
    {"MarkerBackgroundEnabled", ValueForm::Switch10, "1"},
    {"RecordVisualizationType", ValueForm::Whole16, "2"},
    {"AccuEnabled", ValueForm::SwitchTrueFalse, "False"},
    {"AccuAttackTime", ValueForm::Whole, "100"},
    {"AccuReleaseTime", ValueForm::Whole, "300"},
    {"AccuAttackLevel", ValueForm::Whole, "-40"},
    {"AccuReleaseLevel", ValueForm::Whole, "-40"},
    {"AGCLowLevel", ValueForm::Whole, "-30"},
    {"AGCHighLevel", ValueForm::Whole, "-10"},
    {"AGCAttackTime", ValueForm::Whole, "100"},
    {"AGCEnabled", ValueForm::Switch10, "0"},
}};

// The match is exact, including case. The pointer leads into the constant table, so it stays valid
// for the whole run and must not be freed; an unknown key gives nullptr.
const EditorKey* FindEditorKey(const QString& key) {
  for (const EditorKey& k : kEditorKeys)
    if (key == QLatin1String(k.key)) return &k;
  return nullptr;
}

// BandKey(3) gives "Band3"; the number is used as passed, with no range check.
QString BandKey(int band) { return QStringLiteral("Band%1").arg(band); }

// Anything but exactly "0" or "1", an empty text included, becomes "None", so the result is one of
// three known words.
QString BurnerModeFromCode(const QString& code) {
  if (code == QStringLiteral("0")) return QStringLiteral("External");
  if (code == QStringLiteral("1")) return QStringLiteral("Internal");
  return QStringLiteral("None");
}

// FavoriteKey(2) gives "Menu2". Changing the prefix would leave entries stored under the old names
// unread.
QString FavoriteKey(int index) { return QStringLiteral("Menu%1").arg(index); }
