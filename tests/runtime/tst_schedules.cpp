// Form and e-mail schedules under a set clock, the rows on a real data store (SQLite and
// PostgreSQL): which forms are due, the typed values of one form row, and the mails queued.
#include "DataStoreFixture.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "Schedules.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TScheduleHost : IScheduleHost {
  explicit TScheduleHost(IMailQueue &mail) : mail(mail) {}
  IMailQueue &MailQueue() override { return mail; }
  TPageIndexes PageIndexes() override { return pages; }
  void SetPageIndexes(const TPageIndexes &p) override { pages = p; }
  void SetPagesEnabled(bool enabled) override { enabledLog << enabled; }
  TPageIndexes pages{2, 1};
  QList<bool> enabledLog;
  IMailQueue &mail;
};

struct TScheduleFixture : TDataStoreFixture {
  explicit TScheduleFixture(const QString &kind) : TDataStoreFixture(kind) {
    OpenTable(dm.Table(QStringLiteral("UrLapT")));
    OpenTable(dm.Table(QStringLiteral("UrLapListT")));
    dm.MemTable(QStringLiteral("UrlapTimeT")).Open();
    dm.MemTable(QStringLiteral("EmailTimeT")).Open();
    dm.MemTable(QStringLiteral("UserNowT")).Open();
    schedules.SetClock([this] { return now; });
    mail.SetClock([this] { return now; });
  }

  // A form row of UrlapTimeT: 'slotTimes' are "HH:mm" texts for Idopont, Idopont2 ..., "" for empty.
  void Form(int id, int frequency, const QStringList &slotTimes, bool monday = false) {
    TDataSet &t = dm.DataSet(QStringLiteral("UrlapTimeT"));
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("UrlapName").SetAsString(QStringLiteral("Űrlap %1").arg(id));
    t.FieldByName("FrequencyOf").SetAsInteger(frequency);
    for (int i = 0; i < slotTimes.size(); ++i)
      if (!slotTimes[i].isEmpty())
        t.FieldByName(i == 0 ? QStringLiteral("Idopont") : QStringLiteral("Idopont%1").arg(i + 1))
            .SetAsDateTime(
                QDateTime(QDate(1899, 12, 30), QTime::fromString(slotTimes[i], QStringLiteral("HH:mm"))));
    t.FieldByName("Monday").SetAsBoolean(monday);
    t.Post();
  }
  // The form table "Urlap" + id with the fields 'types' (UrlapList row id -> field type).
  void FormTable(int id, const QList<QPair<int, TFieldType>> &fields) {
    QVector<TFieldDef> defs;
    for (const auto &[rowId, type] : fields)
      defs << TFieldDef::Make(QStringLiteral("UrlapList%1").arg(rowId), type,
                              type == TFieldType::String ? 50 : 0);
    Data().Exec(CreateTableSql(TDm::UrlapTableDef(id, defs, false), Data().Dialect()));
  }
  // A field row of the form; varId 0 leaves VarID empty. Its id.
  int Field(int formId, int varId, int fieldType) {
    dm.Connection.Exec(
        QStringLiteral("INSERT INTO UrlapList (UrlapID, VarID, FieldType) VALUES (?, ?, ?)"),
        {formId, varId > 0 ? QVariant(varId) : QVariant(QMetaType(QMetaType::Int)), fieldType});
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT MAX(ID) FROM UrlapList"));
    q.next();
    return q.value(0).toInt();
  }
  int RowCount(const QString &table) {
    QSqlQuery q = Data().Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdent(table, Data().Dialect()));
    q.next();
    return q.value(0).toInt();
  }
  void Email(int id, const QString &sendTime, bool everyHour, const QVariant &sendAlarms) {
    TDataSet &e = dm.DataSet(QStringLiteral("EmailTimeT"));
    e.Append();
    e.FieldByName("ID").SetAsInteger(id);
    e.FieldByName("ToAddr").SetAsString(QStringLiteral("kezelo@example.org"));
    e.FieldByName("Subject").SetAsString(QStringLiteral("Levél %1").arg(id));
    e.FieldByName("SendTime")
        .SetAsDateTime(QDateTime(QDate(1899, 12, 30), QTime::fromString(sendTime, QStringLiteral("HH:mm"))));
    e.FieldByName("EveryHour").SetAsBoolean(everyHour);
    e.FieldByName("SendAlarms").SetValue(sendAlarms);
    e.Post();
  }

  TMailQueueStandIn mail{context};
  TScheduleHost host{mail};
  TSchedules schedules{context, host};
};

void Backends() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

} // namespace

class TestSchedules : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void formsAreDue_data();
  void formsAreDue();
  void formRowHoldsTypedValues_data() { Backends(); }
  void formRowHoldsTypedValues();
  void mailsAreQueued_data() { Backends(); }
  void mailsAreQueued();
};

void TestSchedules::formsAreDue_data() {
  QTest::addColumn<int>("frequency");
  QTest::addColumn<QStringList>("slotTimes");
  QTest::addColumn<bool>("monday");
  QTest::addColumn<QStringList>("minutes");
  QTest::addColumn<int>("rows");
  // 2024-05-06 is a Monday.
  QTest::newRow("hourly at 07:15: every hh:15") << 0 << QStringList{"07:15"} << false
                                                << QStringList{"2024-05-06 09:15:00", "2024-05-06 09:16:00",
                                                               "2024-05-06 10:15:00", "2024-05-07 23:15:00"}
                                                << 3;
  QTest::newRow("Mondays, slot 2 at 06:00, slot 1 empty")
      << 2 << QStringList{"", "06:00"} << true
      << QStringList{"2024-05-06 06:00:00", "2024-05-07 06:00:00", "2024-05-06 07:00:00",
                     "2024-05-13 06:00:00"}
      << 2;
  QTest::newRow("days not marked") << 2 << QStringList{"06:00"} << false << QStringList{"2024-05-06 06:00:00"}
                                   << 0;
  QTest::newRow("two slotTimes in one minute: one row")
      << 1 << QStringList{"08:30", "", "08:30"} << false << QStringList{"2024-05-06 08:30:00"} << 1;
  QTest::newRow("daily: another hour")
      << 1 << QStringList{"08:30"} << false << QStringList{"2024-05-06 09:30:00"} << 0;
  QTest::newRow("on events: never") << 3 << QStringList{"08:30"} << false
                                    << QStringList{"2024-05-06 08:30:00"} << 0;
}

void TestSchedules::formsAreDue() {
  QFETCH(int, frequency);
  QFETCH(QStringList, slotTimes);
  QFETCH(bool, monday);
  QFETCH(QStringList, minutes);
  QFETCH(int, rows);
  TScheduleFixture f(QStringLiteral("sqlite"));
  f.Form(1, frequency, slotTimes, monday);
  f.FormTable(1, {});
  for (const QString &m : minutes) {
    f.now = TDataStoreFixture::At(m);
    f.schedules.UrlapSchedules();
  }
  QCOMPARE(f.RowCount(QStringLiteral("Urlap1")), rows);
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join('\n')));
}

// The values of one row, typed by their field rows: a deleted variable gives NULL and the row is
// still written, a "Bit" of 2 is true, an Integer is rounded half to even, a date field without a
// variable takes the time, one of another type adds no column; UserID follows the login.
void TestSchedules::formRowHoldsTypedValues() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TScheduleFixture f(kind);
  f.AddVar(2, -1).Value = 2.0;
  f.AddVar(3, -1).Value = 2.5;
  f.AddVar(4, -1).Value = 3.25;
  f.AddVar(5, -1).Value = QStringLiteral("alfa");
  f.Form(7, 0, {"10:20"});
  const int deleted = f.Field(7, 99, 3);
  const int bit = f.Field(7, 2, 1);
  const int integer = f.Field(7, 3, 2);
  const int real = f.Field(7, 4, 3);
  const int stamp = f.Field(7, 0, 4);
  const int text = f.Field(7, 5, 5);
  const int unbound = f.Field(7, 0, 3);
  f.FormTable(7, {{deleted, TFieldType::Float},
                  {bit, TFieldType::Boolean},
                  {integer, TFieldType::Integer},
                  {real, TFieldType::Float},
                  {stamp, TFieldType::DateTime},
                  {text, TFieldType::String},
                  {unbound, TFieldType::Float}});
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 10:20:00"));
  f.schedules.UrlapSchedules();
  TDataSet &user = f.dm.DataSet(QStringLiteral("UserNowT"));
  user.Append();
  user.FieldByName("ID").SetAsInteger(12);
  user.Post();
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 11:20:00"));
  f.schedules.UrlapSchedules();
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join('\n')));

  QStringList columns;
  for (int id : {deleted, bit, integer, real, stamp, text, unbound})
    columns << QStringLiteral("UrlapList%1").arg(id);
  const TSqlDialect d = f.Data().Dialect();
  QStringList quoted;
  for (const QString &c : columns)
    quoted << QuoteIdent(c, d);
  QSqlQuery q = f.Data().Exec(
      QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %6")
          .arg(QuoteIdent(QStringLiteral("UserID"), d), QuoteIdent(QStringLiteral("Created"), d),
               QuoteIdent(QStringLiteral("Idopont"), d), quoted.join(QStringLiteral(", ")),
               QuoteIdent(QStringLiteral("Urlap7"), d), QuoteIdent(QStringLiteral("ID"), d)));
  QVERIFY(q.next());
  QVERIFY(q.value(0).isNull());
  auto time = [](const QVariant &v) {
    return v.metaType().id() == QMetaType::QDateTime
               ? v.toDateTime()
               : QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  };
  QCOMPARE(time(q.value(1)), TDataStoreFixture::At(QStringLiteral("2024-05-06 10:20:00")));
  QCOMPARE(time(q.value(2)), TDataStoreFixture::At(QStringLiteral("2024-05-06 10:20:00")));
  QVERIFY(q.value(3).isNull());
  QCOMPARE(q.value(4).toInt(), 1);
  QCOMPARE(q.value(5).toInt(), 2);
  QCOMPARE(q.value(6).toDouble(), 3.25);
  QCOMPARE(time(q.value(7)), TDataStoreFixture::At(QStringLiteral("2024-05-06 10:20:00")));
  QCOMPARE(q.value(8).toString(), QStringLiteral("alfa"));
  QVERIFY(q.value(9).isNull());
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 12);
  QVERIFY(!q.next());
}

// 08:30 every hour goes at 09:30; "only on alarms" and inactive definitions never go; a daily one
// goes at its hour only. The pages are disabled while each mail is built and their indexes stay.
void TestSchedules::mailsAreQueued() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TScheduleFixture f(kind);
  QVERIFY(SyncTableStructure(f.dm.Table(QStringLiteral("SentEmailT"))));
  f.Email(1, QStringLiteral("08:30"), true, 0);
  f.Email(2, QStringLiteral("09:30"), true, 2);
  f.Email(3, QStringLiteral("09:30"), true, QVariant());
  f.Email(4, QStringLiteral("09:30"), false, 1);
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 09:30:00"));
  f.schedules.EmailSchedules();
  f.host.pages = {0, 0};
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 10:30:00"));
  f.schedules.EmailSchedules();
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join('\n')));
  QCOMPARE(f.host.enabledLog, (QList<bool>{false, true, false, true, false, true}));
  QCOMPARE(f.host.pages.Pages, 0);
  QCOMPARE(f.run.UnSentMails, 3);
  QSqlQuery q = f.Data().Exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(QuoteIdent(QStringLiteral("Subject"), f.Data().Dialect()),
                                       QuoteIdent(QStringLiteral("SentEmail"), f.Data().Dialect()),
                                       QuoteIdent(QStringLiteral("ID"), f.Data().Dialect())));
  QStringList subjects;
  while (q.next())
    subjects << q.value(0).toString().section(QLatin1Char(' '), 0, 1);
  QCOMPARE(subjects,
           (QStringList{QStringLiteral("Levél 1"), QStringLiteral("Levél 4"), QStringLiteral("Levél 1")}));
}

QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
