/*
 * Starts programs, opens files through the desktop and reads the X11 window manager's client list.
 * Opening sorts its target into URL, native program or other file and, like the other starting
 * routines, ends in Start, which a test's function can replace. File types are looked up by
 * xdg-mime on a pool thread; the answers lie in a mutex-guarded cache that the waiting and the
 * non-waiting look-up share. Window routines work over short-lived X11 connections and find no
 * windows when none can be made.
 */
#include "platform/os/Shell.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace os {
namespace {

ProgramStarter& Starter() {
  static ProgramStarter starter;
  return starter;
}

// Consulted on the caller's thread only; the background task goes straight to xdg-mime.
AssociationQuery& Query() {
  static AssociationQuery query;
  return query;
}

// Callers read a result of 0 or more as started, so a replacement starter must report failure with
// a negative number.
int64_t Start(const QString& program, const QStringList& args, const QString& dir) {
  if (Starter()) return Starter()(program, args, dir);
  qint64 pid = 0;
  if (!QProcess::startDetached(program, args, dir, &pid)) return -1;
  return pid;
}

// Blocks for up to 5 s for the start and 10 s for the answer, so it belongs on a pool thread. A
// failure gives an empty string, and AskForTypes then goes on to the next type.
QString AskXdgMime(const QString& mimeType) {
  QProcess p;
  p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  if (!p.waitForStarted(5000)) return QString();
  if (!p.waitForFinished(10000)) {
    p.kill();
    // Collects the killed child; destroying a QProcess that still runs would warn and wait there
    // instead.
    p.waitForFinished(1000);
    return QString();
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
  return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

// The desktop's answers, by MIME type: xdg-mime takes from a second to many under load, so
// each type is asked once, off the user-interface thread, and the answer kept.
struct Associations {
  std::mutex mutex;
  QHash<QString, QString> answers;
  // Types with a question under way, so that repeated calls do not start a second xdg-mime for the
  // same type.
  QSet<QString> asking;
};

Associations& Cache() {
  static Associations cache;
  return cache;
}

// The first type with a program wins: for text/x-python, then text/plain, a program known only for
// text/plain is still found.
QString AskForTypes(const QStringList& types) {
  for (const QString& t : types) {
    const QString app = AskXdgMime(t);
    if (!app.isEmpty()) return app;
  }
  return QString();
}

// The MIME type of the file and its ancestors, most specific first; empty when unknown.
QStringList TypesOf(const QString& file) {
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(file);
  if (!mime.isValid()) return {};
  return QStringList{mime.name()} + mime.allAncestors();
}

// The kept answer for the types; false when there is none yet, after starting the question
// in the background unless it is already being asked.
bool CachedAnswer(const QStringList& types, QString* answer) {
  // The look-up and the mark in `asking` share one lock, so two threads cannot both start the
  // question. `types` must not be empty: its first entry is the key for the whole chain.
  Associations& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  const QString key = types.first();
  if (auto it = c.answers.constFind(key); it != c.answers.constEnd()) {
    *answer = *it;
    return true;
  }
  if (!c.asking.contains(key)) {
    c.asking.insert(key);
    QThreadPool::globalInstance()->start([types, key] {
      // Asked before the lock is taken, so callers checking the cache never wait for the process.
      const QString app = AskForTypes(types);
      Associations& c = Cache();
      std::lock_guard<std::mutex> lock(c.mutex);
      // Stored and unmarked under one lock: no caller can see the type as neither answered nor
      // being asked. An empty result is kept as an answer too.
      c.answers.insert(key, app);
      c.asking.remove(key);
    });
  }
  return false;
}

bool IsNativeProgram(const QFileInfo& fi) {
  if (!fi.isFile() || !fi.isExecutable()) return false;
  // Judged by content, so a script with the execute bit does not count. Position-independent
  // executables can be recognised as shared libraries, hence the last type accepted.
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchContent);
  return mime.inherits(QStringLiteral("application/x-executable")) ||
         mime.inherits(QStringLiteral("application/x-pie-executable")) ||
         mime.inherits(QStringLiteral("application/x-sharedlib"));
}

bool IsUrl(const QString& text) {
  // "C:\x" or "c:/x" would read as a one-letter scheme; real schemes are longer.
  const QUrl url(text);
  return url.isValid() && url.scheme().size() > 1 && url.scheme() != QStringLiteral("file");
}

// ---------------------------------------------------------------------------------------
// The X11 window list

bool HaveX11() {
  // In a GUI program Qt's platform decides, since DISPLAY may also be set in a Wayland session.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return QGuiApplication::platformName() == QStringLiteral("xcb");
  return qEnvironmentVariableIsSet("DISPLAY");
}

// Owns one connection for its lifetime. Check ok() before calling Atom or Cardinals, which use the
// connection unchecked.
struct X11 {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  X11() {
    if (!HaveX11()) return;
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object still has to be disconnected.
    if (!c || xcb_connection_has_error(c)) {
      Close();
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
    if (!it.rem) {
      Close();
      return;
    }
    root = it.data->root;
  }
  ~X11() { Close(); }
  void Close() {
    if (c) xcb_disconnect(c);
    c = nullptr;
  }
  bool ok() const { return c != nullptr; }

  xcb_atom_t Atom(const char* name) const {
    // The 1 asks for existing atoms only: a name nobody has registered gives XCB_ATOM_NONE, which
    // Cardinals treats as a missing property.
    auto cookie = xcb_intern_atom(c, 1, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, cookie, nullptr), &free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  // A 32-bit list property of a window; false when the window has no such property.
  bool Cardinals(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, std::vector<uint32_t>& out) const {
    out.clear();
    if (prop == XCB_ATOM_NONE) return false;
    auto cookie = xcb_get_property(c, 0, w, prop, type, 0, 1u << 20);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
        xcb_get_property_reply(c, cookie, nullptr), &free);
    // A missing property comes back with another type, a vanished window with no reply. Format 32
    // makes the division below right: 12 bytes are 3 values.
    if (!r || r->type != type || r->format != 32) return false;
    const int n = xcb_get_property_value_length(r.get()) / 4;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    out.assign(v, v + n);
    return true;
  }
};

}  // namespace

void SetProgramStarter(ProgramStarter starter) { Starter() = std::move(starter); }
void SetAssociationQuery(AssociationQuery query) { Query() = std::move(query); }

QString AssociatedApplication(const QString& file) {
  const QStringList types = TypesOf(file);
  if (types.isEmpty()) return QString();
  if (Query()) {
    for (const QString& t : types)
      if (const QString app = Query()(t); !app.isEmpty()) return app;
    return QString();
  }
  QString answer;
  if (CachedAnswer(types, &answer)) return answer;
  // Asked in the background: the windows keep painting meanwhile, but take no input.
  QElapsedTimer waited;
  waited.start();
  // After 20 s the caller gets an empty string, but the question runs on and a later call can find
  // its answer.
  while (!CachedAnswer(types, &answer)) {
    if (waited.elapsed() > 20000) return QString();
    // Only the application's own thread may turn its events. Timers and queued calls can therefore
    // run inside this call.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QThread::msleep(5);
  }
  return answer;
}

QString KnownAssociatedApplication(const QString& file) {
  const QStringList types = TypesOf(file);
  if (types.isEmpty()) return QString();
  if (Query()) return AssociatedApplication(file);
  QString answer;
  // The result can be ignored: without an answer the string stays empty.
  CachedAnswer(types, &answer);
  return answer;
}

int64_t StartDetached(const QString& program, const QStringList& args, const QString& dir) {
  return Start(program, args, dir);
}

// Checks run from the cheapest to the one that may wait: verb, name, URL, folders, file, then the
// association. A missing file gives SE_ERR_FNF if its folder exists, otherwise SE_ERR_PNF.
int ShellExecute(const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int /*showCommand*/) {
  const QString op = operation.trimmed();
  if (!op.isEmpty() && op.compare(QStringLiteral("open"), Qt::CaseInsensitive) != 0)
    return SE_ERR_NOASSOC;
  if (file.trimmed().isEmpty()) return SE_ERR_FNF;
  if (IsUrl(file))
    return Start(QStringLiteral("xdg-open"), {file}, QString()) >= 0 ? kShellOpened : SE_ERR_NOASSOC;

  if (!directory.isEmpty() && !QFileInfo(directory).isDir()) return SE_ERR_PNF;
  QString path = file;
  if (const QUrl url(file); url.isLocalFile()) path = url.toLocalFile();
  if (QFileInfo(path).isRelative() && !directory.isEmpty()) path = QDir(directory).filePath(path);
  const QFileInfo fi(path);
  if (!fi.exists()) return QFileInfo(fi.absolutePath()).isDir() ? SE_ERR_FNF : SE_ERR_PNF;
  if (!fi.isReadable()) return SE_ERR_ACCESSDENIED;
  const QString workDir = directory.isEmpty() ? fi.absolutePath() : directory;

  if (IsNativeProgram(fi)) {
    return Start(fi.absoluteFilePath(), QProcess::splitCommand(parameters), workDir) >= 0
               ? kShellOpened
               : SE_ERR_ACCESSDENIED;
  }
  // Asked beforehand because xdg-open runs detached and its own failure would not be seen here.
  // Folders skip the question.
  if (fi.isFile() && AssociatedApplication(fi.absoluteFilePath()).isEmpty()) return SE_ERR_NOASSOC;
  return Start(QStringLiteral("xdg-open"), {fi.absoluteFilePath()}, workDir) >= 0 ? kShellOpened
                                                                                  : SE_ERR_NOASSOC;
}

int64_t StartProgram(const QString& commandLine, const QString& workingDirectory) {
  const QString command = commandLine.trimmed();
  if (command.isEmpty()) return -1;
  QString program;
  QStringList args;
  // Tested before splitting, so "/opt/My Tool/run" stays whole if it exists. A relative name is
  // tested against this process's current folder, not workingDirectory.
  if (QFileInfo(command).isFile()) {
    program = command;
  } else {
    args = QProcess::splitCommand(command);
    if (args.isEmpty()) return -1;
    program = args.takeFirst();
  }
  return Start(program, args, workingDirectory);
}

std::vector<WindowId> TopLevelWindows() {
  std::vector<WindowId> windows;
  X11 x;
  if (!x.ok()) return windows;
  std::vector<uint32_t> list;
  if (x.Cardinals(x.root, x.Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, list)) {
    // bottom to top: the topmost comes first here
    for (auto it = list.rbegin(); it != list.rend(); ++it) windows.push_back(*it);
  } else if (x.Cardinals(x.root, x.Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, list)) {
    // This list is not in stacking order, so it is passed on as received.
    windows.assign(list.begin(), list.end());
  }
  return windows;
}

int64_t WindowProcessId(WindowId window) {
  // X11 window ids have 32 bits; without the upper limit the cast would turn 0x100000001 into
  // window 1.
  if (window <= 0 || window > 0xFFFFFFFFll) return 0;
  X11 x;
  if (!x.ok()) return 0;
  std::vector<uint32_t> pid;
  if (!x.Cardinals(static_cast<xcb_window_t>(window), x.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, pid) ||
      pid.empty())
    return 0;
  return pid[0];
}

WindowId StartAndFindWindow(const QString& commandLine) {
  const int64_t pid = StartProgram(commandLine);
  if (pid < 0) return -1;
  return FirstWindowOfProcess(pid);
}

WindowId FirstWindowOfProcess(int64_t processId) {
  if (processId <= 0) return 0;
  const std::vector<WindowId> windows = TopLevelWindows();
  if (windows.empty()) return 0;
  X11 x;
  if (!x.ok()) return 0;
  const xcb_atom_t pidAtom = x.Atom("_NET_WM_PID");
  std::vector<uint32_t> pid;
  // A window closed since the list was read has no property to return and is passed over.
  for (WindowId w : windows)
    if (x.Cardinals(static_cast<xcb_window_t>(w), pidAtom, XCB_ATOM_CARDINAL, pid) && !pid.empty() &&
        pid[0] == processId)
      return w;
  return 0;
}

bool ActivateWindow(WindowId window) {
  if (window <= 0 || window > 0xFFFFFFFFll) return false;
  const std::vector<WindowId> windows = TopLevelWindows();
  // Sending the event would not reveal an unknown window, so the list is checked first. True means
  // the request was sent, not that the manager obeyed.
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) return false;
  X11 x;
  if (!x.ok()) return false;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = static_cast<xcb_window_t>(window);
  ev.type = x.Atom("_NET_ACTIVE_WINDOW");
  ev.data.data32[0] = 2;  // asked for by the user, through a tool of theirs
  ev.data.data32[1] = XCB_CURRENT_TIME;
  // The request goes to the root window, where the window manager listens; the window meant is
  // named inside the event.
  xcb_send_event(x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  // xcb buffers requests, and the connection closes on return, so the event must be pushed out
  // now.
  xcb_flush(x.c);
  return true;
}

bool ProcessRunning(int64_t processId) {
  if (processId <= 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  // "pid (name) S ...": the state follows the name's closing parenthesis.
  const QByteArray line = stat.readAll();
  // The last parenthesis counts, as the name may contain some itself. In "7 (x) S" it is at index
  // 4 and the state at 6.
  const int close = line.lastIndexOf(')');
  if (close < 0 || close + 2 >= line.size()) return false;
  const char state = line.at(close + 2);
  return state != 'Z' && state != 'X';
}

// Walks a list taken before the first call, so the callback may open or close windows, though a
// later id may then be gone. Without windows the result is true.
bool EnumWindows(const std::function<int32_t(WindowId, int32_t)>& callback, int32_t value) {
  for (WindowId w : TopLevelWindows())
    if (callback(w, value) == 0) return false;
  return true;
}

}  // namespace os
