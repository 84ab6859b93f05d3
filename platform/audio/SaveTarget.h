#pragma once
// Where a save writes and how the result takes the old file's place.
//
// The encoder writes a temporary file beside the target, locked while it is being written;
// only a complete file replaces the target, by rename, with the folder synced afterwards. A
// target reached through symbolic links (the name itself or any folder along its path) is the
// file they lead to, where the kernel would follow each link: a path through another user's
// link in a shared sticky folder is refused. A target with other names (hard links)
// keeps them: the complete result is copied into it instead. A target the user may not write
// is refused before anything is written, even where the folder would allow a rename.
// Temporaries that a killed or crashed save left in the folder (no one holds their lock) are
// removed when the next save to the folder starts.

#include <string>

#include "platform/audio/Status.h"

namespace audio {

class SaveTarget {
 public:
  SaveTarget() = default;
  ~SaveTarget();  // removes the temporary file unless Commit succeeded
  SaveTarget(const SaveTarget&) = delete;
  SaveTarget& operator=(const SaveTarget&) = delete;

  // Checks the target and creates the temporary file. kFileNotFound: no such folder;
  // kIsFolder: the target is a folder; kAccessDenied: the folder cannot be written;
  // kWriteProtected: the existing file may not be written; kUntrustedLink: the name, or a
  // folder along its path, is another user's link in a sticky folder everyone may write to.
  Status Prepare(const std::string& path);
  const std::string& TempPath() const { return temp_; }
  // The file the save replaces: the whole path with every link along it followed.
  const std::string& FinalPath() const { return final_; }

  // Puts the complete temporary file in the target's place.
  Status Commit();

  // Removes temporaries of saves that ended without finishing, in `folder`.
  static void RemoveStaleTemporaries(const std::string& folder);

 private:
  std::string final_, folder_, temp_;
  int fd_ = -1;  // the temporary file, locked
  bool committed_ = false;
};

}  // namespace audio
