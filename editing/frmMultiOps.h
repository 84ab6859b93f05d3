#pragma once
// "Tool Box": a queue of effects and filters, each with the values chosen in its parameter
// dialog, kept as a script file when the user wishes, and applied in one run to the whole
// document. The queue lives only in the list; the work is done by the main window's editor.
//
// Apply runs the rows in list order between one BeginBatch and one EndBatch, so one Undo takes
// the whole run back. A row whose name no operation has is passed over. A row whose parameter
// cell is not a number (or not a truth value where one is needed) is not applied; an operation
// the editor fails ends the run, and the rows after it are not applied either. Whatever
// happens, the batch is closed, the main window enabled and the pointer restored, and a
// message names each row that was not applied and why.

#include <QDialog>
#include <QString>

#include "platform/ui/Forms.h"

class KeyedToolBar;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class kelButton;

class frmMultiOps : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmMultiOps();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;
  // Any close but Apply's says that nothing was applied, whatever the parameter dialogs left.
  void Form_QueryUnload(bool& cancel, int unloadMode) override;

  // Appends a row; the type chooses its icon ("effect" or "filter", any letter case).
  void AddOperationRow(const QString& name, const QString& type, const QString& p1, const QString& p2,
                       const QString& p3, const QString& p4, const QString& p5, const QString& p6);
  // Removes the selected row; nothing without one.
  void RemoveSelectedRow();

  // Queues the operation of a toolbar key after its parameter dialog.
  void tbTools_ButtonClick(QAction* Button);
  void cmdLoad_Click();
  void cmdSave_Click();
  void cmdRemove_Click();
  void mnuRemove_Click();
  // Button 2: the right button pops up the Remove menu.
  void ListView_MouseDown(int Button, const QPoint& globalPos);
  void cmdApply_Click();
  void cmdExit_Click();

  QLineEdit* txtSource = nullptr;
  KeyedToolBar* tbTools = nullptr;
  QLabel* Label1 = nullptr;
  QTreeWidget* ListView = nullptr;
  kelButton *cmdLoad = nullptr, *cmdSave = nullptr, *cmdRemove = nullptr, *cmdApply = nullptr,
            *cmdExit = nullptr;
  QMenu* mnuHiden = nullptr;
  QAction* mnuRemove = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  // The file name the script dialogs propose: the last one chosen while the window is open.
  QString m_ScriptFile;
  bool m_Applied = false;
};
