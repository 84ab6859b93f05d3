// The main window's menu tree, status bar and named controls.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <vector>

#include "platform/os/MsgBox.h"
#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/common/TestDirs.h"
#include "tests/shell/frame_fixture.h"

namespace {

// Bits that can be joined with |, and kVisible is just the absence of them: a plain row is shown,
// enabled and unchecked. Rows are tested against the other three, since state & kVisible is 0
// whatever the state.
enum State : unsigned { kVisible = 0, kHidden = 1, kDisabled = 2, kChecked = 4 };

struct MenuRow {
  // A separator has an object name of its own here, mnuBar11 for one; it is the caption "-" that
  // the test goes by.
  const char* name;      // object name; "-" rows are separators
  const char* caption;   // "-" for a separator
  const char* shortcut;  // portable text, "" for none
  unsigned state;
};

// One menu with its items in the order shown. A submenu turns up twice: as a row of the menu it
// hangs in, which checks its entry, and as a definition of its own, which checks what is inside.
// So mnuNavigate is a row of mnuView and also a definition with five rows.
struct MenuDef {
  const char* name;
  const char* caption;
  std::vector<MenuRow> items;
};

// Every menu of the menu bar, in order, with its items in order.
const std::vector<MenuDef>& MenuTable() {
  static const std::vector<MenuDef> t = {
      {"mnuFile",
       "&File",
       {{"mnuNew", "&New", "F9", kVisible},
        {"mnuOpen", "&Open", "F8", kVisible},
        {"mnuSaveNoChange", "&Save", "", kVisible},
        {"mnuSave", "Save &as...", "F7", kVisible},
        {"mnuSaveSelected", "Save se&lected as...", "", kDisabled},
        {"mnuConvert", "Save (c&ustom)...", "", kVisible},
        {"mnuClose", "&Close file", "Ctrl+Q", kVisible},
        {"mnuFileInformation", "File Information", "F6", kHidden},
        {"mnuFavBar", "-", "", kHidden},
        {"mnuFavorites(0)", "", "", kHidden},
        {"mnuFavorites(1)", "", "", kHidden},
        {"mnuFavorites(2)", "", "", kHidden},
        {"mnuFavorites(3)", "", "", kHidden},
        {"mnuBar11", "-", "", kVisible},
        {"mnuExit", "E&xit", "", kVisible}}},
      {"mnuEdit",
       "&Edit",
       {{"mnuCut", "Cu&t", "Ctrl+X", kVisible},
        {"mnuCopy", "Co&py", "Ctrl+C", kVisible},
        {"mnuPaste", "&Paste", "Ctrl+V", kVisible},
        {"mnuDelete", "&Delete", "Del", kVisible},
        {"mnuPasteFromFile", "Paste from &file...", "", kVisible},
        {"mnuB6", "-", "", kHidden},
        {"mnuCopyToClipboard", "Copy to Windows clipboard", "", kHidden},
        {"mnuPasteFromClipboard", "Paste from Windows clipboard", "", kHidden},
        {"mnuB7", "-", "", kVisible},
        {"mnuMix", "&Mix", "Ctrl+P", kVisible},
        {"mnuMixFromFile", "Mix from file...", "Ctrl+M", kVisible},
        {"mnuB4", "-", "", kVisible},
        {"mnuUndo", "Undo", "Ctrl+Z", kVisible},
        {"mnuRedo", "&Redo", "Ctrl+Y", kVisible}}},
      {"mnuView",
       "&View",
       {{"mnuWaveForm", "&Wave Form View", "", kChecked},
        {"mnuSpectral", "&Spectral View", "", kVisible},
        {"mnuEditorToolbar", "&Editor Toolbar", "", kChecked},
        {"mnutbTools", "&Filter/Effects Tool Bar", "", kChecked},
        {"mnuProTools", "&Pro Tools", "", kChecked},
        {"mnuB3", "-", "", kVisible},
        {"mnuMarker", "&Markers...", "", kVisible},
        {"mnuInfo", "&Tag Info...", "F4", kVisible},
        {"mnuBar7", "-", "", kVisible},
        {"mnuToolBar", "Tool Bar", "", kVisible},
        {"mnuViewEqualizer", "&View Equalizer", "Ctrl+E", kChecked},
        {"mnuBar8", "-", "", kVisible},
        {"mnuNavigate", "&Navigate", "", kVisible},
        {"mnuBar9", "-", "", kVisible},
        {"mnuZoomIn", "Zoom &In", "Ctrl+I", kVisible},
        {"mnuZoomOut", "Zoom &Out", "Ctrl+O", kVisible},
        {"mnuZoom100", "Zoom &100%", "Ctrl+U", kVisible}}},
      {"mnuMarker",
       "&Markers...",
       {{"mnuMarkerList", "Marker List", "F3", kVisible}, {"mnuAddMarker", "Add Marker", "Shift+F3", kVisible}}},
      {"mnuToolBar",
       "Tool Bar",
       {{"mnuTBTop", "Top", "", kChecked}, {"mnuTBBottom", "Bottom", "", kVisible}}},
      {"mnuNavigate",
       "&Navigate",
       {{"mnuFirstSample", "Go to &First Sample", "Ctrl+F", kVisible},
        {"mnuLastSample", "Go to &Last Sample", "Ctrl+L", kVisible},
        {"mnuGotoSample", "Go to sample...", "Ctrl+N", kVisible},
        {"mnuSelect", "Select range...", "Ctrl+R", kVisible},
        {"mnuSelectAll", "Select &All", "Ctrl+A", kVisible}}},
      {"mnuPlayer",
       "&Player",
       {{"mnuPlay", "&Play", "", kVisible},
        {"mnuPausePlay", "P&ause Play", "", kVisible},
        {"mnuStopPlay", "&Stop Play", "", kVisible},
        {"mnuResumePlay", "&Resume Play", "", kVisible}}},
      {"mnuRecord",
       "&Recorder",
       {{"mnuStartRecord", "Start &Recording", "", kVisible}, {"mnuStopRecord", "&Stop Recording", "", kVisible}}},
      {"mnuOperations",
       "Effects (F&X)",
       {{"mnuAmplify", "Increase Amplitude 20% (&+)", "", kVisible},
        {"mnuDecreaseAmp", "Decrease Amplitude 20% (&-)", "", kVisible},
        {"mnuFadeIn", "Fade &In", "", kVisible},
        {"mnuFadeOut", "Fade &Out", "", kVisible},
        {"mnuNormalize", "&Normalize 90%", "", kVisible},
        {"mnuInvert", "Invert &Tracks", "", kVisible},
        {"mnuFlanger", "&Flanger", "", kVisible},
        {"mnuDelay", "&Delay", "", kVisible},
        {"mnuVibrato", "&Vibrato", "", kVisible},
        {"mnuStretch", "&Stretch 20%", "", kVisible},
        {"mnuShrink", "S&hrink 20%", "", kVisible}}},
      {"mnuFilters",
       "&Audio Filters",
       {{"mnuBandPass", "&Band Pass", "", kVisible},
        {"mnuLowPass", "&Low Pass", "", kVisible},
        {"mnuHighPass", "&High Pass", "", kVisible},
        {"mnuLowShelf", "Low &Shelf", "", kVisible},
        {"mnuHighShelf", "High Shel&f", "", kVisible}}},
      {"mnuTools",
       "&Tools",
       {{"mnuOpenWith", "&Open with...", "", kVisible},
        {"mnuPlayAndRecord", "&Play and Record", "", kVisible},
        {"mnuLoadPlayer", "&Load External Player", "", kVisible},
        {"mnuSetup", "Options", "F2", kVisible},
        {"mnuConvertSampleType", "Convert Sample &Type...", "Ctrl+S", kVisible},
        {"mnuResample", "&Resample", "", kHidden},
        {"mnuSaveBitmap", "Save Bitmap", "Ctrl+W", kVisible},
        {"mnuBurn", "&Burn", "Ctrl+B", kVisible},
        {"mnuToolbox", "Tool&box", "", kDisabled}}},
      {"mnuSound",
       "&Sound",
       {{"mnuLeft", "&Left Track", "", kChecked},
        {"mnuRight", "&Right Track", "", kChecked},
        {"mnuAGC", "&Automatic Gain Control", "Ctrl+G", kChecked},
        {"mnuPlaybackVol", "Master &Playback Mixer", "F11", kVisible},
        {"mnuRecordVol", "Master Record &Mixer", "F12", kVisible},
        {"mnuSoundDevices", "Sound &Devices", "", kVisible}}},
      {"mnHelp",
       "&Help",
       {{"mnuHelp", "General &Help", "F1", kVisible}, {"mnuB5", "-", "", kVisible}, {"mnuAbout", "&About", "", kVisible}}},
  };
  return t;
}

using FrameMenus = FrameTest;

// Ten captions against the thirteen definitions of the table, because the bar lists its own
// entries and the three submenus of View are not among them.
TEST_F(FrameMenus, MenuBarHoldsTheMenusInOrder) {
  QStringList captions;
  for (QAction* a : w->menuBar()->actions()) captions << a->text();
  EXPECT_EQ(captions, QStringList({"&File", "&Edit", "&View", "&Player", "&Recorder", "Effects (F&X)",
                                   "&Audio Filters", "&Tools", "&Sound", "&Help"}));
}

// Uses the design state, since start-up may change items according to the devices, the settings
// and the plug-ins it finds.
TEST_F(FrameDesign, EveryMenuHasItsItemsCaptionsShortcutsAndStates) {
  for (const MenuDef& m : MenuTable()) {
    SCOPED_TRACE(m.name);
    auto* menu = w->findChild<QMenu*>(QString::fromLatin1(m.name));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QString::fromLatin1(m.caption));
    const QList<QAction*> actions = menu->actions();
    // Must end the test on a difference, because the loop below indexes actions by the table's row
    // count.
    ASSERT_EQ(actions.size(), static_cast<int>(m.items.size()));
    for (size_t i = 0; i < m.items.size(); ++i) {
      const MenuRow& row = m.items[i];
      QAction* a = actions[static_cast<int>(i)];
      SCOPED_TRACE(row.name);
      EXPECT_EQ(a->objectName(), QString::fromLatin1(row.name));
      const bool separator = QString::fromLatin1(row.caption) == QLatin1String("-");
      EXPECT_EQ(a->isSeparator(), separator);
      if (!separator) {
        EXPECT_EQ(a->text(), QString::fromLatin1(row.caption));
      }
      // Portable text does not depend on the platform or the language, where native text could say
      // something else for Ctrl. An action without a shortcut gives an empty string, which matches
      // "" in the table.
      EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(row.shortcut));
      EXPECT_EQ(a->isVisible(), !(row.state & kHidden));
      // A hidden action reports itself disabled; its own enabled state shows once visible.
      if (!(row.state & kHidden)) {
        EXPECT_EQ(a->isEnabled(), !(row.state & kDisabled));
      }
      // An action that is not checkable reports false, so this also holds for plain commands. For
      // mnuSaveSelected the state is 2: it must be visible, not enabled and not checked.
      EXPECT_EQ(a->isChecked(), (row.state & kChecked) != 0);
    }
  }
}

// Compares the texts as they are stored, with the & of the access key, across all levels of the
// tree. Separators and items with an empty text, such as unused recent-file places, have no
// caption to compare and are passed over.
TEST_F(FrameMenus, NoTwoItemsShareACaption) {
  QStringList seen;
  std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions) {
      if (a->isSeparator() || a->text().isEmpty()) continue;
      EXPECT_FALSE(seen.contains(a->text())) << a->text().toStdString();
      seen << a->text();
      if (a->menu()) walk(a->menu()->actions());
    }
  };
  walk(w->menuBar()->actions());
}

// A checked item changes its check only through its handler: a click on the View switches
// toggles them once, and a click on the already checked "Top" leaves both checks alone.
TEST_F(FrameDesign, ClickingACheckedItemLetsItsHandlerDecide) {
  // trigger() flips a checkable action's own check before its handler runs. A handler that simply
  // flipped it again would bring it back to checked, and this first click would show no change.
  // The second click makes sure that the way back works as well.
  w->mnuEditorToolbar->trigger();
  EXPECT_FALSE(w->mnuEditorToolbar->isChecked());
  w->mnuEditorToolbar->trigger();
  EXPECT_TRUE(w->mnuEditorToolbar->isChecked());

  // Top is the one checked in the design state; were the click to flip it, the pair would be left
  // with neither checked.
  w->mnuTBTop->trigger();
  EXPECT_TRUE(w->mnuTBTop->isChecked());
  EXPECT_FALSE(w->mnuTBBottom->isChecked());

  // Items whose handler is still empty keep their check.
  w->mnuLeft->trigger();
  EXPECT_TRUE(w->mnuLeft->isChecked());
}

TEST_F(FrameDesign, StatusBarHasSevenPanelsWithTheirDesignTexts) {
  ASSERT_EQ(w->StatusBar1->PanelCount(), 7);
  const char* texts[] = {"Source file", "File Format", "Total Samples", "Start view",
                         "End view",    "Start select", "End select"};
  // Panels count from 1 and the text array from 0, so panel 7 is compared with texts[6], End
  // select.
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(w->StatusBar1->Panels(i)->text(), QString::fromLatin1(texts[i - 1]));
  EXPECT_EQ(w->StatusBar1->Panels(0), nullptr);
  EXPECT_EQ(w->StatusBar1->Panels(8), nullptr);
  // A panel shows its whole design text.
  for (int i = 1; i <= 7; ++i) {
    QLabel* p = w->StatusBar1->Panels(i);
    // contentsRect() leaves out the label's frame, so this is the room the text really has; a
    // panel narrower than its text would cut it off.
    EXPECT_GE(p->contentsRect().width(), p->fontMetrics().horizontalAdvance(p->text())) << i;
  }
}

// A number in brackets is part of the object name itself, and the numbering does not start at the
// same value for each group: Panel1 begins at 0, opVStype at 1.
TEST_F(FrameMenus, ControlsCarryTheirNames) {
  const char* names[] = {
      "picSource",        "txtSource",        "StatusBar1",        "TimerAmpBar",       "picEqualizer",
      "picVolume",        "AudioEditor1",     "ProgressBar1",      "imgFirst",          "imgLast",
      "AmpBar(0)",        "AmpBar(1)",        "CoolBar1",          "picMDI",            "GraphicEqualizer",
      "pnlEqualizer",     "Picture4",         "sldEqualizer",      "Label7",            "cmdApplyGraphic",
      "cmdSetZero",       "imgEqualizer",     "VScroll1",          "pnlVolume",         "cmdDevices",
      "imgHide",          "imgShow",          "Panel1(0)",         "Panel1(1)",         "pnlZoom",
      "Label3(0)",        "Label3(1)",        "Label3(2)",         "Label3(3)",         "Panel2",
      "cmbDevOutput",     "Panel3",           "cmbDevInput",       "Panel4(0)",         "cmbSrcOutput",
      "Panel4(1)",        "cmbSrcInput",      "sldrVolBalanceOut", "sldrVolBalanceInp", "Img(0)",
      "Img(1)",           "Img(2)",           "Img(3)",            "VolumeButtonOut",   "VolumeButtonInput",
      "chSelectOutput",   "chSelectInput",    "cmdMasterVol(0)",   "cmdMasterVol(1)",   "Picture3(0)",
      "Picture3(1)",      "cmdAdvancedOutput", "cmdAdvancedInput", "imgPlayVolumeUp",   "imgPlayVolumeDown",
      "imgRecordVolumeUp", "imgRecordVolumeDown", "Label5(0)",     "Label5(1)",         "lblVertical",
      "chVScaleGrid",     "txtZV",            "udZV",              "opVStype(1)",       "opVStype(2)",
      "opVStype(3)",      "Picture1",         "opVSOrien(1)",      "opVSOrien(2)",      "Picture2",
      "chHScaleGrid",     "opHStype(1)",      "opHStype(2)",       "imgBumpLeft",       "Label10",
      "imgBumpRight",     "Picture5",         "lstIndex",          "Label6(0)",         "Label6(1)",
      "Label4(0)",        "Label4(1)",        "Label4(2)",         "Label4(3)",         "txtSelStart",
      "txtSelEnd",        "txtZHstart",       "txtZHend",          "imgScaleUp",        "imgScaleDown",
      "chHScale",         "chVScale",         "chSelect",          "Command1",          "cmdBrowseForSource",
      "pnlTarget",        "pnlSource",        "txtTarget",         "Label2",            "picMisc",
      "Label8",           "lblSelectMenu",    "Panel6",            "Image1",            "lblSelectAll",
      "tbFileAndEdit",    "tbPlayAndRecord",  "tbSystem",          "tbAudioEdit",       "tbSound",
      "tbZoom",           "tbTools",          "tbProTools"};
  // Looks for a plain QObject because the names belong to controls of many classes, and goes on
  // after a missing one so that a single run lists them all.
  for (const char* n : names) EXPECT_NE(w->findChild<QObject*>(QString::fromLatin1(n)), nullptr) << n;
}

// Checks the design values that do not follow the size of the window. They are written in twips
// and go through ui::Px on the expected side, so no pixel counts are spelled out here.
TEST_F(FrameMenus, ControlsHaveTheirDesignPlacesAndStates) {
  struct Place {
    QWidget* w;
    int l, t, width, height;
  };
  const Place places[] = {
      {w->cmdDevices, 1050, 60, 1410, 195},
  };
  // The strips, boxes and the editor follow the window (the layout tests check them); their
  // other design values stay.
  EXPECT_EQ(w->VScroll1->geometry().topLeft(), QPoint(ui::Px(2550), ui::Px(15)));
  EXPECT_EQ(w->AudioEditor1->x(), ui::Px(15));
  EXPECT_EQ(w->ProgressBar1->x(), ui::Px(240));
  EXPECT_EQ(w->AmpBar[1]->height(), ui::Px(135));
  EXPECT_EQ(w->txtSource->pos(), QPoint(ui::Px(165), ui::Px(30)));
  EXPECT_EQ(w->pnlEqualizer->width(), ui::Px(975));
  for (QWidget* box : {static_cast<QWidget*>(w->pnlVolume), static_cast<QWidget*>(w->Panel1[0]),
                       static_cast<QWidget*>(w->Panel1[1]), static_cast<QWidget*>(w->pnlZoom)})
    EXPECT_EQ(box->geometry().left(), 0) << box->objectName().toStdString();
  EXPECT_EQ(w->Panel1[0]->height(), ui::Px(2205));
  EXPECT_EQ(w->pnlZoom->height(), ui::Px(3360));
  for (const Place& p : places) {
    SCOPED_TRACE(p.w->objectName().toStdString());
    EXPECT_EQ(p.w->geometry(), QRect(ui::Px(p.l), ui::Px(p.t), ui::Px(p.width), ui::Px(p.height)));
  }
  EXPECT_EQ(w->VScroll1->minimum(), 0);
  EXPECT_EQ(w->VScroll1->maximum(), 4000);
  EXPECT_EQ(w->VScroll1->singleStep(), 35);
  EXPECT_EQ(w->VScroll1->pageStep(), 100);
  // isHidden() asks about the control itself. isVisible() would be false as well for a control
  // that merely sits in a hidden parent.
  EXPECT_TRUE(w->ProgressBar1->isHidden());
  EXPECT_TRUE(w->imgShow->isHidden());
  EXPECT_TRUE(w->imgPlayVolumeDown->isHidden());
  EXPECT_TRUE(w->picMDI->isHidden());
  EXPECT_EQ(w->imgHide->toolTip(), QStringLiteral("Minimize"));
  EXPECT_EQ(w->imgEqualizer->toolTip(), QStringLiteral("Hide"));
  EXPECT_EQ(w->lstIndex->count(), 6);
  // Three groups with one choice in each. Radio buttons that share a parent exclude each other by
  // default, so for these three to be checked together their groups have to be kept apart.
  EXPECT_TRUE(w->opVStype[3]->isChecked());
  EXPECT_TRUE(w->opVSOrien[1]->isChecked());
  EXPECT_TRUE(w->opHStype[1]->isChecked());
}

// Start-up: the tool box waits for a source file, the vertical position box shows 100 and the
// bump list has its first value chosen.
TEST_F(FrameMenus, StartUpSetsTheToolBoxItemThePositionAndTheBumpValue) {
  EXPECT_FALSE(w->tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolBox"))->isEnabled());
  EXPECT_EQ(w->udZV->Value(), 100);
  // The number and the text box are two controls, so both are read: a value set without updating
  // the box would leave an old text on show.
  EXPECT_EQ(w->txtZV->text(), QStringLiteral("100"));
  // A list widget without a choice reports row -1, so 0 tells that the first of the six values is
  // chosen.
  EXPECT_EQ(w->lstIndex->currentRow(), 0);
}

// The edge controls follow the window: the cool bar on top, the status bar at the very
// bottom with the source strip above it, the side panel on the right in between.
TEST_F(FrameMenus, EdgeControlsFollowTheWindowSize) {
  w->resize(900, 640);
  // Lets the resize be handled before the geometry is read; otherwise the places could still be
  // the old ones.
  QApplication::processEvents();
  QWidget* client = w->centralWidget();
  EXPECT_EQ(w->CoolBar1->geometry().top(), 0);
  EXPECT_EQ(w->CoolBar1->width(), client->width());
  // QRect::bottom() is top + height - 1, the last row inside the rectangle. In an area 600 high
  // the status bar must end at row 599.
  EXPECT_EQ(w->StatusBar1->geometry().bottom(), client->height() - 1);
  // One less than the top of the status bar: the two touch without a gap or an overlap. With the
  // bar starting at row 580, the strip ends at 579.
  EXPECT_EQ(w->picSource->geometry().bottom(), w->StatusBar1->geometry().top() - 1);
  EXPECT_EQ(w->picVolume->geometry().right(), client->width() - 1);
  EXPECT_EQ(w->picVolume->geometry().top(), w->CoolBar1->geometry().bottom() + 1);
  EXPECT_EQ(w->picVolume->geometry().bottom(), w->picSource->geometry().top() - 1);
}

// The tool box needs an existing source file; without one it says so and changes nothing.
TEST_F(FrameMenus, ToolboxChecksTheSourceFile) {
  // A null message marks the case in which the tool box is expected to open.
  struct Case {
    QString source;
    const char* message;
  };
  const QString existing = QString::fromStdString(sonvia::test::MakeTempDir("tb")) + QStringLiteral("/a.wav");
  {
    // The block closes the file before the cases run, so that the bytes are written and no handle
    // is left open. Four bytes are enough, as the command opens the tool box without asking for a
    // complete wave file.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  }
  // The path with .gone added is not created, which tells a missing file from an empty box: the
  // two have different messages.
  const Case cases[] = {{QString(), "Please load a source file."},
                        {existing + QStringLiteral(".gone"), "The source file is invalid."},
                        {existing, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    std::vector<os::MsgBoxCall> calls;
    // Answers OK in the user's place and records the call. It refers to calls, a local of this
    // round, and must be removed before the round ends.
    os::SetMsgBoxResponder([&](const os::MsgBoxCall& call) {
      calls.push_back(call);
      return os::vbOK;
    });
    // The tool box, when it opens, is left by its close box.
    QStringList shown;
    ui::SetModalResponder([&](QWidget* f) {
      // The name is noted before the close, since closing may destroy the window.
      shown << f->objectName();
      f->close();
    });
    w->txtSource->setText(c.source);
    // Cleared after the source is set and right before the click, so that a change made by the
    // text box does not count against the command.
    bModified = false;
    w->mnuToolbox_Click();
    // Both responders go before the checks: a failing ASSERT leaves the test at once and would
    // keep them installed with references to locals that are gone.
    os::SetMsgBoxResponder({});
    ui::SetModalResponder({});
    if (c.message) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].prompt, QString::fromLatin1(c.message));
      EXPECT_EQ(calls[0].style, os::vbOKOnly);
      EXPECT_TRUE(shown.isEmpty());
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_EQ(shown, QStringList{QStringLiteral("frmMultiOps")});
    }
    // The tool box did not apply anything.
    EXPECT_FALSE(bModified);
  }
}

}  // namespace
