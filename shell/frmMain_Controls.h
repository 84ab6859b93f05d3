#pragma once
// The controls of the main window: menus, cool bar and toolbars, the editor with the source
// strip and the status bar, the equalizer strip, the side panel and the controls that are
// never shown. The window (frmMain) builds them in shell/frmMain_Controls.cpp and hands each
// command class the ones it works on; their names are the design's.

#include <QMenu>
#include <array>
#include <memory>

#include "app/FrameControls.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/CoolBar.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QTimer;

struct frmMainControls {
  // ---- The editor ----
  ui::AudioEditor2* AudioEditor1;

  // ---- Menus ----
  QMenu* mnuFile;
  QAction *mnuNew, *mnuOpen, *mnuSaveNoChange, *mnuSave, *mnuSaveSelected, *mnuConvert, *mnuClose,
      *mnuFileInformation, *mnuFavBar, *mnuBar11, *mnuExit;
  std::array<QAction*, 4> mnuFavorites{};
  QMenu* mnuEdit;
  QAction *mnuCut, *mnuCopy, *mnuPaste, *mnuDelete, *mnuPasteFromFile, *mnuB6, *mnuCopyToClipboard,
      *mnuPasteFromClipboard, *mnuB7, *mnuMix, *mnuMixFromFile, *mnuB4, *mnuUndo, *mnuRedo;
  QMenu* mnuView;
  QAction *mnuWaveForm, *mnuSpectral, *mnuEditorToolbar, *mnutbTools, *mnuProTools, *mnuB3;
  QMenu* mnuMarker;
  QAction *mnuMarkerList, *mnuAddMarker, *mnuInfo, *mnuBar7;
  QMenu* mnuToolBar;
  QAction *mnuTBTop, *mnuTBBottom, *mnuViewEqualizer, *mnuBar8;
  QMenu* mnuNavigate;
  QAction *mnuFirstSample, *mnuLastSample, *mnuGotoSample, *mnuSelect, *mnuSelectAll, *mnuBar9;
  QAction *mnuZoomIn, *mnuZoomOut, *mnuZoom100;
  QMenu* mnuPlayer;
  QAction *mnuPlay, *mnuPausePlay, *mnuStopPlay, *mnuResumePlay;
  QMenu* mnuRecord;
  QAction *mnuStartRecord, *mnuStopRecord;
  QMenu* mnuOperations;
  QAction *mnuAmplify, *mnuDecreaseAmp, *mnuFadeIn, *mnuFadeOut, *mnuNormalize, *mnuInvert, *mnuFlanger,
      *mnuDelay, *mnuVibrato, *mnuStretch, *mnuShrink;
  QMenu* mnuFilters;
  QAction *mnuBandPass, *mnuLowPass, *mnuHighPass, *mnuLowShelf, *mnuHighShelf;
  QMenu* mnuTools;
  QAction *mnuOpenWith, *mnuPlayAndRecord, *mnuLoadPlayer, *mnuSetup, *mnuConvertSampleType, *mnuResample,
      *mnuSaveBitmap, *mnuBurn, *mnuToolbox;
  QMenu* mnuSound;
  QAction *mnuLeft, *mnuRight, *mnuAGC, *mnuPlaybackVol, *mnuRecordVol, *mnuSoundDevices;
  QMenu* mnHelp;
  QAction *mnuHelp, *mnuB5, *mnuAbout;

  // ---- Cool bar and toolbars ----
  ui::CoolBar* CoolBar1;
  KeyedToolBar *tbFileAndEdit, *tbPlayAndRecord, *tbSystem, *tbAudioEdit, *tbSound, *tbZoom, *tbTools,
      *tbProTools;
  QWidget* picMisc;          // band 5: tbSound, the divider and the select switch
  QLabel* Label8;            // divider
  FrameClickLabel* lblSelectMenu;  // "Samples"
  QFrame* Panel6;
  FrameClickLabel* Image1;
  FrameClickLabel* lblSelectAll;  // "Select All" / "Select None"

  // Image lists: image i of a toolbar's list belongs to its button i.
  KeyedImageList ilsIcons{16};
  KeyedImageList ilFileAndEdit16{16}, ilFileAndEdit32{32}, ilPlayRecord16{16}, ilPlayRecord32{32},
      ilSystem16{16}, ilSystem32{32}, ilAudioEdit16{16}, ilAudioEdit32{32}, ilSound16{16}, ilSound32{32},
      imgZoom16{16}, imgZoom32{32}, ilTools16{16}, ilTools32{32}, ilProTools16{16}, ilProTools32{32};
  std::unique_ptr<MenuIconDrawer> m_MenuIcons;

  // ---- Window controls ----
  QWidget* picSource;
  QLineEdit* txtSource;
  PanelStatusBar* StatusBar1;
  QTimer* TimerAmpBar;
  QProgressBar* ProgressBar1;
  FrameClickLabel *imgFirst, *imgLast;
  std::array<QWidget*, 2> AmpBar{};  // level bars (AmpBar2)

  // Equalizer strip
  QWidget* picEqualizer;
  QWidget* GraphicEqualizer;  // 12-band equalizer (Equalizer2)
  QFrame* pnlEqualizer;
  QWidget* Picture4;
  QSlider* sldEqualizer;
  QLabel* Label7;
  kelButton *cmdApplyGraphic, *cmdSetZero;
  FrameClickLabel* imgEqualizer;

  // Side panel
  QWidget* picVolume;
  QScrollBar* VScroll1;
  QFrame* pnlVolume;
  QWidget* cmdDevices;  // flat button (FlatButton2)
  FrameClickLabel *imgHide, *imgShow;
  std::array<QFrame*, 2> Panel1{};
  std::array<QLabel*, 4> Label3{};
  QFrame *Panel2, *Panel3;
  std::array<QFrame*, 2> Panel4{};
  QComboBox *cmbDevOutput, *cmbDevInput, *cmbSrcOutput, *cmbSrcInput;
  QWidget *sldrVolBalanceOut, *sldrVolBalanceInp;  // flat sliders (FlatSlider2)
  std::array<QLabel*, 4> Img{};
  QWidget *VolumeButtonOut, *VolumeButtonInput;    // volume knobs (VolumeButtonB2)
  QCheckBox *chSelectOutput, *chSelectInput;
  std::array<kelButton*, 2> cmdMasterVol{};
  std::array<QWidget*, 2> Picture3{};
  QPushButton *cmdAdvancedOutput, *cmdAdvancedInput;
  FrameClickLabel *imgPlayVolumeUp, *imgPlayVolumeDown, *imgRecordVolumeUp, *imgRecordVolumeDown;
  // Scale and selection box
  QFrame* pnlZoom;
  std::array<QLabel*, 2> Label5{};
  QLabel* lblVertical;
  QCheckBox* chVScaleGrid;
  QLineEdit* txtZV;
  UpDown* udZV;
  std::array<QRadioButton*, 4> opVStype{};   // 1 to 3
  QWidget* Picture1;
  std::array<QRadioButton*, 3> opVSOrien{};  // 1 and 2
  QWidget* Picture2;
  QCheckBox* chHScaleGrid;
  std::array<QRadioButton*, 3> opHStype{};   // 1 and 2
  FrameClickLabel *imgBumpLeft, *imgBumpRight;
  QLabel* Label10;
  QWidget* Picture5;
  QListWidget* lstIndex;
  std::array<QLabel*, 2> Label6{};
  std::array<QLabel*, 4> Label4{};
  QLineEdit *txtSelStart, *txtSelEnd, *txtZHstart, *txtZHend;
  FrameClickLabel *imgScaleUp, *imgScaleDown;

  // Never shown
  QWidget* picMDI;
  QCheckBox *chHScale, *chVScale, *chSelect;
  QPushButton *Command1, *cmdBrowseForSource;
  QFrame *pnlTarget, *pnlSource;
  QLineEdit* txtTarget;
  QLabel* Label2;
};
