// The side panel's "Play Volume" and "Record Volume" boxes (device, source line, volume,
// balance, selection, advanced properties), "Sound Devices", and the Sound menu's channel and
// automatic-gain switches. The editor keeps every state; the window mirrors it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "platform/devices/Device.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Shell.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/FlatButton2.h"
#include "platform/ui/FlatSlider2.h"
#include "platform/ui/Forms.h"
#include "platform/ui/VolumeButtonB2.h"
#include "transport/SoundSettings.h"
#include "transport/TransportCommands.h"
#include "transport/frmAdvI.h"
#include "transport/frmAdvO.h"

namespace {

// Gives null when the widget is missing or of another kind, so each caller tests the result and
// skips the knob in that case.
ui::VolumeKnob* Knob(QWidget* w) { return qobject_cast<ui::VolumeKnob*>(w); }
ui::FlatSlider2* Balance(QWidget* w) { return qobject_cast<ui::FlatSlider2*>(w); }

// Fills a list without running its selection handling; the list is left with no selection,
// so that setting its index afterwards always runs the handling.
class QuietFill {
 public:
  // The signal blocker is a member and so is built before this body runs, which keeps even the
  // clear() silent.
  explicit QuietFill(QComboBox* list) : list_(list), block_(list) { list_->clear(); }
  // Adding the first entry to an empty combo box makes it current, so the index is put back to -1
  // here. The blocker is destroyed only after this body, so this change is silent too.
  ~QuietFill() { list_->setCurrentIndex(-1); }

 private:
  QComboBox* list_;
  QSignalBlocker block_;
};

// Shows the current line of a device in its box: volume, balance, selection and whether it
// has advanced controls. Steps that fail are passed over.
void ShowLine(devices::MixerLines& lines, QComboBox* list, QWidget* knob, QWidget* balance, QCheckBox* select,
              QPushButton* advanced) {
  // With no selection the index is -1, and the box keeps showing what it showed before.
  const int pos = list->currentIndex();
  if (pos < 0) return;
  // The reads below take no line number; they answer for the line chosen here, so this has to come
  // first. The list position serves directly as the line number.
  lines.SetLine(pos);
  if (auto* k = Knob(knob)) k->SetValue(lines.Volume());
  if (auto* b = Balance(balance)) b->SetValue(lines.Balance());
  select->setChecked(lines.LineSelected());
  // The value is tested as a last index: 0 still shows the button, a negative one hides it.
  advanced->setVisible(lines.LastControl() >= 0);
}

}  // namespace

// To be called once: a second call would connect each knob and slider again and run its handler
// twice for every change. The handlers capture this object, so it has to live as long as those
// widgets can signal.
void TransportCommands::InstallSoundControls() {
  // The frame placed the kit's controls (and connects the "Sound Devices" button); the knobs
  // and balance sliders are connected here.
  if (auto* devicesButton = qobject_cast<ui::FlatButton2*>(controls_.cmdDevices))
    devicesButton->SetCaption(QStringLiteral("Sound Devices"));
  // The range slider spans 10 to 92 dB.
  controls_.sldEqualizer->setRange(10, 92);
  // 20 lies within the range set above, so the slider takes it unchanged; sldEqualizer_MouseUp
  // would turn it into a span of -20 to 20.
  controls_.sldEqualizer->setValue(20);
  controls_.sldEqualizer->setTickPosition(QSlider::NoTicks);

  // The knob is also the context object of the connection, so the connection goes away together
  // with the knob.
  if (auto* k = Knob(controls_.VolumeButtonOut))
    QObject::connect(k, &ui::VolumeKnob::Changed, k, [this] { VolumeButtonOut_Changed(); });
  if (auto* k = Knob(controls_.VolumeButtonInput))
    QObject::connect(k, &ui::VolumeKnob::Changed, k, [this] { VolumeButtonInput_Changed(); });
  if (auto* b = Balance(controls_.sldrVolBalanceOut))
    QObject::connect(b, &ui::FlatSlider2::Changed, b, [this] { sldrVolBalanceOut_Changed(); });
  if (auto* b = Balance(controls_.sldrVolBalanceInp))
    QObject::connect(b, &ui::FlatSlider2::Changed, b, [this] { sldrVolBalanceInp_Changed(); });
}

// ---- device and source lists

void TransportCommands::FillOutputSources() {
  devices::MixerLines& lines = Editor().PlayDevice()->Lines();
  {
    // The braces bound the quiet time. If the index were set inside them, its signal would be
    // blocked and the destructor would reset the index to -1.
    QuietFill fill(controls_.cmbSrcOutput);
    const int n = lines.LastLine();
    if (n < 0) return;
    for (int i = 0; i <= n; ++i) {
      // A line that cannot be set ends the fill. The entries added so far stay in the list, with
      // none selected.
      if (!lines.SetLine(i)) return;
      controls_.cmbSrcOutput->addItem(QString::fromStdString(lines.LineName()));
    }
    // The loop leaves the mixer on the last line, so it is moved back to the one about to be
    // selected.
    if (!lines.SetLine(0)) return;
  }
  controls_.cmbSrcOutput->setCurrentIndex(0);
}

// Unlike the output list, this one carries on past a line that fails, and it selects the line the
// device records from rather than the first.
void TransportCommands::FillInputSources() {
  devices::MixerLines& lines = Editor().RecordDevice()->Lines();
  bool failed = false;
  int sel = -1;
  {
    QuietFill fill(controls_.cmbSrcInput);
    const int n = lines.LastLine();
    if (n < 0) return;
    // Read before the loop, because SetLine moves the current line. It is the fallback when no
    // line reports itself as selected.
    sel = lines.Line();
    for (int i = 0; i <= n; ++i) {
      if (!lines.SetLine(i)) {
        failed = true;
        continue;
      }
      controls_.cmbSrcInput->addItem(QString::fromStdString(lines.LineName()));
      if (lines.LineSelected()) sel = i;
    }
    // Brings the mixer back from the last line visited to the one that will be shown.
    if (!lines.SetLine(sel)) failed = true;
  }
  controls_.cmbSrcInput->setCurrentIndex(sel);
  // Reported once, after the list is filled and its index set, however many lines failed.
  if (failed) os::MsgBox(QStringLiteral("Error: Can't set the control value for this device."), os::vbOKOnly);
}

// The device number comes from the entry's data, so it need not match the list position. With no
// selection the device stays as it is, but its source list is still rebuilt.
void TransportCommands::cmbDevOutput_Click() {
  const int pos = controls_.cmbDevOutput->currentIndex();
  if (pos >= 0) Editor().PlayDevice()->SetDevice(controls_.cmbDevOutput->itemData(pos).toInt());
  FillOutputSources();
}

void TransportCommands::cmbDevInput_Click() {
  const int pos = controls_.cmbDevInput->currentIndex();
  if (pos >= 0) Editor().RecordDevice()->SetDevice(controls_.cmbDevInput->itemData(pos).toInt());
  FillInputSources();
}

void TransportCommands::cmbSrcOutput_Click() {
  ShowLine(Editor().PlayDevice()->Lines(), controls_.cmbSrcOutput, controls_.VolumeButtonOut,
           controls_.sldrVolBalanceOut, controls_.chSelectOutput, controls_.cmdAdvancedOutput);
}

void TransportCommands::cmbSrcInput_Click() {
  ShowLine(Editor().RecordDevice()->Lines(), controls_.cmbSrcInput, controls_.VolumeButtonInput,
           controls_.sldrVolBalanceInp, controls_.chSelectInput, controls_.cmdAdvancedInput);
}

// ---- the current line's selection, volume and balance

void TransportCommands::chSelectOutput_Click() {
  devices::MixerLines& lines = Editor().PlayDevice()->Lines();
  lines.SetLineSelected(controls_.chSelectOutput->isChecked());
  // The box is set from what the mixer reports afterwards, so a change the mixer did not take does
  // not stay ticked.
  controls_.chSelectOutput->setChecked(lines.LineSelected());
}

void TransportCommands::chSelectInput_Click() {
  devices::MixerLines& lines = Editor().RecordDevice()->Lines();
  lines.SetLineSelected(controls_.chSelectInput->isChecked());
  controls_.chSelectInput->setChecked(lines.LineSelected());
}

// No line is named here: the volume goes to the line that SetLine chose last. This is why the fill
// methods must not leave the mixer on a line other than the one shown. The input knob and both
// balance sliders depend on the same rule.
void TransportCommands::VolumeButtonOut_Changed() {
  if (auto* k = Knob(controls_.VolumeButtonOut)) Editor().PlayDevice()->Lines().SetVolume(k->Value());
}

void TransportCommands::VolumeButtonInput_Changed() {
  if (auto* k = Knob(controls_.VolumeButtonInput)) Editor().RecordDevice()->Lines().SetVolume(k->Value());
}

void TransportCommands::sldrVolBalanceOut_Changed() {
  if (auto* b = Balance(controls_.sldrVolBalanceOut)) Editor().PlayDevice()->Lines().SetBalance(b->Value());
}

void TransportCommands::sldrVolBalanceInp_Changed() {
  if (auto* b = Balance(controls_.sldrVolBalanceInp)) Editor().RecordDevice()->Lines().SetBalance(b->Value());
}

// ---- advanced properties, sound settings

void TransportCommands::cmdAdvancedOutput_Click() { ui::ShowModal(&ui::Load<frmAdvO>(), frame_.Window()); }

void TransportCommands::cmdAdvancedInput_Click() { ui::ShowModal(&ui::Load<frmAdvI>(), frame_.Window()); }

void TransportCommands::cmdDevices_Click() { mnuSoundDevices_Click(); }

void TransportCommands::mnuSoundDevices_Click() { StartSoundSettings(QStringLiteral("5")); }

// ---- automatic gain control and channels

void TransportCommands::mnuAGC_Click() {
  QAction* agc = controls_.tbSound->Buttons(QStringLiteral("AGC"));
  // The new state is the opposite of the toolbar button's, not of the menu item's, since a
  // checkable item flips its own check when clicked. Button, editor and menu item then all get
  // this one value.
  const bool on = !agc->isChecked();
  agc->setChecked(on);
  Editor().RecordSettings()->SetAGCEnabled(on);
  controls_.mnuAGC->setChecked(on);
}

void TransportCommands::ShowAutoGainControl(bool on) {
  // Changes the button alone, leaving the editor's setting and mnuAGC untouched. Without a toolbar
  // or an AGC button it does nothing.
  if (QAction* agc = controls_.tbSound ? controls_.tbSound->Buttons(QStringLiteral("AGC")) : nullptr) agc->setChecked(on);
}

void TransportCommands::mnuLeft_Click() { SelectChannels(QStringLiteral("Left")); }

void TransportCommands::mnuRight_Click() { SelectChannels(QStringLiteral("Right")); }

// The two toolbar buttons hold the state; editor and menu items are rewritten from them on every
// call. With both buttons down, the key "Left" releases the left one, so channel 1 is disabled and
// channel 2 stays enabled.
void TransportCommands::SelectChannels(const QString& key) {
  if (key == QLatin1String("Left") || key == QLatin1String("Right")) {
    QAction* b = controls_.tbSound->Buttons(key);
    b->setChecked(!b->isChecked());
  }
  const bool left = controls_.tbSound->Buttons(QStringLiteral("Left"))->isChecked();
  const bool right = controls_.tbSound->Buttons(QStringLiteral("Right"))->isChecked();
  ui::IEditorActiveChannels* channels = Editor().ActiveChannels();
  // SetEnabled acts on the channel chosen just before it, so each pair of calls must stay together
  // and in this order. Channel 1 follows Left, channel 2 follows Right.
  channels->SetChannel(1);
  channels->SetEnabled(left);
  channels->SetChannel(2);
  channels->SetEnabled(right);
  controls_.mnuLeft->setChecked(left);
  controls_.mnuRight->setChecked(right);
}

void TransportCommands::tbSound_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  if (key == QLatin1String("Left") || key == QLatin1String("Right")) {
    // The click has already flipped the button; passing its key would flip it back, so an empty
    // key is passed.
    SelectChannels(QString());
  } else if (key == QLatin1String("AGC")) {
    const bool on = Button->isChecked();
    Editor().RecordSettings()->SetAGCEnabled(on);
    controls_.mnuAGC->setChecked(on);
  } else if (key == QLatin1String("Equalizer")) {
    // mnuViewEqualizer_Click comes through here as well, after setting the button, so strip, menu
    // item and tooltip all follow the button's check.
    const bool shown = Button->isChecked();
    controls_.picEqualizer->setVisible(shown);
    controls_.mnuViewEqualizer->setChecked(shown);
    Button->setToolTip(shown ? QStringLiteral("Hide equalizer") : QStringLiteral("Show equalizer"));
    // Comes after the visibility change, so that the layout is worked out with the strip's new
    // state.
    frame_.Relayout();
  }
}
