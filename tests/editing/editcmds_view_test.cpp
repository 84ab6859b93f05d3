// View mode, zoom, scales and the picture of the wave.
#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QRadioButton>

#include "editing/EditCommands.h"
#include "tests/editing/editcmds_fixture.h"

namespace editcmds {
namespace {

// Adds two shorthands to the shared fixture: the visible range as one value, so a test can compare
// both ends at once, and the zoom toolbar's button by its key, which the toolbar handler takes as
// its argument.
class EditCmdsView : public EditCmdsTest {
 public:
  // The pair is (start, end). After Open(10000) the whole view is (0, 10000), so the end equals
  // the document's length.
  std::pair<int32_t, int32_t> View() const { return {Data()->ViewStart(), Data()->ViewEnd()}; }
  QAction* ZoomButton(const char* key) const { return w->tbZoom->Buttons(QString::fromLatin1(key)); }
};

TEST_F(EditCmdsView, WaveFormIsRefusedWhilePlayingOrRecordingSpectralIsNot) {
  Open(100);
  // The flags are set by hand and no sound is started. Each one is cleared before the next is set,
  // so every refusal below can be traced to a single flag.
  bEditorPlaying = true;
  w->Editing().mnuSpectral_Click();
  EXPECT_EQ(w->AudioEditor1->ViewMode(), 1);
  EXPECT_TRUE(w->mnuSpectral->isChecked());
  EXPECT_FALSE(w->mnuWaveForm->isChecked());
  w->Editing().mnuWaveForm_Click();
  EXPECT_EQ(w->AudioEditor1->ViewMode(), 1);
  bEditorPlaying = false;
  bEditorRecording = true;
  w->Editing().mnuWaveForm_Click();
  EXPECT_EQ(w->AudioEditor1->ViewMode(), 1);
  bEditorRecording = false;
  // With both flags clear the same call succeeds, which shows that the refusals above came from
  // the flags and not from a handler that does nothing.
  w->Editing().mnuWaveForm_Click();
  EXPECT_EQ(w->AudioEditor1->ViewMode(), 0);
  EXPECT_TRUE(w->mnuWaveForm->isChecked());
  EXPECT_FALSE(w->mnuSpectral->isChecked());
  // Through the menu item itself, the check follows the handler, not the click's toggle.
  w->mnuWaveForm->trigger();
  EXPECT_TRUE(w->mnuWaveForm->isChecked());
}

TEST_F(EditCmdsView, MenusZoomOnlyWithASelectionToolbarZoomsOutWithout) {
  Open(10000);
  const auto whole = View();
  // An assertion, because the later comparisons with the whole view mean nothing if the document
  // does not start out fully visible.
  ASSERT_EQ(whole, std::make_pair(0, 10000));
  // Nothing is selected yet. The view is first narrowed to 1000..2000, since from the whole view
  // Zoom Out and 100% would have nothing to change and a handler that ran by mistake would go
  // unnoticed.
  for (auto menu : {&EditCommands::mnuZoomIn_Click, &EditCommands::mnuZoomOut_Click, &EditCommands::mnuZoom100_Click}) {
    w->AudioEditor1->Engine().SetView(1000, 2000);
    (w->Editing().*menu)();
    EXPECT_EQ(View(), std::make_pair(1000, 2000));
  }
  // The toolbar: Zoom In needs a selection, Zoom Out and 100% do not.
  w->AudioEditor1->Engine().SetView(1000, 2000);
  w->Editing().tbZoom_ButtonClick(ZoomButton("ZoomIn"));
  EXPECT_EQ(View(), std::make_pair(1000, 2000));
  w->Editing().tbZoom_ButtonClick(ZoomButton("ZoomOut"));
  // Zoom Out doubles the width, here from 1000 to 2000. Only the width is checked, so where the
  // wider view is placed stays open.
  EXPECT_EQ(View().second - View().first, 2000);
  w->Editing().tbZoom_ButtonClick(ZoomButton("Zoom100"));
  EXPECT_EQ(View(), whole);

  // With a selection the menus act too: Zoom In makes the view exactly the selection, 4000..4500,
  // and Zoom Out then doubles those 500 to 1000.
  Select(4000, 4500);
  w->Editing().mnuZoomIn_Click();
  EXPECT_EQ(View(), std::make_pair(4000, 4500));
  w->Editing().mnuZoom100_Click();
  EXPECT_EQ(View(), whole);
  w->Editing().tbZoom_ButtonClick(ZoomButton("ZoomIn"));
  EXPECT_EQ(View(), std::make_pair(4000, 4500));
  w->Editing().mnuZoomOut_Click();
  EXPECT_EQ(View().second - View().first, 1000);
  // The status bar follows the view.
  EXPECT_EQ(Panel(4), QString::number(View().first));
  EXPECT_EQ(Panel(5), QString::number(View().second));
}

TEST_F(EditCmdsView, ScaleControlsHandTheirIndexToTheEditor) {
  Open(100);
  auto* h = w->AudioEditor1->HorizontalScale();
  auto* v = w->AudioEditor1->VerticalScale();
  w->Editing().opHStype_Click(2);
  EXPECT_EQ(h->ScaleType(), 2);
  w->Editing().opVStype_Click(1);
  EXPECT_EQ(v->ScaleType(), 1);
  w->Editing().opVSOrien_Click(2);
  EXPECT_EQ(v->Orientation(), 2);
  // Each grid box drives its own scale only.
  w->chHScaleGrid->setChecked(true);
  // The two boxes hold opposite states when the vertical handler runs, so a handler that read the
  // wrong box would turn the vertical grid on.
  w->chVScaleGrid->setChecked(false);
  w->Editing().chVScaleGrid_Click();
  EXPECT_FALSE(v->Grid());
  EXPECT_TRUE(h->Grid());
  w->chVScaleGrid->setChecked(true);
  w->Editing().chVScaleGrid_Click();
  EXPECT_TRUE(v->Grid());
  w->chHScaleGrid->setChecked(false);
  w->Editing().chHScaleGrid_Click();
  EXPECT_FALSE(h->Grid());
  EXPECT_TRUE(v->Grid());
  // The option buttons reach the editor when clicked.
  w->opHStype[1]->click();
  // The type was left at 2 above, so 1 can only come from the click.
  EXPECT_EQ(h->ScaleType(), 1);
}

TEST_F(EditCmdsView, WavePictureIsWrittenAndLeavesNoSelection) {
  Open(4000);
  Select(100, 200);
  const QString path = QString::fromStdString(sonvia::test::MakeTempDir("pic")) + QStringLiteral("/wave.bmp");
  dialogAnswer = path;
  // Cleared just before the command, so the check at the end sees only what saving the picture
  // does.
  bModified = false;
  w->Editing().tbZoom_ButtonClick(ZoomButton("Camera"));
  // An assertion, because the next line takes the first request by index.
  ASSERT_EQ(dialogRequests.size(), 1u);
  const os::CommonDialogRequest& r = dialogRequests[0];
  EXPECT_EQ(r.kind, os::DialogKind::Save);
  EXPECT_EQ(r.title, QStringLiteral("Save Wave Image to Bitmap..."));
  EXPECT_EQ(r.filter, QStringLiteral("Bitmap (*.bmp)|*.bmp|"));
  EXPECT_TRUE(r.overwritePrompt);
  EXPECT_EQ(r.defaultExt, QStringLiteral("bmp"));
  // Only the name is compared; the folder that the dialog proposes is left open.
  EXPECT_EQ(QFileInfo(r.fileName).fileName(), QStringLiteral("WaveImage.bmp"));
  // The reader yields an empty format if it cannot recognise the file, so a missing or foreign
  // file fails here; read() then goes on to decode the picture.
  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("bmp"));
  EXPECT_FALSE(reader.read().isNull());
  EXPECT_FALSE(Data()->Selected());
  EXPECT_FALSE(bModified);
}

TEST_F(EditCmdsView, WavePictureCancelledOrWithoutAudioDoesNothing) {
  Open(4000);
  Select(100, 200);
  ASSERT_TRUE(w->Run(QStringLiteral("mnuSaveBitmap")));  // cancelled
  EXPECT_EQ(dialogRequests.size(), 1u);
  EXPECT_TRUE(Data()->Selected());
  EXPECT_EQ(Data()->SelectionStart(), 100);
  EXPECT_EQ(Data()->SelectionEnd(), 200);
  // The new document has no audio. The count staying at 1 shows that the command gave up before it
  // asked for a file name.
  w->AudioEditor1->NewDocument(44100, 2);
  ASSERT_TRUE(w->Run(QStringLiteral("mnuSaveBitmap")));
  EXPECT_EQ(dialogRequests.size(), 1u);
}

}  // namespace
}  // namespace editcmds
