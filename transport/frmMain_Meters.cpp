// The level bars under the wave display, the input knob following the recording volume, and
// the graphic-equalizer strip above the wave display.
#include <QAction>
#include <QSlider>
#include <QTimer>

#include "platform/ui/AmpBar2.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/VolumeButtonB2.h"
#include "shell/frmMain.h"

namespace {

void SetLevel(QWidget* bar, int32_t level) {
  if (auto* b = qobject_cast<ui::AmpBar2*>(bar)) b->SetLevel(level);
}

}  // namespace

void frmMain::AudioEditor1_Levels(int32_t left, int32_t right) {
  SetLevel(AmpBar[0], left);
  SetLevel(AmpBar[1], right);
}

void frmMain::TimerAmpBar_Timer() {
  // Stopping the timer first makes it a one-shot: AudioEditor1_PlayEnded starts it, and the bars
  // drop to zero once.
  TimerAmpBar->stop();
  SetLevel(AmpBar[0], 0);
  SetLevel(AmpBar[1], 0);
}

void frmMain::AudioEditor1_InputVolumeChanged(int32_t volume) {
  if (auto* k = qobject_cast<ui::VolumeKnob*>(VolumeButtonInput)) k->SetValue(volume);
}

void frmMain::sldEqualizer_MouseUp() {
  auto* eq = qobject_cast<ui::Equalizer2*>(GraphicEqualizer);
  if (!eq) return;
  const int16_t range = static_cast<int16_t>(sldEqualizer->value());
  // One slider value sets both ends of the range: 20 gives -20 to +20.
  eq->SetRangeMax(range);
  eq->SetRangeMin(-range);
}

void frmMain::cmdSetZero_Click() {
  auto* eq = qobject_cast<ui::Equalizer2*>(GraphicEqualizer);
  if (!eq) return;
  // Bands count from 1, so the last one is kBands itself.
  for (int band = 1; band <= ui::Equalizer2::kBands; ++band) eq->SetBand(band, 0.0);
}

void frmMain::cmdApplyGraphic_Click() { ApplyGraphicEqualizer(); }

void frmMain::mnuViewEqualizer_Click() {
  const bool wasChecked = mnuViewEqualizer->isChecked();
  QAction* button = tbSound->Buttons(QStringLiteral("Equalizer"));
  // tbSound_ButtonClick reads the button's check, so the button is set first. The old menu state
  // was saved above because that call changes the menu's check as well.
  button->setChecked(!wasChecked);
  tbSound_ButtonClick(button);
  mnuViewEqualizer->setChecked(!wasChecked);
}
