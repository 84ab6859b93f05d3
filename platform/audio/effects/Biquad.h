#pragma once
// Second-order sections designed with the well-known audio EQ cookbook formulas, run in
// double precision (transposed direct form II).

#include <cstdint>
#include <vector>

namespace audio::effects::detail {

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // a0 normalised to 1
};

enum class BiquadType { LowPass, HighPass, BandPass, Notch, Peak, LowShelf, HighShelf };

// f0 in Hz (0 < f0 < rate / 2), q > 0 (for shelves: the slope S), gainDb for Peak and shelves.
Biquad DesignBiquad(BiquadType type, double rate, double f0, double q, double gainDb = 0.0);

// The largest shelf slope for which the cookbook's alpha stays real at this gain.
double MaxShelfSlope(double gainDb);

struct BiquadState {
  double z1 = 0, z2 = 0;
};

inline void RunBiquad(const Biquad& q, BiquadState& s, double* x, int64_t n) {
  double z1 = s.z1, z2 = s.z2;
  const double b0 = q.b0, b1 = q.b1, b2 = q.b2, a1 = q.a1, a2 = q.a2;
  for (int64_t i = 0; i < n; ++i) {
    const double in = x[i];
    const double y = b0 * in + z1;
    z1 = b1 * in - a1 * y + z2;
    z2 = b2 * in - a2 * y;
    x[i] = y;
  }
  s.z1 = z1;
  s.z2 = z2;
}

// Two sections at once, the second one sample behind the first, so that the two recursions
// overlap in the processor. Same result as running them one after the other.
void RunBiquadPair(const Biquad& q0, BiquadState& s0, const Biquad& q1, BiquadState& s1,
                   double* x, int64_t n);

}  // namespace audio::effects::detail
