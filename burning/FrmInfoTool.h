#pragma once
// "Drive Info": what the burner's selected writer is and what it reads and writes.

#include <QDialog>
#include <array>

#include "platform/ui/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class kelButton;

class FrmInfoTool : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  FrmInfoTool();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  // Fills the dialog from the burner's writer.
  void SetForm();

  QLabel *LabName, *LabFirmware, *LabBufSize, *LabDate, *LabSerial;
  QComboBox *CmbReadSpeed, *CmbWriteSpeeds;
  std::array<QCheckBox*, 5> chkRead{};   // CD-R, CD-RW, DVD-RAM, DVD-ROM, DVD-R
  std::array<QCheckBox*, 5> chkWrite{};  // CD-R, CD-RW, DVD-RAM, DVD-R, Buffer Underrun protection
  kelButton* cmdExit;

  void cmdExit_Click();
};
