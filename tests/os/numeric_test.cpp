/*
 * Pins down in tables how text becomes a number and how a number becomes a whole one. NumericValue
 * reads as much of a number as the text starts with and gives 0 if there is none. ParseNumber
 * wants the whole text to be a number and otherwise gives no value, as does RoundToWhole when the
 * result does not fit. A table consists of a row struct, a PrintTo for readable failures, a
 * fixture class and a TEST_P that runs once per row.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "platform/os/Numeric.h"

namespace {

struct ValueCase {
  const char* text;
  double expected;
};

// Has to share the namespace of its row type, or GoogleTest does not find it.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumericValueTable : public ::testing::TestWithParam<ValueCase> {};

TEST_P(NumericValueTable, ReadsTheNumberAtTheStart) {
  EXPECT_DOUBLE_EQ(os::NumericValue(QString::fromUtf8(GetParam().text)), GetParam().expected)
      << GetParam().text;
}

// Reading stops at the first character that does not fit: "1,5" gives 1, and "1e+" gives 1 because
// no digit follows the exponent. A d works like an e, so "1d2" is 100. "&HFFFF" stays 65535 and
// does not wrap to -1, and a sign before "&H" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValueTable,
    ::testing::Values(
        // no number at the start
        ValueCase{"", 0}, ValueCase{"abc", 0}, ValueCase{"-", 0}, ValueCase{"+", 0},
        ValueCase{".", 0}, ValueCase{"- 5", 0}, ValueCase{"x12", 0}, ValueCase{"0x10", 0},
        // decimal, up to the first character that cannot belong
        ValueCase{"42", 42}, ValueCase{"  42", 42}, ValueCase{"\t\r\n 9", 9},
        ValueCase{"42abc", 42}, ValueCase{"-3.5x", -3.5}, ValueCase{"+7", 7},
        ValueCase{".5", 0.5}, ValueCase{"5.", 5}, ValueCase{"3.1.4", 3.1},
        ValueCase{"1 2", 1}, ValueCase{"1,5", 1}, ValueCase{"007", 7},
        // exponents belong only with digits after them
        ValueCase{"1e3", 1000}, ValueCase{"2E-2", 0.02}, ValueCase{"1e", 1},
        ValueCase{"1e+", 1}, ValueCase{"1ex", 1}, ValueCase{"1d2", 100},
        // hexadecimal
        ValueCase{"&HFF", 255}, ValueCase{"&hff", 255}, ValueCase{"&H10zz", 16},
        ValueCase{"&HFFFF", 65535}, ValueCase{"&HFFFFFFFF", 4294967295.0},
        ValueCase{"&H", 0}, ValueCase{"&HG", 0}, ValueCase{"  &H1A", 26},
        ValueCase{"-&H10", 0}));

// Too large a number becomes infinite with its sign kept, and too small a one becomes 0.
TEST(NumericValue, HugeNumbersDoNotWrap) {
  EXPECT_TRUE(std::isinf(os::NumericValue(u"1e999")));
  EXPECT_LT(os::NumericValue(u"-1e999"), 0);
  EXPECT_EQ(os::NumericValue(u"1e-999"), 0.0);
}

struct ParseCase {
  const char* text;
  const char* separator;
  bool converts;
  // Read only when converts is true. The 0 in the refused rows is a filler.
  double expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" with '" << c.separator << "'";
}

class ParseNumberTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTable, WholeTextMustBeANumber) {
  const ParseCase& c = GetParam();
  const auto v = os::ParseNumber(QString::fromUtf8(c.text), QString::fromUtf8(c.separator));
  // Stops the row on a mismatch, so the optional below is not dereferenced while empty.
  ASSERT_EQ(v.has_value(), c.converts) << c.text;
  if (c.converts) {
    EXPECT_DOUBLE_EQ(*v, c.expected) << c.text;
  }
}

// Outer spaces are allowed, but "12abc" and "1e", which NumericValue reads as 12 and 1, are
// refused. The given separator replaces the point: with a comma, "0,5" converts and "0.5" does
// not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTable,
    ::testing::Values(ParseCase{"12", ".", true, 12}, ParseCase{"  12  ", ".", true, 12},
                      ParseCase{"-40", ".", true, -40}, ParseCase{"1.5", ".", true, 1.5},
                      ParseCase{"&H10", ".", true, 16}, ParseCase{"1e3", ".", true, 1000},
                      ParseCase{"", ".", false, 0}, ParseCase{"   ", ".", false, 0},
                      ParseCase{"12abc", ".", false, 0}, ParseCase{"abc", ".", false, 0},
                      ParseCase{"-", ".", false, 0}, ParseCase{"1 2", ".", false, 0},
                      ParseCase{"&H", ".", false, 0}, ParseCase{"1e", ".", false, 0},
                      // the separator of the regional settings
                      ParseCase{"0,5", ",", true, 0.5}, ParseCase{"0.5", ",", false, 0},
                      ParseCase{"0,5", ".", false, 0}, ParseCase{"-1,25", ",", true, -1.25}));

struct RoundCase {
  double value;
  // Width of a signed result: 65535 is refused at 16 bits and accepted at 32.
  int bits;
  bool fits;
  int32_t expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " in " << c.bits << " bits"; }

class RoundToWholeTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundToWholeTable, HalvesGoToEvenAndWidthIsChecked) {
  const RoundCase& c = GetParam();
  const auto v = os::RoundToWhole(c.value, c.bits);
  ASSERT_EQ(v.has_value(), c.fits) << c.value;
  if (c.fits) {
    EXPECT_EQ(*v, c.expected) << c.value;
  }
}

// Rounding comes before the range check. 32767.4 becomes 32767 and fits 16 bits, 32767.5 goes to
// the even 32768 and does not, and -32768.5 goes to the even -32768 and does. NaN and infinity
// give no value.
INSTANTIATE_TEST_SUITE_P(
    Values, RoundToWholeTable,
    ::testing::Values(RoundCase{2.5, 32, true, 2}, RoundCase{3.5, 32, true, 4},
                      RoundCase{-2.5, 32, true, -2}, RoundCase{0.5, 32, true, 0},
                      RoundCase{1.4999, 32, true, 1}, RoundCase{2.6, 32, true, 3},
                      RoundCase{32767.4, 16, true, 32767}, RoundCase{32767.5, 16, false, 0},
                      RoundCase{-32768.5, 16, true, -32768}, RoundCase{-32769, 16, false, 0},
                      RoundCase{65535, 16, false, 0}, RoundCase{65535, 32, true, 65535},
                      RoundCase{2147483647.4, 32, true, 2147483647},
                      RoundCase{2147483648.0, 32, false, 0},
                      RoundCase{-2147483648.0, 32, true, std::numeric_limits<int32_t>::min()},
                      RoundCase{std::numeric_limits<double>::quiet_NaN(), 32, false, 0},
                      RoundCase{HUGE_VAL, 32, false, 0}));

}  // namespace
