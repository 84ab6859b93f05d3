// The tool box: queueing from its toolbar, Remove, Apply as one batch on the whole document,
// Exit, and its script files.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>

#include "editing/EffectDialogs.h"
#include "editing/EffectTable.h"
#include "editing/ToolBoxScript.h"
#include "editing/frmMultiOps.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Twips.h"
#include "app/FrameControls.h"
#include "tests/common/TestDirs.h"
#include "tests/editing/effectsui_fixture.h"

namespace effectsui {
namespace {

using Cells = std::vector<QString>;

// Literals are read as UTF-8, which the accented name in the reader test depends on.
QString Q(const char* s) { return QString::fromUtf8(s); }

class ToolBox : public EffectsUiTest {
 protected:
  // The responders hold references to the fixture or to locals of a test, so they are removed
  // before the base class tears down.
  void TearDown() override {
    os::SetMsgBoxResponder({});
    os::SetCommonDialogResponder({});
    EffectsUiTest::TearDown();
  }
  // Loads the window on demand. After an unload or a finished Apply, the next use gives a new
  // window with an empty list.
  frmMultiOps& Box() { return ui::Load<frmMultiOps>(); }
  void Click(const char* key) { Box().tbTools_ButtonClick(Box().tbTools->Buttons(Q(key))); }
  // Pads the row to the eight cells `AddOperationRow` takes, so tests can leave out trailing empty
  // ones.
  void Add(const Cells& c) {
    Cells v = c;
    v.resize(8);
    Box().AddOperationRow(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  }
  // Reads all eight columns of each row, empty ones included, so a stray value in an unused cell
  // breaks a comparison.
  std::vector<Cells> Rows() {
    std::vector<Cells> rows;
    QTreeWidget* list = Box().ListView;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
      Cells c;
      for (int i = 0; i < 8; ++i) c.push_back(list->topLevelItem(r)->text(i));
      rows.push_back(c);
    }
    return rows;
  }
  // Returns the first channel followed by the second in one vector, so a single comparison covers
  // both. The two pointers suit a document of two channels.
  std::vector<float> Samples() {
    const int64_t n = ed->Engine().TotalSamples();
    std::vector<float> l(n), r(n);
    float* dst[2] = {l.data(), r.data()};
    ed->Engine().Read(0, n, dst);
    l.insert(l.end(), r.begin(), r.end());
    return l;
  }
  // Message boxes are answered with OK and kept.
  void CollectMessages() {
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages.push_back(c.prompt);
      return os::vbOK;
    });
  }
  std::vector<QString> messages;
};

// Builds an expected row, padded to eight cells so that it compares equal to what `Rows()`
// returns.
Cells Row(std::initializer_list<const char*> cells) {
  Cells c;
  for (const char* s : cells) c.push_back(Q(s));
  c.resize(8);
  return c;
}

TEST_F(ToolBox, EachKeyQueuesItsOperationWithTheDialogsValues) {
  struct Case {
    const char* key;
    int rate;
    std::function<void(EffectDialog&)> answer;
    std::vector<Cells> rows;  // what the list holds afterwards
  };
  // Moves the slider before applying; the row must then hold 150 where the untouched dialog gives
  // 100.
  const auto moveVolume = [](EffectDialog& d) {
    Move(d, "sldrVol", 150);
    d.cmdApply_Click();
  };
  // Some filter presets follow the document's rate. The band pass takes a 200th of it, 22050 / 200
  // = 110.25 and 44100 / 200 = 220.5, and the fraction is kept in the cell. Leaving a dialog by
  // its exit or close box queues nothing.
  const Case cases[] = {
      {"Invert", 44100, Apply, {Row({"Invert", "Effect"})}},
      {"Volume", 44100, Apply, {Row({"Amplify", "Effect", "100"})}},
      {"Volume", 44100, moveVolume, {Row({"Amplify", "Effect", "150"})}},
      {"Normalize", 44100, Apply, {Row({"Normalize", "Effect", "80", "True"})}},
      // The delay-rate preset of 50 lies beyond the slider's 20: the dialog shows the 20 it
      // hands on.
      {"Flanger", 44100,
       [](EffectDialog& d) {
         EXPECT_EQ(d.Position(Q("sldDelayRate")), 20);
         EXPECT_EQ(d.Label(Q("lblDelayRate"))->text(), Q("20 ms"));
         EXPECT_EQ(d.Label(Q("lblMixDepth"))->text(), Q("30 %"));
         d.cmdApply_Click();
       },
       {Row({"Flanger", "Effect", "20", "30", "10", "50", "5", "0"})}},
      {"Flanger", 44100, ExitDialog, {}},
      {"Vibrato", 44100, Apply, {Row({"Vibrato", "Effect", "40", "3", "0"})}},
      {"Delay", 44100, CloseBox, {}},
      {"Delay", 44100, Apply, {Row({"Delay", "Effect", "120", "50", "10"})}},
      {"Notch", 44100, Apply, {Row({"Notch Filter", "Filter", "526", "150"})}},
      {"BandPass", 22050, Apply, {Row({"Band Pass Filter", "Filter", "110.25", "100"})}},
      {"BandPass", 44100, Apply, {Row({"Band Pass Filter", "Filter", "220.5", "100"})}},
      {"HiPass", 8000, Apply, {Row({"High Pass Filter", "Filter", "160", "100"})}},
      {"LowPass", 11025, Apply, {Row({"Low Pass Filter", "Filter", "195.25", "150"})}},
      {"LowShelf", 44100, Apply, {Row({"Low Shelf Filter", "Filter", "541", "-10", "100"})}},
      {"HighShelf", 22050, Apply, {Row({"High Shelf Filter", "Filter", "220.5", "-10", "100"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.rate));
    Document(100, 0, c.rate);
    // The answer has to be in place before the click, because the dialog runs inside it.
    Answer(c.answer);
    shown.clear();
    Click(c.key);
    EXPECT_EQ(Rows(), c.rows);
    // Only Invert queues without a dialog, and a dialog is owned by the tool box.
    EXPECT_EQ(shown.size(), std::string(c.key) == "Invert" ? 0u : 1u);
    // Drops the window with its list, so the next case starts with no rows.
    ui::Unload<frmMultiOps>();
  }
}

// Regional settings with a decimal comma change nothing in the rows or the script.
TEST_F(ToolBox, NumbersUseThePointWhateverTheRegion) {
  // Puts the old default locale back on every way out, including an ASSERT that returns early.
  // `saved` is default-constructed, so it holds the locale in force before the change below.
  struct RegionGuard {
    QLocale saved;
    ~RegionGuard() { QLocale::setDefault(saved); }
  } guard;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Document(100, 0, 22050);
  Answer(Apply);
  Click("BandPass");
  const QString path = QString::fromStdString(sonvia::test::MakeTempDir("locale")) + QStringLiteral("/q.snvs");
  os::SetCommonDialogResponder([&](const os::CommonDialogRequest&) {
    os::CommonDialogResult r;
    r.ok = true;
    r.fileName = path;
    return r;
  });
  // Saved before the second row is added, so the script holds the band pass alone while Apply runs
  // both rows.
  Box().cmdSave_Click();
  // From here on effect calls are noted in `fx.calls`, which shows the numbers handed over.
  Record();
  Add(Row({"Amplify", "Effect", "150.5"}));
  Box().cmdApply_Click();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("Band Pass Filter,Filter,110.25,100,,,,\r\n"));
  // 110.25 rounds to 110, and the half in 150.5 goes to the even 150. German uses the point to
  // group digits, so reading the cells by region would not give these numbers.
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"BandPass(110,100)", "Amplify(150)"}));
}

TEST_F(ToolBox, TheBandPassDialogShowsTheRateAndItsShare) {
  Document(100, 0, 22050);
  QString rate, share;
  Answer([&](EffectDialog& d) {
    // The cast holds because the one dialog opened in this test comes from the BandPass key.
    rate = static_cast<frmBandPass&>(d).Label2->text();
    share = d.Label(QStringLiteral("lblFrequencyPercent"))->text();
    EXPECT_EQ(d.parentWidget(), &Box());
    d.cmdApply_Click();
  });
  Click("BandPass");
  EXPECT_EQ(rate, QStringLiteral("22050"));
  // The label shows the whole number 110 although the queued cell keeps 110.25 for the same rate.
  EXPECT_EQ(share, QStringLiteral("110"));
}

TEST_F(ToolBox, RemoveTakesTheSelectedRowAndNothingWithout) {
  Document(100);
  // With an empty list, both the button and the menu command must do nothing.
  Box().cmdRemove_Click();
  Box().mnuRemove_Click();
  EXPECT_TRUE(Rows().empty());
  Add(Row({"Invert", "Effect"}));
  Add(Row({"Amplify", "Effect", "150"}));
  Add(Row({"Delay", "Effect", "120"}));
  Box().cmdRemove_Click();  // nothing selected yet
  EXPECT_EQ(Rows().size(), 3u);
  // The middle row is taken, so removing the first or the last by mistake would show.
  Box().ListView->topLevelItem(1)->setSelected(true);
  Box().cmdRemove_Click();
  EXPECT_EQ(Rows(), (std::vector<Cells>{Row({"Invert", "Effect"}), Row({"Delay", "Effect", "120"})}));
  Box().ListView->topLevelItem(0)->setSelected(true);
  Box().mnuRemove_Click();
  EXPECT_EQ(Rows(), (std::vector<Cells>{Row({"Delay", "Effect", "120"})}));
}

// The icon follows the second cell, the type, and not the operation's name. Letter case is ignored
// for the type, unlike for the name, and an unknown type gets no icon.
TEST_F(ToolBox, RowsShowAnIconByTypeWhateverItsCase) {
  Document(100);
  Add(Row({"Invert", "EFFECT"}));
  Add(Row({"Notch", "filter"}));
  Add(Row({"Odd", "Other"}));
  EXPECT_FALSE(Box().ListView->topLevelItem(0)->icon(0).isNull());
  EXPECT_FALSE(Box().ListView->topLevelItem(1)->icon(0).isNull());
  EXPECT_TRUE(Box().ListView->topLevelItem(2)->icon(0).isNull());
}

// Apply on a real document does what the same effects called one by one do, and one Undo
// takes it all back.
TEST_F(ToolBox, ApplyRunsTheRowsOnTheWholeDocumentAsOneUndoStep) {
  Document(6000, 500, 22050);
  const std::vector<float> original = Samples();
  // The same effects called directly, on the whole document.
  Select(0, 6000);
  auto* fx0 = ed->Effects();
  ASSERT_EQ(fx0->Invert(), 0);
  ASSERT_EQ(fx0->Amplify(150), 0);
  ASSERT_EQ(fx0->Notch(526, 110), 0);
  const std::vector<float> expected = Samples();
  // Without this the comparison further down could pass even if none of the effects changed
  // anything.
  ASSERT_NE(expected, original);

  // Opening the same document again brings back the starting samples, so `original` and `expected`
  // serve for the second run as well.
  Document(6000, 500, 22050);
  // A small selection is set on purpose: Apply must ignore it, work on all 6000 samples and leave
  // the whole document selected.
  Select(100, 200);
  Add(Row({"Invert", "Effect"}));
  Add(Row({"invert", "Effect"}));  // letter case counts: passed over
  Add(Row({"Amplify", "Effect", "150"}));
  Add(Row({"Notch", "Filter", "526", "110.5"}));  // a half goes to the even 110
  // Row 2 will raise a message box, so the responder must be there before Apply.
  CollectMessages();
  Box().cmdApply_Click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("Row 2 (\"invert\"): no such operation"))) << messages[0].toStdString();
  // A row passed over does not keep the window open, nor does it make the run count as cancelled.
  EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmMultiOps")));
  EXPECT_FALSE(bDialogCancelled);
  EXPECT_EQ(Samples(), expected);
  EXPECT_TRUE(ed->Data()->Selected());
  EXPECT_EQ(ed->Data()->SelectionStart(), 0);
  EXPECT_EQ(ed->Data()->SelectionEnd(), 6000);
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);

  // One step must take back all three effects; had each been recorded by itself, this would undo
  // the Notch alone.
  ASSERT_EQ(ed->Undo(), 0);
  EXPECT_EQ(Samples(), original);
}

TEST_F(ToolBox, ApplyCallsTheOperationOfEachRowName) {
  struct Case {
    Cells row;
    const char* call;  // "" when the row is passed over
  };
  // Several names lead to one effect: Volume and Amplify, Notch and Notch Filter, and both
  // spellings of the high shelf. Fractions go to the nearest whole number and halves to the even
  // one: 305.5 gives 306, -0.5 gives 0, -10.5 gives -10, while 2.5000001 is past the half and
  // gives 3. The last cell of Normalize is a truth value, so 0.25 counts as true and is not
  // rounded to 0.
  const Case cases[] = {
      {Row({"Invert", "Effect"}), "Invert()"},
      {Row({"Volume", "Effect", "80"}), "Amplify(80)"},
      {Row({"Amplify", "Effect", "305.5"}), "Amplify(306)"},
      {Row({"Normalize", "Effect", "80", "False"}), "Normalize(80,0)"},
      {Row({"Normalize", "Effect", "80", "True"}), "Normalize(80,1)"},
      {Row({"Normalize", "Effect", "80", "0.25"}), "Normalize(80,1)"},
      {Row({"Flanger", "Effect", "20", "30", "10", "50", "5", "0"}), "Flanger(20,30,10,50,5,0)"},
      {Row({"Vibrato", "Effect", "40", "3", "0"}), "Vibrato(40,3,0)"},
      {Row({"Delay", "Effect", "120", "50", "10"}), "Delay(120,50,10)"},
      {Row({"Notch Filter", "Filter", "526", "150"}), "Notch(526,150)"},
      {Row({"Notch", "Filter", "526", "110"}), "Notch(526,110)"},
      {Row({"Band Pass Filter", "Filter", "110.25", "100"}), "BandPass(110,100)"},
      {Row({"High Pass Filter", "Filter", "-0.5", "100"}), "HighPass(0,100)"},
      {Row({"Low Pass Filter", "Filter", "2.5000001", "150"}), "LowPass(3,150)"},
      {Row({"Low Shelf Filter", "Filter", "541", "-10", "100"}), "LowShelf(541,-10,100)"},
      {Row({"High Shelf Filter", "Filter", "441", "-10", "100"}), "HighShelf(441,-10,100)"},
      {Row({"HighShelfFilter", "Filter", "441", "-10.5", "100"}), "HighShelf(441,-10,100)"},
      {Row({"Pitch Shift", "Effect", "90"}), "PitchShift(90)"},
      {Row({"invert", "Effect"}), ""},
      {Row({"Fade", "Effect", "0", "100"}), ""},
      {Row({"", ""}), ""},
  };
  CollectMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row[0].toStdString());
    Document(100);
    Record();
    // The recorder and the message list outlive a pass, so what the previous row left there is
    // cleared.
    fx.calls.clear();
    messages.clear();
    // Apply closed the window on the previous pass, so this row lands in a new list and is
    // reported as Row 1.
    Add(c.row);
    Box().cmdApply_Click();
    // For a row that is passed over the list of calls must be empty, not merely lack the name.
    EXPECT_EQ(fx.calls, std::string(c.call).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    // A row passed over is named, not skipped without a word.
    if (std::string(c.call).empty()) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].contains(QStringLiteral("Row 1 (\"%1\"): no such operation").arg(c.row[0])))
          << messages[0].toStdString();
    } else {
      EXPECT_TRUE(messages.empty());
    }
    // Both values are taken while the effect runs, since window and pointer are restored
    // afterwards. Without a call they would say nothing about this row, hence the condition.
    if (!fx.calls.empty()) {
      EXPECT_FALSE(fx.windowEnabledDuringCall);
      EXPECT_EQ(fx.pointerDuringCall, os::vbArrowHourglass);
    }
  }
}

// A row whose cells do not convert is not applied, a failing effect ends the run; either way
// the user is told which rows, and the batch is closed.
TEST_F(ToolBox, RowsThatCannotRunAreNamedAndTheBatchIsClosed) {
  Document(4000, 0, 8000);
  Record();
  // What the run's progress window says while each effect runs.
  std::vector<QString> progress;
  fx.duringCall = [&] {
    // The call is already recorded when this runs, so the last entry names the effect in progress.
    // `rfind` with position 0 tests for a prefix, which makes Vibrato fail and the others succeed.
    fx.result = fx.calls.back().rfind("Vibrato", 0) == 0 ? ui::kEditorFailed : ui::kEditorOk;
    // The progress window is looked up by object name among the visible top-level windows, as it
    // exists only during the run.
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->objectName() == QLatin1String("ToolBoxProgress") && t->isVisible())
        progress.push_back(t->findChild<QLabel*>()->text());
  };
  CollectMessages();
  // The rows cover both kinds of trouble. Rows 1 and 3 to 6 have cells that do not convert and are
  // skipped while the run goes on; row 7 converts but its effect fails, so rows 8 and 9 are never
  // tried although they are valid.
  Add(Row({"Amplify", "Effect", "loud"}));
  Add(Row({"Invert", "Effect"}));
  Add(Row({"Delay", "Effect", "120", "", "10"}));
  Add(Row({"Normalize", "Effect", "80", "maybe"}));
  Add(Row({"Amplify", "Effect", "1e3"}));
  Add(Row({"Amplify", "Effect", "-99999999999999"}));
  Add(Row({"Vibrato", "Effect", "40", "3", "0"}));
  Add(Row({"Invert", "Effect"}));
  Add(Row({"Amplify", "Effect", "120"}));
  Box().cmdApply_Click();
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"Invert()", "Vibrato(40,3,0)"}));
  // The number is the row's place in the list, not a count of effects run: Vibrato is the second
  // effect called but shows as 7 of 9.
  EXPECT_EQ(progress, (std::vector<QString>{QStringLiteral("Applying 2 of 9: Invert"),
                                            QStringLiteral("Applying 7 of 9: Vibrato")}));
  ASSERT_EQ(messages.size(), 1u);
  // One box carries all the reports. Parameters are counted from the cell after the type, so the
  // empty fourth cell of the Delay row is Parameter 2.
  for (const char* part :
       {"Row 1 (\"Amplify\"): Parameter 1 is not a number", "Row 3 (\"Delay\"): Parameter 2 is not a number",
        "Row 4 (\"Normalize\"): Parameter 2 is not True or False", "Row 5 (\"Amplify\"): Parameter 1 is not a number",
        "Row 6 (\"Amplify\"): Parameter 1 is out of range",
        "Row 7 (\"Vibrato\"): the effect failed", "Rows 8 to 9 were not run"})
    EXPECT_TRUE(messages[0].contains(Q(part))) << part << "\n" << messages[0].toStdString();
  // A row that ran well is not mentioned.
  EXPECT_FALSE(messages[0].contains(QStringLiteral("Row 2 ")));
  EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(os::ScreenMousePointer(), os::vbDefault);
  EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmMultiOps")));

  // The batch is closed: two edits now are two undo steps.
  ed->SetEffects(nullptr);
  // Taken after the run, whose effects were only recorded, so the real effects below start from
  // known samples.
  const std::vector<float> before = Samples();
  ASSERT_EQ(ed->Effects()->Invert(), 0);
  const std::vector<float> inverted = Samples();
  ASSERT_EQ(ed->Effects()->Amplify(50), 0);
  // The first Undo must bring back the inverted samples, which means it took away the Amplify
  // alone.
  ASSERT_EQ(ed->Undo(), 0);
  EXPECT_EQ(Samples(), inverted);
  ASSERT_EQ(ed->Undo(), 0);
  EXPECT_EQ(Samples(), before);
}

// With nothing queued, Apply calls no effect and leaves `bDialogCancelled` set, so the document
// does not count as changed.
TEST_F(ToolBox, ApplyWithAnEmptyListKeepsTheWindowOpen) {
  Document(100);
  Record();
  Box().cmdApply_Click();
  EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("frmMultiOps")));
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_TRUE(bDialogCancelled);
}

// Through the main window's command: how the window is left decides the modified flag.
TEST_F(ToolBox, LeavingTheWindowDecidesWhetherTheDocumentChanged) {
  // The file serves as a source path to be shown in the tool box; the samples come from
  // `Document`, so its content does not matter.
  const QString file = QString::fromStdString(sonvia::test::MakeTempDir("tb")) + QStringLiteral("/take.wav");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  }
  struct Case {
    const char* how;
    std::function<void(frmMultiOps&)> leave;
    bool changed;
  };
  // Rows are queued in every case, also in those left without Apply, which shows that queueing
  // alone does not touch the document.
  const Case cases[] = {
      {"Exit", [](frmMultiOps& b) { b.cmdExit_Click(); }, false},
      {"Escape",
       [](frmMultiOps& b) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&b, &esc);
       },
       false},
      {"close box", [](frmMultiOps& b) { b.close(); }, false},
      {"Apply", [](frmMultiOps& b) { b.cmdApply_Click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Document(2000, 0, 8000);
    const std::vector<float> original = Samples();
    w->txtSource->setText(file);
    bModified = false;
    QString source;
    // One responder serves two nested windows: the tool box opened by the menu, and the volume
    // dialog that the tool box opens from inside this same callback. The dialog is recognised
    // first and applied with its presets.
    ui::SetModalResponder([&](QWidget* f) {
      if (auto* d = qobject_cast<EffectDialog*>(f)) return d->cmdApply_Click();
      auto* box = qobject_cast<frmMultiOps*>(f);
      ASSERT_NE(box, nullptr);
      // The flag is set when the window opens, and a successful Apply clears it. Any other way out
      // therefore counts as cancelled without code of its own.
      EXPECT_TRUE(bDialogCancelled);
      source = box->txtSource->text();
      // Invert changes the samples, so an Apply that did nothing would be caught by the comparison
      // at the end.
      box->tbTools_ButtonClick(box->tbTools->Buttons(QStringLiteral("Invert")));
      box->tbTools_ButtonClick(box->tbTools->Buttons(QStringLiteral("Volume")));
      c.leave(*box);
    });
    w->mnuToolbox_Click();
    EXPECT_EQ(source, file);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmMultiOps")));
    // The modified flag, the cancelled flag and the samples must agree, so a flag set without a
    // real change fails as well.
    EXPECT_EQ(bModified, c.changed);
    EXPECT_EQ(bDialogCancelled, !c.changed);
    EXPECT_EQ(Samples() != original, c.changed);
  }
}

TEST_F(ToolBox, TheWindowFitsItsControlsAndStandsUnderTheMainWindowsTop) {
  Document(100);
  frmMultiOps& b = Box();
  EXPECT_EQ(b.windowTitle(), QStringLiteral("Tool Box"));
  // The sizes are in twips and are lower bounds; the layout may ask for more where fonts are
  // wider, which the third check covers.
  EXPECT_GE(b.width(), ui::Px(8595));
  EXPECT_GE(b.height(), ui::Px(5565));
  EXPECT_GE(b.width(), b.layout()->totalSizeHint().width());
  b.show();
  // The frame is known only once the window system has handled the show, so events are processed
  // before positions are compared.
  QApplication::processEvents();
  // Title bar beside title bar: the window's frame, not its inside, is level with the frame of
  // the main window.
  EXPECT_EQ(b.frameGeometry().top(), w->frameGeometry().top());
  EXPECT_TRUE(b.txtSource->isReadOnly());
  const QStringList keys{"Invert", "Volume", "Normalize", "Flanger", "Vibrato", "Delay",
                         "Notch",  "BandPass", "HiPass", "LowPass", "LowShelf", "HighShelf"};
  // An ASSERT, because the loop below asks for a button at each of these places.
  ASSERT_EQ(b.tbTools->ButtonCount(), keys.size());
  // Buttons are numbered from 1, so entry 0 of the list belongs to button 1.
  for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(KeyedToolBar::Key(b.tbTools->Buttons(i + 1)), keys[i]);
  EXPECT_EQ(b.tbTools->Buttons(QStringLiteral("HiPass"))->toolTip(), QStringLiteral("Apply a Hi Pass filter to the clip"));
}

// ---- Scripts ----

TEST(ToolBoxScript, TheReaderTakesEachLineAsARowOfEightFields) {
  struct Case {
    const char* name;
    QByteArray bytes;
    std::vector<Cells> rows;
  };
  // Short lines are filled up to eight fields and fields past the eighth are dropped. An empty
  // line in the middle becomes an empty row, but the line end that closes the file adds none. In
  // the last case the single byte E9 must arrive as an accented e, written here as UTF-8.
  const Case cases[] = {
      {"CR LF", "Invert,Effect,,,,,,\r\nAmplify,Effect,150,,,,,\r\n",
       {Row({"Invert", "Effect"}), Row({"Amplify", "Effect", "150"})}},
      {"LF only", "Invert,Effect,,,,,,\nAmplify,Effect,150,,,,,\n",
       {Row({"Invert", "Effect"}), Row({"Amplify", "Effect", "150"})}},
      {"four fields", "Delay,Effect,120,50\r\n", {Row({"Delay", "Effect", "120", "50"})}},
      {"nine fields", "Flanger,Effect,1,2,3,4,5,6,7\r\n", {Row({"Flanger", "Effect", "1", "2", "3", "4", "5", "6"})}},
      {"past the tenth comma", "A,B,1,2,3,4,5,6,7,8,9,10\r\n", {Row({"A", "B", "1", "2", "3", "4", "5", "6"})}},
      {"no final line end", "Invert,Effect,,,,,,\r\nDelay,Effect,120", {Row({"Invert", "Effect"}), Row({"Delay", "Effect", "120"})}},
      {"an empty line", "Invert,Effect\r\n\r\nDelay,Effect\r\n", {Row({"Invert", "Effect"}), Row({}), Row({"Delay", "Effect"})}},
      {"empty file", "", {}},
      {"Latin-1", "Hall\xe9,Effect\r\n", {Row({"Hall\xc3\xa9", "Effect"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Cells> rows;
    // Each row is copied into a vector so that it can be compared with what `Row` builds.
    for (const ScriptRow& r : ParseScript(c.bytes)) rows.emplace_back(r.begin(), r.end());
    EXPECT_EQ(rows, c.rows);
  }
}

TEST_F(ToolBox, SaveAndLoadGiveBackTheRowsCellForCell) {
  Document(100);
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("script"));
  const QString path = dir + QStringLiteral("/queue.snvs");
  std::vector<os::CommonDialogRequest> requests;
  // Every request is kept and answered with the same path, so saving and loading meet in one file
  // and the test can check what was asked.
  os::SetCommonDialogResponder([&](const os::CommonDialogRequest& r) {
    requests.push_back(r);
    os::CommonDialogResult res;
    res.ok = true;
    res.fileName = path;
    return res;
  });

  // An empty queue saves nothing and asks for no name.
  Box().cmdSave_Click();
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(QFile::exists(path));

  Add(Row({"Invert", "Effect"}));
  Add(Row({"Amplify", "Effect", "150"}));
  Box().cmdSave_Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, os::DialogKind::Save);
  EXPECT_EQ(requests[0].filter, QStringLiteral("Sonvia Scripts (*.snvs)|*.snvs"));
  EXPECT_EQ(requests[0].defaultExt, QStringLiteral("snvs"));
  EXPECT_TRUE(requests[0].overwritePrompt);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // All eight fields are written even when empty, which makes seven commas a line, and each line
  // ends in CR LF.
  EXPECT_EQ(f.readAll(), QByteArray("Invert,Effect,,,,,,\r\nAmplify,Effect,150,,,,,\r\n"));
  f.close();
  // While the window is open, the dialogs propose the name chosen last.
  Box().cmdSave_Click();
  EXPECT_EQ(requests.back().fileName, path);

  // Every row the toolbar can build, and rows as odd as a script may hold.
  const std::vector<Cells> queue = {
      Row({"Normalize", "Effect", "80", "False"}), Row({"Band Pass Filter", "Filter", "110.25", "100"}),
      Row({"Low Shelf Filter", "Filter", "541", "-10", "100"}), Row({"Flanger", "Effect", "20", "30", "10", "50", "5", "0"}),
      Row({}), Row({"Mystery", "Thing", "x y", "", "", "", "", "6"})};
  // Starts a new window, so the two rows saved above do not mix with the queue.
  ui::Unload<frmMultiOps>();
  for (const Cells& c : queue) Add(c);
  Box().cmdSave_Click();
  ui::Unload<frmMultiOps>();
  // A row is put in before loading to show that a script is added after the rows already there and
  // does not replace them.
  Add(Row({"Delay", "Effect", "120", "50", "10"}));
  Box().cmdLoad_Click();
  EXPECT_EQ(requests.back().kind, os::DialogKind::Open);
  std::vector<Cells> expected{Row({"Delay", "Effect", "120", "50", "10"})};
  expected.insert(expected.end(), queue.begin(), queue.end());
  EXPECT_EQ(Rows(), expected);
  // Nothing but the script is left in its folder.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("queue.snvs")});
}

TEST_F(ToolBox, ScriptsThatCannotBeReadOrWrittenAreToldAndChangeNothing) {
  Document(100);
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("bad"));
  // Returns the full path. The file is closed when `f` goes out of scope, so its bytes are on disk
  // before the tool box opens it.
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(dir + u'/' + Q(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  QByteArray manyLines;
  // The `<=` makes one line more than the limit allows.
  for (int i = 0; i <= kMaxScriptRows; ++i) manyLines += "Invert,Effect,,,,,,\r\n";
  // Bytes of every value but 0, with line ends among them, as a sound or program file has.
  QByteArray noNul;
  // The remainder lies between 0 and 254, so adding 1 gives bytes from 1 to 255 and never a NUL: i
  // = 0 gives 1, and i = 1 gives 15. The `i / 255` part shifts the sequence after each 255 bytes
  // so that it does not simply repeat.
  for (int i = 0; i < 40000; ++i) noNul += static_cast<char>(1 + (i * 7919 + i / 255) % 255);
  struct Case {
    const char* what;
    QString path;
    const char* message;  // nullptr: silent
  };
  // A path that cannot be opened as a file is passed over in silence; a file that opens but is no
  // script gets a message with the reason. The length 16 is given for the first binary case
  // because the literal holds NUL bytes, at which it would otherwise end. The large file is one
  // byte over the limit and has no line end, so size is refused apart from the number of lines.
  const Case cases[] = {
      {"missing", dir + QStringLiteral("/none.snvs"), nullptr},
      {"a folder", dir, nullptr},
      {"binary", write("junk.snvs", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16)), "is not a tool box script (it holds binary"},
      {"binary without NUL bytes", write("noise.snvs", noNul), "is not a tool box script (it holds binary"},
      {"other text", write("letter.snvs", "Dear reader,\r\nthis is no script.\r\n"),
       "is not a tool box script (none of its lines names an operation)"},
      {"one line too large", write("big.snvs", QByteArray(kMaxScriptBytes + 1, 'a')), "too large for a tool box script (at most 1 MB)"},
      {"too many lines", write("long.snvs", manyLines), "too many lines for a tool box script (at most 10000 lines)"},
  };
  CollectMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    os::SetCommonDialogResponder([&](const os::CommonDialogRequest&) {
      os::CommonDialogResult r;
      r.ok = true;
      r.fileName = c.path;
      return r;
    });
    // One row is queued first, so the check after the load shows that a refused script leaves the
    // list as it was.
    Add(Row({"Invert", "Effect"}));
    Box().cmdLoad_Click();
    EXPECT_EQ(Rows().size(), 1u);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].contains(Q(c.message))) << messages[0].toStdString();
    } else {
      EXPECT_TRUE(messages.empty());
    }
    ui::Unload<frmMultiOps>();
  }

  // A save that cannot be written says so; a cancelled dialog does nothing.
  messages.clear();
  // The path uses an ordinary file as if it were a folder, so nothing can be created under it.
  const QString blocked = write("plain", "x") + QStringLiteral("/queue.snvs");
  os::SetCommonDialogResponder([&](const os::CommonDialogRequest&) {
    os::CommonDialogResult r;
    r.ok = true;
    r.fileName = blocked;
    return r;
  });
  Add(Row({"Invert", "Effect"}));
  Box().cmdSave_Click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("could not be saved")));
  os::SetCommonDialogResponder([](const os::CommonDialogRequest&) { return os::CommonDialogResult{}; });
  Box().cmdSave_Click();
  Box().cmdLoad_Click();
  // Still the one message from the failed save; cancelling either dialog adds none and keeps the
  // queued row.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(Rows().size(), 1u);
}

// Rounding has to work on the written digits. As a double, 2.50000000000000001 is exactly 2.5 and
// would go to the even 2; its digits lie above the half, so the answer is 3.
TEST(ToolBoxNumbers, CellsRoundHalfToEvenOnTheirDigits) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Surrounding blanks, a leading plus and a point without digits on one side are accepted;
  // exponents, a comma and a lone sign are refused. 2147483648 still passes as a number although
  // it is one more than a 32-bit int holds, while 99999999999 is refused.
  const Case cases[] = {{"110.5", 110},     {"305.5", 306},   {"111.5", 112},     {"110.25", 110},
                        {"0.5", 0},         {"-2.5", -2},     {"-3.5", -4},       {"2.50000000000000001", 3},
                        {" 42 ", 42},       {"+7", 7},        {".5", 0},          {"7.", 7},
                        {"", std::nullopt}, {"abc", std::nullopt}, {"1,5", std::nullopt}, {"1e3", std::nullopt},
                        {"-", std::nullopt}, {"2147483648", 2147483648.0}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(CellNumber(Q(c.text)), c.value) << c.text;
  // Words and numbers both count as truth values: zero in any spelling is false, another number is
  // true. Empty text and other words give no value, which is how Apply can report such a cell.
  const std::pair<const char*, std::optional<bool>> truths[] = {
      {"True", true}, {"false", false}, {"0", false}, {"0.0", false}, {"-1", true}, {"", std::nullopt}, {"yes", std::nullopt}};
  for (const auto& [text, value] : truths) EXPECT_EQ(CellTruth(Q(text)), value) << text;
}

}  // namespace
}  // namespace effectsui
