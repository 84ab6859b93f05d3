/*
 * Paints the knob back to front: dim ring, lit arc, shadow, face, pointer. The base class supplies
 * Share for the arc and PointerAngle for the pointer; both come from the same value, so the arc
 * ends where the pointer aims. The radii follow the shorter side, which keeps the knob round in an
 * oblong widget.
 */
#include "platform/ui/VolumeButtonA2.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace ui {

VolumeButtonA2::VolumeButtonA2(QWidget* parent) : VolumeKnob(parent) {}

void VolumeButtonA2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  // Below this the fixed minimum widths use up the radius: a side of 4 would give a knobRadius of
  // -3.
  if (side < 8) return;
  const QPointF c(width() / 2.0, height() / 2.0);
  const double outer = side / 2.0 - 1.0;
  const double ringWidth = std::max(2.0, side * 0.07);
  // The pen straddles its path, so half its width is taken off to keep the ring within outer.
  const double ringRadius = outer - ringWidth / 2.0;
  const double knobRadius = outer - ringWidth - std::max(2.0, side * 0.06);

  // Ring: the whole sweep dim, the turned part lit. Qt's arcs run counter-clockwise from
  // three o'clock in 1/16 degrees; the sweep starts at the lower left (225 degrees).
  const QRectF ringRect(c.x() - ringRadius, c.y() - ringRadius, 2 * ringRadius, 2 * ringRadius);
  QPen ring(QColor(55, 58, 62), ringWidth, Qt::SolidLine, Qt::FlatCap);
  p.setPen(ring);
  p.drawArc(ringRect, 225 * 16, static_cast<int>(-kSweepDegrees * 16));
  const double lit = Share() * kSweepDegrees;
  if (lit > 0.0) {
    ring.setColor(isEnabled() ? QColor(60, 200, 255) : QColor(120, 120, 120));
    p.setPen(ring);
    // A negative span runs clockwise. At half volume lit is 135, so the arc goes from 225 to 90
    // degrees, straight up, where PointerAngle is 0.
    p.drawArc(ringRect, 225 * 16, static_cast<int>(-lit * 16));
  }

  // Knob face with a soft shadow.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawEllipse(c + QPointF(1.5, 2.0), knobRadius, knobRadius);
  QRadialGradient face(c - QPointF(knobRadius * 0.35, knobRadius * 0.45), knobRadius * 1.6);
  face.setColorAt(0.0, QColor(120, 124, 130));
  face.setColorAt(0.5, QColor(62, 65, 70));
  face.setColorAt(1.0, QColor(28, 30, 33));
  p.setBrush(face);
  p.setPen(QPen(QColor(20, 20, 22), 1.0));
  p.drawEllipse(c, knobRadius, knobRadius);

  // Pointer.
  const double a = qDegreesToRadians(PointerAngle());
  const QPointF dir(std::sin(a), -std::cos(a));
  QPen pointer(QColor(235, 240, 245), std::max(1.5, side * 0.035), Qt::SolidLine, Qt::RoundCap);
  p.setPen(pointer);
  p.drawLine(c + dir * (knobRadius * 0.35), c + dir * (knobRadius * 0.85));
}

}  // namespace ui
