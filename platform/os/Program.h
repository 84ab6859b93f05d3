#pragma once
// Facts about the running program: its folder, its files, the per-user single-instance guard.

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace os {

// Folder of the running program file, without a trailing separator.
QString ProgramFolder();

// ProgramFolder() followed by a path written with a leading backslash ("\bin\init.txt"):
// backslashes become the platform's separator.
QString ProgramFile(const QString& backslashPath);

// Deletes a file; a missing file is no error. Returns true when no such file remains.
bool DeleteFileIfPresent(const QString& path);

// A file exists when it is a plain, non-hidden file that can be found (folders, hidden files
// and unreadable paths count as missing).
bool FileExists(const QString& path);

// Holds the per-user lock that tells whether another copy of the program runs. The kernel
// drops the lock when its holder ends in any way, so a crashed copy never blocks a new start.
class SingleInstance {
 public:
  // name: the application's name; the lock lives in `folder`, by default the user's runtime
  // folder or, without one, a folder of the user's own in the temporary folder. A folder that
  // is a link, or that another user owns or may enter, holds no lock (the program then runs).
  explicit SingleInstance(const QString& name, const QString& folder = QString());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another running process holds the lock.
  bool PreviousInstance() const { return previous_; }
  QString LockPath() const { return path_; }

  // Files a later copy names on its command line. The holder of the lock listens on a local
  // socket beside the lock (in the same private folder); what it takes is one absolute path
  // per connection from a process of the same user, nothing else. Each path is handed to
  // `open` on this thread's event loop. False when there is no lock held or no socket.
  bool AcceptFiles(std::function<void(const QString&)> open);
  // In a later copy (PreviousInstance): hands `path` (absolute) to the copy that holds the
  // lock. True once it took the path; false when no copy answers within `timeoutMs`.
  bool HandOver(const QString& path, int timeoutMs = 3000) const;
  QString SocketPath() const { return socket_; }

 private:
  QString path_, socket_;
  int fd_ = -1;
  bool previous_ = false;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace os
