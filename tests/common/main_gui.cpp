#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>

#include "tests/common/TestDirs.h"

int main(int argc, char** argv) {
  const std::string tmp = sonvia::test::ProcessTempDir();
  // Headless, and nothing of the real user's settings or folders is read or written.
  if (!getenv("SONVIA_TEST_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Layout tests work in the design's pixels; the test of every window's fit lifts this.
  setenv("SONVIA_DESIGN_SIZES", "1", 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (tmp + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (tmp + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (tmp + "/cache").c_str(), 1);
  const std::string runtime = sonvia::test::MakeTempDir("runtime");
  chmod(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromStdString(tmp + "/settings"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
