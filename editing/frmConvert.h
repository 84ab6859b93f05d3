#pragma once
// Converts the whole document to another sample rate and channel count.

#include <QDialog>
#include <array>
#include <cstdint>

#include "platform/ui/Forms.h"

class QComboBox;
class QRadioButton;
class kelButton;

class frmConvert : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmConvert();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  void cboFrequency_Click();
  void opCh_Click(int Index);
  void cmdOk_Click();
  void cmdCancel_Click();

  // The rates offered, in list order.
  static constexpr std::array<int32_t, 10> kRates = {6000, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

  QComboBox* cboFrequency;
  std::array<QRadioButton*, 2> opCh{};  // 0 mono, 1 stereo
  kelButton *cmdOk, *cmdCancel;

  // The chosen rate (Hz) and channel count.
  int32_t lSampleRate = 0;
  int32_t lChannels = 0;
};
