// Compressor and downward expander with a linked RMS detector.

#include <algorithm>
#include <cmath>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

constexpr int kGainStep = 16;  // the gain is computed every 16 frames and ramped in between

// Both effects share one path: the smoothed power of the input gives a level, the level a gain,
// and that gain is ramped over short steps. Only the side of the threshold and the slope differ.
Status Dynamics(const RangeReader& in, RangeWriter& out, Progress& progress, float thresholdDb,
                float rate, float rmsTimeMs, bool expand) {
  return Guarded([&]() -> Status {
    Status st = CheckRange(in);
    if (!Succeeded(st)) return st;
    const int channels = in.Channels();
    const double fs = in.SampleRate();
    const EffectParams& described = expand ? params::kExpander : params::kCompressor;
    const double threshold = described[0].Use(thresholdDb);
    // The parameter counts tenths above 1:1, so 10 means a ratio of 2.
    const double ratio = 1.0 + described[1].Use(rate) / 10.0;
    const double tau = described[2].Use(rmsTimeMs) / 1000.0;
    // Smoothing weight per sample for the time constant tau: 50 ms at 44100 Hz is 2205 samples and
    // gives about 0.00045.
    const double coef = 1.0 - std::exp(-1.0 / (tau * fs));
    const int64_t window = std::max<int64_t>(1, static_cast<int64_t>(tau * fs));
    // Start the detector at the level of the first window so that the opening is not
    // treated as silence.
    double power = 0.0;
    {
      const int64_t n = std::min(window, in.Frames());
      if (n > 0) {
        Planar first(channels, n);
        in.Read(0, n, first.Ptrs());
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
          for (int64_t i = 0; i < n; ++i) sum += static_cast<double>(first[c][i]) * first[c][i];
        power = sum / static_cast<double>(n * channels);
      }
    }
    auto gainFor = [&](double p) {
      // The tiny addend keeps digital silence at -300 dB instead of the logarithm of 0.
      const double level = 10.0 * std::log10(p + 1e-30);
      double db = 0.0;
      // At threshold -20, ratio 4 and level -8 this is 12 * -0.75 = -9 dB, so the result lies 3 dB
      // above the threshold.
      if (!expand && level > threshold) db = (level - threshold) * (1.0 / ratio - 1.0);
      // At threshold -40, ratio 2 and level -50 this is -10 dB. The floor of -120 dB bounds the
      // cut in silence.
      if (expand && level < threshold) db = std::max(-120.0, (level - threshold) * (ratio - 1.0));
      return std::pow(10.0, db / 20.0);
    };
    double gain = gainFor(power);
    const double invChannels = 1.0 / channels;
    PipelineOptions o;
    // One task, because power and gain carry over from each block to the next and need the blocks
    // in order.
    o.tasks = 1;
    return RunPipeline(in, out, progress, o, [&](int, int64_t, int64_t n, Planar& buf) {
      for (int64_t b = 0; b < n; b += kGainStep) {
        const int64_t e = std::min<int64_t>(n, b + kGainStep);
        for (int64_t i = b; i < e; ++i) {
          double sum = 0.0;
          // All channels feed one power value and so get the same gain, which keeps the balance
          // between them.
          for (int c = 0; c < channels; ++c) sum += static_cast<double>(buf[c][i]) * buf[c][i];
          power += coef * (sum * invChannels - power);
        }
        const double target = gainFor(power);
        // The last step of a block may be shorter than 16 frames, so the ramp is divided by its
        // real length.
        const double step = (target - gain) / static_cast<double>(e - b);
        for (int c = 0; c < channels; ++c) {
          float* x = buf[c];
          // Each channel starts again from the same gain, so all of them follow the same ramp.
          double g = gain;
          for (int64_t i = b; i < e; ++i) {
            g += step;
            x[i] = ClipSample(x[i] * g);
          }
        }
        gain = target;
      }
    });
  });
}

}  // namespace

Status Compressor(const RangeReader& in, RangeWriter& out, Progress& progress,
                  float thresholdDb, float rate, float rmsTimeMs) {
  return Dynamics(in, out, progress, thresholdDb, rate, rmsTimeMs, false);
}

Status Expander(const RangeReader& in, RangeWriter& out, Progress& progress, float thresholdDb,
                float rate, float rmsTimeMs) {
  return Dynamics(in, out, progress, thresholdDb, rate, rmsTimeMs, true);
}

}  // namespace audio::effects
