// Effects that treat every sample on its own (or by its position): they run in parallel
// slices of each chunk.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

// Frames per chunk, shared by the streaming effects here and the peak scan in Normalize.
constexpr int64_t kPointChunk = 1 << 18;

// The bodies below cut each chunk with Slice(task, Workers(), n), so the task count set here has
// to equal Workers(); fewer tasks would leave the tail of a chunk unprocessed.
PipelineOptions Pointwise() {
  PipelineOptions o;
  o.tasks = Workers();
  o.chunkFrames = kPointChunk;
  return o;
}

// Applies gain(c) * sample to every channel, limited to full scale.
Status ChannelGains(const RangeReader& in, RangeWriter& out, Progress& progress,
                    const std::vector<double>& gains, double progressFrom = 0.0) {
  // gains is indexed by channel without a check, so it needs one entry per channel. Normalize
  // passes 0.5 as progressFrom because its peak scan has already reported the first half.
  PipelineOptions o = Pointwise();
  o.progressFrom = progressFrom;
  return RunPipeline(in, out, progress, o, [&](int task, int64_t, int64_t n, Planar& buf) {
    int64_t b, e;
    Slice(task, Workers(), n, &b, &e);
    for (int c = 0; c < buf.Channels(); ++c) {
      const float g = static_cast<float>(gains[c]);
      float* x = buf[c];
      for (int64_t i = b; i < e; ++i) x[i] *= g;
      // Clipping stays within this task's own frames, because other tasks are changing the rest of
      // buf at the same time.
      ClipBuffer(x + b, e - b);
    }
  });
}

// splitmix64: a fast generator whose streams can be seeded per block.
struct SplitMix {
  uint64_t s;
  // The state advances by a fixed odd step, so it visits all 2^64 values before repeating; the
  // shifts and multiplications scramble it into the output. Any seed works, zero included.
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in (0, 1).
  double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
};

}  // namespace

Status Amplify(const RangeReader& in, RangeWriter& out, Progress& progress, float percent) {
  return Guarded([&] {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    const double g = params::kAmplify[0].Use(percent) / 100.0;
    return ChannelGains(in, out, progress, std::vector<double>(in.Channels(), g));
  });
}

Status Fade(const RangeReader& in, RangeWriter& out, Progress& progress, float fromPercent,
            float toPercent) {
  return Guarded([&] {
    const double from = params::kFade[0].Use(fromPercent) / 100.0;
    const double to = params::kFade[1].Use(toPercent) / 100.0;
    const int64_t total = in.Frames();
    // Dividing by total - 1 puts the last frame exactly on the end gain: 5 frames from 0 to 1 get
    // 0, 0.25, 0.5, 0.75 and 1. For a single frame that would be a division by zero, so the span
    // becomes 1 and the frame takes the start gain.
    const double span = total > 1 ? static_cast<double>(total - 1) : 1.0;
    return RunPipeline(in, out, progress, Pointwise(),
                       [&](int task, int64_t pos, int64_t n, Planar& buf) {
                         int64_t b, e;
                         Slice(task, Workers(), n, &b, &e);
                         for (int c = 0; c < buf.Channels(); ++c) {
                           float* x = buf[c];
                           for (int64_t i = b; i < e; ++i) {
                             // pos + i is the place in the whole range, which keeps the ramp
                             // continuous across slices and chunks.
                             const double t = static_cast<double>(pos + i) / span;
                             x[i] = ClipSample(x[i] * (from + (to - from) * t));
                           }
                         }
                       });
  });
}

// Reads the range twice: the first pass finds the peaks, the second applies the resulting gains
// through ChannelGains. With leveling each channel gets its own gain, without it all channels
// share one.
Status Normalize(const RangeReader& in, RangeWriter& out, Progress& progress, float percent,
                 bool leveling) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    const int channels = in.Channels();
    const int64_t total = in.Frames();
    const double target = params::kNormalize[0].Use(percent) / 100.0;
    // Peak scan: each task keeps its own peaks per channel.
    const int workers = Workers();
    // Separate rows let the tasks record peaks without a lock; they are merged after the scan.
    std::vector<std::vector<float>> peaks(workers, std::vector<float>(channels, 0.0f));
    const int64_t chunk = kPointChunk;
    const int64_t slice = std::max<int64_t>(1, chunk / workers);
    for (int64_t pos = 0; pos < total; pos += chunk) {
      const int64_t n = std::min(chunk, total - pos);
      ParallelFor(workers, [&](int task) {
        int64_t b, e;
        Slice(task, workers, n, &b, &e);
        // With fewer frames than workers some slices are empty and have nothing to read.
        if (e <= b) return;
        // Slice rounds its bounds, so a part can be one frame longer than slice: 262144 frames
        // over 6 workers give parts of 43690 or 43691. The extra frame of room lets one read cover
        // the whole part.
        Planar part(channels, std::min(slice + 1, e - b));
        for (int64_t p = b; p < e; p += part.Capacity()) {
          const int64_t m = std::min(part.Capacity(), e - p);
          in.Read(pos + p, m, part.Ptrs());
          for (int c = 0; c < channels; ++c) {
            float peak = peaks[task][c];
            const float* x = part[c];
            // The order of the arguments matters: comparing with a NaN sample is false, so
            // std::max keeps the old peak and the NaN is ignored.
            for (int64_t i = 0; i < m; ++i) peak = std::max(peak, std::fabs(x[i]));
            peaks[task][c] = peak;
          }
        }
      });
      if (!progress.Report(0.5 * static_cast<double>(pos + n) / static_cast<double>(total)))
        return kCancelled;
    }
    std::vector<double> peak(channels, 0.0);
    for (int c = 0; c < channels; ++c)
      for (int t = 0; t < workers; ++t) peak[c] = std::max<double>(peak[c], peaks[t][c]);
    std::vector<double> gains(channels, 1.0);
    // CheckRange has ensured at least one channel, without which max_element would return end()
    // and could not be dereferenced.
    const double all = *std::max_element(peak.begin(), peak.end());
    for (int c = 0; c < channels; ++c) {
      // With peaks 0.5 and 0.25 and a target of 1, the shared gain is 2 and the channels end at 1
      // and 0.5, keeping their balance. Leveling gives gains 2 and 4, and both end at 1.
      const double p = leveling ? peak[c] : all;
      // A silent channel or an infinite peak has no usable quotient, so the gain stays 1. An empty
      // range ends up here too, with all peaks at 0.
      gains[c] = (p > 0.0 && std::isfinite(p)) ? target / p : 1.0;
    }
    return ChannelGains(in, out, progress, gains, 0.5);
  });
}

// Negation keeps the magnitude of a sample, so unlike the gain effects this needs no clipping.
Status Invert(const RangeReader& in, RangeWriter& out, Progress& progress) {
  return Guarded([&] {
    return RunPipeline(in, out, progress, Pointwise(),
                       [&](int task, int64_t, int64_t n, Planar& buf) {
                         int64_t b, e;
                         Slice(task, Workers(), n, &b, &e);
                         for (int c = 0; c < buf.Channels(); ++c)
                           for (int64_t i = b; i < e; ++i) buf[c][i] = -buf[c][i];
                       });
  });
}

Status Reverse(const RangeReader& in, RangeWriter& out, Progress& progress) {
  return Guarded([&] {
    PipelineOptions o = Pointwise();
    // The pipeline would read the frames at pos, but this effect needs those mirrored from the
    // other end, so each task reads its own.
    o.readInput = false;
    const int64_t total = in.Frames();
    const int channels = in.Channels();
    return RunPipeline(in, out, progress, o, [&](int task, int64_t pos, int64_t n, Planar& buf) {
      int64_t b, e;
      Slice(task, Workers(), n, &b, &e);
      if (e <= b) return;
      // Output frames [pos + b, pos + e) are input frames total-1-(pos+e-1) .. total-1-(pos+b).
      Planar part(channels, e - b);
      // With total 10, pos 4, b 1 and e 3, this reads input frames 3 and 4, and the reversed copy
      // puts 4 at output frame 5 and 3 at output frame 6. Several tasks call in.Read at once, so
      // the reader has to allow that.
      in.Read(total - pos - e, e - b, part.Ptrs());
      for (int c = 0; c < channels; ++c) std::reverse_copy(part[c], part[c] + (e - b), buf[c] + b);
    });
  });
}

Status Silence(const RangeReader& in, RangeWriter& out, Progress& progress) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    s = WriteSilence(out, in.Channels(), in.Frames());
    if (!Succeeded(s)) return s;
    // Progress is reported only after the write, so a cancel is noticed once all the silence has
    // been written.
    return progress.Report(1.0) ? kOk : kCancelled;
  });
}

Status InsertSilence(const RangeReader& in, RangeWriter& out, Progress& progress,
                     int32_t lengthMs) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    const int64_t ms = static_cast<int64_t>(params::kInsertSilence[0].Use(lengthMs));
    // Multiplying before dividing keeps the fraction of a second: 1500 ms at 44100 Hz is 66150
    // frames. A part of a frame is dropped, so 1 ms gives 44.
    const int64_t frames = ms * in.SampleRate() / 1000;
    s = WriteSilence(out, in.Channels(), frames);
    if (!Succeeded(s)) return s;
    if (in.Frames() == 0) return progress.Report(1.0) ? kOk : kCancelled;
    PipelineOptions o = Pointwise();
    o.tasks = 1;
    // The silence is already written, so the range follows it; the empty body passes the samples
    // through unchanged and one task is enough.
    return RunPipeline(in, out, progress, o, [](int, int64_t, int64_t, Planar&) {});
  });
}

Status Envelope(const RangeReader& in, RangeWriter& out, Progress& progress,
                const std::vector<float>& gains) {
  return Guarded([&]() -> Status {
    if (gains.empty()) return kInvalidArg;
    const int64_t total = in.Frames();
    // Index of the last curve point, which is 0 when the curve is a single point.
    const int64_t last = static_cast<int64_t>(gains.size()) - 1;
    auto gain = [&](int64_t i) {
      // A value that is not a number leaves its frames as they are: the envelope dialog's
      // curve over an empty range is sin(0 / 0) + factor.
      return params::kEnvelopeGain.Use(gains[static_cast<size_t>(i)]);
    };
    // Frame j takes the curve at point j * last / (total - 1).
    const double step = total > 1 ? static_cast<double>(last) / static_cast<double>(total - 1) : 0.0;
    return RunPipeline(in, out, progress, Pointwise(),
                       [&](int task, int64_t pos, int64_t n, Planar& buf) {
                         int64_t b, e;
                         Slice(task, Workers(), n, &b, &e);
                         for (int64_t i = b; i < e; ++i) {
                           const double x = static_cast<double>(pos + i) * step;
                           int64_t k = static_cast<int64_t>(x);
                           // The last frame falls on the last point, where k + 1 would be past the
                           // end. Stepping back one point gives f = 1 there, which still yields
                           // the last gain.
                           if (k >= last) k = std::max<int64_t>(0, last - 1);
                           const double f = last > 0 ? x - static_cast<double>(k) : 0.0;
                           // Interpolates linearly between neighbouring points: for gains 0, 1, 0
                           // over 5 frames the step is 0.5, so frame 1 has k = 0, f = 0.5 and gain
                           // 0.5. A single point applies to all frames and gain(k + 1) is not
                           // touched.
                           const double g = last > 0 ? gain(k) + (gain(k + 1) - gain(k)) * f : gain(0);
                           for (int c = 0; c < buf.Channels(); ++c) buf[c][i] = ClipSample(buf[c][i] * g);
                         }
                       });
  });
}

Status AddNoise(const RangeReader& in, RangeWriter& out, Progress& progress, float levelDb,
                int32_t noiseType) {
  return Guarded([&]() -> Status {
    // Type 1 is Gaussian noise and type 2 uniform noise.
    if (noiseType != 1 && noiseType != 2) return kInvalidArg;
    const double rms = DbToGain(params::kAddNoise[0].Use(levelDb));
    // Drawn once per call and captured by all tasks, so separate runs get different noise.
    const uint64_t seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    const bool gaussian = noiseType == 1;
    const double uniformScale = rms * std::sqrt(3.0);  // uniform in +-a has RMS a / sqrt(3)
    return RunPipeline(in, out, progress, Pointwise(),
                       [&](int task, int64_t pos, int64_t n, Planar& buf) {
                         int64_t b, e;
                         Slice(task, Workers(), n, &b, &e);
                         for (int c = 0; c < buf.Channels(); ++c) {
                           // One stream per (slice start, channel): the result does not depend
                           // on how the work is spread over threads.
                           SplitMix rng{seed ^ (static_cast<uint64_t>(pos + b) * 0x100000001B3ull) ^
                                        (static_cast<uint64_t>(c) << 56)};
                           rng.Next();
                           float* x = buf[c];
                           if (gaussian) {
                             // Box-Muller turns two uniform numbers into two independent normal
                             // samples, hence the step of 2. In a slice of odd length the last
                             // sine value is dropped, as x[i + 1] would belong to the next slice.
                             for (int64_t i = b; i < e; i += 2) {
                               // Uniform never returns 0, so the logarithm stays finite; its
                               // smallest value, 2^-54, limits r to about 8.7 times rms.
                               const double r = rms * std::sqrt(-2.0 * std::log(rng.Uniform()));
                               const double a = 6.283185307179586 * rng.Uniform();
                               x[i] = ClipSample(x[i] + r * std::cos(a));
                               if (i + 1 < e) x[i + 1] = ClipSample(x[i + 1] + r * std::sin(a));
                             }
                           } else {
                             for (int64_t i = b; i < e; ++i)
                               x[i] = ClipSample(x[i] + uniformScale * (2.0 * rng.Uniform() - 1.0));
                           }
                         }
                       });
  });
}

}  // namespace audio::effects
