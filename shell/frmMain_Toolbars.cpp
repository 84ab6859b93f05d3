// The toolbars, the cool bar that holds them, their image sizes and the View commands that
// show, hide and move them.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

// Builds the main window's eight toolbars from button tables, places them in the bands of one cool
// bar and keeps band widths, heights and image sizes in step. BuildToolbars must run before
// BuildCoolBar, which reparents the sound toolbar and adds the bands in the order that fixes their
// numbers 1 to 8. The other methods address bands by those numbers. SetToolBars picks large or
// small images from the window size and two options, and lets seven toolbars follow the file
// toolbar. The View handlers switch bands and check marks together, and the button handlers pass
// clicks on to menu commands.
struct ButtonDef {
  const char* key;      // nullptr: a separator
  const char* toolTip;
  int style;
  const char* image;    // image key; nullptr: the button's key
};

// These three fill the style column of the button tables in BuildToolbars: P is the default style,
// C the check style and D the dropdown style.
constexpr int P = KeyedToolBar::tbrDefault;
constexpr int C = KeyedToolBar::tbrCheck;
constexpr int D = KeyedToolBar::tbrDropdown;
// The null key is what makes this a separator. MakeToolBar tests the key first and skips the rest
// of the entry, so the style given here is not read there.
constexpr ButtonDef kSep{nullptr, nullptr, KeyedToolBar::tbrSeparator, nullptr};

// Builds a toolbar and fills its two image lists: image i belongs to button i, separators
// included (their images are empty).
KeyedToolBar* MakeToolBar(const char* name, std::initializer_list<ButtonDef> buttons, KeyedImageList& small,
                          KeyedImageList& large, QWidget* parent) {
  // The toolbar gets a Qt parent at once, so the parent deletes it unless it is moved to another
  // one, as BuildCoolBar does with tbSound.
  auto* tb = new KeyedToolBar(QString::fromLatin1(name), parent);
  for (const ButtonDef& b : buttons) {
    if (!b.key) {
      tb->AddSeparator();
      // The empty entries keep positions aligned. On the file toolbar New to Close are entries one
      // to four, the separator is the fifth and Setup the sixth; without a fifth image Setup would
      // be paired with the picture meant for Cut's place in the row.
      small.Add(QString(), QIcon());
      large.Add(QString(), QIcon());
      continue;
    }
    const QString key = QString::fromLatin1(b.key);
    tb->AddButton(key, b.toolTip ? QString::fromLatin1(b.toolTip) : QString(), b.style);
    const QIcon image = frmMain::FrameImage(b.image ? QString::fromLatin1(b.image) : key);
    // Both lists store the image under the button's key, even when the picture was fetched under
    // another name: Save loads the picture SaveAs but is filed as Save. The same QIcon serves both
    // sizes.
    small.Add(key, image);
    large.Add(key, image);
  }
  // Each toolbar starts with its small images, which is the state SetToolBars expects to find on
  // its first run. The size is adjusted afterwards because the images affect it.
  tb->SetImageList(&small);
  tb->adjustSize();
  return tb;
}

// Band widths in twips as the image sizes and start-up set them.
struct BandSizes {
  // The large pair is used when SetToolBars enlarges a follower, the small pair when it shrinks
  // one, and start by SetBandWidths. A minimum below the width leaves room to narrow the band:
  // band 2 opens at 3840 with large images but may go down to 2280.
  double largeWidth, largeMin, smallWidth, smallMin, start;
};
// Row 0 is a filler so that a band number can be used directly as the index. The rows must stay in
// the order of the AddBand calls in BuildCoolBar.
constexpr BandSizes kBands[9] = {
    {0, 0, 0, 0, 0},
    {6315, 6315, 3930, 3930, 3930},  // 1 tbFileAndEdit
    {3840, 2280, 2280, 2280, 2280},  // 2 tbPlayAndRecord
    {1455, 1455, 795, 795, 798},     // 3 tbSystem
    {4340, 4340, 2600, 2600, 2700},  // 4 tbAudioEdit
    {4890, 3550, 3555, 3550, 3555},  // 5 picMisc with tbSound
    {2685, 2685, 1500, 1500, 1500},  // 6 tbZoom
    {9350, 9350, 5655, 5655, 5955},  // 7 tbTools
    {6105, 0, 2685, 2685, 2760},     // 8 tbProTools
};

}  // namespace

// Each call creates new toolbars and adds to the image list members, so this is meant to run once.
// The keys in the tables are what the click handlers compare, so renaming one here means renaming
// it there too.
void frmMain::BuildToolbars() {
  tbFileAndEdit = MakeToolBar("tbFileAndEdit",
                              {{"New", "Create a new, empty audio file", P, nullptr},
                               {"Open", "Open an existing audio file", P, nullptr},
                               {"Save", "Save as...", P, "SaveAs"},
                               {"Close", "Close open file without saving", P, nullptr},
                               kSep,
                               {"Setup", "Program Properties/Setup Options", P, "Properties"},
                               kSep,
                               {"Cut", "Cut", P, nullptr},
                               {"Copy", "Copy", P, nullptr},
                               {"Paste", "Paste", P, nullptr},
                               kSep,
                               {"Undo", "Undo", P, nullptr},
                               {"Re-Do", "Redo", P, "Redo"}},
                              ilFileAndEdit16, ilFileAndEdit32, this);

  tbPlayAndRecord = MakeToolBar("tbPlayAndRecord",
                                {{"Play", "Play audio", P, nullptr},
                                 {"PausePlay", "Pause playing audio", P, "Pause"},
                                 {"StopPlay", "Stop playing audio", P, "Stop"},
                                 {"ResumePlay", nullptr, P, "Resume"},
                                 kSep,
                                 {"Record", "Start Recording", P, nullptr},
                                 {"StopRecord", "Stop Recording", P, nullptr}},
                                ilPlayRecord16, ilPlayRecord32, this);
  // Button positions count from 1. Separators are passed over, and the real buttons start
  // disabled.
  for (int i = 1; i <= tbPlayAndRecord->ButtonCount(); ++i)
    if (!tbPlayAndRecord->Buttons(i)->isSeparator()) tbPlayAndRecord->Buttons(i)->setEnabled(false);

  tbSystem = MakeToolBar("tbSystem", {{"Help", nullptr, P, nullptr}, {"Exit", nullptr, P, nullptr}}, ilSystem16,
                         ilSystem32, this);

  tbAudioEdit = MakeToolBar("tbAudioEdit",
                            {{"PasteFromFile", "paste from file", P, nullptr},
                             {"PasteFromClipboard", "Paste from clipboard", P, nullptr},
                             {"MixFromFile", "Mix from file", P, nullptr},
                             {"Mix", "Mix from clipboard", P, nullptr},
                             {"Tools", "Tools", D, "Toolbox"},
                             {"RemoveSilence", "Remove silence from the selection", P, nullptr},
                             {"MakeSilent", "Make the selection silent", P, nullptr}},
                            ilAudioEdit16, ilAudioEdit32, this);
  // The menu entries hang on the button with the key Tools, so they come after the table that
  // creates it. The entry key ToolBox further down differs only in case from Toolbox, which is the
  // picture's name.
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolOpenWith"), QStringLiteral("Open with..."));
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolPlayAndRecord"),
                             QStringLiteral("Play and Record"));
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("Player"), QStringLiteral("Load External Player"));
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolsSetup"), QStringLiteral("Options"));
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolsConvert"),
                             QStringLiteral("Convert Sample Type..."));
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("ToolBox"), QStringLiteral("Tool Box"));
  tbAudioEdit->AddButtonMenu(QStringLiteral("Tools"), QStringLiteral("Burn"), QStringLiteral("Burn"))
      ->setVisible(false);
  // The editor toolbar shows at start, as its menu item and band say.
  tbAudioEdit->setVisible(true);

  tbSound = MakeToolBar("tbSound",
                        {{"Left", "Left", C, "ChannelLeft"},
                         {"Right", "Right", C, "ChannelRight"},
                         {"AGC", "Automatic ain Control", C, nullptr},
                         {"Equalizer", "Show or Hide Equalizer", C, nullptr}},
                        ilSound16, ilSound32, this);
  tbSound->Buttons(QStringLiteral("Equalizer"))->setChecked(true);

  tbZoom = MakeToolBar("tbZoom",
                       {{"ZoomIn", "Zoom In", P, nullptr},
                        {"ZoomOut", "Zoom Out", P, nullptr},
                        {"Zoom100", "Zoom 100%", P, nullptr},
                        kSep,
                        {"Camera", "Save Waveform Image", P, nullptr}},
                       imgZoom16, imgZoom32, this);

  tbTools = MakeToolBar("tbTools",
                        {{"Invert", "Invert tracks in selection", P, nullptr},
                         {"Silence", "Make the selection silent", P, "MakeSilent"},
                         {"Volume", "Increase or decrease volume of selection", P, nullptr},
                         {"FadeIn", "Fade in selection", P, nullptr},
                         {"FadeOut", "Fade out selection", P, nullptr},
                         {"Normalize", "Normalize the selection", P, nullptr},
                         {"Flanger", "Apply flanger filter to selection", P, nullptr},
                         {"Vibrato", "Apply vibrato filter to the selection", P, nullptr},
                         {"Delay", "Apply delay filter to the selection", P, nullptr},
                         {"Notch", "Apply notch filter to the selection", P, nullptr},
                         {"BandPass", "Apply band pass filter to the selection", P, nullptr},
                         {"HiPass", "Apply a Hi Pass filter to the selection", P, "HighPass"},
                         {"LowPass", "Apply a Low Pass filter to the selection", P, nullptr},
                         {"LowShelf", "Apply a low shelf filter to selection", P, nullptr},
                         {"HighShelf", "Apply a high shelf filter to selection", P, nullptr},
                         {"FastFourier", "Apply fast fourier transfer filter to the selection", P, nullptr},
                         {"InsSilence", "Insert silence at the cursor", P, nullptr}},
                        ilTools16, ilTools32, this);
  // The button is hidden, not left out, so it can still be found by its key and the later buttons
  // keep their positions.
  tbTools->Buttons(QStringLiteral("Silence"))->setVisible(false);

  tbProTools = MakeToolBar("tbProTools",
                           {{"Amplify", "Amplifier", P, nullptr},
                            {"AudioEnvelope", "Audio Envelope", P, nullptr},
                            {"Chorus", "Chorus", P, nullptr},
                            {"AddNoise", "Add Noise", P, nullptr},
                            {"Pitch", "Pitch", P, nullptr},
                            {"Trim", "Trim", P, nullptr},
                            {"Reverse", "Reverse", P, nullptr},
                            {"Resample", "Resample", P, nullptr}},
                           ilProTools16, ilProTools32, this);
}

// Needs client_ and the toolbars to exist already. Positions and sizes are in twips, 1440 to the
// inch, so at 96 dpi 15 twips make one pixel.
void frmMain::BuildCoolBar() {
  CoolBar1 = new ui::CoolBar(client_);
  CoolBar1->setObjectName(QStringLiteral("CoolBar1"));

  // Band 5: the sound toolbar with the select switch beside it.
  picMisc = new QWidget(this);
  picMisc->setObjectName(QStringLiteral("picMisc"));
  ui::ResizeTwips(picMisc, 5595, 330);
  // The band takes the panel's height from its minimum.
  picMisc->setFixedHeight(ui::Px(330));
  tbSound->setParent(picMisc);
  ui::MoveTwips(tbSound, -45, 15, 1440, 330);
  // The x of -45 set just above is replaced by 0 so that the left edge is not cut off by the
  // panel; y stays as converted from 15 twips.
  tbSound->move(0, tbSound->y());
  Label8 = new QLabel(picMisc);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label8->setFrameShape(QFrame::VLine);
  Label8->setFrameShadow(QFrame::Sunken);
  ui::MoveTwips(Label8, 1395, 30, 45, 285);
  lblSelectMenu = new FrameClickLabel(QStringLiteral("Samples"), picMisc);
  lblSelectMenu->setObjectName(QStringLiteral("lblSelectMenu"));
  lblSelectMenu->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  lblSelectMenu->move(ui::Px(1485), ui::Px(75));
  lblSelectMenu->adjustSize();
  lblSelectMenu->setCursor(Qt::PointingHandCursor);
  Panel6 = new QFrame(picMisc);
  Panel6->setObjectName(QStringLiteral("Panel6"));
  Panel6->setFrameShape(QFrame::StyledPanel);
  Panel6->setFrameShadow(QFrame::Sunken);
  ui::MoveTwips(Panel6, 2145, 30, 1305, 255);
  Image1 = new FrameClickLabel(Panel6);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(FrameImage(QStringLiteral("SelectAll32")).pixmap(12, 12));
  // Centres the 12 pixel picture, so Panel6 must have its size by now. A panel 17 pixels high
  // gives (17 - 12) / 2 = 2.
  Image1->setGeometry(3, (Panel6->height() - 12) / 2, 12, 12);
  lblSelectAll = new FrameClickLabel(QStringLiteral("Select All"), Panel6);
  lblSelectAll->setObjectName(QStringLiteral("lblSelectAll"));
  lblSelectAll->setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  // The text starts at 19, four pixels after the picture, which ends at 3 + 12 = 15. Taking 21
  // from the width leaves two pixels free on the right.
  lblSelectAll->setGeometry(19, 0, Panel6->width() - 21, Panel6->height());
  lblSelectAll->setCursor(Qt::PointingHandCursor);

  // Design sizes of the eight bands; every band is 330 high.
  CoolBar1->AddBand(tbFileAndEdit, 4005, 5550, false);
  // The call order gives the bands their numbers. Inserting a band in the middle would shift
  // kBands, the arrays in SetToolBars and SetBandWidths, and the numbers written into the View
  // handlers.
  CoolBar1->AddBand(tbPlayAndRecord, 4005, 0, false);
  CoolBar1->AddBand(tbSystem, 795, 795, false);
  CoolBar1->AddBand(tbAudioEdit, 2595, 2595, true);
  CoolBar1->AddBand(picMisc, 3480, 3480, false);
  CoolBar1->AddBand(tbZoom, 1500, 1500, false);
  CoolBar1->AddBand(tbTools, 5655, 5655, true);
  CoolBar1->AddBand(tbProTools, 2880, 2880, false);
  CoolBar1->SetAlign(ui::CoolBar::vbAlignTop);
  // The bar is sized before the handler below is connected, so a height change raised here does
  // not yet reach the layout methods.
  ui::MoveTwips(CoolBar1, 0, 0, 10395, 1110);
  // A new height of the cool bar moves the side panel, and the editor follows it.
  connect(CoolBar1, &ui::CoolBar::HeightChanged, this, [this](int) {
    AlignEdgeControls();
    PlaceEditorBlock();
  });
}

// Finds the toolbar's pair of lists by pointer and sets one of them. A toolbar that is not in the
// table is left alone. The table is built on each call, so it holds the current member pointers.
// Band sizes are the caller's task.
void frmMain::SwitchToolBar(KeyedToolBar* tb, bool large) {
  struct Lists {
    KeyedToolBar* tb;
    KeyedImageList *small, *large;
  };
  const Lists lists[] = {{tbFileAndEdit, &ilFileAndEdit16, &ilFileAndEdit32}, {tbPlayAndRecord, &ilPlayRecord16, &ilPlayRecord32},
                         {tbSystem, &ilSystem16, &ilSystem32},                {tbAudioEdit, &ilAudioEdit16, &ilAudioEdit32},
                         {tbSound, &ilSound16, &ilSound32},                   {tbZoom, &imgZoom16, &imgZoom32},
                         {tbTools, &ilTools16, &ilTools32},                   {tbProTools, &ilProTools16, &ilProTools32}};
  for (const Lists& l : lists)
    if (l.tb == tb) tb->SetImageList(large ? l.large : l.small);
}

// Example: small images, large icons on, and a window that has just grown past the cap. Entry
// state is 0 and bandHeight 620; step 4 enlarges the lead, step 5 sets the state to 0 again, now
// meaning large, and the followers grow. On narrowing, entry state is 1 and bandHeight 310, and
// the same steps run the other way.
void frmMain::SetToolBars() {
  // 1. The caps: a fixed size or the maximised window, whichever is smaller.
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // On a screen 800 pixels wide at 96 dpi the available width is 12000 twips, so the cap is 11805.
  // At 640 pixels it is 9600 and the screen sets the limit. A window exactly at the cap does not
  // count as wide.
  const double widthCap = std::min(11805.0, std::round(ui::Twips(avail.width())));
  const double heightCap = std::min(9000.0, std::round(ui::Twips(avail.height())));
  const double winW = ui::Twips(frameGeometry().width());
  const double winH = ui::Twips(frameGeometry().height());
  const bool wide = winW > widthCap;

  // 2. Entry state.
  double bandHeight;
  // The lead's real height tells which images it shows. bandHeight is the height for the opposite
  // size, since it is needed when the toolbars switch: 310 if they are large now, 620 if they are
  // small.
  if (tbFileAndEdit->HeightTwips() > 340) {
    lToolbarState = 1;
    bandHeight = 310;
  } else {
    lToolbarState = 0;
    bandHeight = 620;
  }

  // 3. The pro-tools band takes a row of its own on a large screen with both options on.
  CoolBar1->Bands(8).SetNewRow(wide && winH > heightCap && bLargeIcons && bAddBar);

  // 4. The lead toolbar.
  if (wide && bLargeIcons && lToolbarState == 0 && tbFileAndEdit->HeightTwips() < 340) {
    SwitchToolBar(tbFileAndEdit, true);
    CoolBar1->Bands(1).SetMinHeight(bandHeight);
    CoolBar1->Bands(1).SetWidth(6315);
    CoolBar1->Bands(1).SetMinWidth(6315);
  } else if (wide && !bLargeIcons && lToolbarState == 0 && winH > 340) {
    // Here the entry state is 0, so bandHeight holds 620, the height for large images. That is why
    // the height below is written out.
    SwitchToolBar(tbFileAndEdit, false);
    // The band keeps the height of the small images it shows.
    CoolBar1->Bands(1).SetMinHeight(310);
    CoolBar1->Bands(1).SetWidth(6315);
    CoolBar1->Bands(1).SetMinWidth(6315);
  } else if (!wide && lToolbarState == 1 && tbFileAndEdit->HeightTwips() > 340) {
    SwitchToolBar(tbFileAndEdit, false);
    CoolBar1->Bands(1).SetMinHeight(bandHeight);
    CoolBar1->Bands(1).SetWidth(3930);
    CoolBar1->Bands(1).SetMinWidth(3930);
  }

  // 5. From here on 0 means the lead shows large images, 1 small ones.
  lToolbarState = tbFileAndEdit->HeightTwips() > 340 ? 0 : 1;

  // 6. The other toolbars follow the lead.
  KeyedToolBar* const followers[] = {nullptr,     nullptr, tbPlayAndRecord, tbSystem, tbAudioEdit,
                                     tbSound,     tbZoom,  tbTools,         tbProTools};
  // These use the state from step 5, so they ask whether the lead really has the size wanted. If
  // the window is wide and large icons are off, neither holds and the loop changes nothing.
  const bool growCase = wide && bLargeIcons && lToolbarState == 0;
  const bool shrinkCase = !wide && lToolbarState == 1;
  for (int band = 2; band <= 8; ++band) {
    KeyedToolBar* tb = followers[band];
    // Toolbars that are already large are skipped, so a repeated call does not reset the widths of
    // their bands. Band 5 is measured by tbSound, although the band's child is picMisc.
    if (growCase && tb->HeightTwips() < 340) {
      SwitchToolBar(tb, true);
      CoolBar1->Bands(band).SetMinHeight(bandHeight);
      if (band == 8) {
        // 8. The large pro-tools toolbar takes its own band's widths.
        CoolBar1->Bands(8).SetMinHeight(bandHeight);
        CoolBar1->Bands(8).SetWidth(kBands[8].largeWidth);
        CoolBar1->Bands(8).SetMinWidth(kBands[8].largeMin);
      } else {
        CoolBar1->Bands(band).SetWidth(kBands[band].largeWidth);
        // Without bAddBar the tools band may shrink to nothing; with it, the band keeps at least
        // 9350 twips.
        CoolBar1->Bands(band).SetMinWidth(band == 7 && !bAddBar ? 0 : kBands[band].largeMin);
      }
      if (band == 5) {
        // 7. The sound toolbar grows and the labels beside it move right.
        ui::ResizeTwips(tbSound, 2440, ui::Twips(tbSound->height()));
        // The three moves build on each other from left to right, so their order matters. The
        // label starts at about 2470 + 45 + 60 = 2575 twips, and the panel follows the label's own
        // width.
        Label8->move(ui::Px(2470), Label8->y());
        lblSelectMenu->move(Label8->x() + Label8->width() + ui::Px(60), lblSelectMenu->y());
        Panel6->move(lblSelectMenu->x() + lblSelectMenu->width() + ui::Px(30), Panel6->y());
      }
    } else if (shrinkCase && tb->HeightTwips() > 340) {
      SwitchToolBar(tb, false);
      CoolBar1->Bands(band).SetMinHeight(bandHeight);
      CoolBar1->Bands(band).SetWidth(kBands[band].smallWidth);
      CoolBar1->Bands(band).SetMinWidth(kBands[band].smallMin);
      if (band == 5) {
        // Puts back the fixed positions and the toolbar width that BuildCoolBar gave these
        // controls. A change to the numbers there has to be repeated here.
        Label8->move(ui::Px(1395), Label8->y());
        lblSelectMenu->move(ui::Px(1485), lblSelectMenu->y());
        Panel6->move(ui::Px(2145), Panel6->y());
        ui::ResizeTwips(tbSound, 1440, ui::Twips(tbSound->height()));
      }
    }
    if (band == 5 && (growCase || shrinkCase)) {
      // The labels of band 5 stay centred on the sound toolbar.
      lblSelectMenu->move(lblSelectMenu->x(), tbSound->height() / 2 - lblSelectMenu->height() / 2);
      // Half the toolbar's height less half the control's own: a toolbar of 40 pixels and a panel
      // of 17 give 20 - 8 = 12.
      Panel6->move(Panel6->x(), tbSound->height() / 2 - Panel6->height() / 2);
      Label8->resize(Label8->width(), tbSound->height());
      // The panel grows with the toolbar but does not fall below its design height of 330 twips.
      // The band takes its height from this.
      picMisc->setFixedHeight(std::max(ui::Px(330), tbSound->height()));
      tbSound->move(tbSound->x(), 0);
    }
  }

  // 9.
  CoolBar1->Refresh();
}

// Sets both the width and the minimum to the start value, so it overrides what SetToolBars chose.
// Run after enlarging, it would cut band 7 from 9350 to 5955. The children's heights are kept, and
// for band 5 the panel is resized, not the sound toolbar in it.
void frmMain::SetBandWidths() {
  QWidget* const children[] = {nullptr, tbFileAndEdit, tbPlayAndRecord, tbSystem, tbAudioEdit,
                               picMisc, tbZoom,        tbTools,         tbProTools};
  for (int band = 1; band <= 8; ++band) {
    const double w = kBands[band].start;
    ui::ResizeTwips(children[band], w, ui::Twips(children[band]->height()));
    CoolBar1->Bands(band).SetWidth(w);
    CoolBar1->Bands(band).SetMinWidth(w);
  }
  mnuFileInformation->setVisible(false);
  CoolBar1->Refresh();
}

void frmMain::mnuEditorToolbar_Click() {
  // The check mark is read as the state before the click, and toolbar, band and mark all take the
  // opposite.
  const bool state = !mnuEditorToolbar->isChecked();
  tbAudioEdit->setVisible(state);
  CoolBar1->Bands(4).SetVisible(state);
  mnuEditorToolbar->setChecked(state);
}

void frmMain::mnutbTools_Click() {
  if (mnutbTools->isChecked()) {
    mnutbTools->setChecked(false);
    tbTools->setVisible(false);
    CoolBar1->Bands(7).SetVisible(false);
    // The sound band is hidden and shown together with the tools band, so this one menu item
    // governs both.
    CoolBar1->Bands(5).SetVisible(false);
    CoolBar1->Bands(6).SetWidth(4000);
  } else {
    mnutbTools->setChecked(true);
    tbTools->setVisible(true);
    CoolBar1->Bands(7).SetVisible(true);
    CoolBar1->Bands(5).SetVisible(true);
  }
  CoolBar1->Refresh();
  Form_Resize();
}

void frmMain::mnuProTools_Click() {
  const bool state = !mnuProTools->isChecked();
  mnuProTools->setChecked(state);
  CoolBar1->Bands(8).SetVisible(state);
  tbProTools->setVisible(state);
  CoolBar1->Refresh();
  Form_Resize();
}

void frmMain::mnuTBTop_Click() {
  // The two placement items act as a pair. Leaving early when the item is checked keeps a second
  // click from doing the layout again or clearing the mark.
  if (mnuTBTop->isChecked()) return;
  CoolBar1->SetAlign(ui::CoolBar::vbAlignTop);
  AlignEdgeControls();
  Form_Resize();
  mnuTBTop->setChecked(true);
  mnuTBBottom->setChecked(false);
}

void frmMain::mnuTBBottom_Click() {
  if (mnuTBBottom->isChecked()) return;
  // The bar takes its new edge before the edge controls are aligned and the form is laid out.
  CoolBar1->SetAlign(ui::CoolBar::vbAlignBottom);
  AlignEdgeControls();
  mnuTBTop->setChecked(false);
  mnuTBBottom->setChecked(true);
  Form_Resize();
}

// Translates the button's key into a menu item's name and hands it to Run. The keys in the table
// are distinct, so at most one command runs; an unlisted key does nothing.
void frmMain::tbFileAndEdit_ButtonClick(QAction* Button) {
  static const std::pair<const char*, const char*> kItems[] = {
      {"New", "mnuNew"},   {"Open", "mnuOpen"}, {"Save", "mnuSave"},   {"Close", "mnuClose"}, {"Setup", "mnuSetup"},
      {"Cut", "mnuCut"},   {"Copy", "mnuCopy"}, {"Paste", "mnuPaste"}, {"Re-Do", "mnuRedo"},  {"Undo", "mnuUndo"}};
  const QString key = KeyedToolBar::Key(Button);
  for (const auto& [buttonKey, item] : kItems)
    if (key == QLatin1String(buttonKey)) Run(QString::fromLatin1(item));
}

void frmMain::tbSystem_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  // Help calls its handler directly, while Exit goes through Run like the file toolbar's buttons.
  if (key == QLatin1String("Help")) mnuHelp_Click();
  else if (key == QLatin1String("Exit")) Run(QStringLiteral("mnuExit"));
}
