/*
 * Keeps the value and its range and turns mouse input into changes; derived knobs draw from Share
 * and PointerAngle. Drag and wheel work out a 64-bit target and hand it to UserSet, which goes
 * through SetValue and emits Changed only if the value moved.
 */
#include "platform/ui/VolumeKnob.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ui {

VolumeKnob::VolumeKnob(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::SizeVerCursor);
}

void VolumeKnob::SetValue(int32_t value) {
  value = std::clamp(value, min_, max_);
  if (value == value_) return;
  value_ = value;
  update();
}

void VolumeKnob::SetMin(int32_t min) {
  min_ = min;
  // The bounds must be in order before the clamp below, as std::clamp is undefined with low above
  // high.
  if (max_ < min_) max_ = min_;
  value_ = std::clamp(value_, min_, max_);
  update();
}

void VolumeKnob::SetMax(int32_t max) {
  max_ = max;
  if (min_ > max_) min_ = max_;
  value_ = std::clamp(value_, min_, max_);
  update();
}

double VolumeKnob::Share() const {
  // An empty range would divide by zero; it counts as Min.
  if (max_ == min_) return 0.0;
  return static_cast<double>(int64_t{value_} - min_) / (int64_t{max_} - min_);
}

double VolumeKnob::PointerAngle() const { return -kSweepDegrees / 2 + Share() * kSweepDegrees; }

void VolumeKnob::UserSet(int64_t value) {
  const int32_t before = value_;
  // Clamped before narrowing, so a far overshoot stops at the bound instead of wrapping.
  SetValue(static_cast<int32_t>(std::clamp<int64_t>(value, min_, max_)));
  if (value_ != before) emit Changed();
}

void VolumeKnob::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  dragStart_ = e->position().toPoint();
  dragStartValue_ = value_;
}

void VolumeKnob::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  // Up and right turn it up, down and left turn it down.
  const QPoint d = e->position().toPoint() - dragStart_;
  const int travel = d.x() - d.y();
  const double range = static_cast<double>(int64_t{max_} - min_);
  // Measured from the press, not the last move, so rounding doesn't add up. On the default range
  // 50 pixels up add 16384.
  UserSet(dragStartValue_ + std::llround(travel * range / kDragPixelsForRange));
}

void VolumeKnob::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
}

void VolumeKnob::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;
  const double range = static_cast<double>(int64_t{max_} - min_);
  // At least 1, so ranges under 25 still respond; the default range gives 1311 per notch of 120.
  const int64_t step = std::max<int64_t>(1, std::llround(range / kWheelNotchesForRange));
  UserSet(int64_t{value_} + step * delta / 120);
  e->accept();
}

}  // namespace ui
