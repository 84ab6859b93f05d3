// Effects that cut quiet stretches out of the range: remove silence and trim.

#include <algorithm>
#include <cmath>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

constexpr int64_t kScanChunk = 1 << 16;
constexpr double kJoinFadeMs = 3.0;  // fade on either side of a join where silence was removed
// The shortest stretch judged quiet: half a cycle of 50 Hz. Every tone of 50 Hz or more whose
// peaks reach the threshold rises to them within it, so none of it is ever removed.
constexpr double kMinQuietMs = 10.0;

// Frames [start, start + length) of another range.
class SubReader final : public RangeReader {
 public:
  SubReader(const RangeReader& in, int64_t start, int64_t length)
      : in_(in), start_(start), length_(length) {}
  int Channels() const override { return in_.Channels(); }
  int SampleRate() const override { return in_.SampleRate(); }
  int64_t Frames() const override { return length_; }
  void Read(int64_t pos, int64_t n, float* const* dst) const override {
    // Frames outside this view read as 0, like those outside any range.
    const int64_t from = std::max<int64_t>(pos, 0), to = std::min(pos + n, length_);
    const int channels = in_.Channels();
    if (to <= from) {
      for (int c = 0; c < channels; ++c) std::fill(dst[c], dst[c] + n, 0.0f);
      return;
    }
    std::vector<float*> p(channels);
    for (int c = 0; c < channels; ++c) {
      std::fill(dst[c], dst[c] + (from - pos), 0.0f);
      std::fill(dst[c] + (to - pos), dst[c] + n, 0.0f);
      p[c] = dst[c] + (from - pos);
    }
    in_.Read(start_ + from, to - from, p.data());
  }

 private:
  const RangeReader& in_;
  int64_t start_, length_;
};

// True when frame i of buf has a channel at or above the threshold.
inline bool Loud(const Planar& buf, int64_t i, float threshold) {
  for (int c = 0; c < buf.Channels(); ++c)
    if (std::fabs(buf[c][i]) >= threshold) return true;
  return false;
}

}  // namespace

int64_t PositionAfterCuts(const Cuts& cuts, int64_t pos) {
  int64_t removed = 0;
  for (const auto& [a, b] : cuts) {
    if (a >= pos) break;
    removed += std::min(pos, b) - a;
  }
  return pos - removed;
}

Status RemoveSilence(const RangeReader& in, RangeWriter& out, Progress& progress,
                     float thresholdDb, float attackMs, float releaseMs, Cuts* cuts) {
  if (cuts) cuts->clear();
  return Guarded([&]() -> Status {
    Status st = CheckRange(in);
    if (!Succeeded(st)) return st;
    const int channels = in.Channels();
    const int64_t total = in.Frames();
    const double fs = in.SampleRate();
    const float threshold = static_cast<float>(DbToGain(params::kRemoveSilence[0].Use(thresholdDb)));
    const int64_t attack = std::llround(params::kRemoveSilence[1].Use(attackMs) * fs / 1000.0);
    const int64_t release = std::llround(params::kRemoveSilence[2].Use(releaseMs) * fs / 1000.0);

    // Pass 1: find the quiet stretches to remove. The level is judged over a window, not a
    // sample: a frame is silence only when the peak of every channel stays below the threshold
    // over a whole window of the release time (at least kMinQuietMs) that holds it, that is,
    // when it lies in a run of quiet samples that long; the quiet moments around a waveform's
    // zero crossings never count. The attack time is the other half of the hysteresis: a sound
    // between two such runs must last that long to end the silence, a shorter one (a click)
    // goes with them. Judging the runs before joining them keeps a tone from being taken apart
    // half-cycle by half-cycle.
    const int64_t minQuiet = std::max<int64_t>(release, std::llround(kMinQuietMs * fs / 1000.0));
    struct Run {
      int64_t a, b;
    };
    std::vector<Run> removed;
    bool haveCur = false;
    Run cur{0, 0};
    auto quietRun = [&](int64_t a, int64_t b) {
      if (b - a < minQuiet) return;  // too short to be silence: part of the sound
      if (haveCur && a - cur.b < attack) {
        cur.b = b;  // a click between two quiet stretches counts as quiet
        return;
      }
      if (haveCur) removed.push_back(cur);
      cur = {a, b};
      haveCur = true;
    };
    const int workers = Workers();
    Planar buf(channels, std::max<int64_t>(1, std::min(kScanChunk * workers, total)));
    std::vector<unsigned char> loud(static_cast<size_t>(buf.Capacity()));
    int64_t quietStart = -1;
    for (int64_t pos = 0; pos < total; pos += buf.Capacity()) {
      const int64_t n = std::min(buf.Capacity(), total - pos);
      ParallelFor(workers, [&](int t) {
        int64_t b, e;
        Slice(t, workers, n, &b, &e);
        if (e <= b) return;
        std::vector<float*> p(channels);
        for (int c = 0; c < channels; ++c) p[c] = buf[c] + b;
        in.Read(pos + b, e - b, p.data());
        for (int64_t i = b; i < e; ++i) loud[i] = Loud(buf, i, threshold);
      });
      for (int64_t i = 0; i < n; ++i) {
        if (!loud[i]) {
          if (quietStart < 0) quietStart = pos + i;
        } else if (quietStart >= 0) {
          quietRun(quietStart, pos + i);
          quietStart = -1;
        }
      }
      if (!progress.Report(0.5 * static_cast<double>(pos + n) / static_cast<double>(total)))
        return kCancelled;
    }
    if (quietStart >= 0) quietRun(quietStart, total);
    if (haveCur) removed.push_back(cur);

    if (cuts)
      for (const Run& r : removed) cuts->emplace_back(r.a, r.b);

    // Pass 2: write everything between the removed stretches. The sound on either side of a
    // join is at the threshold level or above, so each kept piece fades in after a join and
    // out before one over a few milliseconds: the join does not click.
    Planar chunk(channels, std::max<int64_t>(1, std::min(kScanChunk, total)));
    int64_t keptTotal = total;
    for (const Run& r : removed) keptTotal -= r.b - r.a;
    const int64_t joinFade = std::max<int64_t>(1, std::llround(kJoinFadeMs * fs / 1000.0));
    int64_t done = 0;
    int64_t start = 0;
    for (size_t k = 0; k <= removed.size(); ++k) {
      const int64_t end = k < removed.size() ? removed[k].a : total;
      const bool cutBefore = start > 0, cutAfter = end < total;
      const int64_t fade = std::min(joinFade, (end - start) / 2);
      for (int64_t pos = start; pos < end;) {
        const int64_t n = std::min(chunk.Capacity(), end - pos);
        in.Read(pos, n, chunk.Ptrs());
        if (fade > 0 && ((cutBefore && pos - start < fade) || (cutAfter && end - (pos + n) < fade))) {
          for (int64_t i = 0; i < n; ++i) {
            const int64_t fromStart = pos + i - start, toEnd = end - (pos + i) - 1;
            double g = 1.0;
            if (cutBefore && fromStart < fade) g = (fromStart + 0.5) / static_cast<double>(fade);
            if (cutAfter && toEnd < fade) g = std::min(g, (toEnd + 0.5) / static_cast<double>(fade));
            if (g < 1.0)
              for (int c = 0; c < channels; ++c) chunk[c][i] = static_cast<float>(chunk[c][i] * g);
          }
        }
        st = out.Write(chunk.CPtrs(), n);
        if (!Succeeded(st)) return st;
        pos += n;
        done += n;
        if (!progress.Report(0.5 + 0.5 * static_cast<double>(done) /
                                       static_cast<double>(std::max<int64_t>(1, keptTotal))))
          return kCancelled;
      }
      if (k < removed.size()) start = removed[k].b;
    }
    return kOk;
  });
}

Status Trim(const RangeReader& in, RangeWriter& out, Progress& progress, float amplitudeDb,
            float fadeTime, int32_t side, Cuts* cuts) {
  if (cuts) cuts->clear();
  return Guarded([&]() -> Status {
    if (side < 0 || side > 2) return kInvalidArg;
    Status st = CheckRange(in);
    if (!Succeeded(st)) return st;
    const int channels = in.Channels();
    const int64_t total = in.Frames();
    const float threshold = static_cast<float>(DbToGain(params::kTrim[0].Use(amplitudeDb)));
    const int64_t fade =
        std::llround(params::kTrim[1].Use(fadeTime) * in.SampleRate() / 1000.0);
    Planar buf(channels, std::max<int64_t>(1, std::min(kScanChunk, total)));

    // First loud frame, scanning forwards.
    int64_t first = -1;
    for (int64_t pos = 0; pos < total && first < 0; pos += buf.Capacity()) {
      const int64_t n = std::min(buf.Capacity(), total - pos);
      in.Read(pos, n, buf.Ptrs());
      for (int64_t i = 0; i < n; ++i)
        if (Loud(buf, i, threshold)) {
          first = pos + i;
          break;
        }
      if (!progress.Report(0.25 * static_cast<double>(pos + n) / static_cast<double>(total)))
        return kCancelled;
    }
    if (first < 0) {  // quiet throughout
      if (cuts && total > 0) cuts->emplace_back(0, total);
      return progress.Report(1.0) ? kOk : kCancelled;
    }
    // Last loud frame, scanning backwards.
    int64_t last = first;
    for (int64_t end = total; end > first;) {
      const int64_t n = std::min(buf.Capacity(), end - first);
      const int64_t pos = end - n;
      in.Read(pos, n, buf.Ptrs());
      bool found = false;
      for (int64_t i = n - 1; i >= 0; --i)
        if (Loud(buf, i, threshold)) {
          last = pos + i;
          found = true;
          break;
        }
      if (found) break;
      end = pos;
    }
    const bool left = side == 0 || side == 2;
    const bool right = side == 1 || side == 2;
    const int64_t start = left ? std::max<int64_t>(0, first - fade) : 0;
    const int64_t stop = right ? std::min<int64_t>(total, last + 1 + fade) : total;
    if (cuts) {
      if (start > 0) cuts->emplace_back(0, start);
      if (stop < total) cuts->emplace_back(stop, total);
    }
    SubReader kept(in, start, stop - start);
    const int64_t fadeIn = left ? first - start : 0;   // frames [0, fadeIn) of kept rise
    const int64_t fadeOutFrom = right ? last + 1 - start : stop - start;  // frames after fall
    const int64_t fadeOutLen = (stop - start) - fadeOutFrom;
    PipelineOptions o;
    o.tasks = Workers();
    o.progressFrom = 0.25;
    return RunPipeline(kept, out, progress, o, [&](int task, int64_t pos, int64_t n, Planar& b) {
      int64_t lo, hi;
      Slice(task, Workers(), n, &lo, &hi);
      for (int64_t i = lo; i < hi; ++i) {
        const int64_t k = pos + i;
        double g = 1.0;
        if (k < fadeIn) g = static_cast<double>(k + 1) / static_cast<double>(fadeIn + 1);
        if (k >= fadeOutFrom)
          g = static_cast<double>(fadeOutLen - (k - fadeOutFrom)) / static_cast<double>(fadeOutLen + 1);
        if (g != 1.0)
          for (int c = 0; c < channels; ++c) b[c][i] = static_cast<float>(b[c][i] * g);
      }
    });
  });
}

}  // namespace audio::effects
