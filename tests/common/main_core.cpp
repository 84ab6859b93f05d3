#include <gtest/gtest.h>

#include "tests/common/TestDirs.h"

int main(int argc, char** argv) {
  // Work files of the engine and anything else that asks for the temporary folder stay in
  // this process's own folder.
  setenv("TMPDIR", sonvia::test::ProcessTempDir().c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
