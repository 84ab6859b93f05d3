/*
 * Maps mouse positions, wheel notches and keys to a value between min_ and max_, and paints the
 * groove and thumb from the same mapping. User input goes through UserSet, which emits Changed
 * when the stored value really moved; SetValue stores and repaints silently. PositionOf and
 * ValueAt must keep the same margin and span, or the thumb would not land where the user clicked.
 */
#include "platform/ui/FlatSlider2.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {
// Limits an int before it is narrowed: 40000 becomes 32767, where a bare cast would wrap to
// -25536.
int ClampI16(int v) {
  return std::clamp(v, int{std::numeric_limits<int16_t>::min()},
                    int{std::numeric_limits<int16_t>::max()});
}
}  // namespace

FlatSlider2::FlatSlider2(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void FlatSlider2::SetValue(int value) {
  // std::clamp needs min_ <= max_, which SetMin and SetMax maintain before they call this.
  const auto v = static_cast<int16_t>(std::clamp(value, int{min_}, int{max_}));
  if (v == value_) return;
  value_ = v;
  update();
}

void FlatSlider2::SetMin(int min) {
  min_ = static_cast<int16_t>(ClampI16(min));
  if (max_ < min_) max_ = min_;
  SetValue(value_);
  // The thumb moves when the range changes even if the value does not, and SetValue returns early
  // in that case.
  update();
}

void FlatSlider2::SetMax(int max) {
  max_ = static_cast<int16_t>(ClampI16(max));
  if (min_ > max_) min_ = max_;
  SetValue(value_);
  update();
}

int FlatSlider2::ThumbWidth() const { return std::max(5, height() / 2); }

// At 100 by 16 pixels the thumb is 8 wide, half is 5 and span is 90, so value 0 in -100..100 lands
// at 5 + 100 * 90 / 200 = 50. An empty range returns the left end and avoids dividing by zero.
int FlatSlider2::PositionOf(int value) const {
  const int half = ThumbWidth() / 2 + 1;
  const int span = std::max(1, width() - 2 * half);
  if (max_ == min_) return half;
  return half + static_cast<int>(std::lround(static_cast<double>(value - min_) * span /
                                             (max_ - min_)));
}

// Inverse of PositionOf: x = 50 in that example gives a share of 0.5 and so value 0. Positions
// beyond the ends give min_ or max_, so a drag may leave the widget.
int FlatSlider2::ValueAt(int x) const {
  const int half = ThumbWidth() / 2 + 1;
  const int span = std::max(1, width() - 2 * half);
  const double share = std::clamp(static_cast<double>(x - half) / span, 0.0, 1.0);
  return min_ + static_cast<int>(std::lround(share * (max_ - min_)));
}

void FlatSlider2::UserSet(int value) {
  const int16_t before = value_;
  SetValue(value);
  // Compared after clamping, so pressing Right at the maximum emits nothing.
  if (value_ != before) emit Changed();
}

void FlatSlider2::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = true;
  UserSet(ValueAt(static_cast<int>(e->position().x())));
}

void FlatSlider2::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) UserSet(ValueAt(static_cast<int>(e->position().x())));
}

void FlatSlider2::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
}

void FlatSlider2::wheelEvent(QWheelEvent* e) {
  const int notches = e->angleDelta().y() / 120;
  if (notches == 0) return;
  // A notch moves a twentieth of the range, 10 for -100..100, and at least 1 so that short ranges
  // still respond.
  const int step = std::max(1, (max_ - min_) / 20);
  UserSet(value_ + notches * step);
  e->accept();
}

void FlatSlider2::keyPressEvent(QKeyEvent* e) {
  const int step = std::max(1, (max_ - min_) / 20);
  switch (e->key()) {
    case Qt::Key_Left: UserSet(value_ - 1); break;
    case Qt::Key_Right: UserSet(value_ + 1); break;
    case Qt::Key_PageDown: UserSet(value_ - step); break;
    case Qt::Key_PageUp: UserSet(value_ + step); break;
    case Qt::Key_Home: UserSet(min_); break;
    case Qt::Key_End: UserSet(max_); break;
    // QWidget ignores the key event, which lets it travel on to the parent.
    default: QWidget::keyPressEvent(e); return;
  }
}

void FlatSlider2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const int mid = height() / 2;
  const int half = ThumbWidth() / 2 + 1;
  // Groove with a tick at the centre of the range.
  p.setPen(Qt::NoPen);
  p.setBrush(pal.color(QPalette::Dark));
  p.drawRect(QRectF(half, mid - 1, width() - 2 * half, 2));
  p.setPen(pal.color(QPalette::Dark));
  const int centre = PositionOf((min_ + max_) / 2);
  p.drawLine(centre, mid - height() / 3, centre, mid - 3);
  p.drawLine(centre, mid + 3, centre, mid + height() / 3);
  // Flat thumb.
  const int x = PositionOf(value_);
  const int tw = ThumbWidth();
  const QRectF thumb(x - tw / 2.0, 1.5, tw, height() - 3);
  p.setPen(pal.color(QPalette::Shadow));
  p.setBrush(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button).darker(110));
  p.drawRoundedRect(thumb, 1.5, 1.5);
}

}  // namespace ui
