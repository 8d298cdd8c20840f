// The rights of the logged-in user: levels and groups, and when a click needs a login first.
#include "DataSet.h"
#include "DmData.h"
#include "UserRights.h"

#include <QtTest>

using namespace tarvindo;

namespace {

// 'data' with the user of that ID, rights and group logged in (ID 0: nobody, the one empty row).
void LogIn(TStandInData &data, int id, int rights, const QString &group) {
  TDataSet &now = *data.UserNowT();
  now.First();
  now.Edit();
  if (id) {
    now.FieldByName("ID").SetAsInteger(id);
    now.FieldByName("Rights").SetAsInteger(rights);
    now.FieldByName("UserGroup").SetAsString(group);
  }
  now.Post();
}

} // namespace

class TestUserRights : public QObject {
  Q_OBJECT

 private slots:
  void rights_data();
  void rights();
  void userEditing_data();
  void userEditing();
};

void TestUserRights::rights_data() {
  QTest::addColumn<int>("userId");
  QTest::addColumn<int>("userRights");
  QTest::addColumn<QString>("userGroup");
  QTest::addColumn<QString>("level");
  QTest::addColumn<QString>("group");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("required");
  QTest::addColumn<bool>("enterNeed");
  QTest::addColumn<bool>("loginNeeded");
  QTest::newRow("nobody, no level") << 0 << 0 << ""
                                    << ""
                                    << "" << true << 0 << false << false;
  QTest::newRow("nobody, level 1") << 0 << 0 << ""
                                   << "1"
                                   << "" << false << 1 << false << true;
  QTest::newRow("nobody, the setting asks for a login") << 0 << 0 << ""
                                                        << "0"
                                                        << "" << true << 0 << true << true;
  QTest::newRow("50 reaches 50") << 7 << 50 << "Gépész"
                                 << "50"
                                 << "" << true << 50 << true << false;
  QTest::newRow("50 misses 51") << 7 << 50 << "Gépész"
                                << "51"
                                << "" << false << 51 << false << true;
  QTest::newRow("own group") << 7 << 50 << "Gépész"
                             << "10"
                             << "Gépész" << true << 0 << false << false;
  QTest::newRow("other group") << 7 << 50 << "Gépész"
                               << "10"
                               << "Villany" << false << 0 << false << false;
  QTest::newRow("non-numeric level counts 0") << 7 << 5 << ""
                                              << "sok"
                                              << "" << true << 0 << false << false;
  QTest::newRow("above 99 passes every group") << 1 << 100 << ""
                                               << "100"
                                               << "Villany" << true << 100 << false << false;
}

void TestUserRights::rights() {
  QFETCH(int, userId);
  QFETCH(int, userRights);
  QFETCH(QString, userGroup);
  QFETCH(QString, level);
  QFETCH(QString, group);
  QFETCH(bool, ok);
  QFETCH(int, required);
  QFETCH(bool, enterNeed);
  QFETCH(bool, loginNeeded);
  TStandInData data;
  LogIn(data, userId, userRights, userGroup);
  QCOMPARE(UserRightsOk(&data, level, group), ok);
  QCOMPARE(LoginNeeded(&data, required, enterNeed), loginNeeded);
  // Without tables nobody is logged in.
  QCOMPARE(LoggedInUser(nullptr).LoggedIn, false);
}

void TestUserRights::userEditing_data() {
  QTest::addColumn<int>("userId");
  QTest::addColumn<int>("userRights");
  QTest::addColumn<bool>("usersEditUsers");
  QTest::addColumn<int>("maxGrantable");
  QTest::addColumn<bool>("mayEdit");
  QTest::newRow("nobody") << 0 << 0 << true << -1 << false;
  QTest::newRow("49 with the setting") << 3 << 49 << true << 48 << false;
  QTest::newRow("50 with the setting") << 3 << 50 << true << 49 << true;
  QTest::newRow("60 without the setting") << 3 << 60 << false << 59 << false;
  QTest::newRow("90") << 3 << 90 << false << 89 << true;
  QTest::newRow("100 gives 100") << 3 << 100 << false << 100 << true;
}

// The highest level a user may give, and who may work on the user list.
void TestUserRights::userEditing() {
  QFETCH(int, userId);
  QFETCH(int, userRights);
  QFETCH(bool, usersEditUsers);
  QFETCH(int, maxGrantable);
  QFETCH(bool, mayEdit);
  TStandInData data;
  LogIn(data, userId, userRights, QString());
  QCOMPARE(MaxGrantableRights(&data), maxGrantable);
  QCOMPARE(MayEditUsers(&data, usersEditUsers), mayEdit);
  // Barred: true, and empty as old rows leave it.
  QVERIFY(IsUserBarred(QVariant()));
  QVERIFY(IsUserBarred(true));
  QVERIFY(!IsUserBarred(false));
}

QTEST_MAIN(TestUserRights)
#include "tst_userrights.moc"
