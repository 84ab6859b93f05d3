#include "platform/audio/effects/EffectParams.h"

namespace audio::effects {

namespace {

using namespace params;

const EffectParams* const kAll[] = {&kAmplify,   &kFade,       &kNormalize,     &kInvert,   &kReverse,    &kSilence,
                                    &kInsertSilence, &kFlanger, &kVibrato,     &kChorus,   &kDelay,      &kChangeSpeed,
                                    &kPitchShift, &kResample,   &kAddNoise,      &kRemoveSilence, &kTrim, &kCompressor,
                                    &kExpander,  &kNotch,      &kBandPass,      &kLowPass,  &kHighPass,   &kLowShelf,
                                    &kHighShelf};

}  // namespace

const EffectParams* const* AllEffectParams(int* count) {
  *count = static_cast<int>(std::size(kAll));
  return kAll;
}

const EffectParams* FindEffectParams(std::string_view key) {
  for (const EffectParams* e : kAll)
    if (key == e->key) return e;
  return nullptr;
}

}  // namespace audio::effects
