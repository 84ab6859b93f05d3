/*
 * Expands the effect list twice, into compile-time checks of each record's key and value types and
 * into the pointer table both lookups read.
 */
#include "platform/audio/effects/EffectParams.h"

#include <iterator>
#include <tuple>

namespace audio::effects {

namespace {

// Each record carries its own name as its key, and its values have the list's types.
#define SONVIA_CHECK(NAME, ...)                                                                   \
  static_assert(std::string_view(params::k##NAME.key) == #NAME, "a record's key is its name");  \
  static_assert(std::is_same_v<detail::Binding<&NAME>::Values, std::tuple<__VA_ARGS__>>,        \
                "the list gives the types of the values " #NAME " takes");
// For Trim this compares float, float, int32_t: Binding drops the trailing Cuts*, so the list
// omits it.
SONVIA_EFFECTS(SONVIA_CHECK)
#undef SONVIA_CHECK

#define SONVIA_ENTRY(NAME, ...) &params::k##NAME,
const EffectParams* const kAll[] = {SONVIA_EFFECTS(SONVIA_ENTRY)};
#undef SONVIA_ENTRY

}  // namespace

// count must not be null; the returned table is static, so callers never free it.
const EffectParams* const* AllEffectParams(int* count) {
  *count = static_cast<int>(std::size(kAll));
  return kAll;
}

const EffectParams* FindEffectParams(std::string_view key) {
  // Compares whole keys by content, case included: "notch" does not find Notch.
  for (const EffectParams* e : kAll)
    if (key == e->key) return e;
  return nullptr;
}

}  // namespace audio::effects
