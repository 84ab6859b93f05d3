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

// `text` as one word for a POSIX shell: in single quotes, each single quote as '\''.
QString ShellQuoted(const QString& text) {
  QString q = text;
  q.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + q + u'\'';
}

// The argument of `args` that a shell reads as a command line (the one after -c, where the
// program is a shell, also behind env); -1 when there is none.
qsizetype ShellScriptIndex(const QStringList& args) {
  static const QStringList kShells{QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("dash"),
                                   QStringLiteral("zsh"), QStringLiteral("ksh"),  QStringLiteral("mksh"),
                                   QStringLiteral("ash"), QStringLiteral("posh"), QStringLiteral("yash")};
  qsizetype i = 0;
  if (i < args.size() && QFileInfo(args[i]).fileName() == QStringLiteral("env")) {
    ++i;
    while (i < args.size() && (args[i].startsWith(u'-') || args[i].contains(u'='))) ++i;
  }
  if (i >= args.size() || !kShells.contains(QFileInfo(args[i]).fileName())) return -1;
  for (++i; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QStringLiteral("--") || !(a.startsWith(u'-') || a.startsWith(u'+')) || a.size() < 2) return -1;
    if (a.startsWith(QStringLiteral("--"))) continue;  // --norc and the like
    if (a.mid(1).contains(u'c')) return i + 1 < args.size() ? i + 1 : -1;
  }
  return -1;
}

// A shell command line with its field codes replaced by references to positional parameters
// (numbered from `first`), quoted for where each code stands, so that the values reach the
// command as data however the line quotes the code: "${1}" in the open, ${1} inside double
// quotes, '"${1}"' inside single quotes. `values` gets what each reference stands for.
QString ShellScript(const QString& script, const QString& path, const QString& url, const DesktopApplication& app,
                    int first, QStringList& values) {
  enum { kOpen, kSingle, kDouble } state = kOpen;
  QString out;
  for (qsizetype i = 0; i < script.size(); ++i) {
    const QChar c = script[i];
    if (c == u'%' && i + 1 < script.size()) {
      const QChar code = script[++i];
      QString value;
      if (code == u'%') {
        out += u'%';
        continue;
      }
      if (code == u'f' || code == u'F') value = path;
      else if (code == u'u' || code == u'U') value = url;
      else if (code == u'c') value = app.name;
      else if (code == u'k') value = app.path;
      else continue;  // other and deprecated codes drop out
      const QString ref = QStringLiteral("${%1}").arg(first + values.size());
      values << value;
      out += state == kOpen ? u'"' + ref + u'"' : state == kDouble ? ref : QStringLiteral("'\"") + ref + QStringLiteral("\"'");
      continue;
    }
    out += c;
    if (state == kSingle) {
      if (c == u'\'') state = kOpen;
    } else if (c == u'\\' && i + 1 < script.size()) {
      out += script[++i];
    } else if (c == u'"') {
      state = state == kDouble ? kOpen : kDouble;
    } else if (c == u'\'' && state == kOpen) {
      state = kSingle;
    }
  }
  return out;
}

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
  QStringList args = CommandFor(app, file);
  if (args.isEmpty()) return;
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

QStringList CommandFor(const DesktopApplication& app, const QString& file) {
  QList<ExecArgument> tokens;
  if (!SplitExec(app.exec, tokens) || tokens.isEmpty()) return {};
  const QString path = QFileInfo(file).absoluteFilePath();
  const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  QStringList words;
  for (const ExecArgument& t : tokens) words << Joined(t);
  // A shell's command line is read again by the shell: the codes in it become references to
  // parameters that follow it, and the values go there, out of the shell's reading.
  const qsizetype script = ShellScriptIndex(words);
  QStringList out;
  qsizetype scriptAt = -1;
  for (const ExecArgument& t : tokens) {
    const QString whole = Joined(t);
    if (script >= 0 && &t == &tokens[script]) {
      scriptAt = out.size();
      out << whole;
      continue;
    }
    if (whole == QStringLiteral("%f") || whole == QStringLiteral("%F")) {
      out << path;
      continue;
    }
    if (whole == QStringLiteral("%u") || whole == QStringLiteral("%U")) {
      out << url;
      continue;
    }
    if (whole == QStringLiteral("%i")) {
      if (!app.icon.isEmpty()) out << QStringLiteral("--icon") << app.icon;
      continue;
    }
    // Codes inside an argument. A file name written inside double quotes goes in quoted for a
    // shell, as the desktop's own launchers do: an entry like  sh -c "player %f"  hands the
    // shell one word, whatever the name holds ($(...), `...`, quotes, blanks).
    QString arg;
    for (const ExecPiece& piece : t) {
      const QString& p = piece.text;
      const auto file = [&](const QString& v) { return piece.quoted ? ShellQuoted(v) : v; };
      for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] != u'%' || i + 1 >= p.size()) {
          arg += p[i];
          continue;
        }
        const QChar c = p[++i];
        if (c == u'%') arg += u'%';
        else if (c == u'f' || c == u'F') arg += file(path);
        else if (c == u'u' || c == u'U') arg += file(url);
        else if (c == u'c') arg += app.name;
        else if (c == u'k') arg += app.path;
        // other and deprecated codes drop out
      }
    }
    out << arg;
  }
  if (scriptAt >= 0) {
    // sh -c LINE [NAME [ARG...]]: NAME is $0, the ARGs $1 on; the values follow the last.
    const qsizetype after = out.size() - scriptAt - 1;
    QStringList values;
    out[scriptAt] = ShellScript(out[scriptAt], path, url, app, after == 0 ? 1 : static_cast<int>(after), values);
    if (!values.isEmpty() && after == 0) out << QFileInfo(out.first()).fileName();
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
