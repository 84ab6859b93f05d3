#pragma once
// The description of the current document kept in the work file, from which the audio of a
// run that ended without closing (a crash, a kill, a power cut of the session) is rebuilt at
// the next start. It lists each channel's pieces by where their samples lie: in the work file
// itself or in the source file a PCM document is read from.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Block.h"
#include "platform/audio/Metadata.h"
#include "platform/audio/Progress.h"
#include "platform/audio/Status.h"
#include "platform/audio/WorkFile.h"

namespace audio {

struct RecoveredDocument {
  int rate = 44100;
  int channels = 2;
  std::vector<Track> tracks;
  std::vector<Marker> markers;
};

// The description of a document whose work-file samples lie in `file` (pieces kept in another
// work file are described as silence).
std::string DescribeDocument(int rate, int channels, const std::vector<Track>& tracks, const std::vector<Marker>& markers,
                             const WorkFile& file);

// Rebuilds the document a leftover work file describes, copying its samples into `into`.
// kFailed when the description is damaged; samples of a source file that has gone read as
// silence.
Status RecoverDocument(const WorkFile& leftover, const std::shared_ptr<WorkFile>& into, Progress& progress,
                       RecoveredDocument* out);

}  // namespace audio
