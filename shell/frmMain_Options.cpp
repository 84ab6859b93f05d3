// The Options command's dialog.
#include "shell/frmMain.h"
#include "shell/frmSetup.h"

void frmMain::ShowOptionsDialog() {
  // Each opening loads the dialog afresh.
  ui::RunDialog<frmSetup>(this);
}
