#pragma once
// The FFT filter dialog: a response curve the user draws instead of sliders. Apply hides the
// window without unloading it, so that the opener can read the curve; Exit unloads it.
// Nothing is stored.

#include "editing/EffectDialog.h"

namespace ui {
class AudioTransformDisplay2;
}

class frmFFTFilter : public EffectDialog {
  Q_OBJECT
 public:
  frmFFTFilter();
  void Form_Load() override;

  ui::AudioTransformDisplay2* AudioTransformDisplay = nullptr;

 protected:
  void Applied() override;
};

// Linear gains of a curve in dB: 10 ^ (dB / 20) for each point.
void DbToLinear(std::vector<float>& gains);
