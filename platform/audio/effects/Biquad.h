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

// One section over x in place. T is double, or a vector of doubles holding several channels
// side by side (each lane then does exactly the arithmetic of the double version).
template <class T>
void RunSection(const Biquad& q, T& s1, T& s2, T* x, int64_t n) {
  // Locals: the compiler need not fear that writing x changes them.
  const double b0 = q.b0, b1 = q.b1, b2 = q.b2, a1 = q.a1, a2 = q.a2;
  T z1 = s1, z2 = s2;
  for (int64_t i = 0; i < n; ++i) {
    const T in = x[i];
    const T y = b0 * in + z1;
    z1 = b1 * in - a1 * y + z2;
    z2 = b2 * in - a2 * y;
    x[i] = y;
  }
  s1 = z1;
  s2 = z2;
}

// Two sections at once, the second one sample behind the first, so that the two recursions
// overlap in the processor. Same result as running them one after the other.
template <class T>
void RunSectionPair(const Biquad& q0, T& s01, T& s02, const Biquad& q1, T& s11, T& s12, T* x, int64_t n) {
  if (n <= 0) return;
  const Biquad p = q0, r = q1;
  T u1 = s01, u2 = s02, v1 = s11, v2 = s12;
  // Sample 0 through the first section.
  T prev;
  {
    const T in = x[0];
    const T y = p.b0 * in + u1;
    u1 = p.b1 * in - p.a1 * y + u2;
    u2 = p.b2 * in - p.a2 * y;
    prev = y;
  }
  for (int64_t i = 1; i < n; ++i) {
    const T in = x[i];
    const T y = p.b0 * in + u1;
    u1 = p.b1 * in - p.a1 * y + u2;
    u2 = p.b2 * in - p.a2 * y;
    const T w = r.b0 * prev + v1;
    v1 = r.b1 * prev - r.a1 * w + v2;
    v2 = r.b2 * prev - r.a2 * w;
    x[i - 1] = w;
    prev = y;
  }
  {
    const T w = r.b0 * prev + v1;
    v1 = r.b1 * prev - r.a1 * w + v2;
    v2 = r.b2 * prev - r.a2 * w;
    x[n - 1] = w;
  }
  s01 = u1;
  s02 = u2;
  s11 = v1;
  s12 = v2;
}

inline void RunBiquad(const Biquad& q, BiquadState& s, double* x, int64_t n) { RunSection(q, s.z1, s.z2, x, n); }

inline void RunBiquadPair(const Biquad& q0, BiquadState& s0, const Biquad& q1, BiquadState& s1, double* x,
                          int64_t n) {
  RunSectionPair(q0, s0.z1, s0.z2, q1, s1.z1, s1.z2, x, n);
}

}  // namespace audio::effects::detail
