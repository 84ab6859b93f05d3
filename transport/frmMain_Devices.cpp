// The side panel's "Play Volume" and "Record Volume" boxes (device, source line, volume,
// balance, selection, advanced properties), "Sound Devices", and the Sound menu's channel and
// automatic-gain switches. The editor keeps every state; the window mirrors it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "platform/devices/Device.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Shell.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/FlatButton2.h"
#include "platform/ui/FlatSlider2.h"
#include "platform/ui/Forms.h"
#include "platform/ui/VolumeButtonB2.h"
#include "shell/frmMain.h"
#include "transport/frmAdvI.h"
#include "transport/frmAdvO.h"

namespace {

// Puts a control of the kit where the frame keeps a stand-in for it: same parent, name,
// place, tool tip and visibility. A place that already holds the kit's control keeps it.
template <class T>
T* InstallInPlace(QWidget*& place) {
  if (auto* done = qobject_cast<T*>(place)) return done;
  QWidget* standIn = place;
  auto* w = new T(standIn->parentWidget());
  w->setObjectName(standIn->objectName());
  w->setGeometry(standIn->geometry());
  w->setToolTip(standIn->toolTip());
  w->stackUnder(standIn);
  // isHidden tells whether the widget itself was hidden, not whether it is on screen yet, so this
  // also works before the window is first shown. A child added to a visible parent stays invisible
  // until show is called.
  if (!standIn->isHidden()) w->show();
  place = w;
  delete standIn;
  return w;
}

ui::VolumeKnob* Knob(QWidget* w) { return qobject_cast<ui::VolumeKnob*>(w); }
ui::FlatSlider2* Balance(QWidget* w) { return qobject_cast<ui::FlatSlider2*>(w); }

// Fills a list without running its selection handling; the list is left with no selection,
// so that setting its index afterwards always runs the handling.
class QuietFill {
 public:
  // The blocker is built in the initializer list, before the body runs, so the clear is already
  // silent.
  explicit QuietFill(QComboBox* list) : list_(list), block_(list) { list_->clear(); }
  // A destructor's body runs before its members are destroyed, so this reset is still blocked.
  // Signals come back right after it, when block_ goes.
  ~QuietFill() { list_->setCurrentIndex(-1); }

 private:
  QComboBox* list_;
  QSignalBlocker block_;
};

// Shows the current line of a device in its box: volume, balance, selection and whether it
// has advanced controls. Steps that fail are passed over.
void ShowLine(devices::MixerLines& lines, QComboBox* list, QWidget* knob, QWidget* balance, QCheckBox* select,
              QPushButton* advanced) {
  const int pos = list->currentIndex();
  if (pos < 0) return;
  // Volume, balance, selection and controls are read from whichever line is current, so the line
  // has to be set before the calls below. It also stays current afterwards, and the change
  // handlers of the knob and slider write to it.
  lines.SetLine(pos);
  if (auto* k = Knob(knob)) k->SetValue(lines.Volume());
  if (auto* b = Balance(balance)) b->SetValue(lines.Balance());
  select->setChecked(lines.LineSelected());
  advanced->setVisible(lines.LastControl() >= 0);
}

// The system's sound settings: the desktop's volume control on its given page, or the
// desktop's sound settings.
void StartSoundSettings(const QString& page) {
  // A result below 0 counts as not started and leads to the next program; the message appears
  // after the third failure.
  if (os::StartDetached(QStringLiteral("pavucontrol"), {QStringLiteral("-t"), page}) >= 0) return;
  if (os::StartDetached(QStringLiteral("pavucontrol-qt"), {QStringLiteral("-t"), page}) >= 0) return;
  if (os::StartDetached(QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}) >= 0) return;
  os::MsgBox(QStringLiteral("No sound mixer program could be started.\r\n"
                            "Please install pavucontrol to set up the sound devices."),
             os::vbOKOnly | os::vbExclamation);
}

}  // namespace

void frmMain::InstallSoundControls() {
  auto* knobOut = InstallInPlace<ui::VolumeButtonB2>(VolumeButtonOut);
  auto* knobIn = InstallInPlace<ui::VolumeButtonB2>(VolumeButtonInput);
  auto* balanceOut = InstallInPlace<ui::FlatSlider2>(sldrVolBalanceOut);
  auto* balanceIn = InstallInPlace<ui::FlatSlider2>(sldrVolBalanceInp);
  for (QWidget*& bar : AmpBar) InstallInPlace<ui::AmpBar2>(bar);
  InstallInPlace<ui::Equalizer2>(GraphicEqualizer);
  auto* devicesButton = InstallInPlace<ui::FlatButton2>(cmdDevices);
  devicesButton->SetCaption(QStringLiteral("Sound Devices"));
  // The range slider spans 10 to 92 dB.
  sldEqualizer->setRange(10, 92);
  sldEqualizer->setValue(20);
  sldEqualizer->setTickPosition(QSlider::NoTicks);

  connect(knobOut, &ui::VolumeKnob::Changed, this, [this] { VolumeButtonOut_Changed(); });
  connect(knobIn, &ui::VolumeKnob::Changed, this, [this] { VolumeButtonInput_Changed(); });
  connect(balanceOut, &ui::FlatSlider2::Changed, this, [this] { sldrVolBalanceOut_Changed(); });
  connect(balanceIn, &ui::FlatSlider2::Changed, this, [this] { sldrVolBalanceInp_Changed(); });
  connect(devicesButton, &ui::FlatButton2::Click, this, [this] { cmdDevices_Click(); });
}

// ---- device and source lists

void frmMain::FillOutputSources() {
  devices::MixerLines& lines = AudioEditor1->PlayDevice()->Lines();
  {
    QuietFill fill(cmbSrcOutput);
    // LastLine is the highest line number, not a count: 0 means one line, and a negative number
    // means none, which leaves the list empty. Hence the inclusive loop.
    const int n = lines.LastLine();
    if (n < 0) return;
    for (int i = 0; i <= n; ++i) {
      // Stopping at the first line that fails keeps list positions equal to line numbers, which
      // ShowLine relies on. The list then keeps the names read so far, with nothing selected.
      if (!lines.SetLine(i)) return;
      cmbSrcOutput->addItem(QString::fromStdString(lines.LineName()));
    }
    if (!lines.SetLine(0)) return;
  }
  // This stands outside the block so that QuietFill has ended: the index goes from -1 to 0 with
  // signals on, and the selection handling fills the box.
  cmbSrcOutput->setCurrentIndex(0);
}

void frmMain::FillInputSources() {
  devices::MixerLines& lines = AudioEditor1->RecordDevice()->Lines();
  bool failed = false;
  int sel = -1;
  {
    QuietFill fill(cmbSrcInput);
    const int n = lines.LastLine();
    if (n < 0) return;
    sel = lines.Line();
    for (int i = 0; i <= n; ++i) {
      if (!lines.SetLine(i)) {
        failed = true;
        continue;
      }
      cmbSrcInput->addItem(QString::fromStdString(lines.LineName()));
      if (lines.LineSelected()) sel = i;
    }
    if (!lines.SetLine(sel)) failed = true;
  }
  cmbSrcInput->setCurrentIndex(sel);
  // The message waits until the list is filled and a line is chosen, and appears once however many
  // lines failed.
  if (failed) os::MsgBox(QStringLiteral("Error: Can't set the control value for this device."), os::vbOKOnly);
}

void frmMain::cmbDevOutput_Click() {
  const int pos = cmbDevOutput->currentIndex();
  // The device number comes from the item's data, not from its position. The source list is
  // refilled even with no device chosen, from the device as it stands.
  if (pos >= 0) AudioEditor1->PlayDevice()->SetDevice(cmbDevOutput->itemData(pos).toInt());
  FillOutputSources();
}

void frmMain::cmbDevInput_Click() {
  const int pos = cmbDevInput->currentIndex();
  if (pos >= 0) AudioEditor1->RecordDevice()->SetDevice(cmbDevInput->itemData(pos).toInt());
  FillInputSources();
}

void frmMain::cmbSrcOutput_Click() {
  ShowLine(AudioEditor1->PlayDevice()->Lines(), cmbSrcOutput, VolumeButtonOut, sldrVolBalanceOut, chSelectOutput,
           cmdAdvancedOutput);
}

void frmMain::cmbSrcInput_Click() {
  ShowLine(AudioEditor1->RecordDevice()->Lines(), cmbSrcInput, VolumeButtonInput, sldrVolBalanceInp, chSelectInput,
           cmdAdvancedInput);
}

// ---- the current line's selection, volume and balance

void frmMain::chSelectOutput_Click() {
  devices::MixerLines& lines = AudioEditor1->PlayDevice()->Lines();
  lines.SetLineSelected(chSelectOutput->isChecked());
  // The state is read back so that the box shows what the device took, not what was asked: if the
  // line refuses, the check returns to its former state.
  chSelectOutput->setChecked(lines.LineSelected());
}

void frmMain::chSelectInput_Click() {
  devices::MixerLines& lines = AudioEditor1->RecordDevice()->Lines();
  lines.SetLineSelected(chSelectInput->isChecked());
  chSelectInput->setChecked(lines.LineSelected());
}

void frmMain::VolumeButtonOut_Changed() {
  if (auto* k = Knob(VolumeButtonOut)) AudioEditor1->PlayDevice()->Lines().SetVolume(k->Value());
}

void frmMain::VolumeButtonInput_Changed() {
  if (auto* k = Knob(VolumeButtonInput)) AudioEditor1->RecordDevice()->Lines().SetVolume(k->Value());
}

void frmMain::sldrVolBalanceOut_Changed() {
  if (auto* b = Balance(sldrVolBalanceOut)) AudioEditor1->PlayDevice()->Lines().SetBalance(b->Value());
}

void frmMain::sldrVolBalanceInp_Changed() {
  if (auto* b = Balance(sldrVolBalanceInp)) AudioEditor1->RecordDevice()->Lines().SetBalance(b->Value());
}

// ---- advanced properties, sound settings

void frmMain::cmdAdvancedOutput_Click() { ui::ShowModal(&ui::Load<frmAdvO>(), this); }

void frmMain::cmdAdvancedInput_Click() { ui::ShowModal(&ui::Load<frmAdvI>(), this); }

void frmMain::cmdDevices_Click() { mnuSoundDevices_Click(); }

void frmMain::mnuSoundDevices_Click() { StartSoundSettings(QStringLiteral("5")); }

// ---- automatic gain control and channels

void frmMain::mnuAGC_Click() {
  QAction* agc = tbSound->Buttons(QStringLiteral("AGC"));
  // The toolbar button holds the state. A click on the menu item does not touch the button, so the
  // new state is derived from it here and then given to the button, the editor and the menu.
  const bool on = !agc->isChecked();
  agc->setChecked(on);
  AudioEditor1->RecordSettings()->SetAGCEnabled(on);
  mnuAGC->setChecked(on);
}

void frmMain::mnuLeft_Click() { SelectChannels(QStringLiteral("Left")); }

void frmMain::mnuRight_Click() { SelectChannels(QStringLiteral("Right")); }

void frmMain::SelectChannels(const QString& key) {
  if (key == QLatin1String("Left") || key == QLatin1String("Right")) {
    QAction* b = tbSound->Buttons(key);
    // A menu command names the channel to flip. With both channels on, "Left" turns its button
    // off, and the code below then disables channel 1 and enables channel 2.
    b->setChecked(!b->isChecked());
  }
  const bool left = tbSound->Buttons(QStringLiteral("Left"))->isChecked();
  const bool right = tbSound->Buttons(QStringLiteral("Right"))->isChecked();
  ui::IEditorActiveChannels* channels = AudioEditor1->ActiveChannels();
  // SetChannel picks the channel that the next SetEnabled applies to, so these calls must stay in
  // pairs.
  channels->SetChannel(1);
  channels->SetEnabled(left);
  channels->SetChannel(2);
  channels->SetEnabled(right);
  mnuLeft->setChecked(left);
  mnuRight->setChecked(right);
}

void frmMain::tbSound_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  if (key == QLatin1String("Left") || key == QLatin1String("Right")) {
    // The click has already changed the button's check, so the key passed here names no button:
    // SelectChannels then applies the two states without flipping one back.
    SelectChannels(QString());
  } else if (key == QLatin1String("AGC")) {
    const bool on = Button->isChecked();
    AudioEditor1->RecordSettings()->SetAGCEnabled(on);
    mnuAGC->setChecked(on);
  } else if (key == QLatin1String("Equalizer")) {
    const bool shown = Button->isChecked();
    picEqualizer->setVisible(shown);
    mnuViewEqualizer->setChecked(shown);
    Button->setToolTip(shown ? QStringLiteral("Hide equalizer") : QStringLiteral("Show equalizer"));
    // The layout is redone after the strip's visibility has changed, so that it is computed for
    // the new state.
    Form_Resize();
  }
}
