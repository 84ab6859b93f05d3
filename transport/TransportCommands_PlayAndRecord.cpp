// The Play and Record command: empties the editor (with the user's leave) and shows the
// "Play and Record" window, offering the loaded file to play; and the Load External Player
// command, which shows the player window beside the editor.
#include <QLineEdit>
#include <QPushButton>

#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Forms.h"
#include "transport/TransportCommands.h"
#include "transport/frmAudioPlayer.h"
#include "transport/frmPlayer.h"

void TransportCommands::mnuPlayAndRecord_Click() {
  ui::AudioEditor2& editor = Editor();
  // 1-2.
  if (bEditorPlaying || bEditorPaused || bEditorRecording) editor.Stop();
  const bool accuEnabled = editor.RecordSettings()->AccuEnabled();
  const auto show = [&] {
    frmAudioPlayer& window = ui::Load<frmAudioPlayer>();
    ui::ShowModal(&window, frame_.Window());
  };
  const auto detectSilence = [&] { ui::Load<frmAudioPlayer>().chkAccuEnabled->setChecked(accuEnabled); };
  const auto newFile = [&] { frame_.Run(QStringLiteral("mnuNew")); };

  if (editor.Data()->TotalSamples() >= 1 && bModified) {
    // 3.
    if (os::MsgBox(QStringLiteral("Do you want to abandon the loaded file without saving?"), os::vbYesNo) != os::vbYes)
      return;
    bModified = false;
    newFile();
    detectSilence();
    show();
  } else if (frame_.SourceName().isEmpty()) {
    // 4, nothing loaded from a file.
    bModified = false;
    ui::Load<frmAudioPlayer>().txtFileName->setText(frame_.SourceName());
    detectSilence();
    newFile();
    show();
  } else if (os::MsgBox(QStringLiteral("Do you want to play the loaded file?"), os::vbYesNo) == os::vbYes) {
    bModified = false;
    ui::Load<frmAudioPlayer>().txtFileName->setText(frame_.SourceName());
    detectSilence();
    newFile();
    show();
  } else {
    newFile();
    detectSilence();
    show();
  }
  // 5.
  editor.RecordSettings()->SetAccuEnabled(accuEnabled);
}

void TransportCommands::mnuLoadPlayer_Click() {
  frmPlayer& player = ui::Load<frmPlayer>();
  player.show();
  player.raise();
  player.activateWindow();
}
