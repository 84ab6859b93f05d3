#pragma once
// The files of a data CD as libisofs reads them into the image, watched.
//
// libisofs takes a file's size when the file is put in the image's tree and reads that many
// bytes when it writes the file's place in the image. A file cut short after libisofs opened
// it gives it an early end, which it fills with zeros without a word; a file written to while
// it is read gives a mixture. Each file of the compilation is therefore read through a stream
// of our own, which counts what the file really gave and looks at the file again when
// libisofs is done with it: a file that gave less than its size, or that is no longer the one
// put in the tree (another size, written since, replaced), is reported to the burn.

#include <stdint.h>  // libisofs.h needs it first
#include <libisofs/libisofs.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace disc {

// What the watched files of one image report, shared by them and the burn.
class ReadWatch {
 public:
  // Called on libisofs's thread after each read of a watched file, with the file and the
  // bytes read of it so far (set before the image is made, not changed while it is).
  std::function<void(const std::string& path, int64_t bytesRead)> onRead;

  // A file that could not be read whole or changed; the first one is kept.
  void Fail(const std::string& path);
  // The first such file; "" while there is none.
  std::string Failed() const;

 private:
  mutable std::mutex mutex_;
  std::string failed_;
};

// Adds the file `path` to `dir` of `image` as `name`, as iso_tree_add_new_node does (the
// file's permissions, owner and times), read through a watched stream reporting to `watch`.
// libisofs's result (< 0: failure).
int AddWatchedFile(IsoImage* image, IsoDir* dir, const std::string& name, const std::string& path,
                   const std::shared_ptr<ReadWatch>& watch);

}  // namespace disc
