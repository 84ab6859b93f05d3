#include "editing/ToolBoxScript.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#include "editing/EffectTable.h"

ScriptRow ParseScriptLine(const QString& line) {
  ScriptRow row;
  // Fields are counted up to the tenth; the ninth and tenth are read but not used, and text
  // after the tenth comma is dropped.
  int field = 0;
  for (const QChar c : line) {
    if (c == u',') {
      if (++field >= 10) break;
      continue;
    }
    if (field < 8 && row[field].size() < kMaxScriptCell) row[field] += c;
  }
  return row;
}

std::vector<ScriptRow> ParseScript(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  std::vector<ScriptRow> rows;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    QStringView line = QStringView(text).mid(start, end - start);
    if (line.endsWith(u'\r')) line.chop(1);
    rows.push_back(ParseScriptLine(line.toString()));
    start = end + 1;
  }
  return rows;
}

QByteArray ScriptText(const std::vector<ScriptRow>& rows) {
  QByteArray out;
  for (const ScriptRow& row : rows) {
    for (int i = 0; i < 8; ++i) {
      if (i > 0) out += ',';
      out += row[i].toUtf8();
    }
    out += "\r\n";
  }
  return out;
}

ScriptRead ReadScript(const QString& path, std::vector<ScriptRow>& rows, QString& reason) {
  rows.clear();
  reason.clear();
  const QFileInfo info(path);
  // Folders, devices and pipes are no script; reading a pipe could wait for ever.
  if (path.isEmpty() || !info.exists() || !info.isFile()) return ScriptRead::Missing;
  if (info.size() > kMaxScriptBytes) return ScriptRead::TooLarge;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    reason = f.errorString();
    return ScriptRead::Unreadable;
  }
  // Some files tell no size (those of /proc): read no more than a script may hold.
  const QByteArray bytes = f.read(kMaxScriptBytes + 1);
  if (f.error() != QFileDevice::NoError) {
    reason = f.errorString();
    return ScriptRead::Unreadable;
  }
  if (bytes.size() > kMaxScriptBytes) return ScriptRead::TooLarge;
  // Text has no control characters but tabs and line ends; binary data has them everywhere.
  const bool binary = std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
  });
  if (binary) return ScriptRead::NotText;
  if (bytes.count('\n') > kMaxScriptRows) return ScriptRead::TooLong;
  rows = ParseScript(bytes);
  if (static_cast<qsizetype>(rows.size()) > kMaxScriptRows) {
    rows.clear();
    return ScriptRead::TooLong;
  }
  // Some other text file: none of its lines is a row the tool box could run.
  if (!rows.empty() && std::none_of(rows.begin(), rows.end(), [](const ScriptRow& r) { return FindOperation(r[0]); })) {
    rows.clear();
    return ScriptRead::NotScript;
  }
  return ScriptRead::Ok;
}

bool WriteScript(const QString& path, const std::vector<ScriptRow>& rows, QString& reason) {
  QSaveFile f(path);
  const QByteArray bytes = ScriptText(rows);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    reason = f.errorString();
    f.cancelWriting();
    return false;
  }
  return true;
}
