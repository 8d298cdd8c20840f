// The logged-in user's name on the main window: a click leaves designer mode and opens the login,
// and the name follows every login and logout, the automatic one too, which waits while the login
// is open.
#include "FormParts.h"
#include "StationWindow.h"

#include "ModalHelper.h"
#include "UserForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

void LogInAs(TUserForm &form, const QString &name) {
  form.UserBox->setCurrentText(name);
  form.PassEdit->setText(QStringLiteral("titok"));
  form.accept();
}

void LogIn(TUserForm &form) {
  LogInAs(form, QStringLiteral("Kovács"));
}

// The logged-in user's time is up.
void Expire(TStationWindow &s) {
  TDataSet &now = *s.data.UserNowT();
  now.First();
  now.Edit();
  now.FieldByName("ExpiredTime").SetAsDateTime(QDateTime::currentDateTime().addSecs(-60));
  now.Post();
}

} // namespace

class TestUserNameLabel : public QObject {
  Q_OBJECT

 private slots:
  void labelFollowsLoginAndLogout();
  void loginOfAClick();
};

void TestUserNameLabel::labelFollowsLoginAndLogout() {
  TStationWindow s;
  s.AddUser(QStringLiteral("Kovács"), QStringLiteral("titok"), 100);
  s.Activate();
  QLabel *label = Part<QLabel>(s.form, "UserNameLabel");
  QVERIFY(label);
  QVERIFY(Part<QFrame>(s.form, "ErrorPanel")->isAncestorOf(label));
  QCOMPARE(label->toolTip(), QStringLiteral("Bejelentkezett felhasználó"));
  QCOMPARE(label->text(), QStringLiteral("Itt lépj be!"));

  // From designer mode: the mode is left before the login shows.
  Part<QAction>(s.form, "TervezoMod")->setChecked(true);
  QVERIFY(s.form.Run().DesignerMode);
  bool designerDuringLogin = true;
  WhenModal<TUserForm>([&](TUserForm &form) {
    designerDuringLogin = s.form.Run().DesignerMode;
    LogIn(form);
  });
  QTest::mouseClick(label, Qt::LeftButton);
  QVERIFY(!designerDuringLogin);
  QVERIFY(!Part<QAction>(s.form, "TervezoMod")->isChecked());
  QCOMPARE(label->text(), QStringLiteral("Kovács"));
  QVERIFY(s.form.Run().Admin100);

  // The time is up while the login is open: the automatic logout waits; the login cancelled is a
  // logout.
  Expire(s);
  WhenModal<TUserForm>([&](TUserForm &form) {
    s.form.PeriodicDuties();
    form.reject();
  });
  QTest::mouseClick(label, Qt::LeftButton);
  QCOMPARE(s.UserEvents(), (QStringList{"Program start..", "Belépés", "Kilépés"}));
  QCOMPARE(label->text(), QStringLiteral("Itt lépj be!"));
  QVERIFY(!s.form.Run().Admin100);

  // Without the login open, the automatic logout takes the name off.
  WhenModal<TUserForm>(LogIn);
  QTest::mouseClick(label, Qt::LeftButton);
  QCOMPARE(label->text(), QStringLiteral("Kovács"));
  Expire(s);
  s.form.PeriodicDuties();
  QCOMPARE(s.UserEvents().constLast(), QStringLiteral("Kiléptetés"));
  QCOMPARE(label->text(), QStringLiteral("Itt lépj be!"));
  QVERIFY(!s.form.Run().Admin100);
}

// A click that needs a stronger user opens the login: the automatic logout waits for it too, and
// the name follows what it ends in.
void TestUserNameLabel::loginOfAClick() {
  TStationWindow s;
  s.AddUser(QStringLiteral("Kis"), QStringLiteral("titok"), 10);
  const int id = s.AddControl(
      s.FirstMap(),
      {{"ControlType", "3"}, {"ClickOperation", 0}, {"CaptionValue", "B.Nincs"}, {"Rights", 50}});
  s.Activate();
  s.ShowMapTab();
  WhenModal<TUserForm>([](TUserForm &form) { LogInAs(form, QStringLiteral("Kis")); });
  QTest::mouseClick(Part<QLabel>(s.form, "UserNameLabel"), Qt::LeftButton);
  QCOMPARE(Part<QLabel>(s.form, "UserNameLabel")->text(), QStringLiteral("Kis"));
  Expire(s);
  WhenModal<TUserForm>([&](TUserForm &form) {
    s.form.PeriodicDuties();
    form.reject();
  });
  s.Click(s.Object<QWidget>(id));
  QTRY_COMPARE(s.UserEvents(), (QStringList{"Program start..", "Belépés", "Kilépés"}));
  QCOMPARE(Part<QLabel>(s.form, "UserNameLabel")->text(), QStringLiteral("Itt lépj be!"));
}

QTEST_MAIN(TestUserNameLabel)
#include "tst_usernamelabel.moc"
