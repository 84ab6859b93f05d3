#include "platform/os/Program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

SingleInstance::SingleInstance(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(getuid());
  QDir().mkpath(dir);
  path_ = dir + '/' + name + QStringLiteral(".lock");
  fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;  // no lock can be taken: run rather than refuse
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
