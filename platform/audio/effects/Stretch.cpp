// Tempo and pitch changes with Rubber Band's finer engine in its short-window form. Measured
// against it on the same signals, the faster engine (any of its transient, phase and window
// options, real-time or offline) turns a steady tone into a warble (energy beside the tone
// about as strong as the tone, where the finer engine keeps it 45-70 dB down), lets a sweep's
// level wander by 5-25 dB against 1.3 dB, and with smooth transients blurs a click over
// 20-50 ms; and it is no cheaper here (both take about 2.5 s of processor time per minute of
// stereo). The finer engine's standard window costs nearly three times as much, and real-time
// and offline modes cost the same, as do larger or smaller blocks. Rubber Band only
// ever stretches here: a pitch change first resamples the input (libsoxr) by 1 / pitch, which
// moves the pitch and the length together, and then stretches the length back. That gives the
// same sound as Rubber Band's own pitch shifting at well under half the work.
// Long ranges are cut into segments that run on several cores at once, each with its own
// stretcher fed a quarter of a second of audio before its segment so that it has settled; neighbouring
// segments overlap by a short raised-cosine crossfade. Two stretchers agree on the magnitudes
// but not on the phases of what they make, and a crossfade between a tone and its
// phase-shifted copy cancels: so each segment is rendered from a little before its start and
// slid by up to kSearch frames until it lines up with the previous segment's tail (the offset
// of highest normalised correlation). The slides add up to a drift kept within kSearch, which
// the last segment gives back, so the output keeps its exact length. Segments are handed out
// in order and written as soon as they and all before them are done, so no core waits for a
// whole round.

#include <rubberband/RubberBandStretcher.h>
#include <soxr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

constexpr int64_t kFeedBlock = 4096;
constexpr int64_t kCrossfade = 2048;
constexpr int64_t kSearch = 1024;  // down to 22 Hz at 44.1 kHz has a half period within it
constexpr double kSegmentSeconds = 30.0;
constexpr double kMinSegmentSeconds = 5.0;
constexpr double kSegmentsPerWorker = 3.0;
// Input each segment's stretcher is fed before its segment, to settle, and after it, so that
// its output there is not shaped by the end of its input: some time, and at low rates a number
// of frames, as the stretcher's windows are nearly as long in frames there.
constexpr double kPrerollSeconds = 0.25;
constexpr int64_t kPrerollFrames = 8192;
constexpr double kTailSeconds = 0.1;
constexpr int64_t kTailFrames = 4096;

struct Segment {
  int64_t a = 0, b = 0;  // input frames [a, b)
  bool last = false;
};

// A rendered segment: frame `lead` of `p` is output frame O(a).
struct Rendered {
  Planar p;
  int64_t lead = 0;
};

// Renders output frames [O(a) - lead, O(b) + extra) of the stretched range into dst.p, where
// O(x) = round(x * timeRatio), lead = kSearch but for the first segment, and extra =
// kCrossfade, or kSearch for the last segment (room for the drift it gives back).
void StretchSegment(const RangeReader& in, const Segment& seg, double timeRatio,
                    double pitchScale, Rendered& out, const std::atomic<bool>& stop) {
  Planar& dst = out.p;
  using RubberBand::RubberBandStretcher;
  const int channels = in.Channels();
  const int rate = in.SampleRate();
  const int64_t total = in.Frames();
  auto O = [&](int64_t x) { return std::llround(static_cast<double>(x) * timeRatio); };
  const int64_t preroll =
      std::min<int64_t>(seg.a, std::max<int64_t>(kPrerollFrames, std::llround(kPrerollSeconds * rate)));
  const int64_t s0 = seg.a - preroll;
  const int64_t extra = seg.last ? kSearch : kCrossfade;
  out.lead = std::min<int64_t>(kSearch, O(seg.a) - O(s0));
  const int64_t jStart = O(seg.a) - O(s0) - out.lead;
  const int64_t jEnd = O(seg.b) + extra - O(s0);
  dst.Resize(channels, std::max<int64_t>(1, jEnd - jStart));
  const int64_t inEnd =
      seg.last ? total
               : std::min<int64_t>(total, seg.b + static_cast<int64_t>(std::ceil(extra / timeRatio)) +
                                              std::max<int64_t>(kTailFrames, std::llround(kTailSeconds * rate)));

  // Rubber Band stretches by the whole length change; the pitch change comes from the
  // resampler in front of it.
  const double rbRatio = timeRatio * pitchScale;
  RubberBandStretcher rb(rate, channels,
                         RubberBandStretcher::OptionProcessRealTime |
                             RubberBandStretcher::OptionThreadingNever |
                             RubberBandStretcher::OptionEngineFiner |
                             RubberBandStretcher::OptionWindowShort,
                         rbRatio, 1.0);
  rb.setMaxProcessSize(kFeedBlock);
  Planar feed(channels, kFeedBlock);
  const int64_t retrieveCap = static_cast<int64_t>(kFeedBlock * std::max(1.0, rbRatio)) + 8192;
  Planar got(channels, retrieveCap);
  std::unique_ptr<soxr, void (*)(soxr_t)> sx(nullptr, soxr_delete);
  Planar shifted;
  if (pitchScale != 1.0) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
    soxr_error_t err = nullptr;
    sx.reset(soxr_create(pitchScale, 1.0, channels, &err, &io, &q, &rt));
    if (err || !sx) throw std::runtime_error("resampler");
    shifted.Resize(channels, static_cast<int64_t>(kFeedBlock / pitchScale) + 1024);
  }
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
  // Feeds n frames to the stretcher in pieces it accepts.
  auto push = [&](const float* const* src, int64_t n, bool final) {
    std::vector<const float*> p(src, src + channels);
    do {
      const int64_t m = std::min(n, kFeedBlock);
      rb.process(p.data(), static_cast<size_t>(m), final && m == n);
      for (auto& q : p) q += m;
      n -= m;
      collect();
    } while (n > 0);
  };
  for (int64_t pos = s0; pos < inEnd && j < jEnd && !stop;) {
    const int64_t n = std::min(kFeedBlock, inEnd - pos);
    in.Read(pos, n, feed.Ptrs());
    pos += n;
    const bool final = pos >= inEnd;
    if (!sx) {
      push(feed.CPtrs(), n, final);
      continue;
    }
    // Through the resampler; at the end it gives back what it still holds.
    size_t fed = 0;
    for (bool flushing = false;;) {
      std::vector<const float*> src(static_cast<size_t>(channels));
      for (int c = 0; c < channels; ++c) src[c] = feed[c] + fed;
      size_t idone = 0, odone = 0;
      soxr_error_t err = soxr_process(sx.get(), flushing ? nullptr : src.data(),
                                      flushing ? 0 : static_cast<size_t>(n) - fed, &idone,
                                      const_cast<float**>(shifted.Ptrs()), static_cast<size_t>(shifted.Capacity()), &odone);
      if (err) throw std::runtime_error("resampler");
      fed += idone;
      const bool inputDone = fed >= static_cast<size_t>(n);
      const bool last = final && flushing && odone == 0;
      if (odone > 0 || last) push(shifted.CPtrs(), static_cast<int64_t>(odone), last);
      if (last) break;
      if (inputDone && odone < static_cast<size_t>(shifted.Capacity())) {
        if (!final) break;
        flushing = true;
      }
    }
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

// The offset in [lo, hi] at which frames [lead + offset, + kCrossfade) of next line up best
// with tail; among offsets that fit about as well, the one that keeps the drift smallest.
int64_t BestOffset(const Planar& tail, const Planar& next, int64_t lead, int64_t lo, int64_t hi,
                   int64_t drift) {
  const int channels = tail.Channels();
  double tailEnergy = 0;
  for (int c = 0; c < channels; ++c)
    for (int64_t i = 0; i < kCrossfade; ++i) tailEnergy += double(tail[c][i]) * tail[c][i];
  if (tailEnergy <= 1e-12) return std::clamp<int64_t>(-drift, lo, hi);
  int64_t best = std::clamp<int64_t>(-drift, lo, hi);
  double bestScore = -1e300;
  for (int64_t d = lo; d <= hi; ++d) {
    double dot = 0, energy = 0;
    for (int c = 0; c < channels; ++c) {
      const float* n = next[c] + lead + d;
      const float* t = tail[c];
      for (int64_t i = 0; i < kCrossfade; ++i) {
        dot += double(t[i]) * n[i];
        energy += double(n[i]) * n[i];
      }
    }
    const double corr = energy > 1e-12 ? dot / std::sqrt(energy * tailEnergy) : 0.0;
    const double score = corr - 0.02 * std::fabs(double(drift + d)) / kSearch;
    if (score > bestScore) {
      bestScore = score;
      best = d;
    }
  }
  return best;
}

}  // namespace

namespace detail {

Status StretchInSegments(const RangeReader& in, RangeWriter& out, Progress& progress,
                         double timeRatio, double pitchScale, double segmentSeconds) {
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
    auto O = [&](int64_t x) { return std::llround(static_cast<double>(x) * timeRatio); };
    // Segments of at most 30 seconds, each a share of the work still to do that leaves every
    // core several segments: they get shorter towards the end, down to 5 seconds, so that the
    // cores finish together even when some of them are busy with other programs. (Lengths
    // count the input or the output, whichever is longer.)
    const int workers = Workers();
    const double scale = std::max(1.0, timeRatio) / in.SampleRate();  // seconds per input frame
    std::vector<Segment> segs;
    for (int64_t a = 0; a < total;) {
      const double left = static_cast<double>(total - a) * scale;
      const double segSeconds =
          segmentSeconds > 0
              ? segmentSeconds
              : Clamp(left / (kSegmentsPerWorker * workers), kMinSegmentSeconds, kSegmentSeconds);
      const double segInFrames = segSeconds / scale;
      const int64_t segIn = segInFrames >= static_cast<double>(total - a)
                                ? total - a
                                : std::max<int64_t>(kFeedBlock, std::llround(segInFrames));
      int64_t b = a + segIn;
      if (total - b < segIn / 2) b = total;  // no short segment at the end
      segs.push_back({a, b, b == total});
      a = b;
    }
    const size_t count = segs.size();
    Planar tail(channels, kCrossfade);
    bool haveTail = false;
    int64_t drift = 0;  // output frames written short of the ideal timeline
    std::atomic<bool> stop{false};
    std::atomic<size_t> nextTake{0}, written{0};
    std::mutex slotsMutex, writeMutex;
    std::vector<std::unique_ptr<Rendered>> slots(count);  // done, not yet written
    std::atomic<Status> failure{kOk};
    if (!progress.Report(0.0)) return kCancelled;

    // Writes every finished segment that is next in order. One thread at a time; a thread
    // that finds another one writing leaves it to that one (and to the last call below).
    auto writeReady = [&]() {
      std::unique_lock<std::mutex> w(writeMutex, std::try_to_lock);
      if (!w.owns_lock()) return;
      for (size_t k = written.load(); k < count && !stop; k = written.load()) {
        std::unique_ptr<Rendered> seg;
        {
          std::lock_guard<std::mutex> lock(slotsMutex);
          seg = std::move(slots[k]);
        }
        if (!seg) return;
        Planar& s = seg->p;
        const int64_t ideal = O(segs[k].b) - O(segs[k].a);
        int64_t start = seg->lead;
        if (haveTail) {
          const int64_t lo = std::max(-seg->lead, -kSearch - drift);
          const int64_t hi = std::min(kSearch - drift, s.Capacity() - seg->lead - kCrossfade);
          const int64_t d = lo <= hi ? BestOffset(tail, s, seg->lead, lo, hi, drift) : 0;
          start += d;
          drift += d;
          for (int c = 0; c < channels; ++c)
            for (int64_t i = 0; i < kCrossfade && start + i < s.Capacity(); ++i) {
              const double wt = 0.5 - 0.5 * std::cos(M_PI * (i + 0.5) / kCrossfade);
              float& v = s[c][start + i];
              v = static_cast<float>(tail[c][i] * (1.0 - wt) + v * wt);
            }
        }
        const bool last = segs[k].last;
        // The last segment ends where the whole output must end, giving back the drift.
        const int64_t end = std::min(s.Capacity(), seg->lead + ideal + (last ? drift : 0));
        if (end > start) {
          const Status ws = out.Write(s.CPtrsAt(start), end - start);
          if (!Succeeded(ws)) {
            failure = ws;
            stop = true;
            return;
          }
        }
        if (!last) {
          for (int c = 0; c < channels; ++c) std::copy(s[c] + end, s[c] + end + kCrossfade, tail[c]);
          haveTail = true;
        }
        written = k + 1;
        if (!progress.Report(static_cast<double>(k + 1) / static_cast<double>(count))) stop = true;
      }
    };
    // Each core takes the next segment, but stays within a few segments of the writer so
    // that finished output does not pile up in memory.
    const size_t window = static_cast<size_t>(2 * workers);
    ParallelFor(workers, [&](int) {
      for (;;) {
        const size_t k = nextTake++;
        if (k >= count || stop) return;
        while (!stop && k >= written.load() + window) {
          writeReady();
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (stop) return;
        std::unique_ptr<Rendered> seg;
        try {
          seg = std::make_unique<Rendered>();
          StretchSegment(in, segs[k], timeRatio, pitchScale, *seg, stop);
        } catch (...) {
          // The others would wait for this segment for ever: stop them all.
          Status why = kFailed;
          try {
            throw;
          } catch (const std::bad_alloc&) {
            why = kOutOfMemory;
          } catch (...) {
          }
          Status ok = kOk;
          failure.compare_exchange_strong(ok, why);
          stop = true;
          return;
        }
        {
          std::lock_guard<std::mutex> lock(slotsMutex);
          slots[k] = std::move(seg);
        }
        writeReady();
      }
    });
    writeReady();
    if (!Succeeded(failure.load())) return failure.load();
    if (stop) return kCancelled;
    if (written.load() != count) return kFailed;
    return kOk;
  });
}

}  // namespace detail

namespace {

Status Stretch(const RangeReader& in, RangeWriter& out, Progress& progress, double timeRatio,
               double pitchScale) {
  return detail::StretchInSegments(in, out, progress, timeRatio, pitchScale, 0.0);
}

}  // namespace

Status ChangeSpeed(const RangeReader& in, RangeWriter& out, Progress& progress, float percent) {
  return Stretch(in, out, progress, 100.0 / params::kChangeSpeed[0].Use(percent), 1.0);
}

Status PitchShift(const RangeReader& in, RangeWriter& out, Progress& progress, float percent) {
  return Stretch(in, out, progress, 1.0, params::kPitchShift[0].Use(percent) / 100.0);
}

}  // namespace audio::effects
