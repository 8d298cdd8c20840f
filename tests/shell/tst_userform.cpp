// The login of an operator's click on a started project: cancelled, wrong then right password, too
// weak a user, no need; the UserEvent rows and the logged-in user after each.
#include "CoreContext.h"
#include "DmData.h"
#include "ModalHelper.h"
#include "PasswordHash.h"
#include "RunState.h"
#include "StartedProject.h"
#include "UserForm.h"
#include "UserRights.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TLoginRig {
  TStartedProject project;
  TDmData data{*project.dm};
  TRunState run;
  TCoreContext context{run, ErrorChannel(), nullptr, &data};

  TLoginRig() {
    project.dm->ConnectData.Exec(QStringLiteral("DELETE FROM UserEvent"));
    TDataSet &users = *data.UserT();
    users.Append();
    users.FieldByName("UserNev").SetAsString(QStringLiteral("Kovács"));
    // An old plain password, as projects of earlier versions keep them.
    users.FieldByName("PassNev").SetAsString(QStringLiteral("titok"));
    users.FieldByName("Rights").SetAsInteger(50);
    users.Post();
  }
  QStringList UserEvents() {
    return project.Texts(project.dm->ConnectData,
                         QStringLiteral("SELECT UserEvent FROM UserEvent ORDER BY ID"));
  }
  QString StoredPassword() {
    return project
        .Scalar(project.dm->Connection, QStringLiteral("SELECT PassNev FROM Users WHERE UserNev = ?"),
                {QStringLiteral("Kovács")})
        .toString();
  }
};

// Logs in as Kovács with 'password'; a dialog still open after it is cancelled.
void Answer(const QString &password) {
  fixture::WhenModal<TUserForm>([password](TUserForm &form) {
    form.UserBox->setCurrentText(QStringLiteral("Kovács"));
    form.PassEdit->setText(password);
    form.accept();
    if (form.isVisible())
      form.reject();
  });
}

} // namespace

class TestUserForm : public QObject {
  Q_OBJECT

 private slots:
  void cancelLeavesNobody();
  void wrongThenRightPassword();
  void tooWeakAUser();
  void noNeedNoDialog();
};

// Cancel: refused, "Kilépés", nobody logged in.
void TestUserForm::cancelLeavesNobody() {
  TLoginRig rig;
  fixture::WhenModal<TUserForm>([](TUserForm &form) { form.reject(); });
  QVERIFY(!UserOkForComp(rig.context, nullptr, 50));
  QCOMPARE(rig.UserEvents(), QStringList{"Kilépés"});
  QVERIFY(!LoggedInUser(&rig.data).LoggedIn);
}

// A wrong password keeps the dialog open; the right one logs in, is stored as a hash from then on,
// and the name is offered first next time.
void TestUserForm::wrongThenRightPassword() {
  TLoginRig rig;
  bool stayedOpen = false;
  fixture::WhenModal<TUserForm>([&stayedOpen](TUserForm &form) {
    form.UserBox->setCurrentText(QStringLiteral("Kovács"));
    form.PassEdit->setText(QStringLiteral("rossz"));
    form.accept();
    stayedOpen = form.isVisible() && !form.MessageLabel->text().isEmpty();
    form.PassEdit->setText(QStringLiteral("titok"));
    form.accept();
  });
  QVERIFY(UserOkForComp(rig.context, nullptr, 50));
  QVERIFY(stayedOpen);
  const TLoggedInUser user = LoggedInUser(&rig.data);
  QVERIFY(user.LoggedIn);
  QCOMPARE(user.Rights, 50);
  QCOMPARE(rig.UserEvents(), QStringList{"Belépés"});
  QVERIFY(IsPasswordHash(rig.StoredPassword()));
  QCOMPARE(CheckPassword(QStringLiteral("titok"), rig.StoredPassword()), TPasswordCheck::Match);
  TUserForm again(rig.context);
  QCOMPARE(again.UserBox->currentText(), QStringLiteral("Kovács"));
}

// A login that does not reach the level refuses the click, though the user stays logged in.
void TestUserForm::tooWeakAUser() {
  TLoginRig rig;
  Answer(QStringLiteral("titok"));
  QVERIFY(!UserOkForComp(rig.context, nullptr, 60));
  QCOMPARE(LoggedInUser(&rig.data).Rights, 50);
}

// Without a level and without the setting nobody is asked.
void TestUserForm::noNeedNoDialog() {
  TLoginRig rig;
  QVERIFY(UserOkForComp(rig.context, nullptr, 0));
  QCOMPARE(rig.UserEvents(), QStringList());
}

QTEST_MAIN(TestUserForm)
#include "tst_userform.moc"
