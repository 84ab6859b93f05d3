/*
 * Draws a caption button by hand from palette colours and leaves press tracking, keyboard
 * activation and click detection to QAbstractButton. The base class's clicked signal is passed on
 * as Click. The enter and leave handlers keep hover_ and ask for a repaint; paintEvent then
 * combines it with isDown, isEnabled and hasFocus to choose the face shade and the edge lines.
 */
#include "platform/ui/FlatButton2.h"

#include <QEnterEvent>
#include <QPainter>

#include "platform/ui/Twips.h"

namespace ui {

FlatButton2::FlatButton2(QWidget* parent) : FlatButton2(QString(), parent) {}

FlatButton2::FlatButton2(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  setText(caption);
  setFont(FontPt(font().family(), 8));
  // Focus comes by Tab and not by mouse, so clicking the button leaves the keyboard focus where it
  // was.
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &FlatButton2::Click);
}

void FlatButton2::SetCaption(const QString& caption) {
  setText(caption);
  update();
}

QSize FlatButton2::sizeHint() const {
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(text()) + 12, fm.height() + 4};
}

void FlatButton2::enterEvent(QEnterEvent* e) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(e);
}

void FlatButton2::leaveEvent(QEvent* e) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}

void FlatButton2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  // drawRect with a one-pixel pen reaches one pixel past the rectangle's size: at a width of 50, r
  // is 49 wide and its outline ends in column 49, still inside the widget.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  QColor face = pal.color(QPalette::Button);
  if (isDown()) face = face.darker(115);
  else if (hover_ && isEnabled()) face = face.lighter(108);
  p.fillRect(rect(), face);
  if (isDown()) {
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  } else if (hover_ || hasFocus()) {
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  } else {
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(r);
  }
  p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  // The caption moves with the sunken face, one pixel right and down.
  const QRect textRect = isDown() ? rect().translated(1, 1) : rect();
  p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

}  // namespace ui
