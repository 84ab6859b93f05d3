// The player window's display and sound controls: display type, FFT size and window, grid and
// axes, Y range, colours; the equalizer with its switch; the volume knob; the output device
// with balance and mute of its line 0.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/CommonDialog.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioVisualization2.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/VolumeButtonA2.h"
#include "app/FrameControls.h"
#include "transport/frmPlayer.h"

namespace {

// A value the slider cannot take is not written; the window's own puts raise nothing.
void PutValue(QSlider* s, int value) {
  // QSlider would clamp an outside value to its nearest end. Returning first leaves the slider
  // where it was.
  if (value < s->minimum() || value > s->maximum()) return;
  const QSignalBlocker block(s);
  s->setValue(value);
}

void PutMaximum(QSlider* s, int maximum) {
  // Given a maximum below the minimum, QSlider pulls the minimum down as well, so such a value is
  // dropped and the range stays.
  if (maximum < s->minimum()) return;
  // Lowering the maximum can also pull the slider's value down, and the blocker covers that change
  // too.
  const QSignalBlocker block(s);
  s->setMaximum(maximum);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Display type, FFT size and window, grid and axes

void frmPlayer::Combo3_Click() { Combo3_Change(); }

// The text is matched exactly, capitals included, and the matching radio button is checked. The
// view itself is set in the Option handlers.
void frmPlayer::Combo3_Change() {
  const QString text = Combo3->currentText();
  if (text == QLatin1String("Analog")) Option1->setChecked(true);
  else if (text == QLatin1String("Linear")) Option2->setChecked(true);
  else if (text == QLatin1String("Normal")) Option3->setChecked(true);
  else if (text == QLatin1String("Flame")) Option11->setChecked(true);
  else if (text == QLatin1String("Ice")) Option12->setChecked(true);
  else {
    // Any other text, an empty one included, is replaced by Normal. If that edit brings this
    // handler in again, it takes the Normal branch and ends there.
    Combo3->setEditText(QStringLiteral("Normal"));
    Option3->setChecked(true);
  }
}

// Choosing a type also sets the X axis, which replaces whatever Check2_Click last set. Only the
// analog type turns it off.
void frmPlayer::Option1_Click() {
  AV1->SetVisualizationType(ui::AudioVisualization2::vtAnalog);
  AV1->SetShowXAxis(false);
}

void frmPlayer::Option2_Click() {
  AV1->SetVisualizationType(ui::AudioVisualization2::vtFFTLinear);
  AV1->SetShowXAxis(true);
}

void frmPlayer::Option3_Click() {
  AV1->SetVisualizationType(ui::AudioVisualization2::vtFFTNormal);
  AV1->SetShowXAxis(true);
}

void frmPlayer::Option11_Click() {
  AV1->SetVisualizationType(ui::AudioVisualization2::vtFFTFire);
  AV1->SetShowXAxis(true);
}

void frmPlayer::Option12_Click() {
  AV1->SetVisualizationType(ui::AudioVisualization2::vtFFTGlass);
  AV1->SetShowXAxis(true);
}

void frmPlayer::Option13_Click() {
  AV1->SetVisualizationType(ui::AudioVisualization2::vtFFTKryptonite);
  AV1->SetShowXAxis(true);
}

void frmPlayer::Combo1_Click() {
  static constexpr int32_t kSizes[] = {64, 256, 1024, 4096, 16384};
  const int i = Combo1->currentIndex();
  // The index is tested before it reaches the table, so the -1 of an empty choice cannot read
  // outside it. Index 4 gives 16384, while 3 and -1 both give 4096.
  AV1->SetFFTSize(i == 0 || i == 1 || i == 2 || i == 4 ? kSizes[i] : 4096);
}

void frmPlayer::Combo2_Click() { AV1->SetFFTWindow(Combo2->currentIndex()); }

void frmPlayer::Check1_Click() { AV1->SetShowGrid(Check1->isChecked()); }

void frmPlayer::Check2_Click() { AV1->SetShowXAxis(Check2->isChecked()); }

void frmPlayer::Check3_Click() { AV1->SetShowYAxis(Check3->isChecked()); }

// ---------------------------------------------------------------------------------------------
// Y range

void frmPlayer::Slider1_Scroll() {
  AV1->SetGridYStart(Slider1->value());
  // The view's own start is read back, so the slider shows what the view holds and not just what
  // was asked.
  PutValue(Slider1, AV1->GridYStart());
  PutMaximum(Slider3, Slider1->value() - Slider2->value() + 100);
  // Slider3 is set to follow Slider1, because Slider3_Scroll takes the difference between the two
  // as the distance moved.
  PutValue(Slider3, Slider1->value());
}

void frmPlayer::Slider2_Scroll() {
  AV1->SetGridYEnd(Slider2->value());
  PutValue(Slider2, AV1->GridYEnd());
  PutMaximum(Slider3, Slider1->value() - Slider2->value() + 200);
  PutValue(Slider3, Slider1->value());
}

void frmPlayer::Slider3_Scroll() {
  // Moves the whole range and keeps its width.
  AV1->SetGridYStart(Slider3->value());
  // Slider1 and Slider2 must still hold the old range here, so they are written only afterwards.
  // With Slider1 at 80, Slider2 at 20 and Slider3 moved to 90, the end becomes 20 + 90 - 80 = 30,
  // and the width stays 60.
  AV1->SetGridYEnd(Slider2->value() + Slider3->value() - Slider1->value());
  PutValue(Slider2, AV1->GridYEnd());
  PutValue(Slider1, AV1->GridYStart());
}

// ---------------------------------------------------------------------------------------------
// Colours

void frmPlayer::SetSwatch(FrameClickLabel* swatch, int32_t colour) {
  // Only the two channel swatches have a stored colour, which ChooseColour later offers as its
  // starting point. Another label, such as the equalizer switch, is just painted.
  if (swatch == lblAVIColorLeft) leftColour_ = colour;
  else if (swatch == lblAVIColorRight) rightColour_ = colour;
  QPalette p = swatch->palette();
  p.setColor(QPalette::Window, ui::AudioVisualization2::ColourOf(colour));
  swatch->setPalette(p);
}

void frmPlayer::ChooseColour(FrameClickLabel* swatch, bool left) {
  os::CommonDialogRequest request;
  request.kind = os::DialogKind::Color;
  request.color = ui::AudioVisualization2::ColourOf(left ? leftColour_ : rightColour_);
  const os::CommonDialogResult answer = os::ShowCommonDialog(request, this);
  // A cancelled dialog or an invalid colour leaves the swatch, the stored colour and the view as
  // they were.
  if (!answer.ok || !answer.color.isValid()) return;
  const QColor c = answer.color;
  // Red goes into the low byte and blue into the third. Red 255, green 128 and blue 0 give 255 +
  // 128 * 256 = 33023.
  const int32_t bgr = c.red() | (c.green() << 8) | (c.blue() << 16);
  SetSwatch(swatch, bgr);
  if (left) AV1->SetLeftColor(bgr);
  else AV1->SetRightColor(bgr);
}

void frmPlayer::lblAVIColorLeft_Click() { ChooseColour(lblAVIColorLeft, true); }

void frmPlayer::lblAVIColorRight_Click() { ChooseColour(lblAVIColorRight, false); }

// ---------------------------------------------------------------------------------------------
// Equalizer

void frmPlayer::SendBands() {
  if (!Core.AudioPlayer) return;
  std::vector<float> gains(ui::Equalizer2::kBands);
  // The control counts its bands from 1 and the vector from 0, so band 1 lands in gains[0].
  for (int band = 1; band <= ui::Equalizer2::kBands; ++band) gains[band - 1] = GraphicEqualizer->Band(band);
  Core.AudioPlayer->SetEqualizer(gains);
}

void frmPlayer::GraphicEqualizer_BandsChanged() { SendBands(); }

void frmPlayer::chEqualizer_Click() {
  const bool on = chEqualizer->isChecked();
  if (Core.AudioPlayer) Core.AudioPlayer->SetEqualizerEnabled(on);
  GraphicEqualizer->SetActive(on);
  lblResetEqualizer->setEnabled(on);
  // Switching on sends the current bands again, so the player works with what the control shows.
  if (on) SendBands();
  // In this byte order 0x0000FF00 is green for on and 0x000000FF is red for off.
  SetSwatch(lblEqualizerSwitch, on ? 0x0000FF00 : 0x000000FF);
  // The state is read back from the control, and the meters and Label6 are shown in turn, never
  // together.
  const bool active = GraphicEqualizer->Active();
  Meter[0]->setVisible(active);
  Meter[1]->setVisible(active);
  Label6->setVisible(!active);
}

void frmPlayer::lblEqualizerSwitch_Click() { chEqualizer->setChecked(!chEqualizer->isChecked()); }

void frmPlayer::lblResetEqualizer_Click() {
  for (int band = 1; band <= ui::Equalizer2::kBands; ++band) GraphicEqualizer->SetBand(band, 0.0);
  // One send after the loop carries the complete set of zeros to the player.
  SendBands();
}

// ---------------------------------------------------------------------------------------------
// Volume, device, balance and mute

void frmPlayer::VolumeButton_Changed() {
  // The slider runs against the knob: its value 0 is the loudest. With a Max of 65535 and a Value
  // of 50000, v is 15535 and the player gets 65535 - 15535 = 50000.
  const int32_t v = VolumeButton->Max() - VolumeButton->Value();
  if (Core.AudioPlayer) Core.AudioPlayer->SetVolume(65535 - v);
  slVolume[0]->setValue(v);
  if (Core.AudioPlayer) {
    Core.AudioPlayer->SetLine(0);
    // QSlider clamps to its range, so the line volume is taken from the slider after the write and
    // agrees with what it shows.
    Core.AudioPlayer->SetLineVolume(65535 - slVolume[0]->value());
  }
}

void frmPlayer::slVolume_Change(int Index) {
  if (Index != 0) return;
  // This is the inverse of the step in VolumeButton_Changed. When knob and slider share one
  // maximum, a round trip gives the same value back.
  VolumeButton->SetValue(slVolume[0]->maximum() - slVolume[0]->value());
}

void frmPlayer::DeviceCombo_Click() {
  const int i = DeviceCombo->currentIndex();
  // The index is -1 when nothing is selected, and then the current device stays.
  if (i < 0 || !Core.AudioPlayer) return;
  Core.AudioPlayer->SetDevice(DeviceCombo->itemData(i).toInt());
  // The controls still show the previous device's line, so they are filled again after the switch.
  FillMixerLines();
}

void frmPlayer::FillMixerLines() {
  if (!Core.AudioPlayer) return;
  devices::AudioPlayer2& player = *Core.AudioPlayer;
  player.SetLine(0);
  slBalance[0]->setEnabled(player.LineHasBalance());
  // The player's balance is 50 higher than the slider's, so a balance of 50 puts the slider at 0.
  // slBalance_Click adds the 50 back.
  PutValue(slBalance[0], player.LineBalance() - 50);
  chMute[0]->setEnabled(player.LineHasMute());
  {
    // Without the blocker, showing the line's mute state could raise the box's signal and write
    // the state back to the player.
    const QSignalBlocker block(chMute[0]);
    chMute[0]->setChecked(player.LineMute());
  }
  cmdAdvanced[0]->setVisible(player.LineAdvancedStatus() >= 0);
  // This write is not blocked, unlike balance and mute, so the change can go on through
  // slVolume_Change to the knob.
  slVolume[0]->setValue(65535 - player.LineVolume());
}

void frmPlayer::slBalance_Click(int Index) {
  if (Index != 0 || !Core.AudioPlayer) return;
  Core.AudioPlayer->SetLine(0);
  Core.AudioPlayer->SetLineBalance(slBalance[0]->value() + 50);
}

void frmPlayer::chMute_Click(int Index) {
  if (Index != 0 || !Core.AudioPlayer) return;
  Core.AudioPlayer->SetLine(0);
  Core.AudioPlayer->SetLineMute(chMute[0]->isChecked());
}
