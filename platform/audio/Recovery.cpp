#include "platform/audio/Recovery.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace audio {

namespace {

constexpr int64_t kVersion = 1;
// kKeptSource: samples of a source file that another program was about to write into, kept
// in the work file (SourceFile::KeepNeeded) and listed by the extents the piece touches.
enum PieceKind : int64_t { kInWork = 0, kInSource = 1, kSilence = 2, kKeptSource = 3 };
// The most frames one piece of a source file may describe (a day at the highest rate).
constexpr int64_t kMaxSourceFrames = int64_t{86400} * kMaxSampleRate;

class Out {
 public:
  void Num(int64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void Text(const std::string& s) {
    Num(static_cast<int64_t>(s.size()));
    bytes_ += s;
  }
  std::string bytes_;
};

class In {
 public:
  explicit In(const std::string& b) : b_(b) {}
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

 private:
  const std::string& b_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string DescribeDocument(int rate, int channels, const std::vector<Track>& tracks, const std::vector<Marker>& markers,
                             const WorkFile& file) {
  Out o;
  o.Num(kVersion);
  o.Num(rate);
  o.Num(channels);
  o.Num(static_cast<int64_t>(tracks.size()));
  for (const Track& t : tracks) {
    o.Num(static_cast<int64_t>(t.Pieces().size()));
    for (const Piece& p : t.Pieces()) {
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
      } else {
        o.Num(kSilence);
      }
    }
  }
  o.Num(static_cast<int64_t>(markers.size()));
  for (const Marker& m : markers) {
    o.Num(m.position);
    o.Num(m.length);
    o.Text(m.name);
  }
  return std::move(o.bytes_);
}

Status RecoverDocument(const WorkFile& leftover, const std::shared_ptr<WorkFile>& into, Progress& progress,
                       RecoveredDocument* out) {
  const std::string bytes = leftover.ReadIndex();
  In in(bytes);
  int64_t version = 0, rate = 0, channels = 0, trackCount = 0;
  in.Num(&version), in.Num(&rate), in.Num(&channels), in.Num(&trackCount);
  if (!in.ok() || version != kVersion || rate < kMinSampleRate || rate > kMaxSampleRate || channels < 1 || channels > 2 ||
      trackCount != channels)
    return kFailed;

  // Read the whole description first, so that a damaged one is refused before any copying.
  struct Item {
    int64_t frames, kind, offset = 0, stride = 0, coding = 0;
    std::string path;
    std::vector<SourceFile::Extent> kept;
  };
  std::vector<std::vector<Item>> items(static_cast<size_t>(channels));
  int64_t total = 0;
  const int64_t room = leftover.FileBytes();
  for (auto& list : items) {
    int64_t count = 0;
    if (!in.Num(&count) || count < 0 || count > int64_t{1} << 24) return kFailed;
    for (int64_t i = 0; i < count; ++i) {
      Item it;
      // A piece of a block of the work file is at most a block; one of a source file may
      // span the whole file.
      if (!in.Num(&it.frames) || !in.Num(&it.kind) || it.frames <= 0 || it.frames > kMaxSourceFrames) return kFailed;
      if (it.kind == kInWork) {
        if (it.frames > kBlockFrames || !in.Num(&it.offset) || it.offset < 0 || it.offset + it.frames * 4 > room) return kFailed;
      } else if (it.kind == kInSource || it.kind == kKeptSource) {
        if (!in.Num(&it.offset) || !in.Num(&it.stride) || !in.Num(&it.coding)) return kFailed;
        if (it.offset < 0 || it.stride < 1 || it.stride > 64 || it.coding < 0 || it.coding > static_cast<int64_t>(kLastSampleCoding))
          return kFailed;
        if (it.kind == kInSource && !in.Text(&it.path)) return kFailed;
        int64_t extents = 0;
        if (it.kind == kKeptSource && (!in.Num(&extents) || extents < 1 || extents > 100000)) return kFailed;
        for (int64_t k = 0; k < extents; ++k) {
          SourceFile::Extent e{};
          if (!in.Num(&e.from) || !in.Num(&e.to) || !in.Num(&e.at) || e.from < 0 || e.to <= e.from || e.at < 0 ||
              e.at + (e.to - e.from) > room || (!it.kept.empty() && e.from < it.kept.back().to))
            return kFailed;
          it.kept.push_back(e);
        }
      } else if (it.kind != kSilence || it.frames > kBlockFrames) {
        return kFailed;
      }
      total += it.frames;
      if (total > kMaxSourceFrames) return kFailed;
      list.push_back(std::move(it));
    }
  }
  int64_t markerCount = 0;
  if (!in.Num(&markerCount) || markerCount < 0 || markerCount > 100000) return kFailed;
  out->markers.clear();
  for (int64_t i = 0; i < markerCount; ++i) {
    Marker m;
    if (!in.Num(&m.position) || !in.Num(&m.length) || !in.Text(&m.name)) return kFailed;
    out->markers.push_back(std::move(m));
  }

  std::map<std::string, std::shared_ptr<SourceFile>> sources;
  std::vector<float> samples;
  std::vector<char> raw;
  int64_t done = 0;
  out->tracks.clear();
  for (const auto& list : items) {
    TrackBuilder builder(into);
    for (const Item& it : list) {
      // In steps of a block at most: a piece of a source file may be the whole file.
      for (int64_t at = 0; at < it.frames; at += kBlockFrames) {
        const int64_t n = std::min(kBlockFrames, it.frames - at);
        samples.assign(static_cast<size_t>(n), 0.0f);
        if (it.kind == kInWork) {
          if (!leftover.ReadAt(it.offset, samples.data(), n * 4)) std::fill(samples.begin(), samples.end(), 0.0f);
        } else if (it.kind == kInSource || it.kind == kKeptSource) {
          const auto coding = static_cast<SampleCoding>(it.coding);
          const int64_t from = it.offset + at * it.stride;
          raw.resize(static_cast<size_t>((n - 1) * it.stride + BytesPerSample(coding)));
          const int64_t bytes = static_cast<int64_t>(raw.size());
          bool have = true;
          if (it.kind == kKeptSource) {
            ReadKeptBytes(it.kept, leftover, from, bytes, raw.data());
          } else {
            auto& src = sources[it.path];
            if (!src) src = SourceFile::Open(it.path);
            if (src) src->ReadBytes(from, bytes, raw.data());
            have = src != nullptr;
          }
          if (have) DecodeSamples(raw.data(), n, static_cast<int>(it.stride), coding, samples.data());
        }
        const Status st = builder.Write(samples.data(), n);
        if (st != kOk) return st;
        done += n;
        if (!progress.Report(total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0)) return kCancelled;
      }
    }
    Track t;
    const Status st = builder.Finish(&t);
    if (st != kOk) return st;
    out->tracks.push_back(std::move(t));
  }
  out->rate = static_cast<int>(rate);
  out->channels = static_cast<int>(channels);
  return kOk;
}

}  // namespace audio
