#include "BackupRepair.h"

#include "DmVars.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstdio>

namespace tarvindo {

bool BackupFile(const QString &fileName, QString &backupPath) {
  const QFileInfo fi(fileName);
  const QString dir = fi.absolutePath() + QStringLiteral("/BACKUP/");
  const QString suffix = fi.suffix();
  const QString stem = suffix.isEmpty() ? fi.fileName() : fi.fileName().chopped(suffix.size() + 1);
  const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
  QDir().mkpath(dir);
  int n = 1;
  while (QFileInfo::exists(dir + stem + QString::number(n) + ext))
    ++n;
  backupPath = dir + stem + QString::number(n) + ext;
  // QFile::copy writes a temporary file and renames it: a copy that fails half-way (a full
  // disk) leaves nothing under the backup's name.
  return QFile::copy(fileName, backupPath);
}

QString DatabasePathOf(const QString &connectionString) {
  const QString key = QStringLiteral("Source=");
  const qsizetype at = connectionString.indexOf(key);
  if (at < 0)
    return QString();
  const qsizetype from = at + key.size();
  const qsizetype end = connectionString.indexOf(QLatin1Char(';'), from);
  return end < 0 ? connectionString.mid(from) : connectionString.mid(from, end - from);
}

void RemoveCompanionFiles(const QString &database) {
  for (const char *ext : {"-journal", "-wal", "-shm"})
    QFile::remove(database + QLatin1String(ext));
}

bool ReplaceFile(const QString &source, const QString &target) {
  return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

bool CheckDatabaseFile(const QString &file, int &tables, QString &failure) {
  tables = 0;
  if (!QFileInfo(file).isFile()) {
    failure = QStringLiteral("Nincs meg az adatbázis fájl: ") + file;
    return false;
  }
  TConnection check(QStringLiteral("CheckDatabaseFile"));
  check.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
  QString verdict;
  try {
    check.Open();
    {
      QSqlQuery q = check.Exec(QStringLiteral("PRAGMA integrity_check"));
      verdict = q.next() ? q.value(0).toString() : QString();
    }
    if (verdict == QLatin1String("ok")) {
      QSqlQuery t = check.Exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
      tables = t.next() ? t.value(0).toInt() : 0;
    }
  } catch (const EDatabaseError &e) {
    verdict = e.Message();
  }
  check.Close();
  if (verdict != QLatin1String("ok")) {
    failure = QStringLiteral("Az adatbázis nem ép: ") + verdict;
    return false;
  }
  return true;
}

namespace {

// SQLite's primary result code: the low byte of the extended code the driver reports.
int SqlitePrimaryCode(const EDatabaseError &e) {
  bool ok = false;
  const int code = e.NativeCode().toInt(&ok);
  return ok ? code & 0xff : -1;
}

} // namespace

bool IsDamagedDatabaseError(const EDatabaseError &e) {
  return SqliteDamageCode(e.NativeCode());
}

bool IsBusyDatabaseError(const EDatabaseError &e) {
  const int code = SqlitePrimaryCode(e);
  return code == 5 /* SQLITE_BUSY */ || code == 6 /* SQLITE_LOCKED */;
}

bool MoveAside(const QString &file, QString &aside) {
  const QFileInfo fi(file);
  const QString suffix = fi.suffix();
  const QString stem = suffix.isEmpty() ? fi.fileName() : fi.fileName().chopped(suffix.size() + 1);
  const QString ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
  const QString dir = fi.absolutePath() + QLatin1Char('/');
  int n = 1;
  while (QFileInfo::exists(dir + stem + QStringLiteral("_serult") + QString::number(n) + ext))
    ++n;
  aside = dir + stem + QStringLiteral("_serult") + QString::number(n) + ext;
  if (!QFile::rename(file, aside))
    return false;
  // The journal goes with its file: left behind it would be played into the next file of the name.
  for (const char *companion : {"-journal", "-wal", "-shm"})
    if (QFileInfo::exists(file + QLatin1String(companion)))
      QFile::rename(file + QLatin1String(companion), aside + QLatin1String(companion));
  return true;
}

namespace {

const QString kSection = QStringLiteral("Database");

enum class TFileState { Sound, Damaged, Busy, Unreadable };

// What SQLite says of 'file' when it opens and checks it; 'message' gets its words otherwise.
TFileState ProbeDatabaseFile(const QString &file, QString &message) {
  TConnection probe(QStringLiteral("ProbeDatabaseFile"));
  probe.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
  try {
    probe.Open();
    // The whole check: an index that no longer matches its table is damage as well.
    QSqlQuery q = probe.Exec(QStringLiteral("PRAGMA integrity_check(1)"));
    message = q.next() ? q.value(0).toString() : QString();
    return message == QLatin1String("ok") ? TFileState::Sound : TFileState::Damaged;
  } catch (const EDatabaseError &e) {
    message = e.Message();
    if (IsDamagedDatabaseError(e))
      return TFileState::Damaged;
    return IsBusyDatabaseError(e) ? TFileState::Busy : TFileState::Unreadable;
  }
}

bool SameFile(const QString &a, const QString &b) {
  return !a.isEmpty() && !b.isEmpty() &&
         QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The Access data store of the project (not a PostgreSQL one).
bool IsDataStoreFile(const QString &path) {
  const TDmVars &v = DmVars();
  return !v.SqlServerMode && SameFile(path, v.DataDir + v.DataDbName);
}

} // namespace

bool TBackupRepair::RepairRestartPending() {
  if (!askedThisRun && !countReset) {
    // This start needed no repair: the count of repairs in a row starts again.
    countReset = true;
    TIniFile ini(ProgramIniPath());
    if (ini.ReadInteger(kSection, QLatin1String(RepairAttemptsKey), 0) != 0)
      ini.DeleteKey(kSection, QLatin1String(RepairAttemptsKey));
  }
  return pending;
}

bool TBackupRepair::BackupFile(const QString &fileName, QString &backupPath) {
  return tarvindo::BackupFile(fileName, backupPath);
}

TBackupRepair::TToolResult TBackupRepair::RunTool(const QString &database, const QString &work,
                                                  QString &failure) {
  const QString program = tool.contains(QLatin1Char('/')) ? tool : QStandardPaths::findExecutable(tool);
  if (program.isEmpty() || !QFileInfo(program).isExecutable())
    return TToolResult::NotStarted;
  const QString script = work + QStringLiteral(".sql");
  struct TRemoveScript {
    QString path;
    ~TRemoveScript() { QFile::remove(path); }
  } removeScript{script};
  // What can still be read, as SQL; the tool reads a damaged table forwards and then backwards
  // from its end. Every name is an argument of its own: no shell reads them.
  bool ended = false;
  if (!ShellExecAndWait(program, {QStringLiteral("-batch"), database, QStringLiteral(".dump")},
                        TExecFiles{QString(), script}, &ended))
    return TToolResult::NotStarted;
  if (!ended)
    return TToolResult::Interrupted;
  QFile f(script);
  if (!f.open(QIODevice::ReadOnly)) {
    failure = QStringLiteral("Nincs meg a javított adatbázis.");
    return TToolResult::Failed;
  }
  QByteArray text = f.readAll().trimmed();
  f.close();
  // A dump that met errors ends by rolling back what it salvaged: keep it instead.
  static const QByteArray rollback = QByteArrayLiteral("ROLLBACK; -- due to errors");
  if (text.endsWith(rollback))
    text = text.chopped(rollback.size()) + QByteArrayLiteral("COMMIT;");
  else if (!text.endsWith(QByteArrayLiteral("COMMIT;"))) {
    failure = QStringLiteral("Nincs meg a javított adatbázis: a sérült fájlból semmi sem olvasható.");
    return TToolResult::Failed;
  }
  if (!text.contains(QByteArrayLiteral("CREATE TABLE"))) {
    failure = QStringLiteral("Nincs meg a javított adatbázis: a sérült fájlból egy tábla sem olvasható.");
    return TToolResult::Failed;
  }
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text + '\n') != text.size() + 1) {
    failure = QStringLiteral("A javító parancsfájl nem írható: ") + script;
    return TToolResult::Failed;
  }
  f.close();
  // The script into the work file. Safe mode: a dot-command hidden in the damaged file's
  // schema texts runs nothing.
  if (!ShellExecAndWait(program, {QStringLiteral("-batch"), QStringLiteral("-safe"), work},
                        TExecFiles{script, QString()}, &ended))
    return TToolResult::NotStarted;
  if (!ended)
    return TToolResult::Interrupted;
  int tables = 0;
  if (!CheckDatabaseFile(work, tables, failure))
    return TToolResult::Failed;
  if (tables == 0) {
    failure = QStringLiteral("Nincs meg a javított adatbázis: egy tábla sem került bele.");
    return TToolResult::Failed;
  }
  return TToolResult::Made;
}

bool TBackupRepair::RepairDatabase(TConnection &connection) {
  connection.Close();
  const QString database = DatabasePathOf(connection.ConnectionString());
  if (database.isEmpty())
    return true;
  if (connection.Dialect() != TSqlDialect::SQLite) {
    DmErrorInfo(QStringLiteral("Adatbázis javítás csak adatbázis fájlon lehetséges: ") +
                connection.ReportText());
    return false;
  }
  // Only what SQLite itself finds damaged is repaired: a file another program holds, or one that
  // cannot be opened at all, is sound as far as anyone knows, and stays as it is.
  if (QFileInfo::exists(database)) {
    QString message;
    switch (ProbeDatabaseFile(database, message)) {
    case TFileState::Sound:
      return true;
    case TFileState::Busy:
      DmErrorInfo(QStringLiteral("Az adatbázist egy másik program használja, nem javítom; a fájl "
                                 "változatlanul megmarad:\r\r") +
                  database + QStringLiteral("\r\r") + message);
      return false;
    case TFileState::Unreadable:
      DmErrorInfo(QStringLiteral("Az adatbázis nem nyitható meg, de nem sérülés miatt: nem javítom, a fájl "
                                 "változatlanul megmarad:\r\r") +
                  database + QStringLiteral("\r\r") + message);
      return false;
    case TFileState::Damaged:
      break;
    }
  }
  askedThisRun = true;
  TIniFile ini(ProgramIniPath());
  const int attempts = ini.ReadInteger(kSection, QLatin1String(RepairAttemptsKey), 0);
  if (attempts >= MaxRepairAttempts) {
    DmErrorInfo(QStringLiteral("Az adatbázis %1 javítás és újraindítás után sem használható, nem javítom "
                               "újra:\r\r%2\r\rA mentések a BACKUP mappában vannak.")
                    .arg(attempts)
                    .arg(database));
    return false;
  }
  const QFileInfo fi(database);
  const QString work = fi.absolutePath() + QStringLiteral("/TEMP") + fi.fileName();
  // Nothing is touched without a copy.
  QString backup;
  if (!tarvindo::BackupFile(database, backup)) {
    DmErrorInfo(QStringLiteral("Adatbázis mentés nem sikerült! ") + backup +
                QStringLiteral("\r\rAz adatbázis javítása elmarad: ") + database);
    return false;
  }
  ini.WriteInteger(kSection, QLatin1String(RepairAttemptsKey), attempts + 1);
  QFile::remove(work);
  RemoveCompanionFiles(work);
  QString failure;
  const TToolResult made = RunTool(fi.absoluteFilePath(), work, failure);
  if (made == TToolResult::Interrupted) {
    // The program is quitting while the tool runs: the files stay as they are.
    DmErrorInfo(QStringLiteral("Az adatbázis javítása megszakadt: ") + database);
    return false;
  }
  // A data store that stays damaged is put aside, never deleted: the next start creates an empty
  // one, and the report says where both copies of the old one are.
  const auto putAside = [&] {
    if (!IsDataStoreFile(database))
      return QStringLiteral("\r\rA fájl a helyén marad; biztonsági másolata: ") + backup;
    QString aside;
    if (!MoveAside(database, aside))
      return QStringLiteral("\r\rA sérült adatbázis nem nevezhető át, a helyén marad; biztonsági "
                            "másolata: ") +
             backup;
    return QStringLiteral("\r\rA program új, üres adatbázisba menti az adatokat. A régi adatok biztonsági "
                          "másolata: ") +
           backup + QStringLiteral("\r\rA sérült adatbázis új helye: ") + aside;
  };
  QString report;
  bool result = true;
  if (made == TToolResult::NotStarted) {
    report = QStringLiteral("A sqlite3 adatbázis karbantartó nincs telepítve!\r\r") + database + putAside();
    result = false;
  } else if (made == TToolResult::Made) {
    // The damaged file stays in the backup folder.
    RemoveCompanionFiles(database);
    if (ReplaceFile(work, database)) {
      report = QStringLiteral("Az adatbázis javítva: ") + database +
               QStringLiteral("\r\rA sérült fájl biztonsági másolata: ") + backup +
               QStringLiteral("\r\rA javított fájl a sérültből olvasható sorokat tartalmazza; ami nem "
                              "volt olvasható, elveszett.");
    } else {
      report = QStringLiteral("Hiba az adatbázis karbantartásakor!\r\r") + database +
               QStringLiteral("\r\rA javított adatbázis nem tehető a helyére: ") + work;
      result = false;
    }
  } else {
    QFile::remove(work);
    report = QStringLiteral("Hiba az adatbázis karbantartásakor!\r\r") + database + QStringLiteral("\r\r") +
             failure + putAside();
    result = false;
  }
  DmErrorInfo(report);
  // The start-up opens the renewed file; in place of a data store put aside it creates an empty one.
  // The start after the restart shows the report once more, where the user sees it.
  const QString carried = ini.ReadString(kSection, QLatin1String(RepairReportKey), QString());
  ini.WriteString(kSection, QLatin1String(RepairReportKey),
                  (carried.isEmpty() ? QString() : carried + QStringLiteral(" | ")) + OneLine(report));
  pending = true;
  return result;
}

QString TBackupRepair::TakeRepairReport() {
  // The start that repaired restarts: its successor takes the report.
  if (pending)
    return QString();
  TIniFile ini(ProgramIniPath());
  const QString report = ini.ReadString(kSection, QLatin1String(RepairReportKey), QString());
  if (!report.isEmpty())
    ini.DeleteKey(kSection, QLatin1String(RepairReportKey));
  return report;
}

} // namespace tarvindo
