/*
 * Hands all callers the same mutex.
 */
#include "platform/audio/Fftw.h"

namespace audio {

std::mutex& FftwPlannerMutex() {
  // Constructed once, even when first calls race.
  static std::mutex m;
  return m;
}

}  // namespace audio
