#pragma once
// "Set RAW Format": the encoding, rate and channels of header-less RAW files, handed to the
// editor's output format on Ok. The window opens on fixed defaults every time.
//
// After it has closed, bDialogCancelled is False when Ok set the format and True otherwise.

#include <QDialog>
#include <array>
#include <cstdint>

#include "platform/ui/Forms.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class frmRAW : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmRAW();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  void F_Click(int Index);  // 1..10
  void P_Click(int Index);  // 1 mono, 2 stereo
  void C_Click(int Index);  // 1..3
  void cmdOK_Click();
  void cmdCancel_Click();

  QGroupBox *fraFrequency, *fraChannels, *fraCompression;
  std::array<QRadioButton*, 11> F{};  // 1..10
  std::array<QRadioButton*, 3> P{};   // 1, 2
  std::array<QRadioButton*, 4> C{};   // 1..3
  QPushButton *cmdOK, *cmdCancel;

  int32_t lSampleRate = 44100;
  int16_t nChannels = 2;
  int16_t nEncoding = 1;
};
