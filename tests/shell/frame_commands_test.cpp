// The command tables: every row reaches one item of the window, every menu item the user can
// see has a command, a command runs by its item's name, and the enabling group a row claims
// is the state that enables its item.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <map>

#include "editing/EditCommands.h"
#include "tests/shell/frame_fixture.h"

namespace {

QString Name(const app::CommandRow& row) { return QString::fromLatin1(row.item); }

TEST_F(FrameDesign, EveryRowNamesOneItemOfTheWindowOnce) {
  QSet<QString> seen;
  for (const app::CommandRow& row : w->Rows()) {
    const QString name = Name(row);
    SCOPED_TRACE(name.toStdString());
    // A second row for the same item would connect its signal twice: the command would run twice.
    EXPECT_FALSE(seen.contains(name));
    seen.insert(name);
    // A menu's row only names the group that enables it as a whole.
    if (w->findChild<QMenu*>(name)) {
      EXPECT_TRUE(!row.click && !row.button && !row.buttonMenu && row.enabling != app::Enabling::Always);
      continue;
    }
    const QList<QObject*> items = w->findChildren<QObject*>(name);
    ASSERT_EQ(items.size(), 1);
    // A toolbar's row hands on the button; every other row runs a command without arguments.
    if (qobject_cast<KeyedToolBar*>(items.front()))
      EXPECT_TRUE(row.button && !row.click);
    else
      EXPECT_TRUE(row.click && !row.button && !row.buttonMenu);
  }
}

TEST_F(FrameDesign, EveryMenuItemTheUserCanSeeHasACommand) {
  QSet<QString> named;
  for (const app::CommandRow& row : w->Rows()) named.insert(Name(row));
  int items = 0;
  for (QAction* top : w->menuBar()->actions())
    for (QAction* item : top->menu()->findChildren<QAction*>()) {
      if (item->isSeparator() || item->menu() || !item->isVisible() || item->objectName().isEmpty()) continue;
      ++items;
      EXPECT_TRUE(named.contains(item->objectName())) << item->objectName().toStdString() << " does nothing";
    }
  EXPECT_GT(items, 0);
}

TEST_F(FrameDesign, RunStartsACommandByItsItemsName) {
  ASSERT_TRUE(w->mnuTBTop->isChecked());
  EXPECT_TRUE(w->Run(QStringLiteral("mnuTBBottom")));
  EXPECT_TRUE(w->mnuTBBottom->isChecked());
  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignBottom);
  // No such item, and a toolbar's row that needs the button clicked: nothing runs.
  for (const char* name : {"mnuNoSuchItem", "", "tbZoom", "mnuFile"}) {
    EXPECT_FALSE(w->Run(QString::fromLatin1(name))) << name;
  }
  EXPECT_EQ(w->CoolBar1->Align(), ui::CoolBar::vbAlignBottom);
}

// An item can be chosen when it and every menu above it are enabled.
bool Reachable(QAction* item) {
  if (!item->isEnabled()) return false;
  for (QObject* p = item->parent(); p; p = p->parent())
    if (auto* menu = qobject_cast<QMenu*>(p); menu && !menu->menuAction()->isEnabled()) return false;
  return true;
}

TEST_F(FrameDesign, SelectionItemsAreReachableExactlyWithASelection) {
  int rows = 0;
  for (const bool selection : {false, true, false}) {
    w->Editing().EnableCommands(selection, false);
    for (const app::CommandRow& row : w->Rows()) {
      if (row.enabling != app::Enabling::Selection) continue;
      ++rows;
      QAction* item = w->findChild<QAction*>(Name(row));
      if (auto* menu = w->findChild<QMenu*>(Name(row))) item = menu->menuAction();
      ASSERT_NE(item, nullptr) << row.item;
      EXPECT_EQ(Reachable(item), selection) << row.item << (selection ? " with" : " without") << " a selection";
    }
  }
  EXPECT_GT(rows, 0);
}

// The rows of each group are the items that its state enables, and no others: a row that lost
// its group would leave its item enabled whatever the state.
TEST_F(FrameDesign, EachEnablingGroupHoldsTheItemsItEnables) {
  using app::Enabling;
  const std::map<Enabling, QStringList> want = {
      {Enabling::Selection, {"mnuFilters", "mnuOperations", "mnuSaveSelected"}},
      {Enabling::Burner, {"mnuBurn"}},
      {Enabling::Source, {"mnuToolbox"}},
  };
  std::map<Enabling, QStringList> got;
  for (const app::CommandRow& row : w->Rows())
    if (row.enabling != Enabling::Always) got[row.enabling] << Name(row);
  for (auto& [group, items] : got) items.sort();
  EXPECT_EQ(got, want);
}

}  // namespace
