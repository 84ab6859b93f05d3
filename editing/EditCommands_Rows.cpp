// The items of the main window that the editing commands answer.
#include "editing/EditCommands.h"

// Builds the table that ties each named item of the main window to the command that answers it. A
// row holds the item's name as a string and a lambda that forwards to a method of this object. The
// lambdas capture this, so the EditCommands object must outlive the returned rows and any copy of
// them. The names are plain strings that the compiler can't check, so renaming an item means
// changing its row here too. Form_KeyDown and the AudioEditor1 notices have no row, so they can't
// be reached through this table.
app::CommandRows EditCommands::Rows() {
  // A row sets only the callbacks its item needs: click for plain items, button for a toolbar,
  // which also passes the pressed action, and buttonMenu for a button's drop-down entry.
  // Designated initializers must follow the order in which the fields are declared, so button
  // stays before buttonMenu. Several items may share one handler, as lblSelectAll, Image1 and
  // mnuSelectAll do. The number in an indexed name is repeated by hand as the argument, so
  // "opVStype(3)" must call opVStype_Click(3).
  return {
      // Edit
      {.item = "mnuCut", .click = [this] { mnuCut_Click(); }},
      {.item = "mnuCopy", .click = [this] { mnuCopy_Click(); }},
      {.item = "mnuPaste", .click = [this] { mnuPaste_Click(); }},
      {.item = "mnuDelete", .click = [this] { mnuDelete_Click(); }},
      {.item = "mnuPasteFromFile", .click = [this] { mnuPasteFromFile_Click(); }},
      {.item = "mnuMix", .click = [this] { mnuMix_Click(); }},
      {.item = "mnuMixFromFile", .click = [this] { mnuMixFromFile_Click(); }},
      {.item = "mnuUndo", .click = [this] { mnuUndo_Click(); }},
      {.item = "mnuRedo", .click = [this] { mnuRedo_Click(); }},
      // Selection, navigation and markers
      {.item = "lblSelectAll", .click = [this] { lblSelectAll_Click(); }},
      {.item = "Image1", .click = [this] { lblSelectAll_Click(); }},
      {.item = "mnuSelectAll", .click = [this] { lblSelectAll_Click(); }},
      {.item = "lblSelectMenu", .click = [this] { mnuSelect_Click(); }},
      {.item = "mnuSelect", .click = [this] { mnuSelect_Click(); }},
      {.item = "mnuGotoSample", .click = [this] { mnuGotoSample_Click(); }},
      {.item = "mnuFirstSample", .click = [this] { mnuFirstSample_Click(); }},
      {.item = "mnuLastSample", .click = [this] { mnuLastSample_Click(); }},
      {.item = "imgFirst", .click = [this] { imgFirst_Click(); }},
      {.item = "imgLast", .click = [this] { imgLast_Click(); }},
      {.item = "imgBumpLeft", .click = [this] { imgBumpLeft_Click(); }},
      {.item = "imgBumpRight", .click = [this] { imgBumpRight_Click(); }},
      {.item = "mnuMarkerList", .click = [this] { mnuMarkerList_Click(); }},
      {.item = "mnuAddMarker", .click = [this] { mnuAddMarker_Click(); }},
      {.item = "chSelect", .click = [this] { chSelect_Click(); }},
      // View
      {.item = "mnuWaveForm", .click = [this] { mnuWaveForm_Click(); }},
      {.item = "mnuSpectral", .click = [this] { mnuSpectral_Click(); }},
      {.item = "mnuZoomIn", .click = [this] { mnuZoomIn_Click(); }},
      {.item = "mnuZoomOut", .click = [this] { mnuZoomOut_Click(); }},
      {.item = "mnuZoom100", .click = [this] { mnuZoom100_Click(); }},
      {.item = "tbZoom", .button = [this](QAction* b) { tbZoom_ButtonClick(b); }},
      {.item = "opHStype(1)", .click = [this] { opHStype_Click(1); }},
      {.item = "opHStype(2)", .click = [this] { opHStype_Click(2); }},
      {.item = "opVStype(1)", .click = [this] { opVStype_Click(1); }},
      {.item = "opVStype(2)", .click = [this] { opVStype_Click(2); }},
      {.item = "opVStype(3)", .click = [this] { opVStype_Click(3); }},
      {.item = "opVSOrien(1)", .click = [this] { opVSOrien_Click(1); }},
      {.item = "opVSOrien(2)", .click = [this] { opVSOrien_Click(2); }},
      {.item = "chHScaleGrid", .click = [this] { chHScaleGrid_Click(); }},
      {.item = "chVScaleGrid", .click = [this] { chVScaleGrid_Click(); }},
      {.item = "chHScale", .click = [this] { chHScale_Click(); }},
      {.item = "chVScale", .click = [this] { chVScale_Click(); }},
      {.item = "mnuSaveBitmap", .click = [this] { SaveWaveImage(); }},
      // Edit toolbar and tools
      {.item = "tbAudioEdit",
       .button = [this](QAction* b) { tbAudioEdit_ButtonClick(b); },
       .buttonMenu = [this](QAction* m) { tbAudioEdit_ButtonMenuClick(m); }},
      {.item = "mnuConvertSampleType", .click = [this] { mnuConvertSampleType_Click(); }},
      {.item = "mnuFileInformation", .click = [this] { mnuFileInformation_Click(); }},
  };
}
