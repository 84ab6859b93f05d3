#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <memory>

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

bool HandleQueuedEvents() {
  // Queued events of one thread are handled in the order they were posted: a mark posted now
  // is handled after all the others.
  auto handled = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(QCoreApplication::instance(), [handled] { *handled = true; }, Qt::QueuedConnection);
  return WaitFor([&] { return *handled; });
}

}  // namespace sonvia::test
