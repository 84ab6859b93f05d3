#pragma once
// Tool box scripts (".snvs"): one line per queued row, the row's eight cells (name, type,
// parameters 1 to 6) joined by ",", no quoting, lines ended by CR LF. The reader takes LF-only
// lines too, splits at every "," (missing fields are empty, fields after the eighth are not
// used) and turns every line, an empty one included, into a row. A script is small text: what
// one file may add is capped, and anything that is not such text is refused with a reason.

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

using ScriptRow = std::array<QString, 8>;

// Limits of what one script may add to the queue.
inline constexpr qint64 kMaxScriptBytes = 1024 * 1024;
inline constexpr int kMaxScriptRows = 10000;
inline constexpr int kMaxScriptCell = 255;  // characters kept of one cell

// One line as a row.
ScriptRow ParseScriptLine(const QString& line);

// The file's text as rows: UTF-8 where the bytes are valid UTF-8, else one byte a character.
std::vector<ScriptRow> ParseScript(const QByteArray& bytes);

// The rows as the file's bytes.
QByteArray ScriptText(const std::vector<ScriptRow>& rows);

enum class ScriptRead {
  Ok,
  Missing,     // no such file (or not a plain file): the command ends without a word
  Unreadable,  // cannot be opened or read; `reason` says why
  TooLarge,    // more bytes than a script may have
  TooLong,     // more rows than a script may have
  NotText,     // binary data
  NotScript    // text, but no line names an operation the tool box runs
};

ScriptRead ReadScript(const QString& path, std::vector<ScriptRow>& rows, QString& reason);

// Writes the rows to a temporary file beside `path` and renames it over `path`: a failed save
// leaves any old file as it was. False with `reason` on failure.
bool WriteScript(const QString& path, const std::vector<ScriptRow>& rows, QString& reason);
