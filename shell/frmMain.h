#pragma once
// The main window: the editor control with its menus, toolbars and side panel. One instance
// for the whole run; other windows reach it only through app::Frame() and its services.
//
// The window builds its controls (frmMainControls), makes the command classes of the window
// folders and connects every item they answer from their tables of rows; a command is also
// started by its item's name (Run). What stays here is the window's own: start-up and close,
// layout and settings, the toolbars and the cool bar, options, tool box and help.
//
// Controls are placed in twips from fixed positions, as the layout code expects. The
// controls that sit on an edge (the cool bar, the source strip, the status bar and the side
// panel) follow the window's size by themselves; everything else is placed by Form_Resize.

#include <QMainWindow>
#include <QSizeF>
#include <cstdint>
#include <memory>

#include "app/CommandRows.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain_Controls.h"

namespace app {
class FrameServices;
}
class BurnCommands;
class DocumentCommands;
class EditCommands;
class EffectCommands;
class TransportCommands;

class frmMain : public ui::FormWindow<QMainWindow>, public frmMainControls {
  Q_OBJECT
 public:
  frmMain();
  ~frmMain() override;

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;
  void Form_Unload(bool& cancel) override;

  // Start-up asked the process to end (no recording device).
  bool StartupEnded() const { return bStartupEnded; }
  // The end of the start-up, run from the event loop once the window is on the screen, so that
  // its questions come up over the window and the window stays alive while a file opens: the
  // unsaved sound of a run that ended without closing is offered (when the start-up made its
  // document), then the file named on the command line, if any, opens over the document.
  void FinishStartupWhenShown(const QString& commandLinePath);

  // ---- The command classes of the window folders, made in the constructor ----
  DocumentCommands& Documents() { return *m_Documents; }
  EditCommands& Editing() { return *m_Editing; }
  EffectCommands& Effects() { return *m_Effects; }
  TransportCommands& Transport() { return *m_Transport; }
  BurnCommands& Burning() { return *m_Burning; }

  // Every item the window answers, the command classes' rows and its own.
  const app::CommandRows& Rows() const { return m_Rows; }
  // Runs the command of the item with that object name ("mnuSave", "cmdSetZero") as its
  // click would; false, and nothing runs, when no row has that name or the row is a toolbar's.
  bool Run(const QString& item);
  // Enables or disables the items of every row of this enabling group.
  void EnableGroup(app::Enabling group, bool enabled);

  // ---- Settings (shell/frmMain_Settings.cpp, frmMain_Startup.cpp) ----
  void GetFormSettings();
  // The window settings written at every close.
  void SaveFormSettings();
  // The desktop's sound settings program, if one is installed: program and arguments.
  static QStringList SoundSettingsCommand();

  // ---- Menu pictures, toolbars and the cool bar ----
  void SetMenuIcons();
  void SetToolBars();
  void SetBandWidths();
  // A picture of the window's image set by key (toolbar keys and image-list keys).
  static QIcon FrameImage(const QString& key);
  // The stop step of many commands: stops playback (playing or paused), then recording.
  void StopTransport();
  // Loads the options dialog afresh and shows it modally; it applies its changes itself.
  void ShowOptionsDialog();

  // ---- The window's own commands ----
  void mnuEditorToolbar_Click();
  void mnutbTools_Click();
  void mnuProTools_Click();
  void mnuTBTop_Click();
  void mnuTBBottom_Click();
  void mnuSetup_Click();
  void mnuToolbox_Click();
  void mnuHelp_Click();
  void mnuAbout_Click();
  // The buttons of the file-and-edit and system toolbars run the menu item of their key.
  void tbFileAndEdit_ButtonClick(QAction* Button);
  void tbSystem_ButtonClick(QAction* Button);

  // ---- Layout (shell/frmMain_Layout.cpp) ----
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
  QSize DecorationPx() const;
  // An outer size asked for before the window system told its decoration: applied when it does.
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

  // ---- Window variables several parts share ----
  int32_t lMinHeight = 0;
  int32_t lToolbarState = 0;
  bool bMinMax = false;
  bool bHideVolume = false;
  int16_t nFFTPoints = 0;

 protected:
  // Key preview for the whole window, and the Resize events of the client area and the
  // picture boxes.
  bool eventFilter(QObject* watched, QEvent* event) override;

  bool bStartupEnded = false;
  // The start-up made the document, over which a leftover unsaved sound is offered.
  bool bOfferRecovery = false;
  // Offers the unsaved sound a run that ended without closing left behind.
  void OfferRecovery();

 private:
  void BuildMenus();
  void BuildToolbars();
  void BuildCoolBar();
  void BuildWindowControls();
  void BuildEqualizerStrip();
  void BuildSidePanel();
  void BuildHiddenHolder();
  void BuildImageLists();
  // Makes the command classes, each given the services and the controls it works on
  // (shell/frmMain_Commands.cpp).
  void MakeCommands();
  // Connects every row to its item, the window's own controls, and the editor's events.
  void ConnectHandlers();
  // Places the controls that sit on an edge of the client area.
  void AlignEdgeControls();
  // Gives a toolbar its small or large images.
  void SwitchToolBar(KeyedToolBar* tb, bool large);

  QWidget* client_ = nullptr;
  // What the window folders are offered of the main window (shell/frmMain_Services.cpp).
  std::unique_ptr<app::FrameServices> MakeServices();
  std::unique_ptr<app::FrameServices> m_Services;
  std::unique_ptr<DocumentCommands> m_Documents;
  std::unique_ptr<EditCommands> m_Editing;
  std::unique_ptr<EffectCommands> m_Effects;
  std::unique_ptr<TransportCommands> m_Transport;
  std::unique_ptr<BurnCommands> m_Burning;
  app::CommandRows m_Rows;
};
