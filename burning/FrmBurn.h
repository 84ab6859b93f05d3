#pragma once
// "Audio CD Burner": a compilation of audio tracks (an audio CD) or of MP3 files (a data CD),
// the writer and its settings, the disc in it, and the burn with its progress. The window is
// loaded once and only hidden when it is closed, so the compilation lasts until the program
// ends. The compilation itself lives in the recording control; the list is a view of it.

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>
#include <string>

#include "burning/MediumTexts.h"
#include "platform/disc/DiscRecord.h"
#include "platform/ui/Forms.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class FrmInfoTool;
namespace ui {
class TimeScale;
}

class FrmBurn : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  FrmBurn();
  ~FrmBurn() override;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;
  void Form_Unload(bool& cancel) override;

  // ---- the compilation ----
  bool bIsMP3 = false;
  disc::DataCDEntry* m_CurDir = nullptr;

  void AddNewTrack(const QString& sFileName);
  void RefreshAudioTracks();
  void RefreshDataFiles();
  void AddTrackToAudioCD();
  void AddFileToDataCD();
  void RemoveSelectedItems();

  // ---- the writer, the disc and the burn ----
  void DiscRecord_DiscStatusChanged();
  bool WaitForCD(int lRequiredStatus, int lSecondStatus, const QString& sTitle);
  // True from the start of a burn until it has ended in any way.
  bool Burning() const { return burning_; }

  // Handlers.
  void TBMain_ButtonClick(const QString& key);
  void optCDType_Click(int index);
  void DropPaths(const QStringList& paths);
  void LVFiles_AfterLabelEdit(int row, const QString& newName);
  void LVFiles_RightClick(const QPoint& globalPos);
  void mnuAddFile_Click();
  void mnuMoveUp_Click();
  void mnuMoveDown_Click();
  void mnuRemove_Click();
  void mnuClear_Click();
  void CmbDevice_Click();
  void CmbComm_Click();
  void TimerBurnProgress_Timer();
  void DiscRecord_DeviceFound(int index, const std::string& name);
  void DiscRecord_WriteSpeedFound(int value, const std::string& text);
  void DiscRecord_ReadSpeedFound(int value, const std::string& text);
  void DiscRecord_StatusMessage(const std::string& text, int code, int kind);
  void DiscRecord_BurnFinished();

  // The control.
  disc::DiscRecord* DiscRecord1() { return DiscRecord1_.get(); }
  // The disc as DiscRecord_DiscStatusChanged last read it, as the medium dialogs show it.
  MediumTexts Medium() const;

  // Controls.
  QToolBar* TBMain;
  QAction* Button(const QString& key) const;
  QTreeWidget* LVFiles;
  std::array<QRadioButton*, 2> optCDType{};
  QLabel *lblCDType, *picCDA, *picMP3;
  QMenu* PopupDataFile;
  QAction *mnuAddFile, *mnuSep1, *mnuMoveUp, *mnuMoveDown, *mnuSep2, *mnuRemove, *mnuClear;
  QStatusBar* Status;
  std::array<QLabel*, 3> StatusPanel{};  // 1 data total, 2 audio total, 3 disc status
  ui::TimeScale* TimeScale1;

  QWidget* pnlWrite;
  QComboBox *CmbDevice, *CmbSpeeds, *CmbMode, *CmbBuffer, *CmbWriteType, *CmbComm;
  QSpinBox* TxtAudioPause;

  QWidget* pnlProgress;
  QProgressBar* ProgressBurn;
  QLabel *LabelPercent, *LabelBytes, *LabelTime, *LabelElapsed, *LabelFileBuf, *LabelDriveBuffer, *LabelLBA,
      *LabelTrack, *LabelStatus;

  QLabel *lblType, *lblSize, *lblAvailable;  // hidden: what Medium() hands the medium dialogs
  QTimer* TimerBurnProgress;

  // Whether a path ends like an audio file the burner converts to CD audio (".wav", ".mp3",
  // "mpeg" and so on, in any letter case).
  static bool IsAudioFile(const QString& path);

  // The percentage text of the progress read-out: " 99.4%", " 100%".
  static QString PercentText(double written, double total);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void BuildToolbar();
  void BuildList();
  void BuildSettings();
  void BuildProgress();
  void SetAudioMode();
  void SetMP3Mode();
  void SetIdle();
  void AddPickedFiles(bool toDataRoot);
  // Adds a file to the track list, the data CD's root or its current folder and rebuilds the
  // list; says so when the file cannot be read.
  enum class Target { AudioTracks, DataRoot, CurrentFolder };
  void Add(const QString& path, Target target);
  void FillSpeeds();
  void ShowProgress();
  // The row selected in the list, 1-based; 0 without one.
  int SelectedRow() const;
  void SelectRow(int row);
  bool CDASelected() const;
  // Where the Image Burner writes, asked by the control once the compilation fits; "" when
  // the user chooses none.
  std::string AskImagePath(bool audio);
  void EndBurn(const QString& why);

  std::unique_ptr<disc::DiscRecord> DiscRecord1_;
  // The drive-information dialog while it is open: the writer's read speeds go to its list.
  QPointer<FrmInfoTool> info_;
  bool burning_ = false;
  bool stopping_ = false;
  bool imageCancelled_ = false;
  QString lastError_;
};
