#pragma once
// The burner's helpers: size and time texts, device texts, and the switch for a window's
// Close box. The module state (lDiskStatus, bWaitCancelled) lives with the other application
// state in app/modGlobals.h; the folder-browse dialog is os::BrowseForFolder.

#include <QString>
#include <cstdint>

class QWidget;

// "0 Bytes" for nothing or less; otherwise KB, or MB once the KB pass 1024, with two decimals
// in the user's decimal sign and no space before the unit ("1.50KB", "703.13MB"). Halves round
// away from zero. There is no larger unit.
QString FormatSize(double bytes);

// Whole seconds (halves to the even neighbour) as minutes ":" two-digit seconds; minutes are
// not wrapped into hours ("61:01"). Negative times read as 0:00.
QString FormatMinSec(double seconds);

// Keeps the characters 32 to 126 and drops every other.
QString StripNonPrintable(const QString& text);

// Greys (enable false) or restores a window's Close box: while greyed, closing the window from
// the window manager (close box, Alt+F4) or by close() does nothing; unloading it still works.
// 0 done or nothing to do (already in that state), -1 not a window.
int32_t EnableCloseButton(QWidget* window, bool enable);
// Whether the window's Close box is greyed by EnableCloseButton.
bool IsCloseButtonEnabled(const QWidget* window);
