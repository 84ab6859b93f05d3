// Delay-line effects: echo, flanger, vibrato and chorus. Each channel has its own delay line
// and runs on its own core.

#include <algorithm>
#include <cmath>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The delay of channel c at time t is centre + swing * cos(2 pi rate t + phase + c * offset)
// (in ms). The delay line's input is the dry signal plus feedback times its output; the
// channel's output is dry * input + wet * delayed.
struct SweptDelay {
  double centreMs = 0;
  double swingMs = 0;
  double rateHz = 0;
  double phase = 0;        // radians, channel 0
  double phaseOffset = 0;  // radians added per channel
  double feedback = 0;     // 0..0.95
  double dry = 1;
  double wet = 0;
};

class ModDelayLine {
 public:
  ModDelayLine(const SweptDelay& delay, int rate, int channel) {
    const double msToSamples = rate / 1000.0;
    centre_ = delay.centreMs * msToSamples;
    swing_ = delay.swingMs * msToSamples;
    const double longest = std::fabs(centre_) + std::fabs(swing_) + 4.0;
    size_t size = 16;
    while (static_cast<double>(size) < longest) size <<= 1;
    line_.assign(size, 0.0f);
    mask_ = static_cast<int64_t>(size) - 1;
    feedback_ = delay.feedback;
    dry_ = delay.dry;
    wet_ = delay.wet;
    const double step = kTwoPi * delay.rateHz / rate;
    stepCos_ = std::cos(step);
    stepSin_ = std::sin(step);
    const double theta = std::fmod(delay.phase + channel * delay.phaseOffset, kTwoPi);
    cos_ = std::cos(theta);
    sin_ = std::sin(theta);
    modulated_ = swing_ != 0.0;
    fixed_ = std::max<int64_t>(1, std::llround(centre_));
    // A sample reads the line at least this many samples back: a run of as many samples
    // (less one, for the interpolation's second point) reads only what was written before it.
    const double shortest = std::max(1.0, centre_ - std::fabs(swing_));
    run_ = std::min<int64_t>(kLanes * kMaxRunSteps, static_cast<int64_t>(shortest) - 1) / kLanes * kLanes;
    for (int j = 0; j < kLanes; ++j) {
      laneCos_[j] = std::cos(j * step);
      laneSin_[j] = std::sin(j * step);
    }
    runCos_ = std::cos(kLanes * step);
    runSin_ = std::sin(kLanes * step);
  }

  void Process(float* x, int64_t n) {
    int64_t i = 0;
    if (Runs()) {
      for (; i + run_ <= n; i += run_) Run(x + i);
    }
    double c = cos_, s = sin_;
    for (; i < n; ++i) x[i] = Tick(x[i], c, s);
    End(c, s);
  }

  // Whether Process goes in runs (see Run); sample by sample otherwise.
  bool Runs() const { return modulated_ && run_ > 0; }

  // Both channels of a stereo chunk in one pass: the two delay lines' work overlaps in the
  // processor, each doing exactly what Process does sample by sample.
  static void ProcessPair(ModDelayLine& l, ModDelayLine& r, float* xl, float* xr, int64_t n) {
    double lc = l.cos_, ls = l.sin_, rc = r.cos_, rs = r.sin_;
    for (int64_t i = 0; i < n; ++i) {
      xl[i] = l.Tick(xl[i], lc, ls);
      xr[i] = r.Tick(xr[i], rc, rs);
    }
    l.End(lc, ls);
    r.End(rc, rs);
  }

 private:
  static constexpr int kLanes = 4;
  static constexpr int64_t kMaxRunSteps = 256;

  // run_ samples of a sweeping line, in steps that do not wait on each other: every read
  // lies before the run, so the delays, the reads and the writes each go as one pass. The
  // sweep's oscillator runs in kLanes lanes a sample apart, each turning by kLanes steps.
  void Run(float* x) {
    double d[kLanes * kMaxRunSteps], y[kLanes * kMaxRunSteps];
    double lc[kLanes], ls[kLanes];
    for (int j = 0; j < kLanes; ++j) {
      lc[j] = cos_ * laneCos_[j] - sin_ * laneSin_[j];
      ls[j] = sin_ * laneCos_[j] + cos_ * laneSin_[j];
    }
    for (int64_t i = 0; i < run_; i += kLanes) {
      for (int j = 0; j < kLanes; ++j) {
        const double v = centre_ + swing_ * lc[j];
        d[i + j] = v < 1.0 ? 1.0 : v;
        const double nc = lc[j] * runCos_ - ls[j] * runSin_;
        ls[j] = ls[j] * runCos_ + lc[j] * runSin_;
        lc[j] = nc;
      }
    }
    // Read positions counted from a line's length before the run, so that they are positive.
    const float* line = line_.data();
    const int64_t size = mask_ + 1;
    const int64_t base = w_ - size;
    for (int64_t i = 0; i < run_; ++i) {
      const double rp = static_cast<double>(i + size) - d[i];
      const auto whole = static_cast<int64_t>(rp);
      const double f = rp - static_cast<double>(whole);
      const int64_t k = base + whole;
      const float a = line[k & mask_], b = line[(k + 1) & mask_];
      y[i] = a + f * (b - a);
    }
    float* out = line_.data();
    for (int64_t i = 0; i < run_; ++i) {
      const double in = x[i];
      out[(w_ + i) & mask_] = static_cast<float>(in + feedback_ * y[i]);
      x[i] = ClipSample(dry_ * in + wet_ * y[i]);
    }
    w_ += run_;
    // The oscillator goes on from where lane 0 stands now, kept on the circle.
    End(lc[0], ls[0]);
  }

  // One sample through the line; c and s carry the sweep's oscillator.
  float Tick(float x, double& c, double& s) {
    float* line = line_.data();
    const int64_t w = w_++;
    double y;
    if (modulated_) {
      double d = centre_ + swing_ * c;
      if (d < 1.0) d = 1.0;
      const double rp = static_cast<double>(w) - d;
      const double fl = std::floor(rp);
      const int64_t k = static_cast<int64_t>(fl);
      const double f = rp - fl;
      const float a = line[k & mask_], b = line[(k + 1) & mask_];
      y = a + f * (b - a);
      const double nc = c * stepCos_ - s * stepSin_;
      s = s * stepCos_ + c * stepSin_;
      c = nc;
    } else {
      y = line[(w - fixed_) & mask_];
    }
    const double in = x;
    line[w & mask_] = static_cast<float>(in + feedback_ * y);
    return ClipSample(dry_ * in + wet_ * y);
  }

  void End(double c, double s) {
    const double norm = 1.0 / std::sqrt(c * c + s * s);  // keeps the oscillator on the circle
    cos_ = c * norm;
    sin_ = s * norm;
  }

  std::vector<float> line_;
  int64_t mask_ = 0;
  int64_t w_ = 0;
  int64_t fixed_ = 1;  // the delay in samples when it does not sweep
  double centre_ = 0, swing_ = 0, feedback_ = 0, dry_ = 1, wet_ = 0;
  double stepCos_ = 1, stepSin_ = 0, cos_ = 1, sin_ = 0;
  bool modulated_ = false;
  int64_t run_ = 0;  // samples of a Run, 0: sample by sample
  double laneCos_[kLanes] = {}, laneSin_[kLanes] = {}, runCos_ = 1, runSin_ = 0;
};

Status RunModDelay(const RangeReader& in, RangeWriter& out, Progress& progress,
                   const SweptDelay& delay) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    std::vector<ModDelayLine> lines;
    for (int c = 0; c < in.Channels(); ++c) lines.emplace_back(delay, in.SampleRate(), c);
    PipelineOptions o;
    // Lines that go in runs keep a core busy each; sample by sample, a stereo pair shares one.
    const bool pair = in.Channels() == 2 && !lines[0].Runs();
    o.tasks = pair ? 1 : in.Channels();
    return RunPipeline(in, out, progress, o, [&](int task, int64_t, int64_t n, Planar& buf) {
      if (pair) {
        ModDelayLine::ProcessPair(lines[0], lines[1], buf[0], buf[1], n);
      } else {
        lines[task].Process(buf[task], n);
      }
    });
  });
}

double Phase(double radians) { return std::fmod(Finite(radians, 0.0), kTwoPi); }

}  // namespace

Status Delay(const RangeReader& in, RangeWriter& out, Progress& progress, float delayTime,
             float mixDepth, float feedbackGain) {
  SweptDelay s;
  s.centreMs = params::kDelay[0].Use(delayTime);
  const double mix = params::kDelay[1].Use(mixDepth) / 100.0;
  s.dry = 1.0 - mix;
  s.wet = mix;
  s.feedback = params::kDelay[2].Use(feedbackGain) / 100.0;
  return RunModDelay(in, out, progress, s);
}

Status Flanger(const RangeReader& in, RangeWriter& out, Progress& progress, float delayRate,
               float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
               float sweepPhase) {
  const double longest = params::kFlanger[0].Use(delayRate);
  const double swept = longest * params::kFlanger[3].Use(sweepDepth) / 100.0;
  SweptDelay s;
  // From the longest delay down by `swept` and back: centre - swing * cos.
  s.centreMs = longest - swept / 2.0;
  s.swingMs = swept / 2.0;
  s.rateHz = params::kFlanger[4].Use(sweepRate) / 10.0;
  s.phase = 0.0;
  s.phaseOffset = Phase(params::kFlanger[5].Use(sweepPhase));
  const double mix = params::kFlanger[1].Use(mixDepth) / 100.0;
  s.dry = 1.0 - mix;
  s.wet = mix;
  s.feedback = params::kFlanger[2].Use(feedbackGain) / 100.0;
  return RunModDelay(in, out, progress, s);
}

Status Vibrato(const RangeReader& in, RangeWriter& out, Progress& progress, float sweepDepth,
               float sweepFrequency, float sweepPhase) {
  const double swept = 10.0 * params::kVibrato[0].Use(sweepDepth) / 100.0;
  SweptDelay s;
  s.centreMs = swept / 2.0;
  s.swingMs = -swept / 2.0;  // starts at the shortest delay
  s.rateHz = params::kVibrato[1].Use(sweepFrequency);
  s.phaseOffset = Phase(params::kVibrato[2].Use(sweepPhase));
  s.dry = 0.0;
  s.wet = 1.0;
  return RunModDelay(in, out, progress, s);
}

Status Chorus(const RangeReader& in, RangeWriter& out, Progress& progress, float delayRate,
              float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
              float sweepPhase) {
  SweptDelay s;
  s.centreMs = 5.0 + 0.25 * params::kChorus[0].Use(delayRate);
  s.swingMs = 3.0 * params::kChorus[3].Use(sweepDepth) / 100.0;
  s.rateHz = params::kChorus[4].Use(sweepRate) / 100.0;
  s.phaseOffset = Phase(params::kChorus[5].Use(sweepPhase) * kTwoPi / 360.0);
  const double mix = params::kChorus[1].Use(mixDepth) / 100.0;
  s.dry = 1.0 - mix;
  s.wet = mix;
  s.feedback = params::kChorus[2].Use(feedbackGain) / 100.0;
  return RunModDelay(in, out, progress, s);
}

}  // namespace audio::effects
