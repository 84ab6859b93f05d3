// The main window's transport commands.
#include "shell/frmMain.h"

void frmMain::mnuStopPlay_Click() {}

void frmMain::mnuStopRecord_Click() {}

void frmMain::mnuStartRecord_Click() {}

void frmMain::mnuPlaybackVol_Click() {}

void frmMain::mnuRecordVol_Click() {}
