#pragma once
// Opening files with the desktop's programs, starting programs, and the top-level windows of
// the window system.
//
// Files open through the desktop's opener (xdg-open); whether a file type has a program is
// asked of the freedesktop MIME associations (xdg-mime). Programs start detached, with an
// argument list and never through a shell. Top-level windows come from the X11 window
// manager's client list (_NET_CLIENT_LIST_STACKING, else _NET_CLIENT_LIST) and their owning
// process from _NET_WM_PID; where there is no such list (no X11 display: offscreen, Wayland)
// there are no windows.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace os {

using WindowId = int64_t;

// Results of ShellExecute: the failure codes callers map to messages, or kShellOpened.
enum ShellExecuteResult : int {
  SE_ERR_FNF = 2,               // file not found
  SE_ERR_PNF = 3,               // folder not found
  SE_ERR_ACCESSDENIED = 5,
  SE_ERR_OOM = 8,
  SE_ERR_SHARE = 26,
  SE_ERR_ASSOCINCOMPLETE = 27,
  SE_ERR_DDETIMEOUT = 28,
  SE_ERR_DDEFAIL = 29,
  SE_ERR_DDEBUSY = 30,
  SE_ERR_NOASSOC = 31,          // no program for this file type (or for the operation)
  SE_ERR_DLLNOTFOUND = 32,
  kShellOpened = 42,            // any value above 32 means the open was started
};

// Opens `file` with its program. operation: "open" (any letter case) or empty; other verbs
// have no program. A relative `file` is taken from `directory` when one is given. A native
// executable is started itself with `parameters` (split like a command line); any other file
// or folder, or a URL, goes to the desktop's opener, which takes no parameters. The show
// command is the started program's own business on this platform and is not used.
int ShellExecute(const QString& operation, const QString& file, const QString& parameters,
                 const QString& directory, int showCommand);

// The desktop entry that opens files of this file's type, or empty when none does. The
// desktop is asked once per type, in the background; the answer is kept.
QString AssociatedApplication(const QString& file);
// The same, without waiting: empty while the desktop has not answered yet (the question is
// then started, for the next call).
QString KnownAssociatedApplication(const QString& file);

// The "open with" chooser (OpenWith.h): a window listing the desktop's applications for the
// file; the one the user picks starts with the file. Returns at once.
void ShowOpenWithChooser(const QString& file);

// Starts a program with an argument list, without a shell and without waiting. Returns the
// process id, or -1 when it cannot be started.
int64_t StartDetached(const QString& program, const QStringList& args, const QString& dir = QString());

// Starts a program without waiting for it. commandLine: a program path, optionally followed by
// arguments (quotes group an argument; a whole command line that names an existing file is
// that program without arguments). Returns the process id, or -1 when it cannot be started.
int64_t StartProgram(const QString& commandLine, const QString& workingDirectory = QString());

// Top-level windows, topmost first; empty where the window system keeps no list.
std::vector<WindowId> TopLevelWindows();

// The process that owns a window, or 0 when it cannot be told.
int64_t WindowProcessId(WindowId window);

// The first top-level window, topmost first, that the process owns (hidden ones count), or 0.
WindowId FirstWindowOfProcess(int64_t processId);

// Asks the window manager to restore a window and bring it to the front (_NET_ACTIVE_WINDOW).
// False where there is no X11 window manager to ask or the window is not one of its windows.
bool ActivateWindow(WindowId window);

// True while the process runs (a process that has ended but not been reaped counts as ended).
bool ProcessRunning(int64_t processId);

// Starts a command line (as StartProgram) without waiting and returns the first top-level
// window of the new process: 0 when it has none (yet, or the window system keeps no window
// list), -1 when the start failed. The editor and the Restart program share this one routine.
WindowId StartAndFindWindow(const QString& commandLine);

// Calls `callback(window, value)` for each top-level window, topmost first, until it returns
// 0. Returns false when the enumeration was stopped by the callback.
bool EnumWindows(const std::function<int32_t(WindowId, int32_t)>& callback, int32_t value);

// Tests take over the starting of programs and the association look-up. An empty function
// restores the real one.
using ProgramStarter =
    std::function<int64_t(const QString& program, const QStringList& args, const QString& dir)>;
void SetProgramStarter(ProgramStarter starter);
using AssociationQuery = std::function<QString(const QString& mimeType)>;
void SetAssociationQuery(AssociationQuery query);

}  // namespace os
