/*
 * Paints the knob in one pass from the state VolumeKnob keeps: first the dots around the sweep,
 * then shadow, bevelled face, inner cap and marker. Share decides which dots light and
 * PointerAngle places the marker, both on the same clockwise-from-top angles, so the last lit dot
 * and the marker keep step. Most colours come from the palette, the marker's and the shadow's are
 * fixed.
 */
#include "platform/ui/VolumeButtonB2.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace ui {

VolumeButtonB2::VolumeButtonB2(QWidget* parent) : VolumeKnob(parent) {}

void VolumeButtonB2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  if (side < 8) return;
  const QPointF c(width() / 2.0, height() / 2.0);
  const double outer = side / 2.0 - 1.0;
  const double dot = std::max(1.2, side * 0.035);
  const double dotRadius = outer - dot;
  // For a side of 60, dot is 2.1, dotRadius 26.9 and knobRadius 21.8, leaving a gap of 3 inside
  // the dots.
  const double knobRadius = dotRadius - dot - std::max(2.0, side * 0.05);

  // Ring of dots over the sweep, lit up to the pointer.
  constexpr int kDots = 21;
  const double share = Share();
  p.setPen(Qt::NoPen);
  for (int i = 0; i < kDots; ++i) {
    const double t = static_cast<double>(i) / (kDots - 1);
    // 21 dots leave 20 gaps of 13.5 degrees, from -135 to +135.
    const double a = qDegreesToRadians(-kSweepDegrees / 2 + t * kSweepDegrees);
    const QPointF pos = c + QPointF(std::sin(a), -std::cos(a)) * dotRadius;
    // The tolerance keeps rounding from darkening a dot exactly at the pointer; the second test
    // keeps the first dot dark at Min, where t and share are both 0. A share of 0.5 lights 11
    // dots.
    const bool on = t <= share + 1e-9 && share > 0.0;
    p.setBrush(on && isEnabled() ? palette().color(QPalette::Highlight)
                                 : palette().color(QPalette::Mid));
    p.drawEllipse(pos, dot, dot);
  }

  // Light knob with a shadow and a bevel.
  p.setBrush(QColor(0, 0, 0, 50));
  p.drawEllipse(c + QPointF(1.0, 1.5), knobRadius, knobRadius);
  QLinearGradient face(c.x(), c.y() - knobRadius, c.x(), c.y() + knobRadius);
  const QColor base = palette().color(QPalette::Button);
  face.setColorAt(0.0, base.lighter(125));
  face.setColorAt(1.0, base.darker(125));
  p.setBrush(face);
  p.setPen(QPen(palette().color(QPalette::Shadow), 1.0));
  p.drawEllipse(c, knobRadius, knobRadius);
  // Shaded the opposite way to the face, so the cap looks hollowed.
  QLinearGradient cap(c.x(), c.y() - knobRadius, c.x(), c.y() + knobRadius);
  cap.setColorAt(0.0, base.darker(110));
  cap.setColorAt(1.0, base.lighter(115));
  p.setBrush(cap);
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, knobRadius * 0.8, knobRadius * 0.8);

  // Marker dot.
  const double a = qDegreesToRadians(PointerAngle());
  const QPointF pos = c + QPointF(std::sin(a), -std::cos(a)) * (knobRadius * 0.6);
  p.setBrush(isEnabled() ? QColor(210, 40, 30) : QColor(130, 130, 130));
  p.drawEllipse(pos, std::max(1.5, knobRadius * 0.12), std::max(1.5, knobRadius * 0.12));
}

}  // namespace ui
