// Burning: a data CD through libisofs and libburn, an audio CD decoded by the engine and
// written by libburn, and the image burner's .iso and .bin/.cue files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/audio/Status.h"
#include "platform/disc/DiscRecordImpl.h"

using namespace burn;

namespace disc {

namespace fs = std::filesystem;

namespace {

// The write buffer: with 4 MB libburn's writer waits on it so often that a data image takes
// three times as long; from 16 MB on it keeps pace with the disk.
constexpr int kFifoBytes = 16 * 1024 * 1024;
constexpr double kKBPerX = 176.4;

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// Adds the entries of one of our folders to a libisofs folder; duplicate names are renamed.
int AddToIso(IsoImage* image, IsoDir* dir, const DataCDEntry& folder, std::string* error) {
  std::set<std::string> taken;
  for (int32_t n = 1; n <= folder.Count(); ++n) {
    const DataCDEntry& e = *folder.Item(n);
    const std::string name = UniqueName(e.Name(), taken);
    if (e.EntryType() == 1) {
      IsoDir* sub = nullptr;
      const int r = iso_tree_add_new_dir(dir, name.c_str(), &sub);
      if (r < 0) {
        *error = "Cannot add the folder " + e.Name() + " to the CD.";
        return r;
      }
      if (const int rr = AddToIso(image, sub, e, error); rr < 0) return rr;
    } else {
      IsoNode* node = nullptr;
      const std::string path = AbsolutePath(e.Path());
      const int r = iso_tree_add_new_node(image, dir, name.c_str(), path.c_str(), &node);
      if (r < 0) {
        *error = "Cannot add the file " + e.Path() + " to the CD.";
        return r;
      }
    }
  }
  return 0;
}

void SetWriteMode(burn_write_opts* o, bool dao, bool audio) {
  if (dao)
    burn_write_opts_set_write_type(o, BURN_WRITE_SAO, BURN_BLOCK_SAO);
  else
    burn_write_opts_set_write_type(o, BURN_WRITE_TAO, audio ? BURN_BLOCK_RAW0 : BURN_BLOCK_MODE1);
}

std::string CuePathFor(const std::string& chosen) {
  fs::path p(chosen);
  if (p.extension() != ".cue") p.replace_extension(".cue");
  return p.string();
}

}  // namespace

// ------------------------------------------------------------------------------- data CD

int32_t DiscRecord::BurnDataCD() {
  if (!initialized_ || Burning()) return -1;
  Impl& im = *impl_;
  im.FreeBurn();
  im.audio = false;
  im.aborted = false;
  im.closingReported = false;
  im.sawWriting = false;
  im.sectorBytes = kDataSectorBytes;
  totalBytes_ = writtenBytes_ = 0;
  currentLba_ = currentTrack_ = 0;
  elapsed_ = currentTime_ = totalTime_ = 0;
  fifoFill_ = fifoSize_ = 0;
  lastSucceeded_ = false;
  errorReported_ = false;
  im.started = std::chrono::steady_clock::now();

  auto refuse = [&](const std::string& text) {
    if (!text.empty()) Report(text, 0, 2);
    im.FreeBurn();
    if (im.toImage) im.ReleaseDrive(false);
    phase_ = Phase::Finishing;
    return -1;
  };

  if (dataRoot_->Count() == 0) return refuse("There is nothing to write.");
  if (!PrepareTarget(false)) return refuse("");

  // The file system, built from our tree only now.
  if (iso_image_new("SONVIA", &im.image) < 0) return refuse("Cannot create the CD's file system.");
  iso_image_set_volume_id(im.image, "MP3 CD");
  iso_tree_set_follow_symlinks(im.image, 1);
  std::string error;
  if (AddToIso(im.image, iso_image_get_root(im.image), *dataRoot_, &error) < 0) return refuse(error);

  burn_drive* d = im.drive;
  IsoWriteOpts* wo = nullptr;
  if (iso_write_opts_new(&wo, 2) < 0) return refuse("Cannot create the CD's file system.");
  iso_write_opts_set_rockridge(wo, 1);
  iso_write_opts_set_joliet(wo, 1);
  iso_write_opts_set_joliet_long_names(wo, 1);
  iso_write_opts_set_allow_longer_paths(wo, 1);
  iso_write_opts_set_output_charset(wo, "UTF-8");
  iso_write_opts_set_fifo_size(wo, kFifoBytes / kDataSectorBytes);
  // On an open disc the new session starts at the next writeable address.
  if (burn_disc_get_status(d) == BURN_DISC_APPENDABLE) {
    int lba = 0, nwa = 0;
    burn_write_opts* probe = burn_write_opts_new(d);
    if (burn_disc_track_lba_nwa(d, probe, 0, &lba, &nwa) > 0) iso_write_opts_set_ms_block(wo, static_cast<uint32_t>(nwa));
    burn_write_opts_free(probe);
  }
  ::burn_source* isoSrc = nullptr;
  const int made = iso_image_create_burn_source(im.image, wo, &isoSrc);
  iso_write_opts_free(wo);
  if (made < 0 || !isoSrc) return refuse("Cannot create the CD's file system.");
  burn::burn_source* src = reinterpret_cast<burn::burn_source*>(isoSrc);
  const off_t imageBytes = src->get_size(src);
  burn::burn_source* fifo = burn_fifo_source_new(src, static_cast<int>(kDataSectorBytes), kFifoBytes / static_cast<int>(kDataSectorBytes), 0);
  burn_source_free(src);
  if (!fifo) return refuse("Cannot create the write buffer.");
  im.fifos.push_back(fifo);

  const double available = im.toImage ? static_cast<double>(kSectors80Min * kDataSectorBytes)
                                      : static_cast<double>(burn_disc_available_space(d, nullptr));
  if (available > 0 && static_cast<double>(imageBytes) > available)
    return refuse("The compilation does not fit on the disc.");

  im.disc = burn_disc_create();
  im.session = burn_session_create();
  burn_disc_add_session(im.disc, im.session, BURN_POS_END);
  burn_track* t = burn_track_create();
  im.tracks.push_back(t);
  burn_track_define_data(t, 0, 0, 1, BURN_MODE1);
  if (burn_track_set_source(t, fifo) != BURN_SOURCE_OK) return refuse("Cannot create the CD's track.");
  burn_session_add_track(im.session, t, BURN_POS_END);

  totalBytes_ = static_cast<double>(imageBytes);
  totalTime_ = std::ceil(static_cast<double>(imageBytes) / kDataSectorBytes) / kSectorsPerSecond;
  return StartWrite(false) ? 0 : refuse("");
}

// ------------------------------------------------------------------------------ audio CD

int32_t DiscRecord::BurnAudioCD() {
  if (!initialized_ || Burning()) return -1;
  Impl& im = *impl_;
  im.FreeBurn();
  im.audio = true;
  im.aborted = false;
  im.closingReported = false;
  im.sawWriting = false;
  im.sectorBytes = kAudioSectorBytes;
  im.binFailed = false;
  totalBytes_ = writtenBytes_ = 0;
  currentLba_ = currentTrack_ = 0;
  elapsed_ = currentTime_ = totalTime_ = 0;
  fifoFill_ = fifoSize_ = 0;
  lastSucceeded_ = false;
  errorReported_ = false;
  im.started = std::chrono::steady_clock::now();

  auto refuse = [&](const std::string& text) {
    if (!text.empty()) Report(text, 0, 2);
    if (im.binFd >= 0) ::close(im.binFd), im.binFd = -1;
    if (im.toImage) {
      DeletePartialImage();
      im.ReleaseDrive(false);
    }
    phase_ = Phase::Finishing;
    return -1;
  };

  if (audioTracks_.Count() == 0) return refuse("There is nothing to write.");
  im.pauseSectors = std::max<int64_t>(0, std::llround(TrackPause * kSectorsPerSecond));

  // What the tracks should take, from the decoders' estimates: refuse at once what clearly
  // cannot fit; the exact check follows the decoding.
  std::vector<int64_t> estimate;
  for (int32_t n = 1; n <= audioTracks_.Count(); ++n)
    estimate.push_back(static_cast<int64_t>(audioTracks_.Item(n)->Duration() * 44100) * 4);
  if (!PrepareTarget(true)) return refuse("");
  const int64_t capacity = AudioCapacitySectors();
  if (capacity > 0 && AudioSectors(estimate, TrackPause) > capacity + capacity / 100)
    return refuse("The compilation does not fit on the disc.");
  int64_t estimatedBytes = 0;
  for (int64_t b : estimate) estimatedBytes += b;
  totalBytes_ = static_cast<double>(estimatedBytes);
  totalTime_ = static_cast<double>(AudioSectors(estimate, TrackPause)) / kSectorsPerSecond;

  auto job = std::make_unique<CdAudioJob>();
  for (int32_t n = 1; n <= audioTracks_.Count(); ++n) job->inputs.push_back(audioTracks_.Item(n)->Path());
  if (im.toImage) {
    job->outDir = fs::path(im.binPath).parent_path().string();
    if (job->outDir.empty()) job->outDir = ".";
    if (!TestMode) {
      im.binFd = ::open(im.binPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (im.binFd < 0) return refuse("Cannot write the image file " + im.binPath + ": " + std::strerror(errno));
    }
    // Each track goes into the .bin as soon as it and those before it are decoded.
    CdAudioJob* j = job.get();
    const int fd = im.binFd;
    const int64_t pause = im.pauseSectors;
    bool* failed = &im.binFailed;
    job->trackReady = [j, fd, pause, failed](size_t i) {
      bool ok = true;
      if (fd >= 0) {
        if (i > 0) ok = AppendSilence(fd, pause * kAudioSectorBytes);
        ok = ok && AppendPadded(fd, j->rawFiles[i], j->rawBytes[i]);
      }
      ::unlink(j->rawFiles[i].c_str());
      if (!ok) *failed = true;
      return ok;
    };
  } else {
    std::error_code ec;
    job->outDir = TempDir.empty() ? fs::temp_directory_path(ec).string() : TempDir;
  }
  im.job = std::move(job);
  im.jobDone = false;
  CdAudioJob* j = im.job.get();
  std::atomic<bool>* done = &im.jobDone;
  im.worker = std::thread([j, done] {
    RunCdAudioJob(*j);
    done->store(true);
  });
  phase_ = Phase::Decoding;
  Report("Converting audio tracks.", 0, 0);
  return 0;
}

int64_t DiscRecord::AudioCapacitySectors() {
  Impl& im = *impl_;
  if (im.toImage) return kSectors80Min;
  if (!im.drive) return 0;
  return static_cast<int64_t>(burn_disc_available_space(im.drive, nullptr) / kDataSectorBytes);
}

// Runs on the user-interface thread once every track is decoded.
void DiscRecord::AfterDecoding() {
  Impl& im = *impl_;
  im.worker.join();
  CdAudioJob& job = *im.job;
  std::vector<int64_t> bytes = job.rawBytes;
  auto cleanupRaw = [&] {
    for (const std::string& f : job.rawFiles) ::unlink(f.c_str());
  };
  if (job.status != 0 || im.binFailed) {
    cleanupRaw();
    if (im.binFd >= 0) ::close(im.binFd), im.binFd = -1;
    if (im.aborted || job.status == audio::kCancelled) {
    } else if (im.binFailed) {
      Report("Cannot write the image file " + im.binPath + ".", 0, 2);
    } else {
      const std::string file = job.inputs[job.failedTrack];
      Report(job.status == audio::kDiskFull ? "The disk is full: cannot convert " + file + "."
                                            : "Cannot convert " + file + " to CD audio.",
             static_cast<int32_t>(job.status), 2);
    }
    Finish(false);
    return;
  }
  int64_t total = 0;
  for (int64_t b : bytes) total += b;
  totalBytes_ = static_cast<double>(total);
  writtenBytes_ = im.toImage ? totalBytes_ : 0;
  const int64_t sectors = AudioSectors(bytes, TrackPause);
  totalTime_ = static_cast<double>(sectors) / kSectorsPerSecond;
  const int64_t capacity = AudioCapacitySectors();
  if (capacity > 0 && sectors > capacity) {
    cleanupRaw();
    if (im.binFd >= 0) ::close(im.binFd), im.binFd = -1;
    Report("The compilation does not fit on the disc.", 0, 2);
    Finish(false);
    return;
  }

  if (im.toImage) {
    bool ok = true;
    if (im.binFd >= 0) {
      ok = ::close(im.binFd) == 0;
      im.binFd = -1;
      const std::string cue = CueSheetText(fs::path(im.binPath).filename().string(), bytes, im.pauseSectors);
      const int fd = ::open(im.imagePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ok = ok && fd >= 0 && ::write(fd, cue.data(), cue.size()) == static_cast<ssize_t>(cue.size());
      if (fd >= 0) ok = ::close(fd) == 0 && ok;
    }
    currentTrack_ = static_cast<int32_t>(bytes.size());
    currentLba_ = static_cast<int32_t>(sectors - kFirstPregapSectors);
    currentTime_ = totalTime_;
    if (!ok) Report("Cannot write the image file " + im.imagePath + ".", 0, 2);
    Finish(ok);
    return;
  }

  // A writer: one audio track per file, read from the decoded files.
  const bool dao = WriteType == 1 || im.pauseSectors != kFirstPregapSectors;
  if (WriteType == 0 && dao) Report("Pauses other than 2 seconds are written disc-at-once.", 0, 0);
  im.disc = burn_disc_create();
  im.session = burn_session_create();
  burn_disc_add_session(im.disc, im.session, BURN_POS_END);
  for (size_t i = 0; i < bytes.size(); ++i) {
    burn::burn_source* file = burn_file_source_new(job.rawFiles[i].c_str(), nullptr);
    if (!file) {
      cleanupRaw();
      Report("Cannot read the converted audio.", 0, 2);
      Finish(false);
      return;
    }
    burn::burn_source* fifo = burn_fifo_source_new(file, static_cast<int>(kAudioSectorBytes),
                                             kFifoBytes / static_cast<int>(kAudioSectorBytes), 0);
    burn_source_free(file);
    im.fifos.push_back(fifo);
    burn_track* t = burn_track_create();
    im.tracks.push_back(t);
    burn_track_define_data(t, 0, 0, 1, BURN_AUDIO);
    burn_track_set_source(t, fifo);
    if (dao && i > 0) burn_track_set_pregap_size(t, static_cast<int>(im.pauseSectors), 0);
    burn_session_add_track(im.session, t, BURN_POS_END);
  }
  if (!StartWrite(true)) {
    cleanupRaw();
    Finish(false);
  }
}

// ----------------------------------------------------------------------- the write itself

bool DiscRecord::PrepareTarget(bool audio) {
  Impl& im = *impl_;
  im.toImage = device_ == kImageBurner;
  if (!im.toImage) {
    if (device_ < 0 || device_ >= static_cast<int32_t>(writers_.size()) ||
        !im.Grab(writers_[static_cast<size_t>(device_)].address)) {
      Report("The CD writer cannot be used.", 0, 2);
      return false;
    }
    burn_drive_re_assess(im.drive, 0);
    const burn_disc_status s = burn_disc_get_status(im.drive);
    if (s != BURN_DISC_BLANK && s != BURN_DISC_APPENDABLE) {
      Report("The disc in the drive cannot be written.", 0, 2);
      return false;
    }
    return true;
  }
  im.imagePath.clear();
  im.binPath.clear();
  std::string chosen = ImageFile;
  if (chosen.empty() && ImageFileRequest) chosen = ImageFileRequest(audio);
  if (chosen.empty()) {
    im.aborted = true;  // the user cancelled: no error
    return false;
  }
  if (audio) {
    im.imagePath = CuePathFor(chosen);
    fs::path bin(im.imagePath);
    bin.replace_extension(".bin");
    // The cue sheet quotes the name: keep quotes out of it.
    std::string binName = bin.filename().string();
    std::replace(binName.begin(), binName.end(), '"', '_');
    im.binPath = (bin.parent_path() / binName).string();
    im.imageExisted = fs::exists(im.imagePath) || fs::exists(im.binPath);
    return true;
  }
  if (TestMode) {
    // A simulation writes nothing: leave the file alone.
    if (!im.Grab("stdio:/dev/null")) {
      Report("Cannot simulate the image burn.", 0, 2);
      return false;
    }
    return true;
  }
  im.imagePath = chosen;
  std::error_code ec;
  im.imageExisted = fs::exists(chosen, ec);
  // The pseudo-drive writes over the file from its start: begin with an empty one.
  const int fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Report("Cannot write the image file " + chosen + ": " + std::strerror(errno), errno, 2);
    return false;
  }
  ::close(fd);
  if (!im.Grab("stdio:" + AbsolutePath(chosen))) {
    Report("Cannot write the image file " + chosen + ".", 0, 2);
    return false;
  }
  return true;
}

bool DiscRecord::StartWrite(bool audio) {
  Impl& im = *impl_;
  burn_drive* d = im.drive;
  im.opts = burn_write_opts_new(d);
  burn_write_opts_set_perform_opc(im.opts, 0);
  burn_write_opts_set_multi(im.opts, 0);
  const bool dao = WriteType == 1 || (audio && im.pauseSectors != kFirstPregapSectors);
  SetWriteMode(im.opts, dao, audio);
  burn_write_opts_set_simulate(im.opts, TestMode ? 1 : 0);
  burn_write_opts_set_underrun_proof(im.opts, UnderrunProtection ? 1 : 0);
  // An image file at full speed is written like any other file; held to a speed, it is forced
  // to the disk every 64 KB so that it keeps an even pace and a Stop takes at once (with long
  // gaps between syncs libburn sleeps for seconds and looks at the Stop only afterwards).
  if (im.toImage) burn_write_opts_set_stdio_fsync(im.opts, WriteSpeed > 0 ? 32 : -1);
  burn_drive_set_speed(d, 0, WriteSpeed > 0 ? static_cast<int>(std::ceil(WriteSpeed * kKBPerX)) : 0);

  char reasons[BURN_REASONS_LEN] = {0};
  if (burn_precheck_write(im.opts, im.disc, reasons, 1) <= 0) {
    std::string text = reasons;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    Report(text.empty() ? "The disc cannot be written with these settings." : text, 0, 2);
    return false;
  }
  DrainLibraryMessages();
  burn_disc_write(im.opts, im.disc);
  phase_ = Phase::Writing;
  return true;
}

int32_t DiscRecord::AbortBurn() {
  if (!Burning()) return 0;
  Impl& im = *impl_;
  im.aborted = true;
  if (im.job) im.job->stop = true;
  if (phase_ == Phase::Writing && im.drive) burn_drive_cancel(im.drive);
  return 0;
}

void DiscRecord::DeletePartialImage() {
  Impl& im = *impl_;
  if (!im.toImage) return;
  std::error_code ec;
  if (!im.imagePath.empty()) fs::remove(im.imagePath, ec);
  if (!im.binPath.empty()) fs::remove(im.binPath, ec);
}

void DiscRecord::Poll() {
  Impl& im = *impl_;
  // After a Stop or a refusal the libraries' complaints about the cancelled write are no
  // errors of their own.
  const bool quiet = im.aborted || phase_ == Phase::Finishing;
  for (const LibMessage& m : DrainLibraryMessages()) Report(m.text, m.code, m.error && !quiet ? 2 : 1);
  elapsed_ = Burning() ? std::chrono::duration<double>(std::chrono::steady_clock::now() - im.started).count() : elapsed_;
  switch (phase_) {
    case Phase::Idle:
      return;
    case Phase::Finishing:
      Finish(false);
      return;
    case Phase::Decoding: {
      const double done = static_cast<double>(im.job->bytesDone.load());
      if (im.toImage) {
        writtenBytes_ = std::min(done, totalBytes_ > 0 ? totalBytes_ : done);
        currentTime_ = writtenBytes_ / kAudioSectorBytes / kSectorsPerSecond;
      }
      if (im.jobDone) AfterDecoding();
      return;
    }
    case Phase::Writing:
      break;
  }
  burn_progress p{};
  const burn_drive_status state = burn_drive_get_status(im.drive, &p);
  if (state == BURN_DRIVE_IDLE) {
    const bool ok = burn_drive_wrote_well(im.drive) != 0 && !im.aborted;
    for (const LibMessage& m : DrainLibraryMessages()) Report(m.text, m.code, m.error && !quiet ? 2 : 1);
    if (ok) {
      writtenBytes_ = totalBytes_;
      currentTime_ = totalTime_;
    }
    Finish(ok);
    return;
  }
  if (state == BURN_DRIVE_WRITING || state == BURN_DRIVE_WRITING_PREGAP || state == BURN_DRIVE_WRITING_LEADIN) {
    im.sawWriting = true;
    writtenBytes_ = static_cast<double>(p.buffered_bytes);
    currentLba_ = p.start_sector + p.sector;
    currentTrack_ = p.track + 1;
    currentTime_ = std::floor(writtenBytes_ / im.sectorBytes) / kSectorsPerSecond;
    const size_t fifoIndex = std::min(im.fifos.size() - 1, static_cast<size_t>(std::max(0, p.track)));
    if (!im.fifos.empty()) {
      int size = 0, freeBytes = 0;
      char* text = nullptr;
      burn_fifo_inquire_status(im.fifos[fifoIndex], &size, &freeBytes, &text);
      fifoSize_ = size;
      fifoFill_ = std::max(0, size - freeBytes);
    }
  }
  if ((state == BURN_DRIVE_WRITING_LEADOUT || state == BURN_DRIVE_CLOSING_SESSION ||
       state == BURN_DRIVE_CLOSING_TRACK) &&
      !im.closingReported && state != BURN_DRIVE_CLOSING_TRACK) {
    im.closingReported = true;
    Report(kClosingText, 0, 0);
  }
}

void DiscRecord::Finish(bool success) {
  Impl& im = *impl_;
  if (im.worker.joinable()) {
    if (im.job) im.job->stop = true;
    im.worker.join();
  }
  if (im.job) {
    for (const std::string& f : im.job->rawFiles) ::unlink(f.c_str());
    im.job.reset();
  }
  if (im.binFd >= 0) ::close(im.binFd), im.binFd = -1;
  im.FreeBurn();
  const bool wasImage = im.toImage;
  if (wasImage) {
    im.ReleaseDrive(false);
    // A cut-off image is worth nothing; a simulated one holds nothing.
    if (!success && !TestMode) DeletePartialImage();
  }
  phase_ = Phase::Idle;
  lastSucceeded_ = success;
  if (success)
    Report(TestMode ? "Simulation complete." : "Burn complete.", 0, 0);
  else if (im.aborted)
    Report("Burn aborted.", 0, 0);
  else if (!errorReported_)
    Report("The burn failed.", 0, 2);
  if (BurnFinished) BurnFinished();
  if (!wasImage) {
    // The disc changed: look again with a fresh grab.
    im.ReleaseDrive(false);
  }
  if (DiscStatusChanged) DiscStatusChanged();
}

}  // namespace disc
