#pragma once
// The options dialog: six pages of editor, recording and burner options. Every change reaches
// the editor at once; Apply writes the settings store and closes, Reset Defaults writes the
// fixed defaults and reloads them into the editor, Cancel closes without writing.

#include <QDialog>
#include <array>

#include "platform/ui/Forms.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class UpDown;

namespace devices {
class RecordSettings;
}
namespace ui {
class IEditorColors;
class AudioEditor2;
}  // namespace ui

class frmSetup : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmSetup();
  // The button that Escape clicks.
  QWidget* CancelButton() override;

  void Form_Load() override;

  // Pages of SSTab1.
  enum Tab { kTabSystem = 0, kTabScales, kTabColors, kTabData, kTabRecording, kTabBurner };

  // ---- handlers ----
  void chHScale_Click();
  void chVScale_Click();
  void chHScaleGrid_Click();
  void chVScaleGrid_Click();
  void chExtraInfo_Click();
  void chMB_Click();
  void chMS_Click();
  void chSmooth_Click();
  void chAccuEnabled_Click();
  void chAutoGainControl_Click();
  void chkLargeIcons_Click();
  void opHStype_Click(int Index);
  void opVStype_Click(int Index);
  void opVSOrien_Click(int Index);
  void opRecVisType_Click(int Index);
  void optBurner_Click(int Index);
  void udATime_Change();
  void udALevel_Change();
  void udRTime_Change();
  void udRLevel_Change();
  void udAGCLowLevel_Change();
  void udAGCHighLevel_Change();
  void udAGCAttackTime_Change();
  void udSmooth_Change();
  void udUR_Change();
  // Key presses of the typed boxes; Enter (13) applies the box and is swallowed.
  void tPR_KeyPress(int& KeyAscii);
  void tPRc_KeyPress(int& KeyAscii);
  void tPRt_KeyPress(int& KeyAscii);
  void tDir_KeyPress(int& KeyAscii);
  void tUR_LostFocus();
  void lstColors_Click();
  void cmdColorChoice_Click();
  void cmdFontH_Click();
  void cmdFontV_Click();
  void Command1_Click();
  void Command3_Click();
  void Command4_Click();
  void cmdApply_Click();
  void cmdDefaults_Click();
  void Command2_Click();

  // ---- controls ----
  QTabWidget* SSTab1;
  QPushButton *cmdDefaults, *cmdApply, *Command2;

  // "System"
  QGroupBox* Frame2;
  QLabel *Label1, *Label2, *Label3, *Label7;
  QLineEdit *tPR, *tPRc, *tPRt;
  QGroupBox* Frame3;
  QLineEdit* tDir;
  QPushButton* Command1;
  QLabel* Label4;
  QLineEdit* tUR;
  UpDown* udUR;
  QCheckBox *chExtraInfo, *chkLargeIcons, *chkAddBar;

  // "Scales"
  QGroupBox *Frame5, *Frame4, *Frame11;
  QCheckBox *chHScale, *chHScaleGrid, *chVScale, *chVScaleGrid, *chMB, *chMS;
  std::array<QRadioButton*, 3> opHStype{};   // 1 and 2
  std::array<QRadioButton*, 4> opVStype{};   // 1 to 3
  std::array<QRadioButton*, 3> opVSOrien{};  // 1 and 2
  QWidget* Picture1;
  QPushButton *cmdFontH, *cmdFontV;

  // "Colors"
  QListWidget* lstColors;
  QLabel* Color;  // the swatch
  QLabel *Label15, *lblColor;
  QPushButton* cmdColorChoice;

  // "Data"
  QCheckBox* chSmooth;
  QLabel *Label5, *Label6;
  QLineEdit* tSmooth;
  UpDown* udSmooth;

  // "Recording"
  QGroupBox *Frame8, *Frame9, *Frame10, *Frame7, *Frame6;
  QCheckBox* chAccuEnabled;
  QLabel *Label9, *Label10, *Label11, *Label12, *Label13, *Label8, *Label14;
  QLineEdit *txtATime, *txtALevel, *txtRTime, *txtRLevel, *txtAGCLowLevel, *txtAGCHighLevel, *txtAGCAttackTime;
  UpDown *udATime, *udALevel, *udRTime, *udRLevel, *udAGCLowLevel, *udAGCHighLevel, *udAGCAttackTime;
  std::array<QRadioButton*, 3> opRecVisType{};  // 1 and 2

  // "CD Burner"
  std::array<QRadioButton*, 3> optBurner{};  // 0 external, 1 integrated, 2 none
  QLineEdit* txtCD;
  QPushButton *Command3, *Command4;

  // Outside the visible area.
  QCheckBox* chAutoGainControl;

  // Kept while the dialog lives.
  ui::IEditorColors* m_Colors = nullptr;
  devices::RecordSettings* m_RecordSettings = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::AudioEditor2* Editor() const;
  // Sets a box or an option the way the load does: its handling runs only when the value
  // changes.
  void LoadCheck(QCheckBox* box, bool on, void (frmSetup::*handler)());
  template <size_t N>
  void LoadOption(std::array<QRadioButton*, N>& group, int index, void (frmSetup::*handler)(int));
  int SelectedBurner() const;
  void ApplyBuffer(QLineEdit* box, int which);
  // Hands tDir to the editor as its work-file place; false (with a message) when refused.
  bool ApplyTempDir();
};
