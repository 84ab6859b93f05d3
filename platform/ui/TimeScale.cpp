#include "platform/ui/TimeScale.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include "platform/ui/Twips.h"

namespace ui {

const QColor TimeScale::kFillColor = QColor(0x80, 0x80, 0xFF);
const QColor TimeScale::kOverColor = QColor(0xFF, 0x00, 0x00);

namespace {
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kWhite(0xFF, 0xFF, 0xFF);

QFont LabelFont() { return FontPt(QStringLiteral("Small Fonts"), 6); }
}  // namespace

TimeScale::TimeScale(QWidget* parent) : QWidget(parent), barColor_(kFillColor) {
  labels_[0] = QStringLiteral("0MB");
  for (int i = 1; i <= 5; ++i) labels_[i] = QStringLiteral(" %1MB").arg(i * 200);
  SetSize(0);
}

QSize TimeScale::sizeHint() const { return {Px(7545), Px(465)}; }

void TimeScale::SetAudioMode() {
  audioMode_ = true;
  labels_[0] = QStringLiteral("0 min");
  for (int i = 1; i <= 5; ++i) labels_[i] = QStringLiteral(" %1min").arg(i * 20);
  SetSize(0);
  update();
}

void TimeScale::SetDuration(double nDuration) {
  barTwips_ = (Twips(width()) - 20) * nDuration / 100.0;
  barColor_ = nDuration > 80 ? kOverColor : kFillColor;
  update();
}

void TimeScale::SetSize(int32_t nSize) {
  barTwips_ = (Twips(width()) - 20) * nSize / 1000.0;
  update();
}

QStringList TimeScale::LabelTexts() const {
  QStringList out;
  for (int i = 0; i < 5; ++i) out << labels_[i];  // the last one stays hidden
  return out;
}

void TimeScale::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double w = Twips(width());
  const double h = Twips(height());
  p.fillRect(rect(), palette().color(QPalette::Window));

  // The fill bar, cut off at the control's edge when it runs past the full scale.
  if (barTwips_ > 0) {
    const int left = Px(50);
    const int right = Px(50 + barTwips_);
    p.fillRect(QRect(left, Px(50), right - left, Px(0.4 * h)), barColor_);
  }

  // Twenty ticks along the top, one every twentieth of the width.
  p.setPen(palette().color(QPalette::WindowText));
  for (int i = 1; i <= 20; ++i) {
    const int x = Px(w / 20 * i);
    p.drawLine(x, Px(10), x, Px(h / 2));
  }

  // Labels sit on the bottom edge: the first at the left, the others centred on fifths.
  p.setFont(LabelFont());
  const QFontMetrics fm(p.font());
  const int baseline = height() - fm.descent();
  p.drawText(Px(10), baseline, labels_[0]);
  for (int i = 1; i <= 4; ++i) {
    const int tw = fm.horizontalAdvance(labels_[i]);
    p.drawText(Px(w / 5 * i) - tw / 2, baseline, labels_[i]);
  }

  // A sunken frame: grey and dark above and left, white below and right.
  const int r = Px(w - 10), b = Px(h - 10), one = Px(10);
  p.setPen(kWhite);
  p.drawLine(r, 0, r, b);
  p.drawLine(0, b, r, b);
  p.setPen(kGrey);
  p.drawLine(0, one, r, one);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawLine(one, 0, one, b);
}

}  // namespace ui
