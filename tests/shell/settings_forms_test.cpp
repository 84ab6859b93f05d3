/*
 * Checks how setting texts turn into values and back, with the regional setting as an input
 * wherever a decimal separator matters. A table of texts goes through ReadAs, which folds the
 * converters' differing result types into one optional number, so a single parameterized test can
 * judge both refusal and value. Separate tests cover the writers, the byte order of colours and
 * the looser readings that take only the number at the start of a text. The default QLocale is
 * process-wide state, so the tests that change it run on a fixture that restores it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QLocale>

#include "app/modSettings.h"

namespace {

// Runs a test under a chosen regional setting and puts the old one back.
class RegionalSettings : public ::testing::Test {
 protected:
  // Initialised when the fixture is constructed, before a test body can call UseLocale, so it
  // holds the locale that was in force until then.
  QLocale saved;
  // Runs after a failed ASSERT as well, so a test that stops early does not pass its locale on to
  // the next one.
  void TearDown() override { QLocale::setDefault(saved); }
  static void UseLocale(QLocale::Language lang, QLocale::Territory t) {
    QLocale::setDefault(QLocale(lang, t));
  }
};

struct FormCase {
  ValueForm form;
  const char* text;
  // When false, the text has to be refused and expected is not looked at.
  bool converts;
  double expected;  // the value read (a switch reads 1 or 0)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase; a failing row then shows its form and text.
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << "form " << static_cast<int>(c.form) << " \"" << c.text << '"';
}

// Reads a text in the given form; a switch or colour comes back as a number.
std::optional<double> ReadAs(ValueForm form, const QString& text) {
  switch (form) {
    case ValueForm::Whole:
      if (auto v = WholeFromText(text)) return *v;
      return std::nullopt;
    case ValueForm::Whole16:
      if (auto v = Whole16FromText(text)) return *v;
      return std::nullopt;
    case ValueForm::Switch10:
      if (auto v = Switch10FromText(text)) return *v ? 1 : 0;
      return std::nullopt;
    case ValueForm::SwitchTrueFalse:
      if (auto v = SwitchTrueFalseFromText(text)) return *v ? 1 : 0;
      return std::nullopt;
    case ValueForm::SwitchTRUEFALSE:
      // This converter gives a plain bool and cannot refuse, so each table row of this form has
      // converts set to true, even the one with an empty text.
      return SwitchTRUEFALSEFromText(text) ? 1 : 0;
    case ValueForm::Decimal:
      if (auto v = DecimalFromText(text)) return *v;
      return std::nullopt;
    case ValueForm::Colour:
      // The number becomes a colour and then a number again, so a row passes only if the two
      // conversions undo each other.
      if (auto v = ColourFromText(text)) return ColourValue(*v);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

class ValueFormTable : public RegionalSettings, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ValueFormTable, ReadsUnderAPointLocale) {
  UseLocale(QLocale::English, QLocale::UnitedStates);
  const FormCase& c = GetParam();
  const auto v = ReadAs(c.form, QString::fromUtf8(c.text));
  // Stops on a mismatch, so the dereference below is reached only when a value is present.
  ASSERT_EQ(v.has_value(), c.converts) << c.text;
  if (c.converts) {
    EXPECT_DOUBLE_EQ(*v, c.expected) << c.text;
  }
}

using F = ValueForm;
// Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The same
// rounding makes "0.5" an off switch, since it becomes 0. Limits are refused, not wrapped:
// 2147483648 is one past the 32-bit maximum, &HFFFF does not become -1 as a Whole16, and 1e39 is
// beyond what a float holds. SwitchTrueFalse ignores case and takes numbers, while SwitchTRUEFALSE
// is on for the exact text "TRUE" alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValueFormTable,
    ::testing::Values(
        FormCase{F::Whole, "500", true, 500}, FormCase{F::Whole, "-40", true, -40},
        FormCase{F::Whole, " 7 ", true, 7}, FormCase{F::Whole, "2.5", true, 2},
        FormCase{F::Whole, "3.5", true, 4}, FormCase{F::Whole, "-2.5", true, -2},
        FormCase{F::Whole, "&H10", true, 16}, FormCase{F::Whole, "1e3", true, 1000},
        FormCase{F::Whole, "70000", true, 70000}, FormCase{F::Whole, "abc", false, 0},
        FormCase{F::Whole, "12abc", false, 0}, FormCase{F::Whole, "", false, 0},
        FormCase{F::Whole, "2147483648", false, 0}, FormCase{F::Whole, "True", false, 0},
        FormCase{F::Whole16, "32767", true, 32767}, FormCase{F::Whole16, "-32768", true, -32768},
        FormCase{F::Whole16, "32768", false, 0}, FormCase{F::Whole16, "70000", false, 0},
        FormCase{F::Whole16, "&HFFFF", false, 0}, FormCase{F::Whole16, "2", true, 2},
        FormCase{F::Switch10, "1", true, 1}, FormCase{F::Switch10, "0", true, 0},
        FormCase{F::Switch10, "2", true, 1}, FormCase{F::Switch10, "-1", true, 1},
        FormCase{F::Switch10, "0.5", true, 0}, FormCase{F::Switch10, "1.5", true, 1},
        FormCase{F::Switch10, "x", false, 0}, FormCase{F::Switch10, "", false, 0},
        FormCase{F::Switch10, "True", false, 0},
        FormCase{F::SwitchTrueFalse, "True", true, 1}, FormCase{F::SwitchTrueFalse, "False", true, 0},
        FormCase{F::SwitchTrueFalse, "TRUE", true, 1}, FormCase{F::SwitchTrueFalse, "false", true, 0},
        FormCase{F::SwitchTrueFalse, "-1", true, 1}, FormCase{F::SwitchTrueFalse, "0", true, 0},
        FormCase{F::SwitchTrueFalse, "Yes", false, 0}, FormCase{F::SwitchTrueFalse, "", false, 0},
        FormCase{F::SwitchTRUEFALSE, "TRUE", true, 1}, FormCase{F::SwitchTRUEFALSE, "True", true, 0},
        FormCase{F::SwitchTRUEFALSE, "true", true, 0}, FormCase{F::SwitchTRUEFALSE, "FALSE", true, 0},
        FormCase{F::SwitchTRUEFALSE, " TRUE", true, 0}, FormCase{F::SwitchTRUEFALSE, "1", true, 0},
        FormCase{F::SwitchTRUEFALSE, "", true, 0},
        FormCase{F::Decimal, "0", true, 0}, FormCase{F::Decimal, "-3.5", true, -3.5},
        FormCase{F::Decimal, "12.25", true, 12.25}, FormCase{F::Decimal, "0,5", false, 0},
        FormCase{F::Decimal, "1e39", false, 0}, FormCase{F::Decimal, "dB", false, 0},
        FormCase{F::Colour, "65535", true, 65535}, FormCase{F::Colour, "16777215", true, 16777215},
        FormCase{F::Colour, "red", false, 0}));

TEST_F(RegionalSettings, DecimalFollowsTheRegionalSeparator) {
  UseLocale(QLocale::German, QLocale::Germany);
  EXPECT_EQ(DecimalText(0.5f), QStringLiteral("0,5"));
  EXPECT_EQ(DecimalText(-12.25f), QStringLiteral("-12,25"));
  ASSERT_TRUE(DecimalFromText("0,5").has_value());
  EXPECT_FLOAT_EQ(*DecimalFromText("0,5"), 0.5f);
  // The point groups thousands in German, yet it is refused here and not skipped, which would have
  // turned the text into 5.
  EXPECT_FALSE(DecimalFromText("0.5").has_value());
  // A Whole with a fraction is read under the same rule.
  EXPECT_EQ(WholeFromText("2,5"), 2);
  EXPECT_FALSE(WholeFromText("2.5").has_value());

  // A text written under one regional setting is read under the one in force.
  UseLocale(QLocale::English, QLocale::UnitedStates);
  // The same text was read as 0.5 under the German setting above, so a stored decimal depends on
  // the locale at reading time.
  EXPECT_FALSE(DecimalFromText("0,5").has_value());
  EXPECT_EQ(DecimalText(0.5f), QStringLiteral("0.5"));
}

TEST_F(RegionalSettings, DecimalTextKeepsSevenDigitsAndNoSeparatorForWholeValues) {
  UseLocale(QLocale::English, QLocale::UnitedStates);
  struct Case {
    float value;
    const char* text;
  };
  // Negative zero loses its sign. The last row is held as 1234567.875, which seven significant
  // digits round up to 1234568.
  for (const Case& c : {Case{0.0f, "0"}, Case{-0.0f, "0"}, Case{20.0f, "20"}, Case{-6.0f, "-6"},
                        Case{0.1f, "0.1"}, Case{1.2345678f, "1.234568"}, Case{123456.7f, "123456.7"},
                        Case{1234567.9f, "1234568"}}) {
    EXPECT_EQ(DecimalText(c.value), QString::fromUtf8(c.text)) << c.text;
  }
  // Very large and very small values round-trip too.
  for (float v : {1e7f, 3.4e38f, 1.5e-7f, -2.5e12f}) {
    const auto back = DecimalFromText(DecimalText(v));
    ASSERT_TRUE(back.has_value()) << DecimalText(v).toStdString();
    // Compares within a few float steps, because seven digits do not identify every float exactly.
    EXPECT_FLOAT_EQ(*back, v);
  }
}

// The capitals matter: the TRUE/FALSE reader takes "True" as off, so the two pairs of words cannot
// be exchanged.
TEST(ValueForms, WritersGiveTheStoredTexts) {
  EXPECT_EQ(WholeText(-40), QStringLiteral("-40"));
  EXPECT_EQ(Switch10Text(true), QStringLiteral("1"));
  EXPECT_EQ(Switch10Text(false), QStringLiteral("0"));
  EXPECT_EQ(SwitchTrueFalseText(true), QStringLiteral("True"));
  EXPECT_EQ(SwitchTrueFalseText(false), QStringLiteral("False"));
  EXPECT_EQ(SwitchTRUEFALSEText(true), QStringLiteral("TRUE"));
  EXPECT_EQ(SwitchTRUEFALSEText(false), QStringLiteral("FALSE"));
}

TEST(ValueForms, ColourIsRedInTheLowestByte) {
  EXPECT_EQ(ColourFromValue(65535), QColor(255, 255, 0));
  // 28 + 240 * 256 + 171 * 65536 = 11268124.
  EXPECT_EQ(ColourText(QColor(28, 240, 171)), QStringLiteral("11268124"));
  EXPECT_EQ(ColourText(QColor(Qt::white)), QStringLiteral("16777215"));
  // a top byte, where one slips in, is no part of the colour
  EXPECT_EQ(ColourFromValue(static_cast<int32_t>(0x80000000u | 0x00FF00u)), QColor(0, 255, 0));
}

TEST(ValueForms, LeadingNumberReadings) {
  struct Case {
    const char* text;
    bool on;
  };
  // Only the number at the start counts: "0abc" is 0 and so off, "a1" has no leading number and is
  // off too, and any value other than zero is on.
  for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"", false}, Case{"a1", false},
                        Case{" 5", true}, Case{"0abc", false}, Case{"-1", true}, Case{"0.0", false},
                        Case{"&H0", false}, Case{"&H1", true}}) {
    EXPECT_EQ(LeadingNumberSwitch(QString::fromUtf8(c.text)), c.on) << c.text;
  }
  EXPECT_EQ(LeadingWhole("2"), 2);
  EXPECT_EQ(LeadingWhole("1.5"), 2);
  EXPECT_EQ(LeadingWhole("2.5"), 2);
  // Trailing letters are dropped here, whereas WholeFromText refuses a text such as "12abc".
  EXPECT_EQ(LeadingWhole("1x"), 1);
  EXPECT_EQ(LeadingWhole("x"), 0);
  // No number at all gives 0, but a number too large for the range gives an empty result.
  EXPECT_FALSE(LeadingWhole("99999999999").has_value());
}

}  // namespace
