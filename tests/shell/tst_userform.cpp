// The login of an operator's click on a started project: cancelled, wrong then right password, too
// weak a user, no need; where the dialog opens; the last user remembered by ID; the UserEvent rows
// and the logged-in user after each.
#include "CoreContext.h"
#include "DmData.h"
#include "IniFile.h"
#include "ModalHelper.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "StartedProject.h"
#include "UserForm.h"
#include "UserRights.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TLoginRig {
  TStartedProject project;
  TDmData data{*project.dm};
  TRunState run;
  TCoreContext context{run, ErrorChannel(), nullptr, &data};
  int kovacs = 0;
  int szabo = 0;

  TLoginRig() {
    project.dm->ConnectData.Exec(QStringLiteral("DELETE FROM UserEvent"));
    // An old plain password, as projects of earlier versions keep them.
    kovacs = AddUser(QStringLiteral("Kovács"), QStringLiteral("titok"), 50);
    szabo = AddUser(QStringLiteral("Szabó"), HashPassword(QStringLiteral("jelszo"), 1000), 70);
  }
  int AddUser(const QString &name, const QString &password, int rights) {
    TDataSet &users = *data.UserT();
    users.Append();
    users.FieldByName("UserNev").SetAsString(name);
    users.FieldByName("PassNev").SetAsString(password);
    users.FieldByName("Rights").SetAsInteger(rights);
    users.FieldByName("AccessDenied").SetAsBoolean(false);
    users.Post();
    return users.FieldByName("ID").AsInteger();
  }
  // "text/UserID" of every UserEvent row.
  QStringList UserEvents() {
    return project.Texts(project.dm->ConnectData,
                         QStringLiteral("SELECT UserEvent || '/' || UserID FROM UserEvent ORDER BY ID"));
  }
  QString StoredPassword() {
    return project
        .Scalar(project.dm->Connection, QStringLiteral("SELECT PassNev FROM Users WHERE UserNev = ?"),
                {QStringLiteral("Kovács")})
        .toString();
  }
};

void Pick(TUserForm &form, const QString &name) {
  form.UserBox->setCurrentIndex(form.UserBox->findText(name));
}

// Logs in as 'name' with 'password'; a dialog still open after it is cancelled.
void Answer(const QString &name, const QString &password) {
  fixture::WhenModal<TUserForm>([name, password](TUserForm &form) {
    Pick(form, name);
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
  void refusedPasswords_data();
  void refusedPasswords();
  void cancelAfterAnotherPickLogsTheLeavingUser();
  void lastUserIsAnId();
  void tooWeakAUser();
  void noNeedNoDialog();
  void dialogPlace_data();
  void dialogPlace();
  void dialogAboveOrBelowTheControl();
};

// Cancel: refused, "Kilépés" of nobody, nobody logged in.
void TestUserForm::cancelLeavesNobody() {
  TLoginRig rig;
  fixture::WhenModal<TUserForm>([](TUserForm &form) { form.reject(); });
  QVERIFY(!UserOkForComp(rig.context, nullptr, 50));
  QCOMPARE(rig.UserEvents(), QStringList{"Kilépés/0"});
  QVERIFY(!LoggedInUser(&rig.data).LoggedIn);
}

// A wrong password keeps the dialog open; the right one logs in, is stored as a hash from then on,
// and leaves no password in the logged-in user's record.
void TestUserForm::wrongThenRightPassword() {
  TLoginRig rig;
  bool stayedOpen = false;
  fixture::WhenModal<TUserForm>([&stayedOpen](TUserForm &form) {
    Pick(form, QStringLiteral("Kovács"));
    form.PassEdit->setText(QStringLiteral("rossz"));
    form.accept();
    stayedOpen = form.isVisible() && !form.MessageLabel->isHidden() && form.PassEdit->text().isEmpty();
    form.PassEdit->setText(QStringLiteral("titok"));
    form.accept();
  });
  QVERIFY(UserOkForComp(rig.context, nullptr, 50));
  QVERIFY(stayedOpen);
  const TLoggedInUser user = LoggedInUser(&rig.data);
  QVERIFY(user.LoggedIn);
  QCOMPARE(user.Rights, 50);
  QCOMPARE(rig.UserEvents(), QStringList{QStringLiteral("Belépés/%1").arg(rig.kovacs)});
  QVERIFY(IsPasswordHash(rig.StoredPassword()));
  QCOMPARE(CheckPassword(QStringLiteral("titok"), rig.StoredPassword()), TPasswordCheck::Match);
  TDataSet &now = *rig.data.UserNowT();
  QCOMPARE(now.FieldByName("UserNev").AsString(), QStringLiteral("Kovács"));
  QVERIFY(now.FieldByName("PassNev").IsNull());
  QVERIFY(now.FieldByName("PassNow").IsNull());
}

void TestUserForm::refusedPasswords_data() {
  QTest::addColumn<QString>("stored");
  QTest::addColumn<QString>("typed");
  QTest::newRow("wrong") << QStringLiteral("titok") << QStringLiteral("Titok");
  QTest::newRow("empty against a hash") << HashPassword(QString(), 1000) << QString();
  // An old project's empty plain password.
  QTest::newRow("empty against empty plain") << QString() << QString();
}

// A refused password keeps the dialog with the red line, which typing or another user hides again;
// nothing is logged and nobody logs in.
void TestUserForm::refusedPasswords() {
  QFETCH(QString, stored);
  QFETCH(QString, typed);
  TLoginRig rig;
  TDataSet &users = *rig.data.UserT();
  QVERIFY(users.Locate(QStringLiteral("ID"), rig.kovacs));
  users.Edit();
  users.FieldByName("PassNev").SetAsString(stored);
  users.Post();
  TUserForm form(rig.context);
  form.show();
  QVERIFY(form.MessageLabel->isHidden());
  Pick(form, QStringLiteral("Kovács"));
  form.PassEdit->setText(typed);
  form.accept();
  QVERIFY(form.isVisible());
  QVERIFY(!form.MessageLabel->isHidden());
  QCOMPARE(form.MessageLabel->text(), QStringLiteral("A jelszó nem a megfelelő"));
  QCOMPARE(rig.UserEvents(), QStringList());
  QVERIFY(!LoggedInUser(&rig.data).LoggedIn);
  form.PassEdit->setText(QStringLiteral("x"));
  QVERIFY(form.MessageLabel->isHidden());
  form.accept();
  QVERIFY(!form.MessageLabel->isHidden());
  Pick(form, QStringLiteral("Szabó"));
  QVERIFY(form.MessageLabel->isHidden());
}

// Szabó is logged in; the dialog is cancelled after Kovács was picked: the leaving user is Szabó.
void TestUserForm::cancelAfterAnotherPickLogsTheLeavingUser() {
  TLoginRig rig;
  Answer(QStringLiteral("Szabó"), QStringLiteral("jelszo"));
  QVERIFY(UserOkForComp(rig.context, nullptr, 60));
  fixture::WhenModal<TUserForm>([](TUserForm &form) {
    Pick(form, QStringLiteral("Kovács"));
    form.reject();
  });
  QVERIFY(!UserOkForComp(rig.context, nullptr, 80));
  QCOMPARE(rig.UserEvents(), (QStringList{QStringLiteral("Belépés/%1").arg(rig.szabo),
                                          QStringLiteral("Kilépés/%1").arg(rig.szabo)}));
  QVERIFY(!LoggedInUser(&rig.data).LoggedIn);
}

// "LastUser" of "PROGRAM" holds an ID: -1 or an unknown ID offers the first user, a login writes its ID.
void TestUserForm::lastUserIsAnId() {
  TLoginRig rig;
  TIniFile ini(ProgramIniPath());
  {
    TUserForm form(rig.context);
    QCOMPARE(form.UserBox->currentText(), QStringLiteral("Kovács"));
  }
  ini.WriteInteger(QStringLiteral("PROGRAM"), QStringLiteral("LastUser"), rig.szabo);
  {
    TUserForm form(rig.context);
    QCOMPARE(form.UserBox->currentText(), QStringLiteral("Szabó"));
  }
  ini.WriteInteger(QStringLiteral("PROGRAM"), QStringLiteral("LastUser"), 9999);
  {
    TUserForm form(rig.context);
    QCOMPARE(form.UserBox->currentText(), QStringLiteral("Kovács"));
  }
  Answer(QStringLiteral("Szabó"), QStringLiteral("jelszo"));
  QVERIFY(UserOkForComp(rig.context, nullptr, 60));
  ini.Reload();
  QCOMPARE(ini.ReadString(QStringLiteral("PROGRAM"), QStringLiteral("LastUser"), QString()),
           QString::number(rig.szabo));
}

// A login that does not reach the level refuses the click, though the user stays logged in.
void TestUserForm::tooWeakAUser() {
  TLoginRig rig;
  Answer(QStringLiteral("Kovács"), QStringLiteral("titok"));
  QVERIFY(!UserOkForComp(rig.context, nullptr, 60));
  QCOMPARE(LoggedInUser(&rig.data).Rights, 50);
}

// Without a level and without the setting nobody is asked.
void TestUserForm::noNeedNoDialog() {
  TLoginRig rig;
  QVERIFY(UserOkForComp(rig.context, nullptr, 0));
  QCOMPARE(rig.UserEvents(), QStringList());
}

void TestUserForm::dialogPlace_data() {
  QTest::addColumn<QRect>("control");
  QTest::addColumn<QPoint>("expected");
  const QRect screen(0, 0, 800, 600);
  // The dialog is 200 x 100.
  QTest::newRow("above") << QRect(100, 300, 50, 20) << QPoint(100, 200);
  QTest::newRow("top of the screen: below") << QRect(100, 40, 50, 20) << QPoint(100, 60);
  QTest::newRow("right edge: moved left") << QRect(700, 300, 50, 20) << QPoint(600, 200);
  QTest::newRow("top right corner") << QRect(750, 0, 50, 20) << QPoint(600, 20);
}

void TestUserForm::dialogPlace() {
  QFETCH(QRect, control);
  QFETCH(QPoint, expected);
  QCOMPARE(LoginDialogPos(control, QSize(200, 100), QRect(0, 0, 800, 600)), expected);
}

// The dialog a click opens: at the top of the screen below the control, at the right edge ending there.
void TestUserForm::dialogAboveOrBelowTheControl() {
  TLoginRig rig;
  QWidget window;
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  QWidget control(&window);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  control.setGeometry(screen.width() - 30, 0, 30, 20);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QRect placed;
  fixture::WhenModal<TUserForm>([&placed](TUserForm &form) {
    placed = QRect(form.pos(), form.size());
    form.reject();
  });
  QVERIFY(!UserOkForComp(rig.context, &control, 50));
  const QRect at(control.mapToGlobal(QPoint(0, 0)), control.size());
  QCOMPARE(placed.top(), at.bottom() + 1);
  QCOMPARE(placed.right(), screen.right());
}

QTEST_MAIN(TestUserForm)
#include "tst_userform.moc"
