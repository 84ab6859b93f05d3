#pragma once
// The editor's Burn command: opens the built-in burner with the document's file, starts the
// external burner program, or hides the command when no burner is set.

#include "app/CommandRows.h"

class QAction;
class QString;

namespace app {
class FrameServices;
}

// The frame's widgets that belong to the burning commands, filled by the frame.
struct BurnWidgets {
  QAction* mnuBurn = nullptr;    // Tools, Burn
  QAction* burnEntry = nullptr;  // the Burn entry of the editor toolbar's Tools drop-down
};

class BurnCommands {
 public:
  BurnCommands(app::FrameServices& frame, const BurnWidgets& widgets);

  // The item of the main window these commands answer.
  app::CommandRows Rows();

  void mnuBurn_Click();
  // The menu item shows unless no burner is set; the toolbar's drop-down entry shows in every
  // mode.
  void ShowBurnerMode();

 private:
  app::FrameServices& frame_;
  BurnWidgets widgets_;
};
