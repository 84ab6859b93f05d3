// The items of the main window that the transport commands answer.
#include "transport/TransportCommands.h"

// Ties the items of the main window to the methods that answer them, as one table of names and
// callbacks. Menu items, buttons, combo boxes and the amplitude timer go through the click
// callback, which takes no argument; the two toolbars use the button callback, which passes on the
// pressed action so that one handler can tell the tools apart. The lambdas capture the object by
// pointer, so it has to outlive every copy of the returned rows.
app::CommandRows TransportCommands::Rows() {
  // An item is found by its text, so a name changed here must change in the window as well. Two
  // items may share a handler, as mnuViewEqualizer and imgEqualizer do, and a control array has a
  // row per element: cmdMasterVol(0) passes 0 and so opens the playback mixer, cmdMasterVol(1) the
  // recording one. The two mixer rows capture nothing because their functions are static.
  return {
      // Player and Recorder
      {.item = "mnuPlay", .click = [this] { mnuPlay_Click(); }},
      {.item = "mnuPausePlay", .click = [this] { mnuPausePlay_Click(); }},
      {.item = "mnuStopPlay", .click = [this] { mnuStopPlay_Click(); }},
      {.item = "mnuResumePlay", .click = [this] { mnuResumePlay_Click(); }},
      {.item = "mnuStartRecord", .click = [this] { mnuStartRecord_Click(); }},
      {.item = "mnuStopRecord", .click = [this] { mnuStopRecord_Click(); }},
      {.item = "tbPlayAndRecord", .button = [this](QAction* b) { tbPlayAndRecord_ButtonClick(b); }},
      {.item = "TimerAmpBar", .click = [this] { TimerAmpBar_Timer(); }},
      // Tools
      {.item = "mnuPlayAndRecord", .click = [this] { mnuPlayAndRecord_Click(); }},
      {.item = "mnuLoadPlayer", .click = [this] { mnuLoadPlayer_Click(); }},
      // Equalizer strip
      {.item = "mnuViewEqualizer", .click = [this] { mnuViewEqualizer_Click(); }},
      {.item = "imgEqualizer", .click = [this] { mnuViewEqualizer_Click(); }},
      {.item = "sldEqualizer", .click = [this] { sldEqualizer_MouseUp(); }},
      {.item = "cmdSetZero", .click = [this] { cmdSetZero_Click(); }},
      {.item = "cmdApplyGraphic", .click = [this] { cmdApplyGraphic_Click(); }},
      // Side panel
      {.item = "cmdDevices", .click = [this] { cmdDevices_Click(); }},
      {.item = "cmbDevInput", .click = [this] { cmbDevInput_Click(); }},
      {.item = "cmbDevOutput", .click = [this] { cmbDevOutput_Click(); }},
      {.item = "cmbSrcInput", .click = [this] { cmbSrcInput_Click(); }},
      {.item = "cmbSrcOutput", .click = [this] { cmbSrcOutput_Click(); }},
      {.item = "chSelectOutput", .click = [this] { chSelectOutput_Click(); }},
      {.item = "chSelectInput", .click = [this] { chSelectInput_Click(); }},
      {.item = "cmdMasterVol(0)", .click = [this] { cmdMasterVol_Click(0); }},
      {.item = "cmdMasterVol(1)", .click = [this] { cmdMasterVol_Click(1); }},
      {.item = "cmdAdvancedOutput", .click = [this] { cmdAdvancedOutput_Click(); }},
      {.item = "cmdAdvancedInput", .click = [this] { cmdAdvancedInput_Click(); }},
      // Sound
      {.item = "mnuLeft", .click = [this] { mnuLeft_Click(); }},
      {.item = "mnuRight", .click = [this] { mnuRight_Click(); }},
      {.item = "mnuAGC", .click = [this] { mnuAGC_Click(); }},
      {.item = "mnuPlaybackVol", .click = [] { OpenPlaybackMixer(); }},
      {.item = "mnuRecordVol", .click = [] { OpenRecordMixer(); }},
      {.item = "mnuSoundDevices", .click = [this] { mnuSoundDevices_Click(); }},
      {.item = "tbSound", .button = [this](QAction* b) { tbSound_ButtonClick(b); }},
  };
}
