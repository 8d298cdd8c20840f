#include "Messages.h"

#include <QCoreApplication>

namespace tarvindo {

TMessageEvent::TMessageEvent(int msg, qintptr wParam, qintptr lParam)
    : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}

QEvent::Type TMessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool postMessage(QObject *target, int msg, qintptr wParam, qintptr lParam) {
  if (!target)
    return false;
  QCoreApplication::postEvent(target, new TMessageEvent(msg, wParam, lParam));
  return true;
}

const TMessageEvent *AsMessage(const QEvent *e) {
  if (!e || e->type() != TMessageEvent::EventType())
    return nullptr;
  return static_cast<const TMessageEvent *>(e);
}

qintptr HandleOf(const QObject *o) { return reinterpret_cast<qintptr>(o); }

} // namespace tarvindo
