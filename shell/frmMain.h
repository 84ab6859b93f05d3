#pragma once
// The main window: the editor control with its menus, toolbars and side panel. One instance
// for the whole run; other windows reach it through ui::Load<frmMain>().
//
// The window's members are defined in the folder of the subsystem that owns them: the frame,
// layout and settings in shell/, document commands in documents/, editing in editing/,
// transport in transport/, burning in burning/.
//
// Controls are placed in twips from fixed positions, as the layout code expects. The
// controls that sit on an edge (the cool bar, the source strip, the status bar and the side
// panel) follow the window's size by themselves; everything else is placed by Form_Resize.

#include <QMainWindow>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <memory>

#include "controls/kelbutton/kelButton.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Forms.h"
#include "platform/ui/CoolBar.h"
#include "app/FrameControls.h"

namespace app {
class FrameServices;
}
class DocumentCommands;
class EditCommands;
class EffectCommands;
class TransportCommands;

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QTimer;

class frmMain : public ui::FormWindow<QMainWindow> {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;
  void Form_Unload(bool& cancel) override;

  // Start-up asked the process to end (no recording device).
  bool StartupEnded() const { return bStartupEnded; }
  // Offers the unsaved sound a run that ended without closing left behind.
  void OfferRecovery();
  // Opens a file named on the command line from the event loop, so that the window is on the
  // screen and stays alive while the file opens.
  void OpenCommandlineWhenShown(const QString& path);

  // ---- The command classes of the window folders, made in the constructor ----
  // documents/
  DocumentCommands& Documents() { return *m_Documents; }

  // editing/
  std::unique_ptr<EditCommands> m_Editing;
  std::unique_ptr<EffectCommands> m_Effects;
  EditCommands& Editing();
  EffectCommands& Effects();
  // Makes the two from the frame's services and widgets (shell/frmMain_Editing.cpp).
  void MakeEditingCommands();

  // transport/
  std::unique_ptr<TransportCommands> m_Transport;
  TransportCommands& Transport() { return *m_Transport; }
  void MakeTransport();

  // burning/
  std::unique_ptr<class BurnCommands> m_Burning;
  BurnCommands& Burning();

  // ---- Members other subsystems call ----
  void NewFile();                              // documents
  void OpenCommandline(const QString& path);   // documents
  void GetFormSettings();                      // shell

  // ---- Frame: menu pictures, toolbars and the cool bar ----
  void SetMenuIcons();
  void SetToolBars();
  void SetBandWidths();
  // The stop step of many commands: stops playback (playing or paused), then recording.
  void StopTransport();
  // Hand-overs to dialogs of other subsystems. ShowOptionsDialog loads the options dialog and
  // shows it modally (shell). ShowToolBox copies the source path into the tool box and shows
  // it modally; bDialogCancelled is then as the tool box left it (editing).
  void ShowOptionsDialog();
  void ShowToolBox(const QString& source);

  // ---- Layout (shell) ----
  void Form_Resize();
  void picVolume_Resize();
  void picEqualizer_Resize();
  void picSource_Resize();
  void ArrangeSidePanels();
  void VScroll1_Change();
  void VScroll1_Scroll();
  void imgHide_Click();
  void imgShow_Click();
  void imgPlayVolumeUp_Click();
  void imgPlayVolumeDown_Click();
  void imgRecordVolumeUp_Click();
  void imgRecordVolumeDown_Click();
  void imgScaleUp_Click();
  void imgScaleDown_Click();
  void imgEqualizer_Click();

  // ---- Keys seen before the controls. KeyCode is a Qt::Key, Shift the modifier bits
  // (1 Shift, 2 Ctrl, 4 Alt); a handler that sets KeyCode or KeyAscii to 0 swallows the key.
  void Form_KeyDown(int& KeyCode, int Shift);  // editing
  void Form_KeyPress(int& KeyAscii);           // transport

  // ---- Menu commands ----
  // File (documents)
  void mnuNew_Click();
  void mnuOpen_Click();
  void mnuSaveNoChange_Click();
  void mnuSave_Click();
  void mnuSaveSelected_Click();
  void mnuConvert_Click();
  void mnuClose_Click();
  void mnuFileInformation_Click();
  void mnuFavorites_Click(int Index);
  void mnuExit_Click();
  // Edit (editing)
  void mnuCut_Click();
  void mnuCopy_Click();
  void mnuPaste_Click();
  void mnuDelete_Click();
  void mnuPasteFromFile_Click();
  void mnuCopyToClipboard_Click();
  void mnuPasteFromClipboard_Click();
  void mnuMix_Click();
  void mnuMixFromFile_Click();
  void mnuUndo_Click();
  void mnuRedo_Click();
  // View
  void mnuWaveForm_Click();        // editing
  void mnuSpectral_Click();        // editing
  void mnuEditorToolbar_Click();   // frame
  void mnutbTools_Click();         // frame
  void mnuProTools_Click();        // frame
  void mnuMarkerList_Click();      // editing
  void mnuAddMarker_Click();       // editing
  void mnuInfo_Click();            // documents
  void mnuTBTop_Click();           // frame
  void mnuTBBottom_Click();        // frame
  void mnuViewEqualizer_Click();   // transport
  void mnuFirstSample_Click();     // editing
  void mnuLastSample_Click();
  void mnuGotoSample_Click();
  void mnuSelect_Click();
  void mnuSelectAll_Click();
  void mnuZoomIn_Click();
  void mnuZoomOut_Click();
  void mnuZoom100_Click();
  // Player and Recorder (transport)
  void mnuPlay_Click();
  void mnuPausePlay_Click();
  void mnuStopPlay_Click();
  void mnuResumePlay_Click();
  void mnuStartRecord_Click();
  void mnuStopRecord_Click();
  // Effects and filters (editing)
  void mnuAmplify_Click();
  void mnuDecreaseAmp_Click();
  void mnuFadeIn_Click();
  void mnuFadeOut_Click();
  void mnuNormalize_Click();
  void mnuInvert_Click();
  void mnuFlanger_Click();
  void mnuDelay_Click();
  void mnuVibrato_Click();
  void mnuStretch_Click();
  void mnuShrink_Click();
  void mnuBandPass_Click();
  void mnuLowPass_Click();
  void mnuHighPass_Click();
  void mnuLowShelf_Click();
  void mnuHighShelf_Click();
  // Tools
  void mnuOpenWith_Click();            // documents
  void mnuPlayAndRecord_Click();       // transport
  void mnuLoadPlayer_Click();          // transport
  void mnuSetup_Click();               // frame
  void mnuConvertSampleType_Click();   // editing
  void mnuResample_Click();            // editing
  void mnuSaveBitmap_Click();          // editing
  void mnuBurn_Click();                // burning
  void mnuToolbox_Click();             // frame
  // Sound (transport)
  void mnuLeft_Click();
  void mnuRight_Click();
  void mnuAGC_Click();
  void mnuPlaybackVol_Click();
  void mnuRecordVol_Click();
  void mnuSoundDevices_Click();
  // Help (shell)
  void mnuHelp_Click();
  void mnuAbout_Click();

  // ---- Toolbar buttons: the button clicked, its key is KeyedToolBar::Key(Button) ----
  void tbFileAndEdit_ButtonClick(QAction* Button);     // documents' dispatch, here
  void tbPlayAndRecord_ButtonClick(QAction* Button);   // transport
  void tbSystem_ButtonClick(QAction* Button);          // documents' dispatch, here
  void tbAudioEdit_ButtonClick(QAction* Button);       // editing
  void tbAudioEdit_ButtonMenuClick(QAction* ButtonMenu);  // editing
  void tbSound_ButtonClick(QAction* Button);           // transport
  void tbZoom_ButtonClick(QAction* Button);            // editing
  void tbTools_ButtonClick(QAction* Button);           // editing
  void tbProTools_ButtonClick(QAction* Button);        // editing

  // ---- Events of other controls ----
  void txtSource_Change();             // documents
  void TimerAmpBar_Timer();            // transport
  void lblSelectMenu_Click();          // editing
  void lblSelectAll_Click();           // editing
  void Image1_Click();                 // editing
  void imgFirst_Click();               // editing
  void imgLast_Click();                // editing
  void imgBumpLeft_Click();            // editing
  void imgBumpRight_Click();           // editing
  void chVScaleGrid_Click();           // editing
  void chHScaleGrid_Click();           // editing
  void opVStype_Click(int Index);      // editing
  void opVSOrien_Click(int Index);     // editing
  void opHStype_Click(int Index);      // editing
  void chHScale_Click();               // editing
  void chVScale_Click();               // editing
  void chSelect_Click();               // editing
  void cmbDevInput_Click();            // transport
  void cmbDevOutput_Click();           // transport
  void cmbSrcInput_Click();            // transport
  void cmbSrcOutput_Click();           // transport
  void chSelectOutput_Click();         // transport
  void chSelectInput_Click();          // transport
  void cmdMasterVol_Click(int Index);  // transport
  void cmdDevices_Click();             // transport
  void cmdAdvancedOutput_Click();      // transport
  void cmdAdvancedInput_Click();       // transport
  void cmdApplyGraphic_Click();        // transport
  void cmdSetZero_Click();             // transport
  void sldEqualizer_MouseUp();         // transport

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

  // ---- Window variables several parts share ----
  int32_t lMinHeight = 0;
  int32_t lToolbarState = 0;
  bool bMinMax = false;
  bool bHideVolume = false;
  int16_t nFFTPoints = 0;

  // A picture of the frame's image set by key (toolbar keys and image-list keys).
  static QIcon FrameImage(const QString& key);

  // ======== Members of the document commands (documents/), forwarded to Documents() ========
  // The format of the loaded audio, "" for an empty document.
  QString GetFormatString();
  // Status bar panels 1 to 3 and the level bars for the document as it is.
  void ShowFileStatus();
  // The recent-files list: "add" and "remove" a path, "display" the stored list, "save" it.
  void UpdateFavorites(const QString& command, const QString& path);
  void OpenFavorite(const QString& path);
  // The open road of the Open command; true when a file was opened.
  bool OpenSourceFile();
  // The window settings written at every close.
  void SaveFormSettings();
  // The desktop's sound settings program, if one is installed: program and arguments.
  static QStringList SoundSettingsCommand();


  // ======== Members of the editing commands (editing/) ========
  // Read-outs of length, view and selection (status bar, zoom panel, bump-arrow tips).
  void ShowSelectionInfo();
  // Enables the editing commands by whether a selection exists and the document is empty.
  void EnableCommands(bool hasSelection, bool isEmpty);
  // The editor's notices.
  void AudioEditor1_Progress(int16_t Percent);
  void AudioEditor1_SelectionChanged();
  void AudioEditor1_ViewChanged();
  void AudioEditor1_MarkerClicked(int32_t Index);


  // ======== Members of the effect dispatch and dialogs (editing/) ========
  // The graphic equalizer's twelve bands over the selection (the equalizer panel's Apply).
  void ApplyGraphicEqualizer();


  // ======== Members of the transport and the sound devices (transport/) ========
  // The source lists of the two devices, filled from their mixer lines.
  void FillInputSources();
  void FillOutputSources();
  void VolumeButtonOut_Changed();
  void VolumeButtonInput_Changed();
  void sldrVolBalanceOut_Changed();
  void sldrVolBalanceInp_Changed();
  // Events of the editor.
  void AudioEditor1_PlayRequest();
  void AudioEditor1_PauseRequest(int32_t a, int32_t b, int32_t c, int32_t d);
  void AudioEditor1_ResumeRequest(int32_t a, int32_t b, int32_t c, int32_t d);
  void AudioEditor1_PlayEnded();
  void AudioEditor1_TransportLost(bool recording);
  void AudioEditor1_Levels(int32_t left, int32_t right);
  void AudioEditor1_InputVolumeChanged(int32_t volume);
  // Connects the kit's knobs and balance sliders of the side panel.
  void InstallSoundControls();


  // ======== Members of the save commands (documents/), forwarded to Documents() ========
  // The common file dialog: mode 1 open, 2 save (then the document, or only the selected
  // range, is also stored by the road the chosen name's ending selects).
  QString ShowFileDialog(int16_t mode, bool selectionOnly);
  void SaveFileAs();


  // ======== Members of the options dialog (shell/) ========


  // ======== Members of the layout and the loading of the settings (shell/) ========
  // The editor and what sits around it (equalizer strip, progress bar, meters, scroll bar's
  // height), placed from the side panel's size.
  void PlaceEditorBlock();
  // The window's outer size in twips, title bar and border included, as the layout reads and
  // sets it.
  double WindowWidthTwips() const;
  double WindowHeightTwips() const;
  void ResizeOuterTwips(double width, double height);
  // The title bar and border the window system puts around the window, in pixels: as the
  // window system reports them once the window is on the screen, else this system's title bar.
  QSize FramePx() const;
  // An outer size asked for before the window system told its frame: applied when it does.
  QSizeF m_OuterPending;
  // Gives the right-aligned side panel a new width and aligns it again.
  void SetSidePanelWidth(double twips);
  // The height the four side-panel boxes need, in twips.
  double SidePanelNeededHeight() const;
  // Where the help file and the on-line help page are.
  static QString HelpFilePath();
  static QString OnlineHelpAddress();
  // A style that never animates, for the client area.
  static QStyle* NoAnimationStyle();
  // One run of Form_Resize's steps.
  void FormResizeOnce();
  bool m_Aligning = false;
  int m_ResizeDepth = 0;
  bool m_ResizeAgain = false;


 protected:
  // Key preview for the whole window, and the Resize events of the client area and the
  // picture boxes.
  bool eventFilter(QObject* watched, QEvent* event) override;

  bool bStartupEnded = false;

 private:
  void BuildMenus();
  void BuildToolbars();
  void BuildCoolBar();
  void BuildWindowControls();
  void BuildEqualizerStrip();
  void BuildSidePanel();
  void BuildHiddenHolder();
  void BuildImageLists();
  void ConnectHandlers();
  // Places the controls that sit on an edge of the client area.
  void AlignEdgeControls();
  // Gives a toolbar its small or large images.
  void SwitchToolBar(KeyedToolBar* tb, bool large);

  QWidget* client_ = nullptr;
  // What the window folders are offered of the frame (shell/frmMain_Services.cpp).
  std::unique_ptr<app::FrameServices> MakeServices();
  std::unique_ptr<app::FrameServices> m_Services;
  // The command classes of the window folders (made by the frmMain_<folder>.cpp files).
  std::unique_ptr<DocumentCommands> MakeDocumentCommands();
  std::unique_ptr<DocumentCommands> m_Documents;
};
