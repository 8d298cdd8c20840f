// History saving on a real data store, the same cases on SQLite and PostgreSQL: the rows each
// save mode writes under a set clock, links, missing and text values, a computer that does not
// save, the clock set back, a failed commit and a refused row that lose no value, a reader that
// holds the file's lock and a full file, and the choice of the saving computer.
#include "DataStoreFixture.h"
#include "History.h"

#include <QProcess>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct THistoryHost : IHistoryHost {
  void ShowSaveAdatLabel(bool visible) override { labelShown = visible; }
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override { ++chooserShown; }
  bool labelShown = false;
  int chooserShown = 0;
};

struct THistoryFixture : TDataStoreFixture {
  explicit THistoryFixture(const QString &kind) : TDataStoreFixture(kind) {
    history.SetClock([this] { return now; });
  }

  // "yyyy-MM-dd HH:mm:ss[.zzz]=value": a saving pass at that time with the variable at that value
  // (empty: Null; "?": no value yet in this run; not a number: the text); "FROM..HH:mm:ss=n": a
  // pass every second from FROM to that time, the value counting up from n; "pause" and "resume"
  // the pausing of the saving; "was yyyy-MM-dd HH:mm:ss=n": a row an earlier run saved, read back
  // as the station builds the variable.
  void Run(TVar &v, const QStringList &steps) {
    for (const QString &step : steps) {
      if (step == QLatin1String("pause") || step == QLatin1String("resume")) {
        run.HistorySavingPaused = step == QLatin1String("pause");
        continue;
      }
      const QString when = step.section(QLatin1Char('='), 0, 0);
      const QString value = step.section(QLatin1Char('='), 1);
      if (when.startsWith(QLatin1String("was "))) {
        const TSqlDialect d = Data().Dialect();
        Data().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                        .arg(QuoteIdent(QStringLiteral("Saved%1").arg(v.ID), d),
                             QuoteIdent(QStringLiteral("Idopont"), d),
                             QuoteIdent(QStringLiteral("AValue"), d)),
                    {StorageValue(TFieldType::DateTime, At(when.mid(4)), d), value.toDouble()});
        QSqlDatabase db = Data().Database();
        v.ResetSavedData(db);
        continue;
      }
      if (value == QLatin1String("?")) {
        Pass(v, At(when), TVarValue());
        continue;
      }
      if (when.contains(QLatin1String(".."))) {
        QDateTime t = At(when.section(QLatin1String(".."), 0, 0));
        const QDateTime end(
            t.date(), QTime::fromString(when.section(QLatin1String(".."), 1), QStringLiteral("HH:mm:ss")));
        for (double n = value.toDouble(); t <= end; t = t.addSecs(1), ++n)
          Pass(v, t, n);
        continue;
      }
      QDateTime t = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
      if (!t.isValid())
        t = At(when);
      bool number = false;
      const double d = value.toDouble(&number);
      Pass(v, t, value.isEmpty() ? TVarValue::Null() : number ? TVarValue(d) : TVarValue(value));
    }
  }
  void Pass(TVar &v, const QDateTime &t, const TVarValue &value) {
    now = t;
    v.Value = value;
    history.AdatMentes();
    QVERIFY(!host.labelShown);
  }
  void Pass(const QDateTime &t) {
    now = t;
    history.AdatMentes();
  }

  THistoryHost host;
  THistoryChartsStandIn charts;
  THistory history{context, host, charts};
};

void Backends() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

const QString kCurrentFailed = QStringLiteral("Az aktuális adatmentés nem sikerült.");

} // namespace

class TestHistory : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void savesByRules_data();
  void savesByRules();
  void minutePassSelects_data();
  void minutePassSelects();
  void failedCommitIsSavedAtNextPass_data() { Backends(); }
  void failedCommitIsSavedAtNextPass();
  void refusedRowKeepsTheOthers_data() { Backends(); }
  void refusedRowKeepsTheOthers();
  void readerHoldingTheLock();
  void fullFileSavesEachRowOnce();
  void damagedTableLeftOut();
  void savingComputerIsChosen_data();
  void savingComputerIsChosen();
};

void TestHistory::savesByRules_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("mode");
  QTest::addColumn<QList<int>>("links");
  QTest::addColumn<bool>("saves");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<QString>("report");

  const QString d = QStringLiteral("2024-05-06 ");
  const QList<int> none{0, 0, 0};
  for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
    auto row = [&](const char *name) {
      return &QTest::newRow(qPrintable(kind + QLatin1Char('/') + QLatin1String(name)));
    };
    *row("mode 0: 5 5 5 7 closes the flat stretch")
        << kind << 0 << none << true
        << QStringList{d + "10:00:01=5", d + "10:00:02=5", d + "10:00:03=5", d + "10:00:04=7"}
        << QStringList{d + "10:00:01.000 5", d + "10:00:03.000 5", d + "10:00:04.000 7"} << QString();
    *row("mode 3 changing every second: minutes 5 and 10 only")
        << kind << 3 << none << true << QStringList{d + "10:04:58..10:10:02=1"}
        << QStringList{d + "10:05:00.000 3", d + "10:10:00.000 303"} << QString();
    *row("mode 12 across 06:00 and two days")
        << kind << 12 << none << true
        << QStringList{d + "05:59:00=1",        d + "06:00:00=1",        d + "06:30:00=5",
                       "2024-05-07 05:59:00=2", "2024-05-07 06:00:00=2", "2024-05-08 05:59:00=2",
                       "2024-05-08 06:00:00=2"}
        << QStringList{d + "06:00:00.000 1", "2024-05-07 06:00:00.000 2"} << QString();
    *row("link to a deleted variable adds no value")
        << kind << 0 << QList<int>{2, 99, 4} << true << QStringList{d + "10:00:01=5"}
        << QStringList{d + "10:00:01.000 5 20 NULL 40"} << QString();
    *row("missing value stored as NULL")
        << kind << 0 << none << true
        << QStringList{d + "10:00:01=5", d + "10:00:02=", d + "10:00:03=", d + "10:00:04=7"}
        << QStringList{d + "10:00:01.000 5", d + "10:00:02.000 NULL", d + "10:00:03.000 NULL",
                       d + "10:00:04.000 7"}
        << QString();
    // A variable without a value yet (its PLC has not answered since the start) has nothing to save.
    *row("no value yet after an earlier run: nothing until the first value")
        << kind << 0 << none << true
        << QStringList{"was " + d + "09:00:00=5", d + "10:00:01=?", d + "10:00:02=?", d + "10:00:03=5",
                       d + "10:00:04=7"}
        << QStringList{d + "09:00:00.000 5", d + "10:00:03.000 5", d + "10:00:04.000 7"} << QString();
    *row("no value yet and no history: the first value starts it")
        << kind << 0 << none << true << QStringList{d + "10:00:01=?", d + "10:00:02=?", d + "10:00:03=5"}
        << QStringList{d + "10:00:03.000 5"} << QString();
    *row("string variable is reported, the next number saved")
        << kind << 0 << none << true << QStringList{d + "10:00:01=abc", d + "10:00:02=12"}
        << QStringList{d + "10:00:02.000 12"} << kCurrentFailed;
    *row("computer without SaveData writes nothing")
        << kind << 0 << none << false << QStringList{d + "10:00:01=5", d + "10:00:02=7"} << QStringList{}
        << QString();
    *row("clock set back pauses the minute passes")
        << kind << 1 << none << true << QStringList{d + "10:00:30=1", d + "10:01:30=2", d + "09:01:10=3",
                                                    d + "09:30:00=4", d + "10:01:40=5", d + "10:02:00=6"}
        << QStringList{d + "10:00:30.000 1", d + "10:01:30.000 2", d + "10:02:00.000 6"} << QString();
    *row("paused saving moves nothing")
        << kind << 0 << none << true
        << QStringList{d + "10:00:01=5", "pause", d + "10:00:02=7", "resume", d + "10:00:03=7"}
        << QStringList{d + "10:00:01.000 5", d + "10:00:03.000 7"} << QString();
    *row("time stamp to the millisecond") << kind << 0 << none << true << QStringList{d + "10:00:01.250=5"}
                                          << QStringList{d + "10:00:01.250 5"} << QString();
    *row("half-second scan: each row its own stamp, the flat stretch closed to the millisecond")
        << kind << 0 << none << true
        << QStringList{d + "10:00:01.000=5", d + "10:00:01.500=6", d + "10:00:02.000=6", d + "10:00:02.500=6",
                       d + "10:00:03.000=7"}
        << QStringList{d + "10:00:01.000 5", d + "10:00:01.500 6", d + "10:00:02.500 6", d + "10:00:03.000 7"}
        << QString();
    *row("minute pass at whole seconds") << kind << 1 << none << true << QStringList{d + "10:00:01.750=5"}
                                         << QStringList{d + "10:00:01.000 5"} << QString();
  }
}

void TestHistory::savesByRules() {
  QFETCH(QString, kind);
  QFETCH(int, mode);
  QFETCH(QList<int>, links);
  QFETCH(bool, saves);
  QFETCH(QStringList, steps);
  QFETCH(QStringList, expected);
  QFETCH(QString, report);
  TARVINDO_NEED_BACKEND(kind);
  THistoryFixture f(kind);
  TVar &v = f.AddVar(1, mode, links[0], links[1], links[2]);
  for (int id : {2, 4}) // the link targets; 99 was deleted
    f.AddVar(id, -1).Value = id * 10.0;
  f.CreateSaved(1, links[0] > 0, links[1] > 0, links[2] > 0);
  if (!saves) {
    TSqlTable &pc = f.dm.Table(QStringLiteral("SetByPCT"));
    pc.Edit();
    pc.FieldByName("SaveData").SetAsBoolean(false);
    pc.Post();
  }
  f.Run(v, steps);

  QStringList columns{QStringLiteral("AValue")};
  for (int k = 0; k < 3; ++k)
    if (links[k] > 0)
      columns << QStringLiteral("LinkValue%1").arg(k + 1);
  QCOMPARE(f.Rows(QStringLiteral("Saved1"), columns), expected);
  if (report.isEmpty())
    QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join(QLatin1Char('\n'))));
  else
    QVERIFY2(!f.Errors(report).isEmpty(), qPrintable(f.Errors().join(QLatin1Char('\n'))));
  if (!saves) {
    // Every computer tracks the same saved state.
    QCOMPARE(v.LastSavedValue, TVarValue(7.0));
    QCOMPARE(v.LastSavedTime, THistoryFixture::At(QStringLiteral("2024-05-06 10:00:02")));
  }
}

void TestHistory::minutePassSelects_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("minute");
  QTest::addColumn<int>("hour");
  QTest::addColumn<int>("oldHour");
  QTest::addColumn<bool>("selected");
  QTest::newRow("0 is the dense pass") << 0 << 0 << 6 << 5 << false;
  QTest::newRow("-1 never") << -1 << 0 << 6 << 5 << false;
  QTest::newRow("16 never") << 16 << 0 << 6 << 5 << false;
  QTest::newRow("2 odd minute") << 2 << 7 << 6 << 6 << false;
  QTest::newRow("6 half hour") << 6 << 30 << 6 << 6 << true;
  QTest::newRow("7 minute 0") << 7 << 0 << 6 << 6 << true;
  QTest::newRow("8 same hour") << 8 << 0 << 6 << 6 << false;
  QTest::newRow("8 new even hour") << 8 << 3 << 6 << 5 << true;
  QTest::newRow("9 new hour 7") << 9 << 0 << 7 << 6 << false;
  QTest::newRow("11 new hour 12") << 11 << 0 << 12 << 11 << true;
  QTest::newRow("13 new hour 8") << 13 << 1 << 8 << 7 << true;
  QTest::newRow("14 new hour 12") << 14 << 0 << 12 << 11 << true;
  QTest::newRow("15 midnight") << 15 << 0 << 0 << 23 << true;
}

void TestHistory::minutePassSelects() {
  QFETCH(int, mode);
  QFETCH(int, minute);
  QFETCH(int, hour);
  QFETCH(int, oldHour);
  QFETCH(bool, selected);
  QCOMPARE(THistory::MinutePassSelects(mode, minute, hour, oldHour), selected);
}

// A row planted by a trigger breaks a deferred check, so the commit fails: no value of the pass
// is lost, they are written at the next pass. On the server the pass is done again row by row
// with the checks made immediate, so the rows of the other table stay.
void TestHistory::failedCommitIsSavedAtNextPass() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  THistoryFixture f(kind);
  TVar &a = f.AddVar(1, 0);
  TVar &b = f.AddVar(2, 0);
  f.CreateSaved(1);
  f.CreateSaved(2);
  TConnection &c = f.Data();
  if (f.IsPg()) {
    c.Exec(QStringLiteral("CREATE TABLE planted (flag integer)"));
    c.Exec(QStringLiteral("CREATE FUNCTION refuse_planted() RETURNS trigger AS $$ BEGIN "
                          "IF EXISTS (SELECT 1 FROM planted) THEN RAISE EXCEPTION 'planted row'; END IF; "
                          "RETURN NULL; END $$ LANGUAGE plpgsql"));
    c.Exec(QStringLiteral(
        "CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON saved1 DEFERRABLE INITIALLY DEFERRED "
        "FOR EACH ROW EXECUTE FUNCTION refuse_planted()"));
    c.Exec(QStringLiteral("INSERT INTO planted VALUES (1)"));
  } else {
    c.Exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    c.Exec(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    c.Exec(QStringLiteral(
        "CREATE TABLE planted (ref INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    c.Exec(QStringLiteral(
        "CREATE TRIGGER plant AFTER INSERT ON Saved1 BEGIN INSERT INTO planted VALUES (1); END"));
  }
  const QString t1 = QStringLiteral("2024-05-06 10:00:01");
  const QString t2 = QStringLiteral("2024-05-06 10:00:02");
  a.Value = 5.0;
  b.Value = 6.0;
  f.Pass(THistoryFixture::At(t1));
  QVERIFY(!f.Errors(QStringLiteral("Hiba az adatok sűrű mentése commitkor! ")).isEmpty());
  QVERIFY(f.Rows(QStringLiteral("Saved1"), {QStringLiteral("AValue")}).isEmpty());

  if (f.IsPg())
    c.Exec(QStringLiteral("DELETE FROM planted"));
  else
    c.Exec(QStringLiteral("INSERT INTO parent VALUES (1)"));
  f.Pass(THistoryFixture::At(t2));
  QCOMPARE(f.Rows(QStringLiteral("Saved1"), {QStringLiteral("AValue")}), QStringList{t2 + ".000 5"});
  QCOMPARE(f.Rows(QStringLiteral("Saved2"), {QStringLiteral("AValue")}),
           QStringList{(f.IsPg() ? t1 : t2) + ".000 6"});
}

// One table refuses its row: the others of the pass are kept on both engines, and the refused
// value is written at the next pass once the table takes it.
void TestHistory::refusedRowKeepsTheOthers() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  THistoryFixture f(kind);
  for (int id : {1, 2, 3}) {
    f.AddVar(id, 0).Value = id * 1.5;
    f.CreateSaved(id);
  }
  TConnection &c = f.Data();
  if (f.IsPg()) {
    c.Exec(QStringLiteral("CREATE FUNCTION refuse_row() RETURNS trigger AS $$ BEGIN "
                          "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    c.Exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON saved2 FOR EACH ROW EXECUTE FUNCTION refuse_row()"));
  } else {
    c.Exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON Saved2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  }
  const QString t1 = QStringLiteral("2024-05-06 10:00:01");
  f.Pass(THistoryFixture::At(t1));
  QCOMPARE(f.Rows(QStringLiteral("Saved1"), {QStringLiteral("AValue")}), QStringList{t1 + ".000 1.5"});
  QCOMPARE(f.Rows(QStringLiteral("Saved3"), {QStringLiteral("AValue")}), QStringList{t1 + ".000 4.5"});
  QVERIFY(f.Rows(QStringLiteral("Saved2"), {QStringLiteral("AValue")}).isEmpty());
  const QStringList reports = f.Errors(kCurrentFailed);
  QCOMPARE(reports.size(), 1);
  QVERIFY2(reports.first().contains(QLatin1String("refused")) &&
               reports.first().contains(QStringLiteral("Lekérdezés: ")),
           qPrintable(reports.first()));

  c.Exec(f.IsPg() ? QStringLiteral("DROP TRIGGER refuse ON saved2") : QStringLiteral("DROP TRIGGER refuse"));
  const QString t2 = QStringLiteral("2024-05-06 10:00:02");
  f.Pass(THistoryFixture::At(t2));
  QCOMPARE(f.Rows(QStringLiteral("Saved2"), {QStringLiteral("AValue")}), QStringList{t2 + ".000 3"});
  QCOMPARE(f.Rows(QStringLiteral("Saved1"), {QStringLiteral("AValue")}).size(), 1);
}

// Another program keeps a read transaction open on the data store file: each pass waits for the
// lock only briefly and fails, once reported for all; its rows wait and go in with the first pass
// after the reader ends, so no value of that time is lost, and the end of the lock is logged.
void TestHistory::readerHoldingTheLock() {
  THistoryFixture f(QStringLiteral("sqlite"));
  for (int id : {1, 2, 3}) {
    f.AddVar(id, 0);
    f.CreateSaved(id);
  }
  auto pass = [&](const QString &time, double value) {
    for (int id : {1, 2, 3})
      f.vars.GetVarByID(id)->Value = value;
    f.Pass(THistoryFixture::At(QStringLiteral("2024-05-06 ") + time));
  };
  pass(QStringLiteral("10:00:01"), 1);

  QSqlQuery timeout = f.Data().Exec(QStringLiteral("PRAGMA busy_timeout"));
  QVERIFY(timeout.next());
  QVERIFY2(timeout.value(0).toInt() >= 100 && timeout.value(0).toInt() <= 250,
           qPrintable(timeout.value(0).toString()));
  timeout = QSqlQuery();

  QProcess reader;
  reader.start(QStringLiteral("sqlite3"), {f.db.Dir() + QStringLiteral("/t.db")});
  QVERIFY2(reader.waitForStarted(), "sqlite3 is missing");
  reader.write("BEGIN; SELECT count(*) FROM Saved1;\n");
  QVERIFY(reader.waitForReadyRead(10000));
  QCOMPARE(reader.readAll().trimmed(), QByteArray("1"));
  f.errors.clear();
  pass(QStringLiteral("10:00:02"), 2);
  pass(QStringLiteral("10:00:03"), 3);
  pass(QStringLiteral("10:01:04"), 4); // with a minute pass
  QCOMPARE(f.Rows(QStringLiteral("Saved2"), {QStringLiteral("AValue")}),
           QStringList{QStringLiteral("2024-05-06 10:00:01.000 1")});
  QCOMPARE(f.errors.size(), 1);
  QVERIFY2(f.errors.first().contains(QStringLiteral("zárolja")) &&
               f.errors.first().contains(QLatin1String("database is locked")),
           qPrintable(f.errors.first()));

  reader.write("ROLLBACK;\n.quit\n");
  QVERIFY(reader.waitForFinished(10000));
  pass(QStringLiteral("10:01:05"), 5);
  for (const char *table : {"Saved1", "Saved2", "Saved3"})
    QCOMPARE(
        f.Rows(QString::fromLatin1(table), {QStringLiteral("AValue")}),
        (QStringList{QStringLiteral("2024-05-06 10:00:01.000 1"), QStringLiteral("2024-05-06 10:00:02.000 2"),
                     QStringLiteral("2024-05-06 10:00:03.000 3"), QStringLiteral("2024-05-06 10:01:04.000 4"),
                     QStringLiteral("2024-05-06 10:01:05.000 5")}));
  QCOMPARE(f.errors.size(), 1);
  QFile log(ErrorChannel().LogFileName(f.now));
  QVERIFY(log.open(QIODevice::ReadOnly));
  QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("zárolása megszűnt")));
}

// The file cannot grow (as on a full disk): the insert that needs a new page fails, and SQLite
// rolls the whole pass back by itself. Nothing more of that pass is written on its own; its rows
// wait, so once the file can grow each value is saved exactly once.
void TestHistory::fullFileSavesEachRowOnce() {
  THistoryFixture f(QStringLiteral("sqlite"));
  for (int id = 1; id <= 5; ++id) {
    f.AddVar(id, 0);
    f.CreateSaved(id);
  }
  TConnection &c = f.Data();
  QSqlQuery q = c.Exec(QStringLiteral("PRAGMA page_count"));
  QVERIFY(q.next());
  c.Exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt()));
  q = QSqlQuery();
  // Saved3's page is filled with rows of the size the passes write, until one more needs a page.
  const QVariant stamp = StorageValue(
      TFieldType::DateTime, THistoryFixture::At(QStringLiteral("2024-05-06 09:00:00")), TSqlDialect::SQLite);
  int filler = 0;
  for (;; ++filler) {
    try {
      c.Exec(QStringLiteral("INSERT INTO Saved3 (Idopont, AValue) VALUES (?, ?)"), {stamp, 9.5});
    } catch (const EDatabaseError &) {
      break;
    }
    QVERIFY(filler < 10000);
  }
  auto pass = [&](const QString &time, double value) {
    for (int id = 1; id <= 5; ++id)
      f.vars.GetVarByID(id)->Value = value;
    f.Pass(THistoryFixture::At(QStringLiteral("2024-05-06 ") + time));
  };
  pass(QStringLiteral("10:00:01"), 1.5);
  pass(QStringLiteral("10:00:02"), 2.5);
  for (const char *table : {"Saved1", "Saved2", "Saved4", "Saved5"})
    QCOMPARE(f.Rows(QString::fromLatin1(table), {QStringLiteral("AValue")}), QStringList());
  QCOMPARE(f.Rows(QStringLiteral("Saved3"), {QStringLiteral("AValue")}).size(), filler);
  QCOMPARE(f.Errors(kCurrentFailed).size(), 2);
  QVERIFY(f.errors.first().contains(QLatin1String("full")));

  c.Exec(QStringLiteral("PRAGMA max_page_count = 1000000"));
  pass(QStringLiteral("10:00:03"), 2.5);
  for (const char *table : {"Saved1", "Saved2", "Saved4", "Saved5"})
    QCOMPARE(f.Rows(QString::fromLatin1(table), {QStringLiteral("AValue")}),
             (QStringList{QStringLiteral("2024-05-06 10:00:01.000 1.5"),
                          QStringLiteral("2024-05-06 10:00:02.000 2.5")}));
  QCOMPARE(f.Rows(QStringLiteral("Saved3"), {QStringLiteral("AValue")}).size(), filler + 2);
  QCOMPARE(f.errors.size(), 2);
}

// One history table of the file is damaged (its root page overwritten): its variable is told once
// by name and left out, and every other variable is saved from the same pass on.
void TestHistory::damagedTableLeftOut() {
  THistoryFixture f(QStringLiteral("sqlite"));
  for (int id = 1; id <= 3; ++id) {
    f.AddVar(id, 0);
    f.CreateSaved(id);
  }
  TConnection &c = f.Data();
  QSqlQuery q = c.Exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Saved2'"));
  QVERIFY(q.next());
  const int root = q.value(0).toInt();
  q = c.Exec(QStringLiteral("PRAGMA page_size"));
  QVERIFY(q.next());
  const int pageSize = q.value(0).toInt();
  q = QSqlQuery();
  c.Close();
  {
    QFile file(f.db.Dir() + QStringLiteral("/t.db"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(qint64(root - 1) * pageSize));
    QByteArray junk(pageSize, '\0');
    for (int i = 0; i < pageSize; ++i)
      junk[i] = char((i * 131 + 7) % 251);
    file.write(junk);
  }
  c.Open();
  f.errors.clear();
  auto pass = [&](const QString &time, double value) {
    for (int id = 1; id <= 3; ++id)
      f.vars.GetVarByID(id)->Value = value;
    f.Pass(THistoryFixture::At(QStringLiteral("2024-05-06 ") + time));
  };
  pass(QStringLiteral("10:00:01"), 1);
  pass(QStringLiteral("10:00:02"), 2);
  pass(QStringLiteral("10:00:03"), 3);
  for (const char *table : {"Saved1", "Saved3"})
    QCOMPARE(
        f.Rows(QString::fromLatin1(table), {QStringLiteral("AValue")}),
        (QStringList{QStringLiteral("2024-05-06 10:00:01.000 1"), QStringLiteral("2024-05-06 10:00:02.000 2"),
                     QStringLiteral("2024-05-06 10:00:03.000 3")}));
  // Told and logged; the error line keeps the file's damage, the graver report.
  QStringList told;
  for (const TWErrorRow &row : ErrorChannel().WErrorT())
    if (row.ErrorStr.startsWith(QStringLiteral("A(z) Saved2 mentés tábla sérült")))
      told << row.ErrorStr;
  QCOMPARE(told.size(), 1);
  QVERIFY2(told.first().contains(f.vars.GetVarByID(2)->ValueName), qPrintable(told.first()));
}

void TestHistory::savingComputerIsChosen_data() {
  QTest::addColumn<int>("marked");
  QTest::addColumn<int>("chooser");
  QTest::newRow("two marked: the chooser") << 2 << 1;
  QTest::newRow("one marked: nothing") << 1 << 0;
  QTest::newRow("none marked: this computer marks itself") << 0 << 0;
}

void TestHistory::savingComputerIsChosen() {
  QFETCH(int, marked);
  QFETCH(int, chooser);
  THistoryFixture f(QStringLiteral("sqlite"));
  TSqlTable &pc = f.dm.Table(QStringLiteral("SetByPCT"));
  pc.Edit();
  pc.FieldByName("SaveData").SetAsBoolean(marked > 0);
  pc.Post();
  if (marked > 1)
    f.dm.Connection.Exec(QStringLiteral("INSERT INTO SetByPC (PcName, SaveData) VALUES ('masik-gep', 1)"));
  f.history.LookSaveData();
  QCOMPARE(f.host.chooserShown, chooser);
  QSqlQuery q = f.dm.Connection.Exec(QStringLiteral("SELECT COUNT(*) FROM SetByPC WHERE SaveData = 1"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), qMax(marked, 1));
  QVERIFY(pc.FieldByName("SaveData").AsBoolean());
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
