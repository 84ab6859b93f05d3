#pragma once
// The CD-recording control on libburn. This part holds the library's start-up and the scan
// for CD writers; everything libburn reports is read on the caller's thread.

#include <functional>
#include <string>
#include <vector>

namespace disc {

struct WriterInfo {
  std::string address;  // libburn drive address
  std::string name;     // vendor and product
};

class DiscRecord {
 public:
  DiscRecord();
  ~DiscRecord();
  DiscRecord(const DiscRecord&) = delete;
  DiscRecord& operator=(const DiscRecord&) = delete;

  // Stored values without effect on Linux; kept for the callers that set them.
  int Transport = 1;
  int DefaultTransport() const { return 1; }

  // Starts libburn (messages queued, nothing printed, no signal handlers). 0 on success.
  int Initialize();

  // Looks for drives and raises DeviceFound once for each that writes CD-R or CD-RW.
  // Synchronous; returns the number of writers found, or -1 when the library is not ready.
  int ScanDevices(bool writersOnly);

  std::function<void(int index, const std::string& name)> DeviceFound;

  const std::vector<WriterInfo>& Writers() const { return writers_; }

 private:
  bool initialized_ = false;
  std::vector<WriterInfo> writers_;
};

// libburn is one per process: these count the users and shut it down when the last goes.
bool AcquireBurnLibrary();
void ReleaseBurnLibrary();

}  // namespace disc
