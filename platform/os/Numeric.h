#pragma once
// Numbers kept as text (settings values, list texts, script cells). Two readings share one
// scanner:
//   NumericValue: the number at the start of the text. Leading blanks are skipped; "&H" (or
//     "&h") introduces hexadecimal digits; otherwise a decimal number (sign, digits, a point,
//     digits, an exponent) is read up to the first character that cannot belong to it. Text
//     that starts with no number reads as 0. The decimal point is always ".".
//   ParseNumber: the whole text (blanks around it allowed) must be one number, with the
//     decimal separator given (the user's regional one for stored values); otherwise it does
//     not convert.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace os {

double NumericValue(QStringView text);

std::optional<double> ParseNumber(QStringView text, QStringView decimalSeparator);

// The decimal separator of the regional settings in force (QLocale's default locale).
QString RegionalDecimalSeparator();

// Rounds to the nearest whole number, a half going to the even neighbour, and checks that the
// result fits a signed whole number of the given width (16 or 32 bits).
std::optional<int32_t> RoundToWhole(double value, int bits = 32);

}  // namespace os
