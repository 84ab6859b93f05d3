#pragma once
// The "Play and Record" window: plays a file on an output device of its own (volume, mute,
// a 12-band equalizer), alone or while the main window's editor records, and opens the system
// mixers. Shown modally by the main window's Play and Record command.
#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/Forms.h"
#include "transport/StreamingCore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class KeyedToolBar;
class KeyedImageList;
class PanelStatusBar;
class kelButton;
namespace ui {
class AmpBar2;
class SliderA2;
}  // namespace ui

class frmAudioPlayer : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmAudioPlayer();
  ~frmAudioPlayer() override;

  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

  void DeviceCombo_Click();
  void sldVol_MouseUp();
  void chkMute_Click();
  void cmdMasterVol_Click(int Index);
  void chEqualizer_Click();
  void sldEQ_MouseUp(int Index);
  void cmdSetZero_Click();
  void ApplyEqualizerGains();
  void cmdBrowse_Click();
  void cmdFormat_Click();
  QString ChooseFileToPlay(const QString& title);
  void Toolbar1_ButtonClick(QAction* Button);
  void StopEditorRecording();

  // The streaming routines.
  bool StartPlaying();
  void StopPlaying();
  void PausePlaying();
  void FeedNextBuffer();
  void AudioPlayer_EndArrayPlay();
  void AudioPlayer_RequestOnLoadArray();
  void AudioPlayer_EndPlay();
  void AudioPlayer_Timer(int32_t CurrentSamples, int32_t LevelLeft, int32_t LevelRight);
  void slPosition_Pressed();
  void slPosition_Released();

  // The stream: reader, output object, flags, offset and block length.
  transport::StreamingCore Stream{4000};
  bool& bPlaying = Stream.bPlaying;
  bool& bPaused = Stream.bPaused;
  int64_t& lPlayOffset = Stream.lPlayOffset;
  int32_t& lBlockSamples = Stream.lBlockSamples;
  bool& bSliderHeld = Stream.bSliderHeld;
  std::array<float, 12> sngEqGains{};

  std::array<ui::AmpBar2*, 2> Meter{};
  std::array<QLabel*, 2> lblMeter{};
  std::array<QLabel*, 2> Label7{};
  QComboBox* DeviceCombo;
  QLabel* lblRecordingDevice;
  QLabel* Label8;
  QLineEdit* txtFileName;
  kelButton* cmdBrowse;
  QGroupBox* fraVolume;
  QSlider* sldVol;
  QPushButton* chkMute;
  std::array<kelButton*, 2> cmdMasterVol{};
  QPushButton* chEqualizer;
  QPushButton* cmdSetZero;
  KeyedToolBar* Toolbar1;
  QPushButton* chkAccuEnabled;
  ui::SliderA2* slPosition;
  PanelStatusBar* StatusBar1;
  QFrame* Panel1;
  QLabel* lblEqualizerTitle;
  std::array<QSlider*, 12> sldEQ{};
  std::array<QLabel*, 12> Label48{};
  std::array<QLabel*, 3> Label58{};
  QPushButton* cmdFormat;

  // The window's height in twips with the equalizer panel hidden and shown.
  static constexpr int kHeight = 3825;
  static constexpr int kHeightWithEqualizer = 5895;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void SetButton(const char* key, bool enabled);
  void SetHeightTwips(int twips);
  void FitCaptions();
  std::unique_ptr<KeyedImageList> images_;
  int width_ = 0;  // pixels
};
