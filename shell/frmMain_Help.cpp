// The Help menu: the user's guide and the about box.
#include <QDir>

#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/os/Shell.h"
#include "platform/ui/Forms.h"
#include "shell/frmAbout.h"
#include "shell/frmHelp.h"
#include "shell/frmMain.h"
#include "shell/modConnection.h"
#include "app/modSettings.h"
#include "app/modShared.h"

namespace {

// The product's web site, which holds the on-line help page; the store may name another.
const QString kDefaultHelpSite = QStringLiteral("https://sonvia.sourceforge.io/");
const QString kOnlineHelpPage = QStringLiteral("series_4_help.htm");
constexpr int32_t kShowNormal = 1;

}  // namespace

QString frmMain::HelpFilePath() { return os::ProgramFile(QStringLiteral("\\Sonvia4.chm")); }

QString frmMain::OnlineHelpAddress() {
  QString site = ReadText(kAppSonvia, kSectionSystem, kKeyHelpSite, kDefaultHelpSite).trimmed();
  if (site.isEmpty()) site = kDefaultHelpSite;
  if (!site.endsWith(u'/')) site += u'/';
  return site + kOnlineHelpPage;
}

void frmMain::mnuHelp_Click() {
  const bool connected = CheckConnection();
  const QString helpFile = HelpFilePath();
  // The help file opens in the program the desktop associates with it. Without one (the
  // usual case on this desktop) the same pages, installed beside the program, are shown in
  // the program's own help window; only without those is the user offered the on-line help.
  if (os::FileExists(helpFile) && !os::KnownAssociatedApplication(helpFile).isEmpty()) {
    ShellOpen(QStringLiteral("open"), helpFile, QString(), QString(), kShowNormal);
    return;
  }
  if (os::FileExists(frmHelp::ContentsPage())) {
    frmHelp& help = ui::Load<frmHelp>();
    // Over the main window, with its icon, as the windows of its other commands are.
    ui::SetOwner(&help, this);
    help.show();
    help.raise();
    help.activateWindow();
    return;
  }
  const int answer = os::MsgBox(QStringLiteral("Sonvia 4 Help is not installed on your computer.\r\n"
                                               "Would you like to connect to the interent help page?"),
                                os::vbYesNo);
  if (answer != os::vbYes) return;
  if (connected) {
    ShellOpen(QString(), OnlineHelpAddress(), QString(), QDir::rootPath(), kShowNormal);
  } else {
    os::MsgBox(QStringLiteral("You must be connected to the internet to access on-line help."), os::vbOKOnly);
  }
}

void frmMain::mnuAbout_Click() { ui::ShowModal(&ui::Load<frmAbout>(), this); }
