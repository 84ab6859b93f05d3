#pragma once
// Lets no file of this process grow beyond a number of bytes while it lives, as a full disk
// would: a write past it fails with EFBIG instead of raising SIGXFSZ. The limit and the
// signal's handling are put back when it goes.

#include <sys/resource.h>

#include <csignal>

namespace sonvia::test {

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    old_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

}  // namespace sonvia::test
