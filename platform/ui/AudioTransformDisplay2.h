#pragma once
// Filter-curve editor: a response curve the user draws with the mouse over a frequency
// axis, read back as one gain in dB per point.
//
// - The curve has PointCount points (512 to start with); point i stands for the frequency
//   i x (SampleRate / 2) / PointCount, so the points divide the band from 0 Hz to half
//   the sample rate evenly, point 0 being 0 Hz. SampleRate (44100 to start with) only
//   labels the frequency axis.
// - Gains run from kMinDb to kMaxDb (-30..+12 dB); the curve starts flat at 0 dB.
// - The frequency axis is logarithmic from 20 Hz to half the sample rate (points below
//   20 Hz sit at its left edge). Pressing the left button sets the points under the
//   pointer to the gain under it; dragging paints every point the pointer passes over,
//   interpolating the gain along the way, so a quick stroke leaves no gaps.
// - Changing PointCount resamples the curve (linear interpolation over frequency), so the
//   drawn shape survives a change of resolution.

#include <QWidget>
#include <cstdint>
#include <vector>

namespace ui {

class AudioTransformDisplay2 : public QWidget {
  Q_OBJECT
 public:
  static constexpr float kMinDb = -30.0f;
  static constexpr float kMaxDb = 12.0f;
  static constexpr int32_t kDefaultPointCount = 512;
  static constexpr int32_t kMinPointCount = 2;
  static constexpr int32_t kMaxPointCount = 32768;
  static constexpr double kLowestShownHz = 20.0;

  explicit AudioTransformDisplay2(QWidget* parent = nullptr);

  int32_t PointCount() const { return static_cast<int32_t>(values_.size()); }
  void SetPointCount(int32_t count);  // clamped to kMinPointCount..kMaxPointCount
  std::vector<float> Values() const { return values_; }
  float Value(int point) const;

  int32_t SampleRate() const { return sampleRate_; }
  void SetSampleRate(int32_t rate);  // values below 1000 Hz count as 1000

  // Frequency of a point, and the mapping between the plot and frequency / gain.
  double FrequencyOf(int point) const;
  QRect PlotRect() const;
  int XOfFrequency(double hz) const;
  double FrequencyAtX(int x) const;
  int YOfDb(double db) const;
  double DbAtY(int y) const;

  QSize sizeHint() const override { return {453, 249}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  double PointX(int point) const;  // horizontal position of a point, fractional
  void Paint(QPoint from, QPoint to);

  std::vector<float> values_;
  int32_t sampleRate_ = 44100;
  bool drawing_ = false;
  QPoint last_;
};

}  // namespace ui
