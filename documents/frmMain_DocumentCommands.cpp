// The main window's document commands: new, open (dialog, command line, recent files), close,
// exit, the recent-files list, the status bar and the source path.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include "documents/TopMost.h"
#include "documents/frmOpensWith.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/AmpBar2.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "app/modShared.h"

namespace {

// Asked before new, close and open alike, and there only when the document has samples and
// bModified is set.
const char* const kAbandonPrompt = "Do you want to abandon the loaded file without saving?";
const char* const kEmptyResult = "An error has occurred loading your source file. You may not have the required codec.";

// Joins the lines with CR LF and adds none at the end. An empty string in the list becomes a blank
// line, which sets the closing question apart from the text above it.
QString Lines(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << QString::fromLatin1(l);
  return out.join(QStringLiteral("\r\n"));
}

// The text is put together on the first call and kept, so the returned reference stays valid. The
// three functions below work the same way.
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

void SetFavoritePath(QAction* a, const QString& path) {
  a->setData(path);
  // Works on a copy, since replace changes the string in place and the stored path must keep its
  // single ampersands. "A&B.wav" becomes "A&&B.wav", which a menu shows as "A&B.wav".
  QString caption = path;
  a->setText(caption.replace(u'&', QStringLiteral("&&")));
}

// Both level meters drop to zero for a newly loaded document.
void ClearLevelBars(const std::array<QWidget*, 2>& bars) {
  for (QWidget* bar : bars)
    if (auto* level = qobject_cast<ui::AmpBar2*>(bar)) level->SetLevel(0);
}

// A slot that was never written reads as an empty string, which the list code treats as no entry.
QString StoredFavorite(int slot) { return ReadSetting(kAppSonvia, kSectionFavorites, FavoriteKey(slot), QString()); }

}  // namespace

// ---- New, Close, Exit

void frmMain::NewFile() {
  // Stays false on every early return, so mnuNew_Click can tell a refused or failed start from a
  // finished one.
  bNewFileDone = false;
  StopTransport();
  if (AudioEditor1->Data()->TotalSamples() > 0 && bModified) {
    if (os::MsgBox(QString::fromLatin1(kAbandonPrompt), os::vbYesNo) == os::vbNo) return;
  }
  // The new document starts at 44100 Hz with two channels. The playing and recording flags are
  // reset only after it has been created, so a failure leaves them as they were.
  if (AudioEditor1->NewDocument(44100, 2) != ui::kEditorOk) return;
  bEditorPlaying = false;
  bEditorPaused = false;
  bEditorRecording = false;
  // An empty document has nothing to play but can be recorded into, so Record is the one button of
  // this group left enabled.
  tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(false);
  tbPlayAndRecord->Buttons(QStringLiteral("Record"))->setEnabled(true);
  for (const char* key : {"StopRecord", "ResumePlay", "PausePlay", "StopPlay"})
    tbPlayAndRecord->Buttons(QString::fromLatin1(key))->setEnabled(false);
  bModified = false;
  bDocumentLoaded = true;
  txtSource->setText(QString());
  mnuFileInformation->setVisible(false);
  bNewFileDone = true;
}

void frmMain::mnuNew_Click() {
  NewFile();
  // After a refusal or a failure the old document is still loaded, so its format has to stay in
  // the status bar.
  if (!bNewFileDone) return;
  bModified = false;
  StatusBar1->Panels(2)->setText(QString());
}

void frmMain::mnuClose_Click() {
  StopTransport();
  if (AudioEditor1->Data()->TotalSamples() > 0 && bModified) {
    if (os::MsgBox(QString::fromLatin1(kAbandonPrompt), os::vbYesNo) == os::vbNo) return;
  }
  // If the editor does not close the file, the name, the panels and bDocumentLoaded keep
  // describing the document that is still there.
  if (AudioEditor1->CloseFile() != ui::kEditorOk) return;
  bDocumentLoaded = false;
  mnuFileInformation->setVisible(false);
  txtSource->setText(QString());
  StatusBar1->Panels(1)->setText(QString());
  StatusBar1->Panels(2)->setText(QString());
}

void frmMain::mnuExit_Click() {
  StopTransport();
  // Lets events still waiting after the transport has stopped be handled before the window is
  // unloaded.
  QApplication::processEvents();
  ui::Unload(this);
}

// ---- Opening

void frmMain::SetTopMost(bool topMost) { docs::SetWindowTopMost(this, topMost); }

// Offers to play a file that the editor could not open in the program associated with it. The
// result code picks one of two pairs of messages, and whether an association is found picks the
// message within the pair. Only a Yes leads on to the dialog.
void frmMain::OpenFailed(const QString& path, int32_t result) {
  // Pending events are handled while the dialog is loaded, and it may be destroyed by them. The
  // guarded pointer then turns null, which is why it is tested again before each later use.
  QPointer<frmOpensWith> dialog = &ui::Load<frmOpensWith>();
  dialog->bMayDropDocument = true;
  dialog->txtFileName->setText(path);
  QApplication::processEvents();
  // A dialog that has gone counts as no player found.
  const bool found = dialog && dialog->GetAssociation();
  // Two of the result codes mean that the format is the obstacle; any other one is treated as a
  // possibly damaged file. The same distinction sets the length of the pause at the end.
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
  if (dialog) ui::ShowModal(dialog, this);
  // A dialog closed behind its buttons' back goes too: it keeps nothing for later.
  ui::Unload<frmOpensWith>();
  // Waits 4 seconds for an unsupported format and 1 second otherwise before the window gives up
  // its place above the others.
  WaitSeconds(unsupported ? 4.0f : 1.0f);
  SetTopMost(false);
}

// Returns true only when a document with samples has been loaded. The loaded and modified flags
// are left to mnuOpen_Click, which sets them on that result.
bool frmMain::OpenSourceFile() {
  StopTransport();
  if (AudioEditor1->Data()->TotalSamples() > 0 && bModified) {
    if (os::MsgBox(QString::fromLatin1(kAbandonPrompt), os::vbYesNo) == os::vbNo) return false;
  }
  const QString path = ShowFileDialog(1, false);
  if (path.isEmpty()) return false;
  if (!os::FileExists(path)) return false;
  const int32_t result = AudioEditor1->OpenFile(path);
  // Has to come before the general test, because these codes differ from kEditorOk too and would
  // otherwise bring up the failure dialog.
  if (SilentOpenEnd(result)) return false;
  if (result != ui::kEditorOk) {
    OpenFailed(path, result);
    return false;
  }
  // An open can succeed and still deliver no samples. That is reported and treated as a failure,
  // so the play button and the recent files stay untouched.
  if (AudioEditor1->Data()->TotalSamples() == 0) {
    os::MsgBox(QString::fromLatin1(kEmptyResult), os::vbOKOnly);
    return false;
  }
  tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(true);
  txtSource->setText(path);
  EnableCommands(false, false);
  AudioEditor1->setFocus();
  ClearLevelBars(AmpBar);
  UpdateFavorites(QStringLiteral("add"), txtSource->text());
  return true;
}

void frmMain::mnuOpen_Click() {
  const bool opened = OpenSourceFile();
  update();
  // The window has been redrawn by now in either case; the flags and the format panel change only
  // for a newly opened document.
  if (!opened) return;
  bDocumentLoaded = true;
  bModified = false;
  mnuFileInformation->setVisible(true);
  StatusBar1->Panels(2)->setText(GetFormatString());
  QApplication::processEvents();
}

// Opens a path handed over directly. An empty path or a missing file is ignored without a message,
// and the recent-files list is not changed on this road.
void frmMain::OpenCommandline(const QString& sCommandLine) {
  if (sCommandLine.isEmpty()) return;
  if (!os::FileExists(sCommandLine)) return;
  update();
  const int32_t result = AudioEditor1->OpenFile(sCommandLine);
  if (SilentOpenEnd(result)) return;
  if (result != ui::kEditorOk) {
    OpenFailed(sCommandLine, result);
    return;
  }
  if (AudioEditor1->Data()->TotalSamples() == 0) {
    os::MsgBox(QString::fromLatin1(kEmptyResult), os::vbOKOnly);
    return;
  }
  tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(true);
  txtSource->setText(sCommandLine);
  EnableCommands(false, false);
  AudioEditor1->setFocus();
  ClearLevelBars(AmpBar);
}

// ---- Recent files

void frmMain::UpdateFavorites(const QString& command, const QString& path) {
  // The working arrays below hold four entries, so kFavoriteCount must not be raised above 4
  // without enlarging them.
  const int n = kFavoriteCount;
  // Copies the paths held by the menu items into the settings, hides the items without a path and
  // shows the separator if at least one path remains. The menu is the source here, so it must be
  // up to date before this runs.
  const auto saveStep = [this, n] {
    bool any = false;
    for (int i = 0; i < n; ++i) {
      const QString caption = FavoritePath(mnuFavorites[i]);
      WriteText(kAppSonvia, kSectionFavorites, FavoriteKey(i), caption);
      if (caption.isEmpty()) mnuFavorites[i]->setVisible(false);
      else any = true;
    }
    mnuFavBar->setVisible(any);
  };
  // Commands are matched without regard to case; an unknown word does nothing.
  const QString word = command.toLower();

  if (word == QLatin1String("add")) {
    if (path.isEmpty()) return;
    mnuFavBar->setVisible(false);
    for (QAction* a : mnuFavorites) a->setVisible(false);
    // An audio-CD track is never listed.
    if (path.right(3).toLower() == QLatin1String("cda")) return;
    // The new path goes to the front and the stored ones move down by one. With A, B, C and D
    // stored, opening X gives X, A, B, C, and D drops out.
    QString slot[4] = {path, StoredFavorite(0), StoredFavorite(1), StoredFavorite(2)};
    // A path already in the list is moved rather than repeated. With A, B and C stored, opening B
    // first gives B, A, B, C; the second B is closed up and leaves B, A, C. The comparison is
    // exact, so a difference in case makes two entries.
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
    mnuFavBar->setVisible(true);
    for (int i = 0; i < n; ++i) {
      if (slot[i].isEmpty()) {
        // This hides the item but does not clear its path, so saveStep below writes that path
        // back. With A, B, C and D stored, opening C shows C, A and B, while D stays in the
        // settings as the fourth entry.
        mnuFavorites[i]->setVisible(false);
      } else {
        SetFavoritePath(mnuFavorites[i], slot[i]);
        mnuFavorites[i]->setVisible(true);
      }
    }
    saveStep();
  } else if (word == QLatin1String("remove")) {
    if (path.isEmpty()) return;
    // Brings the settings in line with the menu first, because the list to be filtered is read
    // from the settings next.
    saveStep();
    QString stored[4];
    for (int i = 0; i < n; ++i) stored[i] = StoredFavorite(i);
    mnuFavBar->setVisible(false);
    int j = 0;
    // Closes the gap left by the removed path: i runs over the old entries and j over the places
    // filled so far. With A, B and C stored, removing B puts C into place 1. Since j never exceeds
    // i and the old paths were copied beforehand, no unread entry is overwritten.
    for (int i = 0; i < n; ++i) {
      SetFavoritePath(mnuFavorites[i], QString());
      mnuFavorites[i]->setVisible(false);
      if (stored[i] != path) {
        SetFavoritePath(mnuFavorites[j], stored[i]);
        mnuFavorites[j]->setVisible(true);
        mnuFavBar->setVisible(true);
        ++j;
      }
    }
    // Empty entries were made visible by the loop as well; this call hides them again and stores
    // the shortened list.
    saveStep();
  } else if (word == QLatin1String("display")) {
    // Goes the other way from saveStep: the settings fill the menu, and nothing is written.
    mnuFavBar->setVisible(false);
    for (int i = 0; i < n; ++i) {
      const QString value = StoredFavorite(i);
      SetFavoritePath(mnuFavorites[i], value);
      mnuFavorites[i]->setVisible(!value.isEmpty());
      if (!value.isEmpty()) mnuFavBar->setVisible(true);
    }
  } else if (word == QLatin1String("save")) {
    saveStep();
  }
}

// Opens an entry of the recent-files list after the usual question about unsaved changes. An entry
// that is missing, fails to open or holds no samples is taken off the list. A successful open
// leaves the order of the list alone.
void frmMain::OpenFavorite(const QString& path) {
  StopTransport();
  if (AudioEditor1->Data()->TotalSamples() > 0 && bModified) {
    if (os::MsgBox(QString::fromLatin1(kAbandonPrompt), os::vbYesNo) == os::vbNo) return;
  }
  if (path.isEmpty()) return;
  if (!os::FileExists(path)) {
    UpdateFavorites(QStringLiteral("remove"), path);
    return;
  }
  const int32_t result = AudioEditor1->OpenFile(path);
  // An open that was stopped or refused as busy says nothing about the file, so its entry stays in
  // the list.
  if (SilentOpenEnd(result)) return;
  if (result != ui::kEditorOk) {
    // Here a failure just removes the entry; the dialog offering another player is not shown.
    UpdateFavorites(QStringLiteral("remove"), path);
    return;
  }
  if (AudioEditor1->Data()->TotalSamples() == 0) {
    os::MsgBox(QString::fromLatin1(kEmptyResult), os::vbOKOnly);
    UpdateFavorites(QStringLiteral("remove"), path);
    return;
  }
  tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(true);
  txtSource->setText(path);
  EnableCommands(false, false);
  AudioEditor1->setFocus();
  StatusBar1->Panels(1)->setText(txtSource->text());
  StatusBar1->Panels(2)->setText(GetFormatString());
  StatusBar1->Panels(3)->setText(QString::number(AudioEditor1->Data()->TotalSamples()));
  ClearLevelBars(AmpBar);
  bDocumentLoaded = true;
  bModified = false;
  mnuFileInformation->setVisible(true);
  ShowSelectionInfo();
}

void frmMain::mnuFavorites_Click(int Index) {
  if (Index < 0 || Index >= kFavoriteCount) return;
  const QString caption = FavoritePath(mnuFavorites[Index]);
  // Hidden items may hold no path, and there is nothing to open for those.
  if (caption.isEmpty()) return;
  // A file whose folder cannot be searched cannot be told apart from a missing one: it goes.
  const QFileInfo folder(QFileInfo(caption).absolutePath());
  // On a folder, the executable permission stands for the right to search it. A folder that does
  // not exist skips this test and is dealt with by the file check in OpenFavorite.
  if (folder.exists() && !folder.isExecutable()) {
    UpdateFavorites(QStringLiteral("remove"), caption);
    return;
  }
  OpenFavorite(caption);
}

// ---- Status bar and source path

QString frmMain::GetFormatString() {
  // Without samples there is no format to describe, and the empty text clears the panel.
  if (AudioEditor1->Data()->TotalSamples() == 0) return QString();
  return QString::fromStdString(AudioEditor1->FileInfo()->FormatDescription());
}

void frmMain::ShowFileStatus() {
  // Shows the name last chosen in the dialog and not the text of txtSource, so sDialogFileName has
  // to be set before this is called.
  StatusBar1->Panels(1)->setText(sDialogFileName);
  StatusBar1->Panels(2)->setText(GetFormatString());
  StatusBar1->Panels(3)->setText(QString::number(AudioEditor1->Data()->TotalSamples()));
  ClearLevelBars(AmpBar);
  ShowSelectionInfo();
}

void frmMain::txtSource_Change() {
  const QString text = txtSource->text();
  StatusBar1->Panels(1)->setText(text);
  StatusBar1->Panels(1)->setToolTip(text);
  StatusBar1->setToolTip(text);
  // The item depends on a file on disk: a new document with an empty path disables it, and so does
  // a path whose file is gone.
  mnuToolbox->setEnabled(!text.isEmpty() && os::FileExists(text));
}

// ---- Opens With from the Tools menu

void frmMain::mnuOpenWith_Click() {
  devices::RecordSettings* settings = AudioEditor1->RecordSettings();
  // The setting is switched on while the dialog is open, so its former value is kept here and put
  // back once the dialog has been unloaded.
  const bool detecting = settings->AccuEnabled();
  settings->SetAccuEnabled(true);
  StopTransport();
  QPointer<frmOpensWith> dialog = &ui::Load<frmOpensWith>();
  const QString source = txtSource->text();
  // The dialog starts with the loaded file filled in only if that file still exists.
  if (!source.isEmpty() && os::FileExists(source)) dialog->txtFileName->setText(source);
  ui::ShowModal(dialog, this);
  ui::Unload<frmOpensWith>();
  settings->SetAccuEnabled(detecting);
  // A recording started from the dialog kept this window on top for a moment; it goes back
  // to the normal order of windows after the same pause as on the open road.
  if (docs::IsWindowTopMost(this)) {
    WaitSeconds(4.0f);
    SetTopMost(false);
  }
}
