#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {

void MoveTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

void ResizeTwips(QWidget* w, double width, double height) { w->resize(Px(width), Px(height)); }

QFont FontPt(const QString& family, double points, bool bold) {
  QFont f(family);
  f.setPixelSize(std::max(1, Px(points * 20.0)));
  f.setBold(bold);
  return f;
}

static QSize ScreenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size() : QSize(1024, 768);
}

double ScreenWidthTwips() { return Twips(ScreenSize().width()); }
double ScreenHeightTwips() { return Twips(ScreenSize().height()); }

void CentreOnScreen(QWidget* w) {
  const double left = ScreenWidthTwips() / 2 - Twips(w->width()) / 2;
  const double top = ScreenHeightTwips() / 2 - Twips(w->height()) / 2;
  w->move(Px(left), Px(top));
}

}  // namespace ui
