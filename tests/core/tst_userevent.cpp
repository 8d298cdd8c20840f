// The user event log on a real data store, SQLite and PostgreSQL: the row with the logged-in user
// or 0, the text of a value change, and the reports when a row cannot be written.
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "RunState.h"
#include "Schema.h"
#include "TestDb.h"
#include "UserEvent.h"

#include <QtTest>

using namespace tarvindo;

class TestUserEvent : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { test::TPgTestDatabase::Drop(); }
  void rowsAndFailure_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("pg") << QStringLiteral("pg");
  }
  void rowsAndFailure();
};

void TestUserEvent::rowsAndFailure() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  test::TTestDb db(kind);
  TDm dm;
  dm.ConnectData.SetConnectionString(db.ConnectionString());
  dm.ConnectData.Open();
  TDmData data(dm);
  TRunState run;
  ErrorChannel().Clear();
  TCoreContext context{run, ErrorChannel(), nullptr, &data};
  const QDateTime at(QDate(2024, 5, 6), QTime(7, 15, 42));

  // Without the table: reported with the event's text (a value change: its action), nothing raised.
  LogUserEvent(context, QStringLiteral("Kiléptetés"), at);
  LogUserValueChange(context, QStringLiteral("Bárgráf kattintás"), 13, 12.5, QStringLiteral("Tank1.Level"),
                     QString(), at);
  QCOMPARE(ErrorChannel().WErrorT().size(), 2);
  QCOMPARE(ErrorChannel().WErrorT().front().ErrorStr,
           QStringLiteral("A felhasználói esemény rögzítése nem sikerült. Kiléptetés"));
  QCOMPARE(ErrorChannel().WErrorT().back().ErrorStr,
           QStringLiteral("A felhasználói érték módosítás rögzítése nem sikerült. Bárgráf kattintás"));

  QVERIFY(SyncTableStructure(dm.Table(QStringLiteral("UserEventT"))));
  TDataSet &userNow = dm.DataSet(QStringLiteral("UserNowT"));
  userNow.Open();
  userNow.Append();
  userNow.Post();
  LogUserEvent(context, QStringLiteral("Program start.."), at); // nobody logged in
  userNow.Edit();
  userNow.FieldByName("ID").SetAsInteger(7);
  userNow.Post();
  LogUserEvent(context, QStringLiteral("Program bezárás"), at.addSecs(1));
  // The values in the formula language's number form; an empty extra text leaves the blank.
  LogUserValueChange(context, QStringLiteral("Érték változó módosítás"), 13, 12.5,
                     QStringLiteral("Tank1.Level"), QString(), at.addSecs(2));
  LogUserValueChange(context, QStringLiteral("Ellenőrző pipa kattintás"), 1.0 / 3, -2e20,
                     QStringLiteral("Szivattyú"), QStringLiteral("Kézi"), at.addSecs(3));
  QCOMPARE(ErrorChannel().WErrorT().size(), 2);

  QSqlQuery q =
      dm.ConnectData.Exec(QStringLiteral("SELECT Idopont, UserID, UserEvent FROM UserEvent ORDER BY ID"));
  QStringList rows;
  while (q.next())
    rows << q.value(0).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') +
                q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString();
  QCOMPARE(rows,
           (QStringList{"2024-05-06 07:15:42 0 Program start..", "2024-05-06 07:15:43 7 Program bezárás",
                        "2024-05-06 07:15:44 7 Érték változó módosítás, Tank1.Level(12.5)=13 ",
                        "2024-05-06 07:15:45 7 Ellenőrző pipa kattintás, "
                        "Szivattyú(-2E20)=0.333333333333333 Kézi"}));
  dm.ConnectData.Close();
  SetProgramDir(QString());
}

QTEST_GUILESS_MAIN(TestUserEvent)
#include "tst_userevent.moc"
