#include "platform/os/OpenWith.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/os/MsgBox.h"
#include "platform/os/Shell.h"

namespace os {
namespace {

OpenWithResponder& Responder() {
  static OpenWithResponder responder;
  return responder;
}

// Escapes of a desktop entry's string values: \s \n \t \r \\.
QString Unescape(const QString& v) {
  QString out;
  out.reserve(v.size());
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == u'\\' && i + 1 < v.size()) {
      const QChar c = v[++i];
      if (c == u's') out += u' ';
      else if (c == u'n') out += u'\n';
      else if (c == u't') out += u'\t';
      else if (c == u'r') out += u'\r';
      else if (c == u'\\') out += u'\\';
      else {
        out += u'\\';
        out += c;
      }
    } else {
      out += v[i];
    }
  }
  return out;
}

// One argument of a command template, in the pieces that stood inside double quotes and
// those that stood outside.
struct ExecPiece {
  QString text;
  bool quoted = false;
};
using ExecArgument = QList<ExecPiece>;

// The command template split into arguments: blanks separate, double quotes group, and inside
// quotes a backslash takes the next character literally. False on an unclosed quote.
bool SplitExec(const QString& exec, QList<ExecArgument>& args) {
  args.clear();
  ExecArgument cur;
  auto add = [&cur](QChar c, bool quoted) {
    if (cur.isEmpty() || cur.last().quoted != quoted) cur.append(ExecPiece{QString(), quoted});
    cur.last().text += c;
  };
  bool inQuotes = false, have = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == u'\\' && i + 1 < exec.size()) {
        add(exec[++i], true);
      } else if (c == u'"') {
        inQuotes = false;
      } else {
        add(c, true);
      }
    } else if (c == u'"') {
      inQuotes = true;
      have = true;
    } else if (c == u' ' || c == u'\t') {
      if (have) args << cur;
      cur.clear();
      have = false;
    } else {
      add(c, false);
      have = true;
    }
  }
  if (inQuotes) return false;
  if (have) args << cur;
  return true;
}

QString Joined(const ExecArgument& a) {
  QString s;
  for (const ExecPiece& p : a) s += p.text;
  return s;
}

// What a command does with the words that follow its program: a shell that reads one of them
// as commands, a program that takes them as they are, or a shape that is not understood (a
// file name could end up read as commands, so the command does not run).
struct Launch {
  enum Kind { kPlain, kShellScript, kRefused } kind = kPlain;
  qsizetype shell = -1;   // kShellScript: the shell's program
  qsizetype script = -1;  // kShellScript: the word the shell reads as commands
  QString why;            // kRefused
};

Launch Refused(const QString& why) { return Launch{Launch::kRefused, -1, -1, why}; }

bool IsShell(const QString& word) {
  static const QStringList kShells{QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("dash"),
                                   QStringLiteral("zsh"), QStringLiteral("ksh"),  QStringLiteral("mksh"),
                                   QStringLiteral("ash"), QStringLiteral("posh"), QStringLiteral("yash")};
  return kShells.contains(QFileInfo(word).fileName());
}

// Programs that start the command that follows their options, and those options.
struct Wrapper {
  QString name;
  QString flags;         // short options without an argument
  QString withArgument;  // short options that take one
  QStringList longFlags, longWithArgument;
  int operands = 0;          // words between the options and the command (timeout's duration)
  bool assignments = false;  // NAME=VALUE words before the command (env)
  bool numeric = false;      // -N as an option (nice's old form)
};

const Wrapper* WrapperNamed(const QString& word) {
  using S = QStringList;
  static const std::vector<Wrapper> kWrappers{
      {"env", "i0v", "uC", S{"--ignore-environment", "--null", "--debug"}, S{"--unset", "--chdir"}, 0, true},
      {"nice", "", "n", S{}, S{"--adjustment"}, 0, false, true},
      {"setsid", "cfw", "", S{"--ctty", "--fork", "--wait"}, S{}},
      {"nohup", "", "", S{}, S{}},
      {"ionice", "t", "cn", S{"--ignore"}, S{"--class", "--classdata"}},
      {"stdbuf", "", "ioe", S{}, S{"--input", "--output", "--error"}},
      {"timeout", "v", "sk", S{"--preserve-status", "--foreground", "--verbose"}, S{"--signal", "--kill-after"}, 1},
      {"exec", "cl", "a", S{}, S{}},  // the shells' own
      {"command", "p", "", S{}, S{}},
  };
  const QString name = QFileInfo(word).fileName();
  for (const Wrapper& w : kWrappers)
    if (w.name == name) return &w;
  return nullptr;
}

// Programs known to read their arguments as commands of a shell of their own.
bool RunsTextAsCommands(const QString& word) {
  static const QStringList kReaders{QStringLiteral("eval"),   QStringLiteral("su"),     QStringLiteral("runuser"),
                                    QStringLiteral("ssh"),    QStringLiteral("script"), QStringLiteral("watch"),
                                    QStringLiteral("trap")};
  return kReaders.contains(QFileInfo(word).fileName());
}

bool IsAssignment(const QString& word) {
  const qsizetype eq = word.indexOf(u'=');
  if (eq <= 0 || !(word[0].isLetter() || word[0] == u'_')) return false;
  for (qsizetype i = 1; i < eq; ++i)
    if (!(word[i].isLetterOrNumber() || word[i] == u'_')) return false;
  return true;
}

// The options of the shell `words[shell]`: the word it reads as commands after -c, else none
// (it reads a script file, whose arguments are data).
Launch ExamineShell(const QStringList& words, qsizetype shell) {
  qsizetype i = shell + 1;
  static const QStringList kLongFlags{"--norc",    "--noprofile", "--login",    "--posix",
                                      "--restricted", "--verbose",  "--noediting", "--debugger"};
  static const QStringList kLongWithArgument{"--rcfile", "--init-file"};
  bool commands = false, input = false;  // -c, -s
  while (i < words.size()) {
    const QString& a = words[i];
    if (a == QStringLiteral("--") || a == QStringLiteral("-")) {
      ++i;
      break;
    }
    if (a.startsWith(QStringLiteral("--"))) {
      const QString name = a.section(u'=', 0, 0);
      if (kLongFlags.contains(a)) ++i;
      else if (kLongWithArgument.contains(name)) i += a.contains(u'=') ? 1 : 2;
      else return Refused(QStringLiteral("the shell's option %1 is not known").arg(a));
      continue;
    }
    if ((a.startsWith(u'-') || a.startsWith(u'+')) && a.size() > 1) {
      qsizetype taken = 0;  // -o and -O name an option in the next word, each
      for (qsizetype j = 1; j < a.size(); ++j) {
        if (a[j] == u'c') commands = true;
        else if (a[j] == u's') input = true;
        else if (a[j] == u'o' || a[j] == u'O') ++taken;
        else if (!a[j].isLetter()) return Refused(QStringLiteral("the shell's option %1 is not known").arg(a));
      }
      i += 1 + taken;
      continue;
    }
    break;
  }
  if (!commands && (input || i >= words.size()))
    return Refused(QStringLiteral("the shell reads its commands from its input"));
  if (!commands) return Launch{};
  if (i >= words.size()) return Refused(QStringLiteral("the shell is given -c without commands"));
  return Launch{Launch::kShellScript, shell, i, {}};
}

// How the command made of `words` (as its program receives them) from `i` on hands them on:
// through wrapper programs and their options to the program they start.
Launch Examine(const QStringList& words, qsizetype i) {
  while (i < words.size()) {
    const Wrapper* w = WrapperNamed(words[i]);
    if (!w) break;
    const QString wrapper = words[i++];
    bool options = true;
    int operands = w->operands;
    while (i < words.size()) {
      const QString& a = words[i];
      if (options && a == QStringLiteral("--")) {
        options = false;
        ++i;
      } else if (options && a.startsWith(QStringLiteral("--"))) {
        const QString name = a.section(u'=', 0, 0);
        if (w->longFlags.contains(a)) ++i;
        else if (w->longWithArgument.contains(name)) i += a.contains(u'=') ? 1 : 2;
        else return Refused(QStringLiteral("the option %1 of %2 is not known").arg(a, wrapper));
      } else if (options && a.startsWith(u'-') && a.size() > 1) {
        bool numeric = w->numeric;
        for (qsizetype j = 1; j < a.size(); ++j) numeric = numeric && a[j].isDigit();
        qsizetype step = 1;
        for (qsizetype j = 1; !numeric && j < a.size(); ++j) {
          if (w->flags.contains(a[j])) continue;
          if (!w->withArgument.contains(a[j]))
            return Refused(QStringLiteral("the option %1 of %2 is not known").arg(a, wrapper));
          if (j + 1 == a.size()) step = 2;  // the argument is the next word
          break;
        }
        i += step;
      } else if (w->assignments && IsAssignment(a)) {
        ++i;
      } else if (operands > 0) {
        --operands;
        ++i;
      } else {
        break;
      }
    }
  }
  if (i >= words.size()) return Refused(QStringLiteral("no program follows the options"));
  if (IsShell(words[i])) return ExamineShell(words, i);
  if (RunsTextAsCommands(words[i]))
    return Refused(QStringLiteral("%1 reads its arguments as commands").arg(words[i]));
  for (qsizetype j = i + 1; j < words.size(); ++j)
    if (IsShell(words[j]))
      return Refused(QStringLiteral("the shell %1 stands behind %2, whose options are not known").arg(words[j], words[i]));
  return Launch{};
}

// What the field codes stand for.
struct FieldValues {
  QString path, url;
  const DesktopApplication* app = nullptr;
  // The value of code `c`; false for a code that drops out (other and deprecated codes).
  bool Of(QChar c, QString* value) const {
    if (c == u'f' || c == u'F') *value = path;
    else if (c == u'u' || c == u'U') *value = url;
    else if (c == u'c') *value = app->name;
    else if (c == u'k') *value = app->path;
    else return false;
    return true;
  }
};

bool IsFileCode(QChar c) { return c == u'f' || c == u'F' || c == u'u' || c == u'U'; }

// `text` as one word for a POSIX shell: in single quotes, each single quote as '\''.
QString ShellQuoted(const QString& text) {
  QString q = text;
  q.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + q + u'\'';
}

// A shell command line with its field codes replaced by references to positional parameters
// (numbered from `first`; `values` gets what each stands for), so that the values reach the
// commands as data however the line quotes the codes: "${1}" in the open, ${1} inside double
// quotes, '"${1}"' inside single quotes. A shell started by the line (through wrappers and
// options, as at the top) gets its own command line treated the same way, and the values as
// its own parameters after its other arguments. Null, with `why`, where a code stands in a
// place whose reading is not understood (a command substitution, an expansion, a
// here-document, the arguments of a command that reads them as commands).
class ShellScript {
 public:
  ShellScript(const QString& text, const FieldValues& fields, int first)
      : text_(text), fields_(fields), first_(first) {}

  bool Rewrite(QString* out, QStringList* values, QString* why) {
    if (!Lex()) {
      *why = why_;
      return false;
    }
    std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    QString result;
    qsizetype at = 0;
    for (const Edit& e : edits_) {
      result += text_.mid(at, e.begin - at) + e.text;
      at = e.end;
    }
    *out = result + text_.mid(at);
    *values = values_;
    return true;
  }

 private:
  enum Quote { kOpen, kSingle, kDouble };
  struct Code {
    qsizetype at;
    QChar code;
    Quote quote;
  };
  struct Word {
    qsizetype begin = 0, end = 0;
    QString value;         // as the command receives it; codes stay in it as written
    bool literal = true;   // nothing in it is expanded by this shell
    QList<Code> codes;
  };
  struct Edit {
    qsizetype begin, end;
    QString text;
  };

  bool Fail(const QString& why) {
    why_ = why;
    return false;
  }
  bool HasFileCode(qsizetype from, qsizetype to) const {
    for (qsizetype i = text_.indexOf(u'%', from); i >= 0 && i + 1 < to; i = text_.indexOf(u'%', i + 2))
      if (IsFileCode(text_[i + 1])) return true;
    return false;
  }
  static bool HasFileCode(const Word& w) {
    return std::any_of(w.codes.begin(), w.codes.end(), [](const Code& c) { return IsFileCode(c.code); });
  }
  // The end of the expansion $(...), $((...)), ${...}, $'...' or `...` that starts at `i`.
  qsizetype ExpansionEnd(qsizetype i) const {
    const qsizetype n = text_.size();
    if (text_[i] == u'`') {
      for (qsizetype j = i + 1; j < n; ++j) {
        if (text_[j] == u'\\') ++j;
        else if (text_[j] == u'`') return j + 1;
      }
      return n;
    }
    const QChar kind = text_[i + 1];
    if (kind == u'\'') {
      for (qsizetype j = i + 2; j < n; ++j) {
        if (text_[j] == u'\\') ++j;
        else if (text_[j] == u'\'') return j + 1;
      }
      return n;
    }
    const QChar open = kind, close = kind == u'(' ? u')' : u'}';
    int depth = 0;
    for (qsizetype j = i + 1; j < n; ++j) {
      const QChar c = text_[j];
      if (c == u'\\') {
        ++j;
      } else if (c == u'\'' && open == u'(') {
        const qsizetype quoteEnd = text_.indexOf(u'\'', j + 1);
        if (quoteEnd < 0) return n;
        j = quoteEnd;
      } else if (c == open) {
        ++depth;
      } else if (c == close && --depth == 0) {
        return j + 1;
      }
    }
    return n;
  }
  QString Reference(Quote quote) {
    const QString ref = QStringLiteral("${%1}").arg(first_ + values_.size());
    return quote == kOpen ? u'"' + ref + u'"' : quote == kDouble ? ref : QStringLiteral("'\"") + ref + QStringLiteral("\"'");
  }
  // The codes of a word that this shell hands on as data.
  void Replace(const Word& w) {
    for (const Code& c : w.codes) {
      QString value;
      if (c.code == u'%') {
        edits_.push_back({c.at, c.at + 2, QStringLiteral("%")});
      } else if (!fields_.Of(c.code, &value)) {
        edits_.push_back({c.at, c.at + 2, QString()});
      } else {
        edits_.push_back({c.at, c.at + 2, Reference(c.quote)});
        values_ << value;
      }
    }
  }
  bool EndCommand() {
    std::vector<Word> words;
    words.swap(words_);
    qsizetype k = 0;
    static const QStringList kReserved{"!", "{", "}", "if", "then", "else", "elif", "fi", "do", "done", "while", "until", "time"};
    while (k < static_cast<qsizetype>(words.size()) &&
           (IsAssignment(words[static_cast<size_t>(k)].value) || kReserved.contains(words[static_cast<size_t>(k)].value)))
      ++k;
    // The values reach this shell's variables, so a command that reads text as commands may
    // get them through one even where no code stands in it: a shell (one whose commands are
    // built by expansions, or read from its input) or a program that reads its arguments so.
    bool codes = false, readsText = false;
    QStringList values;
    for (const Word& w : words) {
      values << w.value;
      codes = codes || HasFileCode(w);
      if (values.size() > k) readsText = readsText || IsShell(w.value) || RunsTextAsCommands(w.value);
    }
    const Launch launch = k < values.size() ? Examine(values, k) : Launch{};
    if ((codes || readsText) && launch.kind == Launch::kRefused) return Fail(launch.why);
    if (launch.kind == Launch::kShellScript && !words[static_cast<size_t>(launch.script)].literal)
      return Fail(QStringLiteral("the commands of an inner shell are built by expansions"));
    for (qsizetype i = 0; i < static_cast<qsizetype>(words.size()); ++i) {
      const Word& w = words[static_cast<size_t>(i)];
      if (i != launch.script || !HasFileCode(w)) {
        Replace(w);
        continue;
      }
      // sh -c LINE [NAME [ARG...]]: NAME is $0, the ARGs $1 on; the values follow the last.
      const qsizetype after = static_cast<qsizetype>(words.size()) - i - 1;
      ShellScript inner(w.value, fields_, after == 0 ? 1 : static_cast<int>(after));
      QString innerText;
      QStringList innerValues;
      if (!inner.Rewrite(&innerText, &innerValues, &why_)) return false;
      edits_.push_back({w.begin, w.end, ShellQuoted(innerText)});
      QString appended = after == 0 && !innerValues.isEmpty() ? QStringLiteral(" sh") : QString();
      for (const QString& v : innerValues) {
        appended += u' ' + Reference(kOpen);
        values_ << v;
      }
      if (!appended.isEmpty()) edits_.push_back({words.back().end, words.back().end, appended});
    }
    return true;
  }

  bool Lex() {
    const qsizetype n = text_.size();
    Quote quote = kOpen;
    Word word;
    bool inWord = false, target = false;  // target: the word is a redirection's file
    const auto start = [&](qsizetype i) {
      if (!inWord) word = Word{i, i, {}, true, {}};
      inWord = true;
    };
    const auto end = [&](qsizetype i) {
      if (!inWord) return;
      word.end = i;
      if (target) Replace(word);  // a file the shell opens: data
      else words_.push_back(word);
      inWord = target = false;
    };
    for (qsizetype i = 0; i < n;) {
      const QChar c = text_[i];
      const QChar next = i + 1 < n ? text_[i + 1] : QChar();
      if (c == u'%' && i + 1 < n) {
        start(i);
        word.codes.push_back({i, next, quote});
        word.value += c;
        word.value += next;
        i += 2;
        continue;
      }
      if (quote == kSingle) {
        if (c == u'\'') quote = kOpen;
        else word.value += c;
        ++i;
        continue;
      }
      if (c == u'`' || (c == u'$' && (next == u'(' || next == u'{' || (next == u'\'' && quote == kOpen)))) {
        start(i);
        const qsizetype stop = ExpansionEnd(i);
        for (qsizetype j = text_.indexOf(u'%', i); j >= 0 && j + 1 < stop; j = text_.indexOf(u'%', j + 2)) {
          if (text_[j + 1] != u'%') return Fail(QStringLiteral("the file name would stand inside an expansion"));
          edits_.push_back({j, j + 2, QStringLiteral("%")});
        }
        word.literal = false;
        word.value += text_.mid(i, stop - i);
        i = stop;
        continue;
      }
      if (c == u'$' && (next.isLetterOrNumber() || QStringLiteral("_@*#?$!-").contains(next) ||
                        (next == u'"' && quote == kOpen))) {
        start(i);
        word.literal = false;
        word.value += c;
        ++i;
        continue;
      }
      if (quote == kDouble) {
        if (c == u'"') {
          quote = kOpen;
        } else if (c == u'\\' && QStringLiteral("$`\"\\\n").contains(next)) {
          if (next != u'\n') word.value += next;
          ++i;
        } else {
          word.value += c;
        }
        ++i;
        continue;
      }
      if (c == u' ' || c == u'\t') {
        end(i);
        ++i;
      } else if (c == u'#' && !inWord) {
        while (i < n && text_[i] != u'\n') ++i;
      } else if (c == u'<' || c == u'>' || (c == u'&' && next == u'>')) {
        // A number just before the operator is the redirected descriptor (2>file), no argument.
        const QString before = inWord ? text_.mid(word.begin, i - word.begin) : QString();
        bool number = !before.isEmpty();
        for (const QChar d : before) number = number && d.isDigit();
        if (number) inWord = false;
        else end(i);
        if (c == u'<' && next == u'<' && (i + 2 >= n || text_[i + 2] != u'<') && HasFileCode(i, n))
          return Fail(QStringLiteral("the file name would stand in a here-document"));
        ++i;
        while (i < n && QStringLiteral("<>&|").contains(text_[i])) ++i;
        target = true;
      } else if (QStringLiteral(";&|()\n").contains(c)) {
        end(i);
        if (!EndCommand()) return false;
        ++i;
      } else if (c == u'\'') {
        start(i);
        quote = kSingle;
        ++i;
      } else if (c == u'"') {
        start(i);
        quote = kDouble;
        ++i;
      } else if (c == u'\\') {
        start(i);
        if (next != u'\n' && i + 1 < n) word.value += next;
        i += 2;
      } else {
        start(i);
        if ((QStringLiteral("*?[").contains(c)) || (c == u'~' && word.value.isEmpty())) word.literal = false;
        word.value += c;
        ++i;
      }
    }
    if (quote != kOpen) return Fail(QStringLiteral("a quote of the shell's commands is not closed"));
    end(n);
    return EndCommand();
  }

  const QString text_;
  const FieldValues& fields_;
  const int first_;
  std::vector<Word> words_;
  std::vector<Edit> edits_;
  QStringList values_;
  QString why_;
};

bool TakesFiles(const QString& exec) {
  for (const char* code : {"%f", "%F", "%u", "%U"})
    if (exec.contains(QLatin1String(code))) return true;
  return false;
}

bool ProgramFound(const QString& program) {
  if (program.isEmpty()) return false;
  if (program.contains(u'/')) return QFileInfo(program).isExecutable();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// Reads the [Desktop Entry] group of a desktop entry file.
bool ReadEntry(const QString& path, const QString& id, DesktopApplication& app) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  const QString lang = QLocale().name();           // "de_DE"
  const QString langShort = lang.section(u'_', 0, 0);  // "de"
  QString name, nameLang, nameShort, type, tryExec;
  bool inGroup = false, hidden = false, terminal = false;
  app = DesktopApplication{};
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      inGroup = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QStringLiteral("Type")) type = value;
    else if (key == QStringLiteral("Name")) name = Unescape(value);
    else if (key == QStringLiteral("Name[") + lang + u']') nameLang = Unescape(value);
    else if (key == QStringLiteral("Name[") + langShort + u']') nameShort = Unescape(value);
    else if (key == QStringLiteral("Exec")) app.exec = Unescape(value);
    else if (key == QStringLiteral("TryExec")) tryExec = Unescape(value);
    else if (key == QStringLiteral("Icon")) app.icon = Unescape(value);
    else if (key == QStringLiteral("MimeType")) app.mimeTypes = value.split(u';', Qt::SkipEmptyParts);
    else if (key == QStringLiteral("NoDisplay") || key == QStringLiteral("Hidden")) hidden = hidden || value == QStringLiteral("true");
    else if (key == QStringLiteral("Terminal")) terminal = value == QStringLiteral("true");
  }
  if (type != QStringLiteral("Application") || hidden || terminal || name.isEmpty()) return false;
  if (!TakesFiles(app.exec)) return false;
  if (!tryExec.isEmpty() && !ProgramFound(tryExec)) return false;
  QList<ExecArgument> args;
  if (!SplitExec(app.exec, args) || args.isEmpty() || !ProgramFound(Joined(args.first()))) return false;
  app.id = id;
  app.path = path;
  app.name = !nameLang.isEmpty() ? nameLang : (!nameShort.isEmpty() ? nameShort : name);
  return true;
}

void StartChosen(const DesktopApplication& app, const QString& file) {
  QString refusal;
  QStringList args = CommandFor(app, file, &refusal);
  if (args.isEmpty()) {
    if (!refusal.isEmpty()) MsgBox(refusal, vbOKOnly | vbExclamation);
    return;
  }
  const QString program = args.takeFirst();
  StartDetached(program, args, QFileInfo(file).absolutePath());
}

}  // namespace

void SetOpenWithResponder(OpenWithResponder responder) { Responder() = std::move(responder); }

std::vector<DesktopApplication> DesktopApplications() {
  std::vector<DesktopApplication> apps;
  QSet<QString> seen;  // an id found first hides the same id further down
  for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
    QDirIterator it(base, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& path : files) {
      const QString id = QDir(base).relativeFilePath(path).replace(u'/', u'-');
      if (seen.contains(id)) continue;
      seen.insert(id);
      DesktopApplication app;
      if (ReadEntry(path, id, app)) apps.push_back(app);
    }
  }
  return apps;
}

std::vector<DesktopApplication> ApplicationsFor(const QString& file, int* registeredCount) {
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(file);
  QStringList types;
  if (mime.isValid()) types = QStringList{mime.name()} + mime.aliases() + mime.allAncestors();
  std::vector<DesktopApplication> registered, others;
  for (DesktopApplication& app : DesktopApplications()) {
    const bool match = std::any_of(app.mimeTypes.begin(), app.mimeTypes.end(),
                                   [&](const QString& t) { return types.contains(t); });
    (match ? registered : others).push_back(std::move(app));
  }
  const auto byName = [](const DesktopApplication& a, const DesktopApplication& b) {
    return QString::localeAwareCompare(a.name, b.name) < 0;
  };
  std::stable_sort(registered.begin(), registered.end(), byName);
  std::stable_sort(others.begin(), others.end(), byName);
  if (registeredCount) *registeredCount = static_cast<int>(registered.size());
  registered.insert(registered.end(), others.begin(), others.end());
  return registered;
}

QStringList CommandFor(const DesktopApplication& app, const QString& file, QString* refusal) {
  QList<ExecArgument> tokens;
  if (!SplitExec(app.exec, tokens) || tokens.isEmpty()) return {};
  FieldValues fields;
  fields.path = QFileInfo(file).absoluteFilePath();
  fields.url = QUrl::fromLocalFile(fields.path).toString(QUrl::FullyEncoded);
  fields.app = &app;
  const auto refuse = [&](const QString& why) {
    if (refusal)
      *refusal = QStringLiteral("\"%1\" was not started: its command could run the file's name as a "
                                "command (%2).\nCommand: %3\nEntry: %4")
                     .arg(app.name, why, app.exec, app.path);
    return QStringList();
  };
  QStringList words;
  for (const ExecArgument& t : tokens) words << Joined(t);
  // A shell's command line is read again by the shell: the codes in it become references to
  // parameters that follow it, and the values go there, out of the shell's reading. Elsewhere
  // a value goes in as it is, as part of an argument that no shell reads.
  const Launch launch = Examine(words, 0);
  if (launch.kind == Launch::kRefused) return refuse(launch.why);
  QStringList out;
  qsizetype scriptAt = -1;
  for (qsizetype k = 0; k < tokens.size(); ++k) {
    const ExecArgument& t = tokens[k];
    const QString& whole = words[k];
    if (k == launch.script) {
      scriptAt = out.size();
      out << whole;
      continue;
    }
    if (whole == QStringLiteral("%f") || whole == QStringLiteral("%F")) {
      out << fields.path;
      continue;
    }
    if (whole == QStringLiteral("%u") || whole == QStringLiteral("%U")) {
      out << fields.url;
      continue;
    }
    if (whole == QStringLiteral("%i")) {
      if (!app.icon.isEmpty()) out << QStringLiteral("--icon") << app.icon;
      continue;
    }
    QString arg;
    for (const ExecPiece& piece : t) {
      const QString& p = piece.text;
      for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] != u'%' || i + 1 >= p.size()) {
          arg += p[i];
          continue;
        }
        const QChar c = p[++i];
        QString value;
        // Codes inside a quoted argument are undefined for desktop entries; such an argument
        // is usually text for an interpreter, where a name would be read as code.
        if (piece.quoted && IsFileCode(c)) return refuse(QStringLiteral("the file name stands inside a quoted argument"));
        if (c == u'%') arg += u'%';
        else if (fields.Of(c, &value)) arg += value;
      }
    }
    out << arg;
  }
  if (scriptAt >= 0) {
    // sh -c LINE [NAME [ARG...]]: NAME is $0, the ARGs $1 on; the values follow the last.
    const qsizetype after = out.size() - scriptAt - 1;
    QStringList values;
    QString why;
    ShellScript script(out[scriptAt], fields, after == 0 ? 1 : static_cast<int>(after));
    if (!script.Rewrite(&out[scriptAt], &values, &why)) return refuse(why);
    if (!values.isEmpty() && after == 0) out << QFileInfo(words[launch.shell]).fileName();
    out << values;
  }
  if (out.isEmpty() || out.first().isEmpty()) return {};
  return out;
}

void ShowOpenWithChooser(const QString& file) {
  const std::vector<DesktopApplication> apps = ApplicationsFor(file);
  if (Responder()) {
    QStringList names;
    for (const auto& a : apps) names << a.name;
    const int chosen = Responder()(file, names);
    if (chosen >= 0 && chosen < static_cast<int>(apps.size())) StartChosen(apps[static_cast<size_t>(chosen)], file);
    return;
  }

  // A window of its own, like the desktop's chooser; nothing waits for it. Asked from a modal
  // dialog it is modal itself, above that dialog: otherwise the dialog would block its input.
  QWidget* modal = QApplication::activeModalWidget();
  auto* dialog = new QDialog(modal);
  if (modal) dialog->setWindowModality(Qt::ApplicationModal);
  // Of no window of the program's, it still shows the program's icon in its title bar.
  else if (const QWidget* main = MainWindow()) dialog->setWindowIcon(main->windowIcon());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("Open With"));
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(new QLabel(QStringLiteral("Choose the program to open \"%1\" with:")
                                   .arg(QFileInfo(file).fileName()),
                               dialog));
  auto* list = new QListWidget(dialog);
  for (size_t i = 0; i < apps.size(); ++i) {
    const QIcon icon = QFileInfo(apps[i].icon).isAbsolute() ? QIcon(apps[i].icon) : QIcon::fromTheme(apps[i].icon);
    auto* item = new QListWidgetItem(icon, apps[i].name, list);
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  if (!apps.empty()) list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setEnabled(!apps.empty());
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  const auto accept = [dialog, list, apps, file] {
    if (QListWidgetItem* item = list->currentItem())
      StartChosen(apps[static_cast<size_t>(item->data(Qt::UserRole).toInt())], file);
    dialog->accept();
  };
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, accept);
  QObject::connect(list, &QListWidget::itemActivated, dialog, accept);
  dialog->resize(360, 420);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace os
