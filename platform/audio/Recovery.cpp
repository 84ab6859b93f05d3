#include "platform/audio/Recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>

namespace audio {

namespace {

// The description and each record of its journal are framed: their length, a check of the
// length and the bytes, then the bytes. A frame a damaged disk or a stray write changed is
// refused, not read as some other document.
constexpr int64_t kVersion = 3;
constexpr int64_t kRecordMark = 0x6C616E72756F6A;  // "journal"
// A record of more pieces than this is written as a whole description instead.
constexpr size_t kRecordPieces = 4096;
constexpr int64_t kMinRoom = 65536;
// kKeptSource: samples of a source file that another program was about to write into, kept
// in the work file (SourceFile::KeepNeeded) and listed by the extents the piece touches.
// kInOtherWork: samples in another work file of the run (the recording file), named by its path.
enum PieceKind : int64_t { kInWork = 0, kInSource = 1, kSilence = 2, kKeptSource = 3, kInOtherWork = 4 };
// The most frames one piece of a source file may describe (a day at the highest rate).
constexpr int64_t kMaxSourceFrames = int64_t{86400} * kMaxSampleRate;
// Past any file's end (a petabyte), and far enough from the largest number that offsets plus
// the bytes of a piece cannot overflow.
constexpr int64_t kMaxOffset = int64_t{1} << 50;

class Out {
 public:
  void Num(int64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void Text(const std::string& s) {
    Num(static_cast<int64_t>(s.size()));
    bytes_ += s;
  }
  std::string bytes_;
};

constexpr size_t kFrameHead = 2 * sizeof(int64_t);  // length, check

// The check of a frame: its length and its bytes.
int64_t FrameCheck(int64_t length, std::string_view bytes) {
  uLong crc = crc32_z(0, nullptr, 0);
  crc = crc32_z(crc, reinterpret_cast<const Bytef*>(&length), sizeof length);
  return static_cast<int64_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string Framed(const std::string& bytes) {
  const auto length = static_cast<int64_t>(bytes.size());
  Out o;
  o.Num(length);
  o.Num(FrameCheck(length, bytes));
  o.bytes_ += bytes;
  return std::move(o.bytes_);
}

// The frames of a description, each checked; false when any is damaged or cut short.
bool Unframe(std::string_view bytes, std::vector<std::string_view>* frames) {
  while (!bytes.empty()) {
    int64_t length = 0, check = 0;
    if (bytes.size() < kFrameHead) return false;
    std::memcpy(&length, bytes.data(), sizeof length);
    std::memcpy(&check, bytes.data() + sizeof length, sizeof check);
    if (length < 0 || static_cast<uint64_t>(length) > bytes.size() - kFrameHead) return false;
    const std::string_view frame = bytes.substr(kFrameHead, static_cast<size_t>(length));
    if (FrameCheck(length, frame) != check) return false;
    frames->push_back(frame);
    bytes.remove_prefix(kFrameHead + frame.size());
  }
  return !frames->empty();
}

class In {
 public:
  explicit In(std::string_view b) : b_(b) {}
  bool Num(int64_t* v) {
    if (b_.size() - at_ < sizeof *v) return ok_ = false;
    std::memcpy(v, b_.data() + at_, sizeof *v);
    at_ += sizeof *v;
    return true;
  }
  bool Text(std::string* s) {
    int64_t n = 0;
    if (!Num(&n) || n < 0 || static_cast<size_t>(n) > b_.size() - at_) return ok_ = false;
    s->assign(b_.data() + at_, static_cast<size_t>(n));
    at_ += static_cast<size_t>(n);
    return true;
  }
  bool ok() const { return ok_; }
  size_t Remaining() const { return b_.size() - at_; }

 private:
  std::string_view b_;
  size_t at_ = 0;
  bool ok_ = true;
};

void PutPiece(Out& o, const Piece& p, const WorkFile& file) {
  const Block& b = *p.block;
  o.Num(p.frames);
  if (const SourceFile* src = b.Source()) {
    const int64_t from = b.StorageOffset() + p.offset * b.Stride();
    const int64_t to = from + (p.frames - 1) * b.Stride() + BytesPerSample(b.Coding());
    std::vector<SourceFile::Extent> kept;
    if (src->KeptIn() == &file)
      for (const auto& e : src->Kept())
        if (e.to > from && e.from < to) kept.push_back(e);
    o.Num(kept.empty() ? kInSource : kKeptSource);
    o.Num(from);
    o.Num(b.Stride());
    o.Num(static_cast<int64_t>(b.Coding()));
    if (kept.empty()) {
      o.Text(src->Path());
    } else {
      o.Num(static_cast<int64_t>(kept.size()));
      for (const auto& e : kept) o.Num(e.from), o.Num(e.to), o.Num(e.at);
    }
  } else if (b.Work() == &file) {
    o.Num(kInWork);
    o.Num(b.StorageOffset() + p.offset * static_cast<int64_t>(sizeof(float)));
  } else if (b.Work()) {
    o.Num(kInOtherWork);
    o.Num(b.StorageOffset() + p.offset * static_cast<int64_t>(sizeof(float)));
    o.Text(b.Work()->Path());
  } else {
    o.Num(kSilence);
  }
}

void PutMarkers(Out& o, const std::vector<Marker>& markers) {
  o.Num(static_cast<int64_t>(markers.size()));
  for (const Marker& m : markers) {
    o.Num(m.position);
    o.Num(m.length);
    o.Text(m.name);
  }
}

bool SameMarkers(const std::vector<Marker>& a, const std::vector<Marker>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Marker& x, const Marker& y) {
    return x.position == y.position && x.length == y.length && x.name == y.name;
  });
}

}  // namespace

std::string DescribeDocument(int rate, int channels, const std::vector<Track>& tracks, const std::vector<Marker>& markers,
                             const WorkFile& file) {
  Out o;
  o.Num(kVersion);
  o.Num(rate);
  o.Num(channels);
  o.Num(static_cast<int64_t>(tracks.size()));
  for (const Track& t : tracks) {
    o.Num(static_cast<int64_t>(t.PieceCount()));
    for (const Piece& p : t.Pieces()) PutPiece(o, p, file);
  }
  PutMarkers(o, markers);
  return Framed(o.bytes_);
}

// ---- the journal ----

RecoveryJournal::~RecoveryJournal() = default;

void RecoveryJournal::Keep(const std::shared_ptr<WorkFile>& file, int rate, int channels, const std::vector<Track>& tracks,
                           const std::vector<Marker>& markers) {
  if (!file) return;
  // Samples of a source file kept in the work file since the description was written change
  // how its pieces are described: describe them all anew.
  const bool sameBase = file == file_ && at_ > 0 && rate == rate_ && channels == channels_ &&
                        tracks.size() == tracks_.size() && SourceFile::KeepCount() == keepCount_;
  if (!sameBase) return Rewrite(file, rate, channels, tracks, markers);
  Out o;
  o.Num(kRecordMark);
  Out body;
  int64_t changes = 0;
  size_t inserted = 0;
  Track::Change change;
  for (size_t c = 0; c < tracks.size(); ++c) {
    if (!Track::Difference(tracks_[c], tracks[c], &change)) continue;
    ++changes;
    inserted += change.inserted.size();
    body.Num(static_cast<int64_t>(c));
    body.Num(change.from);
    body.Num(change.removed);
    body.Num(static_cast<int64_t>(change.inserted.size()));
    for (const Piece& p : change.inserted) PutPiece(body, p, *file);
  }
  const bool markersChanged = !SameMarkers(markers_, markers);
  if (changes == 0 && !markersChanged) {
    tracks_ = tracks;
    return;
  }
  o.Num(changes);
  o.bytes_ += body.bytes_;
  o.Num(markersChanged ? 1 : 0);
  if (markersChanged) PutMarkers(o, markers);
  const std::string record = Framed(o.bytes_);
  const int64_t bytes = static_cast<int64_t>(record.size());
  // A change of many pieces (a document made anew) is written whole, as is a journal that has
  // filled its room.
  if (used_ + bytes > room_ || inserted > kRecordPieces) return Rewrite(file, rate, channels, tracks, markers);
  // What the header points to stays as it was when either write fails: the next change is
  // then recorded against the document described.
  if (file->Write(at_ + used_, record.data(), bytes) != kOk) return;
  const auto before = file->SetIndex(at_, used_ + bytes);
  if (before.first == at_ && before.second == used_ + bytes) return;
  used_ += bytes;
  tracks_ = tracks;
  markers_ = markers;
}

void RecoveryJournal::Rewrite(const std::shared_ptr<WorkFile>& file, int rate, int channels, const std::vector<Track>& tracks,
                              const std::vector<Marker>& markers) {
  const uint64_t keepCount = SourceFile::KeepCount();
  const std::string text = DescribeDocument(rate, channels, tracks, markers, *file);
  const int64_t bytes = static_cast<int64_t>(text.size());
  // As much room again for the journal: a rewrite's cost is spread over as many bytes of
  // records as it wrote itself.
  const int64_t room = std::min(WorkFile::kSegmentBytes, std::max(2 * bytes, kMinRoom));
  if (bytes > room) return;
  const int64_t at = file->Allocate(room);
  if (at < 0) return;
  if (file->Write(at, text.data(), bytes) != kOk) {
    file->Free(at, room);
    return;
  }
  const auto before = file->SetIndex(at, bytes);
  if (before.first == at && before.second == bytes) {
    file->Free(at, room);
    return;
  }
  if (file_ == file) {
    if (at_ > 0) file_->Free(at_, room_);
  } else {
    Release();
  }
  file_ = file;
  at_ = at;
  used_ = bytes;
  room_ = room;
  rate_ = rate;
  channels_ = channels;
  keepCount_ = keepCount;
  tracks_ = tracks;
  markers_ = markers;
}

void RecoveryJournal::Release() {
  if (file_ && at_ > 0) {
    // Freed only once the header no longer points to it.
    const auto before = file_->SetIndex(0, 0);
    if (before.first != 0 || before.second != 0) file_->Free(at_, room_);
  }
  file_.reset();
  at_ = used_ = room_ = 0;
}

void RecoveryJournal::Clear() {
  Release();
  tracks_.clear();
  markers_.clear();
}

namespace {

// A piece as the description gives it. `ref` names its source file's path (kInSource) or its
// kept extents (kKeptSource) in the tables of the Reading.
struct Item {
  int64_t frames = 0, kind = 0, offset = 0, stride = 0, coding = 0;
  int64_t ref = -1;
};

// The last `n` frames of `it` from frame `skip` on.
Item Part(const Item& it, int64_t skip, int64_t n) {
  Item r = it;
  r.frames = n;
  if (it.kind == kInWork || it.kind == kInOtherWork) r.offset += skip * static_cast<int64_t>(sizeof(float));
  else if (it.kind == kInSource || it.kind == kKeptSource) r.offset += skip * it.stride;
  return r;
}

// A channel's pieces in runs of at most kRun, so that replaying a journal record costs about
// the pieces it touches and a scan of the runs, not a move of every piece after it.
class ItemList {
 public:
  static constexpr size_t kRun = 256;
  int64_t Frames() const { return total_; }
  void Append(const Item& it) {
    if (runs_.empty() || runs_.back().size() >= kRun) {
      runs_.emplace_back();
      frames_.push_back(0);
    }
    runs_.back().push_back(it);
    frames_.back() += it.frames;
    total_ += it.frames;
  }
  // Frames [from, from + removed) become `insert`.
  bool Replace(int64_t from, int64_t removed, const std::vector<Item>& insert) {
    if (from < 0 || removed < 0 || from > total_ || removed > total_ - from) return false;
    size_t first = 0;
    int64_t base = 0;
    while (first + 1 < runs_.size() && base + frames_[first] < from) base += frames_[first++];
    size_t last = first;
    int64_t end = base;
    std::vector<Item> work;
    while (last < runs_.size() && (last == first || end < from + removed)) {
      work.insert(work.end(), runs_[last].begin(), runs_[last].end());
      end += frames_[last++];
    }
    std::vector<Item> out;
    out.reserve(work.size() + insert.size() + 1);
    int64_t pos = base;
    for (const Item& it : work) {
      if (pos < from) out.push_back(Part(it, 0, std::min(pos + it.frames, from) - pos));
      pos += it.frames;
    }
    int64_t added = 0;
    for (const Item& it : insert) out.push_back(it), added += it.frames;
    pos = base;
    for (const Item& it : work) {
      const int64_t keepFrom = std::max(pos, from + removed);
      if (pos + it.frames > keepFrom) out.push_back(Part(it, keepFrom - pos, pos + it.frames - keepFrom));
      pos += it.frames;
    }
    std::vector<std::vector<Item>> runs;
    std::vector<int64_t> frames;
    for (size_t i = 0; i < out.size(); i += kRun) {
      runs.emplace_back(out.begin() + static_cast<std::ptrdiff_t>(i),
                        out.begin() + static_cast<std::ptrdiff_t>(std::min(out.size(), i + kRun)));
      int64_t f = 0;
      for (const Item& it : runs.back()) f += it.frames;
      frames.push_back(f);
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(last));
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(first), frames_.begin() + static_cast<std::ptrdiff_t>(last));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs.begin(), runs.end());
    frames_.insert(frames_.begin() + static_cast<std::ptrdiff_t>(first), frames.begin(), frames.end());
    total_ += added - removed;
    return true;
  }
  template <class Fn>
  Status ForEach(Fn&& fn) const {
    for (const auto& run : runs_)
      for (const Item& it : run)
        if (const Status st = fn(it); st != kOk) return st;
    return kOk;
  }

 private:
  std::vector<std::vector<Item>> runs_;
  std::vector<int64_t> frames_;
  int64_t total_ = 0;
};

// Reads a description and its journal, checking every value before anything is copied.
class Reading {
 public:
  explicit Reading(int64_t room) : room_(room) {}
  std::vector<std::string> paths;
  std::vector<std::vector<SourceFile::Extent>> kept;

  // The index of `path` in `paths`, added where new. Pieces of one file follow each other,
  // so the last one is looked at first.
  int64_t PathIndex(std::string path) {
    if (!paths.empty() && paths.back() == path) return static_cast<int64_t>(paths.size()) - 1;
    auto found = std::find(paths.begin(), paths.end(), path);
    if (found == paths.end()) found = paths.insert(paths.end(), std::move(path));
    return found - paths.begin();
  }

  bool ReadItem(In& in, Item* it) {
    // A piece of a block of the work file is at most a block; one of a source file may span
    // the whole file.
    if (!in.Num(&it->frames) || !in.Num(&it->kind) || it->frames <= 0 || it->frames > kMaxSourceFrames) return false;
    if (it->kind == kInWork) {
      return it->frames <= kBlockFrames && in.Num(&it->offset) && it->offset >= 0 && it->offset <= room_ - it->frames * 4;
    }
    if (it->kind == kInOtherWork) {
      std::string path;
      if (it->frames > kBlockFrames || !in.Num(&it->offset) || it->offset < 0 || it->offset > kMaxOffset ||
          !in.Text(&path) || path.empty())
        return false;
      it->ref = PathIndex(std::move(path));
      return true;
    }
    if (it->kind == kInSource || it->kind == kKeptSource) {
      if (!in.Num(&it->offset) || !in.Num(&it->stride) || !in.Num(&it->coding)) return false;
      if (it->offset < 0 || it->offset > kMaxOffset || it->stride < 1 || it->stride > 64 || it->coding < 0 ||
          it->coding > static_cast<int64_t>(kLastSampleCoding))
        return false;
      if (it->kind == kInSource) {
        std::string path;
        if (!in.Text(&path)) return false;
        it->ref = PathIndex(std::move(path));
        return true;
      }
      int64_t extents = 0;
      if (!in.Num(&extents) || extents < 1 || extents > 100000) return false;
      std::vector<SourceFile::Extent> list;
      for (int64_t k = 0; k < extents; ++k) {
        SourceFile::Extent e{};
        if (!in.Num(&e.from) || !in.Num(&e.to) || !in.Num(&e.at) || e.from < 0 || e.to <= e.from || e.at < 0 ||
            e.at > room_ || e.to - e.from > room_ - e.at || (!list.empty() && e.from < list.back().to))
          return false;
        list.push_back(e);
      }
      it->ref = static_cast<int64_t>(kept.size());
      kept.push_back(std::move(list));
      return true;
    }
    return it->kind == kSilence && it->frames <= kBlockFrames;
  }

  bool ReadMarkers(In& in, std::vector<Marker>* markers) {
    int64_t count = 0;
    if (!in.Num(&count) || count < 0 || count > 100000) return false;
    markers->clear();
    for (int64_t i = 0; i < count; ++i) {
      Marker m;
      if (!in.Num(&m.position) || !in.Num(&m.length) || !in.Text(&m.name)) return false;
      markers->push_back(std::move(m));
    }
    return true;
  }

 private:
  int64_t room_;
};

// The other work files a description names, opened for reading once each. Only a plain file of
// this user's is read, never through a link; what cannot be read reads as silence.
class OtherWorkFiles {
 public:
  explicit OtherWorkFiles(size_t count) : fds_(count, kNotOpened) {}
  ~OtherWorkFiles() {
    for (const int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  OtherWorkFiles(const OtherWorkFiles&) = delete;
  OtherWorkFiles& operator=(const OtherWorkFiles&) = delete;

  bool Read(size_t ref, const std::string& path, int64_t offset, void* dst, int64_t bytes) {
    int& fd = fds_[ref];
    if (fd == kNotOpened) fd = Open(path);
    if (fd < 0) return false;
    auto* out = static_cast<char*>(dst);
    for (int64_t done = 0; done < bytes;) {
      const ssize_t n = ::pread(fd, out + done, static_cast<size_t>(bytes - done), offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += n;
    }
    return true;
  }

 private:
  static constexpr int kNotOpened = -2;
  static int Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  std::vector<int> fds_;
};

// A description and its journal as read, every value checked.
struct Description {
  int64_t rate = 0, channels = 0;
  std::vector<ItemList> lists;
  std::vector<Marker> markers;
  std::vector<std::string> paths;
  std::vector<std::vector<SourceFile::Extent>> kept;
};

bool ReadDescription(const WorkFile& leftover, Description* d) {
  const std::string bytes = leftover.ReadIndex();
  std::vector<std::string_view> frames;
  if (!Unframe(bytes, &frames)) return false;
  In in(frames.front());
  int64_t version = 0, trackCount = 0;
  in.Num(&version), in.Num(&d->rate), in.Num(&d->channels), in.Num(&trackCount);
  const int64_t channels = d->channels;
  if (!in.ok() || version != kVersion || d->rate < kMinSampleRate || d->rate > kMaxSampleRate || channels < 1 ||
      channels > 2 || trackCount != channels)
    return false;

  Reading reading(leftover.FileBytes());
  d->lists.assign(static_cast<size_t>(channels), ItemList());
  for (auto& list : d->lists) {
    int64_t count = 0;
    if (!in.Num(&count) || count < 0 || count > int64_t{1} << 24) return false;
    for (int64_t i = 0; i < count; ++i) {
      Item it;
      if (!reading.ReadItem(in, &it)) return false;
      list.Append(it);
      if (list.Frames() > kMaxSourceFrames) return false;
    }
  }
  if (!reading.ReadMarkers(in, &d->markers) || in.Remaining() > 0) return false;
  // The journal: one record a frame.
  for (size_t f = 1; f < frames.size(); ++f) {
    In rec(frames[f]);
    int64_t mark = 0, changes = 0;
    if (!rec.Num(&mark) || mark != kRecordMark || !rec.Num(&changes) || changes < 0 || changes > channels) return false;
    for (int64_t k = 0; k < changes; ++k) {
      int64_t channel = 0, from = 0, removed = 0, count = 0;
      if (!rec.Num(&channel) || !rec.Num(&from) || !rec.Num(&removed) || !rec.Num(&count) || channel < 0 ||
          channel >= channels || count < 0 || count > int64_t{1} << 24)
        return false;
      std::vector<Item> insert(static_cast<size_t>(count));
      for (Item& it : insert)
        if (!reading.ReadItem(rec, &it)) return false;
      ItemList& list = d->lists[static_cast<size_t>(channel)];
      if (!list.Replace(from, removed, insert) || list.Frames() > kMaxSourceFrames) return false;
    }
    int64_t markersChanged = 0;
    if (!rec.Num(&markersChanged) || (markersChanged == 1 && !reading.ReadMarkers(rec, &d->markers)) ||
        (markersChanged != 0 && markersChanged != 1) || rec.Remaining() > 0)
      return false;
  }
  d->paths = std::move(reading.paths);
  d->kept = std::move(reading.kept);
  return true;
}

// The paths of d's table that pieces of `kind` name, in the table's order.
std::vector<std::string> PathsOfKind(const Description& d, int64_t kind) {
  std::vector<bool> named(d.paths.size(), false);
  for (const auto& list : d.lists)
    list.ForEach([&](const Item& it) {
      if (it.kind == kind) named[static_cast<size_t>(it.ref)] = true;
      return kOk;
    });
  std::vector<std::string> out;
  for (size_t i = 0; i < named.size(); ++i)
    if (named[i]) out.push_back(d.paths[i]);
  return out;
}

}  // namespace

std::vector<std::string> OtherWorkFilesNamed(const WorkFile& leftover) try {
  Description d;
  if (!ReadDescription(leftover, &d)) return {};
  return PathsOfKind(d, kInOtherWork);
} catch (const std::bad_alloc&) {
  return {};
}

Status RecoverDocument(const WorkFile& leftover, const std::shared_ptr<WorkFile>& into, Progress& progress,
                       RecoveredDocument* out) {
  // Read the whole description and replay its journal first, so that a damaged one is refused
  // before any copying.
  Description d;
  if (!ReadDescription(leftover, &d)) return kInvalidArg;
  const int64_t rate = d.rate, channels = d.channels;
  const std::vector<ItemList>& lists = d.lists;
  out->markers = std::move(d.markers);
  out->unreadable.clear();
  int64_t total = 0;
  for (const auto& list : lists) total += list.Frames();

  // A file gone, shortened or failing to read gives silence for what it held: each such file is
  // named in out->unreadable.
  std::vector<std::shared_ptr<SourceFile>> sources(d.paths.size());
  std::vector<int64_t> sourceBytes(d.paths.size(), 0);
  std::vector<bool> lost(d.paths.size(), false);
  OtherWorkFiles others(d.paths.size());
  std::vector<float> samples;
  std::vector<char> raw;
  int64_t done = 0;
  out->tracks.clear();
  for (const auto& list : lists) {
    TrackBuilder builder(into);
    const Status copied = list.ForEach([&](const Item& it) -> Status {
      // In steps of a block at most: a piece of a source file may be the whole file.
      for (int64_t at = 0; at < it.frames; at += kBlockFrames) {
        const int64_t n = std::min(kBlockFrames, it.frames - at);
        samples.assign(static_cast<size_t>(n), 0.0f);
        if (it.kind == kInWork) {
          if (!leftover.ReadAt(it.offset + at * 4, samples.data(), n * 4)) std::fill(samples.begin(), samples.end(), 0.0f);
        } else if (it.kind == kInOtherWork) {
          const auto ref = static_cast<size_t>(it.ref);
          if (!others.Read(ref, d.paths[ref], it.offset + at * 4, samples.data(), n * 4)) {
            std::fill(samples.begin(), samples.end(), 0.0f);
            lost[ref] = true;
          }
        } else if (it.kind == kInSource || it.kind == kKeptSource) {
          const auto coding = static_cast<SampleCoding>(it.coding);
          const int64_t from = it.offset + at * it.stride;
          raw.resize(static_cast<size_t>((n - 1) * it.stride + BytesPerSample(coding)));
          const int64_t rawBytes = static_cast<int64_t>(raw.size());
          bool have = true;
          if (it.kind == kKeptSource) {
            ReadKeptBytes(d.kept[static_cast<size_t>(it.ref)], leftover, from, rawBytes, raw.data());
          } else {
            const auto ref = static_cast<size_t>(it.ref);
            auto& src = sources[ref];
            if (!src && !lost[ref]) {
              src = SourceFile::Open(d.paths[ref]);
              struct stat st {};
              if (src && ::stat(d.paths[ref].c_str(), &st) == 0) sourceBytes[ref] = st.st_size;
            }
            have = src != nullptr;
            if (src) {
              const uint64_t failures = ReadFailuresOnThisThread();
              src->ReadBytes(from, rawBytes, raw.data());
              if (ReadFailuresOnThisThread() != failures || from + rawBytes > sourceBytes[ref]) lost[ref] = true;
            } else {
              lost[ref] = true;
            }
          }
          if (have) DecodeSamples(raw.data(), n, static_cast<int>(it.stride), coding, samples.data());
        }
        const Status st = builder.Write(samples.data(), n);
        if (st != kOk) return st;
        done += n;
        if (!progress.Report(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0)) return kCancelled;
      }
      return kOk;
    });
    if (copied != kOk) return copied;
    Track t;
    const Status st = builder.Finish(&t);
    if (st != kOk) return st;
    out->tracks.push_back(std::move(t));
  }
  for (size_t i = 0; i < lost.size(); ++i)
    if (lost[i]) out->unreadable.push_back(d.paths[i]);
  out->rate = static_cast<int>(rate);
  out->channels = static_cast<int>(channels);
  return kOk;
}

}  // namespace audio
