#pragma once
// Flat horizontal slider (the balance sliders). Value runs from Min to Max (by default
// -100..100, the editor's balance range) and is clamped to them. Changed is raised when
// the user moves the slider (mouse, wheel, arrow keys); putting Value from code does not
// raise it, so a window that mirrors its device into the slider writes nothing back.

#include <QWidget>
#include <cstdint>

namespace ui {

class FlatSlider2 : public QWidget {
  Q_OBJECT
 public:
  explicit FlatSlider2(QWidget* parent = nullptr);

  int16_t Value() const { return value_; }
  void SetValue(int value);
  int16_t Min() const { return min_; }
  int16_t Max() const { return max_; }
  // Narrowing the range clamps Value; a minimum above the maximum moves the maximum too
  // (and the other way round).
  void SetMin(int min);
  void SetMax(int max);

  // Value under a horizontal position of the widget (as a click there would set it).
  int ValueAt(int x) const;
  // Horizontal centre of the thumb for a value.
  int PositionOf(int value) const;

  QSize sizeHint() const override { return {100, 16}; }

 signals:
  void Changed();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UserSet(int value);
  int ThumbWidth() const;

  int16_t value_ = 0;
  int16_t min_ = -100;
  int16_t max_ = 100;
  bool dragging_ = false;
};

}  // namespace ui
