#pragma once
// The main window: the editor control with its menus, toolbars and side panel. One instance
// for the whole run; other windows reach it through ui::Load<frmMain>().
//
// The window's members are defined in the folder of the subsystem that owns them: the frame,
// layout and settings in shell/, document commands in documents/, editing in editing/,
// transport in transport/, burning in burning/.

#include <QMainWindow>
#include <cstdint>

#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Forms.h"

class frmMain : public ui::FormWindow<QMainWindow> {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;
  void Form_Unload(bool& cancel) override;

  // Start-up asked the process to end (no recording device).
  bool StartupEnded() const { return bStartupEnded; }

  // Members other subsystems call
  void NewFile();                              // documents
  void OpenCommandline(const QString& path);   // documents
  void GetFormSettings();                      // shell
  void mnuStopPlay_Click();                    // transport
  void mnuStopRecord_Click();                  // transport
  void mnuStartRecord_Click();                 // transport
  void mnuPlaybackVol_Click();                 // transport
  void mnuRecordVol_Click();                   // transport
  void mnuHelp_Click();                        // shell

  ui::AudioEditor2* AudioEditor1;

  // Window variables several parts share
  int32_t lMinHeight = 0;
  int32_t lToolbarState = 0;
  bool bMinMax = false;
  bool bHideVolume = false;
  int16_t nFFTPoints = 0;

 protected:
  bool bStartupEnded = false;
};
