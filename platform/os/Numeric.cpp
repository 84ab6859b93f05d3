/*
 * Reads numbers from text with one scanner used in two ways: NumericValue takes a leading number
 * and ignores what follows, while ParseNumber demands that the whole trimmed text is the number.
 * The scanner copies the accepted characters into a plain ASCII string for std::from_chars, so the
 * result does not depend on the locale. RoundToWhole separately turns a double into a
 * range-checked integer.
 */
#include "platform/os/Numeric.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace os {
namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

struct Scan {
  double value = 0.0;
  qsizetype end = 0;   // index after the last character that belongs to the number
  bool found = false;  // a number was there
};

// Reads the number that starts at `pos`.
Scan ScanNumber(QStringView s, qsizetype pos, QStringView sep) {
  Scan r;
  r.end = pos;
  const qsizetype n = s.size();
  // No sign is accepted before this prefix, and the digits add up in a double without wrapping:
  // "&HFFFF" is 65535, not -1.
  if (pos + 1 < n && s[pos] == u'&' && (s[pos + 1] == u'H' || s[pos + 1] == u'h')) {
    qsizetype i = pos + 2;
    double v = 0.0;
    while (i < n && HexDigit(s[i]) >= 0) v = v * 16.0 + HexDigit(s[i++]);
    if (i > pos + 2) {
      r.value = v;
      r.end = i;
      r.found = true;
    }
    return r;
  }

  std::string ascii;
  qsizetype i = pos;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    // A plus is consumed but not copied, because from_chars rejects a leading one.
    if (s[i] == u'-') ascii += '-';
    ++i;
  }
  int digits = 0;
  while (i < n && IsDigit(s[i])) {
    ascii += static_cast<char>(s[i++].unicode());
    ++digits;
  }
  if (!sep.isEmpty() && s.mid(i).startsWith(sep)) {
    qsizetype j = i + sep.size();
    std::string frac;
    while (j < n && IsDigit(s[j])) frac += static_cast<char>(s[j++].unicode());
    // A separator needs a digit on at least one side: "5." and ".5" are numbers, "." is not.
    if (digits > 0 || !frac.empty()) {
      ascii += '.';
      ascii += frac;
      digits += static_cast<int>(frac.size());
      i = j;
    }
  }
  if (digits == 0) return r;
  // An exponent belongs to the number only when digits follow it.
  if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    qsizetype j = i + 1;
    // Written as "e" whichever letter was read, since from_chars does not know "d": "1D3" becomes
    // "1e3", which is 1000.
    std::string exp = "e";
    if (j < n && (s[j] == u'+' || s[j] == u'-')) exp += static_cast<char>(s[j++].unicode());
    const qsizetype firstExpDigit = j;
    while (j < n && IsDigit(s[j])) exp += static_cast<char>(s[j++].unicode());
    // Without exponent digits, i stays before the letter, so "2em" scans as 2 with "em" left over.
    if (j > firstExpDigit) {
      ascii += exp;
      i = j;
    }
  }
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Too large (or too small) for a double: the sign of the mantissa and of the exponent
    // tell which.
    const bool negative = !ascii.empty() && ascii[0] == '-';
    const auto e = ascii.find('e');
    // "1e-400" ends up as 0 and "-1e400" as minus infinity.
    const bool tiny = e != std::string::npos && e + 1 < ascii.size() && ascii[e + 1] == '-';
    v = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
  } else if (ec != std::errc()) {
    return r;
  }
  r.value = v;
  r.end = i;
  r.found = true;
  return r;
}

}  // namespace

double NumericValue(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const Scan s = ScanNumber(text, i, u".");
  return s.found ? s.value : 0.0;
}

std::optional<double> ParseNumber(QStringView text, QStringView decimalSeparator) {
  qsizetype b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  if (b == e) return std::nullopt;
  // Only the tail is cut off, so positions still count from the start of the text and can be
  // compared with e: "12 abc" ends at 2, not 6, and is refused, where NumericValue gives 12.
  const Scan s = ScanNumber(text.first(e), b, decimalSeparator);
  if (!s.found || s.end != e) return std::nullopt;
  return s.value;
}

QString RegionalDecimalSeparator() { return QLocale().decimalPoint(); }

std::optional<int32_t> RoundToWhole(double value, int bits) {
  // NaN must go here, as it would pass both range comparisons below and reach the cast.
  if (!std::isfinite(value)) return std::nullopt;
  // 2.5 gives 2 and 3.5 gives 4. The range is checked after rounding, so at 16 bits 32767.4 passes
  // as 32767 while 32767.5 becomes 32768 and is refused.
  const double r = std::nearbyint(value);  // the default rounding mode: halves to even
  // Any `bits` other than 16 means the 32-bit range.
  const double lo = bits == 16 ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
  const double hi = bits == 16 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
  if (r < lo || r > hi) return std::nullopt;
  return static_cast<int32_t>(r);
}

}  // namespace os
