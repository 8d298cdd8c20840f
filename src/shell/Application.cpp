#include "Application.h"

#include "ErrorLog.h"
#include "MessageBoxes.h"

#include <cstdio>
#include <exception>
#include <new>

namespace tarvindo {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
  ErrorChannel().SetMessageBoxHook(ShowMessageBox);
}

TApplication::~TApplication() {
  ErrorChannel().SetMessageBoxHook({});
}

TApplication *TApplication::Instance() {
  return qobject_cast<TApplication *>(QCoreApplication::instance());
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc &) {
    Dispatch(receiver, QStringLiteral("Out of memory"));
  } catch (const std::exception &e) {
    Dispatch(receiver, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    Dispatch(receiver, QStringLiteral("Ismeretlen kivétel"));
  }
  return true;
}

void TApplication::Dispatch(QObject *receiver, const QString &message) {
  try {
    if (exceptionHook_)
      exceptionHook_(receiver, message, QString());
    else
      WErrorInfo(QStringLiteral("NEM KEZELT KIVÉTEL!!! ") + message + QStringLiteral("\r\r"));
  } catch (...) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
}

} // namespace tarvindo
