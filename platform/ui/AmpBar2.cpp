#include "platform/ui/AmpBar2.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr int kSegmentStep = 4;  // pixels per segment along the bar, gap included
constexpr int kSegmentGap = 1;
constexpr double kYellowFrom = 0.65;  // share of the bar where green turns yellow
constexpr double kRedFrom = 0.85;     // and where yellow turns red

QColor SegmentColour(double position, bool lit) {
  if (position >= kRedFrom) return lit ? QColor(255, 48, 32) : QColor(70, 18, 14);
  if (position >= kYellowFrom) return lit ? QColor(250, 220, 40) : QColor(64, 58, 14);
  return lit ? QColor(40, 230, 70) : QColor(14, 60, 22);
}
}  // namespace

AmpBar2::AmpBar2(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void AmpBar2::SetLevel(int32_t level) {
  level = std::clamp(level, kMinLevel, kMaxLevel);
  if (level == level_) return;
  level_ = level;
  update();
}

int AmpBar2::SegmentCount() const {
  const int length = (IsVertical() ? height() : width()) - 2;
  return std::max(1, length / kSegmentStep);
}

int AmpBar2::LitSegments() const {
  // Any level above 0 lights at least one segment; 100 lights them all.
  const int n = SegmentCount();
  return static_cast<int>(std::ceil(static_cast<double>(level_) * n / kMaxLevel));
}

void AmpBar2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(12, 12, 12));
  const bool vertical = IsVertical();
  const int n = SegmentCount();
  const int lit = LitSegments();
  const int length = (vertical ? height() : width()) - 2;
  const int thickness = (vertical ? width() : height()) - 2;
  if (thickness <= 0 || length <= 0) return;
  // Segments are spread evenly over the whole length so the last one meets the end.
  for (int i = 0; i < n; ++i) {
    const int from = 1 + i * length / n;
    const int to = 1 + (i + 1) * length / n - kSegmentGap;
    if (to <= from) continue;
    const double position = (i + 0.5) / n;
    const QColor c = SegmentColour(position, i < lit);
    QRect r;
    if (vertical) {
      // Bottom to top.
      r = QRect(1, height() - to, thickness, to - from);
    } else {
      r = QRect(from, 1, to - from, thickness);
    }
    p.fillRect(r, c);
  }
}

}  // namespace ui
