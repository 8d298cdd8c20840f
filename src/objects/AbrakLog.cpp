#include "AbrakLog.h"

#include "ErrorLog.h"
#include "ProgramDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace tarvindo {

namespace {

// One report of a failing log waits in the queue at a time: a page of failing objects would
// otherwise fill the queue with copies of the same text.
bool reportPending = false;

void PostLogFailure(const QString &fileName, const QString &why) {
  QCoreApplication *app = QCoreApplication::instance();
  if (reportPending || !app)
    return;
  reportPending = true;
  // Reported later, never inside the failing operation: the error channel's own log failure
  // opens a modal box, which must not run inside a paint. The same text each time, so the
  // channel's 15-minute rule keeps one line per episode.
  const QString text = QStringLiteral("Az objektumnapló nem írható (%1): %2").arg(fileName, why);
  QMetaObject::invokeMethod(
      app,
      [text] {
        reportPending = false;
        WErrorInfo(text);
      },
      Qt::QueuedConnection);
}

} // namespace

QString AbrakLogFileName(const QDateTime &when) {
  return ProgramPath(QStringLiteral("Log") + when.toString(QStringLiteral("yyMM")) + QStringLiteral(".txt"));
}

void WriteAbrakLog(const QString &text) noexcept {
  try {
    const QDateTime now = ErrorChannel().Now();
    QFile f(AbrakLogFileName(now));
    // Append creates a missing file; a file that exists is never truncated, whatever stops the
    // append.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
      PostLogFailure(f.fileName(), f.errorString());
      return;
    }
    const QString line = QStringLiteral("abrak ERROR ") +
                         now.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss:zzz")) + text +
                         QStringLiteral("\r\n");
    if (f.write(line.toUtf8()) < 0 || !f.flush())
      PostLogFailure(f.fileName(), f.errorString());
  } catch (...) {
    // Out of memory while logging: the line is lost, the operation goes on.
  }
}

} // namespace tarvindo
