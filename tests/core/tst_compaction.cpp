// Compaction of a started project's SQLite data store: what is kept, what goes, rows added while
// it runs, a failure part-way, and the disk-full warning; the copy in slices with the events in
// between, and the other stations sharing the file: their work files, their writes after the swap
// and during it.
#include <QtTest>

#include "Compaction.h"
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Schema.h"
#include "SqliteLock.h"
#include "StartedProject.h"

#include <QSqlQuery>

using namespace tarvindo;

namespace {

const QDateTime kNow(QDate(2026, 5, 15), QTime(12, 0));

QString Stamp(const QString &text) {
  return DateTimeStorageText(QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// A started project with the compaction over its data module.
struct TProject : test::TStartedProject {
  std::unique_ptr<TDmData> data;
  TRunState run;
  std::unique_ptr<TCoreContext> context;
  std::unique_ptr<TMailQueueStandIn> mail;
  std::unique_ptr<TDataCompaction> compaction;
  int restarts = 0;

  TProject() {
    data = std::make_unique<TDmData>(*dm);
    context = std::make_unique<TCoreContext>(TCoreContext{run, ErrorChannel(), nullptr, data.get()});
    mail = std::make_unique<TMailQueueStandIn>(*context);
    compaction = std::make_unique<TDataCompaction>(*context, *mail);
    compaction->SetClock([] { return kNow; });
    compaction->SetRestart([this] { ++restarts; });
  }
  // Runs 'act' at the first event that the compaction lets through once it copies tables (the
  // backup copy before it lets events through as well).
  void AtFirstEventOfTheCopy(std::function<void()> act) {
    firstCopyEvent.setInterval(0);
    QObject::connect(&firstCopyEvent, &QTimer::timeout, [this, act] {
      for (const QString &e : std::as_const(errors))
        if (e.startsWith(QStringLiteral("Compact database. Table:"))) {
          firstCopyEvent.stop();
          act();
          return;
        }
    });
    firstCopyEvent.start();
  }
  QTimer firstCopyEvent;
  QString Live() const { return DmVars().DataDir + DmVars().DataDbName; }
  TConnection &Data() { return dm->ConnectData; }
  QVariant Scalar(const QString &sql) { return TStartedProject::Scalar(Data(), sql); }
  void Event(const QString &time, const QString &text) {
    Data().Exec(QStringLiteral("INSERT INTO Events (ATime, EventStr) VALUES (?, ?)"), {Stamp(time), text});
  }
  QStringList Events() { return Texts(Data(), QStringLiteral("SELECT EventStr FROM Events ORDER BY ID")); }
  // A year of history of one variable, a row an hour.
  void YearOfHistory() {
    Data().Exec(CreateTableSql(TDm::SavedTableDef(7), TSqlDialect::SQLite));
    Data().Exec(QStringLiteral("CREATE INDEX Saved7Idopont ON Saved7 (Idopont)"));
    Data().BeginTrans();
    for (QDateTime t = kNow.addYears(-1); t < kNow; t = t.addSecs(3600))
      Data().Exec(QStringLiteral("INSERT INTO Saved7 (Idopont, AValue) VALUES (?, ?)"),
                  {DateTimeStorageText(t), 1.5});
    Data().CommitTrans();
  }
};

} // namespace

class TestCompaction : public QObject {
  Q_OBJECT

 private slots:
  void timeColumn_data();
  void timeColumn();
  void keepsLastMonthsAndShrinks();
  void rowsAddedMeanwhileAreKept();
  void failurePartWayLeavesLiveFile();
  void noRoomForBackupQueuesWarning();
  void largeTableCopiedInSlices();
  void otherStationWritesAfterCompaction();
  void otherStationsWorkFilesLeftAlone_data();
  void otherStationsWorkFilesLeftAlone();
  void writerHoldingTheFileDefersTheSwap();
};

void TestCompaction::timeColumn_data() {
  QTest::addColumn<QStringList>("columns");
  QTest::addColumn<QString>("expected");
  QTest::newRow("none") << QStringList{"ID", "Nev"} << "";
  QTest::newRow("ATime") << QStringList{"ID", "atime"} << "atime";
  QTest::newRow("Idopont over ATime") << QStringList{"ATime", "IDOPONT"} << "IDOPONT";
  QTest::newRow("SendTime over both") << QStringList{"Idopont", "SendTime", "ATime"} << "SendTime";
}

void TestCompaction::timeColumn() {
  QFETCH(QStringList, columns);
  QFETCH(QString, expected);
  QCOMPARE(CompactTimeColumn(columns), expected);
}

void TestCompaction::keepsLastMonthsAndShrinks() {
  TProject p;
  p.YearOfHistory();
  p.Event(QStringLiteral("2026-02-15 00:00:01"), QStringLiteral("marad"));
  p.Event(QStringLiteral("2026-02-15 00:00:00"), QStringLiteral("éjfél, megy"));
  p.Event(QStringLiteral("2026-02-14 23:00:00"), QStringLiteral("megy"));
  p.Data().Exec(QStringLiteral("INSERT INTO SentEmail (ToAddr, SendTime) VALUES ('a@b', ?)"),
                {Stamp(QStringLiteral("2025-01-01 10:00:00"))});
  p.Data().Exec(QStringLiteral("INSERT INTO Grafikon (Grafikon) VALUES ('régi grafikon')"));
  const int grafikon = p.Scalar(QStringLiteral("SELECT count(*) FROM Grafikon")).toInt();
  const int lines = p.Scalar(QStringLiteral("SELECT count(*) FROM GrafikonLines")).toInt();
  const int lastId = p.Scalar(QStringLiteral("SELECT max(Id) FROM Saved7")).toInt();
  const qint64 before = QFileInfo(p.Live()).size();

  p.compaction->CompactDat();
  QVERIFY2(p.restarts == 1, qPrintable(p.Errors()));
  QVERIFY(!p.run.HistorySavingPaused);
  QVERIFY(p.Data().Connected());
  QCOMPARE(p.Events(), QStringList{QStringLiteral("marad")});
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM SentEmail")).toInt(), 0);
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM Grafikon")).toInt(), grafikon);
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM GrafikonLines")).toInt(), lines);
  // After 15 February 00:00 to 15 May 11:00, a row an hour.
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM Saved7")).toInt(), 23 + 88 * 24 + 12);
  QCOMPARE(p.Scalar(QStringLiteral("SELECT max(Id) FROM Saved7")).toInt(), lastId);
  // Ids of dropped rows are not handed out again.
  p.Data().Exec(QStringLiteral("INSERT INTO Saved7 (Idopont, AValue) VALUES (?, 2)"),
                {DateTimeStorageText(kNow)});
  QCOMPARE(p.Scalar(QStringLiteral("SELECT max(Id) FROM Saved7")).toInt(), lastId + 1);
  QVERIFY(p.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                  "'Saved7'"))
              .toInt() > 0);
  QVERIFY2(QFileInfo(p.Live()).size() < before / 2, qPrintable(QString::number(QFileInfo(p.Live()).size())));
  // The old data stays whole in the backup; no work file is left.
  TConnection old(QStringLiteral("old"));
  old.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + DmVars().DataDir +
                          QStringLiteral("BACKUP/TarvindoData1.db"));
  old.Open();
  QSqlQuery q = old.Exec(QStringLiteral("SELECT count(*) FROM Events"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 3);
  QVERIFY(!QFileInfo::exists(CompactWorkFile(PcName())));
}

void TestCompaction::rowsAddedMeanwhileAreKept() {
  TProject p;
  p.Event(QStringLiteral("2026-05-01 08:00:00"), QStringLiteral("előtte"));
  bool pausedMeanwhile = false;
  // While the copy lets the station run: an event is recorded, and the periodic duties ask for
  // a compaction again.
  p.AtFirstEventOfTheCopy([&] {
    pausedMeanwhile = p.run.HistorySavingPaused;
    p.Event(QStringLiteral("2026-05-15 11:59:00"), QStringLiteral("közben"));
    p.Data().Exec(QStringLiteral("INSERT INTO Grafikon (Grafikon) VALUES ('közben')"));
    p.compaction->CompactDat();
  });
  p.compaction->CompactDat();
  QVERIFY(pausedMeanwhile);
  QCOMPARE(p.restarts, 1);
  QCOMPARE(p.Events(), (QStringList{QStringLiteral("előtte"), QStringLiteral("közben")}));
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM Grafikon WHERE Grafikon = 'közben'")).toInt(), 1);
  // The second call made no copy of its own.
  QVERIFY(!QFileInfo::exists(DmVars().DataDir + QStringLiteral("BACKUP/TarvindoData2.db")));
}

void TestCompaction::failurePartWayLeavesLiveFile() {
  TProject p;
  p.YearOfHistory();
  p.Event(QStringLiteral("2025-06-01 08:00:00"), QStringLiteral("régi"));
  const int history = p.Scalar(QStringLiteral("SELECT count(*) FROM Saved7")).toInt();
  // Another step changes the columns of a table copied already: its new rows no longer fit.
  p.AtFirstEventOfTheCopy([&] { p.Data().Exec(QStringLiteral("ALTER TABLE Alarms ADD COLUMN Uj INTEGER")); });
  p.compaction->CompactDat();
  QCOMPARE(p.restarts, 0);
  QVERIFY(!p.run.HistorySavingPaused);
  QVERIFY(p.errors.last().startsWith(QStringLiteral("Hiba compact adatbázis létrehozásakor. ")));
  QVERIFY(p.errors.last().endsWith(QStringLiteral("TableName: Alarms")));
  QCOMPARE(p.Events(), QStringList{QStringLiteral("régi")});
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM Saved7")).toInt(), history);
  QVERIFY(!QFileInfo::exists(CompactWorkFile(PcName())));
}

void TestCompaction::noRoomForBackupQueuesWarning() {
  TProject p;
  TIniFile(ProgramIniPath())
      .WriteString(QStringLiteral("Database"), QLatin1String(DiskFullEmailKey),
                   QStringLiteral("ugyelet@kazan.hu"));
  // The schedules stand at a row of another recipient.
  TDataSet &schedule = p.dm->DataSet(QStringLiteral("EmailTimeT"));
  if (!schedule.Active())
    schedule.Open();
  schedule.Append();
  schedule.FieldByName("ToAddr").SetAsString(QStringLiteral("masik@kazan.hu"));
  schedule.Post();
  p.Event(QStringLiteral("2025-06-01 08:00:00"), QStringLiteral("régi"));
  // The backup folder cannot be made.
  QFile blocker(DmVars().DataDir + QStringLiteral("BACKUP"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  p.compaction->CompactDat();
  QCOMPARE(p.restarts, 0);
  QCOMPARE(p.Events(), QStringList{QStringLiteral("régi")});
  TDataSet &email = p.dm->DataSet(QStringLiteral("EmailT"));
  QCOMPARE(email.RecordCount(), 1);
  QCOMPARE(email.FieldByName("Uzenet").AsString(), QStringLiteral("A lemez megtelt ! Tarvindo.db"));
  QSqlQuery q = p.Data().Exec(QStringLiteral("SELECT ToAddr, Uzenet, Processed FROM SentEmail"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString(), QStringLiteral("ugyelet@kazan.hu"));
  QVERIFY(q.value(1).toString().startsWith(QStringLiteral("A lemez megtelt ! Tarvindo.db\r\n") +
                                           QString(42, QLatin1Char('*')) +
                                           QStringLiteral(" \r\nA lemez megtelt.")));
  QVERIFY(!q.value(2).toBool());
  QVERIFY(!q.next());
  QCOMPARE(schedule.RecordCount(), 1);
  QVERIFY(!QFileInfo::exists(CompactWorkFile(PcName())));
}

// A table far larger than one slice: the events keep being processed while it is copied, and
// every row arrives.
void TestCompaction::largeTableCopiedInSlices() {
  TProject p;
  p.Data().Exec(CreateTableSql(TDm::SavedTableDef(7), TSqlDialect::SQLite));
  p.Data().Exec(QStringLiteral("CREATE INDEX Saved7Idopont ON Saved7 (Idopont)"));
  const int rows = 200000;
  p.Data().Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO Saved7 (Idopont, AValue) SELECT ?, i FROM n"),
                {rows, Stamp(QStringLiteral("2026-05-01 08:00:00"))});
  int ticksDuringSaved7 = 0;
  QTimer ticks;
  ticks.setInterval(0);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (!p.errors.isEmpty() && p.errors.last().startsWith(QStringLiteral("Compact database. Table:Saved7 ")))
      ++ticksDuringSaved7;
  });
  ticks.start();
  p.compaction->CompactDat();
  ticks.stop();
  QVERIFY2(p.restarts == 1, qPrintable(p.Errors()));
  // The first slice is 10,000 IDs, and a slice grows at most twofold: at least five slices.
  QVERIFY2(ticksDuringSaved7 >= 4, qPrintable(QString::number(ticksDuringSaved7)));
  QCOMPARE(p.Scalar(QStringLiteral("SELECT count(*) FROM Saved7")).toInt(), rows);
  QCOMPARE(p.Scalar(QStringLiteral("SELECT sum(AValue) FROM Saved7")).toLongLong(),
           qint64(rows) * (rows + 1) / 2);
}

// Another station's connection, open on the data store while this one compacts it: its writes
// after the swap, alone or in a transaction, go into the new file.
void TestCompaction::otherStationWritesAfterCompaction() {
  TProject p;
  TConnection other(QStringLiteral("MasikAllomas"));
  other.SetConnectionString(p.Data().ConnectionString());
  other.Open();
  const auto insert = [&](const QString &text) {
    other.Exec(QStringLiteral("INSERT INTO Events (ATime, EventStr) VALUES (?, ?)"),
               {Stamp(QStringLiteral("2026-05-15 11:00:00")), text});
  };
  insert(QStringLiteral("előtte"));
  p.compaction->CompactDat();
  QVERIFY2(p.restarts == 1, qPrintable(p.Errors()));
  insert(QStringLiteral("utána"));
  QVERIFY(other.BeginTrans());
  insert(QStringLiteral("tranzakcióban"));
  QVERIFY(other.CommitTrans());
  QCOMPARE(p.Events(),
           (QStringList{QStringLiteral("előtte"), QStringLiteral("utána"), QStringLiteral("tranzakcióban")}));
}

void TestCompaction::otherStationsWorkFilesLeftAlone_data() {
  QTest::addColumn<QString>("computer");
  QTest::addColumn<QString>("file");
  QTest::newRow("another computer's") << "MASIK-GEP"
                                      << "";
  QTest::newRow("the name all computers once shared") << ""
                                                      << "TEMPTarvindoData.db";
}

// The work file is named after the computer: compacting never deletes another station's.
void TestCompaction::otherStationsWorkFilesLeftAlone() {
  QFETCH(QString, computer);
  QFETCH(QString, file);
  TProject p;
  const QString path = computer.isEmpty() ? DmVars().DataDir + file : CompactWorkFile(computer);
  QVERIFY(path != CompactWorkFile(PcName()));
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("a másik állomás munkája");
  f.close();
  p.compaction->CompactDat();
  QVERIFY2(p.restarts == 1, qPrintable(p.Errors()));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("a másik állomás munkája"));
  QVERIFY(CompactWorkFile(PcName()).contains(PcName()));
}

// Another program is in the middle of a write when the new file would take the live one's place:
// the swap waits for it, and when it does not end in time the compaction gives up and the other
// program's row is kept.
void TestCompaction::writerHoldingTheFileDefersTheSwap() {
  TProject p;
  p.Event(QStringLiteral("2026-05-01 08:00:00"), QStringLiteral("előtte"));
  std::unique_ptr<test::TSqliteLock> writer;
  // Taken while the copy runs, as another station would.
  QTimer::singleShot(0, [&] {
    if (!writer)
      writer = std::make_unique<test::TSqliteLock>(
          p.Live(),
          QStringLiteral("INSERT INTO Events (ATime, EventStr) VALUES ('%1', 'másik állomás')")
              .arg(Stamp(QStringLiteral("2026-05-15 11:30:00"))),
          "BEGIN IMMEDIATE");
  });
  p.compaction->CompactDat();
  QVERIFY(writer && writer->Held());
  QCOMPARE(p.restarts, 0);
  QVERIFY2(p.errors.last().startsWith(QStringLiteral("Hiba compact adatbázis létrehozásakor. ")),
           qPrintable(p.Errors()));
  QCOMPARE(writer->End("COMMIT"), QByteArray());
  QCOMPARE(p.Events(), (QStringList{QStringLiteral("előtte"), QStringLiteral("másik állomás")}));
  QVERIFY(!QFileInfo::exists(CompactWorkFile(PcName())));
}

QTEST_GUILESS_MAIN(TestCompaction)
#include "tst_compaction.moc"
