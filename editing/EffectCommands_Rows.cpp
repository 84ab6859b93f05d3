// The items of the main window that the effect commands answer. The Effects and Filters menus
// are enabled with the selection as a whole.
#include "editing/EffectCommands.h"

app::CommandRows EffectCommands::Rows() {
  constexpr auto S = app::Enabling::Selection;
  return {
      {.item = "mnuAmplify", .click = [this] { mnuAmplify_Click(); }, .enabling = S},
      {.item = "mnuDecreaseAmp", .click = [this] { mnuDecreaseAmp_Click(); }, .enabling = S},
      {.item = "mnuFadeIn", .click = [this] { mnuFadeIn_Click(); }, .enabling = S},
      {.item = "mnuFadeOut", .click = [this] { mnuFadeOut_Click(); }, .enabling = S},
      {.item = "mnuNormalize", .click = [this] { mnuNormalize_Click(); }, .enabling = S},
      {.item = "mnuInvert", .click = [this] { mnuInvert_Click(); }, .enabling = S},
      {.item = "mnuFlanger", .click = [this] { mnuFlanger_Click(); }, .enabling = S},
      {.item = "mnuDelay", .click = [this] { mnuDelay_Click(); }, .enabling = S},
      {.item = "mnuVibrato", .click = [this] { mnuVibrato_Click(); }, .enabling = S},
      {.item = "mnuStretch", .click = [this] { mnuStretch_Click(); }, .enabling = S},
      {.item = "mnuShrink", .click = [this] { mnuShrink_Click(); }, .enabling = S},
      {.item = "mnuBandPass", .click = [this] { mnuBandPass_Click(); }, .enabling = S},
      {.item = "mnuLowPass", .click = [this] { mnuLowPass_Click(); }, .enabling = S},
      {.item = "mnuHighPass", .click = [this] { mnuHighPass_Click(); }, .enabling = S},
      {.item = "mnuLowShelf", .click = [this] { mnuLowShelf_Click(); }, .enabling = S},
      {.item = "mnuHighShelf", .click = [this] { mnuHighShelf_Click(); }, .enabling = S},
      {.item = "tbTools", .button = [this](QAction* b) { tbTools_ButtonClick(b); }},
      {.item = "tbProTools", .button = [this](QAction* b) { tbProTools_ButtonClick(b); }},
  };
}
