#pragma once
// A test of the main window against a sound server of the suite's own: the server starts once
// per suite; for the length of each test PULSE_SERVER points at it (given back afterwards) and
// the application state starts and ends reset. Fixtures call SetUp() first and TearDown() last
// from their own.
#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>

#include "app/modGlobals.h"
#include "tests/devices/Support.h"

namespace sonvia::test {

// `Suite` is the fixture itself, so that each fixture has a server of its own.
template <class Suite>
class MainWindowTest : public ::testing::Test {
 protected:
  static inline std::unique_ptr<devtest::PrivateDaemon> daemon;
  static void SetUpTestSuite() { daemon = std::make_unique<devtest::PrivateDaemon>("test-devices.pa"); }
  static void TearDownTestSuite() { daemon.reset(); }

  void SetUp() override {
    ASSERT_FALSE(daemon->address().empty()) << "the private sound server did not start";
    savedPulse = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", QByteArray::fromStdString(daemon->address()));
    ResetAppState();
  }

  void TearDown() override {
    ResetAppState();
    if (savedPulse.isNull())
      qunsetenv("PULSE_SERVER");
    else
      qputenv("PULSE_SERVER", savedPulse);
  }

  QByteArray savedPulse;
};

}  // namespace sonvia::test
