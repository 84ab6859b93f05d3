// Filtering with a curve of gains: the curve becomes a linear-phase FIR that is applied by
// FFT overlap-save (FFTW). Every output block depends only on the input, so blocks run on
// several cores at once.

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>

#include "platform/audio/Fftw.h"
#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

constexpr int kDesign = 1024;           // design FFT: bins 0..512 span DC..Nyquist
constexpr int kTaps = kDesign + 1;      // odd, symmetric: delay of kDesign / 2 frames
constexpr int kHalf = kDesign / 2;
constexpr int kFft = 4096;              // filtering FFT
// The circular convolution wraps round into the first kTaps - 1 outputs of each transform, so 4096
// - 1025 + 1 = 3072 remain usable.
constexpr int kBlock = kFft - kTaps + 1;  // output frames per FFT

// FFTW's planner works on global state, so making and destroying plans takes this lock; executing
// a plan does not need it.
std::mutex& PlannerMutex() { return FftwPlannerMutex(); }

// fftwf_malloc gives the alignment that a plan expects when it is run on other arrays than those
// it was made with. A failed allocation throws, and Guarded turns that into a status.
template <typename T>
struct FftwBuffer {
  explicit FftwBuffer(size_t n) : p(static_cast<T*>(fftwf_malloc(sizeof(T) * n))) {
    if (!p) throw std::bad_alloc();
  }
  ~FftwBuffer() { fftwf_free(p); }
  FftwBuffer(const FftwBuffer&) = delete;
  FftwBuffer& operator=(const FftwBuffer&) = delete;
  T* p;
};

// The destructor takes the planner lock, so a thread must have released that lock before its Plans
// object goes out of scope.
struct Plans {
  fftwf_plan forward = nullptr, inverse = nullptr;
  ~Plans() {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    if (forward) fftwf_destroy_plan(forward);
    if (inverse) fftwf_destroy_plan(inverse);
  }
};

// The curve's gain at fraction u (0 = DC, 1 = Nyquist).
double CurveAt(const std::vector<float>& gains, double u) {
  const int64_t points = static_cast<int64_t>(gains.size());
  auto g = [&](int64_t i) {
    const double v = gains[static_cast<size_t>(i)];
    return params::kFftGain.Use(v);
  };
  // Point i sits at u = i / points, and the last gain is held up to Nyquist. With 4 points, u =
  // 0.625 gives x = 2.5, halfway between points 2 and 3; u = 1 is capped at 3 and returns the last
  // gain.
  const double x = std::min(u * static_cast<double>(points), static_cast<double>(points - 1));
  const int64_t k = static_cast<int64_t>(x);
  if (k + 1 >= points) return g(points - 1);
  return g(k) + (g(k + 1) - g(k)) * (x - static_cast<double>(k));
}

}  // namespace

Status FftFilter(const RangeReader& in, RangeWriter& out, Progress& progress,
                 const std::vector<float>& linearGains) {
  return Guarded([&]() -> Status {
    if (linearGains.empty()) return kInvalidArg;
    Status st = CheckRange(in);
    if (!Succeeded(st)) return st;
    const int channels = in.Channels();

    // Kernel: zero-phase response from the curve, windowed to kTaps, spectrum of size kFft.
    FftwBuffer<float> spectrumTaps(kFft);
    FftwBuffer<fftwf_complex> kernel(kFft / 2 + 1);
    {
      FftwBuffer<fftwf_complex> design(kDesign / 2 + 1);
      FftwBuffer<float> impulse(kDesign);
      Plans p;
      {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        p.inverse = fftwf_plan_dft_c2r_1d(kDesign, design.p, impulse.p, FFTW_ESTIMATE);
        p.forward = fftwf_plan_dft_r2c_1d(kFft, spectrumTaps.p, kernel.p, FFTW_ESTIMATE);
      }
      if (!p.inverse || !p.forward) return kFailed;
      // Gains without an imaginary part make the impulse symmetric about sample 0, which is what
      // gives the filter its linear phase.
      for (int k = 0; k <= kHalf; ++k) {
        design.p[k][0] = static_cast<float>(CurveAt(linearGains, static_cast<double>(k) / kHalf));
        design.p[k][1] = 0.0f;
      }
      fftwf_execute(p.inverse);
      std::fill(spectrumTaps.p, spectrumTaps.p + kFft, 0.0f);
      for (int m = 0; m < kTaps; ++m) {
        const double w = 0.42 - 0.5 * std::cos(2 * M_PI * m / (kTaps - 1)) +
                         0.08 * std::cos(4 * M_PI * m / (kTaps - 1));  // Blackman
        // Moves the impulse's centre from sample 0 to tap 512, where the window is 1. Taps 0 and
        // 1024 both read sample 512, but the window is practically zero there.
        const int src = ((m - kHalf) % kDesign + kDesign) % kDesign;
        // 1/kDesign undoes the unnormalised inverse; 1/kFft the one applied later.
        spectrumTaps.p[m] = static_cast<float>(impulse.p[src] * w / kDesign / kFft);
      }
      fftwf_execute(p.forward);
    }

    Plans plans;
    {
      // These two buffers serve the planning only. The tasks run the shared plans on their own
      // buffers, which must have the same size and alignment.
      FftwBuffer<float> r(kFft);
      FftwBuffer<fftwf_complex> c(kFft / 2 + 1);
      std::lock_guard<std::mutex> lock(PlannerMutex());
      plans.forward = fftwf_plan_dft_r2c_1d(kFft, r.p, c.p, FFTW_ESTIMATE);
      plans.inverse = fftwf_plan_dft_c2r_1d(kFft, c.p, r.p, FFTW_ESTIMATE);
    }
    if (!plans.forward || !plans.inverse) return kFailed;

    PipelineOptions o;
    o.tasks = Workers();
    o.chunkFrames = static_cast<int64_t>(kBlock) * 32;
    // Each task reads its own input, since a block needs frames on both sides of the ones it
    // produces.
    o.readInput = false;
    return RunPipeline(in, out, progress, o, [&](int task, int64_t pos, int64_t n, Planar& buf) {
      int64_t b, e;
      Slice(task, Workers(), n, &b, &e);
      if (e <= b) return;
      Planar seg(channels, kFft);
      FftwBuffer<float> time(kFft);
      FftwBuffer<fftwf_complex> freq(kFft / 2 + 1);
      for (int64_t t0 = b; t0 < e; t0 += kBlock) {
        const int64_t m = std::min<int64_t>(kBlock, e - t0);
        // Starting kHalf frames early cancels the filter's delay: output i + 1024 is centred on
        // segment frame i + 512, which is input frame pos + t0 + i. The first read starts at frame
        // -512, so the reader has to accept positions outside the range.
        in.Read(pos + t0 - kHalf, kFft, seg.Ptrs());
        for (int c = 0; c < channels; ++c) {
          std::copy(seg[c], seg[c] + kFft, time.p);
          fftwf_execute_dft_r2c(plans.forward, time.p, freq.p);
          for (int k = 0; k <= kFft / 2; ++k) {
            const float re = freq.p[k][0] * kernel.p[k][0] - freq.p[k][1] * kernel.p[k][1];
            const float im = freq.p[k][0] * kernel.p[k][1] + freq.p[k][1] * kernel.p[k][0];
            freq.p[k][0] = re;
            freq.p[k][1] = im;
          }
          fftwf_execute_dft_c2r(plans.inverse, freq.p, time.p);
          for (int64_t i = 0; i < m; ++i) buf[c][t0 + i] = ClipSample(time.p[i + kTaps - 1]);
        }
      }
    });
  });
}

}  // namespace audio::effects
