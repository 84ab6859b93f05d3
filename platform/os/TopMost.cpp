#include "platform/os/TopMost.h"

#include <QWidget>
#include <QWindow>

namespace os {

void SetWindowTopMost(QWidget* window, bool topMost) {
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, topMost);
  if (flags == window->windowFlags()) return;
  // Changing the widget's flags the usual way re-creates the window, which hides it and ends
  // a modal dialog's loop; the flags go to the existing native window instead.
  window->overrideWindowFlags(flags);
  if (QWindow* native = window->windowHandle()) native->setFlags(flags);
}

bool IsWindowTopMost(const QWidget* window) { return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

}  // namespace os
