#pragma once
// "Markers": the document's markers in a list, with add, delete and go to. It acts on the
// editor's markers at once; adding or deleting one marks the document modified.

#include <QDialog>

#include "platform/ui/Forms.h"

class QPushButton;
class QTreeWidget;
namespace ui {
class IEditorData;
class IEditorMarkers;
}  // namespace ui

class frmMarkers : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmMarkers();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  QTreeWidget* Cue;  // columns "ID", "Position", "Label"
  QPushButton *cmdAdd, *cmdDelete, *Command2, *Command1;

  // Adds a marker over the editor's selection (a point marker when it is empty).
  void cmdAdd_Click();
  void cmdDelete_Click();
  void Command2_Click();  // go to the selected marker
  void Command1_Click();  // exit
  void RefreshMarkers();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Marks the document modified when the number of markers is no longer `countBefore`.
  void MarkIfChanged(int32_t countBefore);
  // 1-based index of the selected row, 0 when none.
  int SelectedRow() const;
  ui::IEditorMarkers* m_Markers = nullptr;
  ui::IEditorData* m_Data = nullptr;
};
