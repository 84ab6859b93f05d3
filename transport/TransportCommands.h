#pragma once
// The main window's transport and sound commands: play, pause, resume, stop and record of the
// editor with the six buttons of tbPlayAndRecord and their Player and Recorder menu items, the
// transport keys, the editor's play, pause and resume requests, the level bars, the graphic
// equalizer strip, the side panel's "Play Volume" and "Record Volume" boxes, the Sound menu,
// the system mixers and the two player windows.
//
// The frame builds the widgets and hands them over in TransportControls; everything else of
// the main window is reached through the frame's services.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "app/CommandRows.h"

class KeyedToolBar;
class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace app {
class FrameServices;
}
namespace ui {
class AudioEditor2;
}

// The frame's widgets the transport works on.
struct TransportControls {
  KeyedToolBar* tbPlayAndRecord = nullptr;
  KeyedToolBar* tbSound = nullptr;
  // Player and Recorder menus.
  QAction *mnuPlay = nullptr, *mnuPausePlay = nullptr, *mnuStopPlay = nullptr, *mnuResumePlay = nullptr;
  QAction *mnuStartRecord = nullptr, *mnuStopRecord = nullptr;
  // Sound menu, and View's equalizer item.
  QAction *mnuLeft = nullptr, *mnuRight = nullptr, *mnuAGC = nullptr, *mnuViewEqualizer = nullptr;
  // Level bars (AmpBar2) and the timer that lets them fall back.
  std::array<QWidget*, 2> AmpBar{};
  QTimer* TimerAmpBar = nullptr;
  // Equalizer strip: the strip, its 12-band equalizer (Equalizer2) and its range slider.
  QWidget* picEqualizer = nullptr;
  QWidget* GraphicEqualizer = nullptr;
  QSlider* sldEqualizer = nullptr;
  // What the strip's Apply does: the editing commands' graphic equalizer over the selection.
  std::function<void()> ApplyGraphicEqualizer;
  // Side panel: "Sound Devices" (FlatButton2), devices, lines, knobs (VolumeButtonB2), balance
  // sliders (FlatSlider2), line selection and advanced properties.
  QWidget* cmdDevices = nullptr;
  QComboBox *cmbDevOutput = nullptr, *cmbDevInput = nullptr, *cmbSrcOutput = nullptr, *cmbSrcInput = nullptr;
  QWidget *VolumeButtonOut = nullptr, *VolumeButtonInput = nullptr;
  QWidget *sldrVolBalanceOut = nullptr, *sldrVolBalanceInp = nullptr;
  QCheckBox *chSelectOutput = nullptr, *chSelectInput = nullptr;
  QPushButton *cmdAdvancedOutput = nullptr, *cmdAdvancedInput = nullptr;
};

class TransportCommands {
 public:
  TransportCommands(app::FrameServices& frame, const TransportControls& controls);
  TransportCommands(const TransportCommands&) = delete;
  TransportCommands& operator=(const TransportCommands&) = delete;

  // The items of the main window these commands answer.
  app::CommandRows Rows();

  // Enabled states of the six transport buttons, set together in the order Play, Record,
  // StopRecord, ResumePlay, PausePlay, StopPlay.
  enum TransportButtons { tbsEmpty, tbsStopped, tbsPlaying, tbsPaused, tbsRecording };
  void SetTransportButtons(TransportButtons state);
  // Copies the six buttons' Enabled to their Player and Recorder menu items.
  void SyncTransportMenus();

  // ---- Player and Recorder
  void mnuPlay_Click();
  void mnuPausePlay_Click();
  void mnuStopPlay_Click();
  void mnuResumePlay_Click();
  void mnuStartRecord_Click();
  void mnuStopRecord_Click();
  void tbPlayAndRecord_ButtonClick(QAction* Button);
  // The transport keys (KeyAscii set to 0 is left to the caller).
  void Form_KeyPress(int& KeyAscii);
  // Events of the editor.
  void AudioEditor1_PlayRequest();
  void AudioEditor1_PauseRequest(int32_t a, int32_t b, int32_t c, int32_t d);
  void AudioEditor1_ResumeRequest(int32_t a, int32_t b, int32_t c, int32_t d);
  void AudioEditor1_PlayEnded();
  // Playback or recording ended because the sound server or the device went away.
  void AudioEditor1_TransportLost(bool recording);
  // Recording ended because the samples could not be kept (a full disk).
  void AudioEditor1_RecordingFailed(int32_t status);
  void AudioEditor1_Levels(int32_t left, int32_t right);
  void AudioEditor1_InputVolumeChanged(int32_t volume);
  void TimerAmpBar_Timer();

  // ---- Tools
  void mnuPlayAndRecord_Click();
  void mnuLoadPlayer_Click();

  // ---- Equalizer strip
  void mnuViewEqualizer_Click();
  void sldEqualizer_MouseUp();
  void cmdSetZero_Click();
  void cmdApplyGraphic_Click();

  // ---- Side panel and Sound menu
  // Connects the kit's knobs, balance sliders and "Sound Devices" button the frame placed.
  void InstallSoundControls();
  // The source lists of the two devices, filled from their mixer lines.
  void FillInputSources();
  void FillOutputSources();
  void cmbDevInput_Click();
  void cmbDevOutput_Click();
  void cmbSrcInput_Click();
  void cmbSrcOutput_Click();
  void chSelectOutput_Click();
  void chSelectInput_Click();
  void VolumeButtonOut_Changed();
  void VolumeButtonInput_Changed();
  void sldrVolBalanceOut_Changed();
  void sldrVolBalanceInp_Changed();
  void cmdAdvancedOutput_Click();
  void cmdAdvancedInput_Click();
  void cmdDevices_Click();
  void cmdMasterVol_Click(int Index);
  void mnuSoundDevices_Click();
  void mnuAGC_Click();
  // The Sound toolbar's AGC button shows on or off (the options dialog switched the control).
  void ShowAutoGainControl(bool on);
  void mnuLeft_Click();
  void mnuRight_Click();
  // Switches the channels after the Left and Right buttons of tbSound; key "Left" or "Right"
  // toggles that button first, an empty key toggles nothing.
  void SelectChannels(const QString& key);
  void tbSound_ButtonClick(QAction* Button);

  // The desktop's volume control on its playback or recording page; a second call brings the
  // running copy forward instead of starting another (the Play and Record window uses them too).
  static void OpenPlaybackMixer();
  static void OpenRecordMixer();

 private:
  ui::AudioEditor2& Editor() const;
  // The playing, paused and recording flags, the six buttons and (menusToo) their menu items
  // for `state` (tbsEmpty and tbsStopped both mean nothing runs).
  void EnterState(TransportButtons state, bool menusToo = true);
  void StepKnob(QWidget* knob, int step, void (TransportCommands::*changed)());

  app::FrameServices& frame_;
  TransportControls controls_;
};
