#pragma once
// Converting tracks to another sample rate (libsoxr) and channel count (mono <-> stereo by
// duplicating or averaging).

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/Block.h"
#include "platform/audio/Status.h"

namespace audio {

// `progress(fraction)` returns false to cancel (kCancelled). Tracks already in the wanted form
// are shared, not copied.
Status ConvertTracks(const std::vector<Track>& in, int inRate, int outRate, int outChannels,
                     const std::shared_ptr<WorkFile>& file, const std::function<bool(double)>& progress,
                     std::vector<Track>* out);

}  // namespace audio
