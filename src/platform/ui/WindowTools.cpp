/*
 * Shows, restores and raises widgets through Qt, pumping events by hand so that a window can paint
 * while its caller is still busy.
 */
#include "WindowTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace tarvindo {

bool ShowNow(QWidget *w, int timeoutMs) {
  if (!w)
    return false;
  w->show();
  QElapsedTimer waited;
  waited.start();
  QWindow *window = w->windowHandle();
  // Exposure arrives as an event, so a wait that pumped none would not see it; without a window
  // handle the wait is skipped and the result is false.
  while (window && !window->isExposed() && waited.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(2);
  }
  w->repaint();
  PaintPendingWindows();
  return window && window->isExposed();
}

void PaintPendingWindows() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace {

// A minimised window back in the state it had before, maximised or not.
void Restore(QWidget *w) {
  // Only the minimised bit is cleared: minimised plus maximised becomes maximised plus active.
  w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  w->show();
}

} // namespace

bool ForceForegroundWindow(QWidget *w) {
  if (!w)
    return false;
  if (w->isMinimized())
    Restore(w);
  if (w->isActiveWindow())
    return true;
  w->raise();
  w->activateWindow();
  return w->isActiveWindow();
}

bool RaiseWindowNoActivate(QWidget *w) {
  if (!w)
    return false;
  if (w->isMinimized()) {
    const bool was = w->testAttribute(Qt::WA_ShowWithoutActivating);
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    // The earlier setting comes back, so later shows activate the window or not as before.
    w->setAttribute(Qt::WA_ShowWithoutActivating, was);
  }
  w->raise();
  return w->isActiveWindow();
}

} // namespace tarvindo
