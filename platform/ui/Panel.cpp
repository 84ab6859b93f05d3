#include "platform/ui/Panel.h"

namespace ui {

Panel::Panel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setForegroundRole(QPalette::Mid);  // the border line
  setAutoFillBackground(true);
}

}  // namespace ui
