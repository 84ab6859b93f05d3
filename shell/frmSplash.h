#pragma once
// The splash window shown while the program starts. It closes on a character key, a click
// inside its margin, or after five seconds.

#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "platform/ui/Forms.h"

// A label that reports clicks.
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class frmSplash : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmSplash();

  void Form_Load() override;
  void Form_QueryUnload(bool& cancel, int unloadMode) override;

  // Handlers
  void Form_KeyPress(int keyAscii);
  void Label1_Click();
  void Timer1_Timer();

  QTimer* Timer1;
  ClickLabel* Label1;
  QLabel* lblCompanyProduct;
  QLabel* lblPlatform;
  QLabel* lblVersion;
  QLabel* lblWarning;
  QLabel* lblCompany;
  QLabel* lblYears;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
};
