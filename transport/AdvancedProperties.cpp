/*
 * Shows one control of a mixer line at a time and writes each change to the device. Choosing an
 * entry in the list reads that control's value, and the value's type decides whether the check box
 * or the slider appears and how wide the dialog is. A user's change is written, read back and
 * shown again, so setting a widget from code must not start another write.
 */
#include "transport/AdvancedProperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSlider>
#include <cstdlib>

#include "controls/kelbutton/kelButton.h"
#include "platform/devices/Device.h"
#include "platform/ui/Twips.h"

namespace {

constexpr int kSliderWidth = 5520;  // twips, the dialog's width while the slider shows

template <class W>
W* Place(W* w, const char* name, double left, double top, double width, double height) {
  w->setObjectName(QString::fromLatin1(name));
  ui::MoveTwips(w, left, top, width, height);
  return w;
}

}  // namespace

AdvancedProperties::AdvancedProperties(int checkWidth, int designWidth, int designHeight)
    : checkWidth_(checkWidth) {
  // A fixed tool window without minimise and maximise buttons, not in the task bar.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  cmbAdvanced = Place(new QComboBox(this), "cmbAdvanced", 120, 120, 2400, 315);
  Check1 = Place(new QCheckBox(this), "Check1", 2700, 150, 255, 255);
  // Shares its place with Check1, so only one of the two may be visible at a time.
  Slider1 = Place(new QSlider(Qt::Horizontal, this), "Slider1", 2640, 90, 2700, 435);
  Slider1->setRange(0, 65535);
  Slider1->setSingleStep(1);
  Slider1->setPageStep(5);
  Slider1->setTickInterval(6000);
  Slider1->setTickPosition(QSlider::TicksBelow);
  Slider1->hide();
  cmdExit = Place(new kelButton(this), "cmdExit", 120, 600, 1095, 345);
  cmdExit->SetCaption(QStringLiteral("Exit"));
  // The design size counts the caption of 19 pixels; the client area is the rest.
  setFixedSize(ui::Px(designWidth), ui::Px(designHeight - 19 * 15));

  connect(cmbAdvanced, &QComboBox::currentIndexChanged, this, [this] { cmbAdvanced_Click(); });
  connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });
  // A click on the track or a key moves the slider at once; a drag counts when it ends.
  connect(Slider1, &QSlider::valueChanged, this, [this] {
    if (!Slider1->isSliderDown()) Slider1_Click();
  });
  connect(Slider1, &QSlider::sliderReleased, this, [this] { Slider1_Click(); });
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });
}

devices::MixerLines* AdvancedProperties::Lines() const {
  // The lines are looked up again for each use instead of being kept, so a device that changes or
  // goes away between two events leaves no stale pointer here.
  devices::Device* d = TheDevice();
  return d ? &d->Lines() : nullptr;
}

void AdvancedProperties::SetWidthTwips(int twips) { setFixedSize(ui::Px(twips), height()); }

void AdvancedProperties::Form_Load() {
  devices::MixerLines* lines = Lines();
  if (!lines) return;
  setWindowTitle(QString::fromStdString(lines->LineName()) + QStringLiteral(": Advanced Properties"));
  {
    // Filling an empty combo box selects its first entry and signals it, which would run
    // cmbAdvanced_Click while the list is still being built.
    const QSignalBlocker block(cmbAdvanced);
    cmbAdvanced->clear();
    for (int i = 0; i <= lines->LastControl(); ++i)
      cmbAdvanced->addItem(QString::fromStdString(lines->ControlName(i)));
    // With nothing selected, choosing entry 0 below is a real change, so its signal goes out and
    // shows the first control. Left at 0, the later call would do nothing.
    cmbAdvanced->setCurrentIndex(-1);
  }
  cmbAdvanced->setCurrentIndex(0);
}

void AdvancedProperties::cmbAdvanced_Click() {
  devices::MixerLines* lines = Lines();
  const int index = cmbAdvanced->currentIndex();
  if (!lines || index < 0) return;
  const devices::ControlValue v = lines->GetControlValue(index);
  if (const bool* on = std::get_if<bool>(&v)) {
    Slider1->hide();
    Check1->show();
    SetWidthTwips(checkWidth_);
    // No blocker is needed here: setChecked does not emit clicked, the only signal connected for
    // the check box.
    Check1->setChecked(*on);
  } else if (const int32_t* level = std::get_if<int32_t>(&v)) {
    Slider1->show();
    Check1->hide();
    SetWidthTwips(kSliderWidth);
    // setValue emits valueChanged, which would run Slider1_Click and write the value just read
    // back to the device.
    const QSignalBlocker block(Slider1);
    // The slider starts at 0, so a negative level is shown by its size: -3000 puts it at 3000.
    Slider1->setValue(std::abs(*level));
  }
}

void AdvancedProperties::Check1_Click() {
  devices::MixerLines* lines = Lines();
  const int index = cmbAdvanced->currentIndex();
  if (!lines || index < 0) return;
  lines->SetControlValue(index, Check1->isChecked());
  const devices::ControlValue back = lines->GetControlValue(index);
  const bool* on = std::get_if<bool>(&back);
  // The box ends up clear when the value read back is off or is no bool at all.
  Check1->setChecked(on && *on);
}

void AdvancedProperties::Slider1_Click() {
  devices::MixerLines* lines = Lines();
  const int index = cmbAdvanced->currentIndex();
  if (!lines || index < 0) return;
  // The cast makes the value an int32_t, the type by which a level is recognised when it is read
  // back.
  lines->SetControlValue(index, static_cast<int32_t>(Slider1->value()));
  const devices::ControlValue back = lines->GetControlValue(index);
  if (const int32_t* level = std::get_if<int32_t>(&back)) {
    const QSignalBlocker block(Slider1);
    Slider1->setValue(std::abs(*level));
  }
}

void AdvancedProperties::cmdExit_Click() { ui::Unload(this); }

QWidget* AdvancedProperties::CancelButton() { return cmdExit; }
