/*
 * Builds Qt mouse and wheel events by hand and delivers them with sendEvent, so the control has
 * handled an event before the helper returns and a test can check its state on the next line.
 * Press, Move and Release go through Mouse, and Drag chains them into one stroke. SpyOn and Grab
 * cover the output side: the signals raised and the pixels painted.
 */
#pragma once
// Synthetic input and pixel helpers for the control tests.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

namespace controls_test {

// Records the signals a control raises, with their arguments.
struct Spy {
  std::vector<QVariantList> args;
  int count() const { return static_cast<int>(args.size()); }
};

template <class Sender, class Obj, class... Args>
std::shared_ptr<Spy> SpyOn(Sender* sender, void (Obj::*signal)(Args...)) {
  // The connected lambda shares ownership of the record, so a signal raised after the test drops
  // its pointer still has somewhere to write.
  auto spy = std::make_shared<Spy>();
  QObject::connect(sender, signal, [spy](Args... a) {
    spy->args.push_back(QVariantList{QVariant::fromValue(a)...});
  });
  return spy;
}

inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos,
                  Qt::MouseButton button = Qt::LeftButton) {
  // Qt reports the buttons held after the event, so a release carries none while a press or a move
  // carries the left one.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                   : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint pos) { Mouse(w, QEvent::MouseButtonPress, pos); }
inline void Move(QWidget* w, QPoint pos) { Mouse(w, QEvent::MouseMove, pos); }
inline void Release(QWidget* w, QPoint pos) { Mouse(w, QEvent::MouseButtonRelease, pos); }

inline void Drag(QWidget* w, QPoint from, QPoint to, int steps = 4) {
  Press(w, from);
  // QPoint division rounds: from x 10 to x 20 in 3 steps the moves land on 13, 17 and 20. The last
  // move is exactly on the end point.
  for (int i = 1; i <= steps; ++i) Move(w, from + (to - from) * i / steps);
  Release(w, to);
}

inline void Wheel(QWidget* w, QPoint pos, int notches) {
  // Qt counts wheel angles in eighths of a degree, and a usual notch of 15 degrees gives 120.
  // Negative notches turn the wheel the other way.
  QWheelEvent e(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, 120 * notches),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

inline QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A pixel is "lit" in a given hue family when that channel clearly dominates.
inline bool IsRed(QColor c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }
inline bool IsGreen(QColor c) { return c.green() > 160 && c.red() < 120 && c.blue() < 140; }
inline bool IsBright(QColor c) { return std::max({c.red(), c.green(), c.blue()}) > 120; }

}  // namespace controls_test
