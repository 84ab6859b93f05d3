// The Options command's dialog.
#include "shell/frmMain.h"
#include "shell/frmSetup.h"

// Defined weak: an empty placeholder of this member elsewhere in the program gives way to
// it once removed, and wins meanwhile.
__attribute__((weak)) void frmMain::ShowOptionsDialog() {
  // Each opening loads the dialog afresh.
  if (frmSetup* old = ui::Loaded<frmSetup>()) ui::Unload(old);
  frmSetup& dialog = ui::Load<frmSetup>();
  ui::ShowModal(&dialog, this);
  if (frmSetup* still = ui::Loaded<frmSetup>()) ui::Unload(still);
}
