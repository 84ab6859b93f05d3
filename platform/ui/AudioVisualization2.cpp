/*
 * Splits interleaved 16-bit samples into float channels and paints them as a waveform or as a
 * spectrum on a logarithmic frequency axis. New samples only mark the spectra stale; the transform
 * runs when a spectrum is painted or read, and its result is kept until Invalidate. The grid and
 * labels live in a second cache, dropped by Restyle, so a setter must call the function that
 * matches what it changes. Painting copies that background into a frame image, draws the curves
 * over it and then puts the image on the widget. SetFormat has to come before ShowData, which
 * splits the samples by the channel count held at that moment.
 */
#include "platform/ui/AudioVisualization2.h"

#include <fftw3.h>

#include <QLinearGradient>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>

#include "platform/audio/Fftw.h"
#include "platform/ui/Twips.h"

namespace ui {

namespace {

constexpr double kLowestHz = 20.0;
const QColor kBackground(6, 8, 10);
const QColor kGrid(38, 46, 54);
const QColor kText(160, 168, 176);

// Weight of sample i in a window of n; n must be at least 2, or both divisions are by zero. With n
// = 64, half is 31.5, so x runs from -1 at i = 0 to 1 at i = 63. Types 1 to 3 fall to zero at both
// ends, type 4 to 0.08.
double WindowValue(int32_t window, size_t i, size_t n) {
  const double half = (static_cast<double>(n) - 1.0) / 2.0;
  const double x = (static_cast<double>(i) - half) / half;  // -1..1
  const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / (static_cast<double>(n) - 1.0);
  switch (window) {
    case 1: return 1.0 - x * x;                          // Welch
    case 2: return 1.0 - std::abs(x);                    // Bartlett
    case 3: return 0.5 - 0.5 * std::cos(phase);          // Hanning
    case 4: return 0.54 - 0.46 * std::cos(phase);        // Hamming
    default: return 1.0;                                 // none
  }
}

// A tidy step for about `lines` grid lines over a span.
double NiceStep(double span, int lines) {
  // A span of 110 with 5 lines gives 22, which rounds up to a step of 25, so there are never more
  // steps than asked for while a listed step is large enough.
  const double raw = span / std::max(1, lines);
  for (double s : {1.0, 2.0, 5.0, 10.0, 20.0, 25.0, 50.0, 100.0})
    if (s >= raw) return s;
  // Reached when the raw step is over 100, as with the widest range of 210 percent split in two.
  return 100.0;
}

QString HzLabel(double hz) {
  if (hz >= 1000.0) return QString::number(hz / 1000.0) + QStringLiteral("k");
  return QString::number(hz);
}

}  // namespace

// One real-to-complex plan for the current size and window, with its aligned buffers.
struct AudioVisualization2::Transform {
  size_t n = 0;
  int32_t window = -1;
  std::vector<float> weights;  // the window's values
  float scale = 0.0f;          // 2 / the window's sum: a full-scale sine reads 1
  float* in = nullptr;
  fftwf_complex* out = nullptr;
  fftwf_plan plan = nullptr;

  // Expects a size of at least 2 that fits an int; SetFFTSize keeps it between 64 and 16384.
  Transform(size_t size, int32_t windowType) : n(size), window(windowType), weights(size) {
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
      weights[i] = static_cast<float>(WindowValue(window, i, n));
      sum += weights[i];
    }
    // A sine of amplitude 1 centred on a bin comes out of the transform as half the window's sum.
    // Without a window and with n = 64 that is 32, and the scale of 2 / 64 brings it back to 1.
    // Dividing by the sum keeps levels comparable when the window changes.
    scale = sum > 0.0 ? static_cast<float>(2.0 / sum) : 0.0f;
    in = fftwf_alloc_real(n);
    // Real input gives a mirrored spectrum, so FFTW writes only the n / 2 + 1 distinct bins.
    out = fftwf_alloc_complex(n / 2 + 1);
    // FFTW's planner works on global state and is not thread-safe, so making a plan takes the
    // shared mutex.
    std::lock_guard<std::mutex> lock(audio::FftwPlannerMutex());
    // FFTW_ESTIMATE picks a plan without timing trial runs, which keeps a change of size quick.
    // After a failed allocation the plan stays null, and ComputeSpectra tests for that.
    if (in && out) plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  }
  ~Transform() {
    {
      // Destroying a plan touches the same global planner state as making one.
      std::lock_guard<std::mutex> lock(audio::FftwPlannerMutex());
      if (plan) fftwf_destroy_plan(plan);
    }
    // Memory from fftwf_alloc must go back through fftwf_free, and only after the plan that refers
    // to it is gone.
    fftwf_free(in);
    fftwf_free(out);
  }
  // A copy would free the same plan and buffers twice.
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
};

AudioVisualization2::AudioVisualization2(QWidget* parent) : QWidget(parent) {
  setFont(FontPt(font().family(), 6.75));
  // Qt then skips erasing the widget first, which holds because paintEvent covers the whole area
  // with its image.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here because unique_ptr needs the complete Transform to delete it, and the header only
// declares that type.
AudioVisualization2::~AudioVisualization2() = default;

// Red sits in the lowest byte: 0x0040FF40 becomes red 64, green 255, blue 64. The top byte is
// ignored.
QColor AudioVisualization2::ColourOf(int32_t bgr) {
  const auto v = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

// For changes to the samples or the transform. The background cache is left alone, so a change
// that also moves grid lines or labels must clear backgroundValid_ itself, as SetFormat does.
void AudioVisualization2::Invalidate() {
  spectraValid_ = false;
  update();
}

// The type decides the labels and lanes of the grid but not the magnitudes, so cached spectra stay
// valid.
void AudioVisualization2::SetVisualizationType(int32_t type) {
  type_ = std::clamp(type, int32_t{vtAnalog}, int32_t{vtFFTKryptonite});
  Restyle();
}

void AudioVisualization2::SetShowGrid(bool on) {
  showGrid_ = on;
  Restyle();
}

void AudioVisualization2::SetShowXAxis(bool on) {
  showXAxis_ = on;
  Restyle();
}

void AudioVisualization2::SetShowYAxis(bool on) {
  showYAxis_ = on;
  Restyle();
}

void AudioVisualization2::SetFFTSize(int32_t size) {
  // Clamping first keeps zero and negative sizes away from the logarithm.
  size = std::clamp(size, kMinFFTSize, kMaxFFTSize);
  // Nearest power of two (on a log scale).
  const int exponent = static_cast<int>(std::lround(std::log2(static_cast<double>(size))));
  // 3000 has a base-2 logarithm of about 11.55, which rounds to 12 and gives 4096, although 2048
  // is nearer in plain distance.
  fftSize_ = std::clamp(int32_t{1} << exponent, kMinFFTSize, kMaxFFTSize);
  Invalidate();
}

void AudioVisualization2::SetFFTWindow(int32_t window) {
  fftWindow_ = std::clamp(window, 0, 4);
  Invalidate();
}

void AudioVisualization2::SetGridYStart(int32_t percent) {
  // The start may lie above the end; readers of the pair sort it themselves, so the two can be set
  // in either order.
  gridYStart_ = std::clamp(percent, kGridMin, kGridMax);
  Restyle();
}

void AudioVisualization2::SetGridYEnd(int32_t percent) {
  gridYEnd_ = std::clamp(percent, kGridMin, kGridMax);
  Restyle();
}

void AudioVisualization2::SetLeftColor(int32_t colour) {
  // Neither cache holds channel colours, so a plain repaint is enough here.
  leftColor_ = colour & 0x00FFFFFF;
  update();
}

void AudioVisualization2::SetRightColor(int32_t colour) {
  rightColor_ = colour & 0x00FFFFFF;
  update();
}

void AudioVisualization2::SetFormat(int32_t channels, int32_t sampleRate) {
  channels = std::clamp(channels, 1, 2);
  // The rate divides the time span and sets the top of the frequency axis, so it must stay well
  // above zero.
  sampleRate = std::max(sampleRate, 1000);
  if (channels == channels_ && sampleRate == sampleRate_) return;  // the feed repeats it at every frame
  channels_ = channels;
  sampleRate_ = sampleRate;
  // The rate moves the frequency lines, and the channel count decides how many lanes the
  // oscilloscope grid has.
  backgroundValid_ = false;
  Invalidate();
}

void AudioVisualization2::ShowData(const std::vector<int16_t>& samples) {
  ShowData(samples.data(), samples.size());
}

// The samples are copied and converted here, so the caller's buffer is not needed after the call.
void AudioVisualization2::ShowData(const int16_t* samples, size_t count) {
  const auto ch = static_cast<size_t>(channels_);
  // The integer division drops a trailing half frame: 5 samples in two channels make 2 frames. A
  // null pointer counts as no data.
  frames_ = samples ? count / ch : 0;
  data_.resize(ch);  // the buffers keep their room from one frame to the next
  for (size_t c = 0; c < ch; ++c) {
    std::vector<float>& d = data_[c];
    d.resize(frames_);
    const int16_t* from = samples + c;
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1. The pointer steps
    // over the other channel's samples.
    for (size_t f = 0; f < frames_; ++f, from += ch) d[f] = static_cast<float>(*from) * (1.0f / 32768.0f);
  }
  Invalidate();
}

void AudioVisualization2::ComputeSpectra() const {
  if (spectraValid_) return;
  // Set before the work, so that an empty display or a failed plan is not tried again at each
  // repaint, only after the next Invalidate.
  spectraValid_ = true;
  if (frames_ == 0) {
    spectra_.clear();
    return;
  }
  const auto n = static_cast<size_t>(fftSize_);
  // The weights and the plan are costly next to one transform, so they are rebuilt only when the
  // size or the window differs.
  if (!transform_ || transform_->n != n || transform_->window != fftWindow_)
    transform_ = std::make_unique<Transform>(n, fftWindow_);
  Transform& t = *transform_;
  if (!t.plan) {
    // Without a plan no old spectrum may remain; painting then shows the grid alone and Spectrum
    // returns an empty vector.
    spectra_.clear();
    return;
  }
  spectra_.resize(data_.size());
  for (size_t c = 0; c < data_.size(); ++c) {
    const std::vector<float>& channel = data_[c];
    const size_t have = std::min(n, channel.size());
    for (size_t i = 0; i < have; ++i) t.in[i] = channel[i] * t.weights[i];
    // The input buffer is shared by the channels and reused between frames, so the tail must be
    // cleared or earlier samples would leak into a short frame.
    std::fill(t.in + have, t.in + n, 0.0f);
    // Running a plan is the one FFTW step that needs no planner lock.
    fftwf_execute(t.plan);
    std::vector<float>& magnitude = spectra_[c];
    magnitude.resize(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
      magnitude[k] = std::hypot(t.out[k][0], t.out[k][1]) * t.scale;
  }
}

// Returns a copy, bringing the cache up to date first; a channel out of range gives an empty
// vector.
std::vector<float> AudioVisualization2::Spectrum(int channel) const {
  ComputeSpectra();
  if (channel < 0 || channel >= static_cast<int>(spectra_.size())) return {};
  return spectra_[static_cast<size_t>(channel)];
}

// A magnitude of 0.5 is 50 percent on the linear scale; in dB it is about -6, and (90 - 6) / 90
// gives about 93 percent. Zero goes straight to the floor, since its logarithm is minus infinity.
// Magnitudes above 1 are not capped and exceed 100 percent.
double AudioVisualization2::PercentOfMagnitude(double magnitude) const {
  if (type_ == vtFFTLinear) return 100.0 * magnitude;
  const double db = magnitude > 0.0 ? std::max(20.0 * std::log10(magnitude), kFloorDb) : kFloorDb;
  return 100.0 * (db - kFloorDb) / -kFloorDb;
}

QRect AudioVisualization2::PlotRect() const {
  // A negative height means the font has not been measured since the last font change.
  if (labelHeight_ < 0) {
    const QFontMetrics fm(font());
    labelWidth_ = fm.horizontalAdvance(QStringLiteral("-100"));
    labelHeight_ = fm.height();
  }
  const int left = showYAxis_ ? labelWidth_ + 5 : 2;
  const int bottom = showXAxis_ ? labelHeight_ + 3 : 2;
  // The minimum of 4 pixels keeps the plot usable as a divisor and as an array size when the
  // widget is tiny.
  return QRect(left, 4, std::max(4, width() - left - 6), std::max(4, height() - 4 - bottom));
}

void AudioVisualization2::changeEvent(QEvent* e) {
  if (e->type() == QEvent::FontChange) {
    // Makes PlotRect measure the new font, as the label sizes set the plot's margins.
    labelHeight_ = -1;
    Restyle();
  }
  QWidget::changeEvent(e);
}

// For changes to the grid, the labels or the plot's margins; the spectra do not depend on them and
// are kept.
void AudioVisualization2::Restyle() {
  backgroundValid_ = false;
  update();
}

int AudioVisualization2::YOfPercent(double percent) const { return YOn(PlotRect(), percent); }

// Row for a percentage, counted up from the bottom: in a plot 101 pixels high showing 0 to 100, 50
// percent lies 50 rows above the bottom. Results outside the range are not clamped, so callers
// clip or test them.
int AudioVisualization2::YOn(const QRect& r, double percent) const {
  double lo = std::min(gridYStart_, gridYEnd_);
  double hi = std::max(gridYStart_, gridYEnd_);
  // Equal start and end would divide by zero, so the range is at least one percent wide.
  if (hi - lo < 1.0) hi = lo + 1.0;
  const double share = (percent - lo) / (hi - lo);
  return r.bottom() - static_cast<int>(std::lround(share * (r.height() - 1)));
}

int AudioVisualization2::XOfFrequency(double hz) const {
  const QRect r = PlotRect();
  const double lo = std::log10(kLowestHz);
  const double hi = std::log10(std::max(kLowestHz * 2, sampleRate_ / 2.0));
  // At 44100 Hz the axis covers 20 to 22050 Hz, about 3.04 decades, so 1000 Hz lies 1.70 decades
  // in, at 56 percent of the width. Frequencies beyond either end land on the edge.
  const double share = (std::log10(std::max(hz, kLowestHz)) - lo) / (hi - lo);
  return r.left() + static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (r.width() - 1)));
}

void AudioVisualization2::PaintGrid(QPainter& p, const QRect& r) const {
  const QFontMetrics fm(font());
  p.setFont(font());
  const double lo = std::min(gridYStart_, gridYEnd_);
  const double hi = std::max(lo + 1.0, static_cast<double>(std::max(gridYStart_, gridYEnd_)));
  // Only the oscilloscope stacks its channels; the spectra lay them over each other in one lane.
  const bool twoLanes = type_ == vtAnalog && channels_ == 2;
  const int lanes = twoLanes ? 2 : 1;

  // Horizontal lines at tidy percentages, labelled in the quantity the type shows.
  const double step = NiceStep(hi - lo, std::max(2, r.height() / lanes / 28));
  std::vector<int> labelYs;  // labels already drawn, so lane edges do not overprint
  for (int lane = 0; lane < lanes; ++lane) {
    const int laneTop = r.top() + lane * r.height() / lanes;
    const int laneHeight = r.height() / lanes;
    // Starts at the first multiple of the step inside the range: from -10 with a step of 25 that
    // is 0. The small allowance keeps the top line when repeated addition ends slightly above hi.
    for (double v = std::ceil(lo / step) * step; v <= hi + 1e-9; v += step) {
      const double share = (v - lo) / (hi - lo);
      const int y = laneTop + laneHeight - 1 - static_cast<int>(std::lround(share * (laneHeight - 1)));
      if (showGrid_) {
        p.setPen(kGrid);
        p.drawLine(r.left(), y, r.right(), y);
      }
      const bool clear = std::none_of(labelYs.begin(), labelYs.end(),
                                      [&](int other) { return std::abs(y - other) < fm.height(); });
      if (showYAxis_ && clear) {
        labelYs.push_back(y);
        double shown = v;
        // The oscilloscope's middle is silence, so 0, 50 and 100 percent read -100, 0 and 100. In
        // dB, 50 percent reads -45.
        if (type_ == vtAnalog) shown = (v - 50.0) * 2.0;
        else if (type_ != vtFFTLinear) shown = kFloorDb + v * -kFloorDb / 100.0;
        p.setPen(kText);
        // Labels at the ends of the range are moved inward so that they are not cut off at the
        // widget's edge.
        const int top = std::clamp(y - fm.height() / 2, 0, std::max(0, height() - fm.height()));
        p.drawText(QRect(0, top, r.left() - 3, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(static_cast<int>(std::lround(shown))));
      }
    }
  }

  // Vertical lines: frequencies for the spectra, tenths of the time span for the scope.
  int lastLabelRight = -1000;
  // Calls must run from left to right, because a label is dropped when it would come too close to
  // the last one drawn. Its line is drawn all the same.
  const auto vertical = [&](int x, const QString& label, bool major) {
    if (showGrid_) {
      p.setPen(major ? kGrid.lighter(130) : kGrid);
      p.drawLine(x, r.top(), x, r.bottom());
    }
    if (showXAxis_ && !label.isEmpty()) {
      // Centred under its line; one at an end of the display moves in, so that it shows whole.
      const int w = fm.horizontalAdvance(label) + 2;
      const int left = std::clamp(x - w / 2, 0, std::max(0, width() - w));
      if (left > lastLabelRight + 3) {
        p.setPen(kText);
        p.drawText(QRect(left, r.bottom() + 2, w, fm.height()), Qt::AlignCenter, label);
        lastLabelRight = left + w - 1;
      }
    }
  };
  if (type_ == vtAnalog) {
    // 1024 frames at 44100 Hz span about 23.2 ms, labelled in whole milliseconds; spans under 20
    // ms get one decimal.
    const double ms = frames_ > 0 ? 1000.0 * static_cast<double>(frames_) / sampleRate_ : 0.0;
    for (int i = 0; i <= 10; ++i) {
      const int x = r.left() + i * (r.width() - 1) / 10;
      const QString label = (ms > 0.0 && i % 2 == 0) ? QString::number(ms * i / 10.0, 'f', ms < 20 ? 1 : 0) : QString();
      vertical(x, label, i == 5);
    }
  } else {
    // Lines follow 1, 2, 5 in each decade. 10 Hz is skipped as below the axis, so at 44100 Hz they
    // run 20, 50, 100 and so on up to 20k.
    for (double decade = 10.0; decade <= sampleRate_ / 2.0; decade *= 10.0) {
      for (double m : {1.0, 2.0, 5.0}) {
        const double hz = decade * m;
        if (hz < kLowestHz || hz > sampleRate_ / 2.0) continue;
        vertical(XOfFrequency(hz), HzLabel(hz), m == 1.0);
      }
    }
  }
}

void AudioVisualization2::PaintOscilloscope(QPainter& p, const QRect& r) const {
  if (frames_ == 0) return;
  const double lo = std::min(gridYStart_, gridYEnd_);
  const double hi = std::max(lo + 1.0, static_cast<double>(std::max(gridYStart_, gridYEnd_)));
  const int lanes = static_cast<int>(data_.size());
  // Samples outside the shown range give positions outside the plot, and the clip cuts them off.
  p.setClipRect(r);
  for (int c = 0; c < lanes; ++c) {
    const int laneTop = r.top() + c * r.height() / lanes;
    const int laneHeight = r.height() / lanes;
    // A sample of 0 maps to 50 percent, the middle of its lane at the default range.
    const auto yOf = [&](float s) {
      const double share = (50.0 + 50.0 * s - lo) / (hi - lo);
      return laneTop + laneHeight - 1 - share * (laneHeight - 1);
    };
    const auto& d = data_[static_cast<size_t>(c)];
    QPainterPath path;
    const int w = r.width();
    if (frames_ <= static_cast<size_t>(w)) {
      for (size_t f = 0; f < frames_; ++f) {
        // A single frame has no spacing to divide by and is put at the left edge.
        const double x = r.left() + (frames_ > 1 ? static_cast<double>(f) * (w - 1) / (frames_ - 1) : 0.0);
        if (f == 0) path.moveTo(x, yOf(d[f]));
        else path.lineTo(x, yOf(d[f]));
      }
    } else {
      // More samples than pixels: each column spans its samples' lowest and highest.
      for (int x = 0; x < w; ++x) {
        // Column bounds are scaled from x each time, so they join without gaps: 1000 frames over
        // 300 pixels give 0 to 3, then 3 to 6, and the last column ends at the last frame.
        const size_t from = static_cast<size_t>(x) * frames_ / static_cast<size_t>(w);
        const size_t to = std::max(from + 1, static_cast<size_t>(x + 1) * frames_ / static_cast<size_t>(w));
        const auto [mn, mx] = std::minmax_element(d.begin() + static_cast<long>(from), d.begin() + static_cast<long>(to));
        if (x == 0) path.moveTo(r.left(), yOf(*mn));
        else path.lineTo(r.left() + x, yOf(*mn));
        // Going from low to high in each column and on to the next column's low keeps one unbroken
        // line, and short peaks survive the reduction.
        path.lineTo(r.left() + x, yOf(*mx));
      }
    }
    p.setPen(QPen(ColourOf(c == 0 ? leftColor_ : rightColor_), 1.0));
    p.drawPath(path);
  }
  p.setClipping(false);
}

// The painter must be open on the same image, because fills are written straight into its pixels
// between the painter's own drawing calls.
void AudioVisualization2::PaintSpectrum(QPainter& p, QImage& image, const QRect& r) const {
  ComputeSpectra();
  const auto yOf = [&](double percent) { return YOn(r, percent); };
  if (spectra_.empty()) return;
  const size_t bins = spectra_.front().size();
  const double lo = std::log10(kLowestHz);
  const double hi = std::log10(std::max(kLowestHz * 2, sampleRate_ / 2.0));
  // One bin is about 10.8 Hz wide at 44100 Hz and size 4096.
  const double hzPerBin = static_cast<double>(sampleRate_) / fftSize_;
  const int w = r.width();
  // Level per pixel column: the strongest bin within the column, or the level between
  // the two nearest bins where the bins are wider than a column.
  const auto columnLevels = [&](const std::vector<float>& m) {
    std::vector<double> level(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
      const double f0 = std::pow(10.0, lo + (hi - lo) * x / w);
      const double f1 = std::pow(10.0, lo + (hi - lo) * (x + 1) / w);
      const auto b0 = static_cast<size_t>(std::ceil(f0 / hzPerBin));
      const auto b1 = std::min(bins - 1, static_cast<size_t>(std::floor(f1 / hzPerBin)));
      double v = 0.0;
      // With those numbers and 300 columns, the first column spans bin positions 1.86 to 1.90. No
      // whole bin lies in it, so b0 is 2 and b1 is 1, and the level is interpolated between bins 1
      // and 2. At high frequencies a column holds several bins, and taking the strongest keeps
      // narrow peaks visible.
      if (b0 <= b1) {
        for (size_t b = b0; b <= b1; ++b) v = std::max(v, static_cast<double>(m[b]));
      } else {
        const double pos = std::min(f0 / hzPerBin, static_cast<double>(bins - 1));
        const auto i = static_cast<size_t>(pos);
        const size_t j = std::min(i + 1, bins - 1);
        v = m[i] + (m[j] - m[i]) * (pos - static_cast<double>(i));
      }
      level[static_cast<size_t>(x)] = v;
    }
    return level;
  };

  p.setClipRect(r);
  // Relies on the order of the enum: the bar schemes come after vtFFTNormal.
  if (type_ <= vtFFTNormal) {
    // The area under each channel's curve, lightly filled (blended straight into the frame,
    // column by column), then the curve.
    QPolygonF line(w);
    // Direct pixel writes bypass the painter's clip, so rows are limited by hand to the plot and
    // the image.
    const int clipTop = std::max(r.top(), 0), clipBottom = std::min(r.bottom(), image.height() - 1);
    for (size_t c = 0; c < spectra_.size(); ++c) {
      const auto level = columnLevels(spectra_[c]);
      const QColor colour = ColourOf(c == 0 ? leftColor_ : rightColor_);
      // Two channels get a lighter fill so that the first stays visible under the second.
      const int alpha = spectra_.size() > 1 ? 70 : 110;
      // The weights add up to 255. At alpha 110, green 255 over a background green of 8 becomes
      // (255 * 110 + 8 * 145) / 255 = 114.
      const uint32_t sr = static_cast<uint32_t>(colour.red() * alpha), sg = static_cast<uint32_t>(colour.green() * alpha),
                     sb = static_cast<uint32_t>(colour.blue() * alpha), keep = static_cast<uint32_t>(255 - alpha);
      for (int x = 0; x < w; ++x) {
        const int y = yOf(PercentOfMagnitude(level[static_cast<size_t>(x)]));
        line[x] = QPointF(r.left() + x, y);
        const int px = r.left() + x;
        if (px < 0 || px >= image.width()) continue;
        // A level above the range starts at the plot's top; one below it starts under the last
        // row, and nothing is filled.
        for (int row = std::max(y, clipTop); row <= clipBottom; ++row) {
          auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(row)) + px;
          const QRgb d = *pixel;
          *pixel = qRgb(static_cast<int>((sr + qRed(d) * keep) / 255), static_cast<int>((sg + qGreen(d) * keep) / 255),
                        static_cast<int>((sb + qBlue(d) * keep) / 255));
        }
      }
      // A cosmetic pen: Qt's fast line stroker, smooth without the cost of a widened path.
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(colour, 0.0));
      p.drawPolyline(line);
    }
  } else {
    // Bars in a colour scheme that runs from the floor to full scale.
    std::vector<double> level(static_cast<size_t>(w), 0.0);
    for (const auto& m : spectra_) {
      const auto l = columnLevels(m);
      // Both channels share one set of bars, which shows the louder of them.
      for (size_t x = 0; x < level.size(); ++x) level[x] = std::max(level[x], l[x]);
    }
    // The gradient is tied to 0 and 100 percent rather than to the plot's edges, so a level keeps
    // its colour when the grid range changes.
    QLinearGradient g(0, yOf(0.0), 0, yOf(100.0));
    if (type_ == vtFFTFire) {
      g.setColorAt(0.0, QColor(90, 0, 0));
      g.setColorAt(0.45, QColor(230, 40, 0));
      g.setColorAt(0.75, QColor(255, 170, 0));
      g.setColorAt(1.0, QColor(255, 255, 200));
    } else if (type_ == vtFFTGlass) {
      g.setColorAt(0.0, QColor(0, 20, 90));
      g.setColorAt(0.5, QColor(30, 120, 230));
      g.setColorAt(0.8, QColor(120, 220, 255));
      g.setColorAt(1.0, QColor(240, 255, 255));
    } else {
      g.setColorAt(0.0, QColor(0, 50, 10));
      g.setColorAt(0.5, QColor(20, 200, 40));
      g.setColorAt(0.8, QColor(150, 255, 90));
      g.setColorAt(1.0, QColor(235, 255, 210));
    }
    constexpr int kBar = 4;  // pixels per bar, one of them a gap
    for (int x = 0; x < w; x += kBar) {
      double v = 0.0;
      // The last bar may cover fewer columns: a width of 10 gives bars from 0, 4 and 8, the last
      // with two columns.
      for (int i = x; i < std::min(w, x + kBar); ++i) v = std::max(v, level[static_cast<size_t>(i)]);
      const int y = yOf(PercentOfMagnitude(v));
      // Bars whose level lies below the shown range are skipped.
      if (y <= r.bottom()) p.fillRect(QRect(r.left() + x, y, kBar - 1, r.bottom() - y + 1), g);
    }
  }
  p.setClipping(false);
}

void AudioVisualization2::paintEvent(QPaintEvent*) {
  const QRect r = PlotRect();
  // The grid and its labels change seldom: they are drawn once into the background and each
  // frame starts from a copy of it.
  const bool timeLabels = type_ == vtAnalog;  // the oscilloscope labels the span it shows
  // New data does not clear the background flag, so a changed frame count is caught here;
  // otherwise the time labels would show the old span.
  if (!backgroundValid_ || background_.size() != size() || (timeLabels && backgroundFrames_ != frames_)) {
    background_ = QImage(size(), QImage::Format_RGB32);
    background_.fill(kBackground);
    QPainter g(&background_);
    PaintGrid(g, r);
    backgroundValid_ = true;
    backgroundFrames_ = frames_;
  }
  if (frame_.size() != background_.size()) frame_ = QImage(background_.size(), QImage::Format_RGB32);
  // Equal size and format give equal row lengths, so one block copy is enough. Assigning the image
  // would share its pixels and force a new allocation at the first write.
  std::memcpy(frame_.bits(), background_.constBits(), static_cast<size_t>(background_.sizeInBytes()));
  {
    // The inner scope ends this painter before the finished image is drawn on the widget.
    QPainter p(&frame_);
    if (type_ == vtAnalog) {
      p.setRenderHint(QPainter::Antialiasing);
      PaintOscilloscope(p, r);
    } else {
      PaintSpectrum(p, frame_, r);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setClipping(false);
    p.setPen(QColor(60, 68, 76));
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and bottom, so
    // the frame lies just outside the plot on all four sides.
    p.drawRect(r.adjusted(-1, -1, 0, 0));
  }
  QPainter w(this);
  w.drawImage(0, 0, frame_);
}

}  // namespace ui
