// The main window's document commands.
#include "shell/frmMain.h"

// Menu handlers with empty bodies: as defined here, running one of them does nothing.
void frmMain::mnuSaveNoChange_Click() {}

void frmMain::mnuSave_Click() {}

void frmMain::mnuSaveSelected_Click() {}

void frmMain::mnuConvert_Click() {}

void frmMain::mnuFileInformation_Click() {}

void frmMain::mnuInfo_Click() {}
