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
  // The files the document was partly read from (source files read in place, the run's
  // recording file) that could not be read in full: gone, shortened, or failing. Their parts
  // came back as silence.
  std::vector<std::string> unreadable;
};

// The description of a document whose work-file samples lie in `file` (pieces kept in another
// work file are described as silence).
std::string DescribeDocument(int rate, int channels, const std::vector<Track>& tracks, const std::vector<Marker>& markers,
                             const WorkFile& file);

// Keeps the description of the current document in step in the work file at a cost that
// follows what each change touched, not how long the session has been: a full description,
// then a journal appended after it, one record a change (which frames of which channel became
// which pieces, and the markers when they changed). The header's length covers only whole
// records, so a run that ends in the middle of one leaves the state before it. The
// description and each record carry a check of their bytes, as the header does of its
// index: a damaged one is refused as a whole, never read as another document. When the
// journal has filled the room kept after the description, a new full description replaces
// both. Not thread-safe: the caller serialises Keep and Clear.
class RecoveryJournal {
 public:
  ~RecoveryJournal();
  // Describes the document in `file`: appends a record of what differs from the last call,
  // or writes it whole.
  void Keep(const std::shared_ptr<WorkFile>& file, int rate, int channels, const std::vector<Track>& tracks,
            const std::vector<Marker>& markers);
  // Leaves no description (the document is empty, or saved as it is).
  void Clear();
  // The room kept for the description and its journal, from offset 0 of its region.
  int64_t RoomBytes() const { return room_; }

 private:
  void Rewrite(const std::shared_ptr<WorkFile>& file, int rate, int channels, const std::vector<Track>& tracks,
               const std::vector<Marker>& markers);
  void Release();

  std::shared_ptr<WorkFile> file_;
  int64_t at_ = 0, used_ = 0, room_ = 0;  // the region: where, bytes described, bytes kept
  int rate_ = 0, channels_ = 0;
  uint64_t keepCount_ = 0;  // SourceFile::KeepCount() when the description was written
  // The document the description is of: its leaves tell what the next change touched.
  std::vector<Track> tracks_;
  std::vector<Marker> markers_;
};

// Rebuilds the document a leftover work file describes, copying its samples into `into`.
// kInvalidArg when the description is damaged; the copy's own failures (kDiskFull, ...)
// otherwise. Samples of a file that has gone read as silence, and the file is named in
// out->unreadable.
Status RecoverDocument(const WorkFile& leftover, const std::shared_ptr<WorkFile>& into, Progress& progress,
                       RecoveredDocument* out);

// The other work files of its run that a leftover's description names (none when it is
// damaged).
std::vector<std::string> OtherWorkFilesNamed(const WorkFile& leftover);

}  // namespace audio
