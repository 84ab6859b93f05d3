#pragma once
// Oscilloscope and spectrum display of the player window.
//
// VisualizationType: 0 oscilloscope; 1 spectrum with a linear level scale; 2 spectrum in
// dB ("normal"); 3, 4, 5 the dB spectrum as bars in the fire, glass and kryptonite colour
// schemes. Types 0..2 draw each channel in its own colour (LeftColor, RightColor,
// 0x00BBGGRR); the spectra use a logarithmic frequency axis from 20 Hz to half the rate.
//
// Values the display keeps (what a read returns after a put):
// - VisualizationType is clamped to 0..5, FFTWindow to 0..4 (0 none, 1 Welch, 2 Bartlett,
//   3 Hanning, 4 Hamming).
// - FFTSize is a power of two from 64 to 16384; other puts take the nearest such size.
// - GridYStart and GridYEnd are percentages clamped to -10..200, each kept on its own (the
//   window moves them one after the other). The shown range runs from the smaller to the
//   larger; on it 0 % is silence (the bottom of a spectrum, the negative peak of the
//   oscilloscope) and 100 % full scale (a full-scale sine's line; the positive peak). The
//   dB spectrum spans -90 dB at 0 % to 0 dB at 100 %.
// - SetFormat(channels, rate): channels first; channels outside 1..2 are clamped, rates
//   below 1000 count as 1000.
// - ShowData(samples): 16-bit samples, interleaved when there are two channels (a trailing
//   half frame is ignored); an empty array clears the display. The spectrum takes the
//   first FFTSize frames, padded with silence when fewer arrive. The spectra are computed
//   (with FFTW) when they are first needed after new data, not on every repaint.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class AudioVisualization2 : public QWidget {
  Q_OBJECT
 public:
  enum Type : int32_t {
    vtAnalog = 0,
    vtFFTLinear = 1,
    vtFFTNormal = 2,
    vtFFTFire = 3,
    vtFFTGlass = 4,
    vtFFTKryptonite = 5,
  };
  static constexpr int32_t kMinFFTSize = 64;
  static constexpr int32_t kMaxFFTSize = 16384;
  static constexpr int32_t kGridMin = -10;
  static constexpr int32_t kGridMax = 200;
  static constexpr double kFloorDb = -90.0;

  explicit AudioVisualization2(QWidget* parent = nullptr);
  ~AudioVisualization2() override;

  int32_t VisualizationType() const { return type_; }
  void SetVisualizationType(int32_t type);
  bool ShowGrid() const { return showGrid_; }
  void SetShowGrid(bool on);
  bool ShowXAxis() const { return showXAxis_; }
  void SetShowXAxis(bool on);
  bool ShowYAxis() const { return showYAxis_; }
  void SetShowYAxis(bool on);
  int32_t FFTSize() const { return fftSize_; }
  void SetFFTSize(int32_t size);
  int32_t FFTWindow() const { return fftWindow_; }
  void SetFFTWindow(int32_t window);
  int32_t GridYStart() const { return gridYStart_; }
  void SetGridYStart(int32_t percent);
  int32_t GridYEnd() const { return gridYEnd_; }
  void SetGridYEnd(int32_t percent);
  int32_t LeftColor() const { return leftColor_; }
  void SetLeftColor(int32_t colour);
  int32_t RightColor() const { return rightColor_; }
  void SetRightColor(int32_t colour);

  int32_t Channels() const { return channels_; }
  int32_t SampleRate() const { return sampleRate_; }
  void SetFormat(int32_t channels, int32_t sampleRate);
  void ShowData(const std::vector<int16_t>& samples);
  void ShowData(const int16_t* samples, size_t count);

  // What is on show: frames per channel, and the magnitude spectrum of a channel (bin k
  // at k x rate / FFTSize Hz; 1.0 = a full-scale sine), computed for the current size and
  // window.
  bool HasData() const { return frames_ > 0; }
  size_t Frames() const { return frames_; }
  std::vector<float> Spectrum(int channel) const;
  double BinFrequency(int bin) const { return static_cast<double>(bin) * sampleRate_ / fftSize_; }

  // Where the plot is drawn, and the vertical position of a percentage on it.
  QRect PlotRect() const;
  int YOfPercent(double percent) const;
  int XOfFrequency(double hz) const;

  static QColor ColourOf(int32_t bgr);

  QSize sizeHint() const override { return {335, 178}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void Invalidate();
  void Restyle();  // the grid or its labels change
  int YOn(const QRect& plot, double percent) const;
  void ComputeSpectra() const;
  double PercentOfMagnitude(double magnitude) const;
  void PaintGrid(QPainter& p, const QRect& r) const;
  void PaintOscilloscope(QPainter& p, const QRect& r) const;
  void PaintSpectrum(QPainter& p, QImage& image, const QRect& r) const;

  int32_t type_ = vtFFTNormal;
  bool showGrid_ = true;
  bool showXAxis_ = true;
  bool showYAxis_ = true;
  int32_t fftSize_ = 4096;
  int32_t fftWindow_ = 0;
  int32_t gridYStart_ = 0;
  int32_t gridYEnd_ = 100;
  int32_t leftColor_ = 0x0040FF40;
  int32_t rightColor_ = 0x0000FFFF;
  int32_t channels_ = 2;
  int32_t sampleRate_ = 44100;

  std::vector<std::vector<float>> data_;  // per channel, -1..1
  size_t frames_ = 0;
  mutable std::vector<std::vector<float>> spectra_;
  mutable bool spectraValid_ = false;
  struct Transform;  // the FFTW plan and buffers of the current size
  mutable std::unique_ptr<Transform> transform_;
  mutable int labelWidth_ = -1, labelHeight_ = -1;  // of the axis labels' font
  mutable QImage background_;                        // grid and labels
  mutable bool backgroundValid_ = false;
  mutable size_t backgroundFrames_ = 0;
  QImage frame_;
};

}  // namespace ui
