#include "platform/os/Program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace os {

QString ProgramFolder() {
  QString dir = QCoreApplication::applicationDirPath();
  while (dir.size() > 1 && dir.endsWith('/')) dir.chop(1);
  return dir;
}

QString ProgramFile(const QString& backslashPath) {
  QString rel = backslashPath;
  rel.replace('\\', '/');
  if (!rel.startsWith('/')) rel.prepend('/');
  return ProgramFolder() + rel;
}

bool DeleteFileIfPresent(const QString& path) {
  QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return true;
  if (info.isDir()) return false;
  return QFile::remove(path);
}

bool FileExists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  return info.exists() && info.isFile() && !info.isHidden();
}

namespace {

// A folder of this user's alone: made with mode 0700 when missing; an existing one must be a
// real folder (not a link) of this user that no one else may enter.
bool PrivateFolder(const QByteArray& dir) {
  if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(dir.constData(), 0700) == 0;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
  QString dir = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
  if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(getuid());
  QDir().mkpath(QFileInfo(dir).path());
  if (!PrivateFolder(QFile::encodeName(dir))) return;  // no safe place for a lock: run rather than refuse
  path_ = dir + '/' + name + QStringLiteral(".lock");
  fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return;  // no lock can be taken: run rather than refuse
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    previous_ = (errno == EWOULDBLOCK);
    ::close(fd_);
    fd_ = -1;
    return;
  }
  const QByteArray pid = QByteArray::number(static_cast<qint64>(getpid())) + '\n';
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] auto n = ::write(fd_, pid.constData(), pid.size());
  }
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace os
