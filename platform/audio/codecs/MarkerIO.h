#pragma once
// Markers kept in audio files: the cue points of WAV and the markers of AIFF files (read here),
// the cue points of the other kin of WAV (through libsndfile) and the markers of Windows Media
// files (through FFmpeg), as the document's markers.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/Metadata.h"

namespace audio {

// The markers `path` holds, as point markers in position order, positions in frames at
// `sampleRate`. One past `frames` (a header that promises more than the file holds) is left
// out, as is what is left of a cue point the file ends inside. One without a name gets the
// name the marker list gives a new marker ("Marker k", k its place in the result). Empty for
// files without markers and for files that cannot be read; only files that start like a RIFF,
// RF64, Wave64, AIFF or ASF header are opened at all.
std::vector<Marker> ReadMarkers(const std::string& path, int sampleRate, int64_t frames);

}  // namespace audio
