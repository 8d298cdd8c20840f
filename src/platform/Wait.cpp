#include "Wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tarvindo {

bool WaitUntil(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The deadline timer only wakes the dispatcher when nothing else arrives.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.start(qMax(0, timeoutMs));
  QEventLoop loop;
  while (!done()) {
    if (clock.elapsed() >= timeoutMs)
      return done();
    loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
  return true;
}

void WaitProcessingEvents(int ms) {
  WaitUntil([] { return false; }, ms);
}

void SleepWithoutEvents(int ms) {
  if (ms > 0)
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace tarvindo
