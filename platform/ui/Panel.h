#pragma once
// Plain container: a flat frame with a thin border that holds other controls. Callers
// place and size it and its children themselves.

#include <QFrame>

namespace ui {

class Panel : public QFrame {
  Q_OBJECT
 public:
  explicit Panel(QWidget* parent = nullptr);
};

}  // namespace ui
