// Burning: a data CD through libisofs and libburn, an audio CD decoded by the engine and
// written by libburn, and the image burner's .iso and .bin/.cue files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio/Status.h"
#include "platform/disc/ChunkedSource.h"
#include "platform/disc/DiscRecordImpl.h"
#include "platform/disc/WatchedFile.h"

using namespace burn;

namespace disc {

namespace fs = std::filesystem;

namespace {

// The write buffer between the data's maker and libburn's writer: libisofs's own for a data
// CD, a libburn fifo for each audio track.
constexpr int kFifoBytes = 16 * 1024 * 1024;

// A data CD's image goes from libisofs's buffer to libburn in pieces of this size: small
// enough to stay in the processor's cache between the two copies, large enough that the
// threads hand over rarely.
constexpr size_t kImagePieceBytes = 256 * 1024;

// libburn's "A drive operation is still going on (want to write)".
constexpr int kStillBusyCode = 0x00020102;

// The size and fill of libisofs's buffer of a data CD's image; its state (1 while libisofs is
// still writing into it), 0 when unknown.
int ImageBuffer(burn::burn_source* image, size_t* size, size_t* fill) {
  size_t freeBytes = 0;
  *size = *fill = 0;
  const int state = iso_ring_buffer_get_status(reinterpret_cast<::burn_source*>(image), size, &freeBytes);
  if (state <= 0) return 0;
  *fill = *size - std::min(*size, freeBytes);
  return state;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  const fs::path p = fs::absolute(path, ec);
  return ec ? path : p.lexically_normal().string();
}

// The names already in a libisofs folder (those of an earlier session on an open disc).
std::set<std::string> NamesIn(IsoDir* dir) {
  std::set<std::string> names;
  IsoDirIter* it = nullptr;
  if (iso_dir_get_children(dir, &it) < 0) return names;
  IsoNode* node = nullptr;
  while (iso_dir_iter_next(it, &node) == 1) names.insert(iso_node_get_name(node));
  iso_dir_iter_free(it);
  return names;
}

// Adds the entries of one of our folders to a libisofs folder; a name that is taken (twice in
// the compilation, or already on an open disc) is given a number.
int AddToIso(IsoImage* image, IsoDir* dir, const DataCDEntry& folder, const std::shared_ptr<ReadWatch>& watch,
             std::string* error) {
  std::set<std::string> taken = NamesIn(dir);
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
      if (const int rr = AddToIso(image, sub, e, watch, error); rr < 0) return rr;
    } else {
      const std::string path = AbsolutePath(e.Path());
      const int r = AddWatchedFile(image, dir, name, path, watch);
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

std::string SaveFailure(audio::Status status) {
  switch (status) {
    case audio::kFileNotFound: return "the folder does not exist.";
    case audio::kIsFolder: return "the name is that of a folder.";
    case audio::kWriteProtected: return "the file is write-protected.";
    case audio::kDiskFull: return "the disk is full.";
    default: return "the folder cannot be written.";
  }
}

// Seconds as the burn's messages give them.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// An earlier session on an open disc, read block by block through the drive.
int SessionOpen(IsoDataSource*) { return 1; }
int SessionClose(IsoDataSource*) { return 1; }
int SessionReadBlock(IsoDataSource* src, uint32_t lba, uint8_t* buffer) {
  auto* d = static_cast<burn_drive*>(src->data);
  off_t count = 0;
  const int r = burn_read_data(d, static_cast<off_t>(lba) * kDataSectorBytes, reinterpret_cast<char*>(buffer),
                               static_cast<off_t>(kDataSectorBytes), &count, 2);
  return r > 0 && count == kDataSectorBytes ? 1 : static_cast<int>(ISO_DATA_SOURCE_MISHAP);
}
void SessionFree(IsoDataSource*) {}

// A decoded track may come out a little shorter than the length counted at adding (the
// conversion to 44.1 kHz rounds, a decoder may leave out a last part frame). Three frames of
// the file's own coding (1,152 samples each, at its rate) are allowed; less sound than that is
// a file that gives less than it did.
int64_t ShortfallAllowed(int sampleRate) {
  return (3 * 1152 * int64_t{44100} + sampleRate - 1) / std::max(1, sampleRate);
}

}  // namespace

// A new burn's state: nothing written, nothing reported yet.
void DiscRecord::BeginBurn(bool audio) {
  Impl& im = *impl_;
  im.FreeBurn();
  im.aborted = false;
  im.closingReported = false;
  im.binFailed = false;
  im.binError = 0;
  im.sectorBytes = audio ? kAudioSectorBytes : kDataSectorBytes;
  totalBytes_ = writtenBytes_ = 0;
  currentLba_ = currentTrack_ = 0;
  elapsed_ = currentTime_ = totalTime_ = 0;
  fifoFill_ = fifoSize_ = 0;
  lastSucceeded_ = false;
  lastImage_.clear();
  im.unreadableFile.clear();
  im.readWatch.reset();
  im.diskFull = false;
  im.heldErrors.clear();
  errorReported_ = false;
  im.started = std::chrono::steady_clock::now();
}

// ------------------------------------------------------------------------------- data CD

int32_t DiscRecord::BurnDataCD() {
  if (!initialized_ || Burning()) return -1;
  Impl& im = *impl_;
  BeginBurn(false);

  auto refuse = [&](const std::string& text) {
    if (!text.empty()) Report(text, 0, 2);
    im.FreeBurn();
    if (im.toImage) im.ReleaseDrive(false);
    phase_ = Phase::Finishing;
    return -1;
  };

  if (dataRoot_->Count() == 0) return refuse("There is nothing to write.");
  im.toImage = device_ == kImageBurner;
  if (!im.toImage && !PrepareDrive()) return refuse("");

  // The file system, built from our tree only now; on an open disc it holds the earlier
  // session's files too, or a reader of the new session would no longer see them.
  if (iso_image_new("SONVIA", &im.image) < 0) return refuse("Cannot create the CD's file system.");
  const bool appending = !im.toImage && burn_disc_get_status(im.drive) == BURN_DISC_APPENDABLE;
  uint32_t msBlock = 0;
  std::string error;
  if (appending) {
    int lba = 0, nwa = 0;
    burn_write_opts* probe = burn_write_opts_new(im.drive);
    const int valid = burn_disc_track_lba_nwa(im.drive, probe, 0, &lba, &nwa);
    burn_write_opts_free(probe);
    if (valid <= 0 || nwa < 0) return refuse("The open disc in the drive gives no place for a new session.");
    msBlock = static_cast<uint32_t>(nwa);
    if (!ImportSession(&error)) return refuse(error);
  }
  iso_image_set_volume_id(im.image, "MP3 CD");
  iso_tree_set_follow_symlinks(im.image, 1);
  im.readWatch = std::make_shared<ReadWatch>();
  im.readWatch->onRead = DataFileRead;
  if (AddToIso(im.image, iso_image_get_root(im.image), *dataRoot_, im.readWatch, &error) < 0) return refuse(error);

  const auto writeOptions = [&](bool sizeOnly) {
    IsoWriteOpts* wo = nullptr;
    if (iso_write_opts_new(&wo, 2) < 0) return wo;
    iso_write_opts_set_rockridge(wo, 1);
    iso_write_opts_set_joliet(wo, 1);
    iso_write_opts_set_joliet_long_names(wo, 1);
    iso_write_opts_set_allow_longer_paths(wo, 1);
    iso_write_opts_set_output_charset(wo, "UTF-8");
    iso_write_opts_set_fifo_size(wo, kFifoBytes / kDataSectorBytes);
    // On an open disc the new session starts at the next writeable address and refers to the
    // earlier session's files where they are.
    iso_write_opts_set_appendable(wo, appending ? 1 : 0);
    iso_write_opts_set_ms_block(wo, msBlock);
    iso_write_opts_set_will_cancel(wo, sizeOnly ? 1 : 0);
    return wo;
  };
  const auto makeSource = [&](bool sizeOnly) -> burn::burn_source* {
    IsoWriteOpts* wo = writeOptions(sizeOnly);
    if (!wo) return nullptr;
    ::burn_source* isoSrc = nullptr;
    const int made = iso_image_create_burn_source(im.image, wo, &isoSrc);
    iso_write_opts_free(wo);
    return made < 0 ? nullptr : reinterpret_cast<burn::burn_source*>(isoSrc);
  };

  // Whether it fits, before anything is asked or written.
  burn::burn_source* sizing = makeSource(true);
  if (!sizing) return refuse("Cannot create the CD's file system.");
  const off_t imageBytes = sizing->get_size(sizing);
  if (sizing->cancel) sizing->cancel(sizing);
  burn_source_free(sizing);
  const double available = im.toImage ? static_cast<double>(kSectors80Min * kDataSectorBytes)
                                      : static_cast<double>(burn_disc_available_space(im.drive, nullptr));
  if (available > 0 && static_cast<double>(imageBytes) > available)
    return refuse("The compilation does not fit on the disc.");
  if (im.toImage && !PrepareImage(false)) return refuse("");

  // libisofs writes the image on its own thread into its own buffer, from which the track
  // reads in large pieces. No libburn fifo on top: it would only copy the image once more, and
  // its two threads look at each other only every 50 ms, so that an image file (written far
  // faster than any disc) came out at no more than one buffer's size per 50 ms.
  im.isoSource = makeSource(false);
  if (!im.isoSource) return refuse("Cannot create the CD's file system.");
  burn::burn_source* isoSource = im.isoSource;
  burn::burn_source* track = NewChunkedSource(isoSource, kImagePieceBytes, [isoSource] {
    size_t size = 0, fill = 0;
    // While libisofs is still writing, what it has written; after that, all there is to read.
    return ImageBuffer(isoSource, &size, &fill) == 1 ? fill : SIZE_MAX;
  });
  if (!track) return refuse("Cannot create the write buffer.");

  im.disc = burn_disc_create();
  im.session = burn_session_create();
  burn_disc_add_session(im.disc, im.session, BURN_POS_END);
  burn_track* t = burn_track_create();
  im.tracks.push_back(t);
  burn_track_define_data(t, 0, 0, 1, BURN_MODE1);
  const burn_source_status set = burn_track_set_source(t, track);
  burn_source_free(track);  // the track's now
  if (set != BURN_SOURCE_OK) return refuse("Cannot create the CD's track.");
  burn_session_add_track(im.session, t, BURN_POS_END);

  totalBytes_ = static_cast<double>(imageBytes);
  totalTime_ = std::ceil(static_cast<double>(imageBytes) / kDataSectorBytes) / kSectorsPerSecond;
  return StartWrite(false) ? 0 : refuse("");
}

bool DiscRecord::ImportSession(std::string* error) {
  Impl& im = *impl_;
  int start = 0;
  if (burn_disc_get_msc1(im.drive, &start) <= 0) {
    // A disc file (a pseudo-drive) holds its earlier session from its first block.
    if (burn_drive_get_drive_role(im.drive) == 1) {
      *error = "The open disc in the drive does not say where its last session starts.";
      return false;
    }
    start = 0;
  }
  // libisofs frees the source itself when the last reference goes.
  auto* src = static_cast<IsoDataSource*>(std::calloc(1, sizeof(IsoDataSource)));
  if (!src) {
    *error = "Cannot read the open disc in the drive.";
    return false;
  }
  src->refcount = 1;
  src->open = SessionOpen;
  src->close = SessionClose;
  src->read_block = SessionReadBlock;
  src->free_data = SessionFree;
  src->data = im.drive;
  IsoReadOpts* ro = nullptr;
  int r = iso_read_opts_new(&ro, 0);
  if (r >= 0) {
    iso_read_opts_set_start_block(ro, static_cast<uint32_t>(start));
    r = iso_image_import(im.image, src, ro, nullptr);
    iso_read_opts_free(ro);
  }
  iso_data_source_unref(src);
  if (r < 0) {
    *error = "The disc in the drive is open, but its earlier session cannot be read: a new session would hide "
             "the files already on it. Use an empty disc.";
    return false;
  }
  return true;
}

// ------------------------------------------------------------------------------ audio CD

int32_t DiscRecord::BurnAudioCD() {
  if (!initialized_ || Burning()) return -1;
  Impl& im = *impl_;
  BeginBurn(true);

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
  im.toImage = device_ == kImageBurner;
  if (!im.toImage && !PrepareDrive()) return refuse("");
  const int64_t capacity = AudioCapacitySectors();
  if (capacity > 0 && AudioSectors(estimate, TrackPause) > capacity + capacity / 100)
    return refuse("The compilation does not fit on the disc.");
  if (im.toImage && !PrepareImage(true)) return refuse("");
  int64_t estimatedBytes = 0;
  for (int64_t b : estimate) estimatedBytes += b;
  totalBytes_ = static_cast<double>(estimatedBytes);
  totalTime_ = static_cast<double>(AudioSectors(estimate, TrackPause)) / kSectorsPerSecond;

  auto job = std::make_unique<CdAudioJob>();
  for (int32_t n = 1; n <= audioTracks_.Count(); ++n) job->inputs.push_back(audioTracks_.Item(n)->Path());
  std::error_code ec;
  const std::string tempDir = TempDir.empty() ? fs::temp_directory_path(ec).string() : TempDir;
  if (im.toImage) {
    // Decoded beside the image, which it is copied into; a test burn decodes and writes nothing.
    job->outDir = im.binTarget ? fs::path(im.binTarget->TempPath()).parent_path().string() : tempDir;
    if (job->outDir.empty()) job->outDir = ".";
    if (im.binTarget) {
      im.binFd = ::open(im.binTarget->TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (im.binFd < 0) return refuse("Cannot write the image file " + im.binPath + ": " + std::strerror(errno));
    }
    // Each track goes into the .bin as soon as it and those before it are decoded.
    CdAudioJob* j = job.get();
    const int fd = im.binFd;
    const int64_t pause = im.pauseSectors;
    bool* failed = &im.binFailed;
    int* error = &im.binError;
    job->trackReady = [j, fd, pause, failed, error](size_t i) {
      bool ok = true;
      if (fd >= 0) {
        if (i > 0) ok = AppendSilence(fd, pause * kAudioSectorBytes);
        ok = ok && AppendPadded(fd, j->rawFiles[i], j->rawBytes[i]);
      }
      if (!ok) *failed = true, *error = errno;
      ::unlink(j->rawFiles[i].c_str());
      return ok;
    };
  } else {
    job->outDir = tempDir;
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
    if (im.aborted) {
      // Stopped by the user: Finish says so.
    } else if (im.binFailed) {
      Report("Cannot write the image file " + im.binPath + (IsDiskFull(im.binError) ? ": the disk is full." : "."),
             0, 2);
    } else if (job.status == audio::kDiskFull && im.toImage) {
      // The tracks are converted beside the image.
      Report("Cannot write the image file " + im.imagePath + ": " + SaveFailure(audio::kDiskFull), audio::kDiskFull, 2);
    } else if (job.status != audio::kCancelled) {
      const std::string file = job.inputs[job.failedTrack];
      Report(job.status == audio::kDiskFull ? "The disk is full: cannot convert " + file + "."
                                            : "Cannot convert " + file + " to CD audio.",
             static_cast<int32_t>(job.status), 2);
    }
    Finish(false);
    return;
  }
  // A file that gives less sound than when it was added (cut short since, or damaged) is
  // not burnt as a short track without a word: the burn fails and names it, and the track
  // takes the length found, so that a new burn writes it knowingly. A length that was only the
  // decoder's estimate says nothing of the sort while the file is the one that was added: the
  // track then takes the length found and the burn goes on.
  std::string shortFile;
  for (size_t i = 0; i < bytes.size(); ++i) {
    AudioTrack* track = audioTracks_.Item(static_cast<int32_t>(i) + 1);
    if (!track || track->Path() != job.inputs[i]) continue;
    const int64_t expected = std::llround(track->Duration() * 44100);
    const int64_t got = bytes[i] / 4;
    const double found = static_cast<double>(got) / 44100;
    const bool estimated = !track->DurationExact() && track->Stamp() == StampOf(job.inputs[i]);
    if (estimated) track->SetDuration(found);
    if (estimated || got + ShortfallAllowed(track->SampleRate()) >= expected) continue;
    if (shortFile.empty())
      shortFile = "The file " + job.inputs[i] + " gives " + Seconds(found) + " seconds of sound, not the " +
                  Seconds(track->Duration()) +
                  " seconds it had when it was added: it is damaged or has changed. Nothing was written; the "
                  "track now shows the length found.";
    track->SetDuration(found);
    track->SetStamp(StampOf(job.inputs[i]));
  }
  if (!shortFile.empty()) {
    cleanupRaw();
    if (im.binFd >= 0) ::close(im.binFd), im.binFd = -1;
    Report(shortFile, 0, 2);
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
      const int fd = im.imageTarget ? ::open(im.imageTarget->TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) : -1;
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

bool DiscRecord::PrepareDrive() {
  Impl& im = *impl_;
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

bool DiscRecord::PrepareImage(bool audio) {
  Impl& im = *impl_;
  im.imagePath.clear();
  im.binPath.clear();
  im.imageTarget.reset();
  im.binTarget.reset();
  if (TestMode) {
    // A simulation writes nothing: no file to ask for, and any file stays alone.
    if (audio || im.Grab("stdio:/dev/null")) return true;
    Report("Cannot simulate the image burn.", 0, 2);
    return false;
  }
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
  } else {
    im.imagePath = chosen;
  }
  const auto prepare = [&](const std::string& path, std::unique_ptr<audio::SaveTarget>& target) {
    target = std::make_unique<audio::SaveTarget>();
    const audio::Status status = target->Prepare(path);
    if (status == audio::kOk) return true;
    target.reset();
    Report("Cannot write the image file " + path + ": " + SaveFailure(status), status, 2);
    return false;
  };
  if (!prepare(im.imagePath, im.imageTarget)) return false;
  if (audio) return prepare(im.binPath, im.binTarget);
  // The pseudo-drive writes the new, empty temporary file from its start.
  if (!im.Grab("stdio:" + AbsolutePath(im.imageTarget->TempPath()))) {
    Report("Cannot write the image file " + im.imagePath + ".", 0, 2);
    return false;
  }
  return true;
}

bool DiscRecord::CommitImage() {
  Impl& im = *impl_;
  for (std::unique_ptr<audio::SaveTarget>* target : {&im.binTarget, &im.imageTarget}) {
    if (!*target) continue;
    const audio::Status status = (*target)->Commit();
    if (status != audio::kOk) {
      Report("Cannot write the image file " + (target == &im.binTarget ? im.binPath : im.imagePath) + ": " +
                 SaveFailure(status),
             status, 2);
      return false;
    }
  }
  lastImage_ = im.imagePath;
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
  // What the libraries said while the burn was set up is of no interest, except a file that
  // libisofs, already reading ahead, could not read.
  for (const LibMessage& m : DrainLibraryMessages())
    if (m.unreadableFile && im.unreadableFile.empty()) im.unreadableFile = m.text;
  // The worker thread of a burn that failed or was stopped lingers for half a second after
  // its drive reports idle, and libburn refuses a new burn on that drive until it has gone:
  // a burn started at once after another (the next pseudo-drive takes the same place in
  // libburn) waits for it. What else the libraries say meanwhile is kept for Poll.
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    burn_disc_write(im.opts, im.disc);
    std::string refusal;
    for (LibMessage& m : DrainLibraryMessages()) {
      if (m.code == kStillBusyCode)
        refusal = m.text;
      else
        im.pendingMessages.push_back(std::move(m));
    }
    if (refusal.empty()) break;
    // Refused, nothing started: the drive stays idle, which must not pass for success.
    if (std::chrono::steady_clock::now() > patience) {
      Report(refusal, kStillBusyCode, 2);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  phase_ = Phase::Writing;
  if (!im.unreadableFile.empty()) burn_drive_cancel(d);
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
  // The temporary files go; a file that was there before stays as it was.
  Impl& im = *impl_;
  im.imageTarget.reset();
  im.binTarget.reset();
}

void DiscRecord::TakeMessages() {
  Impl& im = *impl_;
  std::vector<LibMessage> messages = std::move(im.pendingMessages);
  im.pendingMessages.clear();
  for (LibMessage& m : DrainLibraryMessages()) messages.push_back(std::move(m));
  if (im.readWatch && phase_ == Phase::Writing && im.unreadableFile.empty()) {
    // A file of the image that gave less than its size or changed while it was read: the
    // image holds zeros or a mixture in its place.
    im.unreadableFile = im.readWatch->Failed();
    if (!im.unreadableFile.empty() && im.drive) burn_drive_cancel(im.drive);
  }
  for (const LibMessage& m : messages) {
    if (m.error && !m.unreadableFile && im.toImage && phase_ == Phase::Writing) {
      // Said when the burn ends, when it is known whether the image lacked room.
      if (IsDiskFull(m.osErrno)) im.diskFull = true;
      im.heldErrors.push_back(m);
      continue;
    }
    if (m.unreadableFile && phase_ == Phase::Writing && im.unreadableFile.empty()) {
      // libisofs writes zeros in place of what it cannot read and carries on: stop the burn,
      // which fails (Finish says why).
      im.unreadableFile = m.text;
      if (im.drive) burn_drive_cancel(im.drive);
      continue;
    }
    // After a Stop, a refusal or an unreadable file the libraries' complaints about the
    // cancelled write are no errors of their own.
    const bool quiet = im.aborted || phase_ == Phase::Finishing || !im.unreadableFile.empty() || im.diskFull;
    Report(m.text, m.code, m.error && !quiet && !m.unreadableFile ? 2 : 1);
  }
}

void DiscRecord::Poll() {
  Impl& im = *impl_;
  TakeMessages();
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
    // What libisofs said about the files came before the last of its data.
    TakeMessages();
    const bool ok = burn_drive_wrote_well(im.drive) != 0 && !im.aborted && im.unreadableFile.empty();
    if (ok) {
      writtenBytes_ = totalBytes_;
      currentTime_ = totalTime_;
    }
    Finish(ok);
    return;
  }
  if (state == BURN_DRIVE_WRITING || state == BURN_DRIVE_WRITING_PREGAP || state == BURN_DRIVE_WRITING_LEADIN) {
    writtenBytes_ = static_cast<double>(p.buffered_bytes);
    currentLba_ = p.start_sector + p.sector;
    currentTrack_ = p.track + 1;
    currentTime_ = std::floor(writtenBytes_ / im.sectorBytes) / kSectorsPerSecond;
    if (im.isoSource) {
      size_t size = 0, fill = 0;
      if (ImageBuffer(im.isoSource, &size, &fill) > 0) {
        fifoSize_ = static_cast<int32_t>(size);
        fifoFill_ = static_cast<int32_t>(fill);
      }
    } else if (!im.fifos.empty()) {
      const size_t fifoIndex = std::min(im.fifos.size() - 1, static_cast<size_t>(std::max(0, p.track)));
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
  // An image that lacked room is said to be so in the words a save uses, in place of the
  // library's words about the write that failed.
  const std::vector<LibMessage> held = std::move(im.heldErrors);
  im.heldErrors.clear();
  if (im.diskFull)
    Report("Cannot write the image file " + im.imagePath + ": " + SaveFailure(audio::kDiskFull), audio::kDiskFull, 2);
  else
    for (const LibMessage& m : held) Report(m.text, m.code, im.aborted || !im.unreadableFile.empty() ? 1 : 2);
  if (!im.unreadableFile.empty() && !im.aborted)
    Report("The file " + im.unreadableFile +
               " could not be read whole during the burn: it was removed or changed. The burn was stopped" +
               (im.toImage ? std::string("; no image was made.") : std::string(".")),
           0, 2);
  const bool wasImage = im.toImage;
  if (wasImage) {
    im.ReleaseDrive(false);
    // Only a complete image takes the place of the file; a cut-off one is worth nothing.
    if (success && !TestMode) success = CommitImage();
    if (!success) DeletePartialImage();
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
