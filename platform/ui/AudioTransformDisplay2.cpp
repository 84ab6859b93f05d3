/*
 * Turns mouse strokes into a stored array of gains and draws that array as a curve over a decibel
 * and frequency grid. A press or drag goes through Paint, which maps pixel rows to gains, compares
 * pixel columns with each point's position, writes the array and requests a repaint; paintEvent
 * then maps the array back to pixels. Both directions start from PlotRect, worked out afresh from
 * the widget's size and font, so strokes and drawing agree after a resize. The array's length is
 * itself the point count, so changing the resolution means replacing the array.
 */
#include "platform/ui/AudioTransformDisplay2.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "platform/ui/Twips.h"

namespace ui {

namespace {
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 10;

QString HzLabel(double hz) {
  if (hz >= 1000.0) return QString::number(hz / 1000.0) + QStringLiteral("k");
  return QString::number(hz);
}
}  // namespace

AudioTransformDisplay2::AudioTransformDisplay2(QWidget* parent)
    : QWidget(parent), values_(static_cast<size_t>(kDefaultPointCount), 0.0f) {
  setFont(FontPt(font().family(), 6.75));
  // Qt no longer clears the background with this attribute set, so paintEvent has to cover the
  // whole widget itself; its first fill does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

float AudioTransformDisplay2::Value(int point) const {
  if (point < 0 || point >= PointCount()) return 0.0f;
  return values_[static_cast<size_t>(point)];
}

void AudioTransformDisplay2::SetPointCount(int32_t count) {
  count = std::clamp(count, kMinPointCount, kMaxPointCount);
  const int32_t old = PointCount();
  if (count == old) return;
  // Point j of the new curve lies at the same frequency as the fractional point
  // j * old / count of the old one.
  std::vector<float> resampled(static_cast<size_t>(count));
  for (int32_t j = 0; j < count; ++j) {
    const double pos = static_cast<double>(j) * old / count;
    const auto i0 = static_cast<int32_t>(std::floor(pos));
    // Both neighbours are capped at the last old point, because growing the curve reads past it:
    // from 512 to 1024 points, j = 1023 gives pos 511.5, and the neighbours 511 and 512 both
    // become 511, holding the last gain.
    const int32_t a = std::min(i0, old - 1);
    const int32_t b = std::min(i0 + 1, old - 1);
    const double t = pos - i0;
    resampled[static_cast<size_t>(j)] = static_cast<float>(
        values_[static_cast<size_t>(a)] * (1.0 - t) + values_[static_cast<size_t>(b)] * t);
  }
  values_ = std::move(resampled);
  update();
}

void AudioTransformDisplay2::SetSampleRate(int32_t rate) {
  sampleRate_ = std::max(rate, 1000);
  update();
}

double AudioTransformDisplay2::FrequencyOf(int point) const {
  // The last point stays one step short of half the sample rate: at 44100 Hz with 512 points a
  // step is about 43.07 Hz, and point 511 lies at about 22007 Hz, not 22050.
  return static_cast<double>(point) * (sampleRate_ / 2.0) / PointCount();
}

QRect AudioTransformDisplay2::PlotRect() const {
  const QFontMetrics fm(font());
  const int left = fm.horizontalAdvance(QStringLiteral("-30 dB")) + 6;
  const int bottom = fm.height() + fm.height() / 2 + 4;
  // The minimum of 10 pixels keeps width - 1 and height - 1 above zero in a tiny widget;
  // FrequencyAtX and DbAtY divide by them.
  return QRect(left, kTopMargin, std::max(10, width() - left - kRightMargin),
               std::max(10, height() - kTopMargin - bottom));
}

int AudioTransformDisplay2::XOfFrequency(double hz) const {
  const QRect r = PlotRect();
  const double lo = std::log10(kLowestShownHz);
  const double hi = std::log10(std::max(kLowestShownHz * 2, sampleRate_ / 2.0));
  // Raising hz to the lowest shown frequency first keeps 0 Hz out of the logarithm. At 44100 Hz,
  // 1000 Hz gives (3 - 1.301) / (4.343 - 1.301), about 0.56 of the width.
  const double share = (std::log10(std::max(hz, kLowestShownHz)) - lo) / (hi - lo);
  return r.left() + static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (r.width() - 1)));
}

double AudioTransformDisplay2::FrequencyAtX(int x) const {
  const QRect r = PlotRect();
  const double lo = std::log10(kLowestShownHz);
  const double hi = std::log10(std::max(kLowestShownHz * 2, sampleRate_ / 2.0));
  const double share = std::clamp(static_cast<double>(x - r.left()) / (r.width() - 1), 0.0, 1.0);
  return std::pow(10.0, lo + share * (hi - lo));
}

double AudioTransformDisplay2::PointX(int point) const {
  const QRect r = PlotRect();
  const double lo = std::log10(kLowestShownHz);
  const double hi = std::log10(std::max(kLowestShownHz * 2, sampleRate_ / 2.0));
  const double hz = std::max(FrequencyOf(point), kLowestShownHz);
  const double share = std::clamp((std::log10(hz) - lo) / (hi - lo), 0.0, 1.0);
  return r.left() + share * (r.width() - 1);
}

int AudioTransformDisplay2::YOfDb(double db) const {
  const QRect r = PlotRect();
  // Gain falls as y grows, so the share is measured down from the maximum: 0 dB lies 12 / 42,
  // about 0.29, of the way down.
  const double share = (kMaxDb - db) / (kMaxDb - kMinDb);
  return r.top() + static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * (r.height() - 1)));
}

double AudioTransformDisplay2::DbAtY(int y) const {
  const QRect r = PlotRect();
  const double share = std::clamp(static_cast<double>(y - r.top()) / (r.height() - 1), 0.0, 1.0);
  const double db = kMaxDb - share * (kMaxDb - kMinDb);
  // Rounds to tenths of a decibel, so a row close to a round gain can hit it: in a plot 200 pixels
  // high, row 57 works out at -0.03 dB and reads as 0.
  return std::round(db * 10.0) / 10.0;
}

void AudioTransformDisplay2::Paint(QPoint from, QPoint to) {
  const double x0 = std::min(from.x(), to.x());
  const double x1 = std::max(from.x(), to.x());
  // The ends are sorted by x for the interpolation, so the gains must be swapped along with them:
  // db0 belongs to the left end even when the stroke runs leftwards.
  const double db0 = DbAtY(from.x() <= to.x() ? from.y() : to.y());
  const double db1 = DbAtY(from.x() <= to.x() ? to.y() : from.y());
  // Every point whose position lies within the stroke (widened by half a pixel so a
  // press covers the points drawn on that pixel column).
  int nearest = 0;
  double nearestDistance = 1e300;
  bool any = false;
  for (int i = 0; i < PointCount(); ++i) {
    const double px = PointX(i);
    const double distance = std::abs(px - to.x());
    if (distance < nearestDistance) {
      nearestDistance = distance;
      nearest = i;
    }
    if (px < x0 - 0.5 || px > x1 + 0.5) continue;
    // A press or a purely vertical move has no width to divide by; t = 1 then picks db1, which is
    // the gain at the newest position.
    const double t = x1 > x0 ? std::clamp((px - x0) / (x1 - x0), 0.0, 1.0) : 1.0;
    values_[static_cast<size_t>(i)] = static_cast<float>(db0 + (db1 - db0) * t);
    any = true;
  }
  // Where the points are sparser than pixels, the stroke may fall between two of them:
  // the nearest point takes the gain under the pointer.
  if (!any || nearestDistance > 0.5) values_[static_cast<size_t>(nearest)] = static_cast<float>(DbAtY(to.y()));
  update();
}

void AudioTransformDisplay2::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  drawing_ = true;
  last_ = e->position().toPoint();
  Paint(last_, last_);
}

void AudioTransformDisplay2::mouseMoveEvent(QMouseEvent* e) {
  if (!drawing_) return;
  const QPoint p = e->position().toPoint();
  Paint(last_, p);
  // Each stroke starts where the previous one ended, which keeps a fast drag continuous; this must
  // follow Paint, which needs the old position.
  last_ = p;
}

void AudioTransformDisplay2::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) drawing_ = false;
}

void AudioTransformDisplay2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  const QRect r = PlotRect();
  p.fillRect(r, QColor(18, 22, 28));
  const QFontMetrics fm(font());
  p.setFont(font());
  const QColor gridColour(48, 56, 66);
  const QColor textColour = palette().color(QPalette::WindowText);

  // Gain lines every 6 dB, labelled on the left.
  for (int db = static_cast<int>(kMaxDb); db >= static_cast<int>(kMinDb); db -= 6) {
    const int y = YOfDb(db);
    p.setPen(db == 0 ? QColor(110, 120, 132) : gridColour);
    p.drawLine(r.left(), y, r.right(), y);
    p.setPen(textColour);
    // The top and bottom labels stay level with the plot, clear of the frequency labels.
    const int top = std::clamp(y - fm.height() / 2, 0, std::max(0, r.bottom() + 1 - fm.height()));
    p.drawText(QRect(0, top, r.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1 dB").arg(db));
  }
  // Frequency lines at 1-2-5 steps, decades labelled below.
  const double nyquist = sampleRate_ / 2.0;
  // Starts far to the left so that the first label always passes the spacing test below.
  int lastLabelRight = -1000;
  for (double decade = 10.0; decade <= nyquist; decade *= 10.0) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double hz = decade * m;
      if (hz < kLowestShownHz || hz > nyquist) continue;
      const int x = XOfFrequency(hz);
      p.setPen(m == 1.0 ? QColor(70, 80, 92) : gridColour);
      p.drawLine(x, r.top(), x, r.bottom());
      const QString label = HzLabel(hz);
      const int w = fm.horizontalAdvance(label);
      // A label at the plot's left edge starts there, clear of the unit and gain labels.
      const int left = std::max(x - w / 2 - 1, r.left());
      // Frequencies come in rising order, so comparing with the last drawn label is enough to
      // prevent overlap. A label that doesn't fit is dropped while its grid line stays.
      if (left > lastLabelRight + 4 && left + w + 2 <= width()) {
        p.setPen(textColour);
        p.drawText(QRect(left, r.bottom() + 3, w + 2, fm.height()), Qt::AlignCenter, label);
        lastLabelRight = left + w + 2;
      }
    }
  }
  p.setPen(textColour);
  const QString hzUnit = QStringLiteral("Hz");
  p.drawText(QRect(0, r.bottom() + 3, r.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignTop, hzUnit);

  // The curve, with the area between it and 0 dB shaded.
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipRect(r);
  QPainterPath curve;
  for (int i = 0; i < PointCount(); ++i) {
    const QPointF pt(PointX(i), YOfDb(values_[static_cast<size_t>(i)]));
    if (i == 0) curve.moveTo(pt);
    else curve.lineTo(pt);
  }
  QPainterPath area = curve;
  const double zeroY = YOfDb(0.0);
  // The outline runs down or up to the 0 dB level at the last point and back along it, so boosts
  // and cuts are both shaded towards that level. It is a copy, which leaves the curve open for its
  // own pen.
  area.lineTo(PointX(PointCount() - 1), zeroY);
  area.lineTo(PointX(0), zeroY);
  area.closeSubpath();
  p.fillPath(area, QColor(255, 170, 40, 60));
  p.setPen(QPen(QColor(255, 180, 50), 1.6));
  p.drawPath(curve);
  p.setClipping(false);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(90, 98, 108));
  // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
  // height; shrinking it keeps the frame on the plot's own edge pixels.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace ui
