/*
 * Shows a drawable response curve in the common effect dialog frame, with a display control in
 * place of the sliders. Loading gives the display the document's sample rate, and applying only
 * hides the window. DbToLinear turns decibel points into gain factors.
 */
#include "editing/frmFFTFilter.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "platform/ui/AudioTransformDisplay2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "platform/ui/AudioEditor2.h"

namespace {

const EffectDialogDesign& FFTFilterDesign() {
  static const EffectDialogDesign s{"FFT Filter", 6960, 4770, nullptr, false, false, EffectLayout::Rows, {}};
  return s;
}

}  // namespace

// Overwrites the values in place: 0 dB becomes 1, 20 dB becomes 10 and -20 dB becomes 0.1.
void DbToLinear(std::vector<float>& gains) {
  for (float& g : gains) g = static_cast<float>(std::pow(10.0, static_cast<double>(g) / 20.0));
}

frmFFTFilter::frmFFTFilter() : EffectDialog(FFTFilterDesign()) {
  auto* heading = new QLabel(QStringLiteral("Fast Fourier Filter"), this);
  heading->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 9.75, true));
  Top()->addWidget(heading);
  AudioTransformDisplay = new ui::AudioTransformDisplay2(this);
  AudioTransformDisplay->setObjectName(QStringLiteral("AudioTransformDisplay"));
  AudioTransformDisplay->setFixedSize(ui::Px(6795), ui::Px(3735));
  Top()->addWidget(AudioTransformDisplay);
}

void frmFFTFilter::Form_Load() {
  EffectDialog::Form_Load();
  // The frequency axis of the document the curve will be applied to.
  if (app::FrameServices* frame = app::Frame()) {
    const int32_t rate = frame->Editor()->FileInfo()->SampleRate();
    // A rate of zero or less is not passed on, so the display keeps the one it has.
    if (rate > 0) AudioTransformDisplay->SetSampleRate(rate);
  }
}

void frmFFTFilter::Applied() { hide(); }
