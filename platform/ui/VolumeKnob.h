#pragma once
// Rotary volume knob shared by the two knob controls. Value runs from Min to Max (by
// default 0..65535, the sound devices' volume scale) over a 270-degree sweep, minimum at
// the lower left. The user turns it by dragging up or down (or left and right) with the
// left button, or with the wheel; each move that changes Value raises Changed. A put of
// Value from code clamps it to Min..Max and raises nothing.

#include <QPoint>
#include <QWidget>
#include <cstdint>

namespace ui {

class VolumeKnob : public QWidget {
  Q_OBJECT
 public:
  static constexpr int32_t kDefaultMax = 65535;
  static constexpr double kSweepDegrees = 270.0;
  // Pixels of mouse travel for the whole range, and wheel notches for it.
  static constexpr int kDragPixelsForRange = 200;
  static constexpr int kWheelNotchesForRange = 50;

  int32_t Value() const { return value_; }
  void SetValue(int32_t value);
  int32_t Min() const { return min_; }
  int32_t Max() const { return max_; }
  // Narrowing the range clamps Value; a minimum above the maximum moves the maximum too
  // (and the other way round).
  void SetMin(int32_t min);
  void SetMax(int32_t max);

  // Angle of the pointer in degrees, clockwise from straight up (-135 at Min, +135 at Max).
  double PointerAngle() const;

 signals:
  void Changed();

 protected:
  explicit VolumeKnob(QWidget* parent);

  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

  double Share() const;  // 0 at Min, 1 at Max
  void UserSet(int64_t value);

 private:
  int32_t value_ = 0;
  int32_t min_ = 0;
  int32_t max_ = kDefaultMax;
  bool dragging_ = false;
  QPoint dragStart_;
  int32_t dragStartValue_ = 0;
};

}  // namespace ui
