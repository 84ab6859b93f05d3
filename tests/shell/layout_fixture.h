#pragma once
// The main window at a chosen size, with the minimum height start-up gives it, for the layout
// tests. Lengths are in twips; a pixel is 15 twips, so a length read back may differ from the
// computed one by one pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

#include "platform/ui/Twips.h"
#include "tests/shell/frame_fixture.h"

class LayoutTest : public FrameTest {
 protected:
  static constexpr double kMinHeight = 7080;

  void SetUp() override {
    FrameTest::SetUp();
    w->lMinHeight = kMinHeight;
  }

  // Gives the window an outer size and lets its Resize event lay it out.
  void SizeWindow(double widthTwips, double heightTwips) {
    w->ResizeOuterTwips(widthTwips, heightTwips);
    QApplication::processEvents();
    w->Form_Resize();
    QApplication::processEvents();
  }

  static double L(const QWidget* c) { return ui::Twips(c->x()); }
  static double T(const QWidget* c) { return ui::Twips(c->y()); }
  static double W(const QWidget* c) { return ui::Twips(c->width()); }
  static double H(const QWidget* c) { return ui::Twips(c->height()); }
};

// A length read back from pixels against the twips the layout computed.
#define EXPECT_TWIPS(actual, expected) EXPECT_LE(std::fabs((actual) - (expected)), 15.0) << #actual
