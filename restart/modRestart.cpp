/*
 * Builds the waiting window and lets it paint before the countdown begins.
 */
#include "restart/modRestart.h"

#include <QApplication>
#include <QTimer>

#include "restart/frmRestart.h"

frmRestart* Main() {
  auto* form = new frmRestart;
  form->Form_Load();
  form->show();
  QApplication::processEvents();
  form->Timer1->start();
  return form;
}
