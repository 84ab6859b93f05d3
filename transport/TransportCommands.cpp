// The main window's transport: play, pause, resume, stop and record of the editor, the six
// buttons of tbPlayAndRecord with their Player and Recorder menu items, the transport keys and
// the editor's own play, pause and resume requests.
#include "transport/TransportCommands.h"

#include <QAction>
#include <QTimer>

#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "platform/devices/SoundServer.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/VolumeButtonB2.h"

namespace {

// The buttons in the order their states are set, with their menu items.
struct TransportPair {
  const char* key;
  QAction* TransportControls::*item;
};
const TransportPair kTransportPairs[] = {
    {"Play", &TransportControls::mnuPlay},           {"Record", &TransportControls::mnuStartRecord},
    {"StopRecord", &TransportControls::mnuStopRecord}, {"ResumePlay", &TransportControls::mnuResumePlay},
    {"PausePlay", &TransportControls::mnuPausePlay}, {"StopPlay", &TransportControls::mnuStopPlay},
};

// Enabled of Play, Record, StopRecord, ResumePlay, PausePlay, StopPlay for each state.
constexpr bool kButtonStates[][6] = {
    {false, true, false, false, false, false},  // Empty
    {true, true, false, false, false, false},   // Stopped
    {false, false, false, false, true, true},   // Playing
    {false, false, false, true, false, true},   // Paused
    {false, false, true, false, false, false},  // Recording
};

}  // namespace

TransportCommands::TransportCommands(app::FrameServices& frame, const TransportControls& controls)
    : frame_(frame), controls_(controls) {}

ui::AudioEditor2& TransportCommands::Editor() const { return *frame_.Editor(); }

// Steps a volume knob by `step`, held to its range, and runs its change handling.
void TransportCommands::StepKnob(QWidget* w, int step, void (TransportCommands::*changed)()) {
  auto* knob = qobject_cast<ui::VolumeKnob*>(w);
  if (!knob) return;
  const int64_t v = static_cast<int64_t>(knob->Value()) + step;
  if (v >= knob->Max()) knob->SetValue(knob->Max());
  else if (v <= knob->Min()) knob->SetValue(knob->Min());
  else knob->SetValue(static_cast<int32_t>(v));
  (this->*changed)();
}

void TransportCommands::SetTransportButtons(TransportButtons state) {
  for (int i = 0; i < 6; ++i)
    if (QAction* b = controls_.tbPlayAndRecord->Buttons(QString::fromLatin1(kTransportPairs[i].key)))
      b->setEnabled(kButtonStates[state][i]);
}

void TransportCommands::EnterState(TransportButtons state, bool menusToo) {
  // Pause or the end of playing or recording: the level bars show nothing any more (no level
  // follows; one still on its way belongs to the sound that was stopped and is dropped).
  if ((bEditorRecording && state != tbsRecording) || (bEditorPlaying && state != tbsPlaying)) TimerAmpBar_Timer();
  bEditorPlaying = state == tbsPlaying;
  bEditorPaused = state == tbsPaused;
  bEditorRecording = state == tbsRecording;
  SetTransportButtons(state);
  if (menusToo) SyncTransportMenus();
}

void TransportCommands::SyncTransportMenus() {
  for (const TransportPair& p : kTransportPairs)
    if (QAction* b = controls_.tbPlayAndRecord->Buttons(QString::fromLatin1(p.key)))
      (controls_.*p.item)->setEnabled(b->isEnabled());
}

void TransportCommands::mnuPlay_Click() {
  ui::AudioEditor2& editor = Editor();
  if (editor.Data()->TotalSamples() == 0) {
    if (!frame_.SourceName().isEmpty()) frame_.SetSourceName(QString());
    return;
  }
  int32_t result = editor.Play();
  // A sound server that was lost and is back answers the next call.
  if (result == ui::RPC_E_DISCONNECTED) result = editor.Play();
  if (result != ui::kEditorOk && editor.Status() != 1) {
    // Nothing plays: say why when the device is at fault, and stay as we are.
    if (result != ui::kEditorBusy)
      os::MsgBox(QStringLiteral("The playback device cannot be opened."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  EnterState(tbsPlaying);
}

void TransportCommands::mnuPausePlay_Click() {
  if (!bEditorPlaying) return;
  Editor().Pause();
  EnterState(tbsPaused);
}

void TransportCommands::mnuResumePlay_Click() {
  if (bEditorPlaying || !bEditorPaused) return;
  if (Editor().Resume() != ui::kEditorOk && Editor().Status() == 0) {
    // Nothing is left to resume (the device went away while paused): the transport stops.
    EnterState(tbsStopped);
    os::MsgBox(QStringLiteral("The playback device cannot be opened."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  EnterState(tbsPlaying);
}

void TransportCommands::mnuStopPlay_Click() {
  if (!bEditorPlaying && !bEditorPaused && !bEditorRecording) return;
  Editor().Stop();
  EnterState(tbsStopped);
}

void TransportCommands::mnuStopRecord_Click() {
  if (bEditorPlaying) return;
  Editor().Stop();
  EnterState(tbsStopped);
}

void TransportCommands::mnuStartRecord_Click() {
  if (bEditorPlaying) return;
  ui::AudioEditor2& editor = Editor();
  // The New command below empties the source box; what it held before decides the name.
  const bool hadSource = !frame_.SourceName().isEmpty();
  if (editor.Data()->TotalSamples() >= 1) {
    if (bModified) {
      if (os::MsgBox(QStringLiteral("Do you want to abandon the loaded file without saving?"), os::vbYesNo) !=
          os::vbYes)
        return;
      bModified = false;
    } else if (os::MsgBox(QStringLiteral("Do you want to abandon the loaded file?"), os::vbYesNo) != os::vbYes) {
      return;
    }
    frame_.Run(QStringLiteral("mnuNew"));
  }
  // A paused playback ends before the recording starts.
  if (editor.Status() == 2) editor.Stop();
  int32_t result = editor.Record();
  if (result == ui::RPC_E_DISCONNECTED) {
    // The sound server was lost and is found again: a fresh document and one more try.
    frame_.NewFile();
    result = editor.Record();
  }
  if (result != ui::kEditorOk || editor.Status() != 3) {
    SyncTransportMenus();  // a second try began with a new document
    if (result != ui::kEditorBusy)
      os::MsgBox(QStringLiteral("The recording device cannot be opened."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  EnterState(tbsRecording);
  bModified = true;
  if (hadSource) frame_.SetSourceName(os::ProgramFile(QStringLiteral("\\Unsaved.wav")));
}

void TransportCommands::tbPlayAndRecord_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  if (key == QLatin1String("Play")) mnuPlay_Click();
  else if (key == QLatin1String("PausePlay")) mnuPausePlay_Click();
  else if (key == QLatin1String("StopPlay")) mnuStopPlay_Click();
  else if (key == QLatin1String("ResumePlay")) mnuResumePlay_Click();
  else if (key == QLatin1String("Record")) mnuStartRecord_Click();
  else if (key == QLatin1String("StopRecord")) mnuStopRecord_Click();
}

void TransportCommands::Form_KeyPress(int& KeyAscii) {
  const int k = KeyAscii;
  const bool s = k == 'S' || k == 's';
  const bool p = k == 'P' || k == 'p';
  const bool r = k == 'R' || k == 'r';
  const bool plus = k == '+';
  const bool minus = k == '-';
  if (bEditorPlaying) {
    if (s) mnuStopPlay_Click();
    else if (p) mnuPausePlay_Click();
    else if (plus)
      StepKnob(controls_.VolumeButtonOut, 1000, &TransportCommands::VolumeButtonOut_Changed);
    else if (minus)
      StepKnob(controls_.VolumeButtonOut, -1000, &TransportCommands::VolumeButtonOut_Changed);
  } else if (bEditorRecording) {
    if (plus)
      StepKnob(controls_.VolumeButtonInput, 1000, &TransportCommands::VolumeButtonInput_Changed);
    else if (minus)
      StepKnob(controls_.VolumeButtonInput, -1000, &TransportCommands::VolumeButtonInput_Changed);
  } else if (bEditorPaused) {
    if (p || r) mnuResumePlay_Click();
    else if (s) mnuStopPlay_Click();
  } else if (p && controls_.mnuPlay->isEnabled()) {
    mnuPlay_Click();
  }
}

void TransportCommands::AudioEditor1_PlayRequest() {
  if (controls_.mnuPlay->isEnabled()) mnuPlay_Click();
}

void TransportCommands::AudioEditor1_PauseRequest(int32_t, int32_t, int32_t, int32_t) {
  if (!bEditorPlaying) return;
  Editor().Pause();
  EnterState(tbsPaused, false);
}

void TransportCommands::AudioEditor1_ResumeRequest(int32_t, int32_t, int32_t, int32_t) {
  if (bEditorPaused) {
    Editor().Resume();
    if (Editor().Status() == 1) {
      EnterState(tbsPlaying, false);
      return;
    }
    // Nothing left to resume (the device went away meanwhile): the transport stops.
  } else {
    const QAction* play = controls_.tbPlayAndRecord->Buttons(QStringLiteral("Play"));
    if (!bEditorPlaying && play && play->isEnabled()) return;
    if (Editor().Status() == 1) return;
  }
  EnterState(tbsStopped, false);
}

void TransportCommands::AudioEditor1_PlayEnded() {
  bEditorPlaying = false;
  SetTransportButtons(tbsStopped);
  SyncTransportMenus();
  controls_.TimerAmpBar->start();
}

void TransportCommands::AudioEditor1_TransportLost(bool recording) {
  EnterState(tbsStopped);
  // The level bars show nothing any more.
  TimerAmpBar_Timer();
  QString text = Editor().SoundServer().Lost() ? QStringLiteral("The sound server went away.")
                 : recording                   ? QStringLiteral("The recording device went away.")
                                               : QStringLiteral("The playback device went away.");
  text += recording ? QStringLiteral(" Recording has stopped; the audio recorded so far has been kept.")
                    : QStringLiteral(" Playback has stopped.");
  // Told once the event has returned, so that the stream that raised it is done with it.
  QTimer::singleShot(0, frame_.Window(), [text] { os::MsgBox(text, os::vbOKOnly | os::vbExclamation); });
}

void TransportCommands::AudioEditor1_RecordingFailed(int32_t status) {
  EnterState(tbsStopped);
  TimerAmpBar_Timer();
  const QString why = status == audio::kDiskFull
                          ? QStringLiteral("There is no more room on the disk for the recording.")
                          : QStringLiteral("The recording could not be written to the disk.");
  const QString text = why + QStringLiteral(" Recording has stopped; the audio recorded so far has been kept.");
  os::MsgBox(text, os::vbOKOnly | os::vbExclamation);
}
