// Members of the main window whose windows this version does not have yet: the hidden
// Resample item of the Tools menu, and the tool box.
#include "shell/frmMain.h"
#include "shell/modGlobals.h"

void frmMain::mnuResample_Click() {}

// The tool box has not run: nothing changed.
void frmMain::ShowToolBox(const QString&) { bDialogCancelled = true; }
