#pragma once
// The save-format dialog: one page per save format with its encoder options. Each page's
// "Save" writes the document (the selected range when a selection exists) to the path in
// txtSaveFileName with that page's options; "Cancel" closes without writing.
//
// Openers set the caption, the path, which tabs are visible and the current page after
// loading the window and before showing it, and hand it the document commands that write the
// file; every opening starts from the defaults.
//
// After the window has closed, bDialogCancelled tells the opener whether a file was written
// (False) or not (True: cancelled, closed, or the write failed and the user gave up).

#include <QDialog>
#include <array>
#include <cstdint>

#include "platform/ui/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class DocumentCommands;

namespace ui {
class AudioEditor2;
class MultiRowTabWidget;
}  // namespace ui

class frmSaveAs : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  // Page indexes, in tab order.
  enum Page : int {
    kADPCM = 0, kALAW, kDSP, kG721, kG723, kG726, kGSM, kMP2, kMP3, kMP3Ex, kOggVorbis, kPCM, kRAW,
    kULAW, kVOX, kWMA, kPageCount
  };

  frmSaveAs();
  // The button that Escape clicks.
  QWidget* CancelButton() override;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;

  // The document commands that opened the window: a page's Save writes through them, with
  // the progress in the main window's bar. Without them Save writes nothing.
  void SetOpener(DocumentCommands* opener) { opener_ = opener; }

  // ---- handlers ----
  void SSTab1_Click();
  void cmdSave_Click(int Index);
  // Closes the window; while a page writes its file, stops that write first (the file of that
  // name stays as it was) and closes once it has stopped.
  void cmdCancel_Click(int Index);

  // ---- routines ----
  void FillFrequencyList(QComboBox* list, int entry);
  void FillWMAProfiles();
  void SetG726Defaults();
  // The message for a save that failed with the editor's result code `status`.
  static QString SaveFailureText(int32_t status, const QString& path);
  // Hz of entry `entry` of a rate list; 0 for none (-1) or out of range.
  static int32_t GetFrequency(int entry);
  // The save of a page (kADPCM ...): the output format from the page's controls, then the
  // write; false when nothing was written (the user was told why). Nothing is done while the
  // path is empty.
  bool SavePage(int page);
  bool SaveADPCM();

  // ---- controls ----
  QLabel* lblFileName;
  QLineEdit* txtSaveFileName;
  QLabel* lblDescription;
  QProgressBar* prgSave;  // a save's progress, shown while a page writes
  std::array<QLabel*, kPageCount> Label1{};  // hidden description labels, by page
  ui::MultiRowTabWidget* SSTab1;
  std::array<QPushButton*, kPageCount> cmdSave{};
  std::array<QPushButton*, kPageCount> cmdCancel{};

  std::array<QComboBox*, 14> cboFrequency{};
  std::array<QCheckBox*, 14> chkStereo{};  // 0, 1, 7, 8, 9, 10, 11, 12, 13
  QComboBox *cboG723BPS, *cboG726BPS;
  QComboBox* cboMP2BitRate;
  QCheckBox* chkJointStereo;
  QComboBox* cboMP3BitRate;
  // "MP3 Ex"
  ui::MultiRowTabWidget* SSTab2;
  QComboBox *cboMP3ExHighPassFreq, *cboMP3ExHighPassWidth, *cboMP3ExLowPassFreq, *cboMP3ExLowPassWidth,
      *cboMP3ExATH;
  QComboBox *cboMP3ExABRVBR, *cboMP3ExBitRate, *cboMP3ExVBitRate, *cboMP3ExLameMethod;
  QCheckBox *chkBitReservoir, *chkBlockTypeControl, *chkWriteHeader;
  QComboBox *cboMP3ExEmphasis, *cboMP3ExEncoderQuailty, *cboMP3ExVBRQual, *cboStereoType;
  QCheckBox *chkShortBlocks, *chkISOCompliance, *chkEnforceMinBitRate, *chkErrorProtection;
  // "Ogg Vorbis"
  QComboBox *cboOGGNominalBR, *cboOGGMinBR, *cboOGGMaxBR, *cboOGGQuality;
  // "PCM", "RAW"
  QComboBox* cboPCDBitsPerSample;
  QComboBox *cboRAWCompressionType, *cboRAWBitsPerSample;
  // "WMA"
  QComboBox* cboWMA;

 private:
  ui::AudioEditor2* Editor() const;
  // SaveFile with the page's type code; reports a failure.
  bool WriteFile(int32_t fileType);
  // Shows on the "Ogg Vorbis" page which of quality and bit rates is in effect.
  void ShowOggRule();
  // Shows the "MP3 Ex" options the chosen method and stereo mode leave without effect disabled.
  void ShowMp3ExRules();
  void BuildPages();
  QWidget* BuildPage(int index);

  DocumentCommands* opener_ = nullptr;
  bool saving_ = false;
  bool stopAsked_ = false;  // Cancel was pressed while the page wrote its file
};
