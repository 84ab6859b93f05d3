#include "platform/ui/EditorEffects.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/audio/effects/Effects.h"
#include "platform/audio/effects/EqualizerBands.h"
#include "platform/ui/AudioEditor2.h"

namespace ui {

namespace fx = audio::effects;
using audio::Progress;
using audio::RangeReader;
using audio::RangeWriter;

// The types of a member's values as its parameters (float, bool: float v1, bool v2) and as
// the arguments that follow the record (, v1, v2).
#define SONVIA_NTH(_1, _2, _3, _4, _5, _6, N, ...) N
#define SONVIA_COUNT(...) SONVIA_NTH(__VA_ARGS__ __VA_OPT__(, ) 6, 5, 4, 3, 2, 1, 0)
#define SONVIA_JOIN(a, b) SONVIA_JOIN_(a, b)
#define SONVIA_JOIN_(a, b) a##b
#define SONVIA_PARAMS(...) SONVIA_JOIN(SONVIA_PARAMS_, SONVIA_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define SONVIA_PARAMS_0()
#define SONVIA_PARAMS_1(a) a v1
#define SONVIA_PARAMS_2(a, b) SONVIA_PARAMS_1(a), b v2
#define SONVIA_PARAMS_3(a, b, c) SONVIA_PARAMS_2(a, b), c v3
#define SONVIA_PARAMS_4(a, b, c, d) SONVIA_PARAMS_3(a, b, c), d v4
#define SONVIA_PARAMS_5(a, b, c, d, e) SONVIA_PARAMS_4(a, b, c, d), e v5
#define SONVIA_PARAMS_6(a, b, c, d, e, f) SONVIA_PARAMS_5(a, b, c, d, e), f v6
#define SONVIA_ARGS(...) SONVIA_JOIN(SONVIA_ARGS_, SONVIA_COUNT(__VA_ARGS__))
#define SONVIA_ARGS_0
#define SONVIA_ARGS_1 , v1
#define SONVIA_ARGS_2 SONVIA_ARGS_1, v2
#define SONVIA_ARGS_3 SONVIA_ARGS_2, v3
#define SONVIA_ARGS_4 SONVIA_ARGS_3, v4
#define SONVIA_ARGS_5 SONVIA_ARGS_4, v5
#define SONVIA_ARGS_6 SONVIA_ARGS_5, v6

// Each member hands its values to its record.
#define SONVIA_EDITOR_EFFECT(NAME, ...)                          \
  int32_t IEditorEffects::NAME(SONVIA_PARAMS(__VA_ARGS__)) {     \
    return Apply(fx::params::k##NAME SONVIA_ARGS(__VA_ARGS__)); \
  }
SONVIA_EFFECTS(SONVIA_EDITOR_EFFECT)
#undef SONVIA_EDITOR_EFFECT

namespace {

// A member reached with a list of values, each as the member's type takes it.
template <class... A, size_t... I>
int32_t Reach(IEditorEffects& effects, int32_t (IEditorEffects::*member)(A...), [[maybe_unused]] const double* values,
              std::index_sequence<I...>) {
  return (effects.*member)(fx::detail::ValueAs<A>(values[I])...);
}

template <class... A>
int32_t Reach(IEditorEffects& effects, int32_t (IEditorEffects::*member)(A...), const double* values) {
  return Reach(effects, member, values, std::index_sequence_for<A...>{});
}

}  // namespace

int32_t IEditorEffects::Run(const fx::EffectParams& effect, const std::vector<double>& values) {
  if (static_cast<int>(values.size()) < effect.count) return kEditorFailed;
#define SONVIA_REACH(NAME, ...) \
  if (&effect == &fx::params::k##NAME) return Reach(*this, &IEditorEffects::NAME, values.data());
  SONVIA_EFFECTS(SONVIA_REACH)
#undef SONVIA_REACH
  return kEditorFailed;
}

int32_t IEditorEffects::ApplyList(const fx::EffectParams& effect, const double* values) {
  std::array<double, 6> v{};
  std::copy(values, values + effect.count, v.begin());
  const fx::EffectCall call = effect.call;
  switch (effect.span) {
    case fx::EffectSpan::Selection:
      return o_->RunEffect([=](const RangeReader& in, RangeWriter& out, Progress& p) {
        return call(in, out, p, v.data(), nullptr);
      });
    case fx::EffectSpan::Cursor:
      return o_->RunEffectAtCursor([=](const RangeReader& in, RangeWriter& out, Progress& p) {
        return call(in, out, p, v.data(), nullptr);
      });
    case fx::EffectSpan::Stretch:
      return Stretching([=](const RangeReader& in, RangeWriter& out, Progress& p) {
        return call(in, out, p, v.data(), nullptr);
      });
    case fx::EffectSpan::Cut: {
      auto cuts = std::make_shared<fx::Cuts>();
      return Cutting(cuts, [=](const RangeReader& in, RangeWriter& out, Progress& p) {
        return call(in, out, p, v.data(), cuts.get());
      });
    }
  }
  return kEditorFailed;
}

void IEditorEffects::SetSmoothEnabled(bool v) {
  smoothEnabled_ = v;
  o_->Engine().SetSmoothing(smoothEnabled_, smoothTime_);
}

void IEditorEffects::SetSmoothTime(int32_t ms) {
  smoothTime_ = ms;
  o_->Engine().SetSmoothing(smoothEnabled_, smoothTime_);
}

int32_t IEditorEffects::Envelope(const std::vector<float>& gains) {
  return o_->RunEffect(
      [=](const RangeReader& in, RangeWriter& out, Progress& p) { return fx::Envelope(in, out, p, gains); });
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
  return o_->RunEffect(
      [=](const RangeReader& in, RangeWriter& out, Progress& p) { return fx::FftFilter(in, out, p, linearGains); });
}

int32_t IEditorEffects::Launch(const audio::EffectFunction& f, const audio::EffectOptions& options) {
  if (o_->Status() != 0) return kEditorBusy;
  return o_->RunLong([&] { return o_->Engine().ApplyEffect(f, options); });
}

// Tempo and rate changes: every channel at once, and what lies inside the range keeps its
// place relative to the material (a marker at a third of the range stays at a third).
int32_t IEditorEffects::Stretching(const audio::EffectFunction& f) {
  audio::EffectOptions o;
  o.allChannels = true;
  return Launch(f, o);
}

// Effects that leave stretches out: every channel at once, and what pointed into a removed
// stretch moves to the join.
int32_t IEditorEffects::Cutting(const std::shared_ptr<audio::effects::Cuts>& cuts, const audio::EffectFunction& f) {
  audio::EffectOptions o;
  o.allChannels = true;
  o.map = [cuts](int64_t pos, int64_t, int64_t) { return fx::PositionAfterCuts(*cuts, pos); };
  return Launch(f, o);
}

}  // namespace ui
