// Numbered backup copies, and the repair of SQLite files damaged on purpose with Debian's sqlite3
// tool, capped across restarts; files that are only held by another program or cannot be opened
// are never touched, and a data store that cannot be repaired is moved aside, never deleted.
#include <QtTest>

#include "BackupRepair.h"
#include "Dm.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "SqlDataSet.h"
#include "SqliteLock.h"

#include <QSqlQuery>

using namespace tarvindo;

namespace {

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray ReadFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database of 'rows' rows of about 200 bytes in table "Saved1", and a small second table.
void MakeDatabase(const QString &path, int rows) {
  TConnection c(QStringLiteral("make"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + path);
  c.Open();
  c.Exec(QStringLiteral(
      "CREATE TABLE Saved1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ertek FLOAT, Szoveg VARCHAR(250))"));
  c.Exec(QStringLiteral("CREATE TABLE Grafikon (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nev VARCHAR(50))"));
  c.Exec(QStringLiteral("INSERT INTO Grafikon (Nev) VALUES ('Kazán')"));
  c.BeginTrans();
  for (int i = 0; i < rows; ++i)
    c.Exec(QStringLiteral("INSERT INTO Saved1 (Ertek, Szoveg) VALUES (?, ?)"),
           {i, QString(200, QLatin1Char('a' + i % 26))});
  c.CommitTrans();
  c.Close();
}

int Count(const QString &path, const QString &table) {
  TConnection c(QStringLiteral("count"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + path);
  c.Open();
  QSqlQuery q = c.Exec(QStringLiteral("SELECT count(*) FROM ") + table);
  return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestBackupRepair : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void backupTakesFirstFreeNumber_data();
  void backupTakesFirstFreeNumber();
  void backupOfMissingFileFails();
  void databasePathOf_data();
  void databasePathOf();
  void damagedFileRepairedWithReadableRows();
  void unrepairableFileStopsAfterCappedAttempts();
  void startWithoutRepairResetsTheCount();
  void damageAfterCappedRepairsAdvisesNoRestart();
  void onlyDamagedFileRepaired_data();
  void onlyDamagedFileRepaired();
  void unrepairedDataStoreMovedAside_data();
  void unrepairedDataStoreMovedAside();

 private:
  std::unique_ptr<QTemporaryDir> dir;
  QStringList errors;
};

void TestBackupRepair::init() {
  dir = std::make_unique<QTemporaryDir>();
  SetProgramDir(dir->path());
  DmVars() = TDmVars();
  DmVars().DataDir = dir->path() + QLatin1Char('/');
  errors.clear();
  // Each case is a run of its own: no damage of an earlier one holds the error line.
  ErrorChannel().Clear();
  ErrorChannel().SetErrorLineHook([this](const QString &t) { errors.append(t); });
}

void TestBackupRepair::cleanup() {
  ErrorChannel().SetErrorLineHook({});
  SetProgramDir(QString());
  dir.reset();
}

void TestBackupRepair::backupTakesFirstFreeNumber_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("existing");
  QTest::addColumn<QString>("expected");
  QTest::newRow("first copy, folder made") << "Kazan.db" << QStringList() << "Kazan1.db";
  QTest::newRow("after 1 and 2") << "Kazan.db" << QStringList{"Kazan1.db", "Kazan2.db"} << "Kazan3.db";
  QTest::newRow("gap at 1 filled first")
      << "Kazan.db" << QStringList{"Kazan2.db", "Kazan3.db"} << "Kazan1.db";
  QTest::newRow("without extension") << "Kazan" << QStringList{"Kazan1"} << "Kazan2";
  QTest::newRow("dotted stem") << "Kazan.v2.db" << QStringList() << "Kazan.v21.db";
}

void TestBackupRepair::backupTakesFirstFreeNumber() {
  QFETCH(QString, file);
  QFETCH(QStringList, existing);
  QFETCH(QString, expected);
  const QString folder = dir->filePath(QStringLiteral("ADAT"));
  QVERIFY(QDir().mkpath(folder));
  for (const QString &e : existing) {
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/BACKUP")));
    WriteFile(folder + QStringLiteral("/BACKUP/") + e, "old");
  }
  WriteFile(folder + QLatin1Char('/') + file, "project bytes");
  QString path;
  QVERIFY(BackupFile(folder + QLatin1Char('/') + file, path));
  QCOMPARE(path, folder + QStringLiteral("/BACKUP/") + expected);
  QCOMPARE(ReadFile(path), QByteArray("project bytes"));
  for (const QString &e : existing)
    QCOMPARE(ReadFile(folder + QStringLiteral("/BACKUP/") + e), QByteArray("old"));
}

void TestBackupRepair::backupOfMissingFileFails() {
  QString path;
  QVERIFY(!BackupFile(dir->filePath(QStringLiteral("Nincs.db")), path));
  // The path is set whatever the result, and nothing bears the name.
  QCOMPARE(path, dir->filePath(QStringLiteral("BACKUP/Nincs1.db")));
  QVERIFY(!QFileInfo::exists(path));
}

void TestBackupRepair::databasePathOf_data() {
  QTest::addColumn<QString>("connection");
  QTest::addColumn<QString>("path");
  QTest::newRow("data source last") << "Driver=QSQLITE;Data Source=/a/b/Kazan Data.db"
                                    << "/a/b/Kazan Data.db";
  QTest::newRow("more after") << "Data Source=/a/Kazan.db;Mode=2"
                              << "/a/Kazan.db";
  QTest::newRow("no source") << "Driver=QSQLITE;Initial Catalog=x"
                             << "";
}

void TestBackupRepair::databasePathOf() {
  QFETCH(QString, connection);
  QFETCH(QString, path);
  QCOMPARE(DatabasePathOf(connection), path);
}

void TestBackupRepair::damagedFileRepairedWithReadableRows() {
  const QString db = dir->filePath(QStringLiteral("TarvindoData.db"));
  MakeDatabase(db, 2000);
  // A page in the middle of the history table overwritten.
  QFile f(db);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.size() > 60 * 4096);
  f.seek(40 * 4096);
  f.write(QByteArray(4096, '\xA5'));
  f.close();
  const QByteArray damaged = ReadFile(db);

  TConnection conn(QStringLiteral("ConnectData"));
  conn.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + db);
  TBackupRepair repair;
  QVERIFY2(repair.RepairDatabase(conn), qPrintable(errors.join(QLatin1Char('\n'))));
  QVERIFY(repair.RepairRestartPending());
  const int rows = Count(db, QStringLiteral("Saved1"));
  QVERIFY2(rows > 1500 && rows < 2000, qPrintable(QString::number(rows)));
  QCOMPARE(Count(db, QStringLiteral("Grafikon")), 1);
  // The damaged file is kept; no work file or script is left.
  QCOMPARE(ReadFile(dir->filePath(QStringLiteral("BACKUP/TarvindoData1.db"))), damaged);
  QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("TEMPTarvindoData.db"))));
  QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("TEMPTarvindoData.db.sql"))));
  QVERIFY(!conn.Connected());
}

void TestBackupRepair::unrepairableFileStopsAfterCappedAttempts() {
  // Not the data store: the file is never deleted, so each start would repair it again.
  const QString db = dir->filePath(QStringLiteral("Kazan.db"));
  WriteFile(db, QByteArray(8192, '\x5A'));
  TConnection conn(QStringLiteral("Connection"));
  conn.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + db);
  for (int start = 1; start <= TBackupRepair::MaxRepairAttempts + 1; ++start) {
    errors.clear();
    TBackupRepair repair; // each start of the program has its own
    QVERIFY(!repair.RepairDatabase(conn));
    const bool capped = start > TBackupRepair::MaxRepairAttempts;
    QCOMPARE(repair.RepairRestartPending(), !capped);
    QCOMPARE(QFileInfo::exists(dir->filePath(QStringLiteral("BACKUP/Kazan%1.db").arg(start))), !capped);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(
        errors[0].contains(capped ? QStringLiteral("nem javítom újra") : QStringLiteral("karbantartásakor")),
        qPrintable(errors[0]));
  }
  QCOMPARE(ReadFile(db), QByteArray(8192, '\x5A'));
}

void TestBackupRepair::startWithoutRepairResetsTheCount() {
  TIniFile(ProgramIniPath()).WriteInteger(QStringLiteral("Database"), QLatin1String(RepairAttemptsKey), 2);
  TBackupRepair quiet;
  QVERIFY(!quiet.RepairRestartPending());
  QCOMPARE(TIniFile(ProgramIniPath())
               .ReadInteger(QStringLiteral("Database"), QLatin1String(RepairAttemptsKey), -1),
           -1);
}

// The repairs of the start-up gave up: the report of the damage found while running no longer
// tells the user to restart so that the file is repaired.
void TestBackupRepair::damageAfterCappedRepairsAdvisesNoRestart() {
  const QString db = dir->filePath(QStringLiteral("TarvindoData.db"));
  {
    TConnection c(QStringLiteral("make"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + db);
    c.Open();
    c.Exec(QStringLiteral("CREATE TABLE Saved1 (Id INTEGER PRIMARY KEY, AValue FLOAT)"));
    c.Exec(QStringLiteral("CREATE TABLE Saved2 (Id INTEGER PRIMARY KEY, AValue FLOAT)"));
  }
  {
    // Saved2's root page, the third of the file, overwritten.
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(2 * 4096));
    f.write(QByteArray(4096, '\x5A'));
  }
  TIniFile(ProgramIniPath())
      .WriteInteger(QStringLiteral("Database"), QLatin1String(RepairAttemptsKey),
                    TBackupRepair::MaxRepairAttempts);
  QStringList reports;
  ErrorChannel().SetErrorLineHook([&](const QString &t) { reports << t; });
  {
    TDm dm;
    dm.ConnectData.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + db);
    dm.ConnectData.Open();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.ConnectData.Exec(QStringLiteral("SELECT * FROM Saved2")));
  }
  ErrorChannel().SetErrorLineHook({});
  QCOMPARE(reports.size(), 1);
  QVERIFY2(reports[0].contains(QStringLiteral("nem javítja újra")) &&
               !reports[0].contains(QStringLiteral("Indítsa újra")),
           qPrintable(reports[0]));
}

void TestBackupRepair::onlyDamagedFileRepaired_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("usable");
  QTest::addColumn<QString>("report");
  QTest::newRow("sound") << "sound" << true << "";
  QTest::newRow("locked but sound") << "locked" << false << "egy másik program használja";
  QTest::newRow("folder in its place") << "folder" << false << "nem sérülés miatt";
}

// The data store is repaired only when SQLite finds it damaged: held by another program or not
// openable at all, it is reported and left exactly as it was, with no copy and no restart.
void TestBackupRepair::onlyDamagedFileRepaired() {
  QFETCH(QString, kind);
  QFETCH(bool, usable);
  QFETCH(QString, report);
  const QString db = dir->filePath(QStringLiteral("TarvindoData.db"));
  std::unique_ptr<test::TSqliteLock> lock;
  if (kind == "folder") {
    QVERIFY(QDir().mkpath(db));
  } else {
    MakeDatabase(db, 100);
    if (kind == "locked") {
      lock = std::make_unique<test::TSqliteLock>(
          db, QStringLiteral("INSERT INTO Grafikon (Nev) VALUES ('másik')"));
      QVERIFY(lock->Held());
    }
  }
  TConnection conn(QStringLiteral("ConnectData"));
  conn.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + db);
  TBackupRepair repair;
  QCOMPARE(repair.RepairDatabase(conn), usable);
  QVERIFY(!repair.RepairRestartPending());
  if (report.isEmpty()) {
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
  } else {
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(report) && errors[0].contains(db), qPrintable(errors[0]));
  }
  QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("BACKUP"))));
  lock.reset();
  if (kind == "folder") {
    QVERIFY(QFileInfo(db).isDir());
  } else {
    QCOMPARE(Count(db, QStringLiteral("Saved1")), 100);
    QCOMPARE(Count(db, QStringLiteral("Grafikon")), 1);
  }
}

void TestBackupRepair::unrepairedDataStoreMovedAside_data() {
  QTest::addColumn<bool>("toolMissing");
  QTest::addColumn<QString>("report"); // %1 the file, %2 its copy in BACKUP, %3 where it went
  const QString kept = QStringLiteral("\r\rA program új, üres adatbázisba menti az adatokat. A régi adatok "
                                      "biztonsági másolata: %2\r\rA sérült adatbázis új helye: %3");
  QTest::newRow("repair tool missing")
      << true << QStringLiteral("A sqlite3 adatbázis karbantartó nincs telepítve!\r\r%1") + kept;
  QTest::newRow("nothing readable") << false
                                    << QStringLiteral(
                                           "Hiba az adatbázis karbantartásakor!\r\r%1\r\rNincs meg a "
                                           "javított adatbázis: a sérült fájlból egy tábla sem olvasható.") +
                                           kept;
}

// A damaged data store that cannot be repaired is moved aside, never deleted; the report names
// where it went and where its copy is, and the restart creates an empty one in its place.
void TestBackupRepair::unrepairedDataStoreMovedAside() {
  QFETCH(bool, toolMissing);
  QFETCH(QString, report);
  const QString db = dir->filePath(QStringLiteral("TarvindoData.db"));
  QByteArray damaged;
  if (toolMissing) {
    MakeDatabase(db, 2000);
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(40 * 4096);
    f.write(QByteArray(4096, '\xA5'));
    f.close();
    damaged = ReadFile(db);
  } else {
    damaged = QByteArray(8192, '\x5A');
    WriteFile(db, damaged);
  }
  TConnection conn(QStringLiteral("ConnectData"));
  conn.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + db);
  TBackupRepair repair;
  if (toolMissing)
    repair.SetTool(dir->filePath(QStringLiteral("nincs/sqlite3")));
  QVERIFY(!repair.RepairDatabase(conn));
  QVERIFY(repair.RepairRestartPending());
  const QString aside = dir->filePath(QStringLiteral("TarvindoData_serult1.db"));
  const QString backup = dir->filePath(QStringLiteral("BACKUP/TarvindoData1.db"));
  QVERIFY(!QFileInfo::exists(db));
  QCOMPARE(ReadFile(aside), damaged);
  QCOMPARE(ReadFile(backup), damaged);
  QCOMPARE(errors, QStringList{report.arg(db, backup, aside)});
  // The start after the restart has it to show: on one line, its parts apart.
  QCOMPARE(TBackupRepair().TakeRepairReport(), OneLine(report.arg(db, backup, aside)));
}

QTEST_GUILESS_MAIN(TestBackupRepair)
#include "tst_backuprepair.moc"
