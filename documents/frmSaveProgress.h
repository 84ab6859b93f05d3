#pragma once
// "Saving": a small window over the main window while the document is written, with the
// save's progress as a bar and a percentage, and a Cancel button that stops the save. A save
// writes a new file beside its target and puts it in place only when it is complete, so a
// stopped save leaves any file of that name as it was, and the document as it is.

#include <QDialog>
#include <functional>

#include "platform/ui/Forms.h"

class QLabel;
class QProgressBar;
class QPushButton;

class frmSaveProgress : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmSaveProgress();
  // The button that Escape clicks.
  QWidget* CancelButton() override;

  void Form_QueryUnload(bool& cancel, int unloadMode) override;

  // Shows the window over `owner` for a save to `path`; the other windows take no input while
  // it shows. `stop` asks the save to stop; it is called once, when the user cancels.
  void Begin(const QString& path, QWidget* owner, std::function<void()> stop);
  void SetPercent(int percent);
  // The save has returned: the window may be unloaded.
  void End();
  // Cancel, Escape and the close box while saving: the save is asked to stop.
  void cmdCancel_Click();

  QLabel* lblFile;
  QProgressBar* prgSave;
  QPushButton* cmdCancel;

 private:
  std::function<void()> stop_;
  bool saving_ = false;
  bool cancelled_ = false;
};
