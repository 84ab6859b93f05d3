#include "platform/os/Program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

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
  socket_ = dir + '/' + name + QStringLiteral(".socket");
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
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// A hand-over is the length of the path (4 bytes, little-endian) and the path in UTF-8; the
// answer one byte: 1 taken, 0 refused.
constexpr quint32 kMaxPathBytes = 16 * 1024;

bool SameUser(const QLocalSocket& s) {
  struct ucred peer {};
  socklen_t len = sizeof peer;
  return ::getsockopt(static_cast<int>(s.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 &&
         peer.uid == geteuid();
}

// An absolute path of valid UTF-8 without NUL: what a command line can name. Anything else
// is refused, so the socket can never be more than a way to name a file.
bool AcceptablePath(const QByteArray& bytes, QString* path) {
  if (bytes.isEmpty() || bytes.contains('\0') || !bytes.startsWith('/')) return false;
  *path = QString::fromUtf8(bytes);
  return path->toUtf8() == bytes;
}

}  // namespace

bool SingleInstance::AcceptFiles(std::function<void(const QString&)> open) {
  if (fd_ < 0 || server_) return false;
  // A socket file left by a copy that ended without closing: ours to replace, as we hold the
  // lock in a folder no one else may enter.
  QLocalServer::removeServer(socket_);
  server_ = std::make_unique<QLocalServer>();
  if (!server_->listen(socket_)) {
    server_.reset();
    return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this, open] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (!SameUser(*s)) {
        s->abort();
        continue;
      }
      // A sender that stops half-way is dropped after a while.
      QTimer::singleShot(5000, s, [s] { s->abort(); });
      QObject::connect(s, &QLocalSocket::readyRead, s, [s, open] {
        if (s->bytesAvailable() < 4) return;
        QByteArray head = s->peek(4);
        const quint32 n = static_cast<quint8>(head[0]) | static_cast<quint8>(head[1]) << 8 |
                          static_cast<quint8>(head[2]) << 16 | static_cast<quint32>(static_cast<quint8>(head[3])) << 24;
        if (n > kMaxPathBytes) {
          s->abort();
          return;
        }
        if (s->bytesAvailable() < 4 + static_cast<qint64>(n)) return;
        s->read(4);
        const QByteArray bytes = s->read(n);
        QString path;
        const bool ok = AcceptablePath(bytes, &path);
        s->write(ok ? "\1" : "\0", 1);
        s->flush();
        s->disconnectFromServer();
        if (ok) open(path);
      });
    }
  });
  return true;
}

bool SingleInstance::HandOver(const QString& path, int timeoutMs) const {
  if (socket_.isEmpty() || !path.startsWith('/')) return false;
  // Only a socket of this user's, in the private folder the constructor checked.
  struct stat st {};
  if (::lstat(QFile::encodeName(socket_).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
    return false;
  const QByteArray bytes = path.toUtf8();
  if (bytes.size() > static_cast<qsizetype>(kMaxPathBytes)) return false;
  QLocalSocket s;
  s.connectToServer(socket_);
  if (!s.waitForConnected(timeoutMs)) return false;
  const quint32 n = static_cast<quint32>(bytes.size());
  const char head[4] = {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff), static_cast<char>((n >> 16) & 0xff),
                        static_cast<char>(n >> 24)};
  s.write(head, 4);
  s.write(bytes);
  if (!s.waitForBytesWritten(timeoutMs)) return false;
  while (s.bytesAvailable() < 1)
    if (!s.waitForReadyRead(timeoutMs)) return false;
  char answer = 0;
  return s.read(&answer, 1) == 1 && answer == 1;
}

}  // namespace os
