#include "platform/audio/Block.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/audio/SourceLease.h"

namespace audio {

// ---- SourceFile ----

namespace {

thread_local uint64_t tReadFailures = 0;
std::atomic<SourceFile::ReadHook> readHook{nullptr};

std::pair<int64_t, int64_t> SizeAndTime(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {-1, -1};
  return {st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::shared_ptr<SourceFile> SourceFile::Open(const std::string& path, std::shared_ptr<WorkFile> keep) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::shared_ptr<SourceFile> f(new SourceFile());
  static std::atomic<uint64_t> next{1};
  f->fd_ = fd;
  f->id_ = next++;
  f->path_ = path;
  f->Acknowledge();
  f->openedBytes_ = f->size_.load();
  if (keep) {
    f->keep_ = std::move(keep);
    f->guarded_ = GuardSource(fd, f);
  }
  return f;
}

bool SourceFile::Changed() const {
  if (keptClean_.load()) return false;
  return SizeAndTime(fd_) != std::make_pair(size_.load(), modified_.load());
}

void SourceFile::Acknowledge() const {
  const auto now = SizeAndTime(fd_);
  size_ = now.first;
  modified_ = now.second;
}

SourceFile::~SourceFile() {
  if (guarded_) UnguardSource(fd_);
  for (const Extent& e : kept_) keep_->Free(e.at, e.to - e.from);
  if (fd_ >= 0) ::close(fd_);
}

void SourceFile::Need(int64_t from, int64_t to) {
  std::lock_guard<std::mutex> lock(needMutex_);
  needed_.emplace_back(from, to);
  if (keepTried_) keptClean_ = false;
}

namespace {
std::atomic<uint64_t> keepCount{0};
}  // namespace

uint64_t SourceFile::KeepCount() { return keepCount.load(); }

bool SourceFile::KeepNeeded() {
  if (!keep_) return false;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  {
    std::lock_guard<std::mutex> lock(needMutex_);
    keepTried_ = true;
    ranges = needed_;
  }
  if (ranges.empty()) return false;
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int64_t, int64_t>> merged;
  for (const auto& r : ranges) {
    if (!merged.empty() && r.first <= merged.back().second) merged.back().second = std::max(merged.back().second, r.second);
    else merged.push_back(r);
  }
  // The copy goes in pieces the work file can hand out in one.
  constexpr int64_t kPiece = int64_t{64} << 20;
  constexpr int64_t kStep = int64_t{4} << 20;
  std::vector<char> buf(static_cast<size_t>(kStep));
  std::vector<Extent> made;
  bool ok = true;
  // A copy that could not read the file (its drive went away) would keep silence.
  const uint64_t failures = ReadFailuresOnThisThread();
  for (const auto& [a, b] : merged) {
    for (int64_t p = a; ok && p < b; p += kPiece) {
      const int64_t n = std::min(kPiece, b - p);
      const int64_t at = keep_->Allocate(n);
      if (at < 0) {
        ok = false;
        break;
      }
      made.push_back({p, p + n, at});
      for (int64_t k = 0; ok && k < n; k += kStep) {
        const int64_t m = std::min(kStep, n - k);
        ReadFile(p + k, m, buf.data());
        ok = keep_->Write(at + k, buf.data(), m) == kOk;
      }
    }
    if (!ok) break;
  }
  if (ReadFailuresOnThisThread() != failures) ok = false;
  if (!ok) {
    for (const Extent& e : made) keep_->Free(e.at, e.to - e.from);
    return false;
  }
  // Whether the writer was held back all along (the kernel lets it go after a while).
  const bool clean = SizeAndTime(fd_) == std::make_pair(size_.load(), modified_.load());
  {
    std::unique_lock<std::shared_mutex> lock(readMutex_);
    kept_ = std::move(made);
  }
  keepCount.fetch_add(1);
  std::lock_guard<std::mutex> lock(needMutex_);
  keptClean_ = clean && needed_.size() == ranges.size();
  return true;
}

std::vector<SourceFile::Extent> SourceFile::Kept() const {
  std::shared_lock<std::shared_mutex> lock(readMutex_);
  return kept_;
}

uint64_t ReadFailuresOnThisThread() { return tReadFailures; }

void SourceFile::SetReadHook(ReadHook hook) { readHook.store(hook); }

void SourceFile::ReadFile(int64_t offset, int64_t bytes, char* dst) const {
  if (const ReadHook hook = readHook.load(std::memory_order_relaxed)) hook(*this, offset, bytes);
  while (bytes > 0) {
    const ssize_t n = ::pread(fd_, dst, static_cast<size_t>(bytes), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // An end before the end the file had (it was cut short), or an error. Past that end lie
      // only bytes no block needs: a whole last frame read for the file's first channel.
      if (n < 0 || offset < openedBytes_) {
        readFailures_.fetch_add(1);
        ++tReadFailures;
      }
      std::memset(dst, 0, static_cast<size_t>(bytes));
      return;
    }
    dst += n;
    offset += n;
    bytes -= n;
  }
}

void SourceFile::ReadBytes(int64_t offset, int64_t bytes, char* dst) const {
  std::shared_lock<std::shared_mutex> lock(readMutex_);
  if (kept_.empty()) {
    ReadFile(offset, bytes, dst);
    return;
  }
  ReadKeptBytes(kept_, *keep_, offset, bytes, dst);
}

void ReadKeptBytes(const std::vector<SourceFile::Extent>& kept, const WorkFile& in, int64_t offset, int64_t bytes, char* dst) {
  // The first extent that ends past `offset`.
  auto it = std::upper_bound(kept.begin(), kept.end(), offset,
                             [](int64_t o, const SourceFile::Extent& e) { return o < e.to; });
  while (bytes > 0) {
    int64_t n;
    if (it != kept.end() && it->from <= offset) {
      n = std::min(bytes, it->to - offset);
      if (!in.ReadAt(it->at + (offset - it->from), dst, n)) {
        std::memset(dst, 0, static_cast<size_t>(n));
        ++tReadFailures;
      }
      ++it;
    } else {
      // Bytes no block needed.
      n = it == kept.end() ? bytes : std::min(bytes, it->from - offset);
      std::memset(dst, 0, static_cast<size_t>(n));
    }
    dst += n;
    offset += n;
    bytes -= n;
  }
}

int BytesPerSample(SampleCoding c) {
  switch (c) {
    case SampleCoding::U8: case SampleCoding::S8: return 1;
    case SampleCoding::S16: case SampleCoding::S16Be: return 2;
    case SampleCoding::S24: case SampleCoding::S24Be: return 3;
    case SampleCoding::S32: case SampleCoding::S32Be: case SampleCoding::F32: case SampleCoding::F32Be: return 4;
    case SampleCoding::F64: case SampleCoding::F64Be: return 8;
  }
  return 4;
}

namespace {

// The bytes of a sample of `N` bytes as an unsigned number, in the file's byte order.
template <int N, bool Big>
inline auto LoadWord(const unsigned char* q) {
  using U = std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>;
  U v;
  std::memcpy(&v, q, N);
  if constexpr (Big) {
    if constexpr (N == 2) v = __builtin_bswap16(v);
    else if constexpr (N == 4) v = __builtin_bswap32(v);
    else v = __builtin_bswap64(v);
  }
  return v;
}

template <bool Big>
void DecodeS16(const unsigned char* p, int64_t n, int stride, float* dst) {
  if (stride == 2 || stride == 4) {
    // Mono and stereo files, four samples at a time.
    using U8 = uint16_t __attribute__((vector_size(16)));
    using S8 = int16_t __attribute__((vector_size(16)));
    using I4 = int32_t __attribute__((vector_size(16)));
    using F4 = float __attribute__((vector_size(16)));
    int64_t i = 0;
    for (; i + 8 <= n; i += 4) {  // 16 bytes are read: 8 samples of mono, 4 frames of stereo
      U8 u;
      std::memcpy(&u, p + i * stride, sizeof u);
      if constexpr (Big) u = (u << 8) | (u >> 8);
      const S8 v = reinterpret_cast<S8>(u);
      const I4 w = stride == 2 ? __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), I4)
                               : __builtin_convertvector(__builtin_shufflevector(v, v, 0, 2, 4, 6), I4);
      const F4 f = __builtin_convertvector(w, F4) * (1.0f / 32768.0f);
      std::memcpy(dst + i, &f, sizeof f);
    }
    p += i * stride;
    dst += i;
    n -= i;
  }
  for (int64_t i = 0; i < n; ++i)
    dst[i] = static_cast<float>(static_cast<int16_t>(LoadWord<2, Big>(p + i * stride))) * (1.0f / 32768.0f);
}

template <bool Big>
void DecodeS24(const unsigned char* p, int64_t n, int stride, float* dst) {
  constexpr int lo = Big ? 2 : 0, hi = Big ? 0 : 2;
  for (int64_t i = 0; i < n; ++i) {
    const unsigned char* q = p + i * stride;
    const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(q[lo]) << 8) | (static_cast<uint32_t>(q[1]) << 16) |
                                           (static_cast<uint32_t>(q[hi]) << 24)) >> 8;
    dst[i] = static_cast<float>(v) * (1.0f / 8388608.0f);
  }
}

template <bool Big>
void DecodeS32(const unsigned char* p, int64_t n, int stride, float* dst) {
  for (int64_t i = 0; i < n; ++i) {
    const auto v = static_cast<int32_t>(LoadWord<4, Big>(p + i * stride));
    dst[i] = static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0));
  }
}

// Float samples made what FiniteSample makes of them, limited before any narrowing.
template <class T, bool Big>
void DecodeFloat(const unsigned char* p, int64_t n, int stride, float* dst) {
  for (int64_t i = 0; i < n; ++i) {
    const auto w = LoadWord<sizeof(T), Big>(p + i * stride);
    T v;
    std::memcpy(&v, &w, sizeof v);
    dst[i] = v != v ? 0.0f : static_cast<float>(std::clamp<T>(v, -kSampleLimit, kSampleLimit));
  }
}

}  // namespace

void DecodeSamples(const char* src, int64_t n, int stride, SampleCoding coding, float* dst) {
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  switch (coding) {
    case SampleCoding::U8:
      for (int64_t i = 0; i < n; ++i) dst[i] = (static_cast<float>(p[i * stride]) - 128.0f) * (1.0f / 128.0f);
      break;
    case SampleCoding::S8:
      for (int64_t i = 0; i < n; ++i) dst[i] = static_cast<float>(static_cast<int8_t>(p[i * stride])) * (1.0f / 128.0f);
      break;
    case SampleCoding::S16: DecodeS16<false>(p, n, stride, dst); break;
    case SampleCoding::S16Be: DecodeS16<true>(p, n, stride, dst); break;
    case SampleCoding::S24: DecodeS24<false>(p, n, stride, dst); break;
    case SampleCoding::S24Be: DecodeS24<true>(p, n, stride, dst); break;
    case SampleCoding::S32: DecodeS32<false>(p, n, stride, dst); break;
    case SampleCoding::S32Be: DecodeS32<true>(p, n, stride, dst); break;
    case SampleCoding::F32: DecodeFloat<float, false>(p, n, stride, dst); break;
    case SampleCoding::F32Be: DecodeFloat<float, true>(p, n, stride, dst); break;
    case SampleCoding::F64: DecodeFloat<double, false>(p, n, stride, dst); break;
    case SampleCoding::F64Be: DecodeFloat<double, true>(p, n, stride, dst); break;
  }
}

namespace {

// Bins for the summaries of `frames` frames at each step.
struct BinCounts {
  int64_t fine, mid, coarse;
  int64_t Total() const { return fine + mid + coarse; }
};
BinCounts BinsFor(int64_t frames) { return {frames / kFineStep, frames / kMidStep, frames / kCoarseStep}; }

// Summaries smaller than this stay on the heap: room in the work file comes in whole units.
constexpr int64_t kBinsInFileBytes = WorkFile::kUnitBytes / 4;

int64_t WholeUnits(int64_t bytes) { return (bytes + WorkFile::kUnitBytes - 1) / WorkFile::kUnitBytes * WorkFile::kUnitBytes; }

}  // namespace

void Block::PlaceBins(const std::shared_ptr<WorkFile>& file, int64_t frames, bool hold) {
  const BinCounts n = BinsFor(frames);
  const int64_t bytes = n.Total() * static_cast<int64_t>(sizeof(Bin));
  if (bytes == 0) return;
  Bin* at = nullptr;
  if (file && bytes >= kBinsInFileBytes) {
    const int64_t offset = hold ? file->Allocate(bytes) : file->AllocateBacked(bytes);
    if (offset >= 0) {
      binsFile_ = file;
      binsOffset_ = offset;
      binsBytes_ = bytes;
      at = reinterpret_cast<Bin*>(file->MutableData(offset));
      if (hold) heldBins_.reset(new Bin[static_cast<size_t>(n.Total())]);
    }
  }
  if (!at) {
    heapBins_.reset(new Bin[static_cast<size_t>(n.Total())]);
    at = heapBins_.get();
  }
  // The fine bins last: a block that ends short gives back the end of their room.
  coarse_.data = at;
  mid_.data = at + n.coarse;
  fine_.data = at + n.coarse + n.mid;
}

void Block::ReleaseBins() {
  if (binsFile_) binsFile_->Free(binsOffset_, binsBytes_);
  binsFile_.reset();
  binsOffset_ = -1;
  binsBytes_ = 0;
}

std::shared_ptr<Block> Block::Make(const std::shared_ptr<WorkFile>& file, int64_t capacity, bool holdBins) {
  if (!file || capacity <= 0) return nullptr;
  const int64_t offset = file->Allocate(capacity * static_cast<int64_t>(sizeof(float)));
  if (offset < 0) return nullptr;
  std::shared_ptr<Block> b(new Block());
  b->file_ = file;
  b->offset_ = offset;
  b->capacity_ = capacity;
  b->PlaceBins(file, capacity, holdBins);
  return b;
}

std::shared_ptr<Block> Block::MakeSource(std::shared_ptr<SourceFile> source, int64_t offset, int stride,
                                         SampleCoding coding, int64_t frames, const std::shared_ptr<WorkFile>& summaries) {
  if (!source || frames <= 0 || frames > kSourceBlockFrames || stride <= 0) return nullptr;
  std::shared_ptr<Block> b(new Block());
  b->source_ = std::move(source);
  b->offset_ = offset;
  b->stride_ = stride;
  b->coding_ = coding;
  b->capacity_ = frames;
  b->frames_ = frames;
  b->source_->Need(offset, offset + (frames - 1) * stride + BytesPerSample(coding));
  b->PlaceBins(summaries, frames, false);
  // The caller fills every whole fine and coarse bin.
  b->fine_.size = frames / kFineStep;
  b->coarse_.size = frames / kCoarseStep;
  return b;
}

void Block::SummariesDone() {
  AddMidBins();
  fineDone_.store(fine_.size, std::memory_order_release);
  coarseDone_.store(coarse_.size, std::memory_order_release);
}

void Block::Read(int64_t from, int64_t n, float* dst) const {
  if (n <= 0) return;
  if (!source_) {
    // Through the file rather than its mapping: the first use of each page of the mapping
    // costs a page fault, dearer than copying the page, and a block just written by an
    // effect or a recording has none of its pages mapped yet.
    if (!file_->ReadAt(offset_ + from * static_cast<int64_t>(sizeof(float)), dst, n * static_cast<int64_t>(sizeof(float)))) {
      std::fill(dst, dst + n, 0.0f);
      ++tReadFailures;
    }
    return;
  }
  // Raw bytes of the source, kept by the thread (no zeroing, no allocation per read). They are
  // whole frames: the other channel of a stereo file, read next, finds its samples there.
  thread_local std::unique_ptr<char[]> buf;
  thread_local int64_t bufBytes = 0;
  thread_local uint64_t heldId = 0;
  thread_local int64_t heldFrom = 0, heldTo = 0;  // file bytes in buf
  const int64_t need = std::min(n, kReadStep) * stride_;
  if (need > bufBytes) {
    buf.reset(new char[static_cast<size_t>(need)]);
    bufBytes = need;
    heldId = 0;
  }
  for (int64_t done = 0; done < n;) {
    const int64_t k = std::min(kReadStep, n - done);
    const int64_t at = offset_ + (from + done) * stride_;
    const int64_t bytes = (k - 1) * stride_ + BytesPerSample(coding_);
    if (heldId != source_->Id() || at < heldFrom || at + bytes > heldTo) {
      heldId = 0;
      const uint64_t failures = tReadFailures;
      source_->ReadBytes(at, k * stride_, buf.get());
      // Silence for samples that could not be read is not kept for the next reader on this
      // thread, who would not hear of the failure.
      if (tReadFailures == failures) heldId = source_->Id();
      heldFrom = at;
      heldTo = at + k * stride_;
    }
    DecodeSamples(buf.get() + (at - heldFrom), k, stride_, coding_, dst + done);
    done += k;
  }
}

void Block::ShrinkToFit() {
  if (!file_ || offset_ < 0) return;
  const int64_t used = frames_.load() * static_cast<int64_t>(sizeof(float));
  const int64_t keep = std::max<int64_t>(WorkFile::kUnitBytes, WholeUnits(used));
  const int64_t have = capacity_ * static_cast<int64_t>(sizeof(float));
  if (have <= keep) return;
  file_->Free(offset_ + keep, have - keep);
  capacity_ = keep / static_cast<int64_t>(sizeof(float));
  // The end of the fine bins' room goes back too; no bin moves (readers may be looking).
  if (!binsFile_) return;
  const int64_t bytes = (fine_.data - coarse_.data + capacity_ / kFineStep) * static_cast<int64_t>(sizeof(Bin));
  if (WholeUnits(bytes) < WholeUnits(binsBytes_)) {
    binsFile_->Free(binsOffset_ + WholeUnits(bytes), WholeUnits(binsBytes_) - WholeUnits(bytes));
    binsBytes_ = bytes;
  }
}

void Block::Complete() const {
  if (file_ && offset_ >= 0) file_->WriteBehind(offset_, Frames() * static_cast<int64_t>(sizeof(float)));
}

Block::~Block() {
  if (file_ && offset_ >= 0) file_->Free(offset_, capacity_ * static_cast<int64_t>(sizeof(float)));
  ReleaseBins();
}

bool AllFinite(const float* v, int64_t n) {
  bool ok = true;
  for (int64_t i = 0; i < n; ++i) ok &= v[i] >= -kSampleLimit && v[i] <= kSampleLimit;  // false for NaN
  return ok;
}

namespace {

// Four floats or two doubles in a vector register (SSE on x86-64, NEON on ARM).
using F4 = float __attribute__((vector_size(16)));
using D2 = double __attribute__((vector_size(16)));

inline F4 Load4(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

void MinMaxOf(const float* s, int64_t n, float& mn, float& mx) {
  float lo = mn, hi = mx;
  int64_t i = 0;
  if (n >= 8) {
    F4 mn0 = {lo, lo, lo, lo}, mn1 = mn0, mx0 = {hi, hi, hi, hi}, mx1 = mx0;
    for (; i + 8 <= n; i += 8) {
      const F4 a = Load4(s + i), c = Load4(s + i + 4);
      mn0 = a < mn0 ? a : mn0;
      mx0 = a > mx0 ? a : mx0;
      mn1 = c < mn1 ? c : mn1;
      mx1 = c > mx1 ? c : mx1;
    }
    const F4 l = mn0 < mn1 ? mn0 : mn1, h = mx0 > mx1 ? mx0 : mx1;
    lo = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
    hi = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
  }
  for (; i < n; ++i) {
    lo = std::min(lo, s[i]);
    hi = std::max(hi, s[i]);
  }
  mn = lo;
  mx = hi;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {

// SummarizeFine with eight floats and four doubles a register, where the processor has them.
// Each lane does what a lane of the four-wide loop below does, and the lanes are combined in
// the same order, so the bins come out the same to the bit (no fused multiply-add: it would
// round differently).
__attribute__((target("avx2"))) bool SummarizeFineWide(const float* s, int64_t bins, Bin* out) {
  using F8 = float __attribute__((vector_size(32)));
  using D4 = double __attribute__((vector_size(32)));
  constexpr float kHigh = std::numeric_limits<float>::max(), kLow = std::numeric_limits<float>::lowest();
  bool ok = true;
  for (int64_t b = 0; b < bins; ++b, s += kFineStep) {
    // Lanes 0-3 and 4-7 are the narrow loop's two sets.
    F8 mn = {kHigh, kHigh, kHigh, kHigh, kHigh, kHigh, kHigh, kHigh}, mx = {kLow, kLow, kLow, kLow, kLow, kLow, kLow, kLow};
    D4 qa = {0, 0, 0, 0}, qc = qa;  // its q0 and q1, q2 and q3
    for (int64_t i = 0; i < kFineStep; i += 8) {
      F8 v;
      std::memcpy(&v, s + i, sizeof v);
      mn = v < mn ? v : mn;
      mx = v > mx ? v : mx;
      const D4 a = __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3), D4);
      const D4 c = __builtin_convertvector(__builtin_shufflevector(v, v, 4, 5, 6, 7), D4);
      qa += a * a;
      qc += c * c;
    }
    float lo[8], hi[8];
    std::memcpy(lo, &mn, sizeof lo);
    std::memcpy(hi, &mx, sizeof hi);
    for (int k = 0; k < 4; ++k) {
      lo[k] = lo[k] < lo[k + 4] ? lo[k] : lo[k + 4];
      hi[k] = hi[k] > hi[k + 4] ? hi[k] : hi[k + 4];
    }
    const double q0 = (qa[0] + qa[2]) + (qc[0] + qc[2]), q1 = (qa[1] + qa[3]) + (qc[1] + qc[3]);
    Bin& bin = out[b];
    bin.min = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    bin.max = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    bin.sumSq = q0 + q1;
    ok &= bin.min >= -kSampleLimit && bin.max <= kSampleLimit && bin.sumSq == bin.sumSq;
  }
  return ok;
}

const bool kWide = __builtin_cpu_supports("avx2");

}  // namespace
#endif

bool SummarizeFine(const float* s, int64_t bins, Bin* out) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  if (kWide) return SummarizeFineWide(s, bins, out);
#endif
  constexpr float kHigh = std::numeric_limits<float>::max(), kLow = std::numeric_limits<float>::lowest();
  bool ok = true;
  for (int64_t b = 0; b < bins; ++b, s += kFineStep) {
    // Two sets of lanes, so that consecutive steps do not wait on each other.
    F4 mn0 = {kHigh, kHigh, kHigh, kHigh}, mn1 = mn0, mx0 = {kLow, kLow, kLow, kLow}, mx1 = mx0;
    D2 q0 = {0, 0}, q1 = q0, q2 = q0, q3 = q0;
    for (int64_t i = 0; i < kFineStep; i += 8) {
      const F4 a = Load4(s + i), c = Load4(s + i + 4);
      mn0 = a < mn0 ? a : mn0;  // a NaN leaves min and max as they were
      mx0 = a > mx0 ? a : mx0;
      mn1 = c < mn1 ? c : mn1;
      mx1 = c > mx1 ? c : mx1;
      const D2 a0 = __builtin_convertvector(__builtin_shufflevector(a, a, 0, 1), D2);
      const D2 a1 = __builtin_convertvector(__builtin_shufflevector(a, a, 2, 3), D2);
      const D2 c0 = __builtin_convertvector(__builtin_shufflevector(c, c, 0, 1), D2);
      const D2 c1 = __builtin_convertvector(__builtin_shufflevector(c, c, 2, 3), D2);
      q0 += a0 * a0;
      q1 += a1 * a1;
      q2 += c0 * c0;
      q3 += c1 * c1;
    }
    const F4 mn = mn0 < mn1 ? mn0 : mn1, mx = mx0 > mx1 ? mx0 : mx1;
    const D2 q = (q0 + q1) + (q2 + q3);
    Bin& bin = out[b];
    bin.min = std::min(std::min(mn[0], mn[1]), std::min(mn[2], mn[3]));
    bin.max = std::max(std::max(mx[0], mx[1]), std::max(mx[2], mx[3]));
    bin.sumSq = q[0] + q[1];
    // NaN makes the sum of squares NaN; infinities and too large values show in min and max.
    ok &= bin.min >= -kSampleLimit && bin.max <= kSampleLimit && bin.sumSq == bin.sumSq;
  }
  return ok;
}

Status Block::Append(const float* src, int64_t n) {
  if (n <= 0) return kOk;
  const int64_t before = frames_.load();
  if (before + n > capacity_) return kInvalidArg;
  const int64_t after = before + n;
  // The samples that complete a bin begun by an earlier call, the bins wholly inside this
  // chunk, and the start of a bin a later call completes.
  const int64_t head = std::min(n, (kFineStep - before % kFineStep) % kFineStep);
  const int64_t whole = (n - head) / kFineStep;
  const int64_t tail = n - head - whole * kFineStep;
  // The bin begun earlier, when this call completes it, goes first.
  const int64_t headBins = head > 0 && before % kFineStep + head == kFineStep ? 1 : 0;
  thread_local std::vector<Bin> bins;
  bins.resize(static_cast<size_t>(headBins + whole));
  // Every sample of the document passes here (decoders, effects, recording, pastes): what
  // is stored is always finite and within the limit.
  thread_local std::vector<float> mended;
  if (!(SummarizeFine(src + head, whole, bins.data() + headBins) && AllFinite(src, head) &&
        AllFinite(src + n - tail, tail))) {
    mended.assign(src, src + n);
    for (float& v : mended) v = FiniteSample(v);
    src = mended.data();
    SummarizeFine(src + head, whole, bins.data() + headBins);
  }
  const int64_t at = offset_ + before * static_cast<int64_t>(sizeof(float));
  const int64_t bytes = n * static_cast<int64_t>(sizeof(float));
  Status st = file_->Write(at, src, bytes);
  if (st == kDiskFull && file_->ReleaseKept()) st = file_->Write(at, src, bytes);
  if (st != kOk) return st;
  if (headBins > 0) {
    // Its first samples are in the block already.
    const int64_t s = before - before % kFineStep;
    Bin bin = kEmptyBin;
    for (int64_t i = s; i < s + kFineStep; ++i) {
      const float v = i >= before ? src[i - before] : Data()[i];
      bin.min = std::min(bin.min, v);
      bin.max = std::max(bin.max, v);
      bin.sumSq += static_cast<double>(v) * v;
    }
    bins[0] = bin;
  }
  // The mid and coarse bins the new fine bins complete, each summed in the order of its fine
  // bins from the start (as AddMidBins does), without reading back what was stored.
  thread_local std::vector<Bin> mids, coarses;
  mids.clear();
  coarses.clear();
  Bin midSum = midSum_, coarseSum = coarseSum_;
  auto fold = [](const Bin& fine, int64_t count, int64_t per, Bin& sum, std::vector<Bin>& made) {
    sum.min = std::min(sum.min, fine.min);
    sum.max = std::max(sum.max, fine.max);
    sum.sumSq += fine.sumSq;
    if (count % per == 0) {
      made.push_back(sum);
      sum = kEmptyBin;
    }
  };
  for (int64_t k = 0; k < headBins + whole; ++k) {
    const int64_t count = fine_.size + k + 1;  // fine bins up to this one
    fold(bins[static_cast<size_t>(k)], count, kMidStep / kFineStep, midSum, mids);
    fold(bins[static_cast<size_t>(k)], count, kCoarseStep / kFineStep, coarseSum, coarses);
  }
  StoreBins(fine_, bins.data(), headBins + whole);
  StoreBins(mid_, mids.data(), static_cast<int64_t>(mids.size()));
  StoreBins(coarse_, coarses.data(), static_cast<int64_t>(coarses.size()));
  fine_.size += headBins + whole;
  mid_.size += static_cast<int64_t>(mids.size());
  coarse_.size += static_cast<int64_t>(coarses.size());
  midSum_ = midSum;
  coarseSum_ = coarseSum;
  if (!heldBins_) PublishBins();
  frames_.store(after, std::memory_order_release);
  return kOk;
}

void Block::PublishBins() {
  fineDone_.store(fine_.size, std::memory_order_release);
  midDone_.store(mid_.size, std::memory_order_release);
  coarseDone_.store(coarse_.size, std::memory_order_release);
}

Status Block::StoreHeldBins() {
  if (!heldBins_) return kOk;
  // Coarse, mid and fine bins lie one after the other: all of them up to the last fine bin
  // made go in one write.
  const int64_t bytes = (fine_.data + fine_.size - coarse_.data) * static_cast<int64_t>(sizeof(Bin));
  Status st = binsFile_->Write(binsOffset_, heldBins_.get(), bytes);
  if (st == kDiskFull && binsFile_->ReleaseKept()) st = binsFile_->Write(binsOffset_, heldBins_.get(), bytes);
  if (st != kOk) return st;
  heldBins_.reset();
  PublishBins();
  return kOk;
}

void Block::StoreBins(const Bins& to, const Bin* from, int64_t n) {
  if (n <= 0) return;
  // Held bins lie in memory as they will in the file: from the start of the bins' room.
  Bin* at = heldBins_ ? heldBins_.get() + (to.data + to.size - coarse_.data) : to.data + to.size;
  std::copy(from, from + n, at);
}

void Block::Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const {
  int64_t i = from;
  float edge[kFineStep];
  const int64_t fineDone = fineDone_.load(std::memory_order_acquire);
  const int64_t coarseDone = coarseDone_.load(std::memory_order_acquire);
  while (i < to) {
    if (i % kCoarseStep == 0 && i + kCoarseStep <= to && i / kCoarseStep < coarseDone) {
      const Bin& b = coarse_[i / kCoarseStep];
      mn = std::min(mn, b.min);
      mx = std::max(mx, b.max);
      sumSq += b.sumSq;
      i += kCoarseStep;
    } else if (i % kFineStep == 0 && i + kFineStep <= to && i / kFineStep < fineDone) {
      const Bin& b = fine_[i / kFineStep];
      mn = std::min(mn, b.min);
      mx = std::max(mx, b.max);
      sumSq += b.sumSq;
      i += kFineStep;
    } else {
      const int64_t end = std::min(to, (i / kFineStep + 1) * kFineStep);
      Read(i, end - i, edge);
      for (const float* e = edge; i < end; ++i, ++e) {
        const float v = *e;
        mn = std::min(mn, v);
        mx = std::max(mx, v);
        sumSq += static_cast<double>(v) * v;
      }
    }
  }
}

void Block::AddMidBins() {
  constexpr int64_t per = kMidStep / kFineStep;
  const int64_t fine = fine_.size;
  for (int64_t m = mid_.size; (m + 1) * per <= fine; ++m) {
    Bin bin = kEmptyBin;
    for (int64_t k = m * per; k < (m + 1) * per; ++k) {
      bin.min = std::min(bin.min, fine_[k].min);
      bin.max = std::max(bin.max, fine_[k].max);
      bin.sumSq += fine_[k].sumSq;
    }
    mid_.data[mid_.size++] = bin;
  }
  midDone_.store(mid_.size, std::memory_order_release);
}

int Block::MinMaxBins(int64_t from, int64_t to, int64_t lo, int64_t hi, bool nearest, float& mn, float& mx,
                      int64_t (*edges)[2]) const {
  if (from >= to) return 0;
  const int64_t fineDone = fineDone_.load(std::memory_order_acquire);
  const int64_t midDone = midDone_.load(std::memory_order_acquire);
  const int64_t coarseDone = coarseDone_.load(std::memory_order_acquire);
  auto take = [&](const Bin* b, int64_t n) {
    float l = mn, h = mx;
    for (int64_t k = 0; k < n; ++k) {
      l = std::min(l, b[k].min);
      h = std::max(h, b[k].max);
    }
    mn = l;
    mx = h;
  };
  auto read = [&](int64_t a, int64_t b) {
    float s[kFineStep];
    for (; a < b; a += kFineStep) {
      const int64_t n = std::min(b - a, kFineStep);
      Read(a, n, s);
      MinMaxOf(s, n, mn, mx);
    }
  };
  int found = 0;
  // [a, b), part of bin `bin`, which the range cuts.
  auto cut = [&](int64_t a, int64_t b) {
    const int64_t bin = a / kFineStep, start = bin * kFineStep;
    if (bin >= fineDone) {
      read(a, b);
    } else if (nearest && start >= lo && start + kFineStep <= hi) {
      if (2 * (b - a) > kFineStep || (2 * (b - a) == kFineStep && a > start)) take(&fine_[bin], 1);
    } else {
      edges[found][0] = a;
      edges[found][1] = b;
      ++found;
    }
  };
  // Whole fine bins [f0, f1), of which the summarised ones end at f2; whole mid bins [m0, m1)
  // inside them, and whole coarse bins [c0, c1) inside those.
  const int64_t f0 = (from + kFineStep - 1) / kFineStep, f1 = to / kFineStep;
  if (f0 >= f1) {
    // Inside one bin, or across the border of two.
    for (int64_t a = from; a < to;) {
      const int64_t b = std::min(to, (a / kFineStep + 1) * kFineStep);
      cut(a, b);
      a = b;
    }
    return found;
  }
  if (from < f0 * kFineStep) cut(from, f0 * kFineStep);
  const int64_t f2 = std::clamp(fineDone, f0, f1);
  constexpr int64_t finePerMid = kMidStep / kFineStep, midPerCoarse = kCoarseStep / kMidStep;
  const int64_t m0 = (f0 + finePerMid - 1) / finePerMid, m1 = std::min(f2 / finePerMid, midDone);
  if (m0 < m1) {
    take(fine_.data + f0, m0 * finePerMid - f0);
    const int64_t c0 = (m0 + midPerCoarse - 1) / midPerCoarse, c1 = std::min(m1 / midPerCoarse, coarseDone);
    if (c0 < c1) {
      take(mid_.data + m0, c0 * midPerCoarse - m0);
      take(coarse_.data + c0, c1 - c0);
      take(mid_.data + c1 * midPerCoarse, m1 - c1 * midPerCoarse);
    } else {
      take(mid_.data + m0, m1 - m0);
    }
    take(fine_.data + m1 * finePerMid, f2 - m1 * finePerMid);
  } else {
    take(fine_.data + f0, f2 - f0);
  }
  read(f2 * kFineStep, f1 * kFineStep);
  if (f1 * kFineStep < to) cut(f1 * kFineStep, to);
  return found;
}

void Block::MinMaxEdge(int64_t from, int64_t to, float& mn, float& mx) const {
  const Bin& b = fine_[from / kFineStep];
  if (b.min >= mn && b.max <= mx) return;
  float s[kFineStep];
  Read(from, to - from, s);
  MinMaxOf(s, to - from, mn, mx);
}

// ---- Track ----

std::vector<Piece> Track::Pieces() const {
  std::vector<Piece> out;
  out.reserve(PieceCount());
  for (const auto& ref : leaves_) out.insert(out.end(), ref.leaf->pieces.begin(), ref.leaf->pieces.end());
  return out;
}

size_t Track::PieceCount() const {
  size_t n = 0;
  for (const auto& ref : leaves_) n += ref.leaf->pieces.size();
  return n;
}

void Track::Append(const Piece& p) {
  if (p.frames <= 0 || !p.block) return;
  if (!leaves_.empty()) {
    LeafRef& last = leaves_.back();
    const Piece& tail = last.leaf->pieces.back();
    const bool joins = tail.block == p.block && tail.offset + tail.frames == p.offset;
    if (joins || last.leaf->pieces.size() < kLeafPieces) {
      // Copy on write: a leaf another track holds stays as it is.
      if (last.leaf.use_count() > 1) last.leaf = std::make_shared<Leaf>(*last.leaf);
      Leaf& leaf = *last.leaf;
      if (joins) {
        leaf.pieces.back().frames += p.frames;
      } else {
        leaf.starts.push_back(leaf.frames);
        leaf.pieces.push_back(p);
      }
      leaf.frames += p.frames;
      total_ += p.frames;
      return;
    }
  }
  auto leaf = std::make_shared<Leaf>();
  leaf->pieces.reserve(kLeafPieces);
  leaf->starts.reserve(kLeafPieces);
  leaf->pieces.push_back(p);
  leaf->starts.push_back(0);
  leaf->frames = p.frames;
  leaves_.push_back(LeafRef{std::move(leaf), total_});
  total_ += p.frames;
}

void Track::AppendLeaf(const LeafRef& ref) {
  const Leaf& add = *ref.leaf;
  const bool lastTooSmall = !leaves_.empty() && leaves_.back().leaf->pieces.size() < kLeafPieces / 2;
  if (lastTooSmall || add.pieces.size() < kLeafPieces / 4) {
    for (const Piece& p : add.pieces) Append(p);
    return;
  }
  leaves_.push_back(LeafRef{ref.leaf, total_});
  total_ += add.frames;
}

void Track::Append(const Track& t) {
  for (const auto& ref : t.leaves_) AppendLeaf(ref);
}

size_t Track::FindLeaf(int64_t pos) const {
  auto it = std::upper_bound(leaves_.begin(), leaves_.end(), pos,
                             [](int64_t v, const LeafRef& r) { return v < r.start; });
  return static_cast<size_t>(it - leaves_.begin()) - 1;
}

template <class Fn>
void Track::ForEach(int64_t from, int64_t to, Fn&& fn) const {
  from = std::max<int64_t>(0, from);
  to = std::min(to, total_);
  if (from >= to) return;
  for (size_t li = FindLeaf(from); li < leaves_.size() && leaves_[li].start < to; ++li) {
    const Leaf& leaf = *leaves_[li].leaf;
    const int64_t base = leaves_[li].start;
    size_t i = 0;
    if (from > base) {
      auto it = std::upper_bound(leaf.starts.begin(), leaf.starts.end(), from - base);
      i = static_cast<size_t>(it - leaf.starts.begin()) - 1;
    }
    for (; i < leaf.pieces.size() && base + leaf.starts[i] < to; ++i) fn(leaf.pieces[i], base + leaf.starts[i]);
  }
}

void Track::AppendPart(const Track& src, size_t i, int64_t from, int64_t to) {
  const LeafRef& ref = src.leaves_[i];
  from = std::max(from, ref.start);
  to = std::min(to, ref.start + ref.leaf->frames);
  if (from >= to) return;
  if (from == ref.start && to == ref.start + ref.leaf->frames) {
    AppendLeaf(ref);
    return;
  }
  src.ForEach(from, to, [&](const Piece& p, int64_t ps) {
    const int64_t a = std::max(from, ps);
    const int64_t b = std::min(to, ps + p.frames);
    Append(Piece{p.block, p.offset + (a - ps), b - a});
  });
}

Track Track::Slice(int64_t from, int64_t n) const {
  Track out;
  from = std::max<int64_t>(0, from);
  const int64_t to = std::min(total_, from + std::max<int64_t>(0, n));
  if (from >= to) return out;
  const size_t first = FindLeaf(from), last = FindLeaf(to - 1);
  out.leaves_.reserve(last - first + 1);
  for (size_t i = first; i <= last; ++i) out.AppendPart(*this, i, from, to);
  return out;
}

Track Track::Replace(int64_t from, int64_t n, const Track& insert) const {
  from = std::clamp<int64_t>(from, 0, total_);
  const int64_t to = std::min(total_, from + std::max<int64_t>(0, n));
  Track out;
  out.leaves_.reserve(leaves_.size() + insert.leaves_.size() + 2);
  // Whole leaves before the change are shared as they are.
  const size_t first = from < total_ ? FindLeaf(from) : leaves_.size();
  out.leaves_.assign(leaves_.begin(), leaves_.begin() + static_cast<std::ptrdiff_t>(first));
  out.total_ = first < leaves_.size() ? leaves_[first].start : total_;
  if (first < leaves_.size()) out.AppendPart(*this, first, out.total_, from);
  out.Append(insert);
  if (to < total_) {
    const size_t resume = FindLeaf(to);
    out.AppendPart(*this, resume, to, total_);
    // The rest is shared too; only the positions move.
    for (size_t i = resume + 1; i < leaves_.size(); ++i) {
      out.leaves_.push_back(LeafRef{leaves_[i].leaf, out.total_});
      out.total_ += leaves_[i].leaf->frames;
    }
  }
  return out;
}

bool Track::Difference(const Track& before, const Track& after, Change* change) {
  const auto& a = before.leaves_;
  const auto& b = after.leaves_;
  size_t head = 0, tail = 0;
  while (head < a.size() && head < b.size() && a[head].leaf == b[head].leaf) ++head;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail].leaf == b[b.size() - 1 - tail].leaf)
    ++tail;
  std::vector<Piece> was, now;
  for (size_t i = head; i < a.size() - tail; ++i) was.insert(was.end(), a[i].leaf->pieces.begin(), a[i].leaf->pieces.end());
  for (size_t i = head; i < b.size() - tail; ++i) now.insert(now.end(), b[i].leaf->pieces.begin(), b[i].leaf->pieces.end());
  auto same = [](const Piece& x, const Piece& y) {
    return x.block == y.block && x.offset == y.offset && x.frames == y.frames;
  };
  int64_t from = head < a.size() ? a[head].start : before.total_;
  size_t first = 0, last = 0;
  while (first < was.size() && first < now.size() && same(was[first], now[first])) from += was[first++].frames;
  while (last < was.size() - first && last < now.size() - first &&
         same(was[was.size() - 1 - last], now[now.size() - 1 - last]))
    ++last;
  if (first + last == was.size() && first + last == now.size()) return false;
  change->from = from;
  change->removed = 0;
  for (size_t i = first; i < was.size() - last; ++i) change->removed += was[i].frames;
  change->inserted.assign(now.begin() + static_cast<std::ptrdiff_t>(first), now.end() - static_cast<std::ptrdiff_t>(last));
  return true;
}

void Track::Read(int64_t pos, int64_t n, float* dst) const {
  int64_t done = 0;
  if (pos < 0) {
    const int64_t z = std::min(n, -pos);
    std::fill(dst, dst + z, 0.0f);
    done = z;
  }
  if (pos + done < total_ && done < n) {
    ForEach(pos + done, pos + n, [&](const Piece& p, int64_t ps) {
      const int64_t within = pos + done - ps;
      const int64_t take = std::min(n - done, p.frames - within);
      p.block->Read(p.offset + within, take, dst + done);
      done += take;
    });
  }
  if (done < n) std::fill(dst + done, dst + n, 0.0f);
}

void Track::ForEachStored(int64_t from, int64_t to, void (WorkFile::*fn)(int64_t, int64_t) const) const {
  ForEach(from, to, [&](const Piece& p, int64_t ps) {
    const WorkFile* file = p.block->Work();
    if (!file) return;
    const int64_t a = std::max(from, ps) - ps + p.offset;
    const int64_t b = std::min(to, ps + p.frames) - ps + p.offset;
    constexpr auto kBytes = static_cast<int64_t>(sizeof(float));
    (file->*fn)(p.block->StorageOffset() + a * kBytes, (b - a) * kBytes);
  });
}

void Track::WillRead(int64_t from, int64_t to) const { ForEachStored(from, to, &WorkFile::ReadAhead); }

void Track::DoneReading(int64_t from, int64_t to) const { ForEachStored(from, to, &WorkFile::DropCached); }

void Track::Accumulate(int64_t from, int64_t to, float& mn, float& mx, double& sumSq) const {
  ForEach(from, to, [&](const Piece& p, int64_t ps) {
    const int64_t a = std::max(from, ps) - ps + p.offset;
    const int64_t b = std::min(to, ps + p.frames) - ps + p.offset;
    p.block->Accumulate(a, b, mn, mx, sumSq);
  });
}

void Track::MinMax(int64_t from, int64_t to, bool nearest, float& mn, float& mx) const {
  // The cut bins at the pieces' ends are looked at last, when the whole bins of the range
  // have set mn..mx: most of them then need no samples read.
  struct Edge {
    const Block* block;
    int64_t from, to;
  };
  constexpr int kKept = 16;
  Edge kept[kKept];
  int n = 0;
  ForEach(from, to, [&](const Piece& p, int64_t ps) {
    const int64_t a = std::max(from, ps) - ps + p.offset;
    const int64_t b = std::min(to, ps + p.frames) - ps + p.offset;
    int64_t edges[2][2];
    const int found = p.block->MinMaxBins(a, b, p.offset, p.offset + p.frames, nearest, mn, mx, edges);
    for (int k = 0; k < found; ++k) {
      if (n == kKept) {
        // A range of many short pieces: what is kept so far is settled now.
        for (const Edge& e : kept) e.block->MinMaxEdge(e.from, e.to, mn, mx);
        n = 0;
      }
      kept[n++] = Edge{p.block.get(), edges[k][0], edges[k][1]};
    }
  });
  for (int k = 0; k < n; ++k) kept[k].block->MinMaxEdge(kept[k].from, kept[k].to, mn, mx);
}

// ---- TrackBuilder ----

Status TrackBuilder::Write(const float* src, int64_t n) {
  while (n > 0) {
    if (!current_ || current_->Frames() == current_->Capacity()) {
      if (current_) {
        const Status st = current_->StoreHeldBins();
        if (st != kOk) return st;
        current_->Complete();
        track_.Append(Piece{current_, 0, current_->Frames()});
      }
      // No one sees the block before it is full or finished.
      current_ = Block::Make(file_, kBlockFrames, true);
      if (!current_) return kDiskFull;
    }
    const int64_t take = std::min(n, current_->Capacity() - current_->Frames());
    const Status st = current_->Append(src, take);
    if (st != kOk) return st;
    src += take;
    n -= take;
  }
  return kOk;
}

Status TrackBuilder::Finish(Track* out) {
  if (current_ && current_->Frames() > 0) {
    current_->ShrinkToFit();
    const Status st = current_->StoreHeldBins();
    if (st != kOk) return st;
    current_->Complete();
    track_.Append(Piece{current_, 0, current_->Frames()});
  }
  current_.reset();
  *out = std::move(track_);
  track_ = Track();
  return kOk;
}

}  // namespace audio
