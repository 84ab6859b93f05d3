#pragma once
// What DiscRecord keeps of libburn and libisofs, shared by its source files.

#include <stdint.h>  // libisofs.h needs it first
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SaveTarget.h"
#include "platform/disc/CdAudio.h"
#include "platform/disc/DiscRecord.h"
#include "platform/disc/WatchedFile.h"

namespace disc {

// 1x CD speed in kB/s (1000 bytes), libburn's unit of speed.
constexpr double kKBPerX = 176.4;

struct LibMessage {
  std::string text;
  int code = 0;
  int osErrno = 0;     // the system's error number behind it, 0 when none
  bool error = false;  // SORRY or worse
  // libisofs could not read a file of the image it writes (removed, changed in size, read
  // error) and fills its place with zeros; the text is the file's path.
  bool unreadableFile = false;
};

// libburn's and libisofs's message queues are process-wide: this is the one place that reads
// them.
std::vector<LibMessage> DrainLibraryMessages();

// A name not yet used among `taken` ("name (2).mp3", "name (3).mp3", ...); adds it to `taken`.
std::string UniqueName(const std::string& name, std::set<std::string>& taken);

struct DiscRecord::Impl {
  // The grabbed drive.
  burn::burn_drive_info* info = nullptr;
  burn::burn_drive* drive = nullptr;
  std::string address;

  // The running burn.
  burn::burn_disc* disc = nullptr;
  burn::burn_session* session = nullptr;
  std::vector<burn::burn_track*> tracks;
  std::vector<burn::burn_source*> fifos;
  burn::burn_source* isoSource = nullptr;  // a data CD's image, made by libisofs
  burn::burn_write_opts* opts = nullptr;
  IsoImage* image = nullptr;
  std::chrono::steady_clock::time_point started;
  bool closingReported = false;
  bool aborted = false;
  // A file of a data CD that could not be read whole: the burn is stopped and fails.
  std::string unreadableFile;
  // What the files of a data CD's image report while libisofs reads them.
  std::shared_ptr<ReadWatch> readWatch;
  // The errors of an image burn, said when it ends; whether one of them was a write that
  // found no room for the image.
  std::vector<LibMessage> heldErrors;
  bool diskFull = false;
  // What the libraries said while the burn started, for Poll to report.
  std::vector<LibMessage> pendingMessages;
  int sectorBytes = kDataSectorBytes;

  // The image burner's files. Each is written under a temporary name beside its target and
  // takes the target's place only when the burn has succeeded.
  bool toImage = false;
  std::string imagePath;  // .iso, or the .cue of an audio image
  std::string binPath;
  std::unique_ptr<audio::SaveTarget> imageTarget;  // the .iso or the .cue
  std::unique_ptr<audio::SaveTarget> binTarget;

  // Audio decoding.
  std::unique_ptr<CdAudioJob> job;
  std::thread worker;
  std::atomic<bool> jobDone{false};
  int binFd = -1;
  bool binFailed = false;
  int binError = 0;  // the error number of the failed write
  int64_t pauseSectors = 0;

  ~Impl() { ReleaseDrive(false); }

  void ReleaseDrive(bool eject) {
    if (drive) burn::burn_drive_release(drive, eject ? 1 : 0);
    if (info) burn::burn_drive_info_free(info);
    drive = nullptr;
    info = nullptr;
    address.clear();
  }

  bool Grab(const std::string& adr) {
    if (drive && address == adr) return true;
    ReleaseDrive(false);
    burn::burn_drive_info* di = nullptr;
    // Load 0: never pull the tray in on a poll.
    if (burn::burn_drive_scan_and_grab(&di, const_cast<char*>(adr.c_str()), 0) <= 0 || !di) {
      if (di) burn::burn_drive_info_free(di);
      return false;
    }
    info = di;
    drive = di[0].drive;
    address = adr;
    return true;
  }

  // Waits (a moment at most) until write buffers whose input has ended finish their threads:
  // libburn ends them after the drive already reports idle. A buffer still waiting to be read
  // (after a Stop) is ended by freeing it.
  void WaitForFifos() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (burn::burn_source* f : fifos) {
      for (;;) {
        int size = 0, freeBytes = 0;
        char* text = nullptr;
        const int st = burn::burn_fifo_inquire_status(f, &size, &freeBytes, &text);
        // 2 ending: the input is done, the thread is finishing
        if (st != 2 || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }

  void FreeBurn() {
    WaitForFifos();
    if (opts) burn::burn_write_opts_free(opts);
    opts = nullptr;
    for (burn::burn_source* f : fifos) burn::burn_source_free(f);
    fifos.clear();
    if (isoSource) burn::burn_source_free(isoSource);
    isoSource = nullptr;
    for (burn::burn_track* t : tracks) burn::burn_track_free(t);
    tracks.clear();
    if (session) burn::burn_session_free(session);
    session = nullptr;
    if (disc) burn::burn_disc_free(disc);
    disc = nullptr;
    if (image) iso_image_unref(image);
    image = nullptr;
  }
};

}  // namespace disc
