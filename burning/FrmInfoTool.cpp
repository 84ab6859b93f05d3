/*
 * Builds a dialog that shows one disc writer's identity, speeds and features, and fills it on
 * demand. The constructor only lays out widgets with placeholder texts. Describe stores the writer
 * and the write-speed callback, then runs SetForm, which Form_Load runs too; as SetForm does
 * nothing without a writer, the two may come in either order. SetForm queries the writer directly,
 * except for the read speeds, which reach CmbReadSpeed through the burner.
 */
#include "burning/FrmInfoTool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "burning/BurnLayout.h"
#include "burning/modBurn.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/disc/DiscRecord.h"
#include "platform/ui/Twips.h"

namespace {

// A frame of ticks the user sees but cannot change.
QGroupBox* Features(QWidget* parent, const char* title, std::array<QCheckBox*, 5>& boxes,
                    const std::array<const char*, 5>& captions) {
  auto* frame = new QGroupBox(QString::fromUtf8(title), parent);
  auto* column = new QVBoxLayout(frame);
  // The ticks sit in a widget of their own because disabling a parent disables its children: the
  // ticks are locked while the frame and its title keep their enabled look.
  auto* holder = new QWidget(frame);
  auto* inner = new QVBoxLayout(holder);
  inner->setContentsMargins(0, 0, 0, 0);
  for (size_t i = 0; i < boxes.size(); ++i) {
    boxes[i] = new QCheckBox(QString::fromUtf8(captions[i]), holder);
    inner->addWidget(boxes[i]);
  }
  holder->setEnabled(false);
  column->addWidget(holder);
  column->addStretch();
  return frame;
}

}  // namespace

FrmInfoTool::FrmInfoTool() {
  setObjectName(QStringLiteral("FrmInfoTool"));
  setWindowTitle(QStringLiteral("Drive Info"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* general = new QGroupBox(QStringLiteral("General"), this);
  auto label = [general](const char* name, const char* text) {
    QLabel* l = burnlayout::Text(general, name, QString::fromUtf8(text));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  LabName = label("LabName", "Unknown Device");
  LabFirmware = label("LabFirmware", "0.00.00");
  LabBufSize = label("LabBufSize", "0 Bytes");
  LabDate = label("LabDate", "0 Bytes");
  LabSerial = label("LabSerial", "AAAA 0000 AAAA");
  CmbReadSpeed = new QComboBox(general);
  CmbReadSpeed->setObjectName(QStringLiteral("CmbReadSpeed"));
  CmbWriteSpeeds = new QComboBox(general);
  CmbWriteSpeeds->setObjectName(QStringLiteral("CmbWriteSpeeds"));
  auto* grid = new QGridLayout(general);
  burnlayout::AddFields(grid, general, 0,
                        {{"Name:", LabName},
                         {"Firmware version:", LabFirmware},
                         {"Read Speed:", CmbReadSpeed},
                         {"Write Speed:", CmbWriteSpeeds},
                         {"Buffer Size:", LabBufSize},
                         {"Date:", LabDate},
                         {"Serial Number:", LabSerial}});
  grid->setColumnStretch(1, 1);

  QGroupBox* read = Features(this, "Supported read features", chkRead, {"CD-R", "CD-RW", "DVD-RAM", "DVD-ROM", "DVD-R"});
  QGroupBox* write = Features(this, "Supported write features", chkWrite,
                              {"CD-R", "CD-RW", "DVD-RAM", "DVD-R", "Buffer Underrun protection"});
  cmdExit = burnlayout::Button(this, "cmdExit", QStringLiteral("Exit"));

  auto* outer = new QVBoxLayout(this);
  outer->addWidget(general);
  auto* features = new QHBoxLayout;
  features->addWidget(read);
  features->addWidget(write);
  outer->addLayout(features);
  outer->addLayout(burnlayout::ButtonRow({cmdExit}));
  setMinimumWidth(ui::Px(5400));

  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });
}

void FrmInfoTool::Form_Load() {
  adjustSize();
  ui::CentreOnScreen(this);
  SetForm();
}

// The writer is kept as a plain pointer and not owned, so it must outlive any later SetForm. A
// null writer leaves the dialog's texts as they were.
void FrmInfoTool::Describe(disc::DiscRecord* writer, std::function<QStringList()> writeSpeeds) {
  writer_ = writer;
  writeSpeeds_ = std::move(writeSpeeds);
  SetForm();
}

void FrmInfoTool::SetForm() {
  disc::DiscRecord* d = writer_;
  if (!d) return;

  CmbWriteSpeeds->clear();
  if (writeSpeeds_) CmbWriteSpeeds->addItems(writeSpeeds_());
  if (CmbWriteSpeeds->count() > 0) CmbWriteSpeeds->setCurrentIndex(0);

  std::string name, firmware, date, serial;
  int32_t bufferKB = 0;
  d->GetDeviceInfo(name, firmware, bufferKB, date, serial);
  // The size arrives in units of 1024 bytes, so 2048 becomes 2097152 bytes. Multiplying as double
  // avoids 32-bit overflow, which would begin at 2097152 units.
  LabBufSize->setText(FormatSize(static_cast<double>(bufferKB) * 1024));
  LabName->setText(QString::fromStdString(name));
  LabFirmware->setText(QString::fromStdString(firmware));
  LabDate->setText(StripNonPrintable(QString::fromStdString(date)));
  LabSerial->setText(StripNonPrintable(QString::fromStdString(serial)));
  // Blanks don't count as a date: three spaces trim to length 0, below 2, and show as N/A.
  if (LabDate->text().trimmed().size() < 2) LabDate->setText(QStringLiteral("N/A"));
  if (LabSerial->text().size() < 2) LabSerial->setText(QStringLiteral("N/A"));

  // The list must be emptied before the request, since the burner appends to it and a second fill
  // would otherwise repeat entries. The first entry is selected only if some have arrived by the
  // time the call returns.
  CmbReadSpeed->clear();
  d->ListReadSpeeds();
  if (CmbReadSpeed->count() > 0) CmbReadSpeed->setCurrentIndex(0);

  // Position i here matches tick box i, so the order must follow the captions given in the
  // constructor. The write numbers skip 3: chkWrite[3], "DVD-R", asks for 4, and chkWrite[4] asks
  // for 5. Only an answer of exactly 2 sets a tick.
  static constexpr std::array<int, 5> kRead{0, 1, 2, 3, 4};
  static constexpr std::array<int, 5> kWrite{0, 1, 2, 4, 5};
  for (size_t i = 0; i < kRead.size(); ++i) chkRead[i]->setChecked(d->ReadCapability(kRead[i]) == 2);
  for (size_t i = 0; i < kWrite.size(); ++i) chkWrite[i]->setChecked(d->WriteCapability(kWrite[i]) == 2);
  adjustSize();
}

void FrmInfoTool::cmdExit_Click() { ui::Unload(this); }

QWidget* FrmInfoTool::CancelButton() { return cmdExit; }
