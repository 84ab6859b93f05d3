/*
 * Turns a filter type, frequency, width and gain into the five coefficients that the section
 * runners in the header use. DesignBiquad fills in six raw values for the chosen type and divides
 * them by a0; MaxShelfSlope gives the steepness up to which its shelf formula holds.
 */
#include "platform/audio/effects/Biquad.h"

#include <algorithm>
#include <cmath>

namespace audio::effects::detail {

Biquad DesignBiquad(BiquadType type, double rate, double f0, double q, double gainDb) {
  const double w0 = 2.0 * M_PI * f0 / rate;
  const double cw = std::cos(w0), sw = std::sin(w0);
  // The square root of the linear gain, hence 40 and not 20: 12 dB gives about 1.995, and a peak
  // reaches A * A, about 3.98, at f0.
  const double A = std::pow(10.0, gainDb / 40.0);
  double alpha = sw / (2.0 * q);
  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (type) {
    case BiquadType::LowPass:
      b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2;
      a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
      break;
    case BiquadType::HighPass:
      b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2;
      a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
      break;
    case BiquadType::BandPass:
      b0 = alpha; b1 = 0; b2 = -alpha;
      a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
      break;
    case BiquadType::Notch:
      b0 = 1; b1 = -2 * cw; b2 = 1;
      a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
      break;
    case BiquadType::Peak:
      b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A;
      a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
      break;
    case BiquadType::LowShelf:
    case BiquadType::HighShelf: {
      // For shelves q is the slope. Above MaxShelfSlope the term turns negative and its root would
      // be NaN, so it is held at 0.
      const double root = std::max(0.0, (A + 1 / A) * (1 / q - 1) + 2);
      alpha = sw / 2 * std::sqrt(root);
      const double ta = 2 * std::sqrt(A) * alpha;
      if (type == BiquadType::LowShelf) {
        b0 = A * ((A + 1) - (A - 1) * cw + ta);
        b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - ta);
        a0 = (A + 1) + (A - 1) * cw + ta;
        a1 = -2 * ((A - 1) + (A + 1) * cw);
        a2 = (A + 1) + (A - 1) * cw - ta;
      } else {
        b0 = A * ((A + 1) + (A - 1) * cw + ta);
        b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - ta);
        a0 = (A + 1) - (A - 1) * cw + ta;
        a1 = 2 * ((A - 1) - (A + 1) * cw);
        a2 = (A + 1) - (A - 1) * cw - ta;
      }
      break;
    }
  }
  Biquad r;
  // With a0 divided out, the running loops need no division per sample.
  r.b0 = b0 / a0; r.b1 = b1 / a0; r.b2 = b2 / a0; r.a1 = a1 / a0; r.a2 = a2 / a0;
  return r;
}

double MaxShelfSlope(double gainDb) {
  const double A = std::pow(10.0, gainDb / 40.0);
  const double k = 1.0 - 2.0 / (A + 1.0 / A);  // 0 at 0 dB, towards 1 at large gains
  // The slope at which root in DesignBiquad reaches 0: at 12 dB k is about 0.199 and the limit
  // about 5.03. Near 0 dB there is practically no limit, and the large value avoids dividing by 0.
  return k <= 1e-9 ? 1e9 : 1.0 / k;
}

}  // namespace audio::effects::detail
