#pragma once
#include <string>

namespace sonvia::test {

// A fresh folder for this test process, removed when the process ends.
const std::string& ProcessTempDir();

// A new empty folder under ProcessTempDir().
std::string MakeTempDir(const std::string& prefix = "t");

// Path of a file or folder in the source tree (tests/fixtures/..., scripts/...).
std::string SourcePath(const std::string& relative);

}  // namespace sonvia::test
