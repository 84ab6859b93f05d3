// The "Tag Info..." command.
#include <QLineEdit>

#include "documents/frmInfo.h"
#include "documents/frmWMAInfo.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "shell/frmMain.h"

// Shows the tags of the document's file in a modal window, frmWMAInfo for .wma and frmInfo for
// other endings, after checking that the file exists. A leftover instance is unloaded before
// loading, and one still loaded after the modal call is unloaded too.
void ShowTagInformation(frmMain& main) {
  const QString path = main.txtSource->text();
  if (path.isEmpty() || !os::FileExists(path)) {
    os::MsgBox(QStringLiteral("There is no source file loaded. "), os::vbOKOnly);
    return;
  }
  main.StopTransport();
  if (path.right(4).toLower() == QLatin1String(".wma")) {
    if (frmWMAInfo* old = ui::Loaded<frmWMAInfo>()) ui::Unload(old);
    frmWMAInfo& w = ui::Load<frmWMAInfo>();
    // This window is handed its path here, before it is shown.
    w.aFile->setText(path);
    ui::ShowModal(&w);
    if (frmWMAInfo* still = ui::Loaded<frmWMAInfo>()) ui::Unload(still);
    return;
  }
  if (frmInfo* old = ui::Loaded<frmInfo>()) ui::Unload(old);
  frmInfo& info = ui::Load<frmInfo>();
  ui::ShowModal(&info, &main);
  if (frmInfo* still = ui::Loaded<frmInfo>()) ui::Unload(still);
}

void frmMain::mnuInfo_Click() { ShowTagInformation(*this); }
