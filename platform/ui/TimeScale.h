#pragma once
// The CD-fill ruler: a thin sunken ruler with a fill bar showing how much of a CD the
// compilation takes, in megabytes (full scale 1000) or, in audio mode, in minutes (full scale
// 100, the bar turning red past 80 minutes). Twenty ticks along the top, labels along the
// bottom. Geometry is worked out in twips like the rest of the windows.

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace ui {

class TimeScale : public QWidget {
  Q_OBJECT
 public:
  static const QColor kFillColor;  // light blue
  static const QColor kOverColor;  // red: more than 80 minutes

  explicit TimeScale(QWidget* parent = nullptr);

  // Minute scale: labels "0 min", 20 to 80 minutes; empties the bar.
  void SetAudioMode();
  // Fills to nDuration minutes of 100; red when above 80.
  void SetDuration(double nDuration);
  // Fills to nSize megabytes of 1000; the colour stays.
  void SetSize(int32_t nSize);

  bool AudioMode() const { return audioMode_; }
  // The bar's width in twips and its colour, as drawn.
  double BarWidthTwips() const { return barTwips_; }
  QColor BarColor() const { return barColor_; }
  // The label texts as drawn, left to right (the hidden last label left out).
  QStringList LabelTexts() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool audioMode_ = false;
  double barTwips_ = 0;
  QColor barColor_;
  QString labels_[6];
};

}  // namespace ui
