#pragma once
// Sample blocks and channel tracks of the document.
//
// A Block is a run of float samples of one channel stored in the work file, with min/max/sum
// of squares kept at three coarse steps. Blocks are immutable once shared (the recorder only
// appends past what it has published) and reference counted; the last owner gives the room
// back to the work file.
//
// The summaries of a block lie in the work file too, read through its mapping: pages the
// system writes out and drops like those of any file, so that a long document's summaries
// (16 bytes for every 256 samples) do not stay in the process's own memory. Those of a short
// block, and any the work file has no room for, are kept on the heap. A block a TrackBuilder
// fills (decoding, effects) holds its summaries and writes them through the file in one
// piece, like its samples (a store into a mapped page not yet in memory costs a page fault
// and a read-ahead). A recording's blocks, whose summaries come a few at a time and are drawn
// as they come, and blocks read in place, whose summaries are filled in all at once, store
// them through the mapping: the first reading of a mapped page this process has not touched
// yet costs about as much as that fault, and the whole view of a long take reads a page or
// two of them for every column.
//
// A Track is one channel: a list of pieces, each a window onto a block. Edits build new
// tracks that share all pieces they do not change.

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/Status.h"
#include "platform/audio/WorkFile.h"

namespace audio {

constexpr int64_t kFineStep = 256;
constexpr int64_t kMidStep = 4096;
constexpr int64_t kCoarseStep = 65536;
// Frames in a full block (4 MB of floats).
constexpr int64_t kBlockFrames = int64_t{1} << 20;
// The most frames of one channel a block of a file read in place covers (so that its
// summaries fit in one region of the work file); a whole number of coarse bins.
constexpr int64_t kSourceBlockFrames = int64_t{1} << 28;

struct Bin {
  float min = 0, max = 0;
  double sumSq = 0;
};
// What a bin starts from before its samples or finer bins are added.
inline constexpr Bin kEmptyBin{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), 0.0};

// A PCM file read in place: blocks may refer to its samples instead of copies in the work
// file. The file stays open for as long as a block refers to it, so a save that renames a new
// file over the same path leaves these samples intact.
//
// Another program may also write into the file itself. Where the kernel grants a lease (see
// SourceLease.h), that program is held back until the samples the blocks refer to are copied
// into the work file; they are read from there afterwards. Elsewhere the change is seen by the
// file's size and modification time (Changed).
class SourceFile {
 public:
  // `keep`: the work file the samples are copied into when another program is about to write
  // into the file; without one, a change is only seen.
  static std::shared_ptr<SourceFile> Open(const std::string& path, std::shared_ptr<WorkFile> keep = nullptr);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  // Reads bytes at `offset`; what lies past the end the file had when it was opened reads as
  // zeros. Bytes before that end that the file can no longer give (its drive went away, an
  // I/O error, another program cut it short) read as zeros too, and count as a failed read.
  void ReadBytes(int64_t offset, int64_t bytes, char* dst) const;
  const std::string& Path() const { return path_; }
  // Different for every file opened in this process, even at the same address.
  uint64_t Id() const { return id_; }
  // Whether another program has written into the file since it was opened (or since the
  // last Acknowledge) and changed samples the blocks read. A file replaced by a new one under
  // the same name does not count: the samples read here are the old file's, which stays open;
  // nor does a change that came after the samples were kept safe.
  bool Changed() const;
  void Acknowledge() const;
  // How many reads of the file have failed so far (see ReadBytes): what they were to read was
  // read as zeros.
  uint64_t ReadFailures() const { return readFailures_.load(); }

  // Called before each read of the file itself (not of the copy KeepNeeded made), on the
  // reading thread, with the bytes about to be read: lets a test change the file at a known
  // point of a piece of work. None unless a test sets one; nullptr takes it away.
  using ReadHook = void (*)(const SourceFile& file, int64_t offset, int64_t bytes);
  static void SetReadHook(ReadHook hook);

  // Whether writers are held back until the samples are kept safe.
  bool Guarded() const { return guarded_; }
  // Notes that blocks refer to bytes [from, to) of the file.
  void Need(int64_t from, int64_t to);
  // Copies the bytes blocks refer to into the work file and reads them from there from now
  // on. False when they could not all be kept (a full disk, a file that cannot be read); the
  // file is then read as before.
  bool KeepNeeded();
  // Where kept bytes lie in the work file: [from, to) of the source at `at` (empty before
  // KeepNeeded, or when it failed).
  struct Extent {
    int64_t from, to, at;
  };
  std::vector<Extent> Kept() const;
  // Counts the KeepNeeded calls that kept samples, over all source files.
  static uint64_t KeepCount();
  const WorkFile* KeptIn() const { return keep_.get(); }

 private:
  SourceFile() = default;
  void ReadFile(int64_t offset, int64_t bytes, char* dst) const;
  int fd_ = -1;
  uint64_t id_ = 0;
  std::string path_;
  mutable std::atomic<int64_t> size_{0}, modified_{0};  // at opening: size and modification time in ns
  int64_t openedBytes_ = 0;  // the size at opening, kept past Acknowledge
  mutable std::atomic<uint64_t> readFailures_{0};
  std::shared_ptr<WorkFile> keep_;
  bool guarded_ = false;
  std::mutex needMutex_;
  std::vector<std::pair<int64_t, int64_t>> needed_;
  bool keepTried_ = false;  // KeepNeeded ran: a range needed after it was not kept
  // Readers hold it shared; the switch to the kept copy holds it alone, so no read that began
  // on the file goes on after the writer was let go.
  mutable std::shared_mutex readMutex_;
  std::vector<Extent> kept_;  // sorted by `from`, not overlapping
  std::atomic<bool> keptClean_{false};  // the copy was made before the file changed
};

// How many reads of the document's samples made on the calling thread have failed so far:
// reads of a source file (see SourceFile::ReadBytes), of the copy of one kept in the work file,
// and of samples stored in the work file. A piece of work that must know whether its own reads
// failed counts them by this: other threads' reads (a drawing, the copy before another program
// writes) do not count.
uint64_t ReadFailuresOnThisThread();

// Reads bytes [offset, offset + bytes) of a source file from where KeepNeeded copied them in
// `in`; bytes it did not keep read as zeros. A kept byte the work file cannot give reads as zero
// and counts as a failed read.
void ReadKeptBytes(const std::vector<SourceFile::Extent>& kept, const WorkFile& in, int64_t offset, int64_t bytes, char* dst);

// The lowest and highest sample rates a document may have.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;

// The largest magnitude a document sample may have (+96 dB over full scale): float files
// may hold more, and chains of effects could otherwise grow a sample past the float range.
constexpr float kSampleLimit = 65536.0f;

// A sample the engine can work with: NaN becomes silence, infinities and values beyond
// kSampleLimit are limited to it.
inline float FiniteSample(float v) {
  if (v != v) return 0.0f;
  return v > kSampleLimit ? kSampleLimit : v < -kSampleLimit ? -kSampleLimit : v;
}

// Whether every one of `n` samples is already what FiniteSample makes of it.
bool AllFinite(const float* v, int64_t n);

// Lowers mn and raises mx to the lowest and highest of `n` finite samples.
void MinMaxOf(const float* s, int64_t n, float& mn, float& mx);

// Fills `bins` summaries, one for each kFineStep samples of `s`. Returns AllFinite of the
// samples.
bool SummarizeFine(const float* s, int64_t bins, Bin* out);

// How samples of a source file are stored: little-endian unless marked Be (big-endian).
// The values are kept in the work file's description of the document: new ones go last.
enum class SampleCoding { U8, S16, S24, S32, F32, S8, S16Be, S24Be, S32Be, F32Be, F64, F64Be };
constexpr SampleCoding kLastSampleCoding = SampleCoding::F64Be;
int BytesPerSample(SampleCoding c);
// Converts `n` samples spaced `stride` bytes apart to float (the scaling libsndfile uses;
// float samples pass through FiniteSample).
void DecodeSamples(const char* src, int64_t n, int stride, SampleCoding coding, float* dst);

class Block {
 public:
  // Room for `capacity` frames; nullptr when the work file cannot grow. With `holdBins`, the
  // summaries Append makes stay in memory, unpublished, until StoreHeldBins writes them to
  // the work file in one piece: for a block no one looks at before it is complete. Without,
  // Append stores them through the mapping and publishes them at once (a recording).
  static std::shared_ptr<Block> Make(const std::shared_ptr<WorkFile>& file, int64_t capacity, bool holdBins = false);
  // `frames` (at most kSourceBlockFrames) samples of one channel of a source file: the first
  // at byte `offset`, each next one `stride` bytes further. Its summaries are kept in
  // `summaries` (on the heap without one) and filled in by the caller through
  // MutableFine/MutableCoarse, then published with SummariesDone.
  static std::shared_ptr<Block> MakeSource(std::shared_ptr<SourceFile> source, int64_t offset, int stride,
                                           SampleCoding coding, int64_t frames,
                                           const std::shared_ptr<WorkFile>& summaries);
  ~Block();
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Copies frames [from, from + n) (which must lie inside the block) as float. A source block
  // reads its file in steps of kReadStep frames; reading the same frames of every channel
  // step by step reads the file once. Samples that cannot be read (see
  // ReadFailuresOnThisThread) read as silence.
  static constexpr int64_t kReadStep = 16384;
  void Read(int64_t from, int64_t n, float* dst) const;
  int64_t Capacity() const { return capacity_; }
  // Frames written so far.
  int64_t Frames() const { return frames_.load(std::memory_order_acquire); }

  // Appends samples (before the block is shared, or past what has been published).
  Status Append(const float* src, int64_t n);

  // Min/max/sum of squares of frames [from, to) of the block, from the summaries where whole
  // bins fall inside the range and from the samples at its edges.
  void Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const;
  // Min/max of the whole bins inside frames [from, to); samples in bins not summarised yet
  // are read at once. A summarised bin that the range cuts at either end is left for
  // MinMaxEdge, as up to two {from, to} pairs in `edges` (the count is returned), unless
  // `nearest` is set and the bin lies inside [lo, hi), the frames the document uses: it is
  // then taken whole when the range holds more than half of it and left out otherwise, so
  // that of two ranges meeting inside a bin exactly one takes it.
  int MinMaxBins(int64_t from, int64_t to, int64_t lo, int64_t hi, bool nearest, float& mn, float& mx,
                 int64_t (*edges)[2]) const;
  // Adds frames [from, to), which lie inside one summarised bin, unless the bin's own range
  // already lies within mn..mx (then none of its samples can change them).
  void MinMaxEdge(int64_t from, int64_t to, float& mn, float& mx) const;

  // Writes the summaries a block made with `holdBins` holds and publishes them (kDiskFull
  // when the file has no room); nothing to do for any other block.
  Status StoreHeldBins();
  Bin* MutableFine() { return fine_.data; }
  Bin* MutableCoarse() { return coarse_.data; }
  void SummariesDone();
  // Gives the unused end of a work-file block, and of its summaries' room, back; nothing
  // written moves.
  void ShrinkToFit();
  // Tells that nothing more is appended: the samples go to the disk in the background
  // (WorkFile::WriteBehind).
  void Complete() const;
  const SourceFile* Source() const { return source_.get(); }
  // Where the samples lie: the work file and byte offset in it, or for a source block the
  // byte offset of the first sample in the source file, the distance between samples and
  // their coding.
  const WorkFile* Work() const { return file_.get(); }
  int64_t StorageOffset() const { return offset_; }
  int Stride() const { return stride_; }
  SampleCoding Coding() const { return coding_; }

 private:
  Block() = default;
  const float* Data() const { return file_->Data(offset_); }
  std::shared_ptr<WorkFile> file_;
  std::shared_ptr<SourceFile> source_;
  int stride_ = 0;
  SampleCoding coding_ = SampleCoding::F32;
  int64_t offset_ = -1;
  int64_t capacity_ = 0;
  std::atomic<int64_t> frames_{0};
  // Bins of one step, room for all of them made up front: they never move while readers
  // look. `size` counts those written (by the one writer); readers go by the *Done_ counts.
  struct Bins {
    Bin* data = nullptr;
    int64_t size = 0;
    const Bin& operator[](int64_t i) const { return data[i]; }
  };
  // Makes room for the summaries of `frames` frames: in `file` when they take a fair part of
  // one of its units, else (or when it has no room) on the heap. Bins stored through the
  // mapping get their disk space at once (see WorkFile::AllocateBacked); those a block
  // holds (`hold`) are written through the file by StoreHeldBins, which spares the page
  // faults of storing into pages not yet in memory.
  void PlaceBins(const std::shared_ptr<WorkFile>& file, int64_t frames, bool hold);
  void ReleaseBins();
  // Stores `n` bins after the `size` of `to` (which the caller then advances): into the held
  // bins while there are any, else where they lie.
  void StoreBins(const Bins& to, const Bin* from, int64_t n);
  Bins fine_, mid_, coarse_;
  std::shared_ptr<WorkFile> binsFile_;  // where the bins lie, unless on the heap
  int64_t binsOffset_ = -1, binsBytes_ = 0;
  std::unique_ptr<Bin[]> heapBins_;
  std::unique_ptr<Bin[]> heldBins_;  // laid out as the room in the file; see Make
  // Lets readers see the bins made so far.
  void PublishBins();
  std::atomic<int64_t> fineDone_{0}, midDone_{0}, coarseDone_{0};
  // The mid and coarse bins Append has begun: the fine bins added to them so far.
  Bin midSum_ = kEmptyBin, coarseSum_ = kEmptyBin;
  // Makes the mid bins that fine bins up to fine_.size complete.
  void AddMidBins();
};

using BlockPtr = std::shared_ptr<const Block>;

struct Piece {
  BlockPtr block;
  int64_t offset = 0;  // first frame within the block
  int64_t frames = 0;
};

// One channel: pieces in order. The pieces sit in leaves of at most kLeafPieces, shared
// between tracks: an edit copies the list of leaves (a pointer and a position each) and makes
// new leaves only where it changes something, so the undo history grows with what the edits
// touched rather than with the number of pieces, and an edit costs about the same on the
// thousandth version of a document as on the first.
class Track {
 public:
  static constexpr size_t kLeafPieces = 64;

  int64_t Frames() const { return total_; }
  // Every piece in order (a copy).
  std::vector<Piece> Pieces() const;
  size_t PieceCount() const;

  void Append(const Piece& p);
  void Append(const Track& t);
  // Pieces covering [from, from + n), clipped.
  Track Slice(int64_t from, int64_t n) const;
  // This track with [from, from + n) replaced by `insert`.
  Track Replace(int64_t from, int64_t n, const Track& insert) const;

  // Where `after` differs from `before`: frames [from, from + removed) of `before` became the
  // pieces `inserted`; all else is the same pieces in the same order. Leaves both share are
  // told apart by address alone, so this costs about what the edit that made `after` did.
  // False when the two hold the same pieces.
  struct Change {
    int64_t from = 0, removed = 0;
    std::vector<Piece> inserted;
  };
  static bool Difference(const Track& before, const Track& after, Change* change);

  // Copies frames [pos, pos + n) into dst; frames past the end read as 0.
  void Read(int64_t pos, int64_t n, float* dst) const;
  // Around the reads of a pass through a long range (an effect, a save): WillRead has the
  // samples the work file holds for [from, to) read from the disk at once, in large requests;
  // DoneReading lets their cached pages go again (see WorkFile::WriteBehind).
  void WillRead(int64_t from, int64_t to) const;
  void DoneReading(int64_t from, int64_t to) const;
  void Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const;
  // The lowest and highest sample of [from, to): the same as Accumulate's, but a sample at
  // either end of the range is read only where the summaries cannot settle it. With
  // `nearest`, both ends move to the nearest summary bin border instead (by up to half a bin)
  // where the bin holds the document's frames only: then no sample needs reading.
  void MinMax(int64_t from, int64_t to, bool nearest, float& mn, float& mx) const;

 private:
  struct Leaf {
    std::vector<Piece> pieces;
    std::vector<int64_t> starts;  // of each piece, from the start of the leaf
    int64_t frames = 0;
  };
  struct LeafRef {
    std::shared_ptr<Leaf> leaf;  // never changed while another track shares it
    int64_t start = 0;           // document position of the leaf's first frame
  };
  size_t FindLeaf(int64_t pos) const;  // index of the leaf holding pos (pos < Frames())
  // Appends the pieces of leaf `i` that cover [from, to) of the document, clipped.
  void AppendPart(const Track& src, size_t i, int64_t from, int64_t to);
  // Appends a whole leaf, shared where the last leaf here is not too small to stand alone.
  void AppendLeaf(const LeafRef& ref);
  // Calls fn(piece, documentStart) for the pieces overlapping [from, to).
  template <class Fn>
  void ForEach(int64_t from, int64_t to, Fn&& fn) const;
  // Calls fn on the work file's byte range of each piece of [from, to) stored there.
  void ForEachStored(int64_t from, int64_t to, void (WorkFile::*fn)(int64_t, int64_t) const) const;

  std::vector<LeafRef> leaves_;
  int64_t total_ = 0;
};

// Builds a track from samples handed in any chunk sizes.
class TrackBuilder {
 public:
  explicit TrackBuilder(std::shared_ptr<WorkFile> file) : file_(std::move(file)) {}
  Status Write(const float* src, int64_t n);
  // Completes the last block and hands over the track.
  Status Finish(Track* out);

 private:
  std::shared_ptr<WorkFile> file_;
  std::shared_ptr<Block> current_;
  Track track_;
};

}  // namespace audio
