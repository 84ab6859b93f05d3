// The document commands: new, open (dialog, command line, recent files), close, exit, the
// recent-files list, the status bar and the source path.
#include "documents/DocumentCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include "documents/frmInfo.h"
#include "documents/frmOpensWith.h"
#include "documents/frmWMAInfo.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/Ending.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/os/TopMost.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioEditor2.h"
#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "app/modShared.h"

namespace {

const char* const kAbandonPrompt = "Do you want to abandon the loaded file without saving?";
const char* const kEmptyResult = "An error has occurred loading your source file. You may not have the required codec.";

// Joins the pieces with CR LF between them and none after the last; an empty piece therefore shows
// as a blank line, which sets the closing question apart. The pieces are read as Latin-1, so a
// character outside that set cannot be written directly in these literals.
QString Lines(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << QString::fromLatin1(l);
  return out.join(QStringLiteral("\r\n"));
}

// The text is built on the first call and lives until the program ends, so the returned reference
// stays valid. OpenFailed picks among the four texts by two facts: whether an associated player
// was found, and whether the result code means an unsupported format.
const QString& UnsupportedPlayerFound() {
  static const QString s = Lines({"The format of the file you selected is not supported or available for editing",
                                  "but you may be able to play it with the default player while recording it",
                                  "in Sonvia to an editable format.", "",
                                  "Would you like to try to play it now?"});
  return s;
}

const QString& UnsupportedNoPlayer() {
  static const QString s =
      Lines({"The format of the file you selected is not supported for editing nor is it supported",
             "for playback by any other application on this computer. To use this file you may",
             "be able to install a player and/or codecs that were written to support the file."});
  return s;
}

const QString& FailedPlayerFound() {
  static const QString s =
      Lines({"An error occurred while trying to open your file. The file could be corrupt or it",
             "might be unsupported for editing. If the file is not corrupt you may be",
             "able to play it in the default player and record it in Sonvia to create",
             "a clean, editable version in the same or a different format.", "",
             "Would you like to try to play it with the associated player?"});
  return s;
}

const QString& FailedNoPlayer() {
  static const QString s =
      Lines({"An error occurred while trying to open your file. The file may be corrupt, an",
             "invalid sound file or perhaps the format is not supported for editing. Because",
             "it is not supported for playback on this computer you cannot play and record",
             "it to create a new file.  If you are confident that the file is a valid sound file, you",
             "may be be able to use it by obtaining and installing a player or codecs which",
             "were written to support the file."});
  return s;
}

// An open the user stopped, or one refused while another long call runs, ends without a word.
bool SilentOpenEnd(int32_t result) { return result == audio::kCancelled || result == audio::kBusy; }

// A recent-files entry: the path is kept as it is; the caption shows it without access keys.
QString FavoritePath(const QAction* a) { return a->data().toString(); }

// The data holds the path used for opening and saving, the text only what the menu shows. For
// R&B.wav the data stays R&B.wav while the text becomes R&&B.wav, so the text must never be read
// back as a path. The replacement works on a copy because it changes the string in place.
void SetFavoritePath(QAction* a, const QString& path) {
  a->setData(path);
  QString caption = path;
  a->setText(caption.replace(u'&', QStringLiteral("&&")));
}

// Both level meters drop to zero for a newly loaded document.
void ClearLevelBars(const std::array<QWidget*, 2>& bars) {
  // The cast gives null for an empty pointer as well as for a widget of another class, so a
  // missing meter is passed over.
  for (QWidget* bar : bars)
    if (auto* level = qobject_cast<ui::AmpBar2*>(bar)) level->SetLevel(0);
}

// A slot that was never written reads as an empty string, the same as a cleared one; the code
// below treats both as free.
QString StoredFavorite(int slot) { return ReadSetting(kAppSonvia, kSectionFavorites, FavoriteKey(slot), QString()); }

}  // namespace

// ---- The class

DocumentCommands::DocumentCommands(app::FrameServices& frame, const DocumentWidgets& widgets)
    : frame_(frame), widgets_(widgets) {}

DocumentCommands::~DocumentCommands() = default;

ui::AudioEditor2* DocumentCommands::Editor() const { return frame_.Editor(); }

QWidget* DocumentCommands::Window() const { return frame_.Window(); }

// Asks only when the document has samples and bModified is set, so an empty document goes without
// a question. Neither answer saves anything or clears bModified; callers that go on to load or
// create a document reset the flag themselves once that has succeeded.
bool DocumentCommands::MayAbandon() {
  if (Editor()->Data()->TotalSamples() > 0 && bModified) {
    if (os::MsgBox(QString::fromLatin1(kAbandonPrompt), os::vbYesNo) == os::vbNo) return false;
  }
  return true;
}

// Called only after the editor has opened the file and found samples in it. It sets the source
// name, which callers read back afterwards, but leaves bDocumentLoaded and bModified to them.
void DocumentCommands::ShowLoaded(const QString& path) {
  widgets_.tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(true);
  frame_.SetSourceName(path);
  frame_.EnableCommands(false, false);
  Editor()->setFocus();
  ClearLevelBars(widgets_.AmpBar);
}

// ---- New, Close, Exit

void DocumentCommands::NewFile() {
  // Cleared before anything can return early, so that a refused prompt or an editor failure leaves
  // it false; mnuNew_Click relies on it to tell whether the document was replaced.
  bNewFileDone = false;
  frame_.StopTransport();
  if (!MayAbandon()) return;
  // The flags, buttons and source name change only after the editor has accepted the new document;
  // on failure they still describe the old one.
  if (Editor()->NewDocument(44100, 2) != ui::kEditorOk) return;
  bEditorPlaying = false;
  bEditorPaused = false;
  bEditorRecording = false;
  widgets_.tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(false);
  widgets_.tbPlayAndRecord->Buttons(QStringLiteral("Record"))->setEnabled(true);
  for (const char* key : {"StopRecord", "ResumePlay", "PausePlay", "StopPlay"})
    widgets_.tbPlayAndRecord->Buttons(QString::fromLatin1(key))->setEnabled(false);
  bModified = false;
  bDocumentLoaded = true;
  frame_.SetSourceName(QString());
  widgets_.mnuFileInformation->setVisible(false);
  bNewFileDone = true;
}

void DocumentCommands::mnuNew_Click() {
  NewFile();
  if (!bNewFileDone) return;
  bModified = false;
  widgets_.StatusBar1->Panels(2)->setText(QString());
}

void DocumentCommands::mnuClose_Click() {
  frame_.StopTransport();
  if (!MayAbandon()) return;
  // When the editor does not close the file, the source name, panels and bDocumentLoaded keep
  // their values.
  if (Editor()->CloseFile() != ui::kEditorOk) return;
  bDocumentLoaded = false;
  widgets_.mnuFileInformation->setVisible(false);
  frame_.SetSourceName(QString());
  widgets_.StatusBar1->Panels(1)->setText(QString());
  widgets_.StatusBar1->Panels(2)->setText(QString());
}

void DocumentCommands::mnuExit_Click() {
  frame_.StopTransport();
  // Lets events already waiting be handled while the window still exists.
  QApplication::processEvents();
  ui::Unload(Window());
}

// ---- Opening

void DocumentCommands::SetTopMost(bool topMost) { os::SetWindowTopMost(Window(), topMost); }

// The dialog is loaded without being shown, so that it can look up the file's associated player
// before the user is asked. No player means a message only; otherwise the dialog is shown after a
// Yes. Each path out of here unloads it.
void DocumentCommands::OpenFailed(const QString& path, int32_t result) {
  QPointer<frmOpensWith> dialog = &ui::Load<frmOpensWith>();
  dialog->bMayDropDocument = true;
  dialog->txtFileName->setText(path);
  QApplication::processEvents();
  // Handling events can destroy the dialog. The QPointer then turns null, and the lookup counts as
  // no player found.
  const bool found = dialog && dialog->GetAssociation();
  // These two codes choose the unsupported wording and the longer wait at the end; any other
  // failure gets the wording about a possibly corrupt file.
  const bool unsupported = result == ui::kEditorUnsupportedFormat || result == ui::kEditorCannotOpen;
  if (!found) {
    if (unsupported) {
      ui::Unload<frmOpensWith>();
      os::MsgBox(UnsupportedNoPlayer(), os::vbOKOnly);
    } else {
      os::MsgBox(FailedNoPlayer(), os::vbOKOnly);
      ui::Unload<frmOpensWith>();
    }
    return;
  }
  if (os::MsgBox(unsupported ? UnsupportedPlayerFound() : FailedPlayerFound(), os::vbYesNo) != os::vbYes) {
    ui::Unload<frmOpensWith>();
    return;
  }
  // Tested again because the message box runs its own event loop, during which the dialog may have
  // gone.
  if (dialog) ui::ShowModal(dialog, Window());
  // A dialog closed behind its buttons' back goes too: it keeps nothing for later.
  ui::Unload<frmOpensWith>();
  WaitSeconds(unsupported ? 4.0f : 1.0f);
  SetTopMost(false);
}

// Returns true only when the file is open, has samples and is shown. Refusing to abandon,
// cancelling the dialog, a missing file, a stopped or failed open and an empty result all give
// false, and mnuOpen_Click then leaves the document flags alone.
bool DocumentCommands::OpenSourceFile() {
  frame_.StopTransport();
  if (!MayAbandon()) return false;
  const QString path = ShowFileDialog(1, false);
  if (path.isEmpty()) return false;
  if (!os::FileExists(path)) return false;
  const int32_t result = Editor()->OpenFile(path);
  if (SilentOpenEnd(result)) return false;
  if (result != ui::kEditorOk) {
    OpenFailed(path, result);
    return false;
  }
  // The editor can report success and still hold no samples, so this needs its own test after the
  // result code.
  if (Editor()->Data()->TotalSamples() == 0) {
    os::MsgBox(QString::fromLatin1(kEmptyResult), os::vbOKOnly);
    return false;
  }
  ShowLoaded(path);
  // Must follow ShowLoaded, which sets the source name read here.
  UpdateFavorites(QStringLiteral("add"), frame_.SourceName());
  return true;
}

void DocumentCommands::mnuOpen_Click() {
  const bool opened = OpenSourceFile();
  Window()->update();
  if (!opened) return;
  bDocumentLoaded = true;
  bModified = false;
  widgets_.mnuFileInformation->setVisible(true);
  widgets_.StatusBar1->Panels(2)->setText(GetFormatString());
  QApplication::processEvents();
}

// Does not stop the transport, ask about unsaved changes, set the document flags or touch the
// recent list. OpenOverDocument wraps it with the stop, the question and the flags for use over an
// existing document.
bool DocumentCommands::OpenCommandline(const QString& sCommandLine) {
  if (sCommandLine.isEmpty()) return false;
  if (!os::FileExists(sCommandLine)) return false;
  Window()->update();
  const int32_t result = Editor()->OpenFile(sCommandLine);
  if (SilentOpenEnd(result)) return false;
  if (result != ui::kEditorOk) {
    OpenFailed(sCommandLine, result);
    return false;
  }
  if (Editor()->Data()->TotalSamples() == 0) {
    os::MsgBox(QString::fromLatin1(kEmptyResult), os::vbOKOnly);
    return false;
  }
  ShowLoaded(sCommandLine);
  // The format panel describes the file now shown, not the empty document of the start-up.
  widgets_.StatusBar1->Panels(2)->setText(GetFormatString());
  return true;
}

void DocumentCommands::OpenOverDocument(const QString& path) {
  // A name of no file asks nothing: the command-line road passes it over without a word.
  if (!os::FileExists(path)) return;
  frame_.StopTransport();
  if (!MayAbandon()) return;
  if (!OpenCommandline(path)) return;
  bDocumentLoaded = true;
  bModified = false;
}

// ---- Recent files

void DocumentCommands::UpdateFavorites(const QString& command, const QString& path) {
  // The loops use this count to index the four menu actions and the local arrays of four, so
  // kFavoriteCount must not exceed 4.
  const int n = kFavoriteCount;
  auto& favorites = widgets_.mnuFavorites;
  QAction* bar = widgets_.mnuFavBar;
  // Writes the path held by each entry to its setting, empty ones included, which is how a freed
  // slot is cleared in the store. It hides empty entries but never shows one; the separator is
  // visible only if at least one entry holds a path.
  const auto saveStep = [&favorites, bar, n] {
    bool any = false;
    for (int i = 0; i < n; ++i) {
      const QString caption = FavoritePath(favorites[i]);
      WriteText(kAppSonvia, kSectionFavorites, FavoriteKey(i), caption);
      if (caption.isEmpty()) favorites[i]->setVisible(false);
      else any = true;
    }
    bar->setVisible(any);
  };
  const QString word = command.toLower();

  if (word == QLatin1String("add")) {
    if (path.isEmpty()) return;
    bar->setVisible(false);
    for (QAction* a : favorites) a->setVisible(false);
    // An audio-CD track is never listed.
    if (path.right(3).toLower() == QLatin1String("cda")) return;
    // The new path goes in front and the first three stored ones move down. With A, B, C, D
    // stored, adding E gives E, A, B, C. If the path was already among those three, its older copy
    // is closed up: with A, B, C stored, adding B gives B, A, B, C and then B, A, C and an empty
    // slot. The comparison is case-sensitive.
    QString slot[4] = {path, StoredFavorite(0), StoredFavorite(1), StoredFavorite(2)};
    if (path == slot[1]) {
      slot[1] = slot[2];
      slot[2] = slot[3];
      slot[3].clear();
    } else if (path == slot[2]) {
      slot[2] = slot[3];
      slot[3].clear();
    } else if (path == slot[3]) {
      slot[3].clear();
    }
    bar->setVisible(true);
    for (int i = 0; i < n; ++i) {
      // An empty slot hides its entry without clearing the path in its data, so saveStep still
      // stores that path. With A, B, C, D listed, adding B sets the first three to B, A, C while
      // the fourth keeps D.
      if (slot[i].isEmpty()) {
        favorites[i]->setVisible(false);
      } else {
        SetFavoritePath(favorites[i], slot[i]);
        favorites[i]->setVisible(true);
      }
    }
    saveStep();
  } else if (word == QLatin1String("remove")) {
    if (path.isEmpty()) return;
    // Brings the settings in line with the menu first, since the list is rebuilt from the stored
    // values read next.
    saveStep();
    QString stored[4];
    for (int i = 0; i < n; ++i) stored[i] = StoredFavorite(i);
    bar->setVisible(false);
    int j = 0;
    // Closes the gap in one pass. As j never exceeds i, an entry already refilled is not cleared
    // again. Removing B from A, B, C, D leaves A in place, moves C to the second entry and D to
    // the third, and the fourth stays cleared.
    for (int i = 0; i < n; ++i) {
      SetFavoritePath(favorites[i], QString());
      favorites[i]->setVisible(false);
      if (stored[i] != path) {
        SetFavoritePath(favorites[j], stored[i]);
        favorites[j]->setVisible(true);
        bar->setVisible(true);
        ++j;
      }
    }
    // Stores the shortened list and hides entries that the loop showed for empty slots, since an
    // empty string also differs from the path being removed.
    saveStep();
  } else if (word == QLatin1String("display")) {
    bar->setVisible(false);
    for (int i = 0; i < n; ++i) {
      const QString value = StoredFavorite(i);
      SetFavoritePath(favorites[i], value);
      favorites[i]->setVisible(!value.isEmpty());
      if (!value.isEmpty()) bar->setVisible(true);
    }
  } else if (word == QLatin1String("save")) {
    saveStep();
  }
}

void DocumentCommands::OpenFavorite(const QString& path) {
  frame_.StopTransport();
  if (!MayAbandon()) return;
  if (path.isEmpty()) return;
  if (!os::FileExists(path)) {
    UpdateFavorites(QStringLiteral("remove"), path);
    return;
  }
  const int32_t result = Editor()->OpenFile(path);
  // Returns before the removal below: a stopped or refused open says nothing against the file, so
  // it stays in the list.
  if (SilentOpenEnd(result)) return;
  // Unlike the other ways of opening, a failure here drops the entry from the list and does not
  // offer another player.
  if (result != ui::kEditorOk) {
    UpdateFavorites(QStringLiteral("remove"), path);
    return;
  }
  if (Editor()->Data()->TotalSamples() == 0) {
    os::MsgBox(QString::fromLatin1(kEmptyResult), os::vbOKOnly);
    UpdateFavorites(QStringLiteral("remove"), path);
    return;
  }
  ShowLoaded(path);
  widgets_.StatusBar1->Panels(1)->setText(frame_.SourceName());
  widgets_.StatusBar1->Panels(2)->setText(GetFormatString());
  widgets_.StatusBar1->Panels(3)->setText(QString::number(Editor()->Data()->TotalSamples()));
  bDocumentLoaded = true;
  bModified = false;
  widgets_.mnuFileInformation->setVisible(true);
  frame_.ShowSelectionInfo();
}

void DocumentCommands::mnuFavorites_Click(int Index) {
  if (Index < 0 || Index >= kFavoriteCount) return;
  const QString caption = FavoritePath(widgets_.mnuFavorites[Index]);
  if (caption.isEmpty()) return;
  // A file whose folder cannot be searched cannot be told apart from a missing one: it goes.
  const QFileInfo folder(QFileInfo(caption).absolutePath());
  if (folder.exists() && !folder.isExecutable()) {
    UpdateFavorites(QStringLiteral("remove"), caption);
    return;
  }
  OpenFavorite(caption);
}

// ---- Status bar and source path

QString DocumentCommands::GetFormatString() {
  // Tested first, so the editor's file information is not asked for a description of an empty
  // document.
  if (Editor()->Data()->TotalSamples() == 0) return QString();
  return QString::fromStdString(Editor()->FileInfo()->FormatDescription());
}

void DocumentCommands::ShowFileStatus() {
  // Shows the name last chosen in the file dialog, not the frame's source name that OpenFavorite
  // and txtSource_Change put in this panel.
  widgets_.StatusBar1->Panels(1)->setText(sDialogFileName);
  widgets_.StatusBar1->Panels(2)->setText(GetFormatString());
  widgets_.StatusBar1->Panels(3)->setText(QString::number(Editor()->Data()->TotalSamples()));
  ClearLevelBars(widgets_.AmpBar);
  frame_.ShowSelectionInfo();
}

void DocumentCommands::txtSource_Change() {
  const QString text = frame_.SourceName();
  widgets_.StatusBar1->Panels(1)->setText(text);
  widgets_.StatusBar1->Panels(1)->setToolTip(text);
  widgets_.StatusBar1->setToolTip(text);
  // The commands that need a source are enabled only while the name refers to an existing file;
  // clearing the name disables them.
  frame_.EnableGroup(app::Enabling::Source, !text.isEmpty() && os::FileExists(text));
}

// ---- Opens With from the Tools menu

void DocumentCommands::mnuOpenWith_Click() {
  devices::RecordSettings* settings = Editor()->RecordSettings();
  // Remembered so that the user's setting can be put back after the dialog, during which it is
  // switched on.
  const bool detecting = settings->AccuEnabled();
  settings->SetAccuEnabled(true);
  frame_.StopTransport();
  const QString source = frame_.SourceName();
  ui::RunDialog<frmOpensWith>(Window(), [&](frmOpensWith& dialog) {
    if (!source.isEmpty() && os::FileExists(source)) dialog.txtFileName->setText(source);
  });
  // Has to come after RunDialog, so that the setting stays on for as long as the dialog runs.
  settings->SetAccuEnabled(detecting);
  // A recording started from the dialog kept this window on top for a moment; it goes back
  // to the normal order of windows after the same pause as on the open road.
  if (os::IsWindowTopMost(Window())) {
    WaitSeconds(4.0f);
    SetTopMost(false);
  }
}

// ---- Tag information

void DocumentCommands::mnuInfo_Click() {
  const QString path = frame_.SourceName();
  if (path.isEmpty() || !os::FileExists(path)) {
    os::MsgBox(QStringLiteral("There is no source file loaded. "), os::vbOKOnly);
    return;
  }
  frame_.StopTransport();
  // WMA files have their own window, which is handed the path; other endings go to frmInfo, which
  // receives only its parent window here.
  if (os::Ending(path.toStdString()) == "wma") {
    ui::RunDialog<frmWMAInfo>(nullptr, [&](frmWMAInfo& w) { w.aFile->setText(path); });
    return;
  }
  ui::RunDialog<frmInfo>(Window());
}
