#pragma once
// The main window, loaded through the window registry (its Form_Load runs) and shown
// offscreen, for one test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    w = &ui::Load<frmMain>();
    w->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    ui::Unload(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetAppState();
  }

  frmMain* w = nullptr;
};

// The main window as its constructor builds it, before start-up has set anything from the
// devices, the settings or the plug-ins: the design state.
class FrameDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    // A command that opens a dialog gets it shown and closed again at once.
    ui::SetModalResponder([](QWidget*) {});
    w = new frmMain();
    w->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    delete w;
    ui::UnloadAllForms();
    ui::SetModalResponder({});
    ResetAppState();
  }

  frmMain* w = nullptr;
};
