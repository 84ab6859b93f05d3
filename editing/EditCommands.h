#pragma once
// The editing commands of the main window: cut, copy, paste, mix and undo; selection,
// navigation, markers and the window's own keys; the read-outs of length, view and selection
// and the enabling of the editing commands; view mode, zoom, scales and the picture of the
// wave; the edit toolbar and the editing tools of the Tools menu.
//
// Every command that changes the audio marks the document modified, so that closing or
// abandoning it asks first. The commands reach the rest of the main window through the
// frame's services, and the frame's widgets they work on through EditWidgets.

#include <QString>
#include <cstdint>

#include "app/CommandRows.h"

namespace app {
class FrameServices;
}
class FrameClickLabel;
class KeyedToolBar;
class PanelStatusBar;
class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;

// The frame's widgets the editing commands read, enable and label. Filled by the frame.
struct EditWidgets {
  // Menu items: File Information (File), Select All (Navigate) and the two view modes. Save
  // Selected and the Effects and Filters menus follow the selection through their rows.
  QAction *mnuFileInformation, *mnuSelectAll, *mnuWaveForm, *mnuSpectral;
  // The toolbars enabled with the selection.
  KeyedToolBar *tbTools, *tbProTools, *tbAudioEdit, *tbZoom;
  // Read-outs: status bar panels 3 to 7, the selection and view boxes of the zoom panel, the
  // bump arrows' tips, "Select All"/"Select None".
  PanelStatusBar* StatusBar1;
  QLineEdit *txtSelStart, *txtSelEnd, *txtZHstart, *txtZHend;
  FrameClickLabel *imgBumpLeft, *imgBumpRight, *lblSelectAll;
  // The bump arrows' step list and the scale boxes of the zoom panel.
  QListWidget* lstIndex;
  QCheckBox *chHScaleGrid, *chVScaleGrid;
  // Never shown: the selection switch whose change enables the commands, the scales' switches.
  QCheckBox *chSelect, *chHScale, *chVScale;
};

class EditCommands {
 public:
  EditCommands(app::FrameServices& frame, const EditWidgets& widgets);

  // The items of the main window these commands answer.
  app::CommandRows Rows();

  // ---- Edit and clipboard ----
  void mnuCut_Click();
  void mnuCopy_Click();
  void mnuPaste_Click();
  void mnuDelete_Click();
  void mnuPasteFromFile_Click();
  void mnuMix_Click();
  void mnuMixFromFile_Click();
  void mnuUndo_Click();
  void mnuRedo_Click();
  // Shows the mix dialog with both shares at 50; false when it was cancelled.
  bool AskMixShares();
  // Makes an empty document when none exists (paste and mix need one).
  void EnsureDocumentForInsert();

  // ---- Selection, navigation, markers, keys ----
  void lblSelectAll_Click();
  void mnuSelect_Click();
  void mnuGotoSample_Click();
  void mnuFirstSample_Click();
  void mnuLastSample_Click();
  void imgFirst_Click();
  void imgLast_Click();
  void imgBumpLeft_Click();
  void imgBumpRight_Click();
  // KeyCode a Qt::Key; set to 0 when the key was taken.
  void Form_KeyDown(int& KeyCode, int Shift);
  void mnuMarkerList_Click();
  void mnuAddMarker_Click();

  // ---- Read-outs, enabling, the editor's notices ----
  void ShowSelectionInfo();
  void EnableCommands(bool hasSelection, bool isEmpty);
  void chSelect_Click();
  void AudioEditor1_SelectionChanged();
  void AudioEditor1_ViewChanged();
  void AudioEditor1_Progress(int16_t Percent);
  void AudioEditor1_MarkerClicked(int32_t Index);

  // ---- View ----
  void mnuWaveForm_Click();
  void mnuSpectral_Click();
  void mnuZoomIn_Click();
  void mnuZoomOut_Click();
  void mnuZoom100_Click();
  void tbZoom_ButtonClick(QAction* Button);
  void opHStype_Click(int Index);
  void opVStype_Click(int Index);
  void opVSOrien_Click(int Index);
  void chHScaleGrid_Click();
  void chVScaleGrid_Click();
  void chHScale_Click();
  void chVScale_Click();
  // Writes a bitmap of the wave display to a file the user chooses.
  void SaveWaveImage();

  // ---- Edit toolbar and tools ----
  void tbAudioEdit_ButtonClick(QAction* Button);
  void tbAudioEdit_ButtonMenuClick(QAction* ButtonMenu);
  void mnuConvertSampleType_Click();
  void mnuFileInformation_Click();
  // Copies the source path into the tool box and shows it modally; bDialogCancelled is then as
  // the tool box left it.
  void ShowToolBox(const QString& source);

 private:
  app::FrameServices& frame_;
  EditWidgets widgets_;
};
