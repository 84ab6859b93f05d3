#pragma once
// "Restarting, please wait": the waiting window of the Restart program. Its first timer, once
// switched on, starts the editor from the program's own folder after three seconds and then
// unloads the window; its second timer adds a dot to the animation four times a second.

#include <QDialog>

class QLabel;
class QTimer;

class frmRestart : public QDialog {
  Q_OBJECT
 public:
  frmRestart();

  // Sizes the window (the design size, larger where the font in force needs it) and centres
  // it on the screen.
  void Form_Load();
  // Starts the editor, then hides the window and deletes it.
  void Timer1_Timer();
  // One dot more; at the thousandth tick the animation stops and its label is hidden.
  void Timer2_Timer();

  QLabel *Label1, *Image1, *imgLogo, *Label3, *Label2;
  QTimer *Timer1, *Timer2;
  int Ticks() const { return m_Ticks; }

 protected:
  // There is nothing to cancel: Escape does not close the window.
  void reject() override {}

 private:
  int m_Ticks = 0;
};
