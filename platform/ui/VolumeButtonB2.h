#pragma once
// Volume knob of the main window's side panel: a light knob with a marker dot and a
// ring of dots that light up to the turned position. Members and behaviour: VolumeKnob.

#include "platform/ui/VolumeKnob.h"

namespace ui {

class VolumeButtonB2 : public VolumeKnob {
  Q_OBJECT
 public:
  explicit VolumeButtonB2(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {60, 60}; }

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace ui
