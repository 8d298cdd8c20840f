#include "ErrorLog.h"

#include "ProgramDir.h"

#include <QDateTime>
#include <QFile>
#include <QHostInfo>

namespace tarvindo {

void WErrorInfo(const QString &text) { WriteLog(text); }

void DmErrorInfo(const QString &text) { WErrorInfo(text); }

void WriteLog(const QString &text) {
  const QDateTime now = QDateTime::currentDateTime();
  QFile f(ProgramPath(QStringLiteral("LOG/LOG") + now.toString(QStringLiteral("yyMM")) +
                      QStringLiteral(".TXT")));
  if (!f.open(QIODevice::Append))
    return;
  f.write((QHostInfo::localHostName() + now.toString(QStringLiteral(" yyyy.MM.dd. HH:mm:ss ")) + text +
           QStringLiteral("\r\n"))
              .toUtf8());
}

} // namespace tarvindo
