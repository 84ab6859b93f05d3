// The items of the main window that the document commands answer.
#include "documents/DocumentCommands.h"

// Builds a new table on every call, pairing an item's name with the handler that answers it. The
// lambdas hold this, so the rows must not be used after the DocumentCommands object is destroyed.
app::CommandRows DocumentCommands::Rows() {
  using app::Enabling;
  app::CommandRows rows = {
      {.item = "mnuNew", .click = [this] { mnuNew_Click(); }},
      {.item = "mnuOpen", .click = [this] { mnuOpen_Click(); }},
      {.item = "mnuSaveNoChange", .click = [this] { mnuSaveNoChange_Click(); }},
      {.item = "mnuSave", .click = [this] { mnuSave_Click(); }},
      {.item = "mnuSaveSelected", .click = [this] { mnuSaveSelected_Click(); }, .enabling = Enabling::Selection},
      {.item = "mnuConvert", .click = [this] { mnuConvert_Click(); }},
      {.item = "mnuClose", .click = [this] { mnuClose_Click(); }},
      {.item = "mnuExit", .click = [this] { mnuExit_Click(); }},
      {.item = "mnuInfo", .click = [this] { mnuInfo_Click(); }},
      {.item = "mnuOpenWith", .click = [this] { mnuOpenWith_Click(); }},
      {.item = "txtSource", .click = [this] { txtSource_Change(); }},
  };
  static const char* const kFavorites[] = {"mnuFavorites(0)", "mnuFavorites(1)", "mnuFavorites(2)",
                                           "mnuFavorites(3)"};
  // The index is captured by value, so each row keeps its own number: "mnuFavorites(2)" calls
  // mnuFavorites_Click(2). The loop bound has to match the number of names in kFavorites.
  for (int i = 0; i < 4; ++i) rows.push_back({.item = kFavorites[i], .click = [this, i] { mnuFavorites_Click(i); }});
  return rows;
}
