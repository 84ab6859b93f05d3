#pragma once
// The Restart program: it waits three seconds with its window, starts the editor "Sonvia4"
// from its own folder and ends. No command line, no settings.

#include <cstdint>

class frmRestart;

// The editor's window as the start found it (0 until then, or none yet; -1 when the start
// failed).
inline int64_t lStartedWindow = 0;

// Loads and shows the waiting window, lets pending events run and switches its start timer on.
// The program lives as long as the window does.
frmRestart* Main();
