#pragma once
// "Drive Info": what the burner's selected writer is and what it reads and writes.

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

#include "platform/ui/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class kelButton;
namespace disc {
class DiscRecord;
}

class FrmInfoTool : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  FrmInfoTool();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  // The writer the dialog describes, with the burner's list of its write speeds; fills the
  // dialog.
  void Describe(disc::DiscRecord* writer, std::function<QStringList()> writeSpeeds);
  // Fills the dialog from the writer (nothing before Describe). The writer's read speeds come
  // back through the burner, which adds them to CmbReadSpeed.
  void SetForm();

  QLabel *LabName, *LabFirmware, *LabBufSize, *LabDate, *LabSerial;
  QComboBox *CmbReadSpeed, *CmbWriteSpeeds;
  std::array<QCheckBox*, 5> chkRead{};   // CD-R, CD-RW, DVD-RAM, DVD-ROM, DVD-R
  std::array<QCheckBox*, 5> chkWrite{};  // CD-R, CD-RW, DVD-RAM, DVD-R, Buffer Underrun protection
  kelButton* cmdExit;

  void cmdExit_Click();

 private:
  disc::DiscRecord* writer_ = nullptr;
  std::function<QStringList()> writeSpeeds_;
};
