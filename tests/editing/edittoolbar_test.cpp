// The edit toolbar's own effects and its Tools drop-down.
#include <QAction>

#include "editing/EditCommands.h"
#include "tests/editing/effectsui_fixture.h"

namespace effectsui {
namespace {

// Click passes the button found by its key straight to the toolbar's handler, so the tests go
// through the same dispatch by button without needing the mouse.
class EditToolbar : public EffectsUiTest {
 protected:
  void Click(const char* key) { w->Editing().tbAudioEdit_ButtonClick(w->tbAudioEdit->Buttons(QString::fromLatin1(key))); }
};

TEST_F(EditToolbar, RemoveSilenceCallsTheEditorWithWhatTheDialogHandsBack) {
  // The flag decides both expectations of a round: whether the editor is called and whether the
  // document is marked as modified.
  struct Case {
    const char* how;
    std::function<void(EffectDialog&)> answer;
    bool applied;
  };
  const Case cases[] = {{"Apply", Apply, true}, {"Exit", ExitDialog, false}, {"close box", CloseBox, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each round starts from a new document, empty records and a clear mark, so nothing carries
    // over from the previous way of closing the dialog.
    Document(44100, 4000);
    Select(0, 44100);
    Record();
    fx.calls.clear();
    shown.clear();
    bModified = false;
    std::string expected;
    // The expected call is built from the sliders while the dialog is up, so the test does not
    // depend on the dialog's default values. The lambda runs inside Click below and fills the
    // string by reference.
    Answer([&](EffectDialog& d) {
      expected = "RemoveSilence(" + std::to_string(d.Position(QStringLiteral("sldDBThreshold"))) + "," +
                 std::to_string(d.Position(QStringLiteral("sldAttackTime"))) + "," +
                 std::to_string(d.Position(QStringLiteral("sldReleaseTime"))) + ")";
      // Comes last, because the answer ends the dialog and the positions must be read before that.
      c.answer(d);
    });
    Click("RemoveSilence");
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("frmRemoveSilence")});
    if (c.applied) {
      EXPECT_EQ(Last(fx), expected);
    } else {
      EXPECT_TRUE(fx.calls.empty());
    }
    EXPECT_EQ(bModified, c.applied);
  }
}

TEST_F(EditToolbar, RemoveSilenceOnAnEmptyDocumentOpensNothing) {
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  Record();
  // A dialog opened by mistake would be applied, so it would show up in the calls as well as in
  // the list of dialogs.
  Answer(Apply);
  Click("RemoveSilence");
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(fx.calls.empty());
}

// Silencing changes the sound, so the document asks to be saved like after any other edit.
TEST_F(EditToolbar, MakeSilentNeedsASelectionAndMarksTheDocumentModified) {
  Document(4410);
  Record();
  ed->Data()->SetSelected(false);
  Click("MakeSilent");
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_FALSE(bModified);
  Select(100, 200);
  Click("MakeSilent");
  EXPECT_EQ(Last(fx), "Silence()");
  EXPECT_TRUE(bModified);
}

TEST_F(EditToolbar, MakeSilentSilencesTheSelectionOfARealDocument) {
  Document(4410);
  Select(100, 200);
  // Record is not called in this test, so the command works on the real samples.
  Click("MakeSilent");
  std::vector<float> l(4410), r(4410);
  // Read fills one buffer per channel, so both are supplied although only the left one is checked.
  float* dst[2] = {l.data(), r.data()};
  ed->Engine().Read(0, 4410, dst);
  // The selection's end is exclusive: samples 100 to 199 must be zero. The assertion stops at the
  // first wrong sample instead of reporting up to a hundred.
  for (int i = 100; i < 200; ++i) ASSERT_EQ(l[i], 0.0f) << i;
  // A sample outside the selection still sounds, so the zeros above are the command's work and not
  // a silent test signal.
  EXPECT_NE(l[300], 0.0f);
}

}  // namespace
}  // namespace effectsui
