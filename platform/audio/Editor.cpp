/*
 * Keeps one audio document as a state that is replaced, not altered: an edit copies the small Doc,
 * swaps tracks in the copy and hands it to Commit, which publishes it under mutex_, records the
 * undo step and then tells the listener. Readers take a Snapshot and go on without the lock. Calls
 * that change the audio first claim busy_ and answer kBusy if another holds it; Stop raises a flag
 * that they poll. Samples lie in blocks that the tracks refer to, so the clipboard and the
 * histories hold references and not sounds. Saving lets helper threads read ahead of a single
 * encoder.
 */
#include "platform/audio/Editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <thread>
#include <cstdio>
#include <limits>
#include <new>

#include "platform/audio/Convert.h"
#include "platform/audio/Recovery.h"
#include "platform/audio/SaveTarget.h"
#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/MarkerIO.h"
#include "platform/audio/codecs/TagIO.h"
#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio {

// One state of the document. Once published in doc_ it is only read, because the histories, a
// running save and the display may hold the same object; a change therefore builds a copy and
// publishes that.
struct Editor::Doc {
  int rate = 44100;
  int channels = 2;
  std::vector<Track> tracks;
  std::vector<Marker> markers;
  // The first track's length counts for the whole document, so an edit must leave the tracks
  // equally long. MixTracks and ApplyEffectLocked take extra steps to keep it so.
  int64_t Frames() const { return tracks.empty() ? 0 : tracks[0].Frames(); }
};

// The clipboard. It keeps the rate its tracks were taken at, so that a paste into a document of
// another rate or channel count knows what to convert from.
struct Editor::Clip {
  int rate = 44100;
  std::vector<Track> tracks;
};

// A whole state to go back to, with the selection that belonged to it. `doc` is null where the
// step was a paste into an editor without a document; undoing that returns to having none.
struct Editor::UndoEntry {
  std::shared_ptr<const Doc> doc;
  SelState sel;
};

namespace {

// Frames handled per pass by the save, mix and scale loops. As floats, a chunk of one channel
// takes 65536 * 4 bytes, which is 256 KiB.
constexpr int64_t kChunk = 65536;

// Whether the names `a` and `b` lead to one and the same existing file.
bool SameFile(const std::string& a, const std::string& b) {
  // Device and inode together identify a file, so links and different spellings of one path
  // compare equal. A name that cannot be examined makes the answer false.
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Frames [pos, pos + n) of the tracks as a 16-bit little-endian file stores them, interleaved,
// read straight from the file the document is read from in place: where every channel's
// samples there are unchanged 16-bit ones of one such file, in one run of whole frames that
// holds the channels in the document's order. False otherwise (then nothing is read).
bool ReadPcm16Le(const std::vector<Track>& tracks, int64_t pos, int64_t n, std::vector<char>* out) {
  // Bytes from one frame to the next, two per channel: 4 for a stereo document.
  const int64_t stride = 2 * static_cast<int64_t>(tracks.size());
  const SourceFile* file = nullptr;
  int64_t first = 0;  // byte of channel 0's first sample
  for (size_t c = 0; c < tracks.size(); ++c) {
    int64_t expected = -1;  // where the next piece's first sample must lie
    for (const Piece& p : tracks[c].Slice(pos, n).Pieces()) {
      const Block& b = *p.block;
      // A stride other than the document's means that the file's frames hold another number of
      // channels, so they cannot be taken over whole.
      if (!b.Source() || b.Coding() != SampleCoding::S16 || b.Stride() != stride) return false;
      const int64_t at = b.StorageOffset() + p.offset * stride;
      // A channel's first piece fixes where that channel begins: channel 0 sets the start of the
      // run, and channel c must lie 2 * c bytes behind it. If the left channel starts at byte 44,
      // the right one has to start at byte 46.
      if (expected < 0) {
        if (c == 0) file = b.Source(), first = at;
        expected = first + 2 * static_cast<int64_t>(c);
      }
      // A piece has to carry on exactly where the one before it ended, so a cut inside the range
      // or swapped channels end the direct copy here.
      if (b.Source() != file || at != expected) return false;
      expected = at + p.frames * stride;
    }
    // Catches a slice that holds fewer than n frames, and also one without pieces, for which
    // `expected` is still -1.
    if (expected != first + 2 * static_cast<int64_t>(c) + n * stride) return false;
  }
  out->resize(static_cast<size_t>(n * stride));
  file->ReadBytes(first, n * stride, out->data());
  return true;
}

// Moves markers for an edit that removes `removed` frames at `from` and puts `inserted`
// frames there.
void AdjustMarkers(std::vector<Marker>& markers, int64_t from, int64_t removed, int64_t inserted) {
  std::vector<Marker> out;
  out.reserve(markers.size());
  const int64_t cutEnd = from + removed;
  for (Marker m : markers) {
    const int64_t end = m.position + m.length;
    // With from 100, removed 50 and inserted 20, a marker at 160 moves to 130, one at 120 goes,
    // and one covering [80, 200) loses 50 frames and gains 20, which leaves a length of 90.
    if (removed > 0) {
      if (m.position >= cutEnd) {
        m.position += inserted - removed;
      } else if (m.position >= from) {
        continue;  // its start was removed
      } else if (end > from) {
        const int64_t overlap = std::min(end, cutEnd) - from;
        m.length -= overlap;
        // A marker that ended inside the cut keeps only its part before the cut. The inserted
        // frames count for a marker that went on past it, since they now lie in its middle.
        if (end > cutEnd) m.length += inserted;
      }
    } else if (inserted > 0) {
      // A marker exactly at the insertion point moves behind the new frames, while one that spans
      // the point grows with them.
      if (m.position >= from)
        m.position += inserted;
      else if (end > from)
        m.length += inserted;
    }
    out.push_back(std::move(m));
  }
  // Stable, so that markers at one position keep their order. AddMarker's binary search relies on
  // the list being sorted.
  std::stable_sort(out.begin(), out.end(), [](const Marker& a, const Marker& b) { return a.position < b.position; });
  markers = std::move(out);
}

}  // namespace

// ---- progress: 0..99 while running, exactly 100 once at the end ----

class Editor::ProgressSink final : public Progress {
 public:
  explicit ProgressSink(Editor& e) : e_(e) {}
  // Runs on early returns and while an exception unwinds the call, so the listener gets its
  // closing 100 whether the call succeeded or not.
  ~ProgressSink() override { Done(); }
  bool Report(double fraction) override {
    // A NaN would pass through std::clamp, and converting it to int is undefined.
    if (!std::isfinite(fraction)) fraction = 0;
    fraction = base_ + scale_ * std::clamp(fraction, 0.0, 1.0);
    // Held at 99 even for a fraction of 1, because 100 is the sign that the call is over and is
    // left to Done.
    const int pct = std::clamp(static_cast<int>(fraction * 100.0), 0, 99);
    if (pct != last_) {
      last_ = pct;
      if (e_.listener_) e_.listener_->Progress(pct);
    }
    // Tells the worker whether to go on: false once Stop has been called.
    return !e_.stop_.load();
  }
  // Maps later reports into [base, base + scale).
  void Phase(double base, double scale) {
    // Lets one call show several stages as a single run: after Phase(0.5, 0.5) a report of 0.5
    // shows 75 percent.
    base_ = base;
    scale_ = scale;
  }
  // The function refers to this sink and must not be used after the sink is gone.
  std::function<bool(double)> Fn() {
    return [this](double f) { return Report(f); };
  }
  void Done() {
    if (done_) return;
    done_ = true;
    if (e_.listener_) e_.listener_->Progress(100);
  }
  bool Stopped() const { return e_.stop_.load(); }

 private:
  Editor& e_;
  // No percentage sent yet; -1 lets a first report of 0 percent through.
  int last_ = -1;
  double base_ = 0, scale_ = 1;
  bool done_ = false;
};

// ---- one mutating call at a time ----

class Editor::BusyScope {
 public:
  // Claims busy_ without waiting, so the second caller finds ok() false. A successful claim also
  // withdraws an earlier Stop, which would otherwise cancel the new call at once; the marker edits
  // pass false and leave stop_ alone.
  explicit BusyScope(Editor& e, bool clearStop = true) : e_(e) {
    bool expected = false;
    ok_ = e_.busy_.compare_exchange_strong(expected, true);
    if (ok_ && clearStop) e_.stop_ = false;
  }
  ~BusyScope() {
    // A refused scope must leave the flag alone, since it belongs to the call that is still
    // running.
    if (ok_) e_.busy_ = false;
  }
  bool ok() const { return ok_; }

 private:
  Editor& e_;
  bool ok_ = false;
};

// ---- effect access ----

class Editor::RangeReaderImpl final : public RangeReader {
 public:
  // Shows an effect a range of the document as if it were a whole sound: position 0 is frame
  // `start` of the document, and channel i is track ch_[i]. Holding `doc` keeps that state alive
  // while the effect runs.
  RangeReaderImpl(std::shared_ptr<const Doc> doc, std::vector<int> channels, int64_t start, int64_t frames)
      : doc_(std::move(doc)), ch_(std::move(channels)), start_(start), frames_(frames) {}
  int Channels() const override { return static_cast<int>(ch_.size()); }
  int SampleRate() const override { return doc_->rate; }
  int64_t Frames() const override { return frames_; }
  void Read(int64_t pos, int64_t n, float* const* dst) const override {
    if (n <= 0) return;
    // Outside the range reads as silence.
    const int64_t a = std::clamp<int64_t>(pos, 0, frames_);
    // With 100 frames in the range, a read of 30 frames from -10 gives a = 0 and b = 20: ten
    // frames of silence, then twenty of sound.
    const int64_t b = std::clamp<int64_t>(pos + n, 0, frames_);
    for (size_t c = 0; c < ch_.size(); ++c) {
      // A read wholly outside the range needs its own case, because a - pos or b - pos may then
      // lie outside the buffer that the fills below work on.
      if (b <= a) {
        std::fill(dst[c], dst[c] + n, 0.0f);
        continue;
      }
      std::fill(dst[c], dst[c] + (a - pos), 0.0f);
      std::fill(dst[c] + (b - pos), dst[c] + n, 0.0f);
    }
    // An effect passes through the range once.
    for (int c : ch_) doc_->tracks[static_cast<size_t>(c)].WillRead(start_ + a, start_ + b);
    // Counted on the thread that reads: an effect may read on several.
    const uint64_t failures = ReadFailuresOnThisThread();
    // The channels step by step, so that the channels of one source file are read together.
    for (int64_t at = a; at < b; at += Block::kReadStep) {
      const int64_t k = std::min(Block::kReadStep, b - at);
      for (size_t c = 0; c < ch_.size(); ++c)
        doc_->tracks[static_cast<size_t>(ch_[c])].Read(start_ + at, k, dst[c] + (at - pos));
    }
    // The flag is set and not cleared again, so a single read that failed marks the whole run of
    // the effect.
    if (ReadFailuresOnThisThread() != failures) failed_ = true;
    for (int c : ch_) doc_->tracks[static_cast<size_t>(c)].DoneReading(start_ + a, start_ + b);
  }
  // Whether samples of the range could not be read (and were read as silence).
  bool Failed() const { return failed_.load(); }

 private:
  std::shared_ptr<const Doc> doc_;
  std::vector<int> ch_;
  int64_t start_, frames_;
  // Mutable because Read is const, and atomic because an effect may read on several threads.
  mutable std::atomic<bool> failed_{false};
};

// Collects an effect's output in one TrackBuilder per channel, apart from the document. The editor
// puts the tracks from Finish into a new state only if the effect succeeded; otherwise the writer
// is dropped and the document stays as it was.
class Editor::RangeWriterImpl final : public RangeWriter {
 public:
  RangeWriterImpl(const std::shared_ptr<WorkFile>& file, size_t channels, const std::atomic<bool>& stop) : stop_(stop) {
    for (size_t c = 0; c < channels; ++c) builders_.emplace_back(file);
  }
  Status Write(const float* const* src, int64_t n) override {
    // Refusing the write lets Stop take hold between two progress reports as well.
    if (stop_.load()) return kCancelled;
    if (n < 0) return kInvalidArg;
    // Each channel goes to blocks of its own: the channels are stored side by side.
    std::vector<Status> st(builders_.size(), kOk);
    // Each task touches only its own builder and its own entry in `st`, so no lock is needed.
    effects::detail::ParallelFor(static_cast<int>(builders_.size()),
                                 [&](int c) { st[static_cast<size_t>(c)] = builders_[static_cast<size_t>(c)].Write(src[c], n); });
    for (Status s : st)
      if (s != kOk) return s;
    // Counted only after all channels have taken the frames. ApplyEffectLocked compares this total
    // with the length of the range to see whether the effect changed it.
    frames_ += n;
    return kOk;
  }
  // Turns the builders into tracks in channel order. After a failure `out` is only partly filled
  // and must not be used.
  Status Finish(std::vector<Track>* out) {
    out->resize(builders_.size());
    for (size_t c = 0; c < builders_.size(); ++c) {
      const Status st = builders_[c].Finish(&(*out)[c]);
      if (st != kOk) return st;
    }
    return kOk;
  }
  int64_t Frames() const { return frames_; }

 private:
  // A reference to the editor's own flag, so a writer must not outlive its editor.
  const std::atomic<bool>& stop_;
  std::vector<TrackBuilder> builders_;
  int64_t frames_ = 0;
};

// ---- construction, settings ----

Editor::Editor() {
  // SampleRate and Channels answer from fileFormat_ while no document is open, so it has to hold
  // usable values from the start.
  fileFormat_.sampleType = "PCM";
  fileFormat_.description = DescribeFormat("PCM", 44100, 16, 2);
}

Editor::~Editor() {
  Stop();
  std::lock_guard<std::mutex> lock(mutex_);
  // The histories, the clipboard and the document give up their hold on the blocks here, before
  // the members that own the work files are destroyed.
  undo_.clear();
  redo_.clear();
  clip_.reset();
  doc_.reset();
  recordBase_.reset();
}

void Editor::SetListener(EditorListener* listener) { listener_ = listener; }

Status Editor::SetTempDir(const std::string& tempDir) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Paths are compared as WorkFile resolves them, so another text for the same place keeps the
  // work file that is in use.
  if (tempDirSet_ && file_ && WorkFile::ResolvePath(tempDir) == WorkFile::ResolvePath(tempDir_)) return kOk;
  // Remembered even if the creation below fails: File tries this name first when there is no work
  // file yet.
  tempDir_ = tempDir;
  tempDirSet_ = true;
  Status st = kOk;
  auto f = WorkFile::Create(tempDir, &st, &leftover_);
  // After a failure the work file in use so far stays in place.
  if (!f) return st;
  // Blocks made earlier keep the old file alive until nothing refers to them.
  file_ = std::move(f);
  return kOk;
}

std::string Editor::WorkFilePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ ? file_->Path() : std::string();
}

void Editor::SetRecordFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Giving the same name again does not retry a creation that failed; a different name clears the
  // failure and does.
  if (path == recordFileName_) return;
  recordFileName_ = path;
  // Recordings made earlier keep the old file alive while they are referred to.
  recordFile_.reset();
  recordFileFailed_ = false;
}

std::string Editor::RecordFilePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recordFile_ ? recordFile_->Path() : std::string();
}

// Creates the recording file with the first call that needs it and falls back to the general work
// file when no name is set or the creation failed. The failure is remembered, so later calls do
// not try the same name again.
std::shared_ptr<WorkFile> Editor::RecordFile() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recordFile_ && !recordFileName_.empty() && !recordFileFailed_) {
      Status st = kOk;
      recordFile_ = WorkFile::Create(recordFileName_, &st);
      recordFileFailed_ = !recordFile_;
    }
    if (recordFile_) return recordFile_;
  }
  // Outside the scope above, because File locks mutex_ itself and a std::mutex cannot be locked
  // twice by one thread.
  return File();
}

// The work file comes into being with the first call that needs it. Null means that all three
// attempts failed.
std::shared_ptr<WorkFile> Editor::File() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_) {
    Status st = kOk;
    file_ = WorkFile::Create(tempDir_, &st, &leftover_);
    // A text naming a file that is not a work file: the default place, then any place.
    if (!file_) file_ = WorkFile::Create(std::string(), &st, &leftover_);
    if (!file_) file_ = WorkFile::CreateUnique(&st);
  }
  return file_;
}

bool Editor::HasLeftoverDocument() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return leftover_ != nullptr;
}

Status Editor::RecoverLeftoverDocument(std::vector<std::string>* unreadable) try {
  if (unreadable) unreadable->clear();
  std::shared_ptr<WorkFile> leftover;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    leftover = leftover_;
  }
  // Asked before busy_ is claimed, so an editor without a leftover answers this even while another
  // call runs.
  if (!leftover) return kFileNotFound;
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  auto file = File();
  if (!file) return kAccessDenied;
  RecoveredDocument rec;
  const Status st = RecoverDocument(*leftover, file, progress, &rec);
  // Nothing of the current document has been touched up to here, and the leftover is still there
  // for another try.
  if (st == kCancelled) return st;
  if (st == kOk) {
    if (unreadable) *unreadable = rec.unreadable;
    auto doc = std::make_shared<Doc>();
    doc->rate = rec.rate;
    doc->channels = rec.channels;
    doc->tracks = std::move(rec.tracks);
    doc->markers = std::move(rec.markers);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fileFormat_ = FileFormat{};
      fileFormat_.sampleRate = doc->rate;
      fileFormat_.channels = doc->channels;
      fileFormat_.description = DescribeFormat(fileFormat_.sampleType, doc->rate, fileFormat_.bits, doc->channels);
      tags_ = Tags();
      undo_.clear();
      redo_.clear();
      markerCurrent_ = 0;
    }
    // savedDoc_ is not set, unlike in OpenFile: the recovered document counts as unsaved, so
    // Commit describes it for recovery in the current work file.
    Commit(std::move(doc), SelState{}, false, true);
  }
  // Whatever failed, the leftover stays for a later start: a copy that failed (a full disk, no
  // memory) may succeed then, and a damaged description keeps what it held for whoever can
  // read it. Only No throws it away.
  if (st == kOk) DiscardLeftoverDocument();
  // The caller passed nothing that could be invalid, so that status is turned into a plain
  // failure.
  return st == kInvalidArg ? kFailed : st;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

void Editor::DiscardLeftoverDocument() {
  std::vector<std::string> others;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!leftover_) return;
    // The names come out of the leftover itself, so they have to be taken before it is discarded
    // and released.
    others = OtherWorkFilesNamed(*leftover_);
    leftover_->Discard();
    leftover_.reset();
    // The loop below empties and removes files, so the ones this editor is working with now must
    // be off the list. They are compared as files, not as text, since a path may be spelled in
    // several ways.
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&](const std::string& path) {
                                  return (file_ && SameFile(file_->Path(), path)) ||
                                         (recordFile_ && SameFile(recordFile_->Path(), path));
                                }),
                 others.end());
  }
  // What the leftover document held in the other work files of its run (the takes in its
  // recording file) was copied or thrown away with it: nothing refers to them now. Opening such a
  // file as a work file empties it, and letting it go removes it; a live copy's file is not
  // taken (a numbered sibling is made and removed instead), nor is a file that is not a work
  // file, nor one that holds a document of its own (it stays for a later recovery).
  for (const std::string& path : others) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link is passed over, as are directories, devices
    // and names that no longer exist.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    Status status = kOk;
    std::shared_ptr<WorkFile> holdsDocument;
    WorkFile::Create(path, &status, &holdsDocument).reset();
  }
}

// Brings the recovery description in line with `doc`: an unsaved document with frames is described
// in the work file, while an empty, closed or saved one clears the description. recoveryMutex_ is
// taken first and mutex_ inside it, just long enough to fetch file_, so this must not be called
// with mutex_ held.
void Editor::KeepForRecovery(const std::shared_ptr<const Doc>& doc) {
  std::lock_guard<std::mutex> guard(recoveryMutex_);
  std::shared_ptr<WorkFile> file;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file = file_;
  }
  if (!file) return;
  // Neither pointer ordering before the other means that both share one object. savedDoc_ stands
  // for the state last opened or saved, so an Undo that leads back to that very object makes the
  // document count as saved again.
  const bool saved = !savedDoc_.owner_before(doc) && !doc.owner_before(savedDoc_);
  if (doc && doc->Frames() > 0 && !saved)
    journal_.Keep(file, doc->rate, doc->channels, doc->tracks, doc->markers);
  else
    journal_.Clear();
}

int64_t Editor::WorkBytesInUse() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ ? file_->BytesInUse() : 0;
}

void Editor::SetSmoothing(bool enabled, int32_t ms) {
  smoothEnabled_ = enabled;
  // At most one second, which at 44100 Hz allows crossfades of up to 44100 frames.
  smoothMs_ = std::clamp<int32_t>(ms, 0, 1000);
}

// Softens the joins an edit made in one channel. `orig` is the channel before the edit, [lo, hi)
// the frames taken out, `insert` what was put there (empty for a deletion) and `result` the edited
// track. Only the regions of the crossfades are replaced, frame for frame, so the length stays the
// same.
Status Editor::SmoothJoins(const Track& orig, int64_t lo, int64_t hi, const Track& insert, int rate, Track* result) {
  if (!smoothEnabled_.load()) return kOk;
  // Milliseconds to frames: 10 ms at 44100 Hz give 441.
  const int64_t fade = static_cast<int64_t>(smoothMs_.load()) * rate / 1000;
  const int64_t total = orig.Frames();
  const int64_t ins = insert.Frames();
  if (fade <= 0) return kOk;
  // An edit that reaches the very start or end of the track has no neighbour on that side, and so
  // no join to soften.
  const bool left = lo > 0, right = hi < total;
  auto file = File();
  if (!file) return kAccessDenied;
  // Region [at, at + f) of the result becomes from[i] * (1 - w) + to[i] * w, w rising.
  auto crossfade = [&](int64_t at, int64_t f, const Track& fromTrack, int64_t fromPos, const Track& toTrack,
                       int64_t toPos) -> Status {
    if (f <= 0) return kOk;
    std::vector<float> a(static_cast<size_t>(f)), b(static_cast<size_t>(f));
    fromTrack.Read(fromPos, f, a.data());
    toTrack.Read(toPos, f, b.data());
    for (int64_t i = 0; i < f; ++i) {
      // The half step makes the weights symmetrical: f = 4 gives 0.125, 0.375, 0.625 and 0.875, so
      // neither end repeats a sample of one side unmixed.
      const float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(f);
      a[static_cast<size_t>(i)] = a[static_cast<size_t>(i)] * (1.0f - w) + b[static_cast<size_t>(i)] * w;
    }
    TrackBuilder builder(file);
    Status st = builder.Write(a.data(), f);
    Track faded;
    if (st == kOk) st = builder.Finish(&faded);
    if (st != kOk) return st;
    *result = result->Replace(at, f, faded);
    return kOk;
  };
  if (ins == 0) {
    // One join: what followed the left side fades into the right side.
    if (!left || !right) return kOk;
    // The frames just cut out serve as the fading side, which lets the sound before `lo` run on
    // naturally. The fade is no longer than what follows the cut: with 1000 frames and a cut of
    // [400, 990), f is at most 10.
    const int64_t f = std::min(fade, total - hi);
    return crossfade(lo, f, orig, lo, orig, hi);
  }
  // Both joins share the insertion: each gets at most half of it.
  const int64_t room = left && right ? ins / 2 : ins;
  if (left) {
    // What used to follow `lo` fades into the start of the insertion. The bound total - lo keeps
    // that read inside the old track; at the track's end it gives 0, and no fade is made.
    const int64_t f = std::min({fade, room, total - lo});
    if (const Status st = crossfade(lo, f, orig, lo, insert, 0); st != kOk) return st;
  }
  if (right) {
    // The mirror image: the last f frames of the insertion fade into the frames that used to lead
    // up to `hi`, so the sound reaches `hi` without a step. Bounding f by `hi` keeps hi - f from
    // going negative.
    const int64_t f = std::min({fade, room, hi});
    if (const Status st = crossfade(lo + ins - f, f, insert, ins - f, orig, hi - f); st != kOk) return st;
  }
  return kOk;
}

void Editor::SetUndoRedoCount(int32_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A count of 0 turns undo off: TrimUndo empties both histories, and Commit records no further
  // steps.
  undoLimit_ = std::clamp<int32_t>(count, 0, 10000);
  TrimUndo();
}

int32_t Editor::UndoRedoCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return undoLimit_;
}

// Drops the oldest steps, which lie at the front, until each history is within undoLimit_. The
// caller holds mutex_.
void Editor::TrimUndo() {
  const size_t limit = static_cast<size_t>(undoLimit_);
  if (undo_.size() > limit) undo_.erase(undo_.begin(), undo_.begin() + static_cast<ptrdiff_t>(undo_.size() - limit));
  if (redo_.size() > limit) redo_.erase(redo_.begin(), redo_.begin() + static_cast<ptrdiff_t>(redo_.size() - limit));
}

// The lock covers only the copy of the pointer. What the caller gets stays the same state,
// whatever is committed in the meantime.
std::shared_ptr<const Editor::Doc> Editor::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return doc_;
}

// ---- committing changes ----

bool Editor::ClampView() {
  // The caller holds mutex_. Afterwards 0 <= viewStart_ <= viewEnd_ <= length holds; without a
  // document both are 0.
  const int64_t total = doc_ ? doc_->Frames() : 0;
  const int64_t s = std::clamp<int64_t>(viewStart_, 0, total);
  int64_t e = std::clamp<int64_t>(viewEnd_, 0, total);
  if (e < s) e = s;
  const bool changed = s != viewStart_ || e != viewEnd_;
  viewStart_ = s;
  viewEnd_ = e;
  return changed;
}

// Publishes a new state, or null for no document, together with its selection. `undoStep` puts the
// state being replaced into the history; opening, recording and history steps pass false. Call it
// while busy_ is held but mutex_ is not. The listener is told after the lock is released, so it
// can ask the editor for the new values.
void Editor::Commit(std::shared_ptr<const Doc> doc, const SelState& sel, bool undoStep, bool wholeView) {
  bool selChanged = false, viewChanged = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (undoStep) {
      // Inside a batch only the first change records a step. That step holds the state from before
      // the batch, so one Undo takes back the whole batch.
      const bool merge = batchDepth_ > 0 && batchStepTaken_;
      if (!merge && undoLimit_ > 0) {
        undo_.push_back(std::make_shared<UndoEntry>(UndoEntry{doc_, sel_}));
        TrimUndo();
      }
      if (batchDepth_ > 0) batchStepTaken_ = true;
      // The undone steps belong to the state being replaced and cannot follow the new one, even if
      // this change was merged or undo is off.
      redo_.clear();
    }
    const int64_t oldTotal = doc_ ? doc_->Frames() : 0;
    doc_ = std::move(doc);
    const int64_t total = doc_ ? doc_->Frames() : 0;
    SelState s = sel;
    // Only the cursor is fitted to the new length here; SelectionRange clamps start and end when
    // it is asked.
    s.cursor = std::clamp<int64_t>(s.cursor, 0, total);
    selChanged = !(s == sel_);
    sel_ = s;
    const int64_t before[2] = {viewStart_, viewEnd_};
    // A new document is shown whole; a view that showed the whole document keeps doing so.
    if (wholeView || (viewStart_ == 0 && viewEnd_ == oldTotal)) {
      viewStart_ = 0;
      viewEnd_ = total;
    }
    ClampView();
    viewChanged = before[0] != viewStart_ || before[1] != viewEnd_;
    const int32_t count = doc_ ? static_cast<int32_t>(doc_->markers.size()) : 0;
    // Marker numbers start at 1, and 0 means there are none. With 3 markers left a current number
    // of 5 becomes 3, and 0 becomes 1.
    markerCurrent_ = count == 0 ? 0 : std::clamp(markerCurrent_, 1, count);
  }
  // Snapshot and KeepForRecovery lock mutex_ themselves, so this has to wait until the scope above
  // has ended.
  KeepForRecovery(Snapshot());
  if (listener_) {
    listener_->DocumentChanged();
    if (selChanged) listener_->SelectionChanged();
    if (viewChanged) listener_->ViewChanged();
  }
}

// ---- document ----

Status Editor::OpenFile(const std::string& path) try {
  // The current document stays as it is until decoding and tag reading are over; a failure or a
  // Stop before that returns without having touched it.
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  auto file = File();
  if (!file) return kAccessDenied;
  DecodedAudio dec;
  const HeaderlessFormat headerless = HeaderlessParameters();
  const Status st = DecodeFile(path, file, &stop_, progress.Fn(), &dec, headerless);
  if (st != kOk) return st;
  // TagLib reads every tag the save writes (genre, composer and link included); the decoder's
  // own set stands in for files TagLib does not know.
  Tags fileTags;
  const bool tagged = ReadTags(path, &fileTags) == kOk;
  if (stop_.load()) return kCancelled;  // the last moment before the document changes
  auto doc = std::make_shared<Doc>();
  doc->rate = dec.sampleRate;
  // DecodeFile mixes more than two channels down to two, so the number of tracks may be lower than
  // the file's own channel count. fileFormat_ is corrected to match below.
  doc->channels = static_cast<int>(dec.tracks.size());
  doc->tracks = std::move(dec.tracks);
  // The file's markers are the document's: part of what was opened, so no undo step and no
  // change to save. They are read from the header also for a file whose samples are read in
  // place.
  if (!dec.format.headerless) doc->markers = ReadMarkers(path, doc->rate, doc->Frames());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fileFormat_ = dec.format;
    fileFormat_.channels = doc->channels;
    fileFormat_.description = DescribeFormat(fileFormat_.sampleType, doc->rate, fileFormat_.bits, doc->channels);
    // Makes the file's own coding the one that saves without settings of their own will write.
    SetDocumentFormatLocked(FormatOfFile(dec.format, headerless));
    tags_ = tagged ? fileTags : dec.format.tags;
    undo_.clear();
    redo_.clear();
    markerCurrent_ = 0;
  }
  {
    std::lock_guard<std::mutex> guard(recoveryMutex_);
    // Has to come before Commit, whose KeepForRecovery must already see this document as saved;
    // otherwise a file just opened would be described for recovery.
    savedDoc_ = doc;
  }
  Commit(std::move(doc), SelState{}, false, true);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::NewDocument(int32_t sampleRate, int32_t channels) try {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate || channels < 1 || channels > 2) return kInvalidArg;
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  auto doc = std::make_shared<Doc>();
  doc->rate = sampleRate;
  doc->channels = channels;
  // Default tracks hold no frames, so the new document is empty and Commit keeps no recovery
  // description for it.
  doc->tracks.resize(static_cast<size_t>(channels));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fileFormat_ = FileFormat{};
    fileFormat_.sampleRate = sampleRate;
    fileFormat_.channels = channels;
    fileFormat_.bits = 16;
    fileFormat_.sampleType = "PCM";
    fileFormat_.description = DescribeFormat("PCM", sampleRate, 16, channels);
    SetDocumentFormatLocked(OutputFormat::ForDocument());
    tags_ = Tags();
    undo_.clear();
    redo_.clear();
  }
  Commit(std::move(doc), SelState{}, false, true);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::CloseFile() {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    undo_.clear();
    redo_.clear();
    tags_ = Tags();
    SetDocumentFormatLocked(OutputFormat::ForDocument());
  }
  // Committing null is what closes the document: view and current marker go to 0 and the recovery
  // description is cleared. The clipboard is left alone, so its content can be pasted afterwards.
  Commit(nullptr, SelState{}, false, true);
  return kOk;
}

bool Editor::HasDocument() const { return Snapshot() != nullptr; }

// Only raises the flag; the running call notices it at its next check and ends with kCancelled. It
// takes neither mutex_ nor busy_, so it can be called from another thread while a long call runs.
void Editor::Stop() { stop_ = true; }

// The caller holds mutex_. The header-less parameters are a setting of the editor and replace
// those in `format`. The counter rises even when the format is the same as before, so it counts
// calls rather than differences.
void Editor::SetDocumentFormatLocked(const OutputFormat& format) {
  docFormat_ = format;
  docFormat_.chosen = false;
  docFormat_.headerless = headerless_;
  ++docFormatChanges_;
}

HeaderlessFormat Editor::HeaderlessParameters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return headerless_;
}

void Editor::SetHeaderlessParameters(const HeaderlessFormat& headerless) {
  std::lock_guard<std::mutex> lock(mutex_);
  headerless_ = headerless;
  // docFormat_ carries its own copy, so both have to change together. The change counter is left
  // alone here.
  docFormat_.headerless = headerless;
}

OutputFormat Editor::DocumentFormat() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return docFormat_;
}

uint64_t Editor::DocumentFormatChanges() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return docFormatChanges_;
}

std::string Editor::FormatDescription() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fileFormat_.description;
}

// Settles format and type under the lock, leaves the writing to WriteDocument, and afterwards
// makes the written format the document's own if the whole document was saved.
Status Editor::SaveFile(const std::string& path, const SaveFormat& save, bool selectionOnly) {
  OutputFormat format;
  int type = save.fileType;
  bool direct = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A save page chooses the settings for its save; the other saves write the document's
    // own, so that they never depend on what an earlier action left behind.
    direct = type == kTypeChoose || (type == kTypeWav && !(save.chosen && WritesWithTypeWav(save.chosen->last)));
    if (direct) {
      DirectSave(docFormat_, type, path, &format, &type);
    } else {
      format = save.chosen ? *save.chosen : docFormat_;
      MarkWritten(&format, type, true);
    }
    // The MPEG formats of a document's own format name their channels as a mode of 0: mono
    // or stereo as the document is now.
    const int mode = doc_ && doc_->channels == 1 ? 1 : 2;
    if (format.mp2.mode == 0) format.mp2.mode = mode;
    if (format.mp3.mode == 0) format.mp3.mode = mode;
    if (format.mp3ex.Channels == 0) format.mp3ex.Channels = mode;
  }
  int64_t lo = 0, hi = 0;
  // SelectionRange is false when nothing is selected, so a save of the selection then counts as
  // one of the whole document, which is also what WriteDocument writes.
  const bool whole = !(selectionOnly && SelectionRange(&lo, &hi));
  const Status st = WriteDocument(path, selectionOnly, format, type);
  // Another call is running and nothing was tried, so the document's format and its change count
  // stay as they are.
  if (st == kBusy) return st;
  std::lock_guard<std::mutex> lock(mutex_);
  if (st == kOk && whole) {
    // The document now is the file written; the file's description stays while that is
    // still the coding it was opened with.
    const bool sameCoding = direct && format.last == docFormat_.last;
    SetDocumentFormatLocked(format);
    if (doc_ && !sameCoding) fileFormat_.description = docFormat_.Description(doc_->rate, doc_->channels);
  } else {
    // After a failure or a save of the selection the document keeps its format, but the count that
    // DocumentFormatChanges reports still rises.
    SetDocumentFormatLocked(docFormat_);
  }
  return st;
}

// Checks the sources and the target, starts helper threads that read chunks into a ring of slots,
// and feeds these to the encoder in order. The result goes to a temporary file that replaces the
// target only at target.Commit, so a failure or a Stop before that leaves the old file in place.
Status Editor::WriteDocument(const std::string& path, bool selectionOnly, const OutputFormat& format, int fileType) try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  markersLeftOut_ = 0;
  auto doc = Snapshot();
  if (!doc) return kFailed;
  if (path.empty()) return kInvalidArg;
  // A file the document is read from in place that another program has written into since:
  // the parts not edited may now hold that program's audio. The user hears of it before
  // anything is saved from it; a save after that takes the file as it is now.
  bool sourceChanged = false;
  for (const Track& t : doc->tracks)
    for (const Piece& p : t.Pieces())
      if (const SourceFile* src = p.block->Source(); src && src->Changed()) {
        // The loop goes on through all pieces before the call returns, so one refusal covers all
        // source files that have changed so far and the next save need not fail once for each.
        src->Acknowledge();
        sourceChanged = true;
      }
  if (sourceChanged) return kSourceChanged;
  // A work file of this editor's is no place for a save: its name goes with it when the
  // editor ends, and the next start would find the saved file where it looks for its own.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto* f : {&file_, &recordFile_, &leftover_})
      if (*f && SameFile((*f)->Path(), path)) return kWorkFileName;
  }
  SaveTarget target;
  if (const Status st = target.Prepare(path); st != kOk) return st;
  const std::string& tmp = target.TempPath();
  int64_t from = 0, to = doc->Frames();
  int64_t lo = 0, hi = 0;
  if (selectionOnly && SelectionRange(&lo, &hi)) {
    from = lo;
    to = hi;
  }
  EncodeInput input;
  input.sampleRate = doc->rate;
  input.channels = doc->channels;
  input.frames = to - from;
  input.tags = GetTags();
  input.saveExtraInfo = saveExtraInfo_.load();
  for (const auto& m : doc->markers) {
    // Markers that start inside the range are taken, one exactly at its end included, and become
    // relative to it. For [100, 300) a marker at 250 with length 80 becomes position 150 with
    // length 50.
    if (m.position < from || m.position > to) continue;
    Marker c = m;
    c.position -= from;
    c.length = std::min(c.length, to - m.position);
    input.markers.push_back(c);
  }
  std::unique_ptr<Encoder> enc;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    enc = CreateEncoder(format, fileType, path);
  }
  if (!enc) return kFailed;

  // The encoder writes the temporary file beside the target; it takes the target's place
  // only once complete (the SaveTarget removes it otherwise).
  auto fail = [&](Status s) {
    // The encoder lets go of the temporary file first; `target` is destroyed only afterwards, when
    // the function returns.
    enc.reset();
    return s;
  };
  Status st = enc->Open(tmp, input);
  // A failing status that is not negative is turned into kFailed, here and for the later steps of
  // the encoder.
  if (st != kOk) return fail(st < 0 ? st : kFailed);
  // Reading and interleaving run ahead on helper threads; the encoder takes the chunks in
  // order on this thread.
  const int ch = doc->channels;
  // An untouched stretch of a 16-bit file read in place goes to a 16-bit file as it is.
  const bool copyPcm16 = enc->TakesPcm16Le();
  // Rounded up: 150000 frames make 3 chunks, the last of 18928 frames. An empty range makes none,
  // and the encoder is then finished without a write.
  const int64_t chunks = (to - from + kChunk - 1) / kChunk;
  // One to four helpers: 8 cores give 4, and an unknown count, which the library reports as 0,
  // gives 1.
  const int helpers = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 2, 5) - 1);
  // Limits how far reading runs ahead, and with it the memory used: 4 helpers give 8 slots, so at
  // most 8 chunks are held at once.
  const int64_t slots = 2 * helpers;
  // Chunk i goes to slot i % slots. The helper that took the chunk fills the slot without the
  // lock; setting `index` under the lock hands the slot to the encoder, and setting it back to -1
  // returns it.
  struct Slot {
    std::vector<float> data;
    std::vector<char> pcm16;  // the chunk as 16-bit samples instead, where not empty
    int64_t index = -1;       // chunk held, -1 none
  };
  std::vector<Slot> ring(static_cast<size_t>(slots));
  std::mutex m;
  std::condition_variable cv;
  // Guarded by `m`, like the flags below: nextChunk is the next chunk to hand out, and consumed is
  // the number of chunks the encoder is done with.
  int64_t nextChunk = 0, consumed = 0;
  bool abort = false, outOfMemory = false;
  auto produce = [&] {
    // Allocated on the helper thread, inside the reach of the handler in `helper`, so a lack of
    // memory here fails the save instead of ending the program.
    std::vector<std::vector<float>> planes(static_cast<size_t>(ch), std::vector<float>(kChunk));
    for (;;) {
      int64_t i;
      {
        std::unique_lock<std::mutex> lock(m);
        // Chunk i may start only when chunk i - slots, which used the same slot, has been encoded.
        // With 8 slots and 3 chunks consumed, chunk 10 may be read while chunk 11 has to wait.
        cv.wait(lock, [&] { return abort || nextChunk >= chunks || nextChunk < consumed + slots; });
        if (abort || nextChunk >= chunks) return;
        i = nextChunk++;
      }
      const int64_t pos = from + i * kChunk;
      const int64_t n = std::min(kChunk, to - pos);
      Slot& slot = ring[static_cast<size_t>(i % slots)];
      // The encoder goes by whether pcm16 is empty, so bytes left from an earlier chunk in this
      // slot would be written in place of the new samples.
      slot.pcm16.clear();
      if (copyPcm16 && ReadPcm16Le(doc->tracks, pos, n, &slot.pcm16)) {
        {
          std::lock_guard<std::mutex> lock(m);
          slot.index = i;
        }
        cv.notify_all();
        continue;
      }
      for (int c = 0; c < ch; ++c) {
        const Track& t = doc->tracks[static_cast<size_t>(c)];
        t.WillRead(pos, pos + n);
        t.Read(pos, n, planes[static_cast<size_t>(c)].data());
        t.DoneReading(pos, pos + n);
      }
      slot.data.resize(static_cast<size_t>(n * ch));
      float* out = slot.data.data();
      // The mono and stereo branches give the same order as the general loop at the end, with less
      // work per sample.
      if (ch == 1) {
        std::copy(planes[0].begin(), planes[0].begin() + n, out);
      } else if (ch == 2) {
        const float* l = planes[0].data();
        const float* r = planes[1].data();
        for (int64_t k = 0; k < n; ++k) {
          out[2 * k] = l[k];
          out[2 * k + 1] = r[k];
        }
      } else {
        for (int64_t k = 0; k < n; ++k)
          for (int c = 0; c < ch; ++c) out[k * ch + c] = planes[static_cast<size_t>(c)][static_cast<size_t>(k)];
      }
      {
        std::lock_guard<std::mutex> lock(m);
        slot.index = i;
      }
      cv.notify_all();
    }
  };
  // A read that failed (the drive of a file read in place went away) gave silence for samples
  // the file could no longer give: the save fails instead of putting that silence in the
  // target. Only the save's own reads count, not another thread's of the same file.
  std::atomic<bool> readFailed{false};
  // A thread's exception would end the program: the save fails instead.
  auto helper = [&] {
    const uint64_t failures = ReadFailuresOnThisThread();
    try {
      produce();
    } catch (const std::bad_alloc&) {
      {
        std::lock_guard<std::mutex> lock(m);
        outOfMemory = true;
      }
      // Wakes the encoder loop, which may be waiting for a chunk that no helper will deliver any
      // more.
      cv.notify_all();
    }
    if (ReadFailuresOnThisThread() != failures) readFailed = true;
  };
  std::vector<std::thread> pool;
  for (int h = 0; h < helpers; ++h) pool.emplace_back(helper);
  // Has to run before any return while the pool is alive: destroying a std::thread that was not
  // joined ends the program, and the helpers use this function's locals by reference.
  auto stopHelpers = [&] {
    {
      std::lock_guard<std::mutex> lock(m);
      abort = true;
    }
    cv.notify_all();
    for (auto& t : pool) t.join();
    pool.clear();
  };
  for (int64_t i = 0; i < chunks; ++i) {
    if (!progress.Report(static_cast<double>(i) / static_cast<double>(chunks))) {
      stopHelpers();
      return fail(kCancelled);
    }
    Slot& slot = ring[static_cast<size_t>(i % slots)];
    bool ready = false;
    {
      std::unique_lock<std::mutex> lock(m);
      // A chunk that is there is still written after a helper has run out of memory; the save
      // fails at the first one that is missing.
      cv.wait(lock, [&] { return slot.index == i || outOfMemory; });
      ready = slot.index == i;
    }
    if (!ready) {
      stopHelpers();
      return fail(kOutOfMemory);
    }
    // The helpers must be stopped before an exception may leave.
    try {
      // Both calls take a count of frames: the floats are divided by the channel count, the raw
      // bytes by two bytes per channel. The helper is finished with the slot by now, so it is read
      // without the lock.
      st = slot.pcm16.empty() ? enc->Write(slot.data.data(), static_cast<int64_t>(slot.data.size()) / ch)
                              : enc->WriteRaw(slot.pcm16.data(), static_cast<int64_t>(slot.pcm16.size()) / (2 * ch));
    } catch (const std::bad_alloc&) {
      st = kOutOfMemory;
    }
    {
      std::lock_guard<std::mutex> lock(m);
      // Frees the slot for chunk i + slots. This has to follow the encoder's call, since a waiting
      // helper may overwrite the data as soon as `consumed` has moved on.
      slot.index = -1;
      consumed = i + 1;
    }
    cv.notify_all();
    if (st != kOk) {
      stopHelpers();
      return fail(st < 0 ? st : kFailed);
    }
  }
  stopHelpers();
  // The last look at the flag: a Stop that comes after this no longer holds back the save.
  if (stop_.load()) return fail(kCancelled);
  st = enc->Finish();
  if (st != kOk) return fail(st < 0 ? st : kFailed);
  const int64_t markersLeftOut = enc->MarkersLeftOut();
  // The encoder gives up the temporary file before it takes the target's place.
  enc.reset();
  // The helpers have been joined, so the flag is final. Returning before Commit leaves the target
  // as it was.
  if (readFailed.load()) return kReadFault;
  if (const Status committed = target.Commit(); committed != kOk) return committed;
  markersLeftOut_ = markersLeftOut;
  // Only a save from first to last frame makes this state the saved one, also where a selection
  // spans everything. KeepForRecovery then finds it saved and clears the recovery description.
  if (from == 0 && to == doc->Frames()) {
    {
      std::lock_guard<std::mutex> guard(recoveryMutex_);
      savedDoc_ = doc;
    }
    KeepForRecovery(Snapshot());
  }
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::ConvertSampleType(int32_t sampleRate, int32_t channels) try {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate || channels < 1 || channels > 2) return kInvalidArg;
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  auto doc = Snapshot();
  if (!doc) return kFailed;
  auto next = std::make_shared<Doc>(*doc);
  if (doc->rate != sampleRate || doc->channels != channels) {
    // Through the effects' converter: the channels are resampled on several cores at once
    // and the result is limited to full scale.
    std::vector<int> all;
    for (int c = 0; c < doc->channels; ++c) all.push_back(c);
    RangeReaderImpl reader(doc, all, 0, doc->Frames());
    RangeWriterImpl writer(File(), static_cast<size_t>(channels), stop_);
    Status st = effects::ConvertSampleType(reader, writer, progress, sampleRate, channels);
    // Asked before `st`, because an effect that was cut short may answer with some other error,
    // and the caller should hear of the cancellation.
    if (stop_.load()) return kCancelled;
    if (st != kOk) return st < 0 ? st : kFailed;
    if (reader.Failed()) return kReadFault;
    std::vector<Track> tracks;
    st = writer.Finish(&tracks);
    if (st != kOk) return st;
    next->tracks = std::move(tracks);
    next->channels = channels;
    // Marker positions count frames and so scale with the rate: from 44100 to 22050 Hz a marker at
    // frame 1000 moves to 500.
    const double ratio = static_cast<double>(sampleRate) / doc->rate;
    for (auto& m : next->markers) {
      m.position = std::llround(static_cast<double>(m.position) * ratio);
      m.length = std::llround(static_cast<double>(m.length) * ratio);
    }
    next->rate = sampleRate;
  }
  SelState sel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sel = sel_;
    const double ratio = static_cast<double>(sampleRate) / doc->rate;
    sel.start = std::llround(static_cast<double>(sel.start) * ratio);
    sel.end = std::llround(static_cast<double>(sel.end) * ratio);
    sel.cursor = std::llround(static_cast<double>(sel.cursor) * ratio);
    viewStart_ = std::llround(static_cast<double>(viewStart_) * ratio);
    viewEnd_ = std::llround(static_cast<double>(viewEnd_) * ratio);
    fileFormat_.sampleRate = sampleRate;
    fileFormat_.channels = channels;
    fileFormat_.description = DescribeFormat(fileFormat_.sampleType, sampleRate, fileFormat_.bits, channels);
  }
  Commit(std::move(next), sel, true);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// ---- edits ----

Status Editor::Copy() try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  auto doc = Snapshot();
  int64_t lo, hi;
  if (!doc || !SelectionRange(&lo, &hi)) return kFailed;
  auto clip = std::make_shared<Clip>();
  clip->rate = doc->rate;
  // A slice refers to pieces of the same blocks, so no samples are copied. Later edits build new
  // tracks in a new Doc and do not reach the clip.
  for (const auto& t : doc->tracks) clip->tracks.push_back(t.Slice(lo, hi - lo));
  std::lock_guard<std::mutex> lock(mutex_);
  clip_ = std::move(clip);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::Delete() try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  auto doc = Snapshot();
  int64_t lo, hi;
  if (!doc || !SelectionRange(&lo, &hi)) return kFailed;
  // Copies the rate, the markers and the lists of pieces. The tracks are exchanged in the copy,
  // while the old state goes into the undo history as it is.
  auto next = std::make_shared<Doc>(*doc);
  const uint64_t failures = ReadFailuresOnThisThread();
  for (size_t c = 0; c < next->tracks.size(); ++c) {
    next->tracks[c] = doc->tracks[c].Replace(lo, hi - lo, Track());
    if (const Status st = SmoothJoins(doc->tracks[c], lo, hi, Track(), doc->rate, &next->tracks[c]); st != kOk)
      return st;
  }
  // The smoothed joins read samples; if some could not be read, the edit is dropped before Commit
  // rather than fading into silence.
  if (ReadFailuresOnThisThread() != failures) return kReadFault;
  AdjustMarkers(next->markers, lo, hi - lo, 0);
  SelState sel;
  sel.selected = false;
  // The selection closes up to the point where the removed frames began.
  sel.start = sel.end = sel.cursor = lo;
  Commit(std::move(next), sel, true);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::Cut() try {
  {
    // Only asks whether another call is running. The claim has to end with this block, since Copy
    // and Delete each make their own and would find the editor busy.
    BusyScope busy(*this);
    if (!busy.ok()) return kBusy;
  }
  Status st = Copy();
  // Nothing is deleted unless it has reached the clipboard.
  if (st != kOk) return st;
  return Delete();
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::Paste() try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  std::shared_ptr<const Clip> clip;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clip = clip_;
  }
  if (!clip || clip->tracks.empty() || clip->tracks[0].Frames() == 0) return kFailed;
  ProgressSink progress(*this);
  // Hands over a copy of the clip's track list, so the clipboard stays complete for the next
  // paste.
  return InsertTracks(clip->tracks, clip->rate, static_cast<int>(clip->tracks.size()), progress);
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// The shared end of Paste and PasteFromFile: puts `tracks` in place of the selection, or at the
// cursor when there is none. The caller holds busy_ and passes tracks that hold frames.
Status Editor::InsertTracks(std::vector<Track> tracks, int rate, int channels, ProgressSink& progress) {
  // The conversion and the smoothed joins read samples: none may have been read as silence.
  const uint64_t failures = ReadFailuresOnThisThread();
  auto doc = Snapshot();
  if (!doc) {
    // No document: start one in the format of what is pasted.
    auto fresh = std::make_shared<Doc>();
    fresh->rate = rate;
    fresh->channels = channels;
    fresh->tracks.resize(static_cast<size_t>(channels));
    // This empty document is only the base for the edit and is not committed. doc_ is still null
    // when Commit records the undo step, so Undo returns to having no document.
    doc = fresh;
    std::lock_guard<std::mutex> lock(mutex_);
    fileFormat_ = FileFormat{rate, channels, 16, "PCM", DescribeFormat("PCM", rate, 16, channels), Tags()};
  }
  if (rate != doc->rate || channels != doc->channels) {
    std::vector<Track> conv;
    const Status st = ConvertTracks(tracks, rate, doc->rate, doc->channels, File(), progress.Fn(), &conv);
    if (st != kOk) return st;
    // From here on there is one track per channel of the document, which the loop below relies on
    // when it indexes `tracks` by the document's channels.
    tracks = std::move(conv);
  }
  if (stop_.load()) return kCancelled;
  int64_t lo = 0, hi = 0;
  // Without a selection lo equals hi, so Replace takes nothing out and only inserts.
  if (!SelectionRange(&lo, &hi)) lo = hi = std::clamp<int64_t>(Cursor(), 0, doc->Frames());
  const int64_t n = tracks[0].Frames();
  auto next = std::make_shared<Doc>(*doc);
  for (size_t c = 0; c < next->tracks.size(); ++c) {
    next->tracks[c] = doc->tracks[c].Replace(lo, hi - lo, tracks[c]);
    if (const Status st = SmoothJoins(doc->tracks[c], lo, hi, tracks[c], doc->rate, &next->tracks[c]); st != kOk)
      return st;
  }
  if (ReadFailuresOnThisThread() != failures) return kReadFault;
  AdjustMarkers(next->markers, lo, hi - lo, n);
  SelState sel;
  sel.selected = false;
  // The cursor goes behind the inserted frames, so a second paste follows the first.
  sel.start = sel.end = sel.cursor = lo + n;
  Commit(std::move(next), sel, true);
  return kOk;
}

// Adds `tracks` to the document from the selection's start or the cursor on: the document's
// samples are multiplied by p1 and the incoming ones are added as they are. The selection's length
// plays no part; `tracks` is mixed in to its end, and the document grows if that lies past its
// own. The caller holds busy_.
Status Editor::MixTracks(float p1, std::vector<Track> tracks, int rate, int channels, ProgressSink& progress) {
  const uint64_t failures = ReadFailuresOnThisThread();
  auto doc = Snapshot();
  if (!doc) {
    auto fresh = std::make_shared<Doc>();
    fresh->rate = rate;
    fresh->channels = channels;
    fresh->tracks.resize(static_cast<size_t>(channels));
    doc = fresh;
    std::lock_guard<std::mutex> lock(mutex_);
    fileFormat_ = FileFormat{rate, channels, 16, "PCM", DescribeFormat("PCM", rate, 16, channels), Tags()};
  }
  if (rate != doc->rate || channels != doc->channels) {
    // The conversion takes the first half of the progress and the mixing below the second. Without
    // a conversion the phase is left as the caller set it.
    progress.Phase(0, 0.5);
    std::vector<Track> conv;
    const Status st = ConvertTracks(tracks, rate, doc->rate, doc->channels, File(), progress.Fn(), &conv);
    if (st != kOk) return st;
    tracks = std::move(conv);
    progress.Phase(0.5, 0.5);
  }
  if (stop_.load()) return kCancelled;
  int64_t lo = 0, hi = 0;
  if (!SelectionRange(&lo, &hi)) lo = std::clamp<int64_t>(Cursor(), 0, doc->Frames());
  const int64_t n = tracks[0].Frames();
  const int64_t total = doc->Frames();
  const int64_t overlap = std::max<int64_t>(0, std::min(n, total - lo));
  // In a document of 1000 frames, 250 frames mixed in at 900 overlap the last 100 and make it grow
  // by 150.
  const int64_t grow = n - overlap;
  // tracks here carries the clip's factor already.
  auto file = File();
  auto next = std::make_shared<Doc>(*doc);
  std::vector<float> a(kChunk), b(kChunk);
  bool enabled[2];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    enabled[0] = enabled_[0];
    enabled[1] = enabled_[1];
  }
  for (size_t c = 0; c < next->tracks.size(); ++c) {
    // A channel that is switched off keeps its sound but gets `grow` frames of silence at its end,
    // so that the channels stay equally long. Channels past the second have no switch and count as
    // on.
    const bool on = c >= 2 || enabled[c];
    TrackBuilder builder(file);
    const int64_t span = on ? n : grow;
    const int64_t at = on ? lo : lo + overlap;
    for (int64_t pos = 0; pos < span; pos += kChunk) {
      const int64_t k = std::min(kChunk, span - pos);
      if (on) {
        doc->tracks[c].Read(at + pos, k, a.data());
        tracks[c].Read(pos, k, b.data());
        for (int64_t i = 0; i < k; ++i) a[static_cast<size_t>(i)] = a[static_cast<size_t>(i)] * p1 + b[static_cast<size_t>(i)];
      } else {
        std::fill(a.begin(), a.begin() + k, 0.0f);
      }
      const Status st = builder.Write(a.data(), k);
      if (st != kOk) return st;
      // Each channel has an equal share of the progress: halfway through the second of two gives
      // 0.75.
      const double f = (static_cast<double>(c) + static_cast<double>(pos) / std::max<int64_t>(span, 1)) / next->tracks.size();
      if (!progress.Report(f)) return kCancelled;
    }
    Track mixed;
    const Status st = builder.Finish(&mixed);
    if (st != kOk) return st;
    // On an active channel only the overlap is replaced, and the rest of `mixed` lengthens the
    // track. On one switched off nothing is replaced, and the silence is put behind the end.
    next->tracks[c] = next->tracks[c].Replace(at, on ? overlap : 0, mixed);
  }
  if (ReadFailuresOnThisThread() != failures) return kReadFault;
  // No frame changes its position, so the selection and the markers stay as they are.
  SelState sel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sel = sel_;
  }
  Commit(std::move(next), sel, true);
  return kOk;
}

namespace {

// Scales every sample of the tracks by `factor` into new blocks.
Status ScaleTracks(std::vector<Track>& tracks, float factor, const std::shared_ptr<WorkFile>& file) {
  // A factor of 1 keeps the tracks with their present blocks; nothing is read or written.
  if (factor == 1.0f) return kOk;
  const uint64_t failures = ReadFailuresOnThisThread();
  std::vector<float> buf(kChunk);
  for (auto& t : tracks) {
    TrackBuilder b(file);
    for (int64_t pos = 0; pos < t.Frames(); pos += kChunk) {
      const int64_t n = std::min(kChunk, t.Frames() - pos);
      t.Read(pos, n, buf.data());
      for (int64_t i = 0; i < n; ++i) buf[static_cast<size_t>(i)] *= factor;
      const Status st = b.Write(buf.data(), n);
      if (st != kOk) return st;
    }
    Track out;
    const Status st = b.Finish(&out);
    if (st != kOk) return st;
    // If a later track fails, this one is already scaled, so the caller has to give up the whole
    // vector on an error.
    t = std::move(out);
  }
  return ReadFailuresOnThisThread() == failures ? kOk : kReadFault;
}

}  // namespace

Status Editor::Mix(float selectionPercent, float secondaryPercent) try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  std::shared_ptr<const Clip> clip;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clip = clip_;
  }
  if (!clip || clip->tracks.empty() || clip->tracks[0].Frames() == 0) return kFailed;
  // A NaN or an infinite factor would spread into the samples it is applied to.
  if (!std::isfinite(selectionPercent) || !std::isfinite(secondaryPercent)) return kInvalidArg;
  ProgressSink progress(*this);
  // A copy, so that the scaling leaves the clipboard at its own level.
  std::vector<Track> tracks = clip->tracks;
  const int channels = static_cast<int>(tracks.size());
  // Percent become factors here, 100 leaving the level unchanged. The clip's share is applied now
  // and the document's share inside MixTracks.
  const Status st = ScaleTracks(tracks, secondaryPercent / 100.0f, File());
  if (st != kOk) return st;
  return MixTracks(selectionPercent / 100.0f, std::move(tracks), clip->rate, channels, progress);
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// Decodes a file for PasteFromFile and MixFromFile, which hold busy_. It uses the first half of
// the progress and leaves the sink set to the second half for the caller's steps. The outputs are
// set only when the answer is kOk.
Status Editor::DecodeForPaste(const std::string& path, ProgressSink& progress, std::vector<Track>* tracks, int* rate,
                              int* channels) {
  auto file = File();
  if (!file) return kAccessDenied;
  DecodedAudio dec;
  progress.Phase(0, 0.5);
  const HeaderlessFormat headerless = HeaderlessParameters();
  const Status st = DecodeFile(path, file, &stop_, progress.Fn(), &dec, headerless);
  if (st != kOk) return st;
  if (stop_.load()) return kCancelled;
  // Both callers look at tracks[0] without asking whether there is one.
  if (dec.tracks.empty()) return kUnsupportedFormat;
  progress.Phase(0.5, 0.5);
  *rate = dec.sampleRate;
  *channels = static_cast<int>(dec.tracks.size());
  *tracks = std::move(dec.tracks);
  return kOk;
}

Status Editor::PasteFromFile(const std::string& path) try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  std::vector<Track> tracks;
  int rate = 0, channels = 0;
  const Status st = DecodeForPaste(path, progress, &tracks, &rate, &channels);
  if (st != kOk) return st;
  // A file without frames is no error: the document stays as it is and no undo step is made.
  if (tracks[0].Frames() == 0) return kOk;
  return InsertTracks(std::move(tracks), rate, channels, progress);
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::MixFromFile(float selectionPercent, const std::string& path, float secondaryPercent) try {
  if (!std::isfinite(selectionPercent) || !std::isfinite(secondaryPercent)) return kInvalidArg;
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  std::vector<Track> tracks;
  int rate = 0, channels = 0;
  Status st = DecodeForPaste(path, progress, &tracks, &rate, &channels);
  if (st != kOk) return st;
  if (tracks[0].Frames() == 0) return kOk;
  st = ScaleTracks(tracks, secondaryPercent / 100.0f, File());
  if (st != kOk) return st;
  return MixTracks(selectionPercent / 100.0f, std::move(tracks), rate, channels, progress);
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// Undo and Redo: the last step of one history becomes the document, and the document as it
// was goes onto the other history.
Status Editor::StepHistory(std::vector<std::shared_ptr<UndoEntry>>& from,
                           std::vector<std::shared_ptr<UndoEntry>>& to) try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  std::shared_ptr<UndoEntry> e;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (from.empty()) return kFailed;
    e = from.back();
    from.pop_back();
    to.push_back(std::make_shared<UndoEntry>(UndoEntry{doc_, sel_}));
  }
  // The present state was saved to the other history above, so Commit must not record a step;
  // doing so would also clear the redo history in the middle of an Undo or Redo.
  Commit(e->doc, e->sel, false);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::Undo() { return StepHistory(undo_, redo_); }

Status Editor::Redo() { return StepHistory(redo_, undo_); }

bool Editor::CanUndo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !undo_.empty();
}

// Batches may be nested: only the outermost begin and end reset batchStepTaken_, so the changes of
// an inner batch join the undo step of the outer one.
void Editor::BeginBatch() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (batchDepth_++ == 0) batchStepTaken_ = false;
}

void Editor::EndBatch() {
  std::lock_guard<std::mutex> lock(mutex_);
  // An end without a begin is ignored, which keeps the depth from going negative.
  if (batchDepth_ > 0 && --batchDepth_ == 0) batchStepTaken_ = false;
}

// ---- effects ----

Status Editor::ApplyEffect(const EffectFunction& fx) { return ApplyEffect(fx, EffectOptions{}); }

Status Editor::ApplyEffect(const EffectFunction& fx, const EffectOptions& options) try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  auto doc = Snapshot();
  if (!doc) return kFailed;
  int64_t lo = 0, hi = 0;
  // With nothing selected the effect works on the whole document.
  if (!SelectionRange(&lo, &hi)) {
    lo = 0;
    hi = doc->Frames();
  }
  return ApplyEffectLocked(lo, hi - lo, fx, progress, options);
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// Takes its range from the caller instead of the selection; ApplyEffectLocked fits it into the
// document. A range of 0 frames makes `start` an insertion point for the effect's output.
Status Editor::ApplyEffectAt(int64_t start, int64_t frames, const EffectFunction& fx) try {
  BusyScope busy(*this);
  if (!busy.ok()) return kBusy;
  ProgressSink progress(*this);
  return ApplyEffectLocked(start, frames, fx, progress);
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// Runs `fx` on a range and puts its output in that range's place. The caller holds busy_; mutex_
// must be free, because it is taken here several times.
Status Editor::ApplyEffectLocked(int64_t start, int64_t frames, const EffectFunction& fx, ProgressSink& progress,
                                 const EffectOptions& options) {
  auto doc = Snapshot();
  if (!doc || !fx) return kFailed;
  const int64_t total = doc->Frames();
  // The start comes first, as the room for the frames depends on it: in 1000 frames, a start of
  // 900 with 300 frames becomes 900 with 100.
  start = std::clamp<int64_t>(start, 0, total);
  frames = std::clamp<int64_t>(frames, 0, total - start);
  std::vector<int> active;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int c = 0; c < doc->channels; ++c)
      if (c >= 2 || enabled_[c]) active.push_back(c);
  }
  // With all channels switched off the call fails, also when the options ask for all channels.
  if (active.empty()) return kFailed;
  if (options.allChannels) {
    active.clear();
    for (int c = 0; c < doc->channels; ++c) active.push_back(c);
  }
  auto file = File();
  std::vector<Track> out;
  int64_t written = 0;
  // A second round comes only when the effect changed the length while a channel was left out,
  // which would leave the tracks unequally long. The output of the first round is dropped, so `fx`
  // must bear being run twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    RangeReaderImpl reader(doc, active, start, frames);
    RangeWriterImpl writer(file, active.size(), stop_);
    Status st = fx(reader, writer, progress);
    if (stop_.load()) return kCancelled;
    if (st != kOk) return st < 0 ? st : kFailed;
    // The document is left as it was rather than given silence for what could not be read.
    if (reader.Failed()) return kReadFault;
    st = writer.Finish(&out);
    if (st != kOk) return st;
    written = writer.Frames();
    if (written == frames || static_cast<int>(active.size()) == doc->channels) break;
    // The length changed but a channel was left out: run over all of them.
    active.clear();
    for (int c = 0; c < doc->channels; ++c) active.push_back(c);
  }
  auto next = std::make_shared<Doc>(*doc);
  for (size_t i = 0; i < active.size(); ++i) {
    auto& t = next->tracks[static_cast<size_t>(active[i])];
    // out[i] belongs to channel active[i]: when only the second channel is active, out[0] goes to
    // track 1.
    t = t.Replace(start, frames, out[i]);
  }
  SelState sel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sel = sel_;
  }
  if (written != frames && frames == 0) {
    // An insertion point: as a paste there.
    AdjustMarkers(next->markers, start, 0, written);
    // A cursor exactly at the insertion point stays in front of the new frames; one behind it
    // moves along.
    if (sel.cursor > start) sel.cursor += written;
  } else if (written != frames) {
    // Positions inside the range follow the effect's map (or scale in proportion); those
    // after it move by the change.
    auto place = [&](int64_t x) -> int64_t {
      // When frames 100 to 300 are stretched from 200 frames to 300, position 50 stays, 200
      // becomes 250 and 350 becomes 450.
      if (x <= start) return x;
      if (x >= start + frames) return x + (written - frames);
      int64_t y;
      if (options.map) {
        y = options.map(x - start, frames, written);
      } else {
        y = static_cast<int64_t>(std::llround(static_cast<double>(x - start) * static_cast<double>(written) /
                                              static_cast<double>(frames)));
      }
      // Keeps the answer of an effect's own map inside the new range.
      return start + std::clamp<int64_t>(y, 0, written);
    };
    for (auto& m : next->markers) {
      const int64_t a = place(m.position), b = place(m.position + m.length);
      m.position = a;
      // The length is taken from the two mapped ends; a map that puts the end before the start
      // gives 0 and not a negative length.
      m.length = std::max<int64_t>(0, b - a);
    }
    std::stable_sort(next->markers.begin(), next->markers.end(),
                     [](const Marker& x, const Marker& y) { return x.position < y.position; });
    sel.cursor = place(sel.cursor);
  }
  if (written != frames) {
    int64_t lo, hi;
    // An active selection is set to the effect's output, and is dropped when the effect left no
    // frames. If the length did not change, the selection stays as it was.
    if (SelectionRange(&lo, &hi)) {
      sel.start = start;
      sel.end = start + written;
      sel.selected = written > 0;
    }
  }
  Commit(std::move(next), sel, true);
  return kOk;
}

// ---- recording ----

Status Editor::BeginRecording() try {
  // Claims busy_ by hand, because the claim has to last over the calls of AppendRecording until
  // EndRecording; a BusyScope would give it up when this function returns.
  bool expected = false;
  if (!busy_.compare_exchange_strong(expected, true)) return kBusy;
  stop_ = false;
  auto doc = Snapshot();
  if (!doc) {
    // NewDocument makes a claim of its own, so this one is given up for it and taken again
    // afterwards.
    busy_ = false;
    const Status st = NewDocument(44100, 2);
    if (st != kOk) return st;
    expected = false;
    if (!busy_.compare_exchange_strong(expected, true)) return kBusy;
    doc = Snapshot();
  }
  // The state before the take. Together with recordSel_ it becomes the single undo step that
  // EndRecording makes for the whole recording.
  recordBase_ = doc;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    recordSel_ = sel_;
  }
  // The take is appended behind the document's present end: recorded_ holds the old tracks plus
  // the blocks that are full, and recordBlocks_ holds the block each channel is still filling.
  recorded_ = doc->tracks;
  recordBlocks_.assign(static_cast<size_t>(doc->channels), nullptr);
  recording_ = true;
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// Adds one buffer per channel to the take and publishes the longer document. Needs BeginRecording
// first; busy_ is already held since then, so it is not claimed again here.
Status Editor::AppendRecording(const float* const* planar, int64_t frames) try {
  if (!recording_.load() || !recordBase_) return kFailed;
  if (frames <= 0) return kOk;
  auto file = RecordFile();
  const auto channels = static_cast<size_t>(recordBase_->channels);
  for (size_t c = 0; c < channels; ++c) {
    int64_t done = 0;
    while (done < frames) {
      auto& blk = recordBlocks_[c];
      // A full block is completed and joins recorded_ before a new one is started, so no block in
      // recorded_ grows any more.
      if (!blk || blk->Frames() == blk->Capacity()) {
        if (blk) {
          blk->Complete();
          recorded_[c].Append(Piece{blk, 0, blk->Frames()});
        }
        blk = Block::Make(file, kBlockFrames);
        if (!blk) return kDiskFull;
      }
      // A buffer may be larger than the room left in the block, so it is spread over as many
      // blocks as it needs.
      const int64_t n = std::min(frames - done, blk->Capacity() - blk->Frames());
      const Status st = blk->Append(planar[c] + done, n);
      if (st != kOk) return st;
      done += n;
    }
  }
  // Publish what is complete: the growing block shows up to what it holds now.
  auto next = std::make_shared<Doc>(*recordBase_);
  for (size_t c = 0; c < channels; ++c) {
    next->tracks[c] = recorded_[c];
    // The piece notes the frame count of this moment. The block may grow afterwards without
    // changing the length of the state published here.
    if (recordBlocks_[c]) next->tracks[c].Append(Piece{recordBlocks_[c], 0, recordBlocks_[c]->Frames()});
  }
  SelState sel;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sel = sel_;
  }
  // No undo step: the buffers of a take would otherwise each make one. The current selection is
  // passed on, so changes to it made while recording are kept.
  Commit(std::move(next), sel, false);
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::EndRecording() try {
  if (!recording_.load()) return kFailed;
  // AppendRecording refuses further buffers from here on.
  recording_ = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // If no frames were recorded, doc_ is still recordBase_ and there is nothing to undo.
    if (undoLimit_ > 0 && doc_ != recordBase_) {
      undo_.push_back(std::make_shared<UndoEntry>(UndoEntry{recordBase_, recordSel_}));
      TrimUndo();
      redo_.clear();
    }
  }
  // The growing blocks end here; the room past what they hold goes back to the work file.
  for (auto& b : recordBlocks_)
    if (b) b->ShrinkToFit();
  recordBase_.reset();
  recorded_.clear();
  recordBlocks_.clear();
  // Given back last, because another call could start as soon as the flag is down, and the members
  // of the take must be cleared by then.
  busy_ = false;
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

// ---- reading ----

int64_t Editor::TotalSamples() const {
  auto d = Snapshot();
  return d ? d->Frames() : 0;
}

int32_t Editor::SampleRate() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Without a document the values kept in fileFormat_ answer.
  return doc_ ? doc_->rate : fileFormat_.sampleRate;
}

int32_t Editor::Channels() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return doc_ ? doc_->channels : fileFormat_.channels;
}

// Fills one buffer per track, so `dst` needs as many as there are channels. Without a document, or
// for n <= 0, the buffers are left as they were.
void Editor::Read(int64_t pos, int64_t n, float* const* dst) const {
  auto d = Snapshot();
  if (!d || n <= 0) return;
  for (size_t c = 0; c < d->tracks.size(); ++c) d->tracks[c].Read(pos, n, dst[c]);
}

namespace {

// Splits frames [start, start + frames) of `t` evenly over `pixels` columns and calls
// column(p, a, b, samples) for each column p that holds frames [a, b) of the track. Zoomed
// in, a column holds few samples: they are read together rather than column by column around
// the summaries, and `samples` points at frame a; otherwise it is null.
template <class Column>
void ForEachColumn(const Track& t, int64_t start, int64_t frames, int pixels, Column&& column) {
  // Decided for the whole view: up to an average of 2 * kFineStep frames per column the samples
  // themselves are read, above that the summaries are used.
  const bool zoomedIn = frames <= int64_t{pixels} * 2 * kFineStep;
  // Zoomed in, the samples are read a stretch at a time into memory the thread keeps (a new
  // buffer for every view would be cleared page by page by the system).
  constexpr int64_t kStretch = int64_t{1} << 16;
  thread_local std::vector<float> samples;
  // Both start at 0, so what an earlier call left in the kept buffer does not count and the first
  // column reads anew.
  int64_t held = 0, heldEnd = 0;  // frames in `samples`
  for (int p = 0; p < pixels; ++p) {
    // Borders come from products and not from an added step, so no rounding error builds up and
    // each column starts where the one before it ended: 10 frames over 4 pixels give the borders
    // 0, 2, 5, 7 and 10.
    const int64_t a = start + frames * p / pixels;
    int64_t b = start + frames * (p + 1) / pixels;
    // With fewer frames than pixels a column can come out empty. It then shows the frame at its
    // start, so neighbouring columns repeat one frame instead of leaving gaps.
    if (b <= a) b = a + 1;
    const int64_t ca = std::max<int64_t>(a, 0), cb = std::min(b, t.Frames());
    // Columns before the start or past the end of the track get no call and keep what the caller
    // filled in beforehand.
    if (cb <= ca) continue;
    if (!zoomedIn || cb - ca > kStretch) {
      column(p, ca, cb, nullptr);
      continue;
    }
    // A new stretch begins at the first frame of the column. Columns that reach this point hold at
    // most kStretch frames, so the stretch covers the column whole.
    if (ca < held || cb > heldEnd) {
      samples.resize(static_cast<size_t>(kStretch));
      held = ca;
      heldEnd = std::min(ca + kStretch, t.Frames());
      t.Read(held, heldEnd - held, samples.data());
    }
    column(p, ca, cb, samples.data() + (ca - held));
  }
}

}  // namespace

// Gives the lowest, highest and root-mean-square value of each column. Columns without frames stay
// at the default Peak, as do all of them for a missing document, a wrong channel or an empty
// range.
void Editor::Summary(int channel, int64_t start, int64_t frames, int pixels, Peak* out) const {
  if (pixels <= 0 || !out) return;
  auto d = Snapshot();
  for (int p = 0; p < pixels; ++p) out[p] = Peak{};
  if (!d || channel < 0 || channel >= d->channels || frames <= 0) return;
  const Track& t = d->tracks[static_cast<size_t>(channel)];
  ForEachColumn(t, start, frames, pixels, [&](int p, int64_t ca, int64_t cb, const float* samples) {
    // These start values give way to the first sample, so a column wholly above or below zero
    // keeps its true extremes.
    float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
    double sq = 0;
    if (!samples) {
      t.Accumulate(ca, cb, mn, mx, sq);
    } else {
      for (int64_t i = 0; i < cb - ca; ++i) {
        const float v = samples[i];
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        sq += static_cast<double>(v) * v;
      }
    }
    // ForEachColumn calls only for columns with cb > ca, so the division by the number of frames
    // is sound.
    out[p] = Peak{mn, mx, static_cast<float>(std::sqrt(sq / static_cast<double>(cb - ca)))};
  });
}

// The extremes alone, without the root-mean-square value of Summary. Columns without frames are
// left at 0.
void Editor::Peaks(int channel, int64_t start, int64_t frames, int pixels, float* mins, float* maxs) const {
  if (pixels <= 0 || !mins || !maxs) return;
  auto d = Snapshot();
  std::fill(mins, mins + pixels, 0.0f);
  std::fill(maxs, maxs + pixels, 0.0f);
  if (!d || channel < 0 || channel >= d->channels || frames <= 0) return;
  const Track& t = d->tracks[static_cast<size_t>(channel)];
  // Columns of many bins end at the nearest bin border: a shift of at most a 128th of a
  // column, which no one can see, and no samples to read.
  const bool nearest = frames >= int64_t{pixels} * kNearestBins * kFineStep;
  ForEachColumn(t, start, frames, pixels, [&](int p, int64_t ca, int64_t cb, const float* samples) {
    float mn = std::numeric_limits<float>::max(), mx = std::numeric_limits<float>::lowest();
    if (!samples) {
      t.MinMax(ca, cb, nearest, mn, mx);
    } else {
      MinMaxOf(samples, cb - ca, mn, mx);
    }
    mins[p] = mn;
    maxs[p] = mx;
  });
}

// ---- file information ----

FileFormat Editor::FileInfo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The coding and tags of the file, with the rate and channel count of the document as it is now.
  FileFormat f = fileFormat_;
  if (doc_) {
    f.sampleRate = doc_->rate;
    f.channels = doc_->channels;
  }
  return f;
}

Tags Editor::GetTags() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tags_;
}

void Editor::SetTags(const Tags& tags) {
  std::lock_guard<std::mutex> lock(mutex_);
  tags_ = tags;
}

// ---- selection, cursor, view ----

void Editor::RaiseSelectionIfChanged(const SelState& before) {
  // `before` is the selection as it was ahead of the change. The listener is called after the lock
  // is released, so it may ask the editor for the new selection.
  bool changed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changed = !(before == sel_);
  }
  if (changed && listener_) listener_->SelectionChanged();
}

bool Editor::Selected() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sel_.selected;
}

void Editor::SetSelected(bool v) {
  ChangeSelection([v](SelState& s) { s.selected = v; });
}

int64_t Editor::SelectionStart() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sel_.start;
}

void Editor::SetSelectionStart(int64_t v) {
  // Start and end are stored as given, in either order; SelectionRange sorts and clamps them.
  ChangeSelection([v](SelState& s) { s.start = v; });
}

int64_t Editor::SelectionEnd() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sel_.end;
}

void Editor::SetSelectionEnd(int64_t v) {
  ChangeSelection([v](SelState& s) { s.end = v; });
}

// Turns the stored selection into an ordered range inside the document: a start of 500 and an end
// of 200 give 200 and 500. `lo` and `hi` are written even when the answer is false, so callers
// that go on without a selection set them anew.
bool Editor::SelectionRange(int64_t* lo, int64_t* hi) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const int64_t total = doc_ ? doc_->Frames() : 0;
  const int64_t a = std::clamp<int64_t>(std::min(sel_.start, sel_.end), 0, total);
  const int64_t b = std::clamp<int64_t>(std::max(sel_.start, sel_.end), 0, total);
  *lo = a;
  *hi = b;
  return sel_.selected && b > a;
}

int64_t Editor::Cursor() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sel_.cursor;
}

void Editor::SetCursor(int64_t v) {
  // The length itself is allowed, so the cursor can stand behind the last frame.
  ChangeSelection([this, v](SelState& s) { s.cursor = std::clamp<int64_t>(v, 0, doc_ ? doc_->Frames() : 0); });
}

int64_t Editor::ViewStart() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return viewStart_;
}

int64_t Editor::ViewEnd() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return viewEnd_;
}

void Editor::SetView(int64_t start, int64_t end) {
  bool changed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t before[2] = {viewStart_, viewEnd_};
    // The two ends may come in either order; ClampView then fits them into the document.
    viewStart_ = std::min(start, end);
    viewEnd_ = std::max(start, end);
    ClampView();
    changed = before[0] != viewStart_ || before[1] != viewEnd_;
  }
  if (changed && listener_) listener_->ViewChanged();
}

int64_t Editor::MsToSamples(int64_t ms) const {
  const int64_t rate = SampleRate();
  // Multiplied first, so that only the final remainder is dropped: 10 ms at 11025 Hz give 110
  // frames.
  return ms * rate / 1000;
}

int64_t Editor::SamplesToMs(int64_t samples) const {
  // At least 1, so that the division is defined whatever rate is stored.
  const int64_t rate = std::max(1, SampleRate());
  return samples * 1000 / rate;
}

Status Editor::GoToMarker(int32_t index) {
  int64_t pos;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!doc_ || index < 1 || index > static_cast<int32_t>(doc_->markers.size())) return kInvalidArg;
    pos = doc_->markers[static_cast<size_t>(index - 1)].position;
    markerCurrent_ = index;
  }
  // The position was copied under the lock, which is released by now: ViewStart, TotalSamples and
  // SetView lock mutex_ themselves.
  SetCursor(pos);
  const int64_t vs = ViewStart(), ve = ViewEnd();
  if (pos < vs || pos > ve) {
    const int64_t width = ve - vs;
    const int64_t total = TotalSamples();
    // Centres the view on the marker and keeps its width. With a width of 1000 in 5000 frames, a
    // marker at 300 gives a start of 0, and one at 4900 gives 4000.
    const int64_t s = std::clamp<int64_t>(pos - width / 2, 0, std::max<int64_t>(0, total - width));
    SetView(s, s + width);
  }
  return kOk;
}

// ---- markers ----

int32_t Editor::MarkerCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return doc_ ? static_cast<int32_t>(doc_->markers.size()) : 0;
}

int32_t Editor::MarkerCurrent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return markerCurrent_;
}

void Editor::SetMarkerCurrent(int32_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int32_t count = doc_ ? static_cast<int32_t>(doc_->markers.size()) : 0;
  // A number outside the list goes to the nearest marker; without markers it is 0.
  markerCurrent_ = count == 0 ? 0 : std::clamp(index, 1, count);
}

// The caller holds mutex_ and must be done with the pointer before releasing it, since it points
// into the present doc_. Null when there is no document or no current marker.
const Marker* Editor::CurrentMarkerLocked() const {
  if (!doc_ || markerCurrent_ < 1 || markerCurrent_ > static_cast<int32_t>(doc_->markers.size())) return nullptr;
  return &doc_->markers[static_cast<size_t>(markerCurrent_ - 1)];
}

int64_t Editor::MarkerPosition() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Marker* m = CurrentMarkerLocked();
  return m ? m->position : 0;
}

int64_t Editor::MarkerLength() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Marker* m = CurrentMarkerLocked();
  return m ? m->length : 0;
}

std::string Editor::MarkerName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Marker* m = CurrentMarkerLocked();
  return m ? m->name : std::string();
}

std::vector<Marker> Editor::Markers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return doc_ ? doc_->markers : std::vector<Marker>{};
}

Status Editor::AddMarker(int64_t start, int64_t length, const std::string& name) try {
  // The marker edits publish doc_ themselves and not through Commit, so they make no undo step and
  // leave the redo history alone.
  BusyScope busy(*this, false);
  if (!busy.ok()) return kBusy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!doc_) return kFailed;
    const int64_t total = doc_->Frames();
    auto next = std::make_shared<Doc>(*doc_);
    Marker m;
    m.position = std::clamp<int64_t>(start, 0, total);
    // The length is cut at the document's end: in 1000 frames, a marker at 900 with length 300
    // gets 100.
    m.length = std::clamp<int64_t>(length, 0, total - m.position);
    m.name = name;
    // Finds the place behind markers at the same position, which keeps the list sorted and equal
    // positions in the order they were added.
    auto it = std::upper_bound(next->markers.begin(), next->markers.end(), m.position,
                               [](int64_t p, const Marker& x) { return p < x.position; });
    it = next->markers.insert(it, m);
    markerCurrent_ = static_cast<int32_t>(it - next->markers.begin()) + 1;
    // A new object is published and the old one left unchanged, because a reader or the history
    // may still hold it.
    doc_ = std::move(next);
  }
  KeepForRecovery(Snapshot());
  if (listener_) listener_->DocumentChanged();
  return kOk;
} catch (const std::bad_alloc&) {
  return kOutOfMemory;
}

Status Editor::DeleteMarker() {
  BusyScope busy(*this, false);
  if (!busy.ok()) return kBusy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!CurrentMarkerLocked()) return kFailed;
    auto next = std::make_shared<Doc>(*doc_);
    next->markers.erase(next->markers.begin() + (markerCurrent_ - 1));
    const int32_t count = static_cast<int32_t>(next->markers.size());
    // The number stays, so the marker that followed the deleted one becomes current. After
    // deleting the third of three, the second is current.
    markerCurrent_ = count == 0 ? 0 : std::min(markerCurrent_, count);
    doc_ = std::move(next);
  }
  KeepForRecovery(Snapshot());
  if (listener_) listener_->DocumentChanged();
  return kOk;
}

// ---- active channels ----

void Editor::SetChannelEnabled(int channel, bool enabled) {
  // Channels are numbered from 1 in these two methods, while the edits index enabled_ from 0.
  // Other numbers are ignored.
  if (channel < 1 || channel > 2) return;
  std::lock_guard<std::mutex> lock(mutex_);
  enabled_[channel - 1] = enabled;
}

bool Editor::ChannelEnabled(int channel) const {
  if (channel < 1 || channel > 2) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_[channel - 1];
}

}  // namespace audio
