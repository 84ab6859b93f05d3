#pragma once
// Volume knob of the player window: a dark metal knob inside a ring of ticks, with the
// turned part of the ring lit. Members and behaviour: VolumeKnob.

#include "platform/ui/VolumeKnob.h"

namespace ui {

class VolumeButtonA2 : public VolumeKnob {
  Q_OBJECT
 public:
  explicit VolumeButtonA2(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {100, 100}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace ui
