/*
 * Turns left-button drags into a whole number from kMin to kMax and draws a groove and thumb from
 * it. The mouse handlers pass the pointer's x through ValueAt to SetValue, the only place that
 * changes value_; painting goes the other way, through PositionOf. The two conversions share one
 * geometry and must change together, or the thumb drifts from the pointer.
 */
#include "platform/ui/SliderA2.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui {

SliderA2::SliderA2(QWidget* parent) : QWidget(parent) {}

void SliderA2::SetValue(int32_t value) {
  value = std::clamp(value, kMin, kMax);
  if (value == value_) return;
  // Stored before the signal, so a slot that reads Value() sees the new number, and one that sets
  // the same number again returns above without a loop.
  value_ = value;
  update();
  emit PositionChanged(value_);
}

int SliderA2::ThumbWidth() const { return std::clamp(height(), 7, 14); }

int SliderA2::PositionOf(int32_t value) const {
  const int half = ThumbWidth() / 2;
  const int span = std::max(1, width() - 2 * half - 1);
  // With width 200 and height 10, half is 5 and span 189, so value 50 lands at 5 + 95 = 100.
  return half + static_cast<int>(std::lround(static_cast<double>(value - kMin) * span / (kMax - kMin)));
}

int32_t SliderA2::ValueAt(int x) const {
  const int half = ThumbWidth() / 2;
  const int span = std::max(1, width() - 2 * half - 1);
  // A drag may leave the widget; the clamp pins it to either end.
  const double share = std::clamp(static_cast<double>(x - half) / span, 0.0, 1.0);
  return kMin + static_cast<int32_t>(std::lround(share * (kMax - kMin)));
}

void SliderA2::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  held_ = true;
  // The grab is announced before the thumb jumps, so a window that stops following the
  // playback on Pressed sees the jump as the user's.
  emit Pressed();
  SetValue(ValueAt(static_cast<int>(e->position().x())));
}

void SliderA2::mouseMoveEvent(QMouseEvent* e) {
  if (held_) SetValue(ValueAt(static_cast<int>(e->position().x())));
}

void SliderA2::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !held_) return;
  SetValue(ValueAt(static_cast<int>(e->position().x())));
  // Cleared after the last SetValue, so IsHeld() is still true during that PositionChanged and
  // false by Released.
  held_ = false;
  emit Released();
}

void SliderA2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const int tw = ThumbWidth();
  const int half = tw / 2;
  const double grooveH = std::max(3.0, height() / 2.5);
  const double gy = (height() - grooveH) / 2.0;
  const int x = PositionOf(value_);
  // Sunken groove, the played part filled.
  p.setPen(pal.color(QPalette::Dark));
  p.setBrush(pal.color(QPalette::Base).darker(105));
  p.drawRoundedRect(QRectF(half + 0.5, gy + 0.5, width() - 2 * half - 1, grooveH), 1.5, 1.5);
  // At kMin the thumb's centre equals half, which would give the fill a negative width.
  if (x > half + 1) {
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Highlight));
    p.drawRoundedRect(QRectF(half + 1, gy + 1, x - half - 1, grooveH - 1), 1.5, 1.5);
  }
  // Thumb.
  QLinearGradient g(0, 0, 0, height());
  const QColor face = pal.color(QPalette::Button);
  g.setColorAt(0, face.lighter(115));
  g.setColorAt(1, face.darker(115));
  p.setPen(pal.color(QPalette::Shadow));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(x - half + 0.5, 0.5, tw - 1, height() - 1), 2, 2);
}

}  // namespace ui
