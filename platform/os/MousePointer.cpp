/*
 * Translates pointer codes into Qt cursor shapes and keeps at most one entry of its own on Qt's
 * override cursor stack. The flag `overriding` records whether that entry exists and so decides
 * between pushing, changing and restoring.
 */
#include "platform/os/MousePointer.h"

#include <QApplication>
#include <QCursor>

namespace os {
namespace {

int currentCode = vbDefault;
bool overriding = false;  // the program's override pointer is ours

bool CursorFor(int code, Qt::CursorShape& shape) {
  switch (code) {
    case vbArrow: shape = Qt::ArrowCursor; return true;
    case vbCrosshair: shape = Qt::CrossCursor; return true;
    case vbIbeam: shape = Qt::IBeamCursor; return true;
    case vbHourglass: shape = Qt::WaitCursor; return true;
    case vbArrowHourglass: shape = Qt::BusyCursor; return true;
    default: return false;
  }
}

}  // namespace

void SetScreenMousePointer(int code) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  const bool special = CursorFor(code, shape);
  // Stored before the application check, so the code can be read back even without a QApplication.
  currentCode = special ? code : vbDefault;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (!special) {
    if (overriding) QApplication::restoreOverrideCursor();
    overriding = false;
  } else if (overriding) {
    // Changes the entry in place: the codes 11, 13, 0 push once, change once and restore once.
    QApplication::changeOverrideCursor(QCursor(shape));
  } else {
    QApplication::setOverrideCursor(QCursor(shape));
    overriding = true;
  }
}

int ScreenMousePointer() { return currentCode; }

}  // namespace os
