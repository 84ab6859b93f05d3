#pragma once
// The editor control's effects object: each member hands its values to the engine (effects run
// as long calls over the selection of the active channels, one undo step each).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Editor.h"
#include "platform/audio/codecs/LameEncoderSettings.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/audio/effects/Effects.h"

namespace ui {

class AudioEditor2;

class IEditorEffects {
 public:
  explicit IEditorEffects(AudioEditor2* owner) : o_(owner) {}
  virtual ~IEditorEffects() = default;

  // "Smooth all edit boundaries by crossfading": the engine crossfades the joins of the
  // edits over SmoothTime milliseconds while this is on.
  bool SmoothEnabled() const { return smoothEnabled_; }
  void SetSmoothEnabled(bool v);
  int32_t SmoothTime() const { return smoothTime_; }
  void SetSmoothTime(int32_t ms);

  // One member for each effect of the engine's list (platform/audio/effects/EffectParams.h),
  // named as the effect and taking its values with the list's types, in the record's order:
  // Amplify(percent), Fade(fromPercent, toPercent), Normalize(percent, leveling), Invert(),
  // Reverse(), Silence(), InsertSilence(lengthMs) (at the cursor), Flanger, Vibrato, Chorus,
  // Delay, ChangeSpeed, PitchShift, Resample, AddNoise(levelDb, noiseType), RemoveSilence,
  // Trim, Compressor, Expander, Notch, BandPass, LowPass, HighPass, LowShelf, HighShelf.
#define SONVIA_EDITOR_EFFECT(NAME, ...) virtual int32_t NAME(__VA_ARGS__);
  SONVIA_EFFECTS(SONVIA_EDITOR_EFFECT)
#undef SONVIA_EDITOR_EFFECT

  // The effects that take curves.
  virtual int32_t Envelope(const std::vector<float>& gains);
  virtual int32_t Equalizer(const std::vector<float>& gains, const std::vector<float>& frequencies);
  virtual int32_t FftFilter(const std::vector<float>& linearGains);

  // Runs an effect of the engine's list with a list of values through its member above;
  // kEditorFailed when fewer values are given than the effect takes.
  int32_t Run(const audio::effects::EffectParams& effect, const std::vector<double>& values);

 private:
  // The record's call with the values, over the span the record names.
  int32_t ApplyList(const audio::effects::EffectParams& effect, const double* values);
  // The same with the values a member was given.
  template <class... A>
  int32_t Apply(const audio::effects::EffectParams& effect, A... values) {
    const double list[] = {static_cast<double>(values)..., 0.0};
    return ApplyList(effect, list);
  }
  int32_t Launch(const audio::EffectFunction& f, const audio::EffectOptions& options);
  int32_t Stretching(const audio::EffectFunction& f);
  int32_t Cutting(const std::shared_ptr<audio::effects::Cuts>& cuts, const audio::EffectFunction& f);
  AudioEditor2* o_;
  bool smoothEnabled_ = true;
  int32_t smoothTime_ = 10;
};

}  // namespace ui
