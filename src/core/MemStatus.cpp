#include "MemStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvindo {

qint64 MemoryInUse() {
  QFile f(QStringLiteral("/proc/self/status"));
  // A /proc file reports size 0: read it whole instead of testing for its end.
  if (!f.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (const QByteArray &line : lines) {
    if (!line.startsWith("VmRSS:"))
      continue;
    // "VmRSS:     12345 kB"
    const QList<QByteArray> parts = line.mid(6).simplified().split(' ');
    bool ok = false;
    const qint64 kb = parts.value(0).toLongLong(&ok);
    return ok ? kb * 1024 : 0;
  }
  return 0;
}

namespace {
qint64 SizeOfEntry(const QFileInfo &fi) {
  return fi.isDir() ? 0 : fi.size();
}
} // namespace

qint64 FileSizeOf(const QString &fileName) {
  if (fileName.isEmpty())
    return -1;
  const QFileInfo fi(fileName);
  const QString name = fi.fileName();
  if (!name.contains(u'*') && !name.contains(u'?'))
    return fi.exists() ? SizeOfEntry(fi) : -1;
  const QFileInfoList found = fi.absoluteDir().entryInfoList(
      QStringList{name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  return found.isEmpty() ? -1 : SizeOfEntry(found.first());
}

} // namespace tarvindo
