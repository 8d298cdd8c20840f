/*
 * Sets up the application object and keeps exceptions from leaving Qt's event loop. The
 * constructor connects the error channel to message boxes, watches events for date widgets and
 * loads Qt's Hungarian texts. Afterwards each event passes through notify, which turns an
 * exception into a message for Dispatch.
 */
#include "Application.h"

#include "ErrorLog.h"
#include "MessageBoxes.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLibraryInfo>
#include <QLocale>

#include <cstdio>
#include <exception>
#include <new>

namespace tarvindo {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
  ErrorChannel().SetMessageBoxHook(ShowMessageBox);
  // A filter on the application object sees the events of every object in the main thread before
  // their receivers do.
  installEventFilter(this);
  if (!LoadQtTranslations())
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("A Qt magyar fordításai nincsenek meg (%1): a szabványos gombok "
                                           "és fájl ablakok angolul szólnak.")
                                .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath))));
}

bool TApplication::LoadQtTranslations() {
  // "qt" names the catalogue that loads the catalogues of every Qt module installed.
  return qtTranslator_.load(QLocale(QLocale::Hungarian, QLocale::Hungary), QStringLiteral("qt"),
                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         installTranslator(&qtTranslator_);
}

bool TApplication::eventFilter(QObject *watched, QEvent *event) {
  // Polish arrives after construction and before the widget is first shown, so the locale is in
  // place before anything is drawn.
  if (event->type() == QEvent::Polish &&
      (qobject_cast<QDateTimeEdit *>(watched) || qobject_cast<QCalendarWidget *>(watched)))
    static_cast<QWidget *>(watched)->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
  return QApplication::eventFilter(watched, event);
}

TApplication::~TApplication() {
  // Later error messages must not open a box without an application.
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
  // The hook or the log may throw in turn; that exception stops here too, and the message goes to
  // stderr.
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
