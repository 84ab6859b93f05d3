#include "platform/audio/SourceLease.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/Block.h"

namespace audio {

namespace {

// The write end of the watcher's pipe, for the signal handler.
std::atomic<int> g_wakeFd{-1};

// Runs in whatever thread the kernel picked (the watcher, as a rule): only wakes the watcher.
void OnLeaseSignal(int, siginfo_t*, void*) {
  const int saved = errno;
  const int fd = g_wakeFd.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

// A realtime signal nobody in the process has a handler for, with ours installed; 0 when
// there is none. Claimed once: a child made by fork inherits it.
int ClaimSignal() {
  static const int claimed = [] {
  for (int s = SIGRTMAX; s > SIGRTMIN; --s) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_sigaction = OnLeaseSignal;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    if (sigaction(s, &sa, nullptr) == 0) return s;
  }
  return 0;
  }();
  return claimed;
}

class Watcher;
// The watcher of this process, and the lock held while it is started. A child made by fork
// has no watcher thread: it starts its own when it takes a lease.
std::atomic<Watcher*> g_watcher{nullptr};
std::mutex g_startMutex;

class Watcher {
 public:
  // The one watcher of the process, started on first use; nullptr when it cannot run. It
  // lives as long as the process: leases may be taken until the end.
  static Watcher* Get() {
    if (Watcher* w = g_watcher.load()) return w;
    std::lock_guard<std::mutex> lock(g_startMutex);
    if (Watcher* w = g_watcher.load()) return w;
    static std::once_flag forkHandlers;
    std::call_once(forkHandlers, [] {
      pthread_atfork([] { g_startMutex.lock(); }, [] { g_startMutex.unlock(); },
                     [] {
                       g_startMutex.unlock();
                       g_watcher = nullptr;  // the parent's stays reachable in the parent alone
                     });
    });
    auto* w = new Watcher();
    if (!w->Start()) {
      delete w;
      return nullptr;
    }
    g_watcher = w;
    return w;
  }

  bool Add(int fd, const std::weak_ptr<SourceFile>& file) {
    if (fcntl(fd, F_SETSIG, signal_) != 0) return false;
    if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
      fcntl(fd, F_SETSIG, 0);
      return false;
    }
    // Taking the lease made the process the signal's receiver; the watcher thread alone is
    // better, so that no other thread's system call is interrupted.
    struct f_owner_ex owner {};
    owner.type = F_OWNER_TID;
    owner.pid = tid_;
    fcntl(fd, F_SETOWN_EX, &owner);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      files_[fd] = file;
    }
    Wake();
    return true;
  }

  void Remove(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.erase(fd);
  }

 private:
  bool Start() {
    signal_ = ClaimSignal();
    if (signal_ == 0 || pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    g_wakeFd.store(pipe_[1]);
    std::promise<pid_t> started;
    auto tid = started.get_future();
    std::thread([this, &started] {
      started.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
      Run();
    }).detach();
    tid_ = tid.get();
    return true;
  }

  void Wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipe_[1], &byte, 1);
  }

  void Run() {
    for (;;) {
      bool any;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        any = !files_.empty();
      }
      // The state of every leased file is asked a few times a second as well, in case a
      // signal was lost.
      struct pollfd p {pipe_[0], POLLIN, 0};
      ::poll(&p, 1, any ? 200 : -1);
      char drain[64];
      while (::read(pipe_[0], drain, sizeof drain) > 0) {
      }
      // A lease being broken reads as no lease.
      std::vector<std::pair<int, std::shared_ptr<SourceFile>>> broken;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = files_.begin(); it != files_.end();) {
          if (fcntl(it->first, F_GETLEASE) == F_RDLCK) {
            ++it;
            continue;
          }
          if (auto f = it->second.lock()) broken.emplace_back(it->first, std::move(f));
          it = files_.erase(it);
        }
      }
      // The file stays open while its SourceFile is held here.
      for (auto& [fd, file] : broken) {
        file->KeepNeeded();
        fcntl(fd, F_SETLEASE, F_UNLCK);
      }
    }
  }

  int pipe_[2] = {-1, -1};
  int signal_ = 0;
  pid_t tid_ = 0;
  std::mutex mutex_;
  std::map<int, std::weak_ptr<SourceFile>> files_;
};

}  // namespace

bool GuardSource(int fd, const std::weak_ptr<SourceFile>& file) {
  Watcher* w = Watcher::Get();
  return w && w->Add(fd, file);
}

void UnguardSource(int fd) {
  if (Watcher* w = Watcher::Get()) w->Remove(fd);
}

}  // namespace audio
