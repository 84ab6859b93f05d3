#include "platform/disc/DiscRecord.h"

#include <stdint.h>  // libisofs.h needs it first
#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

using namespace burn;

#include <mutex>

namespace disc {
namespace {

std::mutex g_libMutex;
int g_libUsers = 0;

}  // namespace

bool AcquireBurnLibrary() {
  std::lock_guard<std::mutex> lock(g_libMutex);
  if (g_libUsers == 0) {
    if (!burn_initialize()) return false;
    // Queue every message for the program to read; print none of them.
    burn_msgs_set_severities(const_cast<char*>("ALL"), const_cast<char*>("NEVER"),
                             const_cast<char*>("sonvia: "));
    if (iso_init() < 0) {
      burn_finish();
      return false;
    }
    iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
  }
  ++g_libUsers;
  return true;
}

void ReleaseBurnLibrary() {
  std::lock_guard<std::mutex> lock(g_libMutex);
  if (g_libUsers == 0) return;
  if (--g_libUsers == 0) {
    iso_finish();
    burn_finish();
  }
}

DiscRecord::DiscRecord() = default;

DiscRecord::~DiscRecord() {
  if (initialized_) ReleaseBurnLibrary();
}

int DiscRecord::Initialize() {
  if (initialized_) return 0;
  if (!AcquireBurnLibrary()) return -1;
  initialized_ = true;
  return 0;
}

int DiscRecord::ScanDevices(bool writersOnly) {
  if (!initialized_) return -1;
  writers_.clear();
  burn_drive_info* drives = nullptr;
  unsigned int count = 0;
  int ret;
  while ((ret = burn_drive_scan(&drives, &count)) == 0) {
  }
  if (ret < 0) return -1;
  for (unsigned int i = 0; i < count; ++i) {
    const burn_drive_info& d = drives[i];
    if (writersOnly && !d.write_cdr && !d.write_cdrw) continue;
    char adr[BURN_DRIVE_ADR_LEN] = {0};
    if (burn_drive_get_adr(&drives[i], adr) <= 0) continue;
    WriterInfo w;
    w.address = adr;
    w.name = std::string(d.vendor) + " " + d.product;
    writers_.push_back(w);
  }
  // Scanned drives stay locked until the list is freed.
  if (drives) burn_drive_info_free(drives);
  for (size_t i = 0; i < writers_.size(); ++i)
    if (DeviceFound) DeviceFound(static_cast<int>(i), writers_[i].name);
  return static_cast<int>(writers_.size());
}

}  // namespace disc
