#pragma once
// Small routines that windows of every part of the program call: system facts, closing all
// windows, waiting while events go on, opening a file with its program, duration texts,
// starting a program and finding its window, window enumeration, window metrics, the
// temporary folder and the busy state of the main window.

#include <QString>
#include <cstdint>

#include "app/modGlobals.h"

// System facts as text; the windows pass "build" (the platform version as major.minor).
QString GetSystemInfoText(const QString& key);

// Unloads every loaded window whose name differs from `name` (all of them when it is empty).
void UnloadAllForms(const QString& name);

// True when a window of exactly this name (letter case included) is loaded.
bool IsFormLoaded(const QString& name);

// Returns once `seconds` (fractions allowed) have passed, letting window events run meanwhile.
// 0 or less returns at once.
void WaitSeconds(float seconds);

// Opens `file` with its program. False when it was not opened: a failure shows its message;
// a file type without a program brings up the "open with" chooser instead.
bool ShellOpen(const QString& operation, const QString& file, const QString& parameters,
               const QString& directory, int32_t showCommand);

// The message ShellOpen shows for a failure code, or the empty text for codes it lets pass.
QString ShellOpenMessage(int result);

// "hh :mm:ss:" from milliseconds, rounded to whole seconds (halves to even).
QString FormatDuration(int32_t milliseconds);

// Starts a command line without waiting. Returns the first top-level window of the new
// process, 0 when it has none (yet, or the window system keeps no window list), -1 when the
// start failed.
WindowHandle StartAndFindWindow(const QString& command);

// The first top-level window (topmost first) of the process, or 0.
WindowHandle FindProcessWindow(int32_t processId);

// Window enumeration callback: with the value 58 records the window in lWindowHandles at the
// next index (lWindowCount) and returns 1 (go on); with any other value records nothing and
// returns 0 (stop).
int32_t EnumWindowsCallback(WindowHandle windowHandle, int32_t value);

// Caption and menu-bar heights of the running system, and the designed ones, in twips.
void LoadSystemMetrics();

// The temporary folder with a trailing separator, or the empty text.
QString GetTempFolder();

// Enables or disables the main window, with the hourglass pointer while it is disabled. Does
// nothing while the main window is not loaded.
void EnableUserInput(bool enabled);
