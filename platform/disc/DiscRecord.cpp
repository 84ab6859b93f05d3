/*
 * Finds CD drives through libburn and answers questions about the chosen one: speeds, disc status,
 * capacity, serial number, abilities. Initialize must succeed before ScanDevices, which fills the
 * writer list; SetDevice then picks an index in that list, and the drive itself is grabbed only
 * when a query needs it, through SelectedDrive. The image burner is a choice without hardware, so
 * queries answer it with fixed values before they touch a drive. While a burn runs, selection,
 * scanning and disc queries return an error or a neutral value instead of disturbing the drive.
 * Library start-up and the message queues are shared by the whole process under one mutex.
 */
#include "platform/disc/DiscRecord.h"


#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/audio/Status.h"
#include "platform/disc/CdAudio.h"
#include "platform/disc/DiscRecordImpl.h"

using namespace burn;

namespace disc {

namespace fs = std::filesystem;

const char* const DiscRecord::kClosingText = "Closing Session, Writing lead-in and out. Please wait!";

namespace {

// Guards the two variables below and also the reading of the message queues, so two threads cannot
// split one batch of messages between them.
std::mutex g_libMutex;
int g_libUsers = 0;
bool g_libStarted = false;


}  // namespace

// Empties the libburn queue first and then the libisofs queue, so the result is grouped by library
// and not by time. Messages that need no attention are dropped; of the rest, everything but
// WARNING counts as an error. Each message is handed out once, so a caller that ignores the result
// loses it.
std::vector<LibMessage> DrainLibraryMessages() {
  std::vector<LibMessage> out;
  std::lock_guard<std::mutex> lock(g_libMutex);
  if (!g_libStarted) return out;
  char text[BURN_MSGS_MESSAGE_LEN + 1];
  char severity[81];
  int code = 0, osErrno = 0;
  while (burn_msgs_obtain(const_cast<char*>("ALL"), &code, text, &osErrno, severity) > 0) {
    const std::string sev = severity;
    if (sev == "DEBUG" || sev == "UPDATE" || sev == "NOTE" || sev == "HINT") continue;
    LibMessage m;
    m.text = text;
    m.code = code;
    m.osErrno = osErrno;
    m.error = sev != "WARNING";
    out.push_back(m);
  }
  // The image id is required by the call but not kept. This queue supplies no errno, so osErrno is
  // not filled in here.
  int imgid = 0;
  while (iso_obtain_msgs(const_cast<char*>("ALL"), &code, &imgid, text, severity) > 0) {
    const std::string sev = severity;
    if (sev == "DEBUG" || sev == "UPDATE" || sev == "NOTE" || sev == "HINT") continue;
    LibMessage m;
    m.text = text;
    m.code = code;
    m.error = sev != "WARNING";
    // ERRFILE is the libisofs severity for trouble with a single input file. Such a message is
    // flagged as an error too, so test this field first to tell the two apart.
    m.unreadableFile = sev == "ERRFILE";
    out.push_back(m);
  }
  return out;
}

namespace {

// CD drives present on the machine that this user may not open.
std::vector<std::string> UnopenableDrives() {
  std::vector<std::string> out;
  glob_t g{};
  if (::glob("/dev/sr[0-9]*", 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) {
      // O_NONBLOCK lets the open succeed with no disc in the drive. Read and write access is asked
      // for because burning needs both. Other failures, such as a busy device, are not a matter of
      // permission and are passed over.
      const int fd = ::open(g.gl_pathv[i], O_RDWR | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::close(fd);
      } else if (errno == EACCES || errno == EPERM) {
        out.push_back(g.gl_pathv[i]);
      }
    }
  }
  ::globfree(&g);
  return out;
}

// Falls back to "cdrom" when the device cannot be examined or its group id has no name, so the
// hint to the user still names a group.
std::string GroupOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return "cdrom";
  const group* gr = ::getgrgid(st.st_gid);
  return gr ? gr->gr_name : "cdrom";
}

// A name not yet used among `taken` ("name (2).mp3", "name (3).mp3", ...).
}  // namespace

// Records the returned name in `taken`, so successive calls with the same set never give the same
// name twice. With "a.mp3" and "a (2).mp3" taken, "a.mp3" fails to insert, i = 2 fails as well,
// and i = 3 returns "a (3).mp3".
std::string UniqueName(const std::string& name, std::set<std::string>& taken) {
  if (taken.insert(name).second) return name;
  const size_t dot = name.find_last_of('.');
  // A dot in first place starts a hidden name, not an extension: ".cfg" becomes ".cfg (2)". Only
  // the last dot splits, so "x.tar.gz" becomes "x.tar (2).gz".
  const bool hasExt = dot != std::string::npos && dot > 0;
  const std::string stem = hasExt ? name.substr(0, dot) : name;
  const std::string ext = hasExt ? name.substr(dot) : std::string();
  for (int i = 2;; ++i) {
    std::string candidate = stem + " (" + std::to_string(i) + ")" + ext;
    if (taken.insert(candidate).second) return candidate;
  }
}

// The first successful call starts both libraries; later calls only raise the count. The count
// rises on success alone, so a failed call must not be paired with ReleaseBurnLibrary.
bool AcquireBurnLibrary() {
  std::lock_guard<std::mutex> lock(g_libMutex);
  if (!g_libStarted) {
    if (!burn_initialize()) return false;
    // Queue the messages for the program to read; print none of them. No signal handlers.
    burn_msgs_set_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"),
                             const_cast<char*>("sonvia: "));
    // Files opened read-only or write-only are seen as full or appendable discs.
    burn_allow_drive_role_4(1 | 2 | 4 | 8);
    // Takes libburn down again so that g_libStarted stays true to both libraries, and a later call
    // can start from the beginning.
    if (iso_init() < 0) {
      burn_finish();
      return false;
    }
    iso_set_msgs_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"), const_cast<char*>("sonvia: "));
    iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
    g_libStarted = true;
  }
  ++g_libUsers;
  return true;
}

void ReleaseBurnLibrary() {
  // The libraries stay up until the process ends: libburn's worker threads outlive a burn by a
  // moment, and shutting the library down under them crashes.
  std::lock_guard<std::mutex> lock(g_libMutex);
  if (g_libUsers > 0) --g_libUsers;
}

DiscRecord::DiscRecord()
    : dataRoot_(std::make_unique<DataCDEntry>("", "", true, nullptr)), impl_(std::make_unique<Impl>()) {}

DiscRecord::~DiscRecord() {
  // The owner is going: raise nothing more.
  DeviceFound = nullptr;
  StatusMessage = nullptr;
  WriteSpeedFound = nullptr;
  ReadSpeedFound = nullptr;
  BurnFinished = nullptr;
  DiscStatusChanged = nullptr;
  ImageFileRequest = nullptr;
  if (Burning()) {
    // Leaving while a burn runs: cancel it and wait for the drive to go idle.
    AbortBurn();
    // The wait is bounded so that a drive that never goes idle cannot hang the program. Poll is
    // called in the loop because no one else will drive this object any more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Burning() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Poll();
    }
  }
  impl_.reset();
  if (initialized_) ReleaseBurnLibrary();
}

void DiscRecord::Report(const std::string& text, int32_t code, int32_t kind) {
  // The error is remembered even when no one listens to StatusMessage.
  if (kind == 2) errorReported_ = true;
  if (StatusMessage) StatusMessage(text, code, kind);
}

int DiscRecord::Initialize() {
  // Repeated calls do not acquire again, which matches the single release in the destructor.
  if (initialized_) return 0;
  if (!AcquireBurnLibrary()) return -1;
  initialized_ = true;
  return 0;
}

// ---------------------------------------------------------------------------- the writers

int DiscRecord::ScanDevices(bool writersOnly) {
  if (!initialized_) return -1;
  if (Burning()) return -1;
  // A scan invalidates the drive pointers libburn gave out earlier, so the held drive is let go
  // first. The list is rebuilt from nothing, which also drops entries made by AddWriter.
  impl_->ReleaseDrive(false);
  writers_.clear();
  burn_drive_info* drives = nullptr;
  unsigned int count = 0;
  int ret;
  // Zero means the scan is still going on; libburn wants the call repeated until it returns
  // something else.
  while ((ret = burn_drive_scan(&drives, &count)) == 0) {
  }
  if (ret < 0) return -1;
  for (unsigned int i = 0; i < count; ++i) {
    const burn_drive_info& d = drives[i];
    if (writersOnly && !d.write_cdr && !d.write_cdrw) continue;
    char adr[BURN_DRIVE_ADR_LEN] = {0};
    if (burn_drive_get_adr(&drives[i], adr) <= 0) continue;
    WriterInfo w;
    // The address is kept as text because the scan's array is freed below; the drive is later
    // grabbed by this address.
    w.address = adr;
    w.name = std::string(d.vendor) + " " + d.product;
    writers_.push_back(w);
  }
  // Scanned drives stay locked until the list is freed.
  if (drives) burn_drive_info_free(drives);
  // Discards what the scan left in the queues, so it is not taken for messages of a later action.
  DrainLibraryMessages();
  // Keeps the selection inside the new list: index 2 with two writers left becomes 0, and with
  // none left it becomes the image burner. This happens before the callbacks, so listeners see a
  // complete list and a valid selection.
  if (device_ >= static_cast<int32_t>(writers_.size())) device_ = writers_.empty() ? kImageBurner : 0;
  for (size_t i = 0; i < writers_.size(); ++i)
    if (DeviceFound) DeviceFound(static_cast<int>(i), writers_[i].name);
  // A drive the user may not open is not found by the scan: say why.
  for (const std::string& dev : UnopenableDrives()) {
    if (std::any_of(writers_.begin(), writers_.end(), [&](const WriterInfo& w) { return w.address == dev; })) continue;
    Report("No permission to use the CD drive " + dev + ". Add your user to the group \"" + GroupOf(dev) +
               "\" and log in again.",
           EACCES, 2);
  }
  return static_cast<int>(writers_.size());
}

int32_t DiscRecord::AddWriter(const std::string& address, const std::string& name) {
  writers_.push_back({address, name});
  // The returned index can be passed to SetDevice until the next scan rebuilds the list.
  return static_cast<int32_t>(writers_.size() - 1);
}

int32_t DiscRecord::SetDevice(int32_t index) {
  if (Burning()) return -1;
  if (index != kImageBurner && (index < 0 || index >= static_cast<int32_t>(writers_.size()))) return -1;
  // Choosing the same index again keeps the drive grabbed. A change releases the old drive without
  // ejecting; the new one is not grabbed yet.
  if (index != device_) impl_->ReleaseDrive(false);
  device_ = index;
  return 0;
}

namespace {

// The grabbed drive of the selected writer, or nullptr (image burner, no drive, busy).
burn_drive* SelectedDrive(DiscRecord& r, DiscRecord::Impl& impl, const std::vector<WriterInfo>& writers) {
  if (r.Device() < 0 || r.Device() >= static_cast<int32_t>(writers.size())) return nullptr;
  if (!impl.Grab(writers[static_cast<size_t>(r.Device())].address)) return nullptr;
  return impl.drive;
}

}  // namespace

namespace {

// The drive's speeds in "x", slowest first (write or read speeds).
std::set<int> Speeds(burn_drive* d, bool write) {
  // The set sorts the values and merges descriptors that round to the same x. Speeds that round to
  // zero are left out.
  burn_speed_descriptor* list = nullptr;
  std::set<int> speeds;
  if (burn_drive_get_speedlist(d, &list) > 0 && list) {
    for (burn_speed_descriptor* s = list; s; s = s->next) {
      const int kBps = write ? s->write_speed : s->read_speed;
      const int x = static_cast<int>(std::lround(kBps / kKBPerX));
      if (x > 0) speeds.insert(x);
    }
    burn_drive_free_speedlist(&list);
  }
  return speeds;
}

}  // namespace

int32_t DiscRecord::ListSpeeds(bool write) {
  if (Burning()) return -1;
  burn_drive* d = SelectedDrive(*this, *impl_, writers_);
  // The image burner has no speeds to offer, which is success without callbacks; a real drive that
  // cannot be grabbed is an error.
  if (!d) return device_ == kImageBurner ? 0 : -1;
  const auto& found = write ? WriteSpeedFound : ReadSpeedFound;
  for (int x : Speeds(d, write))
    if (found) found(x, std::to_string(x) + "x");
  return 0;
}

int32_t DiscRecord::ListWriteSpeeds() { return ListSpeeds(true); }

int32_t DiscRecord::ListReadSpeeds() { return ListSpeeds(false); }

// ---------------------------------------------------------------------------- disc status

int32_t DiscRecord::DiscStatus() {
  if (device_ == kImageBurner) return kDiscEmpty;
  if (Burning()) return kDiscUnknown;
  burn_drive* d = SelectedDrive(*this, *impl_, writers_);
  if (!d) return kDiscUnknown;
  // A grabbed drive keeps the status it saw when grabbed until asked again.
  burn_drive_re_assess(d, 0);
  switch (burn_disc_get_status(d)) {
    // The names cross here: libburn's EMPTY means no disc in the drive, while kDiscEmpty means a
    // blank disc, which libburn calls BLANK.
    case BURN_DISC_EMPTY:
      return kNoDisc;
    case BURN_DISC_BLANK:
      return kDiscEmpty;
    case BURN_DISC_APPENDABLE:
      return kDiscOpen;
    case BURN_DISC_FULL:
    case BURN_DISC_UNSUITABLE:
      return kDiscNotWriteable;
    default:
      return kDiscUnknown;
  }
}

double DiscRecord::DiscCapacity() {
  if (device_ == kImageBurner) return static_cast<double>(kSectors80Min * kDataSectorBytes);
  if (Burning()) return 0;
  burn_drive* d = SelectedDrive(*this, *impl_, writers_);
  if (!d) return 0;
  // The status is not assessed anew here. After a disc change, call DiscStatus first so that this
  // works on the new disc.
  const burn_disc_status s = burn_disc_get_status(d);
  if (s == BURN_DISC_BLANK) return static_cast<double>(burn_disc_available_space(d, nullptr));
  if (s != BURN_DISC_APPENDABLE && s != BURN_DISC_FULL) return 0;
  int start = 0, end = 0;
  // For discs that are not blank, libburn gives valid start and end addresses only after the ATIP
  // has been read, so the order of these calls matters.
  if (burn_disc_read_atip(d) == 1 && burn_drive_get_start_end_lba(d, &start, &end, 0) == 1 && end > start)
    return static_cast<double>(end - start) * kDataSectorBytes;
  // A pseudo-drive has no lead-in: what it holds and what is left.
  int used = 0;
  // The sum stands in for the total size: a full disc with 1000 readable sectors gives 1000 *
  // kDataSectorBytes, and an appendable one adds its free space. `used` stays 0 if nothing can be
  // read.
  burn_get_read_capacity(d, &used, 0);
  const double left = s == BURN_DISC_APPENDABLE ? static_cast<double>(burn_disc_available_space(d, nullptr)) : 0.0;
  return static_cast<double>(std::max(0, used)) * kDataSectorBytes + left;
}

double DiscRecord::DiscAvailable() {
  if (device_ == kImageBurner) return static_cast<double>(kSectors80Min * kDataSectorBytes);
  if (Burning()) return 0;
  burn_drive* d = SelectedDrive(*this, *impl_, writers_);
  if (!d) return 0;
  const burn_disc_status s = burn_disc_get_status(d);
  if (s != BURN_DISC_BLANK && s != BURN_DISC_APPENDABLE) return 0;
  return static_cast<double>(burn_disc_available_space(d, nullptr));
}

double DiscRecord::DiscTime() {
  // Gives seconds. Bytes become whole data sectors first, so a partial sector does not count.
  return std::floor(DiscCapacity() / kDataSectorBytes) / kSectorsPerSecond;
}

int32_t DiscRecord::Eject(bool eject) {
  if (Burning()) return -1;
  if (device_ >= 0 && device_ < static_cast<int32_t>(writers_.size())) {
    // A drive not held yet is grabbed first, since libburn can only eject a drive it holds. With
    // eject false this just gives the drive back.
    if (impl_->drive || SelectedDrive(*this, *impl_, writers_)) impl_->ReleaseDrive(eject);
  }
  if (DiscStatusChanged) DiscStatusChanged();
  return 0;
}

// -------------------------------------------------------------------------- the drive info

int32_t DiscRecord::GetDeviceInfo(std::string& name, std::string& firmware, int32_t& bufferKB, std::string& date,
                                  std::string& serial) {
  name.clear(), firmware.clear(), date.clear(), serial.clear();
  bufferKB = 0;
  if (device_ == kImageBurner) {
    name = "Image Burner";
    return 0;
  }
  // During a burn only the drive already held may be asked; nothing is grabbed then.
  if (Burning() && !impl_->drive) return -1;
  burn_drive* d = Burning() ? impl_->drive : SelectedDrive(*this, *impl_, writers_);
  if (!d || !impl_->info) return -1;
  const burn_drive_info& di = impl_->info[0];
  name = std::string(di.vendor) + " " + di.product;
  firmware = di.revision;
  bufferKB = di.buffer_size;
  char* sno = nullptr;
  int len = 0;
  // The length comes from libburn and bounds the copy. The buffer is allocated for the caller,
  // hence the free below, which also accepts null.
  if (burn_drive_get_serial_no(d, &sno, &len) > 0 && sno) serial.assign(sno, static_cast<size_t>(std::max(0, len)));
  free(sno);
  return 0;
}

int32_t DiscRecord::ReadCapability(int32_t i) {
  if (device_ == kImageBurner) return 0;
  if (!SelectedDrive(*this, *impl_, writers_) || !impl_->info) return 0;
  const burn_drive_info& di = impl_->info[0];
  // The answer is 2 for able and 0 for not able or an unknown index, never 1.
  switch (i) {
    case 0: return di.read_cdr ? 2 : 0;
    case 1: return di.read_cdrw ? 2 : 0;
    case 2: return di.read_dvdram ? 2 : 0;
    case 3: return di.read_dvdrom ? 2 : 0;
    case 4: return di.read_dvdr ? 2 : 0;
    default: return 0;
  }
}

int32_t DiscRecord::WriteCapability(int32_t i) {
  if (device_ == kImageBurner) return 0;
  if (!SelectedDrive(*this, *impl_, writers_) || !impl_->info) return 0;
  const burn_drive_info& di = impl_->info[0];
  // Indexes 0, 1, 2 and 4 mean the same media as in ReadCapability. Index 3 is DVD-ROM there,
  // which cannot be written, so it falls to the default 0.
  switch (i) {
    case 0: return di.write_cdr ? 2 : 0;
    case 1: return di.write_cdrw ? 2 : 0;
    case 2: return di.write_dvdram ? 2 : 0;
    case 4: return di.write_dvdr ? 2 : 0;
    case 5: return di.write_cdr || di.write_cdrw ? 2 : 0;  // libburn turns it on where the drive has it
    default: return 0;
  }
}

// ------------------------------------------------------------------------------- progress

void DiscRecord::GetFileBuffer(int32_t& fill, int32_t& size) const {
  // Hands out the stored figures without asking the drive, so it can be called during a burn.
  fill = fifoFill_;
  size = fifoSize_;
}

}  // namespace disc
