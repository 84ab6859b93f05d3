#pragma once
// Position slider of the players: Value is a percentage 0..100 (clamped). Pressed is
// raised when the user grabs it, Released when the user lets go; PositionChanged(value)
// is raised for every change of Value, whether the user or the program made it (a put
// of the value it already holds changes nothing and raises nothing).

#include <QWidget>
#include <cstdint>

namespace ui {

class SliderA2 : public QWidget {
  Q_OBJECT
 public:
  static constexpr int32_t kMin = 0;
  static constexpr int32_t kMax = 100;

  explicit SliderA2(QWidget* parent = nullptr);

  int32_t Value() const { return value_; }
  void SetValue(int32_t value);

  int32_t ValueAt(int x) const;
  int PositionOf(int32_t value) const;
  bool IsHeld() const { return held_; }

  QSize sizeHint() const override { return {200, 10}; }

 signals:
  void Pressed();
  void Released();
  void PositionChanged(int32_t value);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int ThumbWidth() const;

  int32_t value_ = 0;
  bool held_ = false;
};

}  // namespace ui
