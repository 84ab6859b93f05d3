/*
 * Keeps one temporary folder per process, made on first use and removed with its contents at
 * static destruction.
 */
#include "tests/common/TestDirs.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace sonvia::test {
namespace {

struct ProcessDir {
  std::string path;
  ProcessDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonvia-test-XXXXXX").string();
    // Replaces the X's in the string itself, so the pattern becomes the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~ProcessDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& ProcessTempDir() {
  static ProcessDir dir;
  return dir.path;
}

std::string MakeTempDir(const std::string& prefix) {
  // One counter serves all prefixes: "t" then "runtime" give t0 and runtime1.
  static std::atomic<int> counter{0};
  auto p = std::filesystem::path(ProcessTempDir()) / (prefix + std::to_string(counter++));
  std::filesystem::create_directories(p);
  return p.string();
}

std::string SourcePath(const std::string& relative) {
  return (std::filesystem::path(SONVIA_SOURCE_DIR) / relative).string();
}

}  // namespace sonvia::test
