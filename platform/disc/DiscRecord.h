#pragma once
// The CD-recording control on libburn and libisofs: the writers, the disc in the selected
// writer, the two kinds of compilation (an audio track list and a data-CD folder tree),
// burning, and what a running burn reports.
//
// Threads: every member is called on one thread, the user-interface thread, and every event
// is raised on it from inside a member call. A burn runs on libburn's own threads (and, for an
// audio CD, on our decoding threads); nothing of it calls back: the caller's timer calls Poll()
// (every 100 ms or so), which reads libburn's state and message queue and raises
// StatusMessage, BurnFinished and DiscStatusChanged.
//
// Results: 0 for success; a negative value when the call could not be done (the caller skips
// the step, as everywhere else in the platform layer).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/disc/FileStamp.h"

namespace disc {

struct WriterInfo {
  std::string address;  // libburn drive address
  std::string name;     // vendor and product
};

// Disc status codes of DiscStatus().
constexpr int32_t kNoDisc = 0;
constexpr int32_t kDiscEmpty = 1;
constexpr int32_t kDiscOpen = 2;
constexpr int32_t kDiscNotWriteable = 3;
constexpr int32_t kDiscUnknown = -1;  // the drive is busy or not ready: keep what was shown

// The writer index of the image burner (files instead of a disc).
constexpr int32_t kImageBurner = -1;

// CD sizes: 75 sectors a second; a data sector holds 2048 bytes, an audio sector 2352.
constexpr int64_t kSectorsPerSecond = 75;
constexpr int64_t kDataSectorBytes = 2048;
constexpr int64_t kAudioSectorBytes = 2352;
constexpr int64_t kSectors74Min = 333000;
constexpr int64_t kSectors80Min = 360000;
constexpr int64_t kFirstPregapSectors = 150;  // the 2 s before track 1 on every CD

// One file of an audio compilation.
class AudioTrack {
 public:
  AudioTrack(std::string path, double duration, int sampleRate = 44100, bool exact = true);
  // Seconds of sound the file gives: the file's own count of its samples, or of its MPEG
  // frames, where it has one (DurationExact), else the decoder's estimate from the file's size
  // and bit rate. A burn sets what it found when the file decoded to another length.
  double Duration() const { return duration_; }
  bool DurationExact() const { return exact_; }
  void SetDuration(double seconds) {
    duration_ = seconds;
    exact_ = true;
  }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& Path() const { return path_; }
  int SampleRate() const { return sampleRate_; }  // of the file
  // The file as it was when the track was added (or last found by a burn).
  const FileStamp& Stamp() const { return stamp_; }
  void SetStamp(const FileStamp& stamp) { stamp_ = stamp; }

 private:
  std::string path_;
  std::string title_;
  double duration_ = 0;
  int sampleRate_ = 44100;
  bool exact_ = true;
  FileStamp stamp_;
};

// The audio compilation: one track per file, in order. Positions are 1-based except in
// MoveTrack.
class AudioTrackList {
 public:
  // Appends a file that the engine's decoders open (any format the editor opens); its Title
  // is "(" + file name + ")". A file that cannot be decoded is not added: the engine's status.
  int32_t AddTrack(const std::string& path);
  int32_t RemoveTrack(int32_t n);
  int32_t Count() const { return static_cast<int32_t>(tracks_.size()); }
  AudioTrack* Item(int32_t n);  // nullptr outside 1..Count
  const AudioTrack* Item(int32_t n) const;
  // Moves the track at 0-based position `from` to 0-based position `to`.
  int32_t MoveTrack(int32_t from, int32_t to);
  double TotalDuration() const;
  void Clear() { tracks_.clear(); }

 private:
  std::vector<std::unique_ptr<AudioTrack>> tracks_;
};

// A file or folder of the data-CD tree. The tree is our own; the disc's file system is built
// from it only when the burn starts. A folder keeps its entries sorted by DataNameLess, the
// order the burner's list shows them in; names need not be unique (the burn renames
// duplicates "name (2).mp3" and so on). Entries stay at their address until removed.
class DataCDEntry {
 public:
  DataCDEntry(std::string name, std::string path, bool folder, DataCDEntry* parent);
  ~DataCDEntry();

  int32_t Count() const { return static_cast<int32_t>(children_.size()); }
  DataCDEntry* Item(int32_t n);  // 1-based; nullptr outside 1..Count
  const DataCDEntry* Item(int32_t n) const;
  int32_t EntryType() const { return folder_ ? 1 : 0; }  // 1 = folder
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);  // empty names are refused
  // Bytes: a file's size, a folder's the sum of everything below it.
  double Size() const;
  // Adds a file, or a folder with everything below it, to this folder; a negative value when
  // the path does not exist or cannot be read, or this entry is a file.
  int32_t AddFile(const std::string& path);
  int32_t Remove(int32_t n);  // 1-based
  void Clear() { children_.clear(); }

  const std::string& Path() const { return path_; }  // the file on disk; "" for folders we made
  DataCDEntry* Parent() const { return parent_; }

 private:
  void Resort();

  std::string name_;
  std::string path_;
  bool folder_ = false;
  int64_t size_ = 0;
  DataCDEntry* parent_ = nullptr;
  std::vector<std::unique_ptr<DataCDEntry>> children_;
};

// The order of the entries of a folder: case-insensitive (ASCII) first, then byte order.
bool DataNameLess(const std::string& a, const std::string& b);

class DiscRecord {
 public:
  DiscRecord();
  // Cancels a running burn and waits until the drive is idle before it lets the library go.
  ~DiscRecord();
  DiscRecord(const DiscRecord&) = delete;
  DiscRecord& operator=(const DiscRecord&) = delete;

  // --- Set-up -----------------------------------------------------------------------------
  // Stored values without effect on Linux; kept for the callers that set them.
  int Transport = 1;
  int DefaultTransport() const { return 1; }
  bool AuxiliaryFlag = false;

  // Starts libburn (messages queued, nothing printed, no signal handlers). 0 on success.
  int Initialize();

  // Looks for drives and raises DeviceFound once for each that writes CD-R or CD-RW.
  // Synchronous; returns the number of writers found, or -1 when the library is not ready.
  // A CD drive that is present but cannot be opened (no permission) is reported through
  // StatusMessage (kind 2) instead of being left out silently.
  int ScanDevices(bool writersOnly);

  const std::vector<WriterInfo>& Writers() const { return writers_; }
  // A writer the scan cannot find, such as a libburn pseudo-drive "stdio:/path/file".
  // Returns its index for SetDevice.
  int32_t AddWriter(const std::string& address, const std::string& name);

  // --- The selected writer ----------------------------------------------------------------
  int32_t Device() const { return device_; }
  // 0-based index into Writers(); kImageBurner (-1) for image files. Releases the drive held
  // before; the new one is grabbed on first use (never loading the tray). Refused while a
  // burn runs.
  int32_t SetDevice(int32_t index);

  // Raise WriteSpeedFound / ReadSpeedFound once per speed (text "16x"), fastest last.
  int32_t ListWriteSpeeds();
  int32_t ListReadSpeeds();

  // kNoDisc, kDiscEmpty, kDiscOpen, kDiscNotWriteable, or kDiscUnknown. Asks the drive again
  // each time. The image burner reports an empty 80-minute disc.
  int32_t DiscStatus();
  double DiscCapacity();   // bytes
  double DiscAvailable();  // bytes that can still be written
  double DiscTime();       // seconds of the capacity (sectors / 75)

  // Opens the tray (releasing the drive; it is grabbed again, without loading, on next use)
  // and raises DiscStatusChanged.
  int32_t Eject(bool eject);

  // name: vendor and product; firmware: revision; bufferKB: the drive's buffer; date: the
  // firmware date ("" when unknown); serial: the drive's serial number.
  int32_t GetDeviceInfo(std::string& name, std::string& firmware, int32_t& bufferKB, std::string& date,
                        std::string& serial);
  // i: 0 CD-R, 1 CD-RW, 2 DVD-RAM, 3 DVD-ROM (read only), 4 DVD-R, 5 buffer-underrun
  // protection (write only). 2 = supported, 0 = not.
  int32_t ReadCapability(int32_t i);
  int32_t WriteCapability(int32_t i);

  // --- Write settings, read at the start of a burn ----------------------------------------
  bool TestMode = false;            // simulate: the laser stays off, an image file stays empty
  bool UnderrunProtection = true;
  int32_t WriteSpeed = 0;           // "x" (176.4 kB/s); 0 = the fastest
  double TrackPause = 2.0;          // seconds of silence between audio tracks
  int32_t WriteType = 0;            // 0 TAO, 1 DAO

  // --- Compilations -----------------------------------------------------------------------
  AudioTrackList& AudioTracks() { return audioTracks_; }
  DataCDEntry* DataRoot() { return dataRoot_.get(); }

  // Sectors an audio compilation takes on the disc: the 2 s before track 1, every track
  // rounded up to whole sectors, and the pause before each of tracks 2..n. `trackBytes` are
  // the bytes of 44.1 kHz 16-bit stereo of each track.
  static int64_t AudioSectors(const std::vector<int64_t>& trackBytes, double pauseSeconds);

  // --- Burning ----------------------------------------------------------------------------
  // The image burner's target: the .iso of a data CD, or the .cue of an audio CD (its .bin
  // beside it, same name). When empty at the start of an image burn, ImageFileRequest is
  // raised to ask for it once the compilation is known to fit; an empty answer cancels the
  // burn. A test burn (TestMode) writes no image and asks for none. An existing image is
  // replaced only by a complete new one: the burn writes beside it and renames.
  std::string ImageFile;
  // The image the last burn wrote (the .iso, or the .cue); "" when it wrote none.
  const std::string& LastImage() const { return lastImage_; }
  // Folder for the decoded audio of a burn to a writer; "" = the system's temporary folder.
  std::string TempDir;

  // Both return at once; the burn runs in the background until Poll raises BurnFinished
  // (also after a refusal, which is reported through StatusMessage kind 2 first).
  // A burn fails, naming the file, when a file cannot be read whole while it runs (removed,
  // truncated or changed), or when an audio file gives less sound than the track's Duration;
  // the track then takes the length found. On an open (appendable) disc the new session holds
  // the earlier session's files besides the new ones; a disc whose earlier session cannot be
  // read is refused.
  int32_t BurnDataCD();
  int32_t BurnAudioCD();
  // Stops the burn; BurnFinished follows within a second. A partial image is deleted; a file
  // it was to replace stays as it was.
  int32_t AbortBurn();
  bool Burning() const { return phase_ != Phase::Idle; }
  // Whether the last burn wrote everything (false after an abort, an error or a refusal).
  bool LastBurnSucceeded() const { return lastSucceeded_; }

  // Progress of the running burn; the values stay at their last state after it ends.
  double TotalBytes() const { return totalBytes_; }
  double WrittenBytes() const { return writtenBytes_; }
  int32_t CurrentLBA() const { return currentLba_; }
  int32_t CurrentTrack() const { return currentTrack_; }
  double ElapsedTime() const { return elapsed_; }    // seconds since the burn started
  double CurrentTime() const { return currentTime_; }  // seconds of the disc written
  double TotalTime() const { return totalTime_; }      // seconds of the whole compilation
  // The burn's FIFO: bytes held and its size; size 0 when there is none.
  void GetFileBuffer(int32_t& fill, int32_t& size) const;

  // Reads what the burn did since the last call and raises the events. Call it from the
  // user-interface thread's timer while a burn runs.
  void Poll();

  // --- Events (raised on the caller's thread) ---------------------------------------------
  std::function<void(int index, const std::string& name)> DeviceFound;
  // kind 2 = error; other kinds are progress texts. code: libburn's error code, or 0.
  std::function<void(const std::string& text, int32_t code, int32_t kind)> StatusMessage;
  std::function<void(int32_t value, const std::string& text)> WriteSpeedFound;
  std::function<void(int32_t value, const std::string& text)> ReadSpeedFound;
  std::function<void()> BurnFinished;
  std::function<void()> DiscStatusChanged;
  // Called on the image maker's thread while a data CD is written, after each read of one of
  // the compilation's files, with the file and the bytes read of it so far: lets a test change
  // a file at a known point of a burn. Set before the burn starts.
  std::function<void(const std::string& path, int64_t bytesRead)> DataFileRead;
  // Asks where the image burner writes; `audio`: a .cue (and .bin) rather than an .iso.
  // Returns the chosen path, or "" to cancel.
  std::function<std::string(bool audio)> ImageFileRequest;

  // The text the burn reports while the drive closes the session.
  static const char* const kClosingText;

  struct Impl;  // libburn state, private to the implementation

 private:
  enum class Phase { Idle, Decoding, Writing, Finishing };

  void Report(const std::string& text, int32_t code, int32_t kind);
  void TakeMessages();
  int32_t ListSpeeds(bool write);
  void BeginBurn(bool audio);
  bool PrepareDrive();
  bool PrepareImage(bool audio);
  bool ImportSession(std::string* error);
  bool CommitImage();
  bool StartWrite(bool audio);
  void AfterDecoding();
  int64_t AudioCapacitySectors();
  void DeletePartialImage();
  void Finish(bool success);

  bool initialized_ = false;
  std::vector<WriterInfo> writers_;
  int32_t device_ = kImageBurner;
  AudioTrackList audioTracks_;
  std::unique_ptr<DataCDEntry> dataRoot_;

  Phase phase_ = Phase::Idle;
  bool lastSucceeded_ = false;
  std::string lastImage_;
  bool errorReported_ = false;
  double totalBytes_ = 0, writtenBytes_ = 0;
  int32_t currentLba_ = 0, currentTrack_ = 0;
  double elapsed_ = 0, currentTime_ = 0, totalTime_ = 0;
  int32_t fifoFill_ = 0, fifoSize_ = 0;

  std::unique_ptr<Impl> impl_;
};

// libburn and libisofs are one per process: the first user starts them, and they stay up until
// the process ends.
bool AcquireBurnLibrary();
void ReleaseBurnLibrary();

}  // namespace disc
