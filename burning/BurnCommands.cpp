/*
 * Answers the editor's Burn command according to the configured burner mode. A click reads the
 * mode and the program path from the settings into shared globals, then opens the internal burner
 * window, starts an external program or hides the menu item. In internal mode the document's file
 * is checked and queued before the modal window opens, so the user finds it already in the list.
 */
#include "burning/BurnCommands.h"

#include <QAction>
#include <QFileInfo>

#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "burning/FrmBurn.h"
#include "burning/modBurn.h"
#include "platform/os/MousePointer.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/os/Shell.h"

namespace {

// Asks whether to open the burner without the file; false when the user says No.
bool OpenBurnerAnyway(const QString& reason) {
  return os::MsgBox(reason + QStringLiteral("\r\n\r\nDo you want to open the CD burner anyway?"),
                    os::vbYesNo | os::vbQuestion) == os::vbYes;
}

}  // namespace

BurnCommands::BurnCommands(app::FrameServices& frame, const BurnWidgets& widgets) : frame_(frame), widgets_(widgets) {}

void BurnCommands::mnuBurn_Click() {
  // Both settings are read again on every click, so a burner changed since the last click takes
  // effect at once.
  sBurnerMode = BurnerModeFromCode(ReadCode(kAppSonvia, kSectionTools, kKeyBurner, kDefaultBurner));
  sBurnerPath = ReadText(kAppSonvia, kSectionTools, kKeyBurnerPath, QString());

  if (sBurnerMode == QLatin1String("Internal")) {
    os::SetScreenMousePointer(os::vbArrowHourglass);
    const QString path = frame_.SourceName();
    if (!path.isEmpty()) {
      QString refusal;
      if (!os::FileExists(path))
        refusal = QStringLiteral("The file ") + path + QStringLiteral(" does not exist.");
      else if (!FrmBurn::IsAudioFile(path))
        refusal = QStringLiteral("The file ") + path +
                  QStringLiteral(" is not valid for conversion to CD-A.\r\n"
                                 "Only wav, pcm, mp3, mp2, mpeg, mpc, mp+, ogg, avi and\r\n"
                                 "wma file extensions can be converted directly to CD-A.");
      // A usable file is queued before the window shows. With a refusal, No ends the command and
      // Yes opens the burner without the file.
      if (refusal.isEmpty()) {
        ui::Load<FrmBurn>().AddNewTrack(path);
      } else {
        if (!OpenBurnerAnyway(refusal)) {
          // This early return skips the reset below, so the pointer has to be restored here too.
          os::SetScreenMousePointer(os::vbDefault);
          return;
        }
        ui::Load<FrmBurn>();
      }
    }
    os::SetScreenMousePointer(os::vbDefault);
    ui::ShowModal(&ui::Load<FrmBurn>(), frame_.Window());
    return;
  }

  if (sBurnerMode == QLatin1String("External")) {
    // The program starts with no arguments and no shell.
    if (!IsBurnerProgram(sBurnerPath)) return;
    os::StartDetached(QFileInfo(sBurnerPath).absoluteFilePath(), {});
    return;
  }

  // Any mode other than Internal or External ends up here.
  widgets_.mnuBurn->setVisible(false);
  if (widgets_.burnEntry) widgets_.burnEntry->setVisible(true);
}

void BurnCommands::ShowBurnerMode() {
  widgets_.mnuBurn->setVisible(sBurnerMode != QLatin1String("None"));
  if (widgets_.burnEntry) widgets_.burnEntry->setVisible(true);
}
