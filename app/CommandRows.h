#pragma once
// The table through which a command class tells the main window what it answers.
//
// Each command class of a window folder publishes one row per menu item, toolbar or control
// of the frame that it handles: the item's object name, the handler, and the group whose
// state enables the item. The main window connects every row to its item once, and starts a
// command by name (FrameServices::Run) by looking the row up, so that a handler is reached
// the same way from the menu, from a toolbar key and from another folder.

#include <functional>
#include <vector>

class QAction;

namespace app {

// What decides whether an item can be chosen. The folder that owns the state tells the frame
// when it changes (FrameServices::EnableGroup), and the frame enables every item of that
// group. The transport's menu items belong to no group: each follows its own button of the
// play and record toolbar, set by TransportCommands with the button.
enum class Enabling {
  Always,     // nothing disables it
  Selection,  // a selected range (the editing commands' EnableCommands)
  Burner,     // a CD writer or burner program was found at start-up
  Source,     // the source path names an existing file
};

struct CommandRow {
  // The object name of the item in the main window: a menu item ("mnuSave"), a control
  // ("cmbDevInput", "opVStype(1)"), a toolbar ("tbZoom"), or a menu ("mnuOperations") whose
  // row only names the group that enables it as a whole.
  const char* item = nullptr;
  // Runs the command of a menu item or control.
  std::function<void()> click = {};
  Enabling enabling = Enabling::Always;
  // A toolbar's rows: a button was clicked, or an entry of a button's drop-down menu.
  std::function<void(QAction*)> button = {};
  std::function<void(QAction*)> buttonMenu = {};
};

using CommandRows = std::vector<CommandRow>;

}  // namespace app
