// The item of the main window that the burning commands answer.
#include "burning/BurnCommands.h"

app::CommandRows BurnCommands::Rows() {
  return {{.item = "mnuBurn", .click = [this] { mnuBurn_Click(); }, .enabling = app::Enabling::Burner}};
}
