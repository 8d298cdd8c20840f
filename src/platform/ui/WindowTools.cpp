#include "WindowTools.h"

#include <QWidget>

namespace tarvindo {

bool ForceForegroundWindow(QWidget *w) {
  if (!w)
    return false;
  if (w->isMinimized())
    w->showNormal();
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
    w->showNormal();
    w->setAttribute(Qt::WA_ShowWithoutActivating, was);
  }
  w->raise();
  return w->isActiveWindow();
}

} // namespace tarvindo
