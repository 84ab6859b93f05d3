// The main window's editing and effect handlers, handed to the editing commands.
#include "editing/EditCommands.h"
#include "editing/EffectCommands.h"
#include "shell/frmMain.h"

// Connects the window's editing, view and effect handlers to two command objects, m_Editing and
// m_Effects. MakeEditingCommands creates and stores both, and nearly all the other methods are
// one-line calls into one or the other. Neither pointer is checked, so the controls must exist
// before MakeEditingCommands runs, and it must run before any forwarding handler or accessor is
// used.
void frmMain::MakeEditingCommands() {
  // The controls are matched by position only. Neighbours such as txtSelStart and txtSelEnd, or
  // chHScale and chVScale, share a type, so swapping two of them still compiles and quietly drives
  // the wrong control.
  m_Editing = std::make_unique<EditCommands>(
      *m_Services, EditWidgets{mnuSaveSelected, mnuFileInformation, mnuSelectAll, mnuWaveForm, mnuSpectral,
                               mnuOperations, mnuFilters, tbTools, tbProTools, tbAudioEdit, tbZoom, StatusBar1,
                               txtSelStart, txtSelEnd, txtZHstart, txtZHend, imgBumpLeft, imgBumpRight, lblSelectAll,
                               lstIndex, chHScaleGrid, chVScaleGrid, chSelect, chHScale, chVScale});
  // nFFTPoints goes in by address, not by value, so the effect commands can follow later changes
  // to it; the variable must outlive m_Effects.
  m_Effects = std::make_unique<EffectCommands>(*m_Services, EffectWidgets{GraphicEqualizer, tbSound, &nFFTPoints});
}

// The reference stays valid only while m_Editing keeps this object: another MakeEditingCommands
// call replaces it and leaves earlier references dangling. The same holds for Effects() below.
EditCommands& frmMain::Editing() { return *m_Editing; }
EffectCommands& frmMain::Effects() { return *m_Effects; }

// ---- Edit
void frmMain::mnuCut_Click() { m_Editing->mnuCut_Click(); }
void frmMain::mnuCopy_Click() { m_Editing->mnuCopy_Click(); }
void frmMain::mnuPaste_Click() { m_Editing->mnuPaste_Click(); }
void frmMain::mnuDelete_Click() { m_Editing->mnuDelete_Click(); }
void frmMain::mnuPasteFromFile_Click() { m_Editing->mnuPasteFromFile_Click(); }
void frmMain::mnuMix_Click() { m_Editing->mnuMix_Click(); }
void frmMain::mnuMixFromFile_Click() { m_Editing->mnuMixFromFile_Click(); }
void frmMain::mnuUndo_Click() { m_Editing->mnuUndo_Click(); }
void frmMain::mnuRedo_Click() { m_Editing->mnuRedo_Click(); }
// The two items for the system clipboard stay hidden; they have no command.
void frmMain::mnuCopyToClipboard_Click() {}
void frmMain::mnuPasteFromClipboard_Click() {}

// ---- Selection, navigation, markers, keys
void frmMain::lblSelectAll_Click() { m_Editing->lblSelectAll_Click(); }
// The image and the Select All menu item run the label's handler, so a change to that one command
// reaches all three controls.
void frmMain::Image1_Click() { m_Editing->lblSelectAll_Click(); }
void frmMain::mnuSelectAll_Click() { m_Editing->lblSelectAll_Click(); }
void frmMain::lblSelectMenu_Click() { m_Editing->mnuSelect_Click(); }
void frmMain::mnuSelect_Click() { m_Editing->mnuSelect_Click(); }
void frmMain::mnuGotoSample_Click() { m_Editing->mnuGotoSample_Click(); }
void frmMain::mnuFirstSample_Click() { m_Editing->mnuFirstSample_Click(); }
void frmMain::mnuLastSample_Click() { m_Editing->mnuLastSample_Click(); }
// The two images have commands of their own, apart from mnuFirstSample_Click and
// mnuLastSample_Click.
void frmMain::imgFirst_Click() { m_Editing->imgFirst_Click(); }
void frmMain::imgLast_Click() { m_Editing->imgLast_Click(); }
void frmMain::imgBumpLeft_Click() { m_Editing->imgBumpLeft_Click(); }
void frmMain::imgBumpRight_Click() { m_Editing->imgBumpRight_Click(); }
// KeyCode is a reference all the way through, so a change made by the command reaches the caller;
// a local copy here would lose it.
void frmMain::Form_KeyDown(int& KeyCode, int Shift) { m_Editing->Form_KeyDown(KeyCode, Shift); }
void frmMain::mnuMarkerList_Click() { m_Editing->mnuMarkerList_Click(); }
void frmMain::mnuAddMarker_Click() { m_Editing->mnuAddMarker_Click(); }

// ---- Read-outs, enabling, the editor's notices
void frmMain::ShowSelectionInfo() { m_Editing->ShowSelectionInfo(); }
// Both flags are bool, so exchanging them would compile without a warning; keep the selection flag
// first.
void frmMain::EnableCommands(bool hasSelection, bool isEmpty) { m_Editing->EnableCommands(hasSelection, isEmpty); }
void frmMain::chSelect_Click() { m_Editing->chSelect_Click(); }
void frmMain::AudioEditor1_SelectionChanged() { m_Editing->AudioEditor1_SelectionChanged(); }
void frmMain::AudioEditor1_ViewChanged() { m_Editing->AudioEditor1_ViewChanged(); }
void frmMain::AudioEditor1_Progress(int16_t Percent) { m_Editing->AudioEditor1_Progress(Percent); }
void frmMain::AudioEditor1_MarkerClicked(int32_t Index) { m_Editing->AudioEditor1_MarkerClicked(Index); }

// ---- View
void frmMain::mnuWaveForm_Click() { m_Editing->mnuWaveForm_Click(); }
void frmMain::mnuSpectral_Click() { m_Editing->mnuSpectral_Click(); }
void frmMain::mnuZoomIn_Click() { m_Editing->mnuZoomIn_Click(); }
void frmMain::mnuZoomOut_Click() { m_Editing->mnuZoomOut_Click(); }
void frmMain::mnuZoom100_Click() { m_Editing->mnuZoom100_Click(); }
void frmMain::tbZoom_ButtonClick(QAction* Button) { m_Editing->tbZoom_ButtonClick(Button); }
void frmMain::opHStype_Click(int Index) { m_Editing->opHStype_Click(Index); }
// Index is passed as it comes, counted from 1: opVStype has four slots but uses 1 to 3, leaving
// slot 0 null. Shifting it to a zero base here would select the wrong option.
void frmMain::opVStype_Click(int Index) { m_Editing->opVStype_Click(Index); }
void frmMain::opVSOrien_Click(int Index) { m_Editing->opVSOrien_Click(Index); }
void frmMain::chHScaleGrid_Click() { m_Editing->chHScaleGrid_Click(); }
void frmMain::chVScaleGrid_Click() { m_Editing->chVScaleGrid_Click(); }
void frmMain::chHScale_Click() { m_Editing->chHScale_Click(); }
void frmMain::chVScale_Click() { m_Editing->chVScale_Click(); }
// The command has a different name from the menu item, so a search for the handler's name ends
// here.
void frmMain::mnuSaveBitmap_Click() { m_Editing->SaveWaveImage(); }

// ---- Edit toolbar and tools
void frmMain::tbAudioEdit_ButtonClick(QAction* Button) { m_Editing->tbAudioEdit_ButtonClick(Button); }
void frmMain::tbAudioEdit_ButtonMenuClick(QAction* ButtonMenu) { m_Editing->tbAudioEdit_ButtonMenuClick(ButtonMenu); }
void frmMain::mnuConvertSampleType_Click() { m_Editing->mnuConvertSampleType_Click(); }
// The document commands hold this same menu action, so a state set on it by either object is seen
// by both.
void frmMain::mnuFileInformation_Click() { m_Editing->mnuFileInformation_Click(); }
// The hidden Resample item of the Tools menu has no command of its own.
void frmMain::mnuResample_Click() {}
void frmMain::ShowToolBox(const QString& source) { m_Editing->ShowToolBox(source); }

// ---- Effects
void frmMain::tbTools_ButtonClick(QAction* Button) { m_Effects->tbTools_ButtonClick(Button); }
// Presses on both effect toolbars go to m_Effects, although the toolbars themselves are handed to
// m_Editing.
void frmMain::tbProTools_ButtonClick(QAction* Button) { m_Effects->tbProTools_ButtonClick(Button); }
// No arguments are needed: the equalizer control was given to m_Effects when it was built.
void frmMain::ApplyGraphicEqualizer() { m_Effects->ApplyGraphicEqualizer(); }
void frmMain::mnuAmplify_Click() { m_Effects->mnuAmplify_Click(); }
void frmMain::mnuDecreaseAmp_Click() { m_Effects->mnuDecreaseAmp_Click(); }
void frmMain::mnuFadeIn_Click() { m_Effects->mnuFadeIn_Click(); }
void frmMain::mnuFadeOut_Click() { m_Effects->mnuFadeOut_Click(); }
void frmMain::mnuNormalize_Click() { m_Effects->mnuNormalize_Click(); }
void frmMain::mnuInvert_Click() { m_Effects->mnuInvert_Click(); }
void frmMain::mnuFlanger_Click() { m_Effects->mnuFlanger_Click(); }
void frmMain::mnuDelay_Click() { m_Effects->mnuDelay_Click(); }
void frmMain::mnuVibrato_Click() { m_Effects->mnuVibrato_Click(); }
void frmMain::mnuStretch_Click() { m_Effects->mnuStretch_Click(); }
void frmMain::mnuShrink_Click() { m_Effects->mnuShrink_Click(); }
// The filter items run in m_Effects, while the mnuFilters menu that holds them is handed to
// m_Editing.
void frmMain::mnuBandPass_Click() { m_Effects->mnuBandPass_Click(); }
void frmMain::mnuLowPass_Click() { m_Effects->mnuLowPass_Click(); }
void frmMain::mnuHighPass_Click() { m_Effects->mnuHighPass_Click(); }
void frmMain::mnuLowShelf_Click() { m_Effects->mnuLowShelf_Click(); }
void frmMain::mnuHighShelf_Click() { m_Effects->mnuHighShelf_Click(); }
