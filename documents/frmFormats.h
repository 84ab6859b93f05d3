#pragma once
// "Set Formats (Vox, Raw, G.726, G.723)": the parameters of the header-less formats G.721,
// G.723, G.726, RAW and VOX, handed together to the editor's output format on OK. The window
// opens on fixed defaults every time.

#include <QDialog>
#include <array>
#include <cstdint>

#include "platform/ui/Forms.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

class frmFormats : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmFormats();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  void F_Click(int Index);      // 1..8
  void P_Click(int Index);      // 1 mono, 2 stereo
  void RType_Click(int Index);  // 0..5
  void G726_Click(int Index);   // 0..3
  void G723_Click(int Index);   // 0..1
  void cmdOk_Click();
  void cmdCancel_Click();

  QGroupBox *fraFrequency, *fraChannels, *fraG726, *fraG723, *fraRAW;
  std::array<QRadioButton*, 9> F{};  // 1..8
  std::array<QRadioButton*, 3> P{};  // 1, 2
  std::array<QRadioButton*, 6> RType{};
  std::array<QRadioButton*, 4> G726{};
  std::array<QRadioButton*, 2> G723{};
  QPushButton *cmdOk, *cmdCancel;

  int32_t lSampleRate = 44100;
  int16_t nChannels = 2;
  int16_t nEncoding = 1;
  int16_t nG726Bits = 4;
  int32_t lG723Bits = 3;
};
