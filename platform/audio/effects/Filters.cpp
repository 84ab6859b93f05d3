// Biquad filters and the 12-band equalizer: each channel has its own state and runs on its
// own core.

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/audio/effects/Biquad.h"
#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Pipeline.h"

namespace audio::effects {
using namespace detail;

namespace {

// Serves as both the chunk length and the scratch length, so a chunk cannot outgrow its scratch
// buffer.
constexpr int64_t kFilterChunk = 1 << 18;

double ClampFrequency(double f, int rate) {
  return params::kFrequency.Use(f, rate);
}

// The parameter is in hundredths: a used value of 100 gives a Q of 1.
double QFromSteepness(double steepness) { return params::kSteepness.Use(steepness) / 100.0; }

// Both channels of a stereo chunk side by side in one vector register: the same result as
// each channel on its own, for half the processor time.
using D2 = double __attribute__((vector_size(16)));

// The memory of one section for both channels, left in element 0 and right in element 1. It
// carries over from chunk to chunk, so the chunks have to be processed in order.
struct StereoState {
  D2 z1 = {0, 0}, z2 = {0, 0};
};

// Needs exactly two channels and a range already checked, as RunCascade ensures. One task is
// enough because each vector operation advances both channels.
Status RunStereoCascade(const RangeReader& in, RangeWriter& out, Progress& progress,
                        const std::vector<Biquad>& sections) {
  std::vector<StereoState> state(sections.size());
  std::vector<D2> scratch(kFilterChunk);
  PipelineOptions o;
  o.tasks = 1;
  o.chunkFrames = kFilterChunk;
  return RunPipeline(in, out, progress, o, [&](int, int64_t, int64_t n, Planar& buf) {
    float* l = buf[0];
    float* r = buf[1];
    D2* d = scratch.data();
    for (int64_t i = 0; i < n; ++i) d[i] = D2{l[i], r[i]};
    size_t k = 0;
    // Two sections go over the chunk in one pass. With five sections k takes the values 0 and 2,
    // and the fifth runs alone after the loop.
    for (; k + 1 < sections.size(); k += 2) {
      StereoState &s0 = state[k], &s1 = state[k + 1];
      RunSectionPair(sections[k], s0.z1, s0.z2, sections[k + 1], s1.z1, s1.z2, d, n);
    }
    if (k < sections.size()) RunSection(sections[k], state[k].z1, state[k].z2, d, n);
    for (int64_t i = 0; i < n; ++i) {
      // Limiting comes only after the last section, so a boost in one section can be taken back by
      // a later one without clipping in between.
      l[i] = ClipSample(d[i][0]);
      r[i] = ClipSample(d[i][1]);
    }
  });
}

// Runs a cascade of sections over every channel, in double precision, limited to full scale.
Status RunCascade(const RangeReader& in, RangeWriter& out, Progress& progress,
                  const std::vector<Biquad>& sections) {
  // The check comes first because the channel count sizes the vectors below.
  Status s = CheckRange(in);
  if (!Succeeded(s)) return s;
  const int channels = in.Channels();
  if (channels == 2) return RunStereoCascade(in, out, progress, sections);
  struct Channel {
    std::vector<BiquadState> state;
    std::vector<double> scratch;
  };
  // The task number is also the channel number, so each task touches only its own entry and needs
  // no lock.
  std::vector<Channel> ch(channels);
  for (auto& c : ch) {
    c.state.resize(sections.size());
    c.scratch.resize(kFilterChunk);
  }
  PipelineOptions o;
  o.tasks = channels;
  o.chunkFrames = kFilterChunk;
  return RunPipeline(in, out, progress, o, [&](int task, int64_t, int64_t n, Planar& buf) {
    Channel& c = ch[task];
    float* x = buf[task];
    double* d = c.scratch.data();
    for (int64_t i = 0; i < n; ++i) d[i] = x[i];
    size_t k = 0;
    // The same pairing as in the stereo case; with no sections at all, the samples are only
    // limited.
    for (; k + 1 < sections.size(); k += 2)
      RunBiquadPair(sections[k], c.state[k], sections[k + 1], c.state[k + 1], d, n);
    if (k < sections.size()) RunBiquad(sections[k], c.state[k], d, n);
    for (int64_t i = 0; i < n; ++i) x[i] = ClipSample(d[i]);
  });
}

// The range is checked before the design, so the sample rate is at least 1 when the frequency
// limit and the coefficients are worked out from it.
Status SingleFilter(const RangeReader& in, RangeWriter& out, Progress& progress,
                    BiquadType type, float frequencyHz, float steepness) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    const int rate = in.SampleRate();
    const Biquad bq = DesignBiquad(type, rate, ClampFrequency(frequencyHz, rate),
                                   QFromSteepness(steepness));
    return RunCascade(in, out, progress, {bq});
  });
}

Status Shelf(const RangeReader& in, RangeWriter& out, Progress& progress, BiquadType type,
             float frequencyHz, float gainDb, float steepness) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    const int rate = in.SampleRate();
    const double gain = params::kShelfGain.Use(gainDb);
    // The steepest usable slope depends on the gain, so the gain is settled first and the slope
    // kept just below that limit. If the limit were 0.8, a used steepness of 100 would come down
    // from 1.0 to 0.7992.
    const double slope = Clamp(params::kShelfSlope.Use(steepness) / 100.0, 0.05,
                               std::min(1000.0, 0.999 * MaxShelfSlope(gain)));
    const Biquad bq = DesignBiquad(type, rate, ClampFrequency(frequencyHz, rate), slope, gain);
    return RunCascade(in, out, progress, {bq});
  });
}

}  // namespace

Status Notch(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
             float steepness) {
  return SingleFilter(in, out, progress, BiquadType::Notch, frequencyHz, steepness);
}

Status BandPass(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
                float steepness) {
  return SingleFilter(in, out, progress, BiquadType::BandPass, frequencyHz, steepness);
}

Status LowPass(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
               float steepness) {
  return SingleFilter(in, out, progress, BiquadType::LowPass, frequencyHz, steepness);
}

Status HighPass(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
                float steepness) {
  return SingleFilter(in, out, progress, BiquadType::HighPass, frequencyHz, steepness);
}

Status LowShelf(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
                float gainDb, float steepness) {
  return Shelf(in, out, progress, BiquadType::LowShelf, frequencyHz, gainDb, steepness);
}

Status HighShelf(const RangeReader& in, RangeWriter& out, Progress& progress,
                 float frequencyHz, float gainDb, float steepness) {
  return Shelf(in, out, progress, BiquadType::HighShelf, frequencyHz, gainDb, steepness);
}

// Builds one peak section for each band that has an effect and runs them as a single cascade. Both
// arrays must hold 12 values; a null one is refused.
Status Equalizer(const RangeReader& in, RangeWriter& out, Progress& progress,
                 const float gains[12], const float freqs[12]) {
  return Guarded([&]() -> Status {
    Status s = CheckRange(in);
    if (!Succeeded(s)) return s;
    if (gains == nullptr || freqs == nullptr) return kInvalidArg;
    const int rate = in.SampleRate();
    std::vector<Biquad> sections;
    for (int b = 0; b < 12; ++b) {
      const double g = params::kEqualizerGain.Use(gains[b]);
      const double f = Finite(freqs[b], 0.0);
      // A flat band would only cost time, and a peak at or above half the sample rate cannot be
      // realised. At 22050 Hz the limit is 11025 Hz, so a 9000 Hz band stays and a 12000 Hz band
      // is dropped.
      if (g == 0.0 || f <= 0.0 || f >= 0.5 * rate) continue;
      // Centres just under half the rate are drawn back a little: at 44100 Hz, 22000 becomes
      // 21609.
      sections.push_back(DesignBiquad(BiquadType::Peak, rate, std::min(f, 0.49 * rate), 1.41, g));
    }
    // With all bands skipped the cascade is empty, but the audio still passes through and is
    // written.
    return RunCascade(in, out, progress, sections);
  });
}

}  // namespace audio::effects
