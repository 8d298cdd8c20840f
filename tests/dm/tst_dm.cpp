// The data module: the connections phase against real files and a real PostgreSQL server, and
// every declared table built in an empty project and data store.
#include <QSqlError>
#include <QtTest>

#include "BackupRepair.h"
#include "Dm.h"
#include "DmStartUp.h"
#include "DmTables.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "RefusingPort.h"
#include "Schema.h"
#include "StartedProject.h"
#include "TableColumns.h"
#include "TestDb.h"

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Joins the text of the files in the LOG folder of whichever program folder is set when it is
// called, so a count over the result covers each start the test has made so far. A missing or
// empty folder gives an empty string, so a check that a text is absent also passes when nothing
// was logged.
QString LogText() {
  QString all;
  QDir dir(ProgramPath(QStringLiteral("LOG")));
  for (const QString &f : dir.entryList(QDir::Files)) {
    QFile file(dir.filePath(f));
    if (file.open(QIODevice::ReadOnly))
      all += QString::fromUtf8(file.readAll());
  }
  return all;
}

// A program folder of its own for one test, with the unit variables back at their start values.
struct TProgramFolder {
  // DmVars() is shared by the whole process, so without the reset a value left by an earlier test
  // or data row could pass for one the phase under test has set. The temporary folder exists
  // before this body runs, as members are built first.
  TProgramFolder() {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    DmVars() = TDmVars();
  }
  // The body runs before 'dir' is destroyed, so the program folder is unset before its directory
  // is removed. A TDm declared after the folder in a test is destroyed before it, while its files
  // still exist.
  ~TProgramFolder() { SetProgramDir(QString()); }
  QString Path(const QString &rel) const { return dir.filePath(rel); }
  // Writes a key as a user would have it before a start, so it has to be called ahead of the
  // ConnectionsPhase() that is meant to read it. The ini object lives for this one statement and
  // is not held open beside the data module's own.
  void Ini(const QString &key, const QString &value, const QString &section = QStringLiteral("Database")) {
    TIniFile(ProgramIniPath()).WriteString(section, key, value);
  }
  QString IniValue(const QString &key, const QString &section = QStringLiteral("Database")) const {
    return TIniFile(ProgramIniPath()).ReadString(section, key, QStringLiteral("<none>"));
  }
  QTemporaryDir dir;
};

// Stands in for the real repair and counts how often the data module asks for one. Told to fix, it
// deletes the file that the connection's Data Source names and reports success, so the next
// opening starts a new file; otherwise it leaves the file alone and returns false.
class TCountingRepair : public IDatabaseRepair {
 public:
  explicit TCountingRepair(bool fix) : fix_(fix) {}
  bool RepairDatabase(TConnection &c) override {
    ++calls;
    if (!fix_)
      return false;
    // A repair that saves what it can: here nothing, the file starts empty.
    QFile::remove(TConnection::Param(c.ConnectionString(), QStringLiteral("Data Source")));
    return true;
  }
  int calls = 0;

 private:
  bool fix_;
};

// "type" words of a column as the expectation file writes them.
QMap<QString, QString> ColumnTypes(TConnection &c, const QString &table) {
  // The map sorts by name and so loses the columns' order in the table, which ColumnOrder() reads
  // separately. Callers look names up in lower case.
  QMap<QString, QString> out;
  for (const TColumn &column : TableColumns(c, table))
    out.insert(column.name, column.type);
  return out;
}

// Gives the column names in table order for either database, in the lower case the expectations
// use. A table that does not exist gives an empty list, so a comparison with the expected columns
// fails instead of passing by accident.
QStringList ColumnOrder(TConnection &c, const QString &table) {
  QStringList out;
  if (c.Dialect() == TSqlDialect::SQLite) {
    QSqlQuery q = c.Exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next())
      out.append(q.value(1).toString().toLower());
  } else {
    QSqlQuery q =
        c.Exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                              "current_schema() AND table_name = ? ORDER BY ordinal_position"),
               {table.toLower()});
    while (q.next())
      out.append(q.value(0).toString());
  }
  return out;
}

// Looks for the column in the text of the index definitions, so the two branches differ. SQLite's
// finds the quoted name anywhere in the statement, while PostgreSQL's wants it right after the
// opening bracket, as the first column of the index.
bool HasIndexOn(TConnection &c, const QString &table, const QString &column) {
  if (c.Dialect() == TSqlDialect::SQLite) {
    // The comparison of tbl_name is case sensitive, so the table must be spelled as it was
    // created. The indexes SQLite makes by itself for a key have a null sql, which reads as an
    // empty string and never matches.
    QSqlQuery q = c.Exec(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"), {table});
    while (q.next())
      if (q.value(0).toString().contains(QLatin1Char('"') + column + QLatin1Char('"')))
        return true;
    return false;
  }
  QSqlQuery q =
      c.Exec(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = ?"), {table.toLower()});
  while (q.next())
    if (q.value(0).toString().contains(QLatin1Char('(') + column.toLower()))
      return true;
  return false;
}

// A file that cannot be opened gives the same empty array as an empty file. The comparisons with
// the BACKUP copies rest on the damaged file having been readable when its bytes were taken.
QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites 'pages' pages of 'file' from page 'first' (numbered from 1), and counts the file as
// changed by another writer, so that an open connection reads the pages anew.
void DamagePages(const QString &file, int first, int pages) {
  // ReadWrite keeps the rest of the file, where WriteOnly would truncate it. QVERIFY returns from
  // this helper alone: the test is marked as failed, but its next line still runs.
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadWrite));
  // Pages count from 1, so page 3 starts at byte 2 * 4096 = 8192. The cast makes the product
  // 64-bit. Page 1 holds the file header and the counter changed below, so callers pass a later
  // page.
  QVERIFY(f.seek(qint64(first - 1) * 4096));
  f.write(QByteArray(pages * 4096, '\xA5'));
  // SQLite keeps its file change counter in four bytes at offset 24, highest byte first, so index
  // 3 is the lowest. Any different value makes a connection drop its cached pages; without this
  // step it could go on serving the undamaged ones from memory.
  QVERIFY(f.seek(24));
  QByteArray counter = f.read(4);
  counter[3] = char(counter[3] + 1);
  QVERIFY(f.seek(24));
  f.write(counter);
}

// The size of the file in pages, as the connection sees it. Taken before and after a table is
// filled, it tells which pages the table's rows went to.
int PageCount(TConnection &c) {
  QSqlQuery q = c.Exec(QStringLiteral("PRAGMA page_count"));
  return q.next() ? q.value(0).toInt() : 0;
}

// Reduces the check to yes or no; the table count and the failure text are dropped.
bool Sound(const QString &file) {
  int tables = 0;
  QString failure;
  return CheckDatabaseFile(file, tables, failure);
}

} // namespace

// Qt Test runs the slots in their declared order, and one with a matching _data slot once for each
// row. No init or cleanup slot resets anything between them: a test gets its state from its own
// TProgramFolder or TStartedProject, and one that registers a repair has to unregister it, as the
// registration outlives the test.
class TestDm : public QObject {
  Q_OBJECT

 private slots:
  void freshInstallation();
  void maximumSize_data();
  void maximumSize();
  void monthsAfterCompactNotANumber();
  void projectName_data();
  void projectName();
  void pathJoinedWithSeparator_data();
  void pathJoinedWithSeparator();
  void dataStoreRepairedOnce_data();
  void dataStoreRepairedOnce();
  void damageToldOnceAndRepairedAtNextStart();
  void markedFileFoundSoundLeftAsItIs();
  void postgresModeCreatesDatabase_data();
  void postgresModeCreatesDatabase();
  void passwordNeverInLogOrIni();
  void serverRefusesTheDataStore();
  void unconfiguredServerAsksFirst();
  void everyTableMatchesItsDefinition_data();
  void everyTableMatchesItsDefinition();
  void datasetsNamedAndLinked();
  void dateTimeFieldsShowTheirTime();
  void shownFieldsHaveLabels_data();
  void shownFieldsHaveLabels();
};

// The folder holds nothing but LOG, so the phase has to make the databases and write the ini
// defaults by itself, and a missing file must not stop the start.
void TestDm::freshInstallation() {
  TProgramFolder pf;
  TDm dm;
  QCOMPARE(dm.ConnectionsPhase(), TDm::TPhaseResult::Continue);
  QCOMPARE(DmVars().DataDir, pf.Path(QStringLiteral("ADAT/")));
  // The project and the data store go to the ADAT folder, while the clipboard and the undo history
  // lie beside the ini in the program folder.
  for (const char *f : {"ADAT/Tarvindo.db", "ADAT/TarvindoData.db", "ClipBoard.db", "Tarvindo_History.db"})
    QVERIFY2(QFile::exists(pf.Path(QLatin1String(f))), f);
  QCOMPARE(pf.IniValue(QStringLiteral("Maximum size")), QStringLiteral("512MB"));
  QCOMPARE(pf.IniValue(QStringLiteral("Months After Compact")), QStringLiteral("3"));
  QCOMPARE(pf.IniValue(QStringLiteral("MsSql adat szerver")), QStringLiteral("0"));
  QCOMPARE(pf.IniValue(QStringLiteral("Number"), QStringLiteral("Version")), GetVersionText());
  QCOMPARE(pf.IniValue(QStringLiteral("Name")), QStringLiteral("<none>")); // never written here
  QVERIFY(DmVars().VersionChanged);
  // 512MB in units of 1024: 512 * 1024 * 1024 = 536870912.
  QCOMPARE(DmVars().MaxDataSize, qint64(536870912));
  QCOMPARE(DmVars().MonthsAfterCompact, 3);
  QVERIFY(!DmVars().SqlServerMode);
  QVERIFY(dm.Connection.Connected());
  QVERIFY(dm.ConnectData.Connected());
  QCOMPARE(dm.Command, &dm.Connection);
  QVERIFY(LogText().contains(QStringLiteral("A tarvindo.ini fájlban megadott adatbázis nem létezik.")));
  // The second start finds everything in place and the version unchanged.
  TDm again;
  // DmVars() is not reset here, so VersionChanged still holds true from the first start, and the
  // check passes only if this phase clears it. The first data module keeps its connections open
  // meanwhile.
  again.ConnectionsPhase();
  QVERIFY(!DmVars().VersionChanged);
}

// Units are powers of 1024 in either letter case, and a bare number is bytes: 100kb is 100 * 1024
// = 102400, and 1.5GB is 1.5 * 1073741824 = 1610612736. 4GB no longer fits 32 bits, hence the
// qint64 column. A value that cannot be read gives the default of 536870912 and a warning.
void TestDm::maximumSize_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<qint64>("bytes");
  QTest::addColumn<bool>("warned");
  QTest::newRow("1GB") << "1GB" << qint64(1073741824) << false;
  QTest::newRow("4GB") << "4GB" << qint64(4294967296) << false;
  QTest::newRow("100kb") << "100kb" << qint64(102400) << false;
  QTest::newRow("512MB") << "512MB" << qint64(536870912) << false;
  QTest::newRow("plain bytes") << "800000" << qint64(800000) << false;
  QTest::newRow("fraction") << "1.5GB" << qint64(1610612736) << false;
  // A unit without a number counts as unreadable, not as zero, which would have left no room for
  // data.
  QTest::newRow("unit only") << "MB" << qint64(536870912) << true;
  QTest::newRow("two points") << "1.2.3GB" << qint64(536870912) << true;
}

// Each row runs a whole phase with the value already in the ini, then checks the parsed size, the
// warning in the log and the ini text, which must stay as written even where the default was used.
void TestDm::maximumSize() {
  QFETCH(QString, value);
  QFETCH(qint64, bytes);
  QFETCH(bool, warned);
  TProgramFolder pf;
  pf.Ini(QStringLiteral("Maximum size"), value);
  TDm dm;
  dm.ConnectionsPhase();
  QCOMPARE(DmVars().MaxDataSize, bytes);
  QCOMPARE(LogText().contains(QStringLiteral("Hibás \"Maximum size\"")), warned);
  QCOMPARE(pf.IniValue(QStringLiteral("Maximum size")), value); // kept as the user wrote it
  // A bad value stops nothing: the files and connections are set up all the same.
  QVERIFY(dm.Connection.Connected());
  QVERIFY(dm.ConnectData.Connected());
  QVERIFY(dm.UndoConnection.ConnectionString().endsWith(QStringLiteral("Tarvindo_History.db")));
}

void TestDm::monthsAfterCompactNotANumber() {
  TProgramFolder pf;
  pf.Ini(QStringLiteral("Months After Compact"), QStringLiteral("hat"));
  // Neither the default nor a value used in this test, so the 3 below has to come from the phase
  // and not from the start value of the variable.
  DmVars().MonthsAfterCompact = 9;
  TDm dm;
  dm.ConnectionsPhase();
  QCOMPARE(DmVars().MonthsAfterCompact, 3);
  // Text that is no number is replaced by the default in the ini as well, unlike the negative
  // number further down, which stays there as written.
  QCOMPARE(pf.IniValue(QStringLiteral("Months After Compact")), QStringLiteral("3"));
  pf.Ini(QStringLiteral("Months After Compact"), QStringLiteral("6"));
  // The same data module runs the phase again and has to read the ini afresh. The steps give 3 for
  // "hat", 6 for "6" and 3 again for "-7", so the last 3 cannot be a leftover of the 6.
  dm.ConnectionsPhase();
  QCOMPARE(DmVars().MonthsAfterCompact, 6);
  // A negative count is reported and kept as written; compaction keeps the default months.
  pf.Ini(QStringLiteral("Months After Compact"), QStringLiteral("-7"));
  dm.ConnectionsPhase();
  QCOMPARE(DmVars().MonthsAfterCompact, 3);
  QVERIFY(LogText().contains(
      QStringLiteral("Hibás \"Months After Compact\" érték a tarvindo.ini fájlban: \"-7\"")));
  QCOMPARE(pf.IniValue(QStringLiteral("Months After Compact")), QStringLiteral("-7"));
}

// The extension is cut from the name before the others are formed: "Gyar.accdb" gives Gyar, then
// Gyar.db, GyarData.db and Gyar_History.db. The server's name is put in upper case with an
// underscore for each character outside plain letters and digits, so "Kazán 2" ends as KAZ_N_2,
// while the file names keep the accent and the blank.
void TestDm::projectName_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("project");
  QTest::addColumn<QString>("data");
  QTest::addColumn<QString>("undo");
  QTest::addColumn<QString>("server");
  QTest::newRow("bare") << "Gyar"
                        << "Gyar.db"
                        << "GyarData.db"
                        << "Gyar_History.db"
                        << "KelScadaData_GYAR";
  QTest::newRow("old extension") << "Gyar.accdb"
                                 << "Gyar.db"
                                 << "GyarData.db"
                                 << "Gyar_History.db"
                                 << "KelScadaData_GYAR";
  QTest::newRow("accent and blank") << "Kazán 2.db"
                                    << "Kazán 2.db"
                                    << "Kazán 2Data.db"
                                    << "Kazán 2_History.db"
                                    << "KelScadaData_KAZ_N_2";
}

// Checks the names in DmVars() and then the files themselves, so a name worked out well but not
// used for the opening would still fail. The undo file is looked for in the program folder, the
// other two in ADAT.
void TestDm::projectName() {
  QFETCH(QString, name);
  QFETCH(QString, project);
  QFETCH(QString, data);
  QFETCH(QString, undo);
  QFETCH(QString, server);
  TProgramFolder pf;
  pf.Ini(QStringLiteral("Name"), name);
  TDm dm;
  dm.ConnectionsPhase();
  QCOMPARE(DmVars().ProjectDbName, project);
  QCOMPARE(DmVars().DataDbName, data);
  QCOMPARE(DmVars().UndoDbName, undo);
  QCOMPARE(DmVars().SqlDbName, server);
  QVERIFY(QFile::exists(pf.Path(QStringLiteral("ADAT/") + project)));
  QVERIFY(QFile::exists(pf.Path(QStringLiteral("ADAT/") + data)));
  QVERIFY(QFile::exists(pf.Path(undo)));
}

void TestDm::pathJoinedWithSeparator_data() {
  QTest::addColumn<QString>("suffix");
  QTest::newRow("without separator") << QString();
  QTest::newRow("with separator") << QStringLiteral("/");
  QTest::newRow("with backslash") << QStringLiteral("\\");
}

// The three spellings of the path must lead to the same folder, ending in a single slash. That
// folder does not exist beforehand, so the phase also has to create it with its parent.
void TestDm::pathJoinedWithSeparator() {
  QFETCH(QString, suffix);
  TProgramFolder pf;
  pf.Ini(QStringLiteral("Path"), pf.Path(QStringLiteral("sub/data")) + suffix);
  TDm dm;
  dm.ConnectionsPhase();
  QCOMPARE(DmVars().DataDir, pf.Path(QStringLiteral("sub/data/")));
  QVERIFY(QFile::exists(pf.Path(QStringLiteral("sub/data/Tarvindo.db"))));
  QVERIFY(QFile::exists(pf.Path(QStringLiteral("sub/data/TarvindoData.db"))));
  // What plain joining would give for a path without a separator: "sub/data" and "Tarvindo.db" run
  // together into a file one level too high.
  QVERIFY(!QFile::exists(pf.Path(QStringLiteral("sub/dataTarvindo.db"))));
}

void TestDm::dataStoreRepairedOnce_data() {
  QTest::addColumn<bool>("repairWorks");
  QTest::newRow("repair fixes it") << true;
  QTest::newRow("repair does not help") << false;
}

// The project database is left to be created as usual; the data store alone is bad, so the test
// also shows that a store which cannot be opened does not stop the start.
void TestDm::dataStoreRepairedOnce() {
  QFETCH(bool, repairWorks);
  TProgramFolder pf;
  QDir(pf.dir.path()).mkpath(QStringLiteral("ADAT"));
  QFile bad(pf.Path(QStringLiteral("ADAT/TarvindoData.db")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  // A full page of one letter lacks the header SQLite expects, so the file exists but cannot be
  // opened as a database.
  bad.write(QByteArray(4096, 'x')); // not a database
  bad.close();
  TCountingRepair repair(repairWorks);
  SetDatabaseRepair(&repair);
  TDm dm;
  QCOMPARE(dm.ConnectionsPhase(), TDm::TPhaseResult::Continue);
  // Unregistered ahead of the remaining checks, because a failing QCOMPARE returns at once and the
  // repair lives on this test's stack.
  SetDatabaseRepair(nullptr);
  // One call in both rows: the opening is tried again after a repair, but a repair that did not
  // help is not asked for a second time.
  QCOMPARE(repair.calls, 1);
  QCOMPARE(dm.ConnectData.Connected(), repairWorks);
  QCOMPARE(LogText().contains(QStringLiteral("tömörítés után sem nyitható meg")), !repairWorks);
  QVERIFY(dm.Connection.Connected()); // the start-up goes on
}

// Pages in the middle of a history table and the project's e-mail schedules overwritten while the
// station reads them: every road to the rows fails, each file is told once, by its name, and the
// failing statements' own reports are not repeated. The next start checks and repairs both files
// and says so, and the start after its restart shows it once more.
void TestDm::damageToldOnceAndRepairedAtNextStart() {
  // Held by pointer so that a fresh object can take its place for the second start, as a new
  // process would have.
  auto repair = std::make_unique<TBackupRepair>();
  SetDatabaseRepair(repair.get());
  auto p = std::make_unique<test::TStartedProject>();
  const QString dir = DmVars().DataDir;
  const QString dataFile = dir + QStringLiteral("TarvindoData.db");
  const QString projectFile = dir + QStringLiteral("Tarvindo.db");
  TConnection &data = p->dm->ConnectData;
  const int before = PageCount(data);
  data.Exec(QStringLiteral("CREATE TABLE Saved900 (Id INTEGER PRIMARY KEY, Idopont TEXT, AValue FLOAT)"));
  // One transaction for the 6000 rows; otherwise each insert would be a commit of its own with its
  // own write to disk.
  QVERIFY(data.BeginTrans());
  // The minutes repeat after 60 rows while the values keep growing: row 67 gets 10:07 and 33.5.
  // The stamps need not be unique, as Id is the key.
  for (int i = 0; i < 6000; ++i)
    data.Exec(QStringLiteral("INSERT INTO Saved900 (Idopont, AValue) VALUES (?, ?)"),
              {QStringLiteral("2024-05-01 10:%1:00.000").arg(i % 60, 2, 10, QLatin1Char('0')), i * 0.5});
  QVERIFY(data.CommitTrans());
  const int after = PageCount(data);
  // The table must span enough pages for its middle to lie well within its own rows, away from the
  // schema and from the tables made earlier.
  QVERIFY(after - before > 40);
  // Rows are appended in the order of Id, so the pages half way hold rows from the middle. With
  // 100 pages before and 200 after, pages 150 and 151 would be overwritten, and a reader gets some
  // rows before it meets the damage.
  DamagePages(dataFile, (before + after) / 2, 2);
  // Kept for the end of the test, where the copy in BACKUP must equal the file as it was when
  // damaged.
  const QByteArray damagedData = FileBytes(dataFile);

  // Each road reports its failure as its caller does; none of them shows.
  const auto failing = [](const std::function<void()> &read) {
    try {
      read();
    } catch (const EDatabaseError &e) {
      // Reports under the text a timer would use. The log is searched for this text later and must
      // not contain it, which shows that the follow-up reports of a known damage are held back.
      WErrorInfo(QStringLiteral("Error in timer1> ") + e.Message());
      return true;
    }
    // Reached when the read went through without an exception, so the QVERIFY around the call
    // fails on damage that goes unnoticed.
    return false;
  };
  TSqlTable table(TDm::SavedTableDef(900), &data);
  QVERIFY(failing([&] {
    // The loop needs no body: stepping through the rows is what reaches the damaged pages.
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
    }
  }));
  // Counted outside the lambda, as the exception leaves it in the middle of the loop and the
  // number has to survive that.
  int rowsBeforeFailure = 0;
  QVERIFY(failing([&] {
    TSqlQuery rows(&data);
    rows.SetSql(QStringLiteral("SELECT * FROM Saved900"));
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next())
      ++rowsBeforeFailure;
  }));
  // The rows read before the damaged page are no excuse for taking the damage for the end.
  QVERIFY(rowsBeforeFailure > 0);
  // A sum has to visit each row, so a statement that returns a single value meets the damage too.
  QVERIFY(failing([&] { data.Exec(QStringLiteral("SELECT sum(AValue) FROM Saved900")).next(); }));
  {
    // A statement run on the database directly, as the history passes run theirs.
    QSqlQuery q(data.Database());
    // QSqlQuery returns false instead of throwing, so this road has no EDatabaseError to carry the
    // news. The error text is handed to the connection by NoticeLoss(), and the caller's own
    // message that follows must not show up in the errors.
    QVERIFY(!q.exec(QStringLiteral("UPDATE Saved900 SET AValue = 1")));
    data.NoticeLoss(q.lastError().text());
    WErrorInfo(QStringLiteral("Az aktuális adatmentés nem sikerült.\r\r") + q.lastError().text());
  }
  const QString advice = QStringLiteral(
      "Indítsa újra a programot, amint lehet: induláskor ellenőrzi és kijavítja a fájlt, előtte "
      "másolatot tesz róla a BACKUP mappába. Addig a fájl sérült részei nem olvashatók és nem írhatók.");
  // The whole list is compared, so the four reads and the update together may leave this one
  // message and nothing beside it.
  QCOMPARE(p->errors, QStringList{QStringLiteral("A mentett adatokat tartalmazó adatbázis sérült: ") +
                                  dataFile + QStringLiteral("\r\r") + advice +
                                  QStringLiteral("\r\rAz SQLite hibája: database disk image is malformed")});

  // The project's e-mail schedules, read every hour by the duties.
  const int emailPage =
      p->Scalar(p->dm->Connection, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Email'"))
          .toInt();
  // The root page of a table is never page 1, which holds the header and the schema; a 0 here
  // would mean that the table was not found.
  QVERIFY(emailPage > 1);
  DamagePages(projectFile, emailPage, 1);
  const QByteArray damagedProject = FileBytes(projectFile);
  // Two rounds, as the duties would come back later: the first has to tell the damage and the
  // second must add nothing, which the size of 2 below checks together with the message about the
  // data store.
  for (int minute = 0; minute < 2; ++minute)
    QVERIFY(failing([&] {
      TSqlQuery rows(&p->dm->Connection);
      rows.SetSql(QStringLiteral("SELECT * FROM \"Email\""));
      rows.Open();
    }));
  QCOMPARE(p->errors.size(), 2);
  QCOMPARE(p->errors[1], QStringLiteral("A projekt adatbázisa sérült: ") + projectFile +
                             QStringLiteral("\r\r") + advice +
                             QStringLiteral("\r\rAz SQLite hibája: database disk image is malformed"));
  QCOMPARE(LogText().count(QStringLiteral("sérült: ")), 2);
  QVERIFY2(!LogText().contains(QStringLiteral("Error in timer1>")), qPrintable(LogText()));
  // The paths under these keys are how one run tells the next which files to check. Nothing else
  // is carried over when the data module is destroyed.
  const auto marked = [](const char *key) {
    return TIniFile(ProgramIniPath()).ReadString(QStringLiteral("Database"), QLatin1String(key), QString());
  };
  QCOMPARE(marked(DamagedDataKey), dataFile);
  QCOMPARE(marked(DamagedProjectKey), projectFile);

  // The next start: both files checked and repaired, with their copies in BACKUP. A new process
  // starts with an error line that holds nothing.
  table.Close();
  p->errors.clear();
  ErrorChannel().Clear();
  // Destroying the data module lets go of both files before they are repaired. The started project
  // itself stays, since the next start needs its folder and its list of errors.
  p->dm.reset();
  repair = std::make_unique<TBackupRepair>();
  // Has to follow the assignment directly: that destroyed the repair registered until now.
  SetDatabaseRepair(repair.get());
  {
    TDm dm;
    TStartUpHooks hooks;
    // The start-up calls this hook where it would wait, so an empty one lets the test run on.
    hooks.Pause = [](int) {};
    QVERIFY(DataModuleCreate(dm, hooks));
  }
  const QString repairedText = QStringLiteral(
      "Az adatbázis javítva: %1\r\rA sérült fájl biztonsági másolata: %2\r\rA javított fájl a sérültből "
      "olvasható sorokat tartalmazza; ami nem volt olvasható, elveszett.");
  // The two-argument arg() fills both places in one pass, so a percent sign in a path cannot be
  // taken for a place to fill. The copies carry the number 1 because BACKUP holds none of that
  // name yet.
  const QStringList repaired{repairedText.arg(projectFile, dir + QStringLiteral("BACKUP/Tarvindo1.db")),
                             repairedText.arg(dataFile, dir + QStringLiteral("BACKUP/TarvindoData1.db"))};
  // Besides them only the usual note of a project without users.
  QVERIFY2(p->errors.mid(0, 2) == repaired && p->errors.size() == 3,
           qPrintable(p->errors.join(QLatin1Char('\n'))));
  // Equal byte for byte to the damaged file, so the copy was taken before the repair touched
  // anything.
  QCOMPARE(FileBytes(dir + QStringLiteral("BACKUP/Tarvindo1.db")), damagedProject);
  QCOMPARE(FileBytes(dir + QStringLiteral("BACKUP/TarvindoData1.db")), damagedData);
  QVERIFY(Sound(dataFile));
  QVERIFY(Sound(projectFile));
  QCOMPARE(marked(DamagedDataKey), QString());
  QCOMPARE(marked(DamagedProjectKey), QString());
  // The repairing run asks for a restart and has no report to give itself; the report is meant for
  // the run after it.
  QVERIFY(repair->RepairRestartPending());
  QCOMPARE(repair->TakeRepairReport(), QString());
  SetDatabaseRepair(nullptr);
  // The start after the restart: the repairs once more, each on one line.
  TBackupRepair restarted;
  // A new object knows nothing of the repairs, so the text must have been kept outside the
  // process's objects. Taking it also uses it up: the second call gives an empty string.
  QCOMPARE(restarted.TakeRepairReport(), OneLine(repaired[0]) + QStringLiteral(" | ") + OneLine(repaired[1]));
  QCOMPARE(restarted.TakeRepairReport(), QString());
}

// A file marked as damaged by an earlier run that is sound by now: checked, logged and left as it
// is, with no copy and no restart.
void TestDm::markedFileFoundSoundLeftAsItIs() {
  // Declared before the started project, so the repair is there when the project starts and
  // outlives it.
  TBackupRepair repair;
  SetDatabaseRepair(&repair);
  auto p = std::make_unique<test::TStartedProject>();
  const QString dataFile = DmVars().DataDir + QStringLiteral("TarvindoData.db");
  p->dm.reset();
  // Written by hand in place of an earlier run's finding, after the data module has closed the
  // file, which is in fact undamaged.
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("Database"), QLatin1String(DamagedDataKey), dataFile);
  {
    TDm dm;
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    QVERIFY(DataModuleCreate(dm, hooks));
    QVERIFY(dm.ConnectData.Connected());
  }
  SetDatabaseRepair(nullptr);
  QVERIFY2(!p->Errors().contains(QStringLiteral("adatbázis")), qPrintable(p->Errors()));
  QVERIFY(
      LogText().contains(QStringLiteral("A sérültnek talált adatbázis ellenőrzése rendben: ") + dataFile));
  QVERIFY(!QFileInfo::exists(DmVars().DataDir + QStringLiteral("BACKUP")));
  QVERIFY(!repair.RepairRestartPending());
  // The default separates a key that was removed from one merely emptied: the mark must be gone,
  // or each later start would check the file again.
  QCOMPARE(
      TIniFile(ProgramIniPath())
          .ReadString(QStringLiteral("Database"), QLatin1String(DamagedDataKey), QStringLiteral("<none>")),
      QStringLiteral("<none>"));
}

void TestDm::postgresModeCreatesDatabase_data() {
  QTest::addColumn<bool>("libpq");
  QTest::newRow("server name and role") << false;
  QTest::newRow("ConnectionStr") << true;
}

void TestDm::postgresModeCreatesDatabase() {
  QFETCH(bool, libpq);
  TARVINDO_NEED_BACKEND(QStringLiteral("pg"));
  TProgramFolder pf;
  // The process id and the row number keep parallel runs and the two rows on databases of their
  // own: process 4711 gives Proj4711x0 and Proj4711x1.
  const QString project =
      QStringLiteral("Proj%1x%2").arg(QCoreApplication::applicationPid()).arg(libpq ? 1 : 0);
  const QString db = UsePgDataStore(project);
  // This row gives the connection as a libpq string. The name under .invalid can never be
  // resolved, so a successful connection proves that ConnectionStr takes precedence over
  // SqlServerName.
  if (libpq) {
    pf.Ini(QStringLiteral("ConnectionStr"),
           QStringLiteral("host=%1 port=%2 user=%3 application_name=tarvindo_test")
               .arg(qEnvironmentVariable("TARVINDO_TEST_PG_HOST"),
                    qEnvironmentVariable("TARVINDO_TEST_PG_PORT"), PgUser()));
    pf.Ini(QStringLiteral("SqlServerName"), QStringLiteral("unused.invalid"));
  }
  {
    // The block ends before the database is dropped, because PostgreSQL refuses to drop one that
    // still has connections.
    TDm dm;
    QCOMPARE(dm.ConnectionsPhase(), TDm::TPhaseResult::Continue);
    QVERIFY(DmVars().SqlServerMode);
    QCOMPARE(DmVars().SqlDbName, db);
    QVERIFY2(dm.ConnectData.Connected(), qPrintable(LogText()));
    QCOMPARE(dm.ConnectData.Dialect(), TSqlDialect::PostgreSQL);
    // Asks the server itself which database it is, rather than relying on the name kept in
    // DmVars().
    QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT current_database()"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), db);
    QVERIFY(dm.Connection.Connected());
    QCOMPARE(dm.Connection.Dialect(), TSqlDialect::SQLite); // the project stays a file
    QVERIFY(!QFile::exists(pf.Path(QStringLiteral("ADAT/") + project + QStringLiteral("Data.db"))));
    // A second start finds the database there.
    TDm again;
    again.ConnectionsPhase();
    QVERIFY(again.ConnectData.Connected());
  }
  DropPgDataStore(project);
}

// The server answers but the role may not make the database: that refusal is the one report,
// not the opening that could only fail after it.
void TestDm::serverRefusesTheDataStore() {
  TARVINDO_NEED_BACKEND(QStringLiteral("pg"));
  // Roles belong to the whole server and not to one database, so the name must be unique among
  // runs.
  const QString role = UniquePgName("role");
  // The role may log in but not create databases, so the connection to the server succeeds and the
  // refusal comes from CREATE DATABASE.
  PgAdmin(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN NOCREATEDB"));
  TProgramFolder pf;
  // A project name of this process's own, as an existing database of that name would leave nothing
  // to create and so nothing to refuse.
  pf.Ini(QStringLiteral("Name"), QStringLiteral("Tiltott%1").arg(QCoreApplication::applicationPid()));
  pf.Ini(QStringLiteral("MsSql adat szerver"), QStringLiteral("1"));
  pf.Ini(QStringLiteral("SqlServerName"), qEnvironmentVariable("TARVINDO_TEST_PG_HOST") + QLatin1Char(':') +
                                              qEnvironmentVariable("TARVINDO_TEST_PG_PORT"));
  pf.Ini(QStringLiteral("SqlUser"), role);
  {
    TDm dm;
    dm.ConnectionsPhase();
    QVERIFY(!dm.ConnectData.Connected());
  }
  // Dropped ahead of the log checks, since a failing check returns from the test at once. The data
  // module is already gone by now.
  PgAdmin(QStringLiteral("DROP ROLE ") + role);
  const QString log = LogText();
  QCOMPARE(log.count(QStringLiteral("Az adatbázis nem hozható létre.")), 1);
  QVERIFY2(log.contains(QStringLiteral("permission denied to create database")), qPrintable(log));
  QVERIFY(!log.contains(QStringLiteral("A mentett adatokat tartalmazó adatbázis nem nyitható meg!")));
}

void TestDm::passwordNeverInLogOrIni() {
  TProgramFolder pf;
  pf.Ini(QStringLiteral("MsSql adat szerver"), QStringLiteral("1"));
  // A closed port: the failure is reported once, by the opening of the data store.
  const TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  pf.Ini(QStringLiteral("SqlServerName"), QStringLiteral("127.0.0.1:%1").arg(closed.Port));
  pf.Ini(QStringLiteral("SaPwd"), QStringLiteral("Titok-42"));
  TDm dm;
  dm.ConnectionsPhase();
  QVERIFY(!dm.ConnectData.Connected());
  const QString log = LogText();
  // Here the server cannot be reached at all, so the message about creating the database must be
  // absent and the one about opening present: the reverse of a server that answers and refuses.
  QVERIFY(!log.contains(QStringLiteral("Az adatbázis nem hozható létre.")));
  QCOMPARE(log.count(QStringLiteral("A mentett adatokat tartalmazó adatbázis nem nyitható meg!")), 1);
  QVERIFY(log.contains(QStringLiteral("Connection refused")));
  QVERIFY(!log.contains(QStringLiteral("Titok-42")));
  // The two texts of the connection differ on purpose: ReportText() is meant for showing and
  // leaves the password out, ConnectionString() carries it because the driver needs it.
  QVERIFY(!dm.ConnectData.ReportText().contains(QStringLiteral("Titok-42")));
  QVERIFY(dm.ConnectData.ConnectionString().contains(QStringLiteral("Titok-42"))); // still used to connect
  // Taken out of the ini into a file only its owner reads.
  QCOMPARE(pf.IniValue(QStringLiteral("SaPwd")), QStringLiteral("<none>"));
  QFile ini(ProgramIniPath());
  // The raw bytes are searched as well, so the password may not linger under another key or in a
  // comment.
  QVERIFY(ini.open(QIODevice::ReadOnly));
  QVERIFY(!ini.readAll().contains("Titok-42"));
  // The mask picks the group's and the others' read and write bits, and none of them may be set.
  // The owner's bits are left out of the comparison.
  QCOMPARE(QFile::permissions(SaPwdFilePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
           QFileDevice::Permissions());
  QCOMPARE(DmVars().SaPwd, QStringLiteral("Titok-42"));
  // Without this the second phase could leave the old value in place, and the check would pass
  // even if the password file were never read.
  DmVars().SaPwd.clear();
  TDm again;
  again.ConnectionsPhase();
  QCOMPARE(DmVars().SaPwd, QStringLiteral("Titok-42")); // read back from the protected file
}

void TestDm::unconfiguredServerAsksFirst() {
  // Answers yes to each question and records the last one asked and the number of times the
  // project chooser was opened. It is declared before the data module, so it outlives the pointer
  // given to SetHost().
  struct THost : IDmHost {
    void DbNameLabelClick() override { ++chooser; }
    void ShowMessage(const QString &) override {}
    bool AskYesNo(const QString &text) override {
      asked = text;
      return true;
    }
    void SetInf(const QString &, int) override {}
    QString asked;
    int chooser = 0;
  } host;
  TProgramFolder pf;
  pf.Ini(QStringLiteral("MsSql adat szerver"), QStringLiteral("1"));
  TDm dm;
  // Must come before the phase, which puts its question through the host. The yes makes the phase
  // end with Quit, so that the settings can be made first.
  dm.SetHost(&host);
  QCOMPARE(dm.ConnectionsPhase(), TDm::TPhaseResult::Quit);
  QCOMPARE(host.asked,
           QStringLiteral("A mentett adatokat tartalmazó adatbázis nincs konfigurálva. Beállítja előbb?"));
  QCOMPARE(host.chooser, 1); // no Name in the ini
  // The phase leaves defaults for the user to edit: a server name in the ini and a password file
  // beside it, though no connection was made.
  QCOMPARE(pf.IniValue(QStringLiteral("SqlServerName")), QStringLiteral("localhost"));
  QVERIFY(QFile::exists(SaPwdFilePath()));
  QVERIFY(!dm.ConnectData.Connected());
}

void TestDm::everyTableMatchesItsDefinition_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

// Compares the tables the program builds with the list in tables.txt, column by column in type and
// order, and then those made from templates at run time. For "pg" only the data store moves to the
// server; the project, undo, clipboard and block databases stay SQLite files.
void TestDm::everyTableMatchesItsDefinition() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TProgramFolder pf;
  const bool pg = kind == QLatin1String("pg");
  const QString project = QStringLiteral("Empty%1").arg(QCoreApplication::applicationPid());
  pf.Ini(QStringLiteral("Name"), project);
  if (pg)
    UsePgDataStore(project);
  {
    // The block closes the data module's connections before the server's database is dropped at
    // the end.
    TDm dm;
    QCOMPARE(dm.ConnectionsPhase(), TDm::TPhaseResult::Continue);
    QVERIFY(dm.ConnectData.Connected());
    QVERIFY(dm.UndoConnection.ConnectionString().endsWith(project + QStringLiteral("_History.db")));
    dm.UndoConnection.Open();
    dm.ClipConnection.Open();
    // The block file gets its connection string from the test, whereas the phase has already set
    // the one for the undo database.
    dm.BlockConnection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                           pf.Path(QStringLiteral("block.tvblk")));
    dm.BlockConnection.Open();

    QFile expectedFile(QFINDTESTDATA("tables.txt"));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines =
        QString::fromUtf8(expectedFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Guards against a list that is empty or cut short, with which the loop over the lines would
    // check little and still pass.
    QVERIFY(lines.size() > 40);
    // Open every table component (the first on each table brings it to the schema).
    for (const QString &component : dm.ComponentNames()) {
      // Gives null for datasets that are not SQL tables, such as the ones in memory, which have no
      // table in a database. The Urlap ones are left out because their definition is given later,
      // from a template.
      auto *t = qobject_cast<TSqlTable *>(&dm.DataSet(component));
      if (!t || component.startsWith(QLatin1String("Urlap")))
        continue;
      QVERIFY2(OpenTable(*t), qPrintable(component + QStringLiteral(": ") + LogText()));
    }
    QMap<QString, TConnection *> byDb{{QStringLiteral("project"), &dm.Connection},
                                      {QStringLiteral("data"), &dm.ConnectData},
                                      {QStringLiteral("undo"), &dm.UndoConnection},
                                      {QStringLiteral("clip"), &dm.ClipConnection},
                                      {QStringLiteral("block"), &dm.BlockConnection}};
    for (const QString &line : lines) {
      // A line reads "database table: name type, name type", so the head before the first colon
      // holds the key for byDb and the table's name.
      const QString head = line.section(QLatin1Char(':'), 0, 0);
      const QString db = head.section(QLatin1Char(' '), 0, 0);
      const QString table = head.section(QLatin1Char(' '), 1, 1);
      // An unknown database name in the list gives null, which is caught here before the pointer
      // is used.
      TConnection *c = byDb.value(db);
      QVERIFY2(c, qPrintable(db));
      const QMap<QString, QString> got = ColumnTypes(*c, table);
      QStringList expectedOrder;
      for (const QString &col : line.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
        const QString name = col.trimmed().section(QLatin1Char(' '), 0, 0);
        // The type is all that follows the first blank, so it may contain blanks itself, but not a
        // comma, since the columns are split there.
        QString type = col.trimmed().section(QLatin1Char(' '), 1);
        // One word in the list stands for the automatic key in both databases: it reads back as
        // "key" from SQLite and as "integer" from PostgreSQL.
        if (type == QLatin1String("integerkey"))
          type = c->Dialect() == TSqlDialect::SQLite ? QStringLiteral("key") : QStringLiteral("integer");
        expectedOrder.append(name.toLower());
        QVERIFY2(got.contains(name.toLower()),
                 qPrintable(table + QLatin1Char('.') + name + QStringLiteral(" missing")));
        QVERIFY2(got.value(name.toLower()) == type,
                 qPrintable(table + QLatin1Char('.') + name + QStringLiteral(": ") +
                            got.value(name.toLower()) + QStringLiteral(" instead of ") + type));
      }
      // Besides the order this catches surplus columns, which the loop above would not notice as
      // it looks up the expected ones alone.
      QCOMPARE(ColumnOrder(*c, table), expectedOrder);
    }
    // The mended sizes.
    QCOMPARE(ColumnTypes(dm.Connection, QStringLiteral("Users")).value(QStringLiteral("passnev")),
             QStringLiteral("varchar(255)"));
    QCOMPARE(ColumnTypes(dm.Connection, QStringLiteral("SetByPC")).value(QStringLiteral("pcname")),
             QStringLiteral("varchar(64)"));
    QCOMPARE(ColumnTypes(dm.Connection, QStringLiteral("Plc")).value(QStringLiteral("serial")),
             QStringLiteral("varchar(64)"));
    // Recorded tables are read by time.
    QVERIFY(HasIndexOn(dm.ConnectData, QStringLiteral("Events"), QStringLiteral("ATime")));
    QVERIFY(HasIndexOn(dm.ConnectData, QStringLiteral("Alarms"), QStringLiteral("Idopont")));
    // An event's end finds its start by the link.
    QVERIFY(HasIndexOn(dm.ConnectData, QStringLiteral("Events"), QStringLiteral("LinkID")));

    // Tables built from templates.
    TSqlTable saved(TDm::SavedTableDef(12, true), &dm.ConnectData);
    QVERIFY(OpenTable(saved));
    QCOMPARE(ColumnOrder(dm.ConnectData, QStringLiteral("Saved12")).join(QLatin1Char(',')).toLower(),
             QStringLiteral("id,idopont,avalue,linkvalue1"));
    QVERIFY(HasIndexOn(dm.ConnectData, QStringLiteral("Saved12"), QStringLiteral("Idopont")));
    // The appended row stays in editing after the refused Post(), so the fields are set on that
    // same row and the second Post() stores it without another Append().
    saved.Append();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, saved.Post()); // the time stamp is required
    saved.FieldByName("Idopont").SetAsDateTime(QDateTime::currentDateTime());
    saved.FieldByName("AValue").SetAsFloat(2.5);
    saved.Post();
    TSqlTable stack(TDm::StackTableDef(3), &dm.ConnectData);
    QVERIFY(OpenTable(stack));
    QCOMPARE(ColumnTypes(dm.ConnectData, QStringLiteral("stackt3")).value(QStringLiteral("value9")),
             QStringLiteral("float"));
    // A form's own field as a user would define it; in the finished table it stands between the
    // time stamp and the fixed columns.
    TFieldDef listField;
    listField.name = QStringLiteral("UrlapList7");
    listField.type = TFieldType::String;
    listField.size = 40;
    auto &form = dm.Table(QStringLiteral("UrlapTableT"));
    // The component has no fixed table, so the definition has to be given before
    // SyncTableStructure() can build Urlap5 from it.
    form.SetTableDef(TDm::UrlapTableDef(5, {listField}, true));
    QVERIFY(SyncTableStructure(form));
    QCOMPARE(ColumnOrder(dm.ConnectData, QStringLiteral("Urlap5")).join(QLatin1Char(',')).toLower(),
             QStringLiteral("id,idopont,urlaplist7,acknowledge,acktime,userid,rontott,created,modified"));
    // Each undo level has a table of its own, made from the definition of UndoT under another
    // name. Its columns must match those of Undo in order, or rows could not be copied across by
    // position.
    TSqlTable undoLevel(dm.TableDefAs(QStringLiteral("UndoT"), QStringLiteral("Undo7")), &dm.UndoConnection);
    QVERIFY(OpenTable(undoLevel));
    QCOMPARE(ColumnOrder(dm.UndoConnection, QStringLiteral("Undo7")),
             ColumnOrder(dm.UndoConnection, QStringLiteral("Undo")));
  }
  if (pg)
    DropPgDataStore(project);
}

void TestDm::datasetsNamedAndLinked() {
  TProgramFolder pf;
  TDm dm;
  dm.ConnectionsPhase();
  for (const char *name :
       {"ValuesSetsT",  "SavedFieldsT",     "PlcT",        "SettingsT",      "SetByPCT",
        "UserT",        "TelefonT",         "Telefon2T",   "TelefonGroup2T", "AlarmsT",
        "EventsT",      "UserEventT",       "MapsT",       "ControlsT",      "ImageT",
        "ValuesNowT",   "UserNowT",         "ValueTypeT",  "AudChT",         "SimulatorCopyT",
        "SValuesEditT", "MemControlsT",     "UndoLevelT",  "UndoT",          "ClipBoardT",
        "BlockValuesT", "BlockExpressionT", "UrlapTableT", "UrlapFilterT"})
    QVERIFY2(dm.HasDataSet(QLatin1String(name)), name);
  QCOMPARE(dm.DataSet(QStringLiteral("SavedFieldsT")).TableDef().fields.size(), 16);
  QCOMPARE(dm.DataSet(QStringLiteral("UserT")).Filter(), QStringLiteral("AccessDenied<>True"));
  QVERIFY(dm.DataSet(QStringLiteral("UserT")).Filtered());
  QCOMPARE(dm.DataSet(QStringLiteral("ReceptVarT")).MasterSource(), &dm.DataSet(QStringLiteral("ReceptT")));
  QCOMPARE(dm.MemTable(QStringLiteral("UserNowT")).FieldByName("PassNev").Def().size, 255);
  QCOMPARE(dm.DataSet(QStringLiteral("BlockExpressionT")).TableDef().fields.first().type,
           TFieldType::Integer);
  // DataSet() returns a reference and so cannot answer an unknown name with null; it throws.
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.DataSet(QStringLiteral("NoSuchT")));
  // A lookup through the data module's own datasets.
  TSqlTable &plc = dm.Table(QStringLiteral("PlcT"));
  TSqlTable &vars = dm.Table(QStringLiteral("ValuesSetsT"));
  QVERIFY(OpenTable(plc));
  QVERIFY(OpenTable(vars));
  plc.Append();
  plc.FieldByName("Name").SetAsString("PLC-A");
  plc.Post();
  vars.Append();
  // The PLC has to be posted first, as its ID is given by the database and read back from the
  // stored row.
  vars.FieldByName("PlcID").SetAsInteger(plc.FieldByName("ID").AsInteger());
  vars.FieldByName("ValueName").SetAsString("Temp");
  vars.Post();
  // The name was never stored in this row: the Plc field finds it in PlcT through PlcID.
  QCOMPARE(vars.FieldByName("Plc").AsString(), QStringLiteral("PLC-A"));
}

// Every date-time display format of the declarations shows the time, not its letters.
void TestDm::dateTimeFieldsShowTheirTime() {
  // A fixed moment with single-digit minutes and seconds, so the expected 14:05:09 also shows that
  // the format pads with zeros.
  const QDateTime when(QDate(2026, 3, 21), QTime(14, 5, 9));
  size_t count = 0;
  const TTableDecl *decls = DmTableDecls(&count);
  QStringList shown;
  for (size_t i = 0; i < count; ++i) {
    const TTableDef def = ToTableDef(decls[i]);
    for (const TFieldDef &f : def.fields) {
      if (f.type != TFieldType::DateTime || f.displayFormat.isEmpty())
        continue;
      // Qt copies letters it does not know as format signs into the result unchanged, so a letter
      // left in the text betrays a sign of another notation. Month names would be refused too.
      const QString text = when.toString(f.displayFormat);
      QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
               qPrintable(QString::fromUtf8(decls[i].components) + QLatin1Char('.') + f.name +
                          QStringLiteral(": ") + text));
      shown << QString::fromUtf8(decls[i].components) + QLatin1Char('.') + f.name + QLatin1Char('=') + text;
    }
  }
  // The list is searched for whole entries. These two make sure that the loop really reached
  // formats showing a time, as it would also pass if no field had a format.
  QVERIFY(shown.contains(QStringLiteral("HivasT.Idopont=14:05:09")));
  QVERIFY(shown.contains(QStringLiteral("CallDoneT.Idopont=14:05:09")));
}

void TestDm::shownFieldsHaveLabels_data() {
  QTest::addColumn<QString>("component");
  QTest::addColumn<QStringList>("fields");
  // The columns of the station's grids, whose headers once showed the field names.
  QTest::newRow("alarm grid") << QStringLiteral("AlarmsT")
                              << QStringList{"Idopont", "Message2", "Alarm", "Acknowledge", "UserId"};
  QTest::newRow("event grid") << QStringLiteral("EventsT")
                              << QStringList{"ATime",   "EventStr", "EventGroupID", "Alarm", "Acknowledge",
                                             "AckUser", "LinkID",   "EventExpID",   "ItIsOn"};
  QTest::newRow("current values") << QStringLiteral("ValuesNowT")
                                  << QStringList{"Block", "ValueName", "Value", "TypeI", "ValueText"};
  QTest::newRow("simulator grid") << QStringLiteral("SimulatorT")
                                  << QStringList{"Block", "ValueName", "AValue", "ValueText"};
  QTest::newRow("saving computers") << QStringLiteral("SetByPCT") << QStringList{"PcName", "SaveData"};
  QTest::newRow("colour schemas") << QStringLiteral("ColorSchemaT") << QStringList{"SchemaName"};
  QTest::newRow("call links") << QStringLiteral("TelEventLinkT") << QStringList{"EventGroupID", "Active"};
}

// Works on the declarations alone and opens no database. A field passes when its label is set and
// differs from its name, since a label equal to the name would look the same in a grid's header as
// none.
void TestDm::shownFieldsHaveLabels() {
  QFETCH(QString, component);
  QFETCH(QStringList, fields);
  size_t count = 0;
  const TTableDecl *decls = DmTableDecls(&count);
  const TTableDecl *decl = nullptr;
  // One declaration can serve several components, named in a list divided by semicolons. Splitting
  // it and comparing whole names keeps a name from matching inside a longer one, and the loop ends
  // at the first hit.
  for (size_t i = 0; i < count && !decl; ++i)
    if (QString::fromUtf8(decls[i].components).split(QLatin1Char(';')).contains(component))
      decl = &decls[i];
  QVERIFY(decl);
  const TTableDef def = ToTableDef(*decl);
  for (const QString &name : fields) {
    // A negative index means that the declaration has no such field; it is checked before it is
    // used as a subscript.
    const int at = def.IndexOf(name);
    QVERIFY2(at >= 0, qPrintable(name));
    const QString label = def.fields[at].label;
    QVERIFY2(!label.isEmpty() && label != name, qPrintable(name));
  }
}

// Runs on a QCoreApplication without the GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestDm)
#include "tst_dm.moc"
