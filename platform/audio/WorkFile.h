#pragma once
// The editor's work file: sample blocks live here, mapped into memory. The file grows in
// segments that each get their own mapping, so a pointer into it stays valid for the life
// of the WorkFile. Space of blocks nobody holds any more is handed out again.
//
// The first unit of the file is its header: a mark that tells our work files from any other
// file, and where the description of the current document lies (see SetIndex) with a check
// of that field, so that the audio of a run that ended without closing can be offered again
// at the next start (a damaged field is offered too, and its recovery refused). The
// header also names the process using the file, so that a start can tell the file of a run
// that has ended (whose lock the kernel may let go a little late) from a live copy's.
//
// A work file is never opened through a symbolic link, and an existing file is used only when
// it is a plain file of this user with no other name; another user's planted name is passed
// over, and a file of the user's own that is not a work file is never emptied.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/Status.h"

namespace audio {

class WorkFile : public std::enable_shared_from_this<WorkFile> {
 public:
  // Space is handed out in units of this many bytes; a block uses whole units.
  static constexpr int64_t kUnitBytes = 16384;
  // Each mapped segment of the file; no block crosses a segment.
  static constexpr int64_t kSegmentBytes = int64_t{256} << 20;

  // Resolves the TempDir text to the file to use (see Editor::SetTempDir) and opens it. A path
  // another engine (in this or another process) already uses gets a numbered sibling. Returns
  // nullptr with *status set when no file can be made (kInvalidArg: the text names a file that
  // is not a work file). A work file a previous run left holding a document is kept aside for
  // recovery and handed to *leftover when it is not null (else it is emptied and reused); the
  // numbered siblings are looked at too, as a run that found a leftover worked in one. Further
  // leftovers are left as they are, for a later start.
  static std::shared_ptr<WorkFile> Create(const std::string& tempDir, Status* status,
                                          std::shared_ptr<WorkFile>* leftover = nullptr);

  // The path a TempDir text names before any numbering: a folder gets "Sonvia4.tmp" inside
  // it, a bare name goes into the system temporary folder, empty means the default there.
  static std::string ResolvePath(const std::string& tempDir);

  // A work file of a name no one else can have chosen, in the system temporary folder.
  static std::shared_ptr<WorkFile> CreateUnique(Status* status);

  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  const std::string& Path() const { return path_; }

  // Reserves room for `bytes`; returns the byte offset or -1 when the file cannot grow.
  int64_t Allocate(int64_t bytes);
  void Free(int64_t offset, int64_t bytes);
  // Reserves room like Allocate, with its disk space taken at once, so that the room may be
  // written through its mapping (MutableData): a store into a mapped page the disk has no
  // space for would end the process instead of failing. -1 when either cannot be had.
  int64_t AllocateBacked(int64_t bytes);

  // Gives back the disk space of freed regions kept in memory for reuse (see Free); false
  // when there was none. A write that found the disk full may succeed after it.
  bool ReleaseKept();

  // Writes into reserved room (through the file, not the mapping, to spare page faults).
  Status Write(int64_t offset, const void* data, int64_t bytes);

  // Tells that a written range is complete and will not be written again (a full block). Its
  // writing to the disk starts at once, in the background, and once it is there its pages
  // leave the memory cache, except for the last kBehindBytes handed in. A long effect or
  // recording then streams through a small set of cached pages instead of taking fresh
  // memory for every page it writes (fresh pages cost the system far more than reused ones,
  // and many dirty pages make the kernel hold writers back); the samples are read back from
  // the disk when needed. Pages not yet on the disk stay cached: a slow disk never holds up
  // the writer here.
  void WriteBehind(int64_t offset, int64_t bytes);
  static constexpr int64_t kBehindBytes = int64_t{64} << 20;
  // For a stream of reads through the file: ReadAhead has the kernel start reading a range
  // from the disk at once, in large requests; DropCached lets the cached pages of a range
  // that was read go (only those already on the disk).
  void ReadAhead(int64_t offset, int64_t bytes) const;
  void DropCached(int64_t offset, int64_t bytes) const;
  // The mapped address of a byte offset.
  const float* Data(int64_t offset) const;
  float* MutableData(int64_t offset) const;

  // Records where the current document's description lies (offset and length of a region
  // handed out by Allocate; 0, 0 for none). Returns the previous region, which the caller
  // frees once the new one is in place.
  std::pair<int64_t, int64_t> SetIndex(int64_t offset, int64_t bytes);
  // The description a previous run left (empty when none).
  std::string ReadIndex() const;
  // Reads bytes of the file (a leftover file is read this way, not mapped).
  bool ReadAt(int64_t offset, void* dst, int64_t bytes) const;
  // A leftover work file stays on the disk when it is let go (a later start offers it again),
  // unless Discard() was called.
  bool Leftover() const { return leftover_; }
  void Discard() { discard_ = true; }

  // Bytes of the file in use by blocks (for tests and measurements).
  int64_t BytesInUse() const;
  int64_t FileBytes() const;

 private:
  WorkFile(std::string path, int fd);
  bool AddSegment();
  void InsertFreeLocked(int64_t offset, int64_t bytes);
  void TakeFreeLocked(int64_t offset, int64_t bytes);
  std::vector<std::pair<int64_t, int64_t>> StillFreeLocked(int64_t offset, int64_t bytes) const;
  void Punch(int64_t offset, int64_t bytes) const;
  void PunchLater(int64_t offset, int64_t bytes);
  bool WriteHeader();
  void WriteOwner();
  void StartBehindThreadLocked();
  void BehindLoop();

  std::string path_;
  int fd_ = -1;
  mutable std::mutex mutex_;
  std::mutex writeMutex_;  // held by Write
  static constexpr int kMaxSegments = 4096;  // 1 TiB
  std::array<std::atomic<char*>, kMaxSegments> segments_{};
  int segmentCount_ = 0;
  // Free extents per segment: start unit -> unit count (units counted within the segment).
  std::vector<std::map<int64_t, int64_t>> free_;
  int64_t inUse_ = 0;
  // Freed regions whose disk space is not given back yet, oldest first.
  static constexpr int64_t kKeptBytes = int64_t{256} << 20;
  std::deque<std::pair<int64_t, int64_t>> kept_;
  int64_t keptBytes_ = 0;
  int64_t indexOffset_ = 0, indexBytes_ = 0;
  std::atomic<bool> leftover_{false}, discard_{false};
  // The background thread: ranges to put on the disk (WriteBehind) and freed regions whose
  // room goes back to the disk (Free). Taken after mutex_ where both are held.
  std::mutex behindMutex_;
  std::condition_variable behindCv_;
  std::deque<std::pair<int64_t, int64_t>> behindQueue_, punchQueue_;
  bool behindStop_ = false;
  std::thread behindThread_;
};

}  // namespace audio
