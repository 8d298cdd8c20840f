#include "Wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tarvindo {

bool WaitUntil(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The deadline timer only wakes the dispatcher when nothing else arrives. A timer may
  // fire a little early, so it is armed again for whatever time is left.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  QEventLoop loop;
  while (!done()) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0)
      return done();
    if (!deadline.isActive())
      deadline.start(static_cast<int>(left));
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
