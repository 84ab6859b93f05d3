#pragma once
// Level bar: a segmented LED meter, green at the low end, yellow, then red at the top.
// Level runs from 0 (no segment lit) to 100 (all lit); other values are clamped. The bar
// stands upright when it is taller than wide and lies flat (filling to the right)
// otherwise, so the same control serves the main window's long thin meters and the
// player's upright ones.

#include <QWidget>
#include <cstdint>

namespace ui {

class AmpBar2 : public QWidget {
  Q_OBJECT
 public:
  static constexpr int32_t kMinLevel = 0;
  static constexpr int32_t kMaxLevel = 100;

  explicit AmpBar2(QWidget* parent = nullptr);

  int32_t Level() const { return level_; }
  void SetLevel(int32_t level);

  bool IsVertical() const { return height() > width(); }
  // Number of segments the bar has at its current size, and how many the level lights.
  int SegmentCount() const;
  int LitSegments() const;

  QSize sizeHint() const override { return {10, 110}; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int32_t level_ = 0;
};

}  // namespace ui
