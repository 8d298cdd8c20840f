// A post that meets another computer's change: the other computer is a second process (Debian's
// sqlite3 tool) editing the same project file.
#include <QtTest>

#include "StartedProject.h"

#include <QProcess>

using namespace tarvindo;

namespace {

// Runs 'sql' on the project file from another process.
void OtherComputer(const QString &sql) {
  QProcess p;
  p.start(QStringLiteral("sqlite3"),
          {QStringLiteral("-batch"), DmVars().DataDir + DmVars().ProjectDbName, sql});
  QVERIFY(p.waitForFinished(30000));
  QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

} // namespace

class TestPostError : public QObject {
  Q_OBJECT

 private slots:
  void rowDeletedByOtherComputer();
  void otherErrorIsNotRetried();
  void ownTablesLeftAlone();
};

void TestPostError::rowDeletedByOtherComputer() {
  test::TStartedProject p;
  TDataSet &groups = p.dm->DataSet(QStringLiteral("EventGroupT"));
  groups.Append();
  groups.FieldByName("EventGroup").SetAsString(QStringLiteral("Kazán"));
  groups.Post();
  const int id = groups.FieldByName("ID").AsInteger();
  groups.Edit();
  groups.FieldByName("EventGroup").SetAsString(QStringLiteral("Kazánház"));
  OtherComputer(QStringLiteral("DELETE FROM EventGroup WHERE ID = %1").arg(id));
  // The failed post ends silently; the message says where.
  QVERIFY_THROWS_EXCEPTION(EAbort, groups.Post());
  QCOMPARE(p.errors, QStringList{QStringLiteral("Hiba: a rekord nem található. EventGroupT")});
  QVERIFY(groups.Active());
  QVERIFY(!groups.Locate(QStringLiteral("ID"), id));
  QVERIFY(!groups.ControlsDisabled());
  // The handler is back for the next post.
  QVERIFY(groups.OnPostError);
}

void TestPostError::otherErrorIsNotRetried() {
  test::TStartedProject p;
  TDataSet &email = p.dm->DataSet(QStringLiteral("EmailT"));
  email.Append();
  email.FieldByName("Uzenet").SetAsString(QStringLiteral("címzett nélkül"));
  try {
    email.Post();
    QFAIL("a row without its required recipient was posted");
  } catch (const EAbort &) {
    QFAIL("the error was swallowed");
  } catch (const EDatabaseError &e) {
    // The required field is named by the label the user sees.
    QVERIFY(e.Message().contains(QStringLiteral("'Címzett'")));
  }
  QVERIFY(p.errors.isEmpty());
  QCOMPARE(email.State(), TDataSetState::Insert);
}

void TestPostError::ownTablesLeftAlone() {
  test::TStartedProject p;
  QVERIFY(!p.dm->DataSet(QStringLiteral("AlarmsT")).OnPostError);
  QVERIFY(!p.dm->DataSet(QStringLiteral("Telefon2T")).OnPostError);
  QVERIFY(p.dm->DataSet(QStringLiteral("TelefonT")).OnPostError);
  QVERIFY(p.dm->DataSet(QStringLiteral("UrlapTableT")).OnPostError);
}

QTEST_GUILESS_MAIN(TestPostError)
#include "tst_posterror.moc"
