// The main window's save commands and its common file dialog with the routing of a save by
// the ending of the chosen name.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>

#include "documents/frmRAW.h"
#include "documents/frmSaveAs.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/MultiRowTabBar.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "app/modShared.h"

namespace {

// Lets the user pick a target name, chooses a way of writing from the name's ending and keeps the
// document's name and state in step with what was stored. ShowFileDialog is the centre: it sends
// MP3-like endings to a page of frmSaveAs and writes the others through SaveDocumentFile. It
// reports by its return value and by bSaveFailed and bSavedWhole, which SaveFileAs reads straight
// afterwards to settle bModified. Saving without changes skips the dialog and writes to the
// document's own file, while the convert command runs its own dialog and then opens frmSaveAs.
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

// The order of the entries is fixed by SaveFilterEntry, which returns their positions counted from
// 1, and by mnuConvert_Click, which uses 9 for the last one. Inserting or moving an entry means
// changing both.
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
  // Four characters cover the G.72x endings without their dot: "take.G721" gives "g721" and so
  // entry 5.
  const QString e = path.right(4).toLower();
  if (e == QLatin1String(".wav")) return 1;
  if (e == QLatin1String(".mp3")) return 2;
  if (e == QLatin1String(".mp2")) return 3;
  if (e == QLatin1String(".ogg")) return 4;
  if (e == QLatin1String("g721") || e == QLatin1String("g723") || e == QLatin1String("g726")) return 5;
  if (e == QLatin1String(".vox")) return 6;
  if (e == QLatin1String(".raw") || e == QLatin1String(".pcm")) return 7;
  if (e == QLatin1String(".wma")) return 8;
  return 0;
}

// The page of frmSaveAs that Save (custom) opens for a chosen name.
int CustomPage(const QString& fileTitle) {
  // The dialog's title is enough here, since only the last four characters count.
  const QString e = fileTitle.right(4).toLower();
  if (e == QLatin1String(".mp3")) return frmSaveAs::kMP3;
  if (e == QLatin1String(".mp2")) return frmSaveAs::kMP2;
  if (e == QLatin1String(".ogg")) return frmSaveAs::kOggVorbis;
  if (e == QLatin1String("g721")) return frmSaveAs::kG721;
  if (e == QLatin1String("g723")) return frmSaveAs::kG723;
  if (e == QLatin1String("g726")) return frmSaveAs::kG726;
  if (e == QLatin1String(".vox")) return frmSaveAs::kVOX;
  // Raw and pcm share one filter entry but have separate pages, so they are tested apart.
  if (e == QLatin1String(".raw")) return frmSaveAs::kRAW;
  if (e == QLatin1String(".pcm")) return frmSaveAs::kPCM;
  if (e == QLatin1String(".wma")) return frmSaveAs::kWMA;
  // Names ending in .wav, in an unlisted ending or in none at all open on this page.
  return frmSaveAs::kADPCM;
}

// The ways a save can go: through a page of frmSaveAs, through frmRAW and then the editor, or
// straight to the editor with the type fixed to wav or left to kTypeChoose.
enum class Road { Page, Raw, Wav, Editor };

// The caption is null on every road but Page, so it may be read only there.
struct Routing {
  Road road;
  const char* page;  // the page's tab caption on the page road
};

// The save road of a chosen name, tested in this order.
Routing RoadOf(const QString& name) {
  const QString n = name.toLower();
  // Both lengths are needed because the G.72x endings are compared with their dot. "Take.G726"
  // gives e4 "g726", which matches nothing, and e5 ".g726", which leads to the G726 page.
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

// Shows a dialog window modally and makes sure it is gone afterwards.
template <class T>
void ShowAndUnload(T& form, QWidget* owner) {
  // The form can be unloaded while it is shown, so the check asks for the loaded instance instead
  // of using the reference. Callers must not touch the form after this call.
  ui::ShowModal(&form, owner);
  if (ui::Loaded<T>()) ui::Unload<T>();
}

// Panels 1 and 2 of the status bar after a save command, also a cancelled one: the document's
// file and its format (blank for an empty document).
void ShowFormatPanel(frmMain& m) {
  // Either panel may be absent, so each pointer is tested on its own.
  if (QLabel* p = m.StatusBar1->Panels(1)) p->setText(m.txtSource->text());
  if (QLabel* p = m.StatusBar1->Panels(2)) p->setText(m.GetFormatString());
}

}  // namespace

// Writes through the editor while the progress bar follows, and shows the message for a failed
// write itself. Callers therefore only react to the returned code and need no message of their
// own.
int32_t frmMain::SaveDocumentFile(const QString& path, bool selectionOnly, int32_t fileType) {
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  // Read before show(), so that a bar that was already visible stays visible at the end.
  const bool wasVisible = ProgressBar1->isVisible();
  ProgressBar1->show();
  // The connection lives for this one write. Left in place, a further one would be added by each
  // save and the bar would be set several times per step.
  const auto link = connect(AudioEditor1, &ui::AudioEditor2::Progress, ProgressBar1,
                            [this](int16_t percent) { ProgressBar1->setValue(percent); });
  const int32_t rc = AudioEditor1->SaveFile(path, selectionOnly, fileType);
  disconnect(link);
  ProgressBar1->setValue(0);
  if (!wasVisible) ProgressBar1->hide();
  if (rc != ui::kEditorOk) os::MsgBox(frmSaveAs::SaveFailureText(rc, path), os::vbOKOnly | os::vbExclamation);
  return rc;
}

// Mode 1 opens and only returns the chosen name; mode 2 saves and does the writing before it
// returns. An empty result means that nothing was chosen or stored, and bSaveFailed then tells a
// failed editor write from a cancelled one.
QString frmMain::ShowFileDialog(int16_t mode, bool selectionOnly) {
  // Both flags are cleared ahead of every early return, so a caller never reads the outcome of a
  // previous save.
  bSaveFailed = false;
  bSavedWhole = false;
  if (mode != 1 && mode != 2) return {};
  os::CommonDialogRequest rq;
  rq.fileName.clear();
  // Both dialogs start beside the document.
  if (!txtSource->text().isEmpty()) rq.initDir = QFileInfo(txtSource->text()).absolutePath();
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
    const QString source = txtSource->text();
    if (!source.isEmpty() && os::FileExists(source)) {
      // An ending without an entry gives 0, and the first entry set above stays selected.
      if (const int entry = SaveFilterEntry(source)) rq.filterIndex = entry;
    }
  }
  const os::CommonDialogResult res = os::ShowCommonDialog(rq, this);
  repaint();
  if (!res.ok || res.fileName.isEmpty()) return {};
  const QString N = res.fileName;
  if (mode == 1) {
    sDialogFileName = N;  // the status bar shows the name last chosen in the dialog
    return N;
  }

  // The question comes before any form is loaded, so a refusal leaves nothing to undo.
  if (os::FileExists(N)) {
    const int answer =
        os::MsgBox(QStringLiteral("Do you want to over-write the existing file with the current data?"), os::vbYesNo);
    repaint();
    if (answer != os::vbYes) return {};
  }

  // Only the name decides the road; the filter entry selected in the dialog is not consulted.
  const Routing r = RoadOf(N);
  switch (r.road) {
    case Road::Page: {
      frmSaveAs& f = ui::Load<frmSaveAs>();
      f.txtSaveFileName->setText(N);
      const QString caption = QString::fromLatin1(r.page);
      int shown = -1;
      // The page is found by its caption rather than by position, so the captions in RoadOf must
      // match the tab texts exactly.
      for (int i = 0; i < frmSaveAs::kPageCount; ++i) {
        if (f.SSTab1->tabText(i) == caption) {
          f.SSTab1->setTabVisible(i, true);
          f.lblDescription->setText(f.Label1[i]->text());
          shown = i;
        }
      }
      // The other pages are hidden only after the wanted one is visible. Hiding tabs can move the
      // current one, which is why the current index is set last.
      for (int i = 0; i < frmSaveAs::kPageCount; ++i)
        if (i != shown) f.SSTab1->setTabVisible(i, false);
      if (shown >= 0) f.SSTab1->setCurrentIndex(shown);
      if (shown == frmSaveAs::kMP3 && txtSource->text().toLower() == N.toLower()) {
        // Saved over its own file: keep the document's rate where the list has it.
        const QString rate = QString::number(AudioEditor1->FileInfo()->SampleRate());
        QComboBox* list = f.cboFrequency[7];
        for (int i = 0; i < list->count(); ++i) {
          // Only the first two digits are compared, so 44100 selects the first entry that begins
          // with "44". Without a match the list keeps its selection.
          if (list->itemText(i).left(2) == rate.left(2)) {
            list->setCurrentIndex(i);
            break;
          }
        }
      }
      ShowAndUnload(f, this);
      repaint();
      // A page that wrote nothing (cancelled, closed, or its write failed) stored nothing.
      if (bDialogCancelled) return {};
      // A page writes the selection whenever one exists: the document itself is then not
      // stored, as with Save selected as.
      if (AudioEditor1->Data()->Selected()) return N;
      break;
    }
    case Road::Raw: {
      // The form is shown and closed before the editor writes; cancelling it stops the save before
      // the file is touched.
      frmRAW& f = ui::Load<frmRAW>();
      ShowAndUnload(f, this);
      repaint();
      if (bDialogCancelled) return {};
      if (SaveDocumentFile(N, selectionOnly, audio::kTypeRaw) != ui::kEditorOk) {
        // Cancelled and failed saves both return an empty name, and this flag is what tells them
        // apart.
        bSaveFailed = true;
        return {};
      }
      break;
    }
    case Road::Wav:
    case Road::Editor: {
      // Declining the format ends the save as a cancel, with bSaveFailed still false.
      if (!AudioEditor1->OutputFormat()->ChooseFormat()) {
        repaint();
        return {};
      }
      EnableUserInput(false);
      const int32_t rc = SaveDocumentFile(N, selectionOnly, r.road == Road::Wav ? audio::kTypeWav : audio::kTypeChoose);
      // Input comes back before the result is examined, so the failure return cannot leave it
      // switched off.
      EnableUserInput(true);
      if (rc != ui::kEditorOk) {
        bSaveFailed = true;
        return {};
      }
      break;
    }
  }
  // Reached only after a successful write. A page save with a selection has already returned
  // above, so what remains with selectionOnly false is the whole document.
  if (!selectionOnly) {
    // The name stays in the status bar only once the document belongs to it.
    sDialogFileName = N;
    txtSource->setText(N);
    bSavedWhole = true;
  }
  return N;
}

// A returned name alone does not prove that the document is stored: an MP3 page save with a
// selection returns the name but leaves bSavedWhole false, and bModified then keeps its value.
void frmMain::SaveFileAs() {
  StopTransport();
  const QString written = ShowFileDialog(2, false);
  // A failed write leaves the document's state as it was.
  if (bSaveFailed) return;
  if (written.isEmpty()) bModified = true;
  else if (bSavedWhole) bModified = false;
}

// Saves in place and needs a source name whose file still exists; otherwise it returns without a
// message. The call gives no file type and relies on the declared default.
void frmMain::mnuSaveNoChange_Click() {
  const QString source = txtSource->text();
  if (source.isEmpty()) return;
  if (!os::FileExists(source)) return;
  EnableUserInput(false);
  QApplication::processEvents();
  const int32_t rc = SaveDocumentFile(source, false);
  // Events that queued up during the write are handled here, before input is switched on again.
  QApplication::processEvents();
  EnableUserInput(true);
  // A failed write was reported; the document keeps its unsaved changes.
  if (rc != ui::kEditorOk) return;
  ShowFormatPanel(*this);
  bModified = false;
  mnuFileInformation->setVisible(true);
}

// A cancelled save still refreshes the status panels, whereas a failed write returns before them.
void frmMain::mnuSave_Click() {
  if (AudioEditor1->Data()->TotalSamples() == 0) {
    os::MsgBox(QStringLiteral("Error: The workspace is empty."), os::vbOKOnly);
    return;
  }
  SaveFileAs();
  if (bSaveFailed) return;
  ShowFormatPanel(*this);
  mnuFileInformation->setVisible(true);
}

// An empty document is ignored silently, but a missing selection gets a message. The returned name
// is not needed, because ShowFileDialog keeps the document's name when only a selection is saved.
void frmMain::mnuSaveSelected_Click() {
  if (AudioEditor1->Data()->TotalSamples() == 0) return;
  if (!AudioEditor1->Data()->Selected()) {
    os::MsgBox(QStringLiteral("Error: Please select a range of samples to be saved."), os::vbOKOnly);
    return;
  }
  StopTransport();
  ShowFileDialog(2, true);
  ShowFormatPanel(*this);
}

// Opens frmSaveAs whatever the ending, without going through RoadOf, and leaves the writing to
// that form. No tab is hidden here, so the chosen ending only decides which page comes up first.
void frmMain::mnuConvert_Click() {
  if (AudioEditor1->Data()->TotalSamples() == 0) return;
  StopTransport();
  const bool selected = AudioEditor1->Data()->Selected();
  const QString source = txtSource->text();
  os::CommonDialogRequest rq;
  rq.kind = os::DialogKind::Save;
  rq.title = selected ? QStringLiteral("Save selection as...") : QStringLiteral("Save file as...");
  rq.fileName = source;
  rq.filter = QString::fromLatin1(kSaveFilter);
  const int entry = SaveFilterEntry(source);
  // A source such as "clip.avi" has no save entry, so 0 becomes 9, the entry for all files.
  rq.filterIndex = entry ? entry : 9;
  const os::CommonDialogResult res = os::ShowCommonDialog(rq, this);
  // Every way out from here on refreshes the panels, also a cancelled dialog or a refused
  // overwrite.
  if (!res.ok || res.fileName.isEmpty()) return ShowFormatPanel(*this);
  // The title may come back empty; the name is then cut from the full path, because both the
  // question and CustomPage use it.
  const QString title = res.fileTitle.isEmpty() ? QFileInfo(res.fileName).fileName() : res.fileTitle;
  if (os::FileExists(res.fileName)) {
    const int answer = os::MsgBox(QStringLiteral("A file named ") + title +
                                      QStringLiteral(" already exists in the folder you selected.\r\n"
                                                     "Do you want to over-write the existing file with this data?"),
                                  os::vbYesNo);
    if (answer != os::vbYes) return ShowFormatPanel(*this);
  }
  frmSaveAs& f = ui::Load<frmSaveAs>();
  f.setWindowTitle(selected ? QStringLiteral("Save selection as...") : QStringLiteral("Save file as..."));
  f.SSTab1->setCurrentIndex(CustomPage(title));
  f.txtSaveFileName->setText(res.fileName);
  // The name can be edited on this path, and the field takes the application's normal base colour
  // to match.
  f.txtSaveFileName->setReadOnly(false);
  QPalette pal = f.txtSaveFileName->palette();
  pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
  f.txtSaveFileName->setPalette(pal);
  ShowAndUnload(f, this);
  ShowFormatPanel(*this);
  mnuFileInformation->setVisible(true);
}
