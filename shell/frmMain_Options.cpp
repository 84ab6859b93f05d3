// The Options command's dialog.
#include "shell/frmMain.h"
#include "shell/frmSetup.h"

void frmMain::ShowOptionsDialog() {
  // Each opening loads the dialog afresh.
  if (frmSetup* old = ui::Loaded<frmSetup>()) ui::Unload(old);
  frmSetup& dialog = ui::Load<frmSetup>();
  ui::ShowModal(&dialog, this);
  if (frmSetup* still = ui::Loaded<frmSetup>()) ui::Unload(still);
}
