// The save commands and the common file dialog with the routing of a save by the ending of the
// chosen name.
#include "documents/DocumentCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>

#include "documents/frmRAW.h"
#include "documents/frmSaveAs.h"
#include "documents/frmSaveProgress.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/MultiRowTabBar.h"
#include "platform/ui/AudioEditor2.h"
#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"

namespace {

// Descriptions and patterns alternate between the bars, so every entry needs both halves.
// ShowFileDialog opens on entry 1, which combines the patterns of the audio formats listed after
// it.
const char* const kOpenFilter =
    "All Supported Files (*.wav;*.mp3;*.mp2;*.mpeg;*.mpg;*.ogg;*.avi;*.g721;*.g723;*.g726;*.vox;*.raw;*.pcm;*.wma;*.cda)"
    "|*.wav;*.mp3;*.mp2;*.mpeg;*.mpg;*.ogg;*.avi;*.g721;*.g723;*.g726;*.vox;*.raw;*.pcm;*.wma;*.cda"
    "|Wav Files (*.wav)|*.wav"
    "|MPEG Files (*.mp3;*.mp2;*.mpeg;*.mpg)|*.mp3;*.mp2;*.mpeg;*.mpg"
    "|OggVorbis Files (*.ogg)|*.ogg"
    "|AVI Files (*.avi)|*.avi"
    "|G.72x Files (*.g721;*.g723;*.g726)|*.g721;*.g723;*.g726"
    "|VOX Files (*.vox)|*.vox"
    "|RAW Files (*.raw; *.pcm)|*.raw;*.pcm"
    "|WMA Files (*.wma)|*.wma"
    "|CD Audio (*.cda)|*.cda"
    "|All Files (*.*)|*.*";

// The order is tied to the numbers in SaveFilterEntry, counted from 1: WAV is 1, WMA is 8 and "All
// Files" is 9. Moving or inserting an entry means changing that function and the 9 in
// mnuConvert_Click as well.
const char* const kSaveFilter =
    "Wav Files (*.wav)|*.wav"
    "|MP3 Files (*.mp3)|*.mp3"
    "|MP2 Files (*.mp2)|*.mp2"
    "|OggVorbis Files (*.ogg)|*.ogg"
    "|G.72x Files (*.g721;*.g723;*.g726)|*.g721;*.g723;*.g726"
    "|VOX Files (*.vox)|*.vox"
    "|RAW Files (*.raw; *.pcm)|*.raw;*.pcm"
    "|WMA Files (*.wma)|*.wma"
    "|All Files (*.*)|*.*";

// The save filter's entry for a file's last four characters, lower-cased; 0 for none.
int SaveFilterEntry(const QString& path) {
  // Four characters cover a dot with three letters, but just the letters of a G.72x ending:
  // "talk.ogg" gives ".ogg", "talk.g721" gives "g721" without its dot.
  const QString e = path.right(4).toLower();
  if (e == QLatin1String(".wav")) return 1;
  if (e == QLatin1String(".mp3")) return 2;
  if (e == QLatin1String(".mp2")) return 3;
  if (e == QLatin1String(".ogg")) return 4;
  if (e == QLatin1String("g721") || e == QLatin1String("g723") || e == QLatin1String("g726")) return 5;
  if (e == QLatin1String(".vox")) return 6;
  if (e == QLatin1String(".raw") || e == QLatin1String(".pcm")) return 7;
  if (e == QLatin1String(".wma")) return 8;
  // Zero leaves the fallback to the caller: ShowFileDialog stays on entry 1, mnuConvert_Click
  // takes entry 9.
  return 0;
}

// The page of frmSaveAs that Save (custom) opens for a chosen name.
int CustomPage(const QString& fileTitle) {
  // The G.72x endings and .raw and .pcm have a page each here, whereas SaveFilterEntry puts them
  // together under entries 5 and 7.
  const QString e = fileTitle.right(4).toLower();
  if (e == QLatin1String(".mp3")) return frmSaveAs::kMP3;
  if (e == QLatin1String(".mp2")) return frmSaveAs::kMP2;
  if (e == QLatin1String(".ogg")) return frmSaveAs::kOggVorbis;
  if (e == QLatin1String("g721")) return frmSaveAs::kG721;
  if (e == QLatin1String("g723")) return frmSaveAs::kG723;
  if (e == QLatin1String("g726")) return frmSaveAs::kG726;
  if (e == QLatin1String(".vox")) return frmSaveAs::kVOX;
  if (e == QLatin1String(".raw")) return frmSaveAs::kRAW;
  if (e == QLatin1String(".pcm")) return frmSaveAs::kPCM;
  if (e == QLatin1String(".wma")) return frmSaveAs::kWMA;
  // A .wav name ends up here too, together with names without a known ending.
  return frmSaveAs::kADPCM;
}

// Page opens frmSaveAs on one tab, Raw asks for the parameters in frmRAW first, and Wav and Editor
// both go through the editor's format choice. The last two differ just in the file type passed to
// SaveDocumentFile.
enum class Road { Page, Raw, Wav, Editor };

struct Routing {
  Road road;
  const char* page;  // the page's tab caption on the page road
};

// The save road of a chosen name, tested in this order.
Routing RoadOf(const QString& name) {
  const QString n = name.toLower();
  // The G.72x endings are tested with their dot, hence the five characters. A name such as
  // "myg721" therefore takes the Editor road, although CustomPage would open the G.721 page for
  // it.
  const QString e4 = n.right(4), e5 = n.right(5);
  if (e4 == QLatin1String(".mp3")) return {Road::Page, "MP3"};
  if (e4 == QLatin1String(".mp2")) return {Road::Page, "MP2"};
  if (e4 == QLatin1String(".vox")) return {Road::Page, "VOX"};
  if (e4 == QLatin1String(".raw") || e4 == QLatin1String(".pcm")) return {Road::Raw, nullptr};
  if (e4 == QLatin1String(".wav")) return {Road::Wav, nullptr};
  if (e5 == QLatin1String(".g726")) return {Road::Page, "G726"};
  if (e5 == QLatin1String(".g723")) return {Road::Page, "G723"};
  if (e5 == QLatin1String(".g721")) return {Road::Page, "G721"};
  if (e4 == QLatin1String(".wma")) return {Road::Page, "WMA"};
  return {Road::Editor, nullptr};
}

}  // namespace

// Runs one save from start to end for the commands here: it shows progress, writes, takes the
// progress display down again and reports a failure. The editor's result is returned unchanged, so
// callers decide about the document's state but need no error message of their own.
int32_t DocumentCommands::SaveDocumentFile(const QString& path, bool selectionOnly, int32_t fileType,
                                           SaveProgress shown) {
  ui::AudioEditor2* editor = Editor();
  // The pointer turns null if the window is destroyed while the save is running, so each later use
  // tests it first.
  QPointer<frmSaveProgress> window;
  QProgressBar* bar = widgets_.ProgressBar1;
  // The bar may already be in view for another reason, so it is hidden afterwards only if it was
  // hidden before.
  const bool barWasVisible = bar->isVisible();
  if (shown == SaveProgress::Window) {
    window = &ui::Load<frmSaveProgress>();
    // The callback given to the window stops the engine, which is how a running save can be ended
    // early.
    window->Begin(path, Window(), [editor] { editor->Engine().Stop(); });
  } else {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->show();
  }
  // The lambda copies the window pointer, so the connection has to be made after the window is
  // loaded. The handle is kept so that exactly this connection can be removed; otherwise each
  // further save would add one more receiver to the same signal.
  const auto link = QObject::connect(editor, &ui::AudioEditor2::Progress, editor, [window, bar](int16_t percent) {
    if (window) window->SetPercent(percent);
    else bar->setValue(percent);
  });
  const int32_t rc = editor->SaveFile(path, selectionOnly, fileType);
  QObject::disconnect(link);
  if (window) {
    window->End();
    ui::Unload(window);
  } else {
    bar->setValue(0);
    if (!barWasVisible) bar->hide();
  }
  // A save the user stopped needs no report: the file and the document are as they were.
  if (rc != ui::kEditorOk && rc != audio::kCancelled)
    os::MsgBox(frmSaveAs::SaveFailureText(rc, path), os::vbOKOnly | os::vbExclamation);
  // Markers the format cannot hold are left out rather than stored at a wrong place.
  if (rc == ui::kEditorOk) {
    // The count is read right after a successful save. A single marker is worded as "one", while
    // 12 is printed as a number.
    if (const int64_t left = editor->Engine().MarkersLeftOut(); left > 0)
      os::MsgBox(QStringLiteral("The file was saved without %1 of the markers, which it cannot hold: a WAV file "
                                "holds at most 1000 markers, and one past 4 GB (RF64) none. The document keeps them.")
                     .arg(left == 1 ? QStringLiteral("one") : QString::number(left)),
                 os::vbOKOnly | os::vbInformation);
  }
  return rc;
}

// Mode 1 just returns the name chosen for opening; mode 2 also carries out the save. An empty
// result covers a cancelled dialog, a refused overwrite and a failed write, and bSaveFailed tells
// the last apart. bSavedWhole tells a stored document from a stored selection.
QString DocumentCommands::ShowFileDialog(int16_t mode, bool selectionOnly) {
  // Both flags are cleared before the first possible return, because SaveFileAs reads them after
  // the call and must not see the result of an earlier save.
  bSaveFailed = false;
  bSavedWhole = false;
  if (mode != 1 && mode != 2) return {};
  os::CommonDialogRequest rq;
  rq.fileName.clear();
  // Both dialogs start beside the document.
  if (!frame_.SourceName().isEmpty()) rq.initDir = QFileInfo(frame_.SourceName()).absolutePath();
  if (mode == 1) {
    rq.kind = os::DialogKind::Open;
    rq.title = QStringLiteral("Open ...");
    rq.filter = QString::fromLatin1(kOpenFilter);
    rq.filterIndex = 1;
  } else {
    rq.kind = os::DialogKind::Save;
    rq.title = selectionOnly ? QStringLiteral("Save selected samples as ...") : QStringLiteral("Save samples as ...");
    rq.filter = QString::fromLatin1(kSaveFilter);
    rq.filterIndex = 1;
    const QString source = frame_.SourceName();
    // The document's own format is preselected only while its file still exists: "a.ogg" gives
    // entry 4. An ending without an entry gives 0 and leaves entry 1 in place.
    if (!source.isEmpty() && os::FileExists(source)) {
      if (const int entry = SaveFilterEntry(source)) rq.filterIndex = entry;
    }
  }
  const os::CommonDialogResult res = os::ShowCommonDialog(rq, Window());
  Window()->repaint();
  if (!res.ok || res.fileName.isEmpty()) return {};
  const QString N = res.fileName;
  if (mode == 1) {
    sDialogFileName = N;  // the status bar shows the name last chosen in the dialog
    return N;
  }

  if (os::FileExists(N)) {
    const int answer =
        os::MsgBox(QStringLiteral("Do you want to over-write the existing file with the current data?"), os::vbYesNo);
    Window()->repaint();
    // Only an explicit Yes goes on; the name is returned empty, so the caller sees the same result
    // as for a cancelled dialog.
    if (answer != os::vbYes) return {};
  }

  // The ending of the typed name decides the format, not the filter entry picked in the dialog.
  const Routing r = RoadOf(N);
  switch (r.road) {
    case Road::Page: {
      ui::RunDialog<frmSaveAs>(Window(), [&](frmSaveAs& f) {
        f.SetOpener(this);
        f.txtSaveFileName->setText(N);
        const QString caption = QString::fromLatin1(r.page);
        // Stays -1 unless a tab's caption equals the routed one, so the page captions in frmSaveAs
        // and the strings in RoadOf must agree letter for letter.
        int shown = -1;
        for (int i = 0; i < frmSaveAs::kPageCount; ++i) {
          if (f.SSTab1->tabText(i) == caption) {
            f.SSTab1->setTabVisible(i, true);
            f.lblDescription->setText(f.Label1[i]->text());
            shown = i;
          }
        }
        // The other tabs are hidden after the wanted one has been found and made visible. The
        // current tab is set last, since hiding tabs can move the current index.
        for (int i = 0; i < frmSaveAs::kPageCount; ++i)
          if (i != shown) f.SSTab1->setTabVisible(i, false);
        if (shown >= 0) f.SSTab1->setCurrentIndex(shown);
        // The names are compared without regard to case, so "Song.MP3" and "song.mp3" count as the
        // same file.
        if (shown == frmSaveAs::kMP3 && frame_.SourceName().toLower() == N.toLower()) {
          // Saved over its own file: keep the document's rate where the list has it.
          const QString rate = QString::number(Editor()->FileInfo()->SampleRate());
          QComboBox* list = f.cboFrequency[7];
          for (int i = 0; i < list->count(); ++i) {
            // Two leading digits are enough to find the entry: 44100 gives "44" and picks the
            // first entry that begins with it. Without a match the list keeps its selection.
            if (list->itemText(i).left(2) == rate.left(2)) {
              list->setCurrentIndex(i);
              break;
            }
          }
        }
      });
      Window()->repaint();
      // A page that wrote nothing (cancelled, closed, or its write failed) stored nothing.
      if (bDialogCancelled) return {};
      // A page writes the selection whenever one exists: the document itself is then not
      // stored, as with Save selected as.
      if (Editor()->Data()->Selected()) return N;
      break;
    }
    case Road::Raw: {
      // The parameters are asked for before anything is written, so cancelling here leaves an
      // existing file of that name as it was.
      ui::RunDialog<frmRAW>(Window());
      Window()->repaint();
      if (bDialogCancelled) return {};
      if (SaveDocumentFile(N, selectionOnly, audio::kTypeRaw) != ui::kEditorOk) {
        bSaveFailed = true;
        return {};
      }
      break;
    }
    case Road::Wav:
    case Road::Editor: {
      // Leaving the format choice counts as a cancel and not as a failure: bSaveFailed stays
      // false.
      if (!Editor()->OutputFormat()->ChooseFormat()) {
        Window()->repaint();
        return {};
      }
      // The "Saving" window takes the input meanwhile; the main window stays as it is.
      const int32_t rc = SaveDocumentFile(N, selectionOnly, r.road == Road::Wav ? audio::kTypeWav : audio::kTypeChoose);
      // A save stopped by the user also comes through here. SaveDocumentFile shows no message for
      // it, but the flag still keeps SaveFileAs from changing the modified state.
      if (rc != ui::kEditorOk) {
        bSaveFailed = true;
        return {};
      }
      break;
    }
  }
  // After a selection save the document keeps its old name, because the new file holds just a part
  // of it. The caller still gets the name back, with bSavedWhole left false.
  if (!selectionOnly) {
    // The name stays in the status bar only once the document belongs to it.
    sDialogFileName = N;
    frame_.SetSourceName(N);
    bSavedWhole = true;
  }
  return N;
}

void DocumentCommands::SaveFileAs() {
  frame_.StopTransport();
  // The failure flag has to be looked at before the name, since a failed write returns an empty
  // name as well.
  const QString written = ShowFileDialog(2, false);
  // A failed write leaves the document's state as it was.
  if (bSaveFailed) return;
  if (written.isEmpty()) bModified = true;
  else if (bSavedWhole) bModified = false;
}

// Writes the whole document back under its present name without a file dialog. A document that has
// no name, or whose file has gone from the disk, is left alone without a message.
void DocumentCommands::mnuSaveNoChange_Click() {
  const QString source = frame_.SourceName();
  if (source.isEmpty()) return;
  if (!os::FileExists(source)) return;
  // The "Saving" window takes the input meanwhile; the main window stays as it is.
  QApplication::processEvents();
  const int32_t rc = SaveDocumentFile(source, false);
  QApplication::processEvents();
  // A failed write was reported; the document keeps its unsaved changes.
  if (rc != ui::kEditorOk) return;
  // Reached only after a successful write, so the modified mark is cleared for data that really is
  // in the file.
  ShowFormatPanel();
  bModified = false;
  widgets_.mnuFileInformation->setVisible(true);
}

void DocumentCommands::mnuSave_Click() {
  if (Editor()->Data()->TotalSamples() == 0) {
    os::MsgBox(QStringLiteral("Error: The workspace is empty."), os::vbOKOnly);
    return;
  }
  // A cancelled dialog does not set bSaveFailed, so the panels below are refreshed in that case
  // too; only a failed write returns early.
  SaveFileAs();
  if (bSaveFailed) return;
  ShowFormatPanel();
  widgets_.mnuFileInformation->setVisible(true);
}

void DocumentCommands::mnuSaveSelected_Click() {
  if (Editor()->Data()->TotalSamples() == 0) return;
  // An empty document is passed over in silence above, but a missing selection gets a message,
  // because the user can put that right.
  if (!Editor()->Data()->Selected()) {
    os::MsgBox(QStringLiteral("Error: Please select a range of samples to be saved."), os::vbOKOnly);
    return;
  }
  frame_.StopTransport();
  // The result is not needed: storing a selection changes neither the document's name nor
  // bModified, and failures are reported inside the call.
  ShowFileDialog(2, true);
  ShowFormatPanel();
}

// Lets the user choose a name first and then opens frmSaveAs with the page for that name. The
// overwrite question is asked before the pages appear. Once the file dialog has been shown, each
// way out refreshes the panels through ShowFormatPanel.
void DocumentCommands::mnuConvert_Click() {
  if (Editor()->Data()->TotalSamples() == 0) return;
  frame_.StopTransport();
  // Used here for the two window titles only.
  const bool selected = Editor()->Data()->Selected();
  const QString source = frame_.SourceName();
  os::CommonDialogRequest rq;
  rq.kind = os::DialogKind::Save;
  rq.title = selected ? QStringLiteral("Save selection as...") : QStringLiteral("Save file as...");
  rq.fileName = source;
  rq.filter = QString::fromLatin1(kSaveFilter);
  const int entry = SaveFilterEntry(source);
  // An ending without its own entry, such as ".avi", gives 0 and falls back to entry 9, "All
  // Files".
  rq.filterIndex = entry ? entry : 9;
  const os::CommonDialogResult res = os::ShowCommonDialog(rq, Window());
  if (!res.ok || res.fileName.isEmpty()) return ShowFormatPanel();
  // The dialog may return no separate title; the name is then cut from the full path. The title
  // serves both the overwrite question and the choice of the page.
  const QString title = res.fileTitle.isEmpty() ? QFileInfo(res.fileName).fileName() : res.fileTitle;
  if (os::FileExists(res.fileName)) {
    const int answer = os::MsgBox(QStringLiteral("A file named ") + title +
                                      QStringLiteral(" already exists in the folder you selected.\r\n"
                                                     "Do you want to over-write the existing file with this data?"),
                                  os::vbYesNo);
    if (answer != os::vbYes) return ShowFormatPanel();
  }
  ui::RunDialog<frmSaveAs>(Window(), [&](frmSaveAs& f) {
    f.SetOpener(this);
    f.setWindowTitle(selected ? QStringLiteral("Save selection as...") : QStringLiteral("Save file as..."));
    // This only picks the page to start on; unlike ShowFileDialog, no tab is hidden, so another
    // format can still be chosen.
    f.SSTab1->setCurrentIndex(CustomPage(title));
    f.txtSaveFileName->setText(res.fileName);
    // The name can be edited on this road. The field takes the application's normal base colour to
    // go with that.
    f.txtSaveFileName->setReadOnly(false);
    QPalette pal = f.txtSaveFileName->palette();
    pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    f.txtSaveFileName->setPalette(pal);
  });
  ShowFormatPanel();
  widgets_.mnuFileInformation->setVisible(true);
}

// Panel 1 shows the document's path and panel 2 its format. Each panel is tested because the
// lookup may return null.
void DocumentCommands::ShowFormatPanel() {
  if (QLabel* p = widgets_.StatusBar1->Panels(1)) p->setText(frame_.SourceName());
  if (QLabel* p = widgets_.StatusBar1->Panels(2)) p->setText(GetFormatString());
}
