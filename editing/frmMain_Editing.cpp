// Members of the main window whose windows live in the editing part: the hidden Resample
// item of the Tools menu, and the tool box.
#include <QLineEdit>

#include "editing/frmMultiOps.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

void frmMain::mnuResample_Click() {}

void frmMain::ShowToolBox(const QString& source) {
  auto& box = ui::Load<frmMultiOps>();
  box.txtSource->setText(source);
  ui::ShowModal(&box, this);
}
