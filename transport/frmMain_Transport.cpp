// The main window's transport commands.
#include "shell/frmMain.h"

void frmMain::mnuStopPlay_Click() {}

void frmMain::mnuStopRecord_Click() {}

void frmMain::mnuStartRecord_Click() {}

void frmMain::mnuPlaybackVol_Click() {}

void frmMain::mnuRecordVol_Click() {}

void frmMain::mnuPlay_Click() {}

void frmMain::mnuPausePlay_Click() {}

void frmMain::mnuResumePlay_Click() {}

void frmMain::mnuViewEqualizer_Click() {}

void frmMain::mnuPlayAndRecord_Click() {}

void frmMain::mnuLoadPlayer_Click() {}

void frmMain::mnuLeft_Click() {}

void frmMain::mnuRight_Click() {}

void frmMain::mnuAGC_Click() {}

void frmMain::mnuSoundDevices_Click() {}

void frmMain::tbPlayAndRecord_ButtonClick(QAction*) {}

void frmMain::tbSound_ButtonClick(QAction*) {}

void frmMain::Form_KeyPress(int&) {}

void frmMain::TimerAmpBar_Timer() {}

void frmMain::cmbDevInput_Click() {}

void frmMain::cmbDevOutput_Click() {}

void frmMain::cmbSrcInput_Click() {}

void frmMain::cmbSrcOutput_Click() {}

void frmMain::chSelectOutput_Click() {}

void frmMain::chSelectInput_Click() {}

void frmMain::cmdMasterVol_Click(int) {}

void frmMain::cmdDevices_Click() {}

void frmMain::cmdAdvancedOutput_Click() {}

void frmMain::cmdAdvancedInput_Click() {}

void frmMain::cmdApplyGraphic_Click() {}

void frmMain::cmdSetZero_Click() {}

void frmMain::sldEqualizer_MouseUp() {}
