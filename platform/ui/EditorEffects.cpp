#include "platform/ui/EditorEffects.h"

#include <algorithm>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EqualizerBands.h"
#include "platform/ui/AudioEditor2.h"

namespace ui {

namespace fx = audio::effects;
using audio::Progress;
using audio::RangeReader;
using audio::RangeWriter;

// Each effect: the engine's effect hook with the effect's values bound.
#define SONVIA_EFFECT(call) \
  o_->RunEffect([=](const RangeReader& in, RangeWriter& out, Progress& p) { return call; })

void IEditorEffects::SetSmoothEnabled(bool v) {
  smoothEnabled_ = v;
  o_->Engine().SetSmoothing(smoothEnabled_, smoothTime_);
}

void IEditorEffects::SetSmoothTime(int32_t ms) {
  smoothTime_ = ms;
  o_->Engine().SetSmoothing(smoothEnabled_, smoothTime_);
}

int32_t IEditorEffects::Amplify(float percent) { return SONVIA_EFFECT(fx::Amplify(in, out, p, percent)); }
int32_t IEditorEffects::Fade(float from, float to) { return SONVIA_EFFECT(fx::Fade(in, out, p, from, to)); }
int32_t IEditorEffects::Normalize(float percent, bool leveling) {
  return SONVIA_EFFECT(fx::Normalize(in, out, p, percent, leveling));
}
int32_t IEditorEffects::Invert() { return SONVIA_EFFECT(fx::Invert(in, out, p)); }
int32_t IEditorEffects::Reverse() { return SONVIA_EFFECT(fx::Reverse(in, out, p)); }
int32_t IEditorEffects::Silence() { return SONVIA_EFFECT(fx::Silence(in, out, p)); }

int32_t IEditorEffects::InsertSilence(int32_t lengthMs) {
  return o_->RunEffectAtCursor(
      [=](const RangeReader& in, RangeWriter& out, Progress& p) { return fx::InsertSilence(in, out, p, lengthMs); });
}

int32_t IEditorEffects::Flanger(float delayRate, float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
                                float sweepPhase) {
  return SONVIA_EFFECT(fx::Flanger(in, out, p, delayRate, mixDepth, feedbackGain, sweepDepth, sweepRate, sweepPhase));
}
int32_t IEditorEffects::Vibrato(float sweepDepth, float sweepFrequency, float sweepPhase) {
  return SONVIA_EFFECT(fx::Vibrato(in, out, p, sweepDepth, sweepFrequency, sweepPhase));
}
int32_t IEditorEffects::Delay(float delayTime, float mixDepth, float feedbackGain) {
  return SONVIA_EFFECT(fx::Delay(in, out, p, delayTime, mixDepth, feedbackGain));
}
int32_t IEditorEffects::Chorus(float delayRate, float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
                               float sweepPhase) {
  return SONVIA_EFFECT(fx::Chorus(in, out, p, delayRate, mixDepth, feedbackGain, sweepDepth, sweepRate, sweepPhase));
}
int32_t IEditorEffects::Envelope(const std::vector<float>& gains) {
  return SONVIA_EFFECT(fx::Envelope(in, out, p, gains));
}
int32_t IEditorEffects::ChangeSpeed(float percent) {
  return Stretching([=](const RangeReader& in, RangeWriter& out, Progress& p) {
    return fx::ChangeSpeed(in, out, p, percent);
  });
}
int32_t IEditorEffects::PitchShift(float percent) { return SONVIA_EFFECT(fx::PitchShift(in, out, p, percent)); }
int32_t IEditorEffects::Resample(float percent) {
  return Stretching([=](const RangeReader& in, RangeWriter& out, Progress& p) {
    return fx::Resample(in, out, p, percent);
  });
}
int32_t IEditorEffects::AddNoise(float levelDb, int32_t noiseType) {
  return SONVIA_EFFECT(fx::AddNoise(in, out, p, levelDb, noiseType));
}
int32_t IEditorEffects::RemoveSilence(float thresholdDb, float attackMs, float releaseMs) {
  auto cuts = std::make_shared<fx::Cuts>();
  return Cutting(cuts, [=](const RangeReader& in, RangeWriter& out, Progress& p) {
    return fx::RemoveSilence(in, out, p, thresholdDb, attackMs, releaseMs, cuts.get());
  });
}
int32_t IEditorEffects::Trim(float amplitudeDb, float fadeTime, int32_t side) {
  auto cuts = std::make_shared<fx::Cuts>();
  return Cutting(cuts, [=](const RangeReader& in, RangeWriter& out, Progress& p) {
    return fx::Trim(in, out, p, amplitudeDb, fadeTime, side, cuts.get());
  });
}
int32_t IEditorEffects::Compressor(float thresholdDb, float rate, float rmsTimeMs) {
  return SONVIA_EFFECT(fx::Compressor(in, out, p, thresholdDb, rate, rmsTimeMs));
}
int32_t IEditorEffects::Expander(float thresholdDb, float rate, float rmsTimeMs) {
  return SONVIA_EFFECT(fx::Expander(in, out, p, thresholdDb, rate, rmsTimeMs));
}
int32_t IEditorEffects::Notch(float hz, float steepness) { return SONVIA_EFFECT(fx::Notch(in, out, p, hz, steepness)); }
int32_t IEditorEffects::BandPass(float hz, float steepness) {
  return SONVIA_EFFECT(fx::BandPass(in, out, p, hz, steepness));
}
int32_t IEditorEffects::LowPass(float hz, float steepness) { return SONVIA_EFFECT(fx::LowPass(in, out, p, hz, steepness)); }
int32_t IEditorEffects::HighPass(float hz, float steepness) {
  return SONVIA_EFFECT(fx::HighPass(in, out, p, hz, steepness));
}
int32_t IEditorEffects::LowShelf(float hz, float gainDb, float steepness) {
  return SONVIA_EFFECT(fx::LowShelf(in, out, p, hz, gainDb, steepness));
}
int32_t IEditorEffects::HighShelf(float hz, float gainDb, float steepness) {
  return SONVIA_EFFECT(fx::HighShelf(in, out, p, hz, gainDb, steepness));
}

int32_t IEditorEffects::Equalizer(const std::vector<float>& gains, const std::vector<float>& frequencies) {
  // Twelve bands; missing ones are flat.
  float g[12] = {0}, f[12] = {0};
  for (int i = 0; i < 12; ++i) {
    g[i] = i < static_cast<int>(gains.size()) ? gains[i] : 0.0f;
    f[i] = i < static_cast<int>(frequencies.size()) ? frequencies[i] : audio::effects::kEqualizerCentresHz[i];
  }
  return o_->RunEffect([g0 = std::vector<float>(g, g + 12), f0 = std::vector<float>(f, f + 12)](
                           const RangeReader& in, RangeWriter& out, Progress& p) {
    return fx::Equalizer(in, out, p, g0.data(), f0.data());
  });
}

int32_t IEditorEffects::FftFilter(const std::vector<float>& linearGains) {
  return SONVIA_EFFECT(fx::FftFilter(in, out, p, linearGains));
}

#undef SONVIA_EFFECT

int32_t IEditorEffects::Run(const audio::EffectFunction& f, const audio::EffectOptions& options) {
  if (o_->Status() != 0) return kEditorBusy;
  return o_->RunLong([&] { return o_->Engine().ApplyEffect(f, options); });
}

// Tempo and rate changes: every channel at once, and what lies inside the range keeps its
// place relative to the material (a marker at a third of the range stays at a third).
int32_t IEditorEffects::Stretching(const audio::EffectFunction& f) {
  audio::EffectOptions o;
  o.allChannels = true;
  return Run(f, o);
}

// Effects that leave stretches out: every channel at once, and what pointed into a removed
// stretch moves to the join.
int32_t IEditorEffects::Cutting(const std::shared_ptr<audio::effects::Cuts>& cuts, const audio::EffectFunction& f) {
  audio::EffectOptions o;
  o.allChannels = true;
  o.map = [cuts](int64_t pos, int64_t, int64_t) { return fx::PositionAfterCuts(*cuts, pos); };
  return Run(f, o);
}

}  // namespace ui
