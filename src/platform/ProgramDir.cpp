#include "ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarvindo {

namespace {
QString &Override() {
  static QString dir;
  return dir;
}
} // namespace

QString ProgramDir() {
  if (!Override().isEmpty())
    return Override();
  return QCoreApplication::applicationDirPath();
}

QString ProgramExePath() {
  if (!Override().isEmpty())
    return Override() + QStringLiteral("/tarvindo");
  return QCoreApplication::applicationFilePath();
}

QString ProgramIniPath() { return ProgramExePath() + QStringLiteral(".ini"); }

QString ProgramPath(const QString &relative) { return ProgramDir() + QLatin1Char('/') + relative; }

void SetProgramDir(const QString &dir) {
  Override() = dir.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

} // namespace tarvindo
