#pragma once
// What the main window's frame offers the command classes and dialogs of the window folders.
//
// The frame (shell/) implements this interface once; documents/, editing/, transport/ and
// burning/ reach the rest of the main window only through it, never through the main window
// class, so that each folder builds on its own and none of them calls sideways into another.
// A command class is given the services at construction; a dialog that the window registry
// creates asks Frame() for them.
//
// The members are grouped by what they offer. A command of one folder that another folder
// starts (New from the recorder, Help from the burner) is started by its item's name.

#include <QIcon>
#include <QString>
#include <cstdint>

#include "app/CommandRows.h"

class QWidget;
namespace ui {
class AudioEditor2;
}

namespace app {

class FrameServices {
 public:
  virtual ~FrameServices() = default;

  // ---- The frame ----
  // The main window: parent of the dialogs and anchor of their positions.
  virtual QWidget* Window() = 0;
  // The editor control.
  virtual ui::AudioEditor2* Editor() = 0;
  // The stop step of many commands: stops playback (playing or paused), then recording.
  virtual void StopTransport() = 0;
  // The whole window takes input again, or shows the busy pointer and takes none.
  virtual void SetBusy(bool busy) = 0;
  // The progress bar under the editor: shown with percent, hidden at 100 or more.
  virtual void ShowProgress(int percent) = 0;
  // The source path shown above the editor (the name the document is saved under).
  virtual QString SourceName() = 0;
  virtual void SetSourceName(const QString& path) = 0;
  // Lays the window out again after a part of it changed its size or visibility.
  virtual void Relayout() = 0;
  // F5: paints the window again and lays out the cool bar, side panels and toolbars anew.
  virtual void RefreshFrame() = 0;
  // Reads the stored window and editor settings into the frame again (after they were reset).
  virtual void ReloadSettings() = 0;
  // A picture of the frame's image set by key (toolbar keys and image-list keys).
  virtual QIcon FrameImage(const QString& key) = 0;
  // Sets the text of a status bar panel (1 to 7).
  virtual void SetStatusText(int panel, const QString& text) = 0;
  // Enables or disables every item whose row names this group (app/CommandRows.h); a menu
  // with everything in it.
  virtual void EnableGroup(Enabling group, bool enabled) = 0;

  // ---- The document (documents/) ----
  // A new empty document, asking first when unsaved changes would go; false when the user
  // kept the old one.
  virtual bool NewFile() = 0;
  // Status bar panels 1 to 3 and the level bars for the document as it is.
  virtual void ShowFileStatus() = 0;
  // The common file dialog: mode 1 open, 2 save (then the document, or only the selection, is
  // stored by the road the chosen name selects). The chosen path, or "".
  virtual QString ShowFileDialog(int16_t mode, bool selectionOnly) = 0;

  // ---- Editing (editing/) ----
  // Read-outs of length, view and selection.
  virtual void ShowSelectionInfo() = 0;
  // Enables the editing commands by whether a selection exists and the document is empty.
  virtual void EnableCommands(bool hasSelection, bool isEmpty) = 0;

  // ---- The transport (transport/) ----
  // The transport's keys (KeyAscii set to 0 when the key was taken).
  virtual void TransportKeyPress(int& KeyAscii) = 0;
  // The recording device chosen in the side panel, as its list shows it ("" when none).
  virtual QString RecordDeviceName() = 0;
  // The Sound toolbar's automatic gain control button shows on or off.
  virtual void ShowAutoGainControl(bool on) = 0;

  // ---- Burning (burning/) ----
  // The Burn items follow the burner mode in force (sBurnerMode).
  virtual void ShowBurnerMode() = 0;

  // ---- Commands one folder starts in another, as the user would from the menus ----
  // Runs the command of the main window's item with that object name ("mnuNew",
  // "mnuStartRecord", "mnuHelp"), whichever folder answers it (app/CommandRows.h); false when
  // no item of that name has a command.
  virtual bool Run(const QString& item) = 0;
};

// The running main window's services; nullptr while there is no main window.
FrameServices* Frame();
// Set by the main window when it is made and cleared when it goes.
void SetFrame(FrameServices* frame);

}  // namespace app
