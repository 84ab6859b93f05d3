/*
 * Keeps twelve gains in dB, paints them as faders and turns mouse and wheel input into new gains.
 * Painting and hit testing share one set of geometry functions, computed afresh from the widget
 * size, the font and the current range, so what is drawn and what can be grabbed stay in step.
 * User input goes through BandAt and GainAt to UserSet, which stores through SetBand and raises
 * the signal. Code that calls SetBand directly gets the same clamping and repaint but no signal.
 */
#include "platform/ui/Equalizer2.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/Twips.h"

namespace ui {

namespace {
constexpr std::array<const char*, Equalizer2::kBands> kLabels = {
    "31", "62", "125", "250", "500", "1k", "2k", "4k", "6k", "9k", "12k", "16k"};
constexpr int kMargin = 3;
}  // namespace

Equalizer2::Equalizer2(QWidget* parent) : QWidget(parent) {
  setFont(FontPt(font().family(), 6.75));
  // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QString Equalizer2::BandLabel(int i) {
  if (i < 1 || i > kBands) return {};
  return QString::fromLatin1(kLabels[static_cast<size_t>(i - 1)]);
}

float Equalizer2::Band(int i) const {
  if (i < 1 || i > kBands) return 0.0f;
  return bands_[static_cast<size_t>(i - 1)];
}

void Equalizer2::SetBand(int i, double db) {
  if (i < 1 || i > kBands) return;
  // NaN has to be replaced before the clamp, which would let it through because its comparisons
  // are false. Infinities go to the matching end of the range.
  if (!std::isfinite(db)) db = std::isnan(db) ? 0.0 : (db > 0 ? rangeMax_ : rangeMin_);
  const auto v = static_cast<float>(std::clamp(db, static_cast<double>(rangeMin_), static_cast<double>(rangeMax_)));
  float& band = bands_[static_cast<size_t>(i - 1)];
  if (band == v) return;
  band = v;
  update();
}

void Equalizer2::ClampAll() {
  // The old gains are not kept: 15 dB cut to 10 by a narrower range stays at 10 when the range
  // widens again.
  for (float& b : bands_) b = std::clamp(b, static_cast<float>(rangeMin_), static_cast<float>(rangeMax_));
}

void Equalizer2::SetRangeMax(int value) {
  // A maximum of at least 1 and a minimum of at most -1 keep 0 dB on the scale and the divisor in
  // PositionOf above zero.
  rangeMax_ = static_cast<int16_t>(std::clamp(value, 1, int{kLargestRange}));
  ClampAll();
  update();
}

void Equalizer2::SetRangeMin(int value) {
  rangeMin_ = static_cast<int16_t>(std::clamp(value, -int{kLargestRange}, -1));
  ClampAll();
  update();
}

void Equalizer2::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  update();
}

int Equalizer2::ScaleWidth() const {
  return QFontMetrics(font()).horizontalAdvance(QStringLiteral("-100")) + 4;
}

int Equalizer2::LabelHeight() const { return QFontMetrics(font()).height(); }

QRect Equalizer2::BandColumn(int i) const {
  const int left = ScaleWidth() + kMargin;
  // At least one pixel for each band, even in a very narrow widget.
  const int span = std::max(kBands, width() - left - kMargin);
  // Edges are scaled from the band number, not added up from a rounded width, so neighbours meet
  // without gaps: a span of 320 gives widths of 26, then 27.
  const int x0 = left + (i - 1) * span / kBands;
  const int x1 = left + i * span / kBands;
  return {x0, 0, x1 - x0, height()};
}

int Equalizer2::TrackTop() const { return kMargin + 3; }

int Equalizer2::TrackBottom() const {
  // Staying below the top by at least one pixel keeps GainAt from dividing by zero.
  return std::max(TrackTop() + 1, height() - LabelHeight() - kMargin - 3);
}

int Equalizer2::PositionOf(double db) const {
  // The share runs from the top down: with -20..20 and a track from 6 to 66, 10 dB is a share of
  // 0.25 and lands at 21.
  const double share = (rangeMax_ - db) / (rangeMax_ - rangeMin_);
  return TrackTop() + static_cast<int>(std::lround(share * (TrackBottom() - TrackTop())));
}

double Equalizer2::GainAt(int y) const {
  const double share =
      std::clamp(static_cast<double>(y - TrackTop()) / (TrackBottom() - TrackTop()), 0.0, 1.0);
  const double db = rangeMax_ - share * (rangeMax_ - rangeMin_);
  return std::round(db * 10.0) / 10.0;  // tenths of a dB
}

int Equalizer2::BandAt(int x) const {
  for (int i = 1; i <= kBands; ++i) {
    const QRect c = BandColumn(i);
    if (x >= c.left() && x <= c.right()) return i;
  }
  return 0;
}

void Equalizer2::UserSet(int band, double db) {
  const float before = Band(band);
  SetBand(band, db);
  // Compares the stored gains after clamping, so dragging on past the end of the track raises no
  // further signals.
  if (Band(band) != before) emit BandsChanged();
}

void Equalizer2::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The band is fixed at the press; later moves use only the height, so drifting sideways does not
  // touch a neighbour.
  dragBand_ = BandAt(static_cast<int>(e->position().x()));
  if (dragBand_ != 0) UserSet(dragBand_, GainAt(static_cast<int>(e->position().y())));
}

void Equalizer2::mouseMoveEvent(QMouseEvent* e) {
  if (dragBand_ != 0) UserSet(dragBand_, GainAt(static_cast<int>(e->position().y())));
}

void Equalizer2::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragBand_ = 0;
}

void Equalizer2::wheelEvent(QWheelEvent* e) {
  const int band = BandAt(static_cast<int>(e->position().x()));
  const int notches = e->angleDelta().y() / 120;
  if (band == 0 || notches == 0) return;
  // Rounds to a whole dB first, so one notch up from 9.3 gives 10; SetBand limits the result.
  UserSet(band, std::round(Band(band)) + notches);
  e->accept();
}

void Equalizer2::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  update();
}

void Equalizer2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(30, 32, 36));
  const QColor text(200, 204, 210);
  const QColor grid(58, 62, 68);
  const QColor accent = active_ ? QColor(70, 210, 110) : QColor(120, 124, 128);
  const QColor thumbFace = active_ ? QColor(225, 230, 235) : QColor(150, 152, 156);
  const int top = TrackTop();
  const int bottom = TrackBottom();
  const int zero = PositionOf(0.0);
  const QFontMetrics fm(font());

  // dB scale: top, centre and bottom values with grid lines across the bands.
  p.setFont(font());
  const int scaleRight = ScaleWidth();
  const auto scaleMark = [&](int y, int db) {
    p.setPen(grid);
    p.drawLine(scaleRight + kMargin, y, width() - kMargin, y);
    p.setPen(text);
    const QRect r(0, y - fm.height() / 2, scaleRight - 2, fm.height());
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, QString::number(db));
  };
  scaleMark(top, rangeMax_);
  scaleMark(zero, 0);
  scaleMark(bottom, rangeMin_);
  p.setPen(grid);
  for (int q : {1, 3}) {  // quarter lines, unlabelled
    const int y = top + q * (bottom - top) / 4;
    // On an uneven range a quarter line can fall on the 0 dB line, as with -60..20, and is then
    // left out.
    if (std::abs(y - zero) > 2) p.drawLine(scaleRight + kMargin, y, width() - kMargin, y);
  }

  for (int i = 1; i <= kBands; ++i) {
    const QRect col = BandColumn(i);
    const int cx = col.center().x();
    // Track slot.
    p.fillRect(QRect(cx - 1, top, 3, bottom - top + 1), QColor(12, 12, 14));
    // Lit part from 0 dB to the gain.
    const int y = PositionOf(Band(i));
    if (y != zero) p.fillRect(QRect(cx - 1, std::min(y, zero), 3, std::abs(y - zero) + 1), accent);
    // Fader cap.
    const int tw = std::clamp(col.width() - 6, 6, 16);
    const QRect cap(cx - tw / 2, y - 2, tw, 5);
    p.fillRect(cap, thumbFace);
    p.setPen(QColor(10, 10, 10));
    // A one-pixel outline extends one pixel beyond the rectangle's size, hence the reduction to
    // stay within the cap.
    p.drawRect(cap.adjusted(0, 0, -1, -1));
    p.setPen(accent.darker(130));
    p.drawLine(cap.left() + 1, y, cap.right() - 1, y);
    // Band label.
    p.setPen(text);
    p.drawText(QRect(col.left(), bottom + 3, col.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               BandLabel(i));
  }
}

}  // namespace ui
