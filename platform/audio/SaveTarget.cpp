#include "platform/audio/SaveTarget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace audio {

namespace {

// Temporaries are ".~sonvia.<name>.XXXXXX"; the name part is shortened so that the whole fits
// in a file name even when the target's own name is close to the limit.
constexpr char kTempPrefix[] = ".~sonvia.";
constexpr size_t kTempPrefixLength = sizeof kTempPrefix - 1;
constexpr size_t kTempSuffixLength = 7;  // ".XXXXXX"
// A temporary younger than this may belong to a save that has created it and not yet locked it.
constexpr time_t kStaleAfterSeconds = 5;

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first `bytes` bytes of `name`, not cutting a UTF-8 character in two.
std::string Shortened(const std::string& name, size_t bytes) {
  if (name.size() <= bytes) return name;
  size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}

// Whether the kernel's protected-symlinks rule would let this user follow the link `path`
// (whose own status is `link`): in a sticky folder that everyone may write to (the temporary
// folder), only links of the user's own or of the folder's owner are followed, so that another
// user cannot plant a name that leads a save into the user's files.
bool MayFollow(const std::string& path, const struct stat& link) {
  struct stat folder {};
  if (stat(FolderOf(path).c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// The file `path` names, with every symbolic link along it followed as the kernel follows
// it, each one only where the kernel's rule would let this user follow it; a name whose last
// part does not exist yet stays that name in its resolved folder (the save creates it).
// kUntrustedLink for a link, anywhere along the path, that may not be followed.
Status Resolved(const std::string& path, std::string* out) {
  // `done` is the resolved, link-free part; `rest` the parts still to walk, in reverse order.
  std::string done;
  if (path[0] != '/') {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return kFileNotFound;
    done = cwd;
    std::free(cwd);
    if (done == "/") done.clear();
  }
  std::vector<std::string> rest;
  const auto push = [&rest](const std::string& p) {
    for (size_t end = p.size(); end > 0;) {
      const size_t slash = p.rfind('/', end - 1);
      const size_t begin = slash == std::string::npos ? 0 : slash + 1;
      if (end > begin) rest.push_back(p.substr(begin, end - begin));
      if (slash == std::string::npos) break;
      end = slash;
    }
  };
  push(path);
  for (int links = 0; !rest.empty();) {
    const std::string name = std::move(rest.back());
    rest.pop_back();
    if (name == ".") continue;
    if (name == "..") {
      struct stat folder {};
      if (!done.empty() && (stat(done.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))) return kFileNotFound;
      done.resize(done.empty() ? 0 : done.find_last_of('/'));
      continue;
    }
    const std::string next = done + "/" + name;
    struct stat st {};
    if (lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      done = next;  // a folder or file, or a name that is not there (the checks that follow tell)
      continue;
    }
    if (!MayFollow(next, st)) return kUntrustedLink;
    if (++links > 40) return kFileNotFound;  // a loop of links
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t n = readlink(next.c_str(), target.data(), PATH_MAX);
    if (n <= 0) return kFileNotFound;
    const std::string t(target.data(), static_cast<size_t>(n));
    if (t[0] == '/') done.clear();
    push(t);
  }
  *out = done.empty() ? "/" : done;
  return kOk;
}

bool IsFolder(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies `from` into the existing file `to` (which keeps its identity and its other names).
Status WriteThrough(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return kFailed;
  const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) {
    ::close(in);
    return kWriteProtected;
  }
  struct stat st {};
  Status s = fstat(in, &st) == 0 ? kOk : kFailed;
  // Room first, so that a full disk stops the copy before the old contents are touched.
  if (s == kOk && st.st_size > 0) {
    const int rc = posix_fallocate(out, 0, st.st_size);
    if (rc == ENOSPC || rc == EDQUOT || rc == EFBIG) s = kDiskFull;
  }
  std::vector<char> buf(1 << 20);
  for (off_t at = 0; s == kOk && at < st.st_size;) {
    const ssize_t n = ::pread(in, buf.data(), buf.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      s = kFailed;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::pwrite(out, buf.data() + done, static_cast<size_t>(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        s = errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? kDiskFull : kFailed;
        break;
      }
      done += w;
    }
    at += n;
  }
  if (s == kOk && (ftruncate(out, st.st_size) != 0 || fsync(out) != 0)) s = kFailed;
  ::close(in);
  ::close(out);
  return s;
}

// Creates a file that did not exist, named `stem` and six random letters or digits, with the
// permissions of a new file (0666 less the file-creation mask). The error number on failure.
int CreateTemporary(const std::string& stem, int* fd, std::string* path) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937_64 random(seed());
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem;
    for (int i = 0; i < 6; ++i) candidate += kLetters[pick(random)];
    const int f = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f >= 0) {
      *fd = f;
      *path = candidate;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

SaveTarget::~SaveTarget() {
  if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

Status SaveTarget::Prepare(const std::string& path) {
  if (path.empty()) return kInvalidArg;
  if (const Status s = Resolved(path, &final_); s != kOk) return s;
  if (IsFolder(final_)) return kIsFolder;
  folder_ = FolderOf(final_);
  if (!IsFolder(folder_)) return kFileNotFound;
  // Keep the old file's permissions, or the usual ones for a new file. A file without any
  // write permission is read-only for everyone, the owner and the administrator included.
  struct stat old {};
  const bool replacing = stat(final_.c_str(), &old) == 0;
  if (replacing && (access(final_.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) return kWriteProtected;
  RemoveStaleTemporaries(folder_);
  const std::string name = Shortened(NameOf(final_), NAME_MAX - kTempPrefixLength - kTempSuffixLength);
  // A new file is created with the usual permissions, which the process's file-creation mask
  // (and the folder's default access list) narrow as for any new file.
  const int err = CreateTemporary(folder_ + "/" + kTempPrefix + name + ".", &fd_, &temp_);
  if (fd_ < 0) return err == ENOSPC || err == EDQUOT ? kDiskFull : kAccessDenied;
  flock(fd_, LOCK_EX | LOCK_NB);
  if (replacing) fchmod(fd_, old.st_mode & 07777);
  return kOk;
}

Status SaveTarget::Commit() {
  if (temp_.empty() || committed_) return kFailed;
  struct stat st {};
  if (stat(final_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
    const Status s = WriteThrough(temp_, final_);
    if (s != kOk) return s;
    ::unlink(temp_.c_str());
  } else if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
    return kAccessDenied;
  }
  committed_ = true;
  SyncFolder(folder_);
  return kOk;
}

void SaveTarget::RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const int dfd = dirfd(dir);
  const time_t now = time(nullptr);
  while (const dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n.size() < kTempPrefixLength + 1 + kTempSuffixLength || n.compare(0, kTempPrefixLength, kTempPrefix) != 0 ||
        n[n.size() - kTempSuffixLength] != '.')
      continue;
    const int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    // Ours, done with (no save holds its lock), and not just made.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && now - st.st_mtime >= kStaleAfterSeconds &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dfd, e->d_name, 0);
    ::close(fd);
  }
  closedir(dir);
}

}  // namespace audio
