// Tempo and pitch changes with Rubber Band's finer engine in its short-window form: the
// faster engine leaves pure tones several dB too quiet at some frequencies. Long ranges are cut into segments that run on
// several cores at once, each with its own stretcher fed a second of audio before its
// segment so that it has settled; neighbouring segments overlap by a short raised-cosine
// crossfade.

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

constexpr int64_t kFeedBlock = 4096;
constexpr int64_t kCrossfade = 2048;
constexpr double kSegmentSeconds = 30.0;

struct Segment {
  int64_t a = 0, b = 0;  // input frames [a, b)
  bool last = false;
};

// Renders output frames [O(a), O(b) + extra) of the stretched range into dst, where
// O(x) = round(x * timeRatio) and extra = kCrossfade unless the segment is the last.
void StretchSegment(const RangeReader& in, const Segment& seg, double timeRatio,
                    double pitchScale, Planar& dst, const std::atomic<bool>& stop) {
  using RubberBand::RubberBandStretcher;
  const int channels = in.Channels();
  const int rate = in.SampleRate();
  const int64_t total = in.Frames();
  auto O = [&](int64_t x) { return std::llround(static_cast<double>(x) * timeRatio); };
  const int64_t preroll = std::min<int64_t>(seg.a, rate);
  const int64_t s0 = seg.a - preroll;
  const int64_t extra = seg.last ? 0 : kCrossfade;
  const int64_t jStart = O(seg.a) - O(s0);
  const int64_t jEnd = O(seg.b) + extra - O(s0);
  dst.Resize(channels, std::max<int64_t>(1, jEnd - jStart));
  const int64_t inEnd =
      seg.last ? total
               : std::min<int64_t>(total, seg.b + static_cast<int64_t>(std::ceil(extra / timeRatio)) +
                                              rate / 4);

  RubberBandStretcher rb(rate, channels,
                         RubberBandStretcher::OptionProcessRealTime |
                             RubberBandStretcher::OptionThreadingNever |
                             RubberBandStretcher::OptionEngineFiner |
                             RubberBandStretcher::OptionWindowShort,
                         timeRatio, pitchScale);
  rb.setMaxProcessSize(kFeedBlock);
  Planar feed(channels, kFeedBlock);
  const int64_t retrieveCap = static_cast<int64_t>(kFeedBlock * std::max(1.0, timeRatio)) + 8192;
  Planar got(channels, retrieveCap);
  int64_t drop = static_cast<int64_t>(rb.getStartDelay());
  int64_t j = 0;  // local output index after the start delay
  int64_t filled = 0;
  auto collect = [&]() {
    int avail;
    while ((avail = rb.available()) > 0) {
      const size_t n = rb.retrieve(got.Ptrs(), std::min<int64_t>(avail, retrieveCap));
      if (n == 0) break;
      int64_t off = 0;
      int64_t m = static_cast<int64_t>(n);
      if (drop > 0) {
        const int64_t d = std::min(drop, m);
        drop -= d;
        off += d;
        m -= d;
      }
      // Local frames [j, j + m) arrive; keep those inside [jStart, jEnd).
      const int64_t from = std::max(j, jStart), to = std::min(j + m, jEnd);
      for (int64_t k = from; k < to; ++k)
        for (int c = 0; c < channels; ++c) dst[c][k - jStart] = ClipSample(got[c][off + (k - j)]);
      if (to > from) filled = std::max(filled, to - jStart);
      j += m;
    }
  };

  // Silence the stretcher asks for before the first real frame.
  feed.Zero();
  for (int64_t pad = static_cast<int64_t>(rb.getPreferredStartPad()); pad > 0;) {
    const int64_t n = std::min(pad, kFeedBlock);
    rb.process(feed.CPtrs(), n, false);
    pad -= n;
    collect();
  }
  for (int64_t pos = s0; pos < inEnd && j < jEnd && !stop;) {
    const int64_t n = std::min(kFeedBlock, inEnd - pos);
    in.Read(pos, n, feed.Ptrs());
    pos += n;
    rb.process(feed.CPtrs(), n, pos >= inEnd);
    collect();
  }
  if (j < jEnd && !stop) {
    // Whatever the stretcher still holds after the final block.
    for (int spins = 0; spins < 1000 && rb.available() >= 0 && j < jEnd; ++spins) {
      if (rb.available() == 0) {
        feed.Zero();
        rb.process(feed.CPtrs(), 0, true);
      }
      collect();
      if (rb.available() <= 0) break;
    }
  }
  for (int c = 0; c < channels; ++c)
    std::fill(dst[c] + filled, dst[c] + (jEnd - jStart), 0.0f);
}

Status Stretch(const RangeReader& in, RangeWriter& out, Progress& progress, double timeRatio,
               double pitchScale) {
  return Guarded([&]() -> Status {
    Status st = CheckRange(in);
    if (!Succeeded(st)) return st;
    if (timeRatio == 1.0 && pitchScale == 1.0) {
      return RunPipeline(in, out, progress, PipelineOptions{},
                         [](int, int64_t, int64_t, Planar&) {});
    }
    const int channels = in.Channels();
    const int64_t total = in.Frames();
    if (total == 0) return progress.Report(1.0) ? kOk : kCancelled;
    const int64_t segIn = std::max<int64_t>(
        kFeedBlock, std::llround(kSegmentSeconds * in.SampleRate() / std::max(1.0, timeRatio)));
    std::vector<Segment> segs;
    for (int64_t a = 0; a < total;) {
      int64_t b = std::min(total, a + segIn);
      if (total - b < segIn / 2) b = total;  // no short segment at the end
      segs.push_back({a, b, b == total});
      a = b;
    }
    const int workers = Workers();
    Planar tail(channels, kCrossfade);
    bool haveTail = false;
    std::atomic<bool> stop{false};
    if (!progress.Report(0.0)) return kCancelled;
    for (size_t r = 0; r < segs.size(); r += workers) {
      const int m = static_cast<int>(std::min<size_t>(workers, segs.size() - r));
      std::vector<Planar> outs(m);
      ParallelFor(m, [&](int i) {
        StretchSegment(in, segs[r + i], timeRatio, pitchScale, outs[i], stop);
      });
      for (int i = 0; i < m; ++i) {
        Planar& s = outs[i];
        const Segment& seg = segs[r + i];
        const int64_t len = s.Capacity();
        if (haveTail) {
          const int64_t x = std::min(kCrossfade, len);
          for (int c = 0; c < channels; ++c)
            for (int64_t k = 0; k < x; ++k) {
              const double w = 0.5 - 0.5 * std::cos(M_PI * (k + 0.5) / kCrossfade);
              s[c][k] = static_cast<float>(tail[c][k] * (1.0 - w) + s[c][k] * w);
            }
        }
        const int64_t body = seg.last ? len : len - kCrossfade;
        if (body > 0) {
          st = out.Write(s.CPtrs(), body);
          if (!Succeeded(st)) return st;
        }
        if (!seg.last) {
          for (int c = 0; c < channels; ++c)
            std::copy(s[c] + body, s[c] + len, tail[c]);
          haveTail = true;
        }
      }
      if (!progress.Report(static_cast<double>(r + m) / static_cast<double>(segs.size())))
        return kCancelled;
    }
    return kOk;
  });
}

}  // namespace

Status ChangeSpeed(const RangeReader& in, RangeWriter& out, Progress& progress, float percent) {
  return Stretch(in, out, progress, 100.0 / Param(percent, 100.0, 10.0, 1000.0), 1.0);
}

Status PitchShift(const RangeReader& in, RangeWriter& out, Progress& progress, float percent) {
  return Stretch(in, out, progress, 1.0, Param(percent, 100.0, 12.5, 800.0) / 100.0);
}

}  // namespace audio::effects
