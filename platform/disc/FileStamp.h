#pragma once
// What tells, without reading it, whether a file was written since: the file itself (device
// and inode), its size, the time of its last change of contents and that of its last change of
// status, to the nanosecond. A program may put the first time back after writing (touch -r, a
// tag editor that keeps the time); the second no program can set, and any write or change of
// times moves it on.

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace disc {

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;  // -1: the file could not be looked at
  int64_t modifiedNs = 0;
  int64_t statusChangedNs = 0;

  bool Valid() const { return size >= 0; }
  // Two stamps of which one could not be taken are never the same.
  bool operator==(const FileStamp& o) const {
    return Valid() && o.Valid() && device == o.device && inode == o.inode && size == o.size &&
           modifiedNs == o.modifiedNs && statusChangedNs == o.statusChangedNs;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

inline FileStamp StampOf(const std::string& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  s.size = static_cast<int64_t>(st.st_size);
  s.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.statusChangedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

}  // namespace disc
