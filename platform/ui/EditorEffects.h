#pragma once
// The editor control's effects object: each member hands its values to the engine (effects run
// as long calls over the selection of the active channels, one undo step each).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Editor.h"
#include "platform/audio/codecs/LameEncoderSettings.h"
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

  virtual int32_t Amplify(float percent);
  virtual int32_t Fade(float fromPercent, float toPercent);
  virtual int32_t Normalize(float percent, bool leveling);
  virtual int32_t Invert();
  virtual int32_t Reverse();
  virtual int32_t Silence();
  // Inserts silence at the cursor.
  virtual int32_t InsertSilence(int32_t lengthMs);
  virtual int32_t Flanger(float delayRate, float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
                  float sweepPhase);
  virtual int32_t Vibrato(float sweepDepth, float sweepFrequency, float sweepPhase);
  virtual int32_t Delay(float delayTime, float mixDepth, float feedbackGain);
  virtual int32_t Chorus(float delayRate, float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
                 float sweepPhase);
  virtual int32_t Envelope(const std::vector<float>& gains);
  virtual int32_t ChangeSpeed(float percent);
  virtual int32_t PitchShift(float percent);
  virtual int32_t Resample(float percent);
  virtual int32_t AddNoise(float levelDb, int32_t noiseType);
  virtual int32_t RemoveSilence(float thresholdDb, float attackMs, float releaseMs);
  virtual int32_t Trim(float amplitudeDb, float fadeTime, int32_t side);
  virtual int32_t Compressor(float thresholdDb, float rate, float rmsTimeMs);
  virtual int32_t Expander(float thresholdDb, float rate, float rmsTimeMs);
  virtual int32_t Notch(float frequencyHz, float steepness);
  virtual int32_t BandPass(float frequencyHz, float steepness);
  virtual int32_t LowPass(float frequencyHz, float steepness);
  virtual int32_t HighPass(float frequencyHz, float steepness);
  virtual int32_t LowShelf(float frequencyHz, float gainDb, float steepness);
  virtual int32_t HighShelf(float frequencyHz, float gainDb, float steepness);
  virtual int32_t Equalizer(const std::vector<float>& gains, const std::vector<float>& frequencies);
  virtual int32_t FftFilter(const std::vector<float>& linearGains);

 private:
  int32_t Run(const audio::EffectFunction& f, const audio::EffectOptions& options);
  int32_t Stretching(const audio::EffectFunction& f);
  int32_t Cutting(const std::shared_ptr<audio::effects::Cuts>& cuts, const audio::EffectFunction& f);
  AudioEditor2* o_;
  bool smoothEnabled_ = true;
  int32_t smoothTime_ = 10;
};

}  // namespace ui
