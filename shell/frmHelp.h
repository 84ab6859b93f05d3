#pragma once
// The user's guide in the program's own window: the HTML pages the help file is compiled from,
// installed beside the program, for desktops that have no viewer for the compiled file.

#include <QDialog>
#include <QPushButton>
#include <QTextBrowser>

#include "platform/ui/Forms.h"

class frmHelp : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmHelp();
  // The button that Escape clicks.
  QWidget* CancelButton() override;

  void Form_Load() override;
  void cmdContents_Click();
  void cmdBack_Click();
  void cmdClose_Click();

  // The folder of the guide's pages beside the program, and its first page.
  static QString PagesFolder();
  static QString ContentsPage();

  QTextBrowser* txtPage;
  QPushButton* cmdContents;
  QPushButton* cmdBack;
  QPushButton* cmdClose;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};
