/*
 * Runs an effect on signals held in memory and measures what comes out. Apply wraps the input in a
 * VectorReader, lets the effect append to a VectorWriter, and returns the status with the
 * collected samples; the measuring functions then work on single channels of that result.
 * RecordingProgress serves tests that watch or stop an effect, which must call it themselves,
 * since Apply passes a NoProgress.
 */
#pragma once
// Vector-backed ranges and measuring helpers for the effect tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/EffectIO.h"
#include "platform/audio/Progress.h"
#include "platform/audio/Status.h"

namespace effects_test {

using Signal = std::vector<std::vector<float>>;  // [channel][frame]

// Holds its own copy of the signal. The first channel sets the length for all, so no other channel
// may be shorter: Read would index past its end.
class VectorReader final : public audio::RangeReader {
 public:
  VectorReader(Signal s, int rate) : s_(std::move(s)), rate_(rate) {}
  int Channels() const override { return static_cast<int>(s_.size()); }
  int SampleRate() const override { return rate_; }
  int64_t Frames() const override { return s_.empty() ? 0 : static_cast<int64_t>(s_[0].size()); }
  void Read(int64_t pos, int64_t n, float* const* dst) const override {
    for (size_t c = 0; c < s_.size(); ++c)
      for (int64_t i = 0; i < n; ++i) {
        const int64_t k = pos + i;
        // Frames outside the signal read as silence: with 3 frames, Read(-1, 5) gives 0, the three
        // samples, 0.
        dst[c][i] = (k >= 0 && k < Frames()) ? s_[c][static_cast<size_t>(k)] : 0.0f;
      }
  }

 private:
  Signal s_;
  int rate_;
};

class VectorWriter final : public audio::RangeWriter {
 public:
  // The channel count is fixed here; each Write must supply that many pointers.
  explicit VectorWriter(int channels) : s(channels) {}
  audio::Status Write(const float* const* src, int64_t n) override {
    ++calls;
    for (size_t c = 0; c < s.size(); ++c) s[c].insert(s[c].end(), src[c], src[c] + n);
    return audio::kOk;
  }
  int64_t Frames() const { return s.empty() ? 0 : static_cast<int64_t>(s[0].size()); }
  Signal s;
  int calls = 0;
};

// Records every fraction reported; stops after `allow` reports when allow >= 0.
class RecordingProgress final : public audio::Progress {
 public:
  explicit RecordingProgress(int allow = -1) : allow_(allow) {}
  bool Report(double f) override {
    fractions.push_back(f);
    // The current report is already counted: allow = 2 lets two reports pass and stops at the
    // third, and allow = 0 stops at the first.
    return allow_ < 0 || static_cast<int>(fractions.size()) <= allow_;
  }
  std::vector<double> fractions;

 private:
  int allow_;
};

inline std::vector<float> Sine(double freq, int rate, int64_t frames, double amp = 0.5,
                               double phase = 0.0) {
  std::vector<float> v(static_cast<size_t>(frames));
  for (int64_t i = 0; i < frames; ++i)
    v[static_cast<size_t>(i)] = static_cast<float>(amp * std::sin(2 * M_PI * freq * i / rate + phase));
  return v;
}

// A position at or past the end gives plain silence; a negative one is not allowed.
inline std::vector<float> Impulse(int64_t frames, int64_t at = 0, float value = 1.0f) {
  std::vector<float> v(static_cast<size_t>(frames), 0.0f);
  if (at < frames) v[static_cast<size_t>(at)] = value;
  return v;
}

struct Result {
  audio::Status status;
  Signal out;
};

using Effect = std::function<audio::Status(const audio::RangeReader&, audio::RangeWriter&,
                                           audio::Progress&)>;

// A negative outChannels means as many as the input. Samples written before a failure are returned
// too.
inline Result Apply(const Signal& in, int rate, const Effect& fx, int outChannels = -1) {
  VectorReader r(in, rate);
  VectorWriter w(outChannels < 0 ? static_cast<int>(in.size()) : outChannels);
  audio::NoProgress p;
  audio::Status s = fx(r, w, p);
  return {s, w.s};
}

// Amplitude of the component at freq in x[from, to) (least squares on sin and cos).
inline double AmplitudeAt(const std::vector<float>& x, double freq, int rate, size_t from = 0,
                          size_t to = 0) {
  // Zero stands for the end of the signal; from must stay below the resulting end, or the division
  // by n breaks down.
  if (to == 0 || to > x.size()) to = x.size();
  double s = 0, c = 0;
  for (size_t i = from; i < to; ++i) {
    const double a = 2 * M_PI * freq * static_cast<double>(i) / rate;
    s += x[i] * std::sin(a);
    c += x[i] * std::cos(a);
  }
  const double n = static_cast<double>(to - from);
  // Over whole cycles a sine of amplitude A sums to A * n / 2, hence the factor 2 / n. Combining
  // both sums makes the phase irrelevant.
  return 2.0 * std::sqrt(s * s + c * c) / n;
}

inline double Rms(const std::vector<float>& x, size_t from = 0, size_t to = 0) {
  if (to == 0 || to > x.size()) to = x.size();
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

inline double Peak(const std::vector<float>& x) {
  double p = 0;
  for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

// 0.5 gives -6.02 dB, and 0 gives minus infinity.
inline double ToDb(double g) { return 20.0 * std::log10(g); }

inline bool AllFinite(const Signal& s) {
  for (const auto& ch : s)
    for (float v : ch)
      if (!std::isfinite(v)) return false;
  return true;
}

// Frequency of the strongest component between lo and hi Hz, found by a fine scan of
// AmplitudeAt over the middle of the signal.
inline double DominantFrequency(const std::vector<float>& x, int rate, double lo, double hi) {
  // The middle half leaves out the ends, where an effect may still be settling or fading out.
  const size_t from = x.size() / 4, to = x.size() * 3 / 4;
  double best = lo, bestAmp = -1;
  for (double f = lo; f <= hi; f += 1.0) {
    const double a = AmplitudeAt(x, f, rate, from, to);
    // Equal amplitudes keep the lower frequency, so silence returns lo.
    if (a > bestAmp) {
      bestAmp = a;
      best = f;
    }
  }
  return best;
}

}  // namespace effects_test
