// The main window's document commands.
#include "shell/frmMain.h"

void frmMain::NewFile() {}

void frmMain::OpenCommandline(const QString&) {}

void frmMain::mnuNew_Click() {}

void frmMain::mnuOpen_Click() {}

void frmMain::mnuClose_Click() {}

void frmMain::mnuFileInformation_Click() {}

void frmMain::mnuFavorites_Click(int) {}

void frmMain::mnuExit_Click() {}

void frmMain::mnuInfo_Click() {}

void frmMain::mnuOpenWith_Click() {}

void frmMain::txtSource_Change() {}
