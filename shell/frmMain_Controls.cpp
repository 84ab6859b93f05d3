// The main window's menus and controls, with their design places and states.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include "platform/ui/AmpBar2.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/FlatButton2.h"
#include "platform/ui/FlatSlider2.h"
#include "platform/ui/Twips.h"
#include "platform/ui/VolumeButtonB2.h"
#include "shell/frmMain.h"

namespace {

// Builds the main window's menus and controls and stores them in the window's members. The small
// helpers create an item or widget, give it an object name and, for widgets, a place in twips
// relative to the parent; the Build methods string them together and set the starting states. The
// names are more than labels: ConnectHandlers and EnableGroup find the objects by them, so each
// must match its command row and be unique among the window's children. The Build methods need
// client_ or the menu bar, and must be done before MakeCommands copies the pointers. Qt's parent
// links own everything made here.
QAction* Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {}) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  return a;
}

// A menu item that shows a check; only its handler changes the check.
QAction* CheckItem(QMenu* menu, const char* name, const QString& caption, bool checked,
                   const QKeySequence& shortcut = {}) {
  // The check is set while nothing is connected yet, so no handler runs for the starting state.
  // ConnectRow later asks isCheckable to decide whether a click's automatic toggle must be undone.
  QAction* a = Item(menu, name, caption, shortcut);
  a->setCheckable(true);
  a->setChecked(checked);
  return a;
}

// The line is named and returned like an item so that it can be hidden together with the items it
// sets apart, as mnuFavBar is.
QAction* Separator(QMenu* menu, const char* name) {
  QAction* a = menu->addSeparator();
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// The menu and the action that shows its title get the same name. EnableGroup relies on finding
// the menu first, and ConnectHandlers on skipping such names; a clickable item must therefore not
// share a name with a menu.
QMenu* SubMenu(QMenu* parent, const char* name, const QString& caption) {
  QMenu* m = parent->addMenu(caption);
  m->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  return m;
}

// Works as SubMenu does, with the same shared name, but hangs the menu on the menu bar.
QMenu* TopMenu(QMenuBar* bar, const char* name, const QString& caption) {
  QMenu* m = bar->addMenu(caption);
  m->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  return m;
}

// Returns the pointer it was given in its own type, so a new widget can be created, named, placed
// and stored in one expression. The widget needs its parent beforehand, because left and top count
// from the parent's corner. A twip is 1/1440 inch: at 96 dots per inch 15 twips make one pixel,
// and a height of 255 is 17 pixels.
template <class W>
W* Place(W* w, const char* name, double left, double top, double width, double height) {
  w->setObjectName(QString::fromLatin1(name));
  ui::MoveTwips(w, left, top, width, height);
  return w;
}

// Widgets placed on a panel count from its corner, so moving or hiding the panel takes them along.
QFrame* Panel(QWidget* parent, const char* name, double l, double t, double w, double h) {
  auto* f = Place(new QFrame(parent), name, l, t, w, h);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Raised);
  return f;
}

// The text does not wrap and the size does not follow it: a caption wider than w is cut off, which
// is why longer headings pass 1500 instead of the default 900.
QLabel* Label(QWidget* parent, const char* name, const QString& text, double l, double t, double w = 900,
              double h = 195) {
  auto* lbl = Place(new QLabel(text, parent), name, l, t, w, h);
  lbl->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  return lbl;
}

// An image control showing one of the frame's small pictures.
FrameClickLabel* Image(QWidget* parent, const char* name, const QString& imageKey, double l, double t, double w,
                  double h, const QString& toolTip = {}, bool border = false) {
  auto* img = Place(new FrameClickLabel(parent), name, l, t, w, h);
  img->setAlignment(Qt::AlignCenter);
  // The picture is a square that fits the shorter side, less one pixel at each edge when a box is
  // drawn. At 15 twips to the pixel, a bordered image of 165 by 165 is 11 pixels wide and gets a
  // picture of 9; one of 135 without a border gets 9 as well. The lower limit of 8 keeps tiny
  // controls from asking for an empty picture.
  const int side = std::max(8, std::min(ui::Px(w), ui::Px(h)) - (border ? 2 : 0));
  img->setPixmap(frmMain::FrameImage(imageKey).pixmap(side, side));
  if (border) img->setFrameShape(QFrame::Box);
  if (!toolTip.isEmpty()) img->setToolTip(toolTip);
  img->setCursor(Qt::PointingHandCursor);
  return img;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, double l, double t, double w,
                    double h) {
  auto* b = Place(new QPushButton(caption, parent), name, l, t, w, h);
  b->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  return b;
}

// The caption and font go through the button's own setters, and its clicks come through its own
// Click signal, for which ConnectRow has a separate branch.
kelButton* FlatButton(QWidget* parent, const char* name, const QString& caption, double l, double t, double w,
                      double h) {
  auto* b = Place(new kelButton(parent), name, l, t, w, h);
  b->SetCaption(caption);
  b->SetFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  return b;
}

// Setting the check does not send clicked, so a starting state given here never counts as a user's
// choice.
QCheckBox* Check(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                 double h, bool checked = false) {
  auto* c = Place(new QCheckBox(text, parent), name, l, t, w, h);
  c->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  c->setChecked(checked);
  return c;
}

// Radio buttons with the same parent switch each other off. The parent therefore decides the
// group, and independent choices need parents of their own.
QRadioButton* Option(QWidget* parent, const char* name, const QString& text, double l, double t, double w,
                     double h, bool checked = false) {
  auto* o = Place(new QRadioButton(text, parent), name, l, t, w, h);
  o->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  o->setChecked(checked);
  return o;
}

// A locked field refuses typing only: its text can still be selected and copied, and code can
// still set it.
QLineEdit* Field(QWidget* parent, const char* name, double l, double t, double w, double h, bool locked) {
  auto* e = Place(new QLineEdit(parent), name, l, t, w, h);
  e->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  e->setFrame(false);
  e->setReadOnly(locked);
  return e;
}

// The list starts empty. Adding the first entry makes it current and sends currentIndexChanged, so
// filling the list after ConnectHandlers runs a connected handler.
QComboBox* DropDownList(QWidget* parent, const char* name, double l, double t, double w, double h) {
  auto* c = Place(new QComboBox(parent), name, l, t, w, h);
  c->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  c->setEditable(false);
  return c;
}

}  // namespace

// Items appear in the order they are created. A shortcut may be given to one item only, since Qt
// treats a key shared by two active actions as ambiguous and triggers neither.
void frmMain::BuildMenus() {
  QMenuBar* bar = menuBar();

  // The ampersand marks the letter that opens a menu with Alt. The ten top menus use F, E, V, P,
  // R, X, A, T, S and H, so another menu needs a different letter.
  mnuFile = TopMenu(bar, "mnuFile", QStringLiteral("&File"));
  mnuNew = Item(mnuFile, "mnuNew", QStringLiteral("&New"), QKeySequence(Qt::Key_F9));
  mnuOpen = Item(mnuFile, "mnuOpen", QStringLiteral("&Open"), QKeySequence(Qt::Key_F8));
  mnuSaveNoChange = Item(mnuFile, "mnuSaveNoChange", QStringLiteral("&Save"));
  mnuSave = Item(mnuFile, "mnuSave", QStringLiteral("Save &as..."), QKeySequence(Qt::Key_F7));
  mnuSaveSelected = Item(mnuFile, "mnuSaveSelected", QStringLiteral("Save se&lected as..."));
  mnuSaveSelected->setEnabled(false);
  mnuConvert = Item(mnuFile, "mnuConvert", QStringLiteral("Save (c&ustom)..."));
  mnuClose = Item(mnuFile, "mnuClose", QStringLiteral("&Close file"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  mnuFileInformation = Item(mnuFile, "mnuFileInformation", QStringLiteral("File Information"),
                            QKeySequence(Qt::Key_F6));
  // A hidden action cannot be chosen by the user either, so the item is out of reach until it is
  // made visible.
  mnuFileInformation->setVisible(false);
  mnuFavBar = Separator(mnuFile, "mnuFavBar");
  mnuFavBar->setVisible(false);
  for (int i = 0; i < 4; ++i) {
    // All four start under one name and are renamed at once to mnuFavorites(0) up to
    // mnuFavorites(3), because ConnectHandlers refuses a name that fits more than one object. They
    // stay empty and hidden here, as does the line above them, so the menu shows no gap when there
    // is nothing to list.
    mnuFavorites[i] = Item(mnuFile, "mnuFavorites", QString());
    mnuFavorites[i]->setObjectName(QStringLiteral("mnuFavorites(%1)").arg(i));
    mnuFavorites[i]->setVisible(false);
  }
  mnuBar11 = Separator(mnuFile, "mnuBar11");
  mnuExit = Item(mnuFile, "mnuExit", QStringLiteral("E&xit"));

  mnuEdit = TopMenu(bar, "mnuEdit", QStringLiteral("&Edit"));
  mnuCut = Item(mnuEdit, "mnuCut", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
  mnuCopy = Item(mnuEdit, "mnuCopy", QStringLiteral("Co&py"), QKeySequence(Qt::CTRL | Qt::Key_C));
  mnuPaste = Item(mnuEdit, "mnuPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
  mnuDelete = Item(mnuEdit, "mnuDelete", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
  mnuPasteFromFile = Item(mnuEdit, "mnuPasteFromFile", QStringLiteral("Paste from &file..."));
  mnuB6 = Separator(mnuEdit, "mnuB6");
  // This line and the two clipboard items below it are hidden one by one; showing the items again
  // means showing the line too.
  mnuB6->setVisible(false);
  mnuCopyToClipboard = Item(mnuEdit, "mnuCopyToClipboard", QStringLiteral("Copy to Windows clipboard"));
  mnuCopyToClipboard->setVisible(false);
  mnuPasteFromClipboard = Item(mnuEdit, "mnuPasteFromClipboard", QStringLiteral("Paste from Windows clipboard"));
  mnuPasteFromClipboard->setVisible(false);
  mnuB7 = Separator(mnuEdit, "mnuB7");
  mnuMix = Item(mnuEdit, "mnuMix", QStringLiteral("&Mix"), QKeySequence(Qt::CTRL | Qt::Key_P));
  mnuMixFromFile = Item(mnuEdit, "mnuMixFromFile", QStringLiteral("Mix from file..."),
                        QKeySequence(Qt::CTRL | Qt::Key_M));
  mnuB4 = Separator(mnuEdit, "mnuB4");
  mnuUndo = Item(mnuEdit, "mnuUndo", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
  mnuRedo = Item(mnuEdit, "mnuRedo", QStringLiteral("&Redo"), QKeySequence(Qt::CTRL | Qt::Key_Y));

  mnuView = TopMenu(bar, "mnuView", QStringLiteral("&View"));
  // The two views are separate check items without an action group, so Qt does not uncheck one
  // when the other is chosen. Their handlers must keep the pair in step.
  mnuWaveForm = CheckItem(mnuView, "mnuWaveForm", QStringLiteral("&Wave Form View"), true);
  mnuSpectral = CheckItem(mnuView, "mnuSpectral", QStringLiteral("&Spectral View"), false);
  mnuEditorToolbar = CheckItem(mnuView, "mnuEditorToolbar", QStringLiteral("&Editor Toolbar"), true);
  mnutbTools = CheckItem(mnuView, "mnutbTools", QStringLiteral("&Filter/Effects Tool Bar"), true);
  mnuProTools = CheckItem(mnuView, "mnuProTools", QStringLiteral("&Pro Tools"), true);
  mnuB3 = Separator(mnuView, "mnuB3");
  mnuMarker = SubMenu(mnuView, "mnuMarker", QStringLiteral("&Markers..."));
  mnuMarkerList = Item(mnuMarker, "mnuMarkerList", QStringLiteral("Marker List"), QKeySequence(Qt::Key_F3));
  mnuAddMarker = Item(mnuMarker, "mnuAddMarker", QStringLiteral("Add Marker"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  mnuInfo = Item(mnuView, "mnuInfo", QStringLiteral("&Tag Info..."), QKeySequence(Qt::Key_F4));
  mnuBar7 = Separator(mnuView, "mnuBar7");
  mnuToolBar = SubMenu(mnuView, "mnuToolBar", QStringLiteral("Tool Bar"));
  // As with the two views, no action group links Top and Bottom, so exactly one check is a matter
  // for their handlers. The start is Top.
  mnuTBTop = CheckItem(mnuToolBar, "mnuTBTop", QStringLiteral("Top"), true);
  mnuTBBottom = CheckItem(mnuToolBar, "mnuTBBottom", QStringLiteral("Bottom"), false);
  // Starts checked because BuildEqualizerStrip leaves the strip visible; the two starting states
  // must agree.
  mnuViewEqualizer = CheckItem(mnuView, "mnuViewEqualizer", QStringLiteral("&View Equalizer"), true,
                               QKeySequence(Qt::CTRL | Qt::Key_E));
  mnuBar8 = Separator(mnuView, "mnuBar8");
  mnuNavigate = SubMenu(mnuView, "mnuNavigate", QStringLiteral("&Navigate"));
  mnuFirstSample = Item(mnuNavigate, "mnuFirstSample", QStringLiteral("Go to &First Sample"),
                        QKeySequence(Qt::CTRL | Qt::Key_F));
  mnuLastSample = Item(mnuNavigate, "mnuLastSample", QStringLiteral("Go to &Last Sample"),
                       QKeySequence(Qt::CTRL | Qt::Key_L));
  mnuGotoSample = Item(mnuNavigate, "mnuGotoSample", QStringLiteral("Go to sample..."),
                       QKeySequence(Qt::CTRL | Qt::Key_N));
  mnuSelect = Item(mnuNavigate, "mnuSelect", QStringLiteral("Select range..."), QKeySequence(Qt::CTRL | Qt::Key_R));
  mnuSelectAll = Item(mnuNavigate, "mnuSelectAll", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
  mnuBar9 = Separator(mnuView, "mnuBar9");
  mnuZoomIn = Item(mnuView, "mnuZoomIn", QStringLiteral("Zoom &In"), QKeySequence(Qt::CTRL | Qt::Key_I));
  mnuZoomOut = Item(mnuView, "mnuZoomOut", QStringLiteral("Zoom &Out"), QKeySequence(Qt::CTRL | Qt::Key_O));
  mnuZoom100 = Item(mnuView, "mnuZoom100", QStringLiteral("Zoom &100%"), QKeySequence(Qt::CTRL | Qt::Key_U));

  mnuPlayer = TopMenu(bar, "mnuPlayer", QStringLiteral("&Player"));
  mnuPlay = Item(mnuPlayer, "mnuPlay", QStringLiteral("&Play"));
  mnuPausePlay = Item(mnuPlayer, "mnuPausePlay", QStringLiteral("P&ause Play"));
  mnuStopPlay = Item(mnuPlayer, "mnuStopPlay", QStringLiteral("&Stop Play"));
  mnuResumePlay = Item(mnuPlayer, "mnuResumePlay", QStringLiteral("&Resume Play"));

  mnuRecord = TopMenu(bar, "mnuRecord", QStringLiteral("&Recorder"));
  mnuStartRecord = Item(mnuRecord, "mnuStartRecord", QStringLiteral("Start &Recording"));
  mnuStopRecord = Item(mnuRecord, "mnuStopRecord", QStringLiteral("&Stop Recording"));

  mnuOperations = TopMenu(bar, "mnuOperations", QStringLiteral("Effects (F&X)"));
  mnuAmplify = Item(mnuOperations, "mnuAmplify", QStringLiteral("Increase Amplitude 20% (&+)"));
  mnuDecreaseAmp = Item(mnuOperations, "mnuDecreaseAmp", QStringLiteral("Decrease Amplitude 20% (&-)"));
  mnuFadeIn = Item(mnuOperations, "mnuFadeIn", QStringLiteral("Fade &In"));
  mnuFadeOut = Item(mnuOperations, "mnuFadeOut", QStringLiteral("Fade &Out"));
  mnuNormalize = Item(mnuOperations, "mnuNormalize", QStringLiteral("&Normalize 90%"));
  mnuInvert = Item(mnuOperations, "mnuInvert", QStringLiteral("Invert &Tracks"));
  mnuFlanger = Item(mnuOperations, "mnuFlanger", QStringLiteral("&Flanger"));
  mnuDelay = Item(mnuOperations, "mnuDelay", QStringLiteral("&Delay"));
  mnuVibrato = Item(mnuOperations, "mnuVibrato", QStringLiteral("&Vibrato"));
  mnuStretch = Item(mnuOperations, "mnuStretch", QStringLiteral("&Stretch 20%"));
  mnuShrink = Item(mnuOperations, "mnuShrink", QStringLiteral("S&hrink 20%"));

  mnuFilters = TopMenu(bar, "mnuFilters", QStringLiteral("&Audio Filters"));
  mnuBandPass = Item(mnuFilters, "mnuBandPass", QStringLiteral("&Band Pass"));
  mnuLowPass = Item(mnuFilters, "mnuLowPass", QStringLiteral("&Low Pass"));
  mnuHighPass = Item(mnuFilters, "mnuHighPass", QStringLiteral("&High Pass"));
  mnuLowShelf = Item(mnuFilters, "mnuLowShelf", QStringLiteral("Low &Shelf"));
  mnuHighShelf = Item(mnuFilters, "mnuHighShelf", QStringLiteral("High Shel&f"));

  mnuTools = TopMenu(bar, "mnuTools", QStringLiteral("&Tools"));
  mnuOpenWith = Item(mnuTools, "mnuOpenWith", QStringLiteral("&Open with..."));
  mnuPlayAndRecord = Item(mnuTools, "mnuPlayAndRecord", QStringLiteral("&Play and Record"));
  mnuLoadPlayer = Item(mnuTools, "mnuLoadPlayer", QStringLiteral("&Load External Player"));
  mnuSetup = Item(mnuTools, "mnuSetup", QStringLiteral("Options"), QKeySequence(Qt::Key_F2));
  mnuConvertSampleType = Item(mnuTools, "mnuConvertSampleType", QStringLiteral("Convert Sample &Type..."),
                              QKeySequence(Qt::CTRL | Qt::Key_S));
  mnuResample = Item(mnuTools, "mnuResample", QStringLiteral("&Resample"));
  mnuResample->setVisible(false);
  mnuSaveBitmap = Item(mnuTools, "mnuSaveBitmap", QStringLiteral("Save Bitmap"), QKeySequence(Qt::CTRL | Qt::Key_W));
  mnuBurn = Item(mnuTools, "mnuBurn", QStringLiteral("&Burn"), QKeySequence(Qt::CTRL | Qt::Key_B));
  mnuToolbox = Item(mnuTools, "mnuToolbox", QStringLiteral("Tool&box"));
  // Disabled until EnableGroup is called for the Source group, to which this item's row belongs.
  mnuToolbox->setEnabled(false);

  mnuSound = TopMenu(bar, "mnuSound", QStringLiteral("&Sound"));
  // The three checks in this menu are independent: both tracks and the gain control start switched
  // on.
  mnuLeft = CheckItem(mnuSound, "mnuLeft", QStringLiteral("&Left Track"), true);
  mnuRight = CheckItem(mnuSound, "mnuRight", QStringLiteral("&Right Track"), true);
  mnuAGC = CheckItem(mnuSound, "mnuAGC", QStringLiteral("&Automatic Gain Control"), true,
                     QKeySequence(Qt::CTRL | Qt::Key_G));
  mnuPlaybackVol = Item(mnuSound, "mnuPlaybackVol", QStringLiteral("Master &Playback Mixer"),
                        QKeySequence(Qt::Key_F11));
  mnuRecordVol = Item(mnuSound, "mnuRecordVol", QStringLiteral("Master Record &Mixer"), QKeySequence(Qt::Key_F12));
  mnuSoundDevices = Item(mnuSound, "mnuSoundDevices", QStringLiteral("Sound &Devices"));

  // The menu is mnHelp and its first item mnuHelp. The difference matters: if the menu bore the
  // item's name, ConnectHandlers would take the row for a menu and never connect the item.
  mnHelp = TopMenu(bar, "mnHelp", QStringLiteral("&Help"));
  mnuHelp = Item(mnHelp, "mnuHelp", QStringLiteral("General &Help"), QKeySequence(Qt::Key_F1));
  mnuB5 = Separator(mnHelp, "mnuB5");
  mnuAbout = Item(mnHelp, "mnuAbout", QStringLiteral("&About"));
}

// Needs client_, the parent of all these controls except the timer. The two bottom rows join
// without a gap: picSource starts at 7725 and is 255 high, so it ends at 7980, where StatusBar1
// begins.
void frmMain::BuildWindowControls() {
  QWidget* c = client_;

  picSource = Place(new QWidget(c), "picSource", 0, 7725, 10395, 255);
  txtSource = Field(picSource, "txtSource", 165, 30, 6990, 225, false);
  // The document's path is shown, not edited: stray keys must not change where the next Save goes.
  txtSource->setReadOnly(true);
  // Neither a click nor the Tab key can put the cursor into the field, so the keys stay with the
  // other controls. mnuToolbox_Click reads its text as the path of the source file.
  txtSource->setFocusPolicy(Qt::NoFocus);
  {
    QPalette p = txtSource->palette();
    // The field takes the colour of a button face for its background, so it looks like part of the
    // window and not like a place to type.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    txtSource->setPalette(p);
  }

  StatusBar1 = new PanelStatusBar({QStringLiteral("Source file"), QStringLiteral("File Format"),
                                   QStringLiteral("Total Samples"), QStringLiteral("Start view"),
                                   QStringLiteral("End view"), QStringLiteral("Start select"),
                                   QStringLiteral("End select")},
                                  c);
  Place(StatusBar1, "StatusBar1", 0, 7980, 10395, 255);

  // The window itself is the parent, which lets ConnectHandlers find the timer by name. It is only
  // prepared here, not started; once running it ticks twice a second.
  TimerAmpBar = new QTimer(this);
  TimerAmpBar->setObjectName(QStringLiteral("TimerAmpBar"));
  TimerAmpBar->setObjectName(QStringLiteral("TimerAmpBar"));
  TimerAmpBar->setInterval(500);

  AudioEditor1 = new ui::AudioEditor2(c);
  Place(AudioEditor1, "AudioEditor1", 15, 2550, 6420, 2460);
  // The editor accepts the focus from a click as well as from Tab, which it needs to receive key
  // presses.
  AudioEditor1->setFocusPolicy(Qt::StrongFocus);

  // Lies between the two end arrows: imgFirst ends at 165, the bar runs from 240 to 6240, and
  // imgLast begins at 6300. It stays hidden until some work shows it.
  ProgressBar1 = Place(new QProgressBar(c), "ProgressBar1", 240, 5490, 6000, 150);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  imgFirst = Image(c, "imgFirst", QStringLiteral("ImgFirst"), 30, 5490, 135, 135, QStringLiteral("First sample"));
  imgLast = Image(c, "imgLast", QStringLiteral("ImgLast"), 6300, 5475, 135, 135, QStringLiteral("Last sample"));
  AmpBar[0] = Place(new ui::AmpBar2(c), "AmpBar(0)", 15, 5700, 6435, 135);
  AmpBar[1] = Place(new ui::AmpBar2(c), "AmpBar(1)", 15, 5880, 6435, 135);
}

// The strip runs from 1140 to 2505 and so ends just above the editor at 2550. Its graph and its
// button panel are children of picEqualizer, so hiding that one widget hides the whole strip.
void frmMain::BuildEqualizerStrip() {
  picEqualizer = Place(new QWidget(client_), "picEqualizer", 15, 1140, 6495, 1365);
  GraphicEqualizer = Place(new ui::Equalizer2(picEqualizer), "GraphicEqualizer", 30, 0, 5385, 1350);
  pnlEqualizer = Panel(picEqualizer, "pnlEqualizer", 5445, 0, 975, 1350);
  Picture4 = Place(new QWidget(pnlEqualizer), "Picture4", 30, 195, 900, 435);
  sldEqualizer = Place(new QSlider(Qt::Horizontal, Picture4), "sldEqualizer", 0, 30, 945, 270);
  // The range comes before the value because a slider keeps its value within the range: the
  // initial 0 is raised to 10 here, and the next line sets 20.
  sldEqualizer->setRange(10, 92);
  sldEqualizer->setValue(20);
  sldEqualizer->setSingleStep(1);
  sldEqualizer->setPageStep(5);
  Label7 = Place(new QLabel(QStringLiteral("Range dB"), Picture4), "Label7", 135, 270, 700, 165);
  Label7->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 6.75));
  cmdApplyGraphic = FlatButton(pnlEqualizer, "cmdApplyGraphic", QStringLiteral("Apply"), 60, 735, 870, 270);
  cmdSetZero = FlatButton(pnlEqualizer, "cmdSetZero", QStringLiteral("Zero"), 60, 1020, 870, 270);
  imgEqualizer = Image(pnlEqualizer, "imgEqualizer", QStringLiteral("ImgClose"), 780, 30, 165, 165,
                       QStringLiteral("Hide"), true);
}

// The boxes reach further down than the panel: pnlZoom starts at 4815 and is 3360 high, so it ends
// at 8175, while picVolume is 6615 high. The part below the edge is cut off until the boxes are
// moved or folded.
void frmMain::BuildSidePanel() {
  picVolume = Place(new QWidget(client_), "picVolume", 7485, 1110, 2910, 6615);
  VScroll1 = Place(new QScrollBar(Qt::Vertical, picVolume), "VScroll1", 2550, 15, 240, 4740);
  VScroll1->setRange(0, 4000);
  VScroll1->setSingleStep(35);
  VScroll1->setPageStep(100);

  pnlVolume = Panel(picVolume, "pnlVolume", 0, -15, 2520, 285);
  auto* devices = Place(new ui::FlatButton2(QStringLiteral("Sound Devices"), pnlVolume), "cmdDevices", 1050, 60,
                        1410, 195);
  devices->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  cmdDevices = devices;
  imgHide = Image(pnlVolume, "imgHide", QStringLiteral("ImgCollapse"), 60, 75, 165, 165, QStringLiteral("Minimize"),
                  true);
  imgShow = Image(pnlVolume, "imgShow", QStringLiteral("ImgExpand"), 315, 75, 165, 165, QStringLiteral("Restore"),
                  true);
  // The panel starts open, so just the arrow that minimizes it is shown. The two arrows lie side
  // by side, unlike those of the boxes below.
  imgShow->hide();

  // The two volume boxes: play first, record second.
  for (int k = 0; k < 2; ++k) {
    const bool play = k == 0;
    // The boxes stack with small gaps: the first runs from 315 to 2520, the second from 2580 to
    // 4785, and pnlZoom follows at 4815. A change of height here means moving what lies below.
    QFrame* box = Panel(picVolume, play ? "Panel1(0)" : "Panel1(1)", 0, play ? 315 : 2580, 2520, 2205);
    Panel1[k] = box;
    Label3[k] = Label(box, play ? "Label3(0)" : "Label3(1)",
                      play ? QStringLiteral("Play Volume") : QStringLiteral("Record Volume"), 75, 45, 1500);
    Label3[k]->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25, true));
    QFrame* devPanel = Panel(box, play ? "Panel2" : "Panel3", 60, 270, 2400, 345);
    QComboBox* dev = DropDownList(devPanel, play ? "cmbDevOutput" : "cmbDevInput", 30, 30, 2340, 285);
    // Label3 holds four labels in two pairs: 0 and 1 are the headings of the boxes, 2 and 3 the
    // captions of their second lists. The pass for recording, with k at 1, fills 1 and 3.
    Label3[k + 2] = Label(box, play ? "Label3(2)" : "Label3(3)", QStringLiteral("Control"), 75, 660, 700);
    QFrame* srcPanel = Panel(box, play ? "Panel4(0)" : "Panel4(1)", 60, 855, 2400, 345);
    Panel4[k] = srcPanel;
    QComboBox* src = DropDownList(srcPanel, play ? "cmbSrcOutput" : "cmbSrcInput", 30, 30, 2340, 285);
    // The speaker pictures are not numbered alike in the two boxes: left and right are 0 and 1 for
    // play, but 3 and 2 for record. The assignments at the end of the loop follow the same
    // numbering.
    QLabel* imgL = Image(box, play ? "Img(0)" : "Img(3)", QStringLiteral("ImgSpeakerLeft"), 60, 1290, 240, 240);
    QWidget* balance =
        Place(new ui::FlatSlider2(box), play ? "sldrVolBalanceOut" : "sldrVolBalanceInp", 330, 1320, 1260, 195);
    balance->setToolTip(QStringLiteral("Balance"));
    QLabel* imgR = Image(box, play ? "Img(1)" : "Img(2)", QStringLiteral("ImgSpeakerRight"), 1620, 1290, 240, 240);
    // The knob and the balance slider get only a name and a place here; ConnectHandlers leaves
    // their set-up to InstallSoundControls.
    QWidget* knob =
        Place(new ui::VolumeButtonB2(box), play ? "VolumeButtonOut" : "VolumeButtonInput", 1905, 1200, 540, 540);
    QCheckBox* sel = Check(box, play ? "chSelectOutput" : "chSelectInput",
                           play ? QStringLiteral("Select :") : QStringLiteral("Select:"), 60, 1830, 900, 255);
    // Right to left puts the caption before the box instead of after it.
    sel->setLayoutDirection(Qt::RightToLeft);
    cmdMasterVol[k] = FlatButton(box, play ? "cmdMasterVol(0)" : "cmdMasterVol(1)", QStringLiteral("Mixer"), 1020, 1815,
                             660, 285);
    Picture3[k] = Place(new QWidget(box), play ? "Picture3(0)" : "Picture3(1)", 1725, 1815, 735, 285);
    QPushButton* adv = Button(Picture3[k], play ? "cmdAdvancedOutput" : "cmdAdvancedInput",
                              QStringLiteral("Advanced"), 0, 0, 735, 285);
    adv->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 7.5));
    // The two arrows lie on exactly the same spot, so only one may be visible at a time. The box
    // starts open with the minimizing arrow on top, and whatever folds or opens it has to swap the
    // two.
    FrameClickLabel* up = Image(box, play ? "imgPlayVolumeUp" : "imgRecordVolumeUp", QStringLiteral("ImgCollapse"), 2265,
                           45, 165, 165, QStringLiteral("Minimize"), true);
    FrameClickLabel* down = Image(box, play ? "imgPlayVolumeDown" : "imgRecordVolumeDown", QStringLiteral("ImgExpand"),
                             2265, 45, 165, 165, QStringLiteral("Restore"), true);
    down->hide();
    // The loop builds both boxes through local pointers; the members differ by name and not by
    // index, so they are filled in here. A control added to the boxes needs a line in both
    // branches, or one member stays unset.
    if (play) {
      Panel2 = devPanel;
      cmbDevOutput = dev;
      cmbSrcOutput = src;
      Img[0] = imgL;
      Img[1] = imgR;
      sldrVolBalanceOut = balance;
      VolumeButtonOut = knob;
      chSelectOutput = sel;
      cmdAdvancedOutput = adv;
      imgPlayVolumeUp = up;
      imgPlayVolumeDown = down;
    } else {
      Panel3 = devPanel;
      cmbDevInput = dev;
      cmbSrcInput = src;
      Img[3] = imgL;
      Img[2] = imgR;
      sldrVolBalanceInp = balance;
      VolumeButtonInput = knob;
      chSelectInput = sel;
      cmdAdvancedInput = adv;
      imgRecordVolumeUp = up;
      imgRecordVolumeDown = down;
    }
  }

  // The scale and selection box.
  pnlZoom = Panel(picVolume, "pnlZoom", 0, 4815, 2520, 3360);
  QFrame* z = pnlZoom;
  Label5[0] = Label(z, "Label5(0)", QStringLiteral("Vertical Scale"), 75, 45, 1500);
  Label5[0]->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25, true));
  imgScaleUp = Image(z, "imgScaleUp", QStringLiteral("ImgCollapse"), 2265, 45, 165, 165, QStringLiteral("Minimize"),
                     true);
  imgScaleDown = Image(z, "imgScaleDown", QStringLiteral("ImgExpand"), 2265, 45, 165, 165, QStringLiteral("Restore"),
                       true);
  imgScaleDown->hide();
  chVScaleGrid = Check(z, "chVScaleGrid", QStringLiteral("Grid"), 75, 300, 700, 240, true);
  lblVertical = Label(z, "lblVertical", QStringLiteral("Position:"), 900, 330, 720);
  txtZV = Field(z, "txtZV", 1620, 300, 540, 255, false);
  // Field switches the frame off; this one is meant for typing and gets it back.
  txtZV->setFrame(true);
  udZV = Place(new UpDown(z), "udZV", 2160, 300, 240, 255);
  // Ties the arrows to the text field beside them, which ends at 2160, where the arrows begin.
  udZV->SetBuddy(txtZV);
  udZV->SetRange(0, 10000);
  // These option arrays are filled from index 1, and index 0 is not set here, so a loop over them
  // must start at 1.
  opVStype[1] = Option(z, "opVStype(1)", QStringLiteral("Samples"), 75, 600, 1200, 240);
  opVStype[2] = Option(z, "opVStype(2)", QStringLiteral("Normal Value"), 75, 840, 1485, 240);
  opVStype[3] = Option(z, "opVStype(3)", QStringLiteral("dB Value"), 75, 1080, 1200, 240, true);
  // The direction buttons get a parent of their own. Placed directly on pnlZoom they would form
  // one group with the three scale types above, and choosing Left would clear dB Value.
  Picture1 = Place(new QWidget(z), "Picture1", 1590, 600, 900, 540);
  opVSOrien[1] = Option(Picture1, "opVSOrien(1)", QStringLiteral("Right"), 0, 0, 900, 240, true);
  opVSOrien[2] = Option(Picture1, "opVSOrien(2)", QStringLiteral("Left"), 0, 240, 900, 240);
  // Picture2 does the same for the horizontal scale types, so Samples can be chosen here without
  // touching the vertical choice.
  Picture2 = Place(new QWidget(z), "Picture2", 0, 1380, 2520, 780);
  Label5[1] = Label(Picture2, "Label5(1)", QStringLiteral("Horizontal Scale"), 75, 0, 1500);
  Label5[1]->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25, true));
  chHScaleGrid = Check(Picture2, "chHScaleGrid", QStringLiteral("Grid"), 75, 240, 700, 240, true);
  opHStype[1] = Option(Picture2, "opHStype(1)", QStringLiteral("Samples"), 900, 240, 1300, 240, true);
  opHStype[2] = Option(Picture2, "opHStype(2)", QStringLiteral("Millisecond"), 900, 480, 1500, 240);
  imgBumpLeft = Image(z, "imgBumpLeft", QStringLiteral("ImgBumpLeft"), 75, 2235, 165, 165);
  // A box only 45 twips high is seen as a bar. It spans the space between the two arrows: the left
  // one ends at 240, the bar runs from 255 to 2265, and the right one starts at 2280.
  Label10 = Place(new QLabel(z), "Label10", 255, 2295, 2010, 45);
  Label10->setFrameShape(QFrame::Box);
  imgBumpRight = Image(z, "imgBumpRight", QStringLiteral("ImgBumpRight"), 2280, 2235, 165, 165);
  Picture5 = Place(new QWidget(z), "Picture5", 75, 2430, 2370, 285);
  lstIndex = Place(new QListWidget(Picture5), "lstIndex", 0, 0, 2370, 285);
  lstIndex->setFlow(QListView::LeftToRight);
  lstIndex->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 6.75));
  // The six values side by side fill the box's width.
  lstIndex->setSpacing(0);
  // The list is a single row high, and a scroll bar would cover the values.
  lstIndex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lstIndex->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Row i holds ten to the power of i, so row 3 is 1000. No row is made current here, so a reader
  // of the list must be ready for none.
  for (const char* v : {"1", "10", "100", "1000", "10000", "100000"}) lstIndex->addItem(QString::fromLatin1(v));
  lstIndex->setToolTip(QStringLiteral("Bump Value"));
  Label6[1] = Label(z, "Label6(1)", QStringLiteral("Selected"), 75, 2790, 780);
  Label4[0] = Label(z, "Label4(0)", QStringLiteral("[L]"), 855, 2790, 240);
  // The fields are locked and show values set by code. They stand edge to edge: the first runs
  // from 1095 to 1680, the second from there to 2235, where the closing label begins. The zoom row
  // below uses the same columns.
  txtSelStart = Field(z, "txtSelStart", 1095, 2790, 585, 195, true);
  txtSelEnd = Field(z, "txtSelEnd", 1680, 2790, 555, 195, true);
  Label4[1] = Label(z, "Label4(1)", QStringLiteral("[R]"), 2235, 2790, 240);
  Label6[0] = Label(z, "Label6(0)", QStringLiteral("Zoom"), 75, 3060, 780);
  Label4[2] = Label(z, "Label4(2)", QStringLiteral("[L]"), 855, 3060, 240);
  txtZHstart = Field(z, "txtZHstart", 1095, 3060, 585, 195, true);
  txtZHend = Field(z, "txtZHend", 1680, 3060, 555, 195, true);
  Label4[3] = Label(z, "Label4(3)", QStringLiteral("[R]"), 2235, 3060, 240);
}

// Keeps controls that are needed for their state but not shown. Children of a hidden widget are
// invisible too, yet their checks and texts can be read and set as usual; MakeCommands passes
// chHScale, chVScale and chSelect to the editing commands.
void frmMain::BuildHiddenHolder() {
  picMDI = Place(new QWidget(client_), "picMDI", 135, 6510, 7290, 2985);
  picMDI->hide();
  chHScale = Check(picMDI, "chHScale", QStringLiteral("Enabled"), 0, 0, 1200, 255, true);
  chVScale = Check(picMDI, "chVScale", QStringLiteral("Enabled"), 0, 300, 1200, 255, true);
  chSelect = Check(picMDI, "chSelect", QStringLiteral("Select"), 0, 600, 1200, 255);
  Command1 = Button(picMDI, "Command1", QStringLiteral("..."), 1500, 0, 300, 255);
  cmdBrowseForSource = Button(picMDI, "cmdBrowseForSource", QStringLiteral("..."), 1500, 300, 300, 255);
  pnlTarget = Panel(picMDI, "pnlTarget", 2000, 0, 3000, 400);
  // Hidden in its own right, so it would stay out of sight even if picMDI were shown; the same
  // holds for pnlSource.
  pnlTarget->hide();
  pnlSource = Panel(picMDI, "pnlSource", 2000, 500, 3000, 400);
  pnlSource->hide();
  // The target field and its label sit on pnlSource, not on pnlTarget, so showing or moving
  // pnlSource is what affects them.
  txtTarget = Field(pnlSource, "txtTarget", 1000, 60, 1900, 255, false);
  Label2 = Label(pnlSource, "Label2", QStringLiteral("Target File:"), 60, 90, 900);
}
