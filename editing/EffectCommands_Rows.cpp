// The items of the main window that the effect commands answer. The Effects and Filters menus
// are enabled with the selection as a whole; their items keep their own state.
#include "editing/EffectCommands.h"

// Ties the main window's effect items to this object's handlers by returning one table of rows. A
// menu item's row calls its handler without arguments, while the two toolbar rows pass on the
// action that was pressed, from which one handler tells its buttons apart. The handlers are
// lambdas that hold the bare this pointer, so the object must outlive whatever keeps the rows.
app::CommandRows EffectCommands::Rows() {
  // Just the two menu rows name it; the other rows leave .enabling at its default.
  constexpr auto S = app::Enabling::Selection;
  return {
      {.item = "mnuOperations", .enabling = S},
      {.item = "mnuFilters", .enabling = S},
      {.item = "mnuAmplify", .click = [this] { mnuAmplify_Click(); }},
      {.item = "mnuDecreaseAmp", .click = [this] { mnuDecreaseAmp_Click(); }},
      {.item = "mnuFadeIn", .click = [this] { mnuFadeIn_Click(); }},
      {.item = "mnuFadeOut", .click = [this] { mnuFadeOut_Click(); }},
      {.item = "mnuNormalize", .click = [this] { mnuNormalize_Click(); }},
      {.item = "mnuInvert", .click = [this] { mnuInvert_Click(); }},
      {.item = "mnuFlanger", .click = [this] { mnuFlanger_Click(); }},
      {.item = "mnuDelay", .click = [this] { mnuDelay_Click(); }},
      {.item = "mnuVibrato", .click = [this] { mnuVibrato_Click(); }},
      {.item = "mnuStretch", .click = [this] { mnuStretch_Click(); }},
      {.item = "mnuShrink", .click = [this] { mnuShrink_Click(); }},
      {.item = "mnuBandPass", .click = [this] { mnuBandPass_Click(); }},
      {.item = "mnuLowPass", .click = [this] { mnuLowPass_Click(); }},
      {.item = "mnuHighPass", .click = [this] { mnuHighPass_Click(); }},
      {.item = "mnuLowShelf", .click = [this] { mnuLowShelf_Click(); }},
      {.item = "mnuHighShelf", .click = [this] { mnuHighShelf_Click(); }},
      {.item = "tbTools", .button = [this](QAction* b) { tbTools_ButtonClick(b); }},
      {.item = "tbProTools", .button = [this](QAction* b) { tbProTools_ButtonClick(b); }},
  };
}
