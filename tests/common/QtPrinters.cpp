#include "tests/common/QtPrinters.h"

#include <cstdio>

namespace {

// Bytes between quotes; quotes, backslashes and control characters escaped as in C. Bytes of
// 0x80 and up are written as they are when `text` (UTF-8), else escaped too.
void Quote(const QByteArray& bytes, bool text, std::ostream* os) {
  *os << '"';
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') *os << '\\' << c;
    else if (c == '\n') *os << "\\n";
    else if (c == '\t') *os << "\\t";
    else if (u < 0x20 || u == 0x7f || (u >= 0x80 && !text)) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      *os << hex;
    } else {
      *os << c;
    }
  }
  *os << '"';
}

}  // namespace

void PrintTo(const QString& s, std::ostream* os) { Quote(s.toUtf8(), true, os); }

void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    *os << (i ? ", " : " ");
    PrintTo(list[i], os);
  }
  *os << (list.isEmpty() ? "}" : " }");
}

void PrintTo(const QByteArray& bytes, std::ostream* os) {
  // Text when the bytes are valid UTF-8, which a round trip keeps as they were.
  Quote(bytes, QString::fromUtf8(bytes).toUtf8() == bytes, os);
}
