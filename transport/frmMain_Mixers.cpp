// The system mixer windows of the Sound menu and the side panel's "Mixer" buttons.
#include "shell/frmMain.h"

void frmMain::mnuPlaybackVol_Click() {}

void frmMain::mnuRecordVol_Click() {}

void frmMain::cmdMasterVol_Click(int Index) {
  if (Index == 0) mnuPlaybackVol_Click();
  else mnuRecordVol_Click();
}
