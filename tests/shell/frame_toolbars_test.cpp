// The toolbars, the cool bar's bands and the switch between small and large images.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <vector>

#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/shell/frame_fixture.h"

namespace {

// Checks the main window's eight toolbars against a table of expected buttons, then how the cool
// bar arranges them as images, window size and View commands change. A test takes the window w
// from its fixture, drives it by triggering actions, sending events or calling SetToolBars, and
// reads the result back from the bands and widgets. The image-size tests set the globals
// bLargeIcons and bAddBar before sizing the window, because SetToolBars works from those flags
// together with the window's current size. Band widths are in twips, while widget positions and
// sizes are in pixels, so the latter are compared through ui::Px.
struct ButtonRow {
  const char* key;  // "-" for a separator
  // QAction falls back to its text when it has no tool tip, so an empty string here also requires
  // that the button carries no text.
  const char* toolTip;
};

struct ToolBarDef {
  // A pointer to member lets the static table name a toolbar before any window exists; the test
  // binds it to the current window with w->*d.bar.
  KeyedToolBar* frmMain::*bar;
  const char* name;
  std::vector<ButtonRow> buttons;
};

// The table is built once, on the first call, and the returned reference stays valid for the rest
// of the run. Separators have rows of their own because they take up a position in the toolbar's
// numbering.
const std::vector<ToolBarDef>& ToolBarTable() {
  static const std::vector<ToolBarDef> t = {
      {&frmMain::tbFileAndEdit,
       "tbFileAndEdit",
       {{"New", "Create a new, empty audio file"},
        {"Open", "Open an existing audio file"},
        {"Save", "Save as..."},
        {"Close", "Close open file without saving"},
        {"-", ""},
        {"Setup", "Program Properties/Setup Options"},
        {"-", ""},
        {"Cut", "Cut"},
        {"Copy", "Copy"},
        {"Paste", "Paste"},
        {"-", ""},
        {"Undo", "Undo"},
        {"Re-Do", "Redo"}}},
      {&frmMain::tbPlayAndRecord,
       "tbPlayAndRecord",
       {{"Play", "Play audio"},
        {"PausePlay", "Pause playing audio"},
        {"StopPlay", "Stop playing audio"},
        {"ResumePlay", ""},
        {"-", ""},
        {"Record", "Start Recording"},
        {"StopRecord", "Stop Recording"}}},
      {&frmMain::tbSystem, "tbSystem", {{"Help", ""}, {"Exit", ""}}},
      {&frmMain::tbAudioEdit,
       "tbAudioEdit",
       {{"PasteFromFile", "paste from file"},
        {"PasteFromClipboard", "Paste from clipboard"},
        {"MixFromFile", "Mix from file"},
        {"Mix", "Mix from clipboard"},
        {"Tools", "Tools"},
        {"RemoveSilence", "Remove silence from the selection"},
        {"MakeSilent", "Make the selection silent"}}},
      {&frmMain::tbSound,
       "tbSound",
       {{"Left", "Left"}, {"Right", "Right"}, {"AGC", "Automatic ain Control"}, {"Equalizer", "Show or Hide Equalizer"}}},
      {&frmMain::tbZoom,
       "tbZoom",
       {{"ZoomIn", "Zoom In"}, {"ZoomOut", "Zoom Out"}, {"Zoom100", "Zoom 100%"}, {"-", ""}, {"Camera", "Save Waveform Image"}}},
      {&frmMain::tbTools,
       "tbTools",
       {{"Invert", "Invert tracks in selection"},
        {"Silence", "Make the selection silent"},
        {"Volume", "Increase or decrease volume of selection"},
        {"FadeIn", "Fade in selection"},
        {"FadeOut", "Fade out selection"},
        {"Normalize", "Normalize the selection"},
        {"Flanger", "Apply flanger filter to selection"},
        {"Vibrato", "Apply vibrato filter to the selection"},
        {"Delay", "Apply delay filter to the selection"},
        {"Notch", "Apply notch filter to the selection"},
        {"BandPass", "Apply band pass filter to the selection"},
        {"HiPass", "Apply a Hi Pass filter to the selection"},
        {"LowPass", "Apply a Low Pass filter to the selection"},
        {"LowShelf", "Apply a low shelf filter to selection"},
        {"HighShelf", "Apply a high shelf filter to selection"},
        {"FastFourier", "Apply fast fourier transfer filter to the selection"},
        {"InsSilence", "Insert silence at the cursor"}}},
      {&frmMain::tbProTools,
       "tbProTools",
       {{"Amplify", "Amplifier"},
        {"AudioEnvelope", "Audio Envelope"},
        {"Chorus", "Chorus"},
        {"AddNoise", "Add Noise"},
        {"Pitch", "Pitch"},
        {"Trim", "Trim"},
        {"Reverse", "Reverse"},
        {"Resample", "Resample"}}},
  };
  return t;
}

using FrameToolBars = FrameTest;

// Walks table and toolbar in step, so a button that is missing, added or moved shows up as a
// mismatch at its position.
TEST_F(FrameDesign, EveryToolbarHasItsButtonsKeysAndToolTipsInOrder) {
  for (const ToolBarDef& d : ToolBarTable()) {
    SCOPED_TRACE(d.name);
    KeyedToolBar* tb = w->*d.bar;
    EXPECT_EQ(tb->objectName(), QString::fromLatin1(d.name));
    // This has to be an ASSERT: the loop below indexes d.buttons by the toolbar's own count, and a
    // longer toolbar would read past the end of the vector.
    ASSERT_EQ(tb->ButtonCount(), static_cast<int>(d.buttons.size()));
    for (int i = 1; i <= tb->ButtonCount(); ++i) {
      // Buttons() counts from 1 and the vector from 0, so button 1 is compared with row 0.
      const ButtonRow& row = d.buttons[i - 1];
      QAction* b = tb->Buttons(i);
      // A separator has no key, tip or icon to compare; being a separator in the right place is
      // all that is asked of it.
      if (QString::fromLatin1(row.key) == QLatin1String("-")) {
        EXPECT_TRUE(b->isSeparator()) << i;
        continue;
      }
      EXPECT_EQ(KeyedToolBar::Key(b), QString::fromLatin1(row.key)) << i;
      EXPECT_EQ(b->toolTip(), QString::fromLatin1(row.toolTip)) << row.key;
      // Lookup by key must give the same action as lookup by position. If two buttons in one
      // toolbar shared a key, at least one of them would fail here.
      EXPECT_EQ(tb->Buttons(QString::fromLatin1(row.key)), b);
      EXPECT_FALSE(b->icon().isNull()) << row.key;
    }
  }
}

TEST_F(FrameDesign, ButtonsHaveTheirDesignStyles) {
  // Transport buttons wait for the transport to enable them.
  for (const char* k : {"Play", "PausePlay", "StopPlay", "ResumePlay", "Record", "StopRecord"})
    EXPECT_FALSE(w->tbPlayAndRecord->Buttons(QString::fromLatin1(k))->isEnabled()) << k;
  // The sound toolbar's four are check buttons, "Equalizer" pressed.
  for (const char* k : {"Left", "Right", "AGC", "Equalizer"})
    EXPECT_TRUE(w->tbSound->Buttons(QString::fromLatin1(k))->isCheckable()) << k;
  EXPECT_FALSE(w->tbSound->Buttons(QStringLiteral("Left"))->isChecked());
  EXPECT_TRUE(w->tbSound->Buttons(QStringLiteral("Equalizer"))->isChecked());
  // The button is hidden but still part of the toolbar: it holds position 2 in the table and
  // counts in ButtonCount().
  EXPECT_FALSE(w->tbTools->Buttons(QStringLiteral("Silence"))->isVisible());
  EXPECT_FALSE(w->tbFileAndEdit->Buttons(QStringLiteral("Save"))->isCheckable());
  EXPECT_EQ(w->tbFileAndEdit->Buttons(QStringLiteral("Missing")), nullptr);
  // The toolbar has 13 entries, ten buttons and three separators, so 14 is the first number past
  // the end. Like an unknown key, it gives null.
  EXPECT_EQ(w->tbFileAndEdit->Buttons(14), nullptr);
}

TEST_F(FrameToolBars, ToolsDropDownHoldsItsItemsInOrder) {
  QMenu* menu = w->tbAudioEdit->ButtonMenus(QStringLiteral("Tools"));
  ASSERT_NE(menu, nullptr);
  const std::pair<const char*, const char*> items[] = {
      {"Open with...", "ToolOpenWith"},        {"Play and Record", "ToolPlayAndRecord"}, {"Load External Player", "Player"},
      {"Options", "ToolsSetup"},               {"Convert Sample Type...", "ToolsConvert"}, {"Tool Box", "ToolBox"},
      {"Burn", "Burn"}};
  // Guards the loop below, which indexes the menu's actions up to 6.
  ASSERT_EQ(menu->actions().size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(menu->actions()[i]->text(), QString::fromLatin1(items[i].first));
    EXPECT_EQ(KeyedToolBar::Key(menu->actions()[i]), QString::fromLatin1(items[i].second));
  }
  // The burner is built in: its entry shows whatever the burner setting says.
  EXPECT_TRUE(w->tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QStringLiteral("Burn"))->isVisible());
  QToolButton* b = w->tbAudioEdit->ButtonWidget(QStringLiteral("Tools"));
  ASSERT_NE(b, nullptr);
  // With InstantPopup a press anywhere on the button opens the menu, which the click test below
  // depends on.
  EXPECT_EQ(b->popupMode(), QToolButton::InstantPopup);
}

// A click on the Tools button itself, away from its arrow, opens its list, also after the
// toolbars changed their image size.
TEST_F(FrameToolBars, ClickOnTheToolsButtonItselfOpensItsList) {
  QMenu* menu = w->tbAudioEdit->ButtonMenus(QStringLiteral("Tools"));
  ASSERT_NE(menu, nullptr);
  // Goes to large and back again, so the list is tried after a change of the setting in either
  // direction.
  for (const bool large : {false, true, false}) {
    SCOPED_TRACE(large ? "large images" : "small images");
    bLargeIcons = large;
    w->SetToolBars();
    // Lets pending layout finish, so that the button has its final place and size before the click
    // is aimed at it.
    QApplication::processEvents();
    // The button is asked for again in each pass, so the test doesn't rely on the same widget
    // surviving SetToolBars.
    QToolButton* b = w->tbAudioEdit->ButtonWidget(QStringLiteral("Tools"));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible());
    bool shown = false;
    // The connection must exist before the click, because the menu opens inside the mouse press.
    // Showing a tool button's menu blocks until it closes; the zero timer fires in that inner
    // event loop and closes it. Without the timer mouseClick would not return.
    QMetaObject::Connection c = QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
      shown = true;
      QTimer::singleShot(0, menu, [menu] { menu->close(); });
    });
    // Four pixels from the left edge at half height is on the button's face, clear of the arrow at
    // the right.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
    // The lambda holds a reference to shown, which ends with this pass, so the connection must not
    // outlive it.
    QObject::disconnect(c);
    EXPECT_TRUE(shown);
  }
}

TEST_F(FrameDesign, ClicksReachTheirToolbarsHandlersWithTheButton) {
  QAction* seen = nullptr;
  QObject::connect(w->tbTools, &KeyedToolBar::ButtonClick, [&](QAction* b) { seen = b; });
  w->tbTools->Buttons(QStringLiteral("Flanger"))->trigger();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(KeyedToolBar::Key(seen), QStringLiteral("Flanger"));

  QAction* item = nullptr;
  QObject::connect(w->tbAudioEdit, &KeyedToolBar::ButtonMenuClick, [&](QAction* a) { item = a; });
  w->tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolsSetup"))->trigger();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(KeyedToolBar::Key(item), QStringLiteral("ToolsSetup"));

  // A check button toggles before its handler runs.
  bool pressed = true;
  // The button starts pressed, so trigger() should release it. Because the flag starts as true,
  // the check below fails both when the handler never runs and when it runs before the toggle.
  QObject::connect(w->tbSound, &KeyedToolBar::ButtonClick, [&](QAction* b) { pressed = b->isChecked(); });
  w->tbSound->Buttons(QStringLiteral("Equalizer"))->trigger();
  EXPECT_FALSE(pressed);
}

TEST_F(FrameToolBars, CoolBarHoldsEightBandsInOrder) {
  ASSERT_EQ(w->CoolBar1->BandCount(), 8);
  // Band 5 holds the panel picMisc instead of a toolbar; the sound toolbar sits inside that panel
  // and has no band of its own.
  QWidget* const children[] = {w->tbFileAndEdit, w->tbPlayAndRecord, w->tbSystem, w->tbAudioEdit,
                               w->picMisc,       w->tbZoom,          w->tbTools,  w->tbProTools};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(w->CoolBar1->Bands(i).Child(), children[i - 1]) << i;
  EXPECT_EQ(w->tbSound->parentWidget(), w->picMisc);
  // Rows start at bands 4 and 7.
  EXPECT_EQ(w->CoolBar1->Bands(1).Row() + 1, 1);
  // Row() counts from 0, hence the + 1. Checking the first and last band of a row is enough to fix
  // where it begins and ends.
  EXPECT_EQ(w->CoolBar1->Bands(3).Row() + 1, 1);
  EXPECT_EQ(w->CoolBar1->Bands(4).Row() + 1, 2);
  EXPECT_EQ(w->CoolBar1->Bands(6).Row() + 1, 2);
  EXPECT_EQ(w->CoolBar1->Bands(7).Row() + 1, 3);
  EXPECT_EQ(w->CoolBar1->Bands(8).Row() + 1, 3);
}

// Start-up gives every band its start width.
TEST_F(FrameToolBars, BandWidthsAtStart) {
  // These are twips and are compared exactly. At 15 twips to a pixel, 798 is 53.2 pixels, so a
  // width rounded to whole pixels and converted back would not match.
  const double start[] = {3930, 2280, 798, 2700, 3555, 1500, 5955, 2760};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(w->CoolBar1->Bands(i).Width(), start[i - 1]) << i;
    EXPECT_EQ(w->CoolBar1->Bands(i).MinWidth(), start[i - 1]) << i;
  }
  EXPECT_FALSE(w->mnuFileInformation->isVisible());
}

TEST_F(FrameToolBars, ToolbarHeightsCountSmallAndLargeImages) {
  EXPECT_EQ(w->tbFileAndEdit->iconSize(), QSize(16, 16));
  // Small images take 16 * 15 = 240 twips, leaving 100 for the button's border within 340. Large
  // ones need 32 * 15 = 480 for the image alone, so 340 separates the two cases.
  EXPECT_LE(w->tbFileAndEdit->HeightTwips(), 340);
  w->tbFileAndEdit->SetImageList(&w->ilFileAndEdit32);
  EXPECT_EQ(w->tbFileAndEdit->iconSize(), QSize(32, 32));
  EXPECT_GT(w->tbFileAndEdit->HeightTwips(), 340);
}

// The window's size against the caps of the maximised window decides the image size.
class FrameSetToolBars : public FrameTest {
 protected:
  // A window this many pixels wide is wider than the width cap.
  int WidePx() const {
    const QRect avail = w->screen()->availableGeometry();
    // The cap is 11805 twips (787 pixels) or the screen's available width if that is less; the
    // extra 20 pixels put the window past it. On a screen 1920 pixels wide this gives 807, on one
    // 640 wide it gives 660.
    return std::min(ui::Px(11805), avail.width()) + 20;
  }
  int TallPx() const {
    const QRect avail = w->screen()->availableGeometry();
    // Same reckoning for the height: 9000 twips are 600 pixels, so a screen with more room than
    // that gives 620.
    return std::min(ui::Px(9000), avail.height()) + 20;
  }
  // Set bLargeIcons and bAddBar before calling this. The events are processed first so that the
  // window has handled its new size by the time SetToolBars runs.
  void SizeAndSet(int width, int height) {
    w->resize(width, height);
    QApplication::processEvents();
    w->SetToolBars();
  }
  // Gives one image height per toolbar, so a single comparison with eight equal values shows that
  // no toolbar was left behind.
  std::vector<int> IconSizes() const {
    std::vector<int> s;
    for (KeyedToolBar* tb : {w->tbFileAndEdit, w->tbPlayAndRecord, w->tbSystem, w->tbAudioEdit, w->tbSound,
                             w->tbZoom, w->tbTools, w->tbProTools})
      s.push_back(tb->iconSize().height());
    return s;
  }
};

TEST_F(FrameSetToolBars, NarrowWindowKeepsSmallImages) {
  bLargeIcons = true;
  bAddBar = true;
  SizeAndSet(ui::Px(9600), ui::Px(7080));
  EXPECT_EQ(IconSizes(), std::vector<int>(8, 16));
  // The state is 1 with small images and 0 once the large ones are in use, as the wide-window test
  // shows.
  EXPECT_EQ(w->lToolbarState, 1);
  EXPECT_FALSE(w->CoolBar1->Bands(8).NewRow());
}

// F5 lays the window out again: a changed image choice takes effect without a resize.
TEST_F(FrameSetToolBars, F5LaysTheWindowOutAgain) {
  bLargeIcons = false;
  SizeAndSet(WidePx(), ui::Px(7080));
  ASSERT_EQ(IconSizes(), std::vector<int>(8, 16));
  bLargeIcons = true;
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  // The key goes to the editor, not the window, so this also checks that F5 works while the editor
  // has the focus. sendEvent delivers at once and leaves ownership with the caller, so the event
  // can live on the stack.
  QApplication::sendEvent(w->AudioEditor1, &f5);
  EXPECT_EQ(IconSizes(), std::vector<int>(8, 32));
}

TEST_F(FrameSetToolBars, WideWindowWithLargeIconsSwitchesEveryToolbar) {
  bLargeIcons = true;
  bAddBar = false;
  SizeAndSet(WidePx(), ui::Px(7080));
  EXPECT_EQ(IconSizes(), std::vector<int>(8, 32));
  EXPECT_EQ(w->lToolbarState, 0);
  struct Band {
    double width, minWidth;
  };
  // Width and minimum are separate settings: band 2 grows to 3840 but may still shrink to 2280,
  // and bands 7 and 8 have no minimum at all.
  const Band large[] = {{6315, 6315}, {3840, 2280}, {1455, 1455}, {4340, 4340},
                        {4890, 3550}, {2685, 2685}, {9350, 0},    {6105, 0}};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(w->CoolBar1->Bands(i).Width(), large[i - 1].width) << i;
    EXPECT_EQ(w->CoolBar1->Bands(i).MinWidth(), large[i - 1].minWidth) << i;
    // The minimum height doubles with the images, from 310 to 620.
    EXPECT_EQ(w->CoolBar1->Bands(i).MinHeight(), 620) << i;
  }
  // The labels beside the sound toolbar move right of its wider strip.
  EXPECT_EQ(w->tbSound->width(), ui::Px(2440));
  EXPECT_EQ(w->Label8->x(), ui::Px(2470));
  // From Label8 on, each position builds on the real width of the widget before it, so the
  // expected values are computed from the widgets rather than fixed.
  EXPECT_EQ(w->lblSelectMenu->x(), w->Label8->x() + w->Label8->width() + ui::Px(60));
  EXPECT_EQ(w->Panel6->x(), w->lblSelectMenu->x() + w->lblSelectMenu->width() + ui::Px(30));
  EXPECT_FALSE(w->CoolBar1->Bands(8).NewRow());

  // Narrow again: every toolbar returns to its small images and small widths.
  SizeAndSet(ui::Px(9600), ui::Px(7080));
  EXPECT_EQ(IconSizes(), std::vector<int>(8, 16));
  // These are not the start-up widths. Band 4, for example, starts at 2700 but returns from large
  // images at 2600, and band 7 goes from 5955 to 5655.
  const Band small[] = {{3930, 3930}, {2280, 2280}, {795, 795},   {2600, 2600},
                        {3555, 3550}, {1500, 1500}, {5655, 5655}, {2685, 2685}};
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(w->CoolBar1->Bands(i).Width(), small[i - 1].width) << i;
    EXPECT_EQ(w->CoolBar1->Bands(i).MinWidth(), small[i - 1].minWidth) << i;
    EXPECT_EQ(w->CoolBar1->Bands(i).MinHeight(), 310) << i;
  }
  // With small images the labels go back to fixed positions, which do not depend on each other's
  // widths.
  EXPECT_EQ(w->Label8->x(), ui::Px(1395));
  EXPECT_EQ(w->lblSelectMenu->x(), ui::Px(1485));
  EXPECT_EQ(w->Panel6->x(), ui::Px(2145));
  EXPECT_EQ(w->tbSound->width(), ui::Px(1440));
}

TEST_F(FrameSetToolBars, AddedRowTakesBandEightOnATallWideWindow) {
  bLargeIcons = true;
  bAddBar = true;
  SizeAndSet(WidePx(), TallPx());
  EXPECT_TRUE(w->CoolBar1->Bands(8).NewRow());
  // With band 8 on a new row, band 7 has a minimum of 9350; when the two share a row that minimum
  // is 0.
  EXPECT_EQ(w->CoolBar1->Bands(7).MinWidth(), 9350);
  // Lower than the height cap: band 8 goes back to its row.
  SizeAndSet(WidePx(), ui::Px(7080));
  EXPECT_FALSE(w->CoolBar1->Bands(8).NewRow());
  // Height only decides the extra row. The window is still wide enough, so the large images stay.
  EXPECT_EQ(IconSizes(), std::vector<int>(8, 32));
}

TEST_F(FrameSetToolBars, WideWindowWithoutLargeIconsWidensOnlyTheLeadBand) {
  bLargeIcons = false;
  SizeAndSet(WidePx(), ui::Px(7080));
  EXPECT_EQ(IconSizes(), std::vector<int>(8, 16));
  EXPECT_EQ(w->CoolBar1->Bands(1).Width(), 6315);
  EXPECT_EQ(w->CoolBar1->Bands(1).MinWidth(), 6315);
  EXPECT_EQ(w->CoolBar1->Bands(2).Width(), 2280);
  // Band 7 keeps its start-up width of 5955 rather than the 5655 set on the way back from large
  // images, so this case touches band 1 and leaves the others alone.
  EXPECT_EQ(w->CoolBar1->Bands(7).Width(), 5955);
}

// With large images the cool bar needs more height; the side panel follows it down.
TEST_F(FrameSetToolBars, LargeImagesMakeTheCoolBarTaller) {
  // bLargeIcons has to be off on entry, as the height taken next is the one for small images.
  SizeAndSet(WidePx(), ui::Px(7080));
  const int smallHeight = w->CoolBar1->height();
  bLargeIcons = true;
  w->SetToolBars();
  QApplication::processEvents();
  EXPECT_GT(w->CoolBar1->height(), smallHeight);
  // QRect::bottom() is the last row inside the rectangle, so + 1 is the first pixel below the cool
  // bar.
  EXPECT_EQ(w->picVolume->y(), w->CoolBar1->geometry().bottom() + 1);
}

using FrameViewCommands = FrameTest;

TEST_F(FrameViewCommands, FilterToolbarHidesBandsFiveAndSevenAndWidensTheZoomBand) {
  w->mnutbTools->trigger();
  EXPECT_FALSE(w->mnutbTools->isChecked());
  // isHidden() reports the toolbar's own state, whereas isVisible() would also be false if a
  // parent were hidden.
  EXPECT_TRUE(w->tbTools->isHidden());
  EXPECT_FALSE(w->CoolBar1->Bands(7).Visible());
  EXPECT_FALSE(w->CoolBar1->Bands(5).Visible());
  EXPECT_FALSE(w->picMisc->isVisible());
  EXPECT_EQ(w->CoolBar1->Bands(6).Width(), 4000);

  w->mnutbTools->trigger();
  EXPECT_TRUE(w->mnutbTools->isChecked());
  EXPECT_FALSE(w->tbTools->isHidden());
  EXPECT_TRUE(w->CoolBar1->Bands(7).Visible());
  EXPECT_TRUE(w->CoolBar1->Bands(5).Visible());
  // Showing the filter toolbar again does not undo the widening: band 6 stays at 4000 instead of
  // returning to 1500.
  EXPECT_EQ(w->CoolBar1->Bands(6).Width(), 4000);
}

TEST_F(FrameViewCommands, EditorAndProToolbarsFollowTheirItems) {
  w->mnuEditorToolbar->trigger();
  EXPECT_FALSE(w->mnuEditorToolbar->isChecked());
  EXPECT_TRUE(w->tbAudioEdit->isHidden());
  EXPECT_FALSE(w->CoolBar1->Bands(4).Visible());
  w->mnuProTools->trigger();
  EXPECT_FALSE(w->mnuProTools->isChecked());
  EXPECT_TRUE(w->tbProTools->isHidden());
  EXPECT_FALSE(w->CoolBar1->Bands(8).Visible());
  // Only two rows remain: bands 1-3 and 5-7 (band 7 starts its own row).
  EXPECT_EQ(w->CoolBar1->Bands(5).Row() + 1, 2);
  // Only the pro toolbar is brought back; the editor toolbar stays hidden, as the two items work
  // independently.
  w->mnuProTools->trigger();
  EXPECT_TRUE(w->CoolBar1->Bands(8).Visible());
  EXPECT_FALSE(w->tbProTools->isHidden());
}

TEST_F(FrameViewCommands, CoolBarMovesBetweenTopAndBottom) {
  w->resize(ui::Px(9600), ui::Px(7080));
  QApplication::processEvents();
  w->mnuTBBottom->trigger();
  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignBottom);
  EXPECT_FALSE(w->mnuTBTop->isChecked());
  EXPECT_TRUE(w->mnuTBBottom->isChecked());
  // The geometry is read without processing events in between, so the command must have moved the
  // widgets before trigger() returns.
  EXPECT_EQ(w->picSource->y(), 0);
  EXPECT_EQ(w->CoolBar1->geometry().bottom(), w->StatusBar1->y() - 1);
  // picSource now starts at 0, so its height is also the first row below it, where the side panel
  // belongs.
  EXPECT_EQ(w->picVolume->y(), w->picSource->height());

  // Bottom again changes nothing.
  const QRect before = w->CoolBar1->geometry();
  w->mnuTBBottom->trigger();
  EXPECT_EQ(w->CoolBar1->geometry(), before);
  // Triggering a checkable action normally flips its check, so choosing the current side again
  // must still leave the item checked.
  EXPECT_TRUE(w->mnuTBBottom->isChecked());

  w->mnuTBTop->trigger();
  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignTop);
  EXPECT_TRUE(w->mnuTBTop->isChecked());
  EXPECT_FALSE(w->mnuTBBottom->isChecked());
  EXPECT_EQ(w->CoolBar1->y(), 0);
  // The mirror of the bottom layout: the cool bar is at the top edge and picSource ends on the row
  // just above the status bar.
  EXPECT_EQ(w->picSource->geometry().bottom(), w->StatusBar1->y() - 1);
}

}  // namespace
