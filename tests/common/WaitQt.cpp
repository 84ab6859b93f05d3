#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "tests/common/Wait.h"

namespace sonvia::test {

bool WaitFor(const std::function<bool()>& fact, std::chrono::milliseconds limit) {
  const QDeadlineTimer deadline(limit);
  while (!fact()) {
    if (deadline.hasExpired()) return fact();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace sonvia::test
