#pragma once
// The document commands of the main window: new, open (dialog, command line, recent files),
// close, exit, save in its four forms with the common file dialog, tag information, "Opens
// With", the recent-files list, the status bar's document panels and the source path.
//
// The main window connects its items to these handlers through Rows(). The commands reach the
// rest of the window only through the frame's services and the few frame widgets they work on,
// which the frame hands them in DocumentWidgets.

#include <QString>
#include <array>
#include <cstdint>

#include "app/CommandRows.h"

class KeyedToolBar;
class PanelStatusBar;
class QAction;
class QProgressBar;
class QWidget;

namespace app {
class FrameServices;
}
namespace ui {
class AudioEditor2;
}

// The widgets of the frame that follow the document.
struct DocumentWidgets {
  PanelStatusBar* StatusBar1 = nullptr;   // panels 1 to 3: file, format, length
  QAction* mnuFileInformation = nullptr;  // shown while the document has a file
  QAction* mnuFavBar = nullptr;           // the recent-files list and its separator
  std::array<QAction*, 4> mnuFavorites{};
  KeyedToolBar* tbPlayAndRecord = nullptr;  // its Play and Record buttons follow the document
  std::array<QWidget*, 2> AmpBar{};       // the level meters drop to 0 for another document
  QProgressBar* ProgressBar1 = nullptr;   // progress of a save started from the main window
};

class DocumentCommands {
 public:
  DocumentCommands(app::FrameServices& frame, const DocumentWidgets& widgets);
  ~DocumentCommands();
  DocumentCommands(const DocumentCommands&) = delete;
  DocumentCommands& operator=(const DocumentCommands&) = delete;

  // ---- New, Close, Exit
  void NewFile();
  void mnuNew_Click();
  void mnuClose_Click();
  void mnuExit_Click();

  // ---- Opening
  void mnuOpen_Click();
  // The open road of the Open command; true when a file was opened.
  bool OpenSourceFile();
  // The command-line road: opens the file over the start-up's empty document as it is; true
  // when it opened.
  bool OpenCommandline(const QString& path);
  // A file named from outside (on the command line, or handed over by a later copy of the
  // program) opened over the document in the window: unsaved changes are not dropped unasked,
  // as Open asks; the window then holds the file as opened, with nothing unsaved.
  void OpenOverDocument(const QString& path);
  // A failed open: offers the file's own program and reports the failure.
  void OpenFailed(const QString& path, int32_t result);
  void mnuOpenWith_Click();
  // Keeps the main window above other windows, or returns it to the normal order.
  void SetTopMost(bool topMost);

  // ---- Recent files: "add" and "remove" a path, "display" the stored list, "save" it.
  void UpdateFavorites(const QString& command, const QString& path);
  void OpenFavorite(const QString& path);
  void mnuFavorites_Click(int Index);

  // ---- Status bar and source path
  // The format of the loaded audio, "" for an empty document.
  QString GetFormatString();
  // Status bar panels 1 to 3 and the level bars for the document as it is.
  void ShowFileStatus();
  void txtSource_Change();

  // ---- Saving
  // The common file dialog: mode 1 open, 2 save. In save mode the document (or only the
  // selected range) is also stored, by the road that the chosen name's ending selects. The
  // chosen path, or "" when nothing was chosen or nothing was written.
  QString ShowFileDialog(int16_t mode, bool selectionOnly);
  void SaveFileAs();
  // Where a save shows its progress: in the "Saving" window, whose Cancel stops the save, or
  // in the main window's bar when the caller shows it too (with a Cancel of its own).
  enum class SaveProgress { Window, Bar };
  // Writes through the editor with its progress shown; a failure is reported to the user with
  // its reason, a save the user stopped is not. The editor's result code (audio::kCancelled
  // when stopped).
  int32_t SaveDocumentFile(const QString& path, bool selectionOnly, int32_t fileType = -1,
                           SaveProgress shown = SaveProgress::Window);
  void mnuSaveNoChange_Click();
  void mnuSave_Click();
  void mnuSaveSelected_Click();
  void mnuConvert_Click();

  // ---- Tag information ("Tag Info...")
  void mnuInfo_Click();

  // The items of the main window these commands answer.
  app::CommandRows Rows();

  // The name last chosen in the file dialog.
  QString sDialogFileName;
  // NewFile replaced the document (false when the user kept the old one).
  bool bNewFileDone = false;
  // Set by ShowFileDialog when the write itself failed (the user has been told); the save
  // commands then leave the source path and bModified as they were.
  bool bSaveFailed = false;
  // Set by ShowFileDialog when the whole document was stored under the returned name.
  bool bSavedWhole = false;

 private:
  ui::AudioEditor2* Editor() const;
  QWidget* Window() const;
  // Panels 1 and 2 after a save command, also a cancelled one: the document's file and its
  // format (blank for an empty document).
  void ShowFormatPanel();
  // A document just loaded from `path`: transport, source path, editing commands, meters.
  void ShowLoaded(const QString& path);
  // The unsaved changes may go (asked when there are any); false when the user keeps them.
  bool MayAbandon();

  app::FrameServices& frame_;
  DocumentWidgets widgets_;
};
