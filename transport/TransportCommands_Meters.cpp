// The level bars under the wave display, the input knob following the recording volume, and
// the graphic-equalizer strip above the wave display.
#include <QAction>
#include <QSlider>
#include <QTimer>

#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/VolumeButtonB2.h"
#include "transport/TransportCommands.h"

namespace {

void SetLevel(QWidget* bar, int32_t level) {
  if (auto* b = qobject_cast<ui::AmpBar2*>(bar)) b->SetLevel(level);
}

}  // namespace

void TransportCommands::AudioEditor1_Levels(int32_t left, int32_t right) {
  SetLevel(controls_.AmpBar[0], left);
  SetLevel(controls_.AmpBar[1], right);
}

void TransportCommands::TimerAmpBar_Timer() {
  // Stopping the timer makes its tick a single one after AudioEditor1_PlayEnded starts it. It also
  // cancels a pending tick when EnterState calls this directly.
  controls_.TimerAmpBar->stop();
  SetLevel(controls_.AmpBar[0], 0);
  SetLevel(controls_.AmpBar[1], 0);
}

void TransportCommands::AudioEditor1_InputVolumeChanged(int32_t volume) {
  if (auto* k = qobject_cast<ui::VolumeKnob*>(controls_.VolumeButtonInput)) k->SetValue(volume);
}

void TransportCommands::sldEqualizer_MouseUp() {
  auto* eq = qobject_cast<ui::Equalizer2*>(controls_.GraphicEqualizer);
  if (!eq) return;
  const int16_t range = static_cast<int16_t>(controls_.sldEqualizer->value());
  // One slider value sets both ends: 35 gives -35 to 35. The slider's range of 10 to 92 fits the
  // 16-bit type.
  eq->SetRangeMax(range);
  eq->SetRangeMin(-range);
}

void TransportCommands::cmdSetZero_Click() {
  auto* eq = qobject_cast<ui::Equalizer2*>(controls_.GraphicEqualizer);
  if (!eq) return;
  // Bands count from 1, so kBands itself is included. Only the strip's bands change; the audio is
  // not touched until Apply.
  for (int band = 1; band <= ui::Equalizer2::kBands; ++band) eq->SetBand(band, 0.0);
}

void TransportCommands::cmdApplyGraphic_Click() {
  // Calling an empty std::function would throw, so Apply does nothing if no action was handed
  // over.
  if (controls_.ApplyGraphicEqualizer) controls_.ApplyGraphicEqualizer();
}

void TransportCommands::mnuViewEqualizer_Click() {
  const bool wasChecked = controls_.mnuViewEqualizer->isChecked();
  QAction* button = controls_.tbSound->Buttons(QStringLiteral("Equalizer"));
  // Set before the call below, because tbSound_ButtonClick reads the button's check to decide
  // whether to show the strip.
  button->setChecked(!wasChecked);
  tbSound_ButtonClick(button);
  controls_.mnuViewEqualizer->setChecked(!wasChecked);
}
