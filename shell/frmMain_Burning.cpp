// The main window's CD-burning command, handed to the burning commands.
#include "burning/BurnCommands.h"
#include "shell/frmMain.h"

void frmMain::mnuBurn_Click() { Burning().mnuBurn_Click(); }

BurnCommands& frmMain::Burning() { return *m_Burning; }
