// The menu pictures and the image lists behind them and behind the toolbars.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "shell/frmMain.h"
#include "tests/shell/frame_fixture.h"

namespace {

// The expected keys in list order. This table counts from 0 and the image list from 1, so Player
// is at place 0 here and position 1 there, and Hat at 66 and 67. A key put in the middle moves the
// positions of those behind it, and the order test then fails.
const char* const kMenuKeys[] = {
    "Player",     "Burn",       "SelectNumber", "Camera",       "Music",       "Resample",      "Toolbox",
    "FileInfo",   "SineWave",   "SelectLast32", "SelectFirst32", "SelectRange32", "SelectAll32", "Last32",
    "First32",    "SaveSelection", "SaveCustom", "SaveAs",      "Volume1",     "Volume2",       "Volume3",
    "Zoom100",    "ZoomOut",    "ZoomIn",       "SelectNone",   "SelectAll",   "Equalizer",     "Help",
    "OpenWith",   "HighShelf",  "LowShelf",     "HighPass",     "LowPass",     "BandPass",      "Vibrato",
    "Delay",      "Flanger",    "Invert",       "Normalize",    "FadeOut",     "FadeIn",        "Minus20",
    "Plus20",     "PlayAndRecord", "Record",    "Stop",         "Pause",       "Play",          "Tag",
    "Marker",     "New",        "Open",         "Save",         "Close",       "Exit",          "Convert",
    "Properties", "Resume",     "Redo",         "Undo",         "Paste",       "Copy",          "Delete",
    "Cut",        "Mix",        "toolbar",      "Hat"};

// Ties an item's object name to the caption it shows and to the key of its picture in ilsIcons.
// Two rows may share a key, as mnuStretch and mnuAmplify share Plus20.
struct IconRow {
  const char* item;
  const char* caption;
  const char* key;
};

// The items that carry a picture, with the picture's key.
const IconRow kIconTable[] = {
    {"mnuBurn", "&Burn", "Burn"},
    {"mnuGotoSample", "Go to sample...", "SelectNumber"},
    {"mnuSaveBitmap", "Save Bitmap", "Camera"},
    {"mnuAbout", "&About", "Hat"},
    {"mnuResample", "&Resample", "Resample"},
    {"mnuToolbox", "Tool&box", "Toolbox"},
    {"mnuFileInformation", "File Information", "FileInfo"},
    {"mnuNavigate", "&Navigate", "SineWave"},
    {"mnuSelectAll", "Select &All", "SelectAll32"},
    {"mnuSelect", "Select range...", "SelectRange32"},
    {"mnuLastSample", "Go to &Last Sample", "SelectLast32"},
    {"mnuFirstSample", "Go to &First Sample", "SelectFirst32"},
    {"mnuSoundDevices", "Sound &Devices", "Volume3"},
    {"mnuRecordVol", "Master Record &Mixer", "Volume2"},
    {"mnuPlaybackVol", "Master &Playback Mixer", "Volume1"},
    {"mnuZoomIn", "Zoom &In", "ZoomIn"},
    {"mnuZoomOut", "Zoom &Out", "ZoomOut"},
    {"mnuZoom100", "Zoom &100%", "Zoom100"},
    {"mnuHelp", "General &Help", "Help"},
    {"mnuOpenWith", "&Open with...", "OpenWith"},
    {"mnuHighShelf", "High Shel&f", "HighShelf"},
    {"mnuLowShelf", "Low &Shelf", "LowShelf"},
    {"mnuHighPass", "&High Pass", "HighPass"},
    {"mnuLowPass", "&Low Pass", "LowPass"},
    {"mnuBandPass", "&Band Pass", "BandPass"},
    {"mnuVibrato", "&Vibrato", "Vibrato"},
    {"mnuDelay", "&Delay", "Delay"},
    {"mnuFlanger", "&Flanger", "Flanger"},
    {"mnuInvert", "Invert &Tracks", "Invert"},
    {"mnuNormalize", "&Normalize 90%", "Normalize"},
    {"mnuFadeOut", "Fade &Out", "FadeOut"},
    {"mnuFadeIn", "Fade &In", "FadeIn"},
    {"mnuShrink", "S&hrink 20%", "Minus20"},
    {"mnuDecreaseAmp", "Decrease Amplitude 20% (&-)", "Minus20"},
    {"mnuStretch", "&Stretch 20%", "Plus20"},
    {"mnuAmplify", "Increase Amplitude 20% (&+)", "Plus20"},
    {"mnuPlayAndRecord", "&Play and Record", "PlayAndRecord"},
    {"mnuResumePlay", "&Resume Play", "Resume"},
    {"mnuPlay", "&Play", "Play"},
    {"mnuPausePlay", "P&ause Play", "Pause"},
    {"mnuStopPlay", "&Stop Play", "Stop"},
    {"mnuStopRecord", "&Stop Recording", "Stop"},
    {"mnuStartRecord", "Start &Recording", "Record"},
    {"mnuMarker", "&Markers...", "Marker"},
    {"mnuInfo", "&Tag Info...", "Tag"},
    {"mnuNew", "&New", "New"},
    {"mnuOpen", "&Open", "Open"},
    {"mnuSaveNoChange", "&Save", "Save"},
    {"mnuExit", "E&xit", "Exit"},
    {"mnuClose", "&Close file", "Close"},
    {"mnuSetup", "Options", "Properties"},
    {"mnuConvertSampleType", "Convert Sample &Type...", "Convert"},
    {"mnuCut", "Cu&t", "Cut"},
    {"mnuCopy", "Co&py", "Copy"},
    {"mnuPaste", "&Paste", "Paste"},
    {"mnuUndo", "Undo", "Undo"},
    {"mnuRedo", "&Redo", "Redo"},
    {"mnuDelete", "&Delete", "Delete"},
    {"mnuMix", "&Mix", "Mix"},
    {"mnuToolBar", "Tool Bar", "toolbar"},
    {"mnuLoadPlayer", "&Load External Player", "Player"},
};

// A menu item or a submenu's own entry, by name.
QAction* ItemNamed(frmMain* w, const char* name) {
  // Rows such as mnuNavigate name a submenu, and its picture and caption belong to the entry that
  // opens it, which Qt keeps as the menu's menuAction(). A name that fits neither a menu nor an
  // action gives nullptr from the second lookup.
  if (auto* menu = w->findChild<QMenu*>(QString::fromLatin1(name))) return menu->menuAction();
  return w->findChild<QAction*>(QString::fromLatin1(name));
}

// Tells a drawn picture from a blank one: a single pixel that is not fully transparent is enough.
// A null pixmap has height 0, so the loops do not run and the answer is false.
bool HasInk(const QPixmap& p) {
  const QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) > 0) return true;
  return false;
}

// An ASSERT in a helper leaves the helper and not the test, so the caller goes on after a null
// icon. QIcon::pixmap() may return a smaller picture than was asked for but does not enlarge one,
// so an entry that held 16 pixels alone would fail the size check at 32.
void ExpectBothSizes(const QIcon& icon, const std::string& what) {
  ASSERT_FALSE(icon.isNull()) << what;
  for (int size : {16, 32}) {
    const QPixmap p = icon.pixmap(size, size);
    EXPECT_EQ(p.size(), QSize(size, size)) << what << " at " << size;
    EXPECT_TRUE(HasInk(p)) << what << " at " << size;
  }
}

using FrameIcons = FrameTest;

TEST_F(FrameIcons, MenuImageListHoldsItsKeysInOrder) {
  const KeyedImageList& list = w->ilsIcons;
  ASSERT_EQ(list.Count(), 67);
  for (int i = 0; i < 67; ++i) {
    EXPECT_EQ(list.Key(i + 1), QString::fromLatin1(kMenuKeys[i]));
    // The lookup must undo the numbering: were a key in the list twice, one of the two places
    // would get the other's position back and fail here.
    EXPECT_EQ(list.IndexOfKey(QString::fromLatin1(kMenuKeys[i])), i + 1);
    ExpectBothSizes(list.ListImage(i + 1), kMenuKeys[i]);
  }
  EXPECT_EQ(list.IndexOfKey(QStringLiteral("Player")), 1);
  EXPECT_EQ(list.IndexOfKey(QStringLiteral("Hat")), 67);
  // Keys match exactly.
  EXPECT_EQ(list.IndexOfKey(QStringLiteral("Toolbar")), 0);
  EXPECT_EQ(list.IndexOfKey(QStringLiteral("player")), 0);
  // Position 0 is also what a failed key lookup returns, so an unknown key leads to a null icon
  // and not to some other entry's picture.
  EXPECT_TRUE(list.ListImage(0).isNull());
  EXPECT_TRUE(list.ListImage(68).isNull());
}

TEST_F(FrameIcons, EveryItemOfTheTableShowsItsPictureInBothSizes) {
  for (const IconRow& row : kIconTable) {
    SCOPED_TRACE(row.item);
    QAction* a = ItemNamed(w, row.item);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromLatin1(row.caption));
    ExpectBothSizes(a->icon(), row.item);
    const QIcon expected = w->ilsIcons.ListImage(w->ilsIcons.IndexOfKey(QString::fromLatin1(row.key)));
    // Copies of a QIcon share their cache key until one is changed, so equal keys mean that the
    // item carries the list's own entry and not a picture that merely looks like it.
    EXPECT_EQ(a->icon().cacheKey(), expected.cacheKey());
  }
  // Hidden items carry theirs already; shared pictures are the same picture.
  EXPECT_FALSE(w->mnuResample->icon().isNull());
  EXPECT_FALSE(w->mnuFileInformation->icon().isNull());
  // Both items name Minus20, entry 42 of the list, and the next pair names Stop, entry 46.
  EXPECT_EQ(w->mnuShrink->icon().cacheKey(), w->mnuDecreaseAmp->icon().cacheKey());
  EXPECT_EQ(w->mnuStopPlay->icon().cacheKey(), w->mnuStopRecord->icon().cacheKey());
}

// The other side of the table: what it does not name must have a null icon, and the final count
// makes sure that the walk reached the whole tree.
TEST_F(FrameIcons, OtherItemsHaveNoPicture) {
  std::vector<QAction*> withIcon;
  for (const IconRow& row : kIconTable) withIcon.push_back(ItemNamed(w, row.item));
  int without = 0;
  std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions) {
      if (a->isSeparator()) continue;
      if (std::find(withIcon.begin(), withIcon.end(), a) == withIcon.end()) {
        EXPECT_TRUE(a->icon().isNull()) << a->text().toStdString();
        ++without;
      }
      // Stands outside the check above, because submenus with a picture of their own, such as
      // mnuMarker, still hold items without one, mnuMarkerList and mnuAddMarker.
      if (a->menu()) walk(a->menu()->actions());
    }
  };
  // Hidden actions are part of actions() too, so the two hidden clipboard commands and the four
  // recent-file places count. The twenty are 3 in File, 4 in Edit, 6 in View, 2 each under Markers
  // and Tool Bar, and 3 in Sound.
  walk(w->menuBar()->actions());
  // Ten menus, the unpictured commands and switches, four recent-file places.
  EXPECT_EQ(without, 10 + 20 + 4);
}

// An assignment that fails ends the routine: the rows before it keep their pictures, the
// rows after it get none. Items are named by their names, so a new caption fails none.
TEST_F(FrameIcons, AFailedAssignmentLeavesTheLaterRowsWithoutPictures) {
  std::function<void(const QList<QAction*>&)> clear = [&](const QList<QAction*>& actions) {
    for (QAction* a : actions) {
      a->setIcon(QIcon());
      if (a->menu()) clear(a->menu()->actions());
    }
  };
  // Loading the window has already set the pictures. Without this sweep the rows after the failing
  // one would still show them, and the null checks below would fail.
  clear(w->menuBar()->actions());
  w->mnuGotoSample->setText(QStringLiteral("Go to a sample..."));  // a caption names no row
  w->mnuSaveBitmap->setObjectName(QStringLiteral("mnuSavePicture"));  // the third row no longer matches
  w->SetMenuIcons();
  EXPECT_FALSE(w->mnuBurn->icon().isNull());
  EXPECT_FALSE(w->mnuGotoSample->icon().isNull());
  // The member pointer still reaches the renamed item; it is the lookup by name inside the routine
  // that no longer finds it.
  EXPECT_TRUE(w->mnuSaveBitmap->icon().isNull());
  EXPECT_TRUE(w->mnuAbout->icon().isNull());
  EXPECT_TRUE(w->mnuLoadPlayer->icon().isNull());
}

// Works on a small window of its own with one named and one unnamed item. The calls that must be
// refused come first and the one that must succeed last, so the null checks in between show that a
// refusal leaves no picture behind.
TEST(FrameIconDrawer, AssignsOnlyWhenActiveWithOwnerAndList) {
  QMainWindow owner;
  QMenu* m = owner.menuBar()->addMenu(QStringLiteral("&File"));
  QAction* item = m->addAction(QStringLiteral("&New"));
  item->setObjectName(QStringLiteral("mnuNew"));
  QAction* unnamed = m->addAction(QString());
  KeyedImageList list(16);
  list.Add(QStringLiteral("New"), frmMain::FrameImage(QStringLiteral("New")));
  MenuIconDrawer d;
  d.ImageList = &list;
  d.OwnerWindow = &owner;
  // List and owner are set already, so the missing Active flag is what refuses this call; the same
  // call succeeds at the end.
  EXPECT_FALSE(d.AssignIcon(QStringLiteral("mnuNew"), 0));  // not active
  d.Active = true;
  EXPECT_FALSE(d.AssignIcon(QStringLiteral("mnunew"), 0));  // names match exactly
  EXPECT_FALSE(d.AssignIcon(QStringLiteral("&New"), 0));    // the caption is no name
  EXPECT_FALSE(d.AssignIcon(QString(), 0));                 // nor is an item without one
  // AssignIcon counts pictures from 0, unlike ListImage, which counts from 1: in this list of one
  // picture, 0 is the picture and 1 is past the end.
  EXPECT_FALSE(d.AssignIcon(QStringLiteral("mnuNew"), 1));  // no such image
  EXPECT_TRUE(item->icon().isNull());
  EXPECT_TRUE(unnamed->icon().isNull());
  EXPECT_TRUE(d.AssignIcon(QStringLiteral("mnuNew"), 0));
  EXPECT_FALSE(item->icon().isNull());
}

TEST_F(FrameIcons, ToolbarImageListsFollowTheirButtons) {
  struct Pair {
    KeyedToolBar* tb;
    const KeyedImageList *small, *large;
  };
  const Pair pairs[] = {{w->tbFileAndEdit, &w->ilFileAndEdit16, &w->ilFileAndEdit32},
                        {w->tbPlayAndRecord, &w->ilPlayRecord16, &w->ilPlayRecord32},
                        {w->tbSystem, &w->ilSystem16, &w->ilSystem32},
                        {w->tbAudioEdit, &w->ilAudioEdit16, &w->ilAudioEdit32},
                        {w->tbSound, &w->ilSound16, &w->ilSound32},
                        {w->tbZoom, &w->imgZoom16, &w->imgZoom32},
                        {w->tbTools, &w->ilTools16, &w->ilTools32},
                        {w->tbProTools, &w->ilProTools16, &w->ilProTools32}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.tb->objectName().toStdString());
    EXPECT_EQ(p.tb->ImageList(), p.small);
    EXPECT_EQ(p.small->ImageSize(), 16);
    EXPECT_EQ(p.large->ImageSize(), 32);
    ASSERT_EQ(p.small->Count(), p.tb->ButtonCount());
    ASSERT_EQ(p.large->Count(), p.tb->ButtonCount());
    for (int i = 1; i <= p.tb->ButtonCount(); ++i) {
      QAction* b = p.tb->Buttons(i);
      // A separator takes up a place in the list with an empty key. Were it left out, the pictures
      // behind it would be one place off from their buttons.
      EXPECT_EQ(p.small->Key(i), b->isSeparator() ? QString() : KeyedToolBar::Key(b));
      if (!b->isSeparator()) ExpectBothSizes(p.large->ListImage(i), KeyedToolBar::Key(b).toStdString());
    }
  }
}

// Our own drawings are valid pictures at both sizes.
TEST(FrameImages, OwnDrawingsRenderAtBothSizes) {
  frmMain::FrameImage(QStringLiteral("Play"));  // brings the resources in
  const QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")});
  // With no files the loop would run zero times and the test would pass without having checked a
  // drawing.
  ASSERT_FALSE(files.isEmpty());
  for (const QString& f : files) ExpectBothSizes(QIcon(QStringLiteral(":/icons/") + f), f.toStdString());
}

}  // namespace
