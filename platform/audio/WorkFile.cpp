#include "platform/audio/WorkFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace audio {

namespace {

std::string SystemTempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) dir = "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool IsDirectory(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Parent(const std::string& p) {
  const auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

// The header's mark and where its fields lie.
constexpr char kMark[16] = {'S', 'o', 'n', 'v', 'i', 'a', ' ', 'w', 'o', 'r', 'k', ' ', 'f', 'i', 'l', 'e'};
constexpr int64_t kIndexField = 16;  // the document description's offset and length, and their check
constexpr int64_t kOwnerField = 40;  // process id and start time of the run using the file

// Where the description lies, written in one piece with a check of both numbers: a field a
// damaged disk or a stray write changed is told from one that names no description.
struct IndexField {
  int64_t offset = 0, bytes = 0;
  uint64_t check = 0;
};
static_assert(sizeof(IndexField) == kOwnerField - kIndexField);

uint64_t IndexCheck(int64_t offset, int64_t bytes) {
  const int64_t numbers[2] = {offset, bytes};
  return crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(numbers), sizeof numbers);
}

IndexField MakeIndex(int64_t offset, int64_t bytes) { return {offset, bytes, IndexCheck(offset, bytes)}; }

enum class Index { None, Some, Damaged };

Index StateOf(const IndexField& f) {
  if (f.check != IndexCheck(f.offset, f.bytes) || f.offset < 0 || f.bytes < 0) return Index::Damaged;
  if (f.bytes == 0) return f.offset == 0 ? Index::None : Index::Damaged;
  return f.offset > 0 ? Index::Some : Index::Damaged;
}

// How long a start waits for the lock of a work file whose run has ended. The kernel lets go
// of a dead process's lock only once its mapping of the file is torn down, which may come a
// little after the process is gone (tens of milliseconds, more on a loaded machine).
constexpr auto kDeadOwnerWait = std::chrono::seconds(10);

enum class Found { Usable, Leftover, NotWorkFile, Unusable };

bool PreadAll(int fd, void* dst, int64_t bytes, int64_t offset) {
  char* p = static_cast<char*>(dst);
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, p, static_cast<size_t>(bytes), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += n;
    bytes -= n;
  }
  return true;
}

struct Owner {
  int64_t pid = 0;
  int64_t start = 0;  // clock ticks after boot; tells a process from a later one of the same id
};

// The start time of a running process and whether it has ended (a zombie has). False when
// there is no such process or its facts cannot be read.
bool ReadProcess(int64_t pid, int64_t* start, bool* ended) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  // After the name: state (3rd field) ... starttime (22nd).
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 3) *ended = field == "Z" || field == "X";
    if (i == 22) {
      *start = std::strtoll(field.c_str(), nullptr, 10);
      return true;
    }
  }
  return false;
}

Owner ThisProcess() {
  Owner o;
  o.pid = getpid();
  bool ended = false;
  if (!ReadProcess(o.pid, &o.start, &ended)) o.start = 0;
  return o;
}

// Whether the run named in a work file's header is known to be over: no process of that id,
// a zombie, or a process of that id started at another time. A file without an owner (or one
// whose owner cannot be looked at) counts as in use.
bool OwnerEnded(const Owner& o) {
  if (o.pid <= 0 || o.pid == getpid()) return false;
  if (::kill(static_cast<pid_t>(o.pid), 0) != 0 && errno == ESRCH) return true;
  int64_t start = 0;
  bool ended = false;
  if (!ReadProcess(o.pid, &start, &ended)) return false;
  return ended || (o.start != 0 && start != o.start);
}

// Locks `fd` for this engine. A work file that holds a document of a run that has ended is
// waited for a bounded time, so that a start right after a crash finds that run's audio
// instead of taking the file for another copy's.
bool LockWorkFile(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return false;
  char head[kOwnerField + sizeof(Owner)] = {};
  if (!PreadAll(fd, head, sizeof head, 0) || std::memcmp(head, kMark, sizeof kMark) != 0) return false;
  IndexField index;
  std::memcpy(&index, head + kIndexField, sizeof index);
  Owner owner;
  std::memcpy(&owner, head + kOwnerField, sizeof owner);
  if (StateOf(index) == Index::None || !OwnerEnded(owner)) return false;
  const auto deadline = std::chrono::steady_clock::now() + kDeadOwnerWait;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  }
  return false;
}

// Opens `path` for this engine alone: never through a symbolic link, only a plain file of
// this user with one name, and locked (the lock is per open file, so a second engine in the
// same process is kept out as well as another process). *found says what the path held.
int OpenCandidate(const std::string& path, int extraFlags, Found* found) {
  *found = Found::Unusable;
  // Whether the file is made here: one that was there already and is empty is no work file
  // of ours either (a work file holds its header from the start), but some file of the user's.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | extraFlags, 0600);
  const bool created = fd >= 0;
  if (!created && errno == EEXIST && !(extraFlags & O_EXCL)) fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
      !LockWorkFile(fd)) {
    ::close(fd);
    return -1;
  }
  if (st.st_size > 0) {
    char head[kOwnerField] = {};
    if (!PreadAll(fd, head, sizeof head, 0) || std::memcmp(head, kMark, sizeof kMark) != 0) {
      *found = Found::NotWorkFile;
      ::close(fd);
      return -1;
    }
    // A damaged index may have named a description: the file is kept as for one, and its
    // recovery refused.
    IndexField index;
    std::memcpy(&index, head + kIndexField, sizeof index);
    if (StateOf(index) != Index::None) {
      *found = Found::Leftover;
      return fd;
    }
  } else if (!created) {
    *found = Found::NotWorkFile;
    ::close(fd);
    return -1;
  }
  if (ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  *found = Found::Usable;
  return fd;
}

// Whether `path` is a work file whose header names a document, read without taking the file.
bool HoldsDocument(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char head[kOwnerField] = {};
  const bool read = PreadAll(fd, head, sizeof head, 0);
  ::close(fd);
  if (!read || std::memcmp(head, kMark, sizeof kMark) != 0) return false;
  IndexField index;
  std::memcpy(&index, head + kIndexField, sizeof index);
  return StateOf(index) != Index::None;
}

// Closes the descriptor of a work file whose name is gone. The kernel frees the file's blocks
// when its last descriptor closes, which for gigabytes takes seconds (more where the disk is
// told of every freed block at once): a large file's last descriptor goes in a short-lived
// process of its own instead, so that the editor's end (and the window's) is not held up by
// it, nor the end of the program. That process is a grandchild no one needs to wait for; it
// holds the file until this process has closed its own descriptor, and then lets it go.
void CloseGoneFile(int fd) {
  struct stat st {};
  constexpr int64_t kLargeBytes = WorkFile::kSegmentBytes;
  int wait[2];
  if (fstat(fd, &st) != 0 || st.st_size <= kLargeBytes || pipe2(wait, O_CLOEXEC) != 0) {
    ::close(fd);
    return;
  }
  // _Fork runs no handlers: the copies make system calls only.
  const pid_t child = _Fork();
  if (child == 0) {
    if (_Fork() == 0) {
      // Keeps the file and the pipe's reading end, and waits for the end of the writing one.
      const int low = std::min(fd, wait[0]), high = std::max(fd, wait[0]);
      if (low > 0) close_range(0, static_cast<unsigned>(low - 1), 0);
      if (high > low + 1) close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
      close_range(static_cast<unsigned>(high + 1), ~0U, 0);
      char byte;
      while (::read(wait[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::close(fd);
    }
    _exit(0);
  }
  ::close(fd);
  ::close(wait[0]);
  if (child > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(wait[1]);  // the grandchild may close the file now: its descriptor is the last
}

}  // namespace

std::string WorkFile::ResolvePath(const std::string& tempDir) {
  static const char* kDefaultName = "Sonvia4.tmp";
  if (tempDir.empty()) return SystemTempFolder() + "/" + kDefaultName;
  if (IsDirectory(tempDir)) {
    std::string dir = tempDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return (dir == "/" ? std::string() : dir) + "/" + kDefaultName;
  }
  if (tempDir.find('/') == std::string::npos) return SystemTempFolder() + "/" + tempDir;
  // A file path whose folder is missing falls back to the same name in the temporary folder.
  if (!IsDirectory(Parent(tempDir))) return SystemTempFolder() + "/" + tempDir.substr(tempDir.find_last_of('/') + 1);
  return tempDir;
}

std::shared_ptr<WorkFile> WorkFile::Create(const std::string& tempDir, Status* status,
                                           std::shared_ptr<WorkFile>* leftover) {
  const std::string base = ResolvePath(tempDir);
  constexpr int kCandidates = 100;
  const auto candidate = [&](int i) { return i == 0 ? base : base + "." + std::to_string(i); };
  // Keeps a file that holds a document of an ended run aside: for recovery when none is kept
  // yet, else as it is, for a later start.
  const auto keepAside = [&](std::shared_ptr<WorkFile> f) {
    f->leftover_ = true;
    if (*leftover) return;
    // A damaged index names no description (ReadIndex gives none).
    IndexField index;
    if (PreadAll(f->fd_, &index, sizeof index, kIndexField) && StateOf(index) == Index::Some) {
      f->indexOffset_ = index.offset;
      f->indexBytes_ = index.bytes;
    }
    // From now on this run holds the file: a start meanwhile does not wait for it.
    f->WriteOwner();
    *leftover = std::move(f);
  };
  for (int i = 0; i < kCandidates; ++i) {
    const std::string c = candidate(i);
    Found found;
    const int fd = OpenCandidate(c, 0, &found);
    if (found == Found::NotWorkFile && i == 0) {
      // The text names a file of the user's that is not ours to empty.
      if (status) *status = kInvalidArg;
      return nullptr;
    }
    if (fd < 0) continue;
    std::shared_ptr<WorkFile> f(new WorkFile(c, fd));
    if (found == Found::Leftover) {
      // A second leftover (two runs that ended one after the other without clean-up) is not
      // emptied: it is offered once the first has been dealt with.
      if (leftover) {
        keepAside(std::move(f));
        continue;
      }
      if (ftruncate(fd, 0) != 0) continue;
    }
    if (!f->WriteHeader()) continue;
    // A run that found a leftover under the first name worked in a numbered one, and may have
    // ended without clean-up too: its document is recovered from there.
    for (int j = i + 1; leftover && !*leftover && j < kCandidates; ++j) {
      const std::string later = candidate(j);
      if (!HoldsDocument(later)) continue;
      Found laterFound;
      const int laterFd = OpenCandidate(later, 0, &laterFound);
      if (laterFd < 0) continue;
      std::shared_ptr<WorkFile> g(new WorkFile(later, laterFd));
      // Else its document went meanwhile, and the emptied file goes with `g`.
      if (laterFound == Found::Leftover) keepAside(std::move(g));
    }
    if (status) *status = kOk;
    return f;
  }
  // Last resort when the chosen folder is not writable.
  return CreateUnique(status);
}

std::shared_ptr<WorkFile> WorkFile::CreateUnique(Status* status) {
  const std::string folder = SystemTempFolder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string c = folder + "/Sonvia4-" + std::to_string(getpid()) + "-" +
                          std::to_string(std::random_device{}() % 1000000u) + ".tmp";
    Found found;
    const int fd = OpenCandidate(c, O_EXCL, &found);
    if (fd < 0) continue;
    std::shared_ptr<WorkFile> f(new WorkFile(c, fd));
    if (!f->WriteHeader()) continue;
    if (status) *status = kOk;
    return f;
  }
  if (status) *status = kAccessDenied;
  return nullptr;
}

WorkFile::WorkFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}

WorkFile::~WorkFile() {
  {
    std::lock_guard<std::mutex> lock(behindMutex_);
    behindStop_ = true;
  }
  behindCv_.notify_all();
  if (behindThread_.joinable()) behindThread_.join();
  for (int i = 0; i < segmentCount_; ++i) munmap(segments_[i].load(), kSegmentBytes);
  if (fd_ >= 0) {
    // The name goes only while it still leads to this file: another program (or a save of the
    // user's) may have put a file of its own there since.
    struct stat mine {}, named {};
    if ((!leftover_ || discard_) && fstat(fd_, &mine) == 0 && lstat(path_.c_str(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino &&
        ::unlink(path_.c_str()) == 0)
      CloseGoneFile(fd_);
    else
      ::close(fd_);
  }
}

bool WorkFile::WriteHeader() {
  char head[WorkFile::kUnitBytes] = {};
  std::memcpy(head, kMark, sizeof kMark);
  const IndexField none = MakeIndex(0, 0);
  std::memcpy(head + kIndexField, &none, sizeof none);
  const Owner me = ThisProcess();
  std::memcpy(head + kOwnerField, &me, sizeof me);
  return Write(0, head, sizeof head) == kOk;
}

void WorkFile::WriteOwner() {
  const Owner me = ThisProcess();
  (void)Write(kOwnerField, &me, sizeof me);
}

std::pair<int64_t, int64_t> WorkFile::SetIndex(int64_t offset, int64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::pair<int64_t, int64_t> before{indexOffset_, indexBytes_};
  // One write: a run that ends at any moment leaves the old field or the new one.
  const IndexField field = MakeIndex(offset, bytes);
  if (Write(kIndexField, &field, sizeof field) != kOk) return {offset, bytes};  // keep the old one
  indexOffset_ = offset;
  indexBytes_ = bytes;
  return before;
}

std::string WorkFile::ReadIndex() const {
  std::string bytes;
  if (indexBytes_ <= 0 || indexBytes_ > kSegmentBytes) return bytes;
  bytes.resize(static_cast<size_t>(indexBytes_));
  if (!ReadAt(indexOffset_, bytes.data(), indexBytes_)) bytes.clear();
  return bytes;
}

bool WorkFile::ReadAt(int64_t offset, void* dst, int64_t bytes) const {
  return offset >= 0 && PreadAll(fd_, dst, bytes, offset);
}

bool WorkFile::AddSegment() {
  if (segmentCount_ >= kMaxSegments) return false;
  const int64_t newSize = (segmentCount_ + 1) * kSegmentBytes;
  if (ftruncate(fd_, newSize) != 0) return false;
  void* p = mmap(nullptr, kSegmentBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, segmentCount_ * kSegmentBytes);
  if (p == MAP_FAILED) {
    if (ftruncate(fd_, segmentCount_ * kSegmentBytes) != 0) {
    }
    return false;
  }
  segments_[segmentCount_].store(static_cast<char*>(p));
  ++segmentCount_;
  // The first unit of the file is the header's.
  const int64_t first = segmentCount_ == 1 ? 1 : 0;
  free_.push_back({{first, kSegmentBytes / kUnitBytes - first}});
  return true;
}

int64_t WorkFile::Allocate(int64_t bytes) {
  if (bytes <= 0 || bytes > kSegmentBytes) return -1;
  const int64_t units = (bytes + kUnitBytes - 1) / kUnitBytes;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t s = 0; s < free_.size(); ++s) {
      auto& fm = free_[s];
      for (auto it = fm.begin(); it != fm.end(); ++it) {
        if (it->second < units) continue;
        const int64_t start = it->first;
        const int64_t left = it->second - units;
        fm.erase(it);
        if (left > 0) fm.emplace(start + units, left);
        inUse_ += units * kUnitBytes;
        return static_cast<int64_t>(s) * kSegmentBytes + start * kUnitBytes;
      }
    }
    if (pass == 0 && !AddSegment()) return -1;
  }
  return -1;
}

int64_t WorkFile::AllocateBacked(int64_t bytes) {
  const int64_t offset = Allocate(bytes);
  if (offset < 0) return -1;
  const int64_t whole = (bytes + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
  int rc;
  while ((rc = fallocate(fd_, 0, offset, whole)) != 0 && errno == EINTR) {
  }
  if (rc != 0 && errno == ENOSPC && ReleaseKept()) rc = fallocate(fd_, 0, offset, whole);
  if (rc != 0) {
    Free(offset, bytes);
    return -1;
  }
  return offset;
}

void WorkFile::Free(int64_t offset, int64_t bytes) {
  if (offset < 0 || bytes <= 0) return;
  const int64_t freed = (bytes + kUnitBytes - 1) / kUnitBytes * kUnitBytes;
  std::lock_guard<std::mutex> lock(mutex_);
  if (static_cast<size_t>(offset / kSegmentBytes) >= free_.size()) return;
  inUse_ -= freed;
  InsertFreeLocked(offset, freed);
  // The disk space of large freed regions is given back, but not at once: the next blocks
  // written there need no new room on the disk. What is kept is bounded by half the space in
  // use (at least kKeptBytes). The rest goes back in the background: giving back room whose
  // pages are still on their way to the disk waits for them.
  if (freed < (int64_t{4} << 20)) return;
  kept_.emplace_back(offset, freed);
  keptBytes_ += freed;
  while (keptBytes_ > std::max(kKeptBytes, inUse_ / 2)) {
    const auto region = kept_.front();
    kept_.pop_front();
    keptBytes_ -= region.second;
    {
      std::lock_guard<std::mutex> behind(behindMutex_);
      if (behindStop_) break;
      punchQueue_.push_back(region);
      StartBehindThreadLocked();
    }
    behindCv_.notify_one();
  }
}

void WorkFile::InsertFreeLocked(int64_t offset, int64_t bytes) {
  auto& fm = free_[static_cast<size_t>(offset / kSegmentBytes)];
  int64_t start = (offset % kSegmentBytes) / kUnitBytes, units = bytes / kUnitBytes;
  auto next = fm.lower_bound(start);
  if (next != fm.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      start = prev->first;
      units += prev->second;
      fm.erase(prev);
    }
  }
  if (next != fm.end() && start + units == next->first) {
    units += next->second;
    fm.erase(next);
  }
  fm.emplace(start, units);
}

void WorkFile::TakeFreeLocked(int64_t offset, int64_t bytes) {
  auto& fm = free_[static_cast<size_t>(offset / kSegmentBytes)];
  const int64_t from = (offset % kSegmentBytes) / kUnitBytes, to = from + bytes / kUnitBytes;
  auto it = std::prev(fm.upper_bound(from));  // the free extent that holds the range
  const int64_t start = it->first, end = it->first + it->second;
  fm.erase(it);
  if (start < from) fm.emplace(start, from - start);
  if (to < end) fm.emplace(to, end - to);
}

std::vector<std::pair<int64_t, int64_t>> WorkFile::StillFreeLocked(int64_t offset, int64_t bytes) const {
  // Part of a freed region may have been handed out again.
  std::vector<std::pair<int64_t, int64_t>> parts;
  const size_t s = static_cast<size_t>(offset / kSegmentBytes);
  if (s >= free_.size()) return parts;
  const int64_t from = (offset % kSegmentBytes) / kUnitBytes, to = from + bytes / kUnitBytes;
  const auto& fm = free_[s];
  auto it = fm.upper_bound(from);
  if (it != fm.begin()) --it;
  for (; it != fm.end() && it->first < to; ++it) {
    const int64_t a = std::max(from, it->first), b = std::min(to, it->first + it->second);
    if (b > a) parts.emplace_back(static_cast<int64_t>(s) * kSegmentBytes + a * kUnitBytes, (b - a) * kUnitBytes);
  }
  return parts;
}

void WorkFile::Punch(int64_t offset, int64_t bytes) const {
#ifdef FALLOC_FL_PUNCH_HOLE
  // The range reads as zeros until it is written again.
  (void)fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, bytes);
#endif
}

void WorkFile::PunchLater(int64_t offset, int64_t bytes) {
  // The free parts are taken out of the free lists while their room goes back, so that no
  // block is handed room that is being emptied.
  std::vector<std::pair<int64_t, int64_t>> parts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    parts = StillFreeLocked(offset, bytes);
    for (const auto& [o, b] : parts) TakeFreeLocked(o, b);
  }
  for (const auto& [o, b] : parts) Punch(o, b);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [o, b] : parts) InsertFreeLocked(o, b);
}

bool WorkFile::ReleaseKept() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::deque<std::pair<int64_t, int64_t>> queued;
  {
    std::lock_guard<std::mutex> behind(behindMutex_);
    queued.swap(punchQueue_);
  }
  const bool any = !kept_.empty() || !queued.empty();
  for (const auto* regions : {&kept_, &queued})
    for (const auto& [offset, bytes] : *regions)
      for (const auto& [o, b] : StillFreeLocked(offset, bytes)) Punch(o, b);
  kept_.clear();
  keptBytes_ = 0;
  return any;
}

Status WorkFile::Write(int64_t offset, const void* data, int64_t bytes) {
  const char* p = static_cast<const char*>(data);
  // The kernel lets one write into the file at a time and has the others spin while it
  // runs: with several threads writing (a decode in stretches), every waiting thread burns
  // processor time. Waiting here sleeps instead.
  std::lock_guard<std::mutex> lock(writeMutex_);
  while (bytes > 0) {
    const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(bytes), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == ENOSPC ? kDiskFull : kFailed;
    }
    if (n == 0) return kDiskFull;
    p += n;
    offset += n;
    bytes -= n;
  }
  return kOk;
}

void WorkFile::WriteBehind(int64_t offset, int64_t bytes) {
  if (offset < 0 || bytes <= 0) return;
  {
    std::lock_guard<std::mutex> lock(behindMutex_);
    if (behindStop_) return;
    if (!behindQueue_.empty() && behindQueue_.back().first + behindQueue_.back().second == offset)
      behindQueue_.back().second += bytes;
    else
      behindQueue_.emplace_back(offset, bytes);
    StartBehindThreadLocked();
  }
  behindCv_.notify_one();
}

void WorkFile::StartBehindThreadLocked() {
  if (!behindThread_.joinable()) behindThread_ = std::thread([this] { BehindLoop(); });
}

void WorkFile::BehindLoop() {
  // Ranges whose writing has started, oldest first, and their bytes.
  std::deque<std::pair<int64_t, int64_t>> started;
  int64_t startedBytes = 0;
  std::unique_lock<std::mutex> lock(behindMutex_);
  for (;;) {
    behindCv_.wait(lock, [this] { return behindStop_ || !behindQueue_.empty() || !punchQueue_.empty(); });
    if (behindStop_) return;
    if (!punchQueue_.empty()) {
      const auto region = punchQueue_.front();
      punchQueue_.pop_front();
      lock.unlock();
      PunchLater(region.first, region.second);
      lock.lock();
      continue;
    }
    const auto range = behindQueue_.front();
    behindQueue_.pop_front();
    lock.unlock();
    // Errors are of no consequence here: the pages stay cached and the kernel writes them
    // when it would have anyway.
    (void)sync_file_range(fd_, range.first, range.second, SYNC_FILE_RANGE_WRITE);
    started.push_back(range);
    startedBytes += range.second;
    while (startedBytes > kBehindBytes) {
      const auto [o, b] = started.front();
      started.pop_front();
      startedBytes -= b;
      // Waits for this range only; pages written again since then stay (they are dirty).
      (void)sync_file_range(fd_, o, b, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
      (void)posix_fadvise(fd_, o, b, POSIX_FADV_DONTNEED);
    }
    lock.lock();
  }
}

void WorkFile::ReadAhead(int64_t offset, int64_t bytes) const {
  if (offset >= 0 && bytes > 0) (void)posix_fadvise(fd_, offset, bytes, POSIX_FADV_WILLNEED);
}

void WorkFile::DropCached(int64_t offset, int64_t bytes) const {
  if (offset >= 0 && bytes > 0) (void)posix_fadvise(fd_, offset, bytes, POSIX_FADV_DONTNEED);
}

const float* WorkFile::Data(int64_t offset) const { return MutableData(offset); }

float* WorkFile::MutableData(int64_t offset) const {
  const int64_t s = offset / kSegmentBytes;
  char* base = segments_[static_cast<size_t>(s)].load(std::memory_order_acquire);
  return reinterpret_cast<float*>(base + offset % kSegmentBytes);
}

int64_t WorkFile::BytesInUse() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inUse_;
}

int64_t WorkFile::FileBytes() const {
  struct stat st {};
  return fstat(fd_, &st) == 0 ? st.st_size : 0;
}

}  // namespace audio
