// The users' settings page and the user event log tab on a started project: the user data
// dialog's checks and the editor's own limit, barred users, "Tiltás", and the log's names and
// deletes (SQLite and the PostgreSQL data store).
#include "CoreContext.h"
#include "DataSetModel.h"
#include "DmData.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "PasswordHash.h"
#include "RecordEditor.h"
#include "RunState.h"
#include "SheetRows.h"
#include "StartedProject.h"
#include "UserEvent.h"
#include "UserForm.h"
#include "UserNewForm.h"
#include "UserPages.h"
#include "UserRights.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TUsersRig {
  TStartedProject project;
  TDmData data{*project.dm};
  TRunState run;
  TCoreContext context{run, ErrorChannel(), nullptr, &data};
  TRecordEditor editor;

  explicit TUsersRig(const QString &kind = QStringLiteral("sqlite")) : project({}, kind) {
    project.dm->ConnectData.Exec(QStringLiteral("DELETE FROM UserEvent"));
    project.dm->Connection.Exec(QStringLiteral("DELETE FROM Users"));
    data.UserT()->Refresh();
  }
  int AddUser(const QString &name, int rights, const QVariant &barred = false) {
    TDataSet &users = *data.UserT();
    const bool filtered = users.Filtered();
    users.Close();
    users.SetFiltered(false);
    users.Open();
    users.Append();
    users.FieldByName("UserNev").SetAsString(name);
    users.FieldByName("PassNev").SetAsString(HashPassword(QStringLiteral("jelszo"), 1000));
    users.FieldByName("Rights").SetAsInteger(rights);
    users.FieldByName("AccessDenied").SetValue(barred);
    users.Post();
    const int id = users.FieldByName("ID").AsInteger();
    users.Close();
    users.SetFiltered(filtered);
    users.Open();
    return id;
  }
  // Somebody of 'rights' logged in (nobody for -1).
  void LogIn(int rights, int id = 1000) {
    TDataSet &now = *data.UserNowT();
    if (now.IsEmpty())
      now.Append();
    else
      now.Edit();
    for (int i = 0; i < now.FieldCount(); ++i)
      now.Fields(i).Clear();
    if (rights >= 0) {
      now.FieldByName("ID").SetAsInteger(id);
      now.FieldByName("Rights").SetAsInteger(rights);
    }
    now.Post();
  }
  void UsersEditUsers(bool on) {
    TDataSet &settings = *data.SettingsT();
    if (settings.IsEmpty())
      settings.Append();
    else
      settings.Edit();
    settings.FieldByName("UsersEditUsers").SetAsBoolean(on);
    settings.Post();
  }
  QVariant Column(const QString &name, const char *column) {
    return project.Scalar(project.dm->Connection,
                          QStringLiteral("SELECT %1 FROM Users WHERE UserNev = ?").arg(QLatin1String(column)),
                          {name});
  }
  int UserEventRows() {
    return project.Scalar(project.dm->ConnectData, QStringLiteral("SELECT COUNT(*) FROM UserEvent")).toInt();
  }
  // The row of 'name' current in the page's grid.
  void Choose(TUserSetPage &page, const QString &name) {
    QAbstractItemModel *grid = page.UserGrid->model();
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->index(r, 0).data().toString() == name) {
        page.UserGrid->setCurrentIndex(grid->index(r, 0));
        return;
      }
    QFAIL(qPrintable(name + QStringLiteral(" is not listed")));
  }
};

// The messages posted to the main form.
class TMessageCatcher : public QObject {
 public:
  QList<int> messages;

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e))
      messages.append(m->Msg);
  }
};

QStringList LoginList(TCoreContext &context) {
  TUserForm form(context);
  QStringList names;
  for (int i = 0; i < form.UserBox->count(); ++i)
    names << form.UserBox->itemText(i);
  return names;
}

void AnswerQuestion(bool &asked, QMessageBox::StandardButton answer) {
  fixture::WhenModal<QMessageBox>([&asked, answer](QMessageBox &box) {
    asked = box.text() == QStringLiteral("Biztos?");
    box.button(answer)->click();
  });
}

} // namespace

class TestUserPages : public QObject {
  Q_OBJECT

 private slots:
  void dialogChecks_data();
  void dialogChecks();
  void levelLimit_data();
  void levelLimit();
  void existingUserKeepsPassword();
  void weakerEditorCannotChangeAStrongerUser();
  void barredUsersListedNotOffered();
  void barTwiceGivesBack();
  void listShowsLowerLevels_data();
  void listShowsLowerLevels();
  void logShowsNames_data();
  void logShowsNames();
  void printAndExcel();
  void deleteAll_data();
  void deleteAll();
  void deleteAllDisconnectedAsksAndKeeps();
  void pagesFollowTheLevel_data();
  void pagesFollowTheLevel();
};

void TestUserPages::dialogChecks_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("confirm");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focused");
  QTest::newRow("all empty") << ""
                             << ""
                             << ""
                             << "A felhasználó jelszó nem lehet üres."
                             << "PassEdit";
  QTest::newRow("no confirmation") << "a"
                                   << ""
                                   << ""
                                   << "A felhasználó jelszó megerősítés nem lehet üres."
                                   << "ConfirmEdit";
  QTest::newRow("no name") << "a"
                           << "a"
                           << ""
                           << "A felhasználó név nem lehet üres."
                           << "NameEdit";
  QTest::newRow("differ") << "a"
                          << "b"
                          << "Kiss"
                          << "A jelszó és a megerősítés nem egyezik meg."
                          << "PassEdit";
}

// A new user's checks, the first failing one reported with its field focused; the dialog stays.
void TestUserPages::dialogChecks() {
  QFETCH(QString, password);
  QFETCH(QString, confirm);
  QFETCH(QString, name);
  QFETCH(QString, message);
  QFETCH(QString, focused);
  TUsersRig rig;
  rig.LogIn(100);
  TDataSet &users = *rig.data.UserT();
  users.Append();
  TUserNewForm form(rig.context, users, nullptr);
  form.show();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  form.PassEdit->setText(password);
  form.ConfirmEdit->setText(confirm);
  form.NameEdit->setText(name);
  form.RightsSpin->setValue(10);
  form.accept();
  QVERIFY(form.isVisible());
  QCOMPARE(rig.project.errors.value(0), message);
  QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
  if (message.contains(QStringLiteral("nem egyezik")))
    QVERIFY(form.PassEdit->text().isEmpty() && form.ConfirmEdit->text().isEmpty());
  users.Cancel();
}

void TestUserPages::levelLimit_data() {
  QTest::addColumn<int>("editor");
  QTest::addColumn<int>("level");
  QTest::addColumn<QString>("message");
  QTest::newRow("60 gives 60") << 60 << 60 << QStringLiteral("Túl magas joga van a felhasználónak. Max:59");
  QTest::newRow("60 gives 59") << 60 << 59 << QString();
  QTest::newRow("100 gives 100") << 100 << 100 << QString();
}

// "Új Felhasználó" of an editor of level 'editor' (with UsersEditUsers) for a user of 'level'.
void TestUserPages::levelLimit() {
  QFETCH(int, editor);
  QFETCH(int, level);
  QFETCH(QString, message);
  TUsersRig rig;
  rig.UsersEditUsers(true);
  rig.LogIn(editor);
  TUserSetPage page(rig.context, *rig.project.dm, rig.editor);
  bool stayed = false;
  fixture::WhenModal<TUserNewForm>([&stayed, level](TUserNewForm &form) {
    form.NameEdit->setText(QStringLiteral("Új"));
    form.PassEdit->setText(QStringLiteral("pw"));
    form.ConfirmEdit->setText(QStringLiteral("pw"));
    form.RightsSpin->setValue(level);
    form.accept();
    stayed = form.isVisible();
    if (stayed)
      form.reject();
  });
  page.NewUserBtn->click();
  QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), fixture::kModalWaitMs);
  QCOMPARE(stayed, !message.isEmpty());
  QCOMPARE(rig.project.errors.value(0), message);
  const QVariant stored = rig.Column(QStringLiteral("Új"), "Rights");
  QCOMPARE(stored.isNull(), !message.isEmpty());
  if (message.isEmpty()) {
    QCOMPARE(stored.toInt(), level);
    QCOMPARE(rig.Column(QStringLiteral("Új"), "AccessDenied").toBool(), false);
    QCOMPARE(CheckPassword(QStringLiteral("pw"), rig.Column(QStringLiteral("Új"), "PassNev").toString()),
             TPasswordCheck::Match);
    QVERIFY(rig.Column(QStringLiteral("Új"), "PassNow").toString().isEmpty());
  }
}

// Both password fields left empty keep an existing user's stored hash.
void TestUserPages::existingUserKeepsPassword() {
  TUsersRig rig;
  rig.LogIn(100);
  rig.AddUser(QStringLiteral("Kiss"), 20);
  const QString hash = rig.Column(QStringLiteral("Kiss"), "PassNev").toString();
  TUserSetPage page(rig.context, *rig.project.dm, rig.editor);
  page.show();
  rig.Choose(page, QStringLiteral("Kiss"));
  fixture::WhenModal<TUserNewForm>([](TUserNewForm &form) {
    form.RightsSpin->setValue(30);
    form.accept();
    if (form.isVisible())
      form.reject();
  });
  page.ModUserBtn->click();
  QCOMPARE(rig.project.Errors(), QString());
  QCOMPARE(rig.Column(QStringLiteral("Kiss"), "Rights").toInt(), 30);
  QCOMPARE(rig.Column(QStringLiteral("Kiss"), "PassNev").toString(), hash);
}

// A level-60 editor may not open a user of level 60 or above, nor bar one.
void TestUserPages::weakerEditorCannotChangeAStrongerUser() {
  TUsersRig rig;
  rig.UsersEditUsers(true);
  rig.AddUser(QStringLiteral("Főnök"), 100);
  // The page lists no stronger user; the handlers refuse one still current from an earlier login.
  rig.LogIn(100);
  TUserSetPage page(rig.context, *rig.project.dm, rig.editor);
  page.show();
  rig.Choose(page, QStringLiteral("Főnök"));
  rig.LogIn(60);
  bool opened = false;
  fixture::WhenModal<TUserNewForm>([&opened](TUserNewForm &form) {
    opened = true;
    form.reject();
  });
  page.ModUserBtn->click();
  page.UserAccessDeniedBtn->click();
  QVERIFY(!opened);
  QCOMPARE(rig.Column(QStringLiteral("Főnök"), "AccessDenied").toBool(), false);
  QVERIFY(!rig.project.errors.isEmpty());
  // Without UsersEditUsers a level-60 user may not add users at all.
  rig.UsersEditUsers(false);
  page.NewUserBtn->click();
  QVERIFY(!opened);
}

// A barred user and one whose AccessDenied is empty are listed on the page in the disabled style
// and are missing from the login list, while the page shows and after.
void TestUserPages::barredUsersListedNotOffered() {
  TUsersRig rig;
  rig.LogIn(100);
  rig.AddUser(QStringLiteral("Aktív"), 10);
  rig.AddUser(QStringLiteral("Tiltott"), 10, true);
  rig.AddUser(QStringLiteral("Régi"), 10, QVariant());
  QCOMPARE(LoginList(rig.context), QStringList{"Aktív"});
  TUserSetPage page(rig.context, *rig.project.dm, rig.editor);
  page.show();
  QAbstractItemModel *grid = page.UserGrid->model();
  QCOMPARE(grid->rowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    const bool barred = grid->index(r, 0).data().toString() != QStringLiteral("Aktív");
    QCOMPARE(grid->index(r, 0).data(Qt::ForegroundRole).isValid(), barred);
  }
  QCOMPARE(LoginList(rig.context), QStringList{"Aktív"});
  page.hide();
  QVERIFY(rig.data.UserT()->Filtered());
  QCOMPARE(LoginList(rig.context), QStringList{"Aktív"});
}

void TestUserPages::listShowsLowerLevels_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("listed");
  QTest::newRow("nobody logged in") << -1 << "Rights<0" << QStringList{};
  QTest::newRow("level 60") << 60 << "Rights<60" << QStringList{"Tiltott", "Gépész"};
  QTest::newRow("level 90") << 90 << "Rights<90" << QStringList{"Tiltott", "Gépész", "Mérnök"};
  QTest::newRow("level 100: every user") << 100 << "" << QStringList{"Tiltott", "Gépész", "Mérnök", "Főnök"};
}

// The page lists only users below the own level; leaving it brings the login's filter back, so no
// barred user is offered at the login, and a login while it shows filters by the new level.
void TestUserPages::listShowsLowerLevels() {
  QFETCH(int, level);
  QFETCH(QString, filter);
  QFETCH(QStringList, listed);
  TUsersRig rig;
  rig.AddUser(QStringLiteral("Tiltott"), 10, true);
  rig.AddUser(QStringLiteral("Gépész"), 50);
  rig.AddUser(QStringLiteral("Mérnök"), 60);
  rig.AddUser(QStringLiteral("Főnök"), 100);
  rig.LogIn(level);
  QCOMPARE(UserListFilter(&rig.data), filter);
  TUserSetPage page(rig.context, *rig.project.dm, rig.editor);
  page.show();
  QStringList names;
  for (int r = 0; r < page.UserGrid->model()->rowCount(); ++r)
    names << page.UserGrid->model()->index(r, 0).data().toString();
  QCOMPARE(names, listed);
  QCOMPARE(rig.data.UserT()->Filtered(), !filter.isEmpty());
  page.hide();
  QCOMPARE(rig.data.UserT()->Filter(), QStringLiteral("AccessDenied<>True"));
  QCOMPARE(LoginList(rig.context), (QStringList{"Gépész", "Mérnök", "Főnök"}));
  page.show();
  rig.LogIn(55);
  page.ApplyRights();
  QCOMPARE(rig.data.UserT()->Filter(), QStringLiteral("Rights<55"));
  QCOMPARE(page.UserGrid->model()->rowCount(), 2);
}

// "Tiltás" bars the user, a second click gives the user back to the login list.
void TestUserPages::barTwiceGivesBack() {
  TUsersRig rig;
  rig.LogIn(90);
  rig.AddUser(QStringLiteral("Kiss"), 20);
  TUserSetPage page(rig.context, *rig.project.dm, rig.editor);
  page.show();
  rig.Choose(page, QStringLiteral("Kiss"));
  page.UserAccessDeniedBtn->click();
  QCOMPARE(rig.Column(QStringLiteral("Kiss"), "AccessDenied").toBool(), true);
  QCOMPARE(LoginList(rig.context), QStringList());
  page.UserAccessDeniedBtn->click();
  QCOMPARE(rig.Column(QStringLiteral("Kiss"), "AccessDenied").toBool(), false);
  QCOMPARE(LoginList(rig.context), QStringList{"Kiss"});
}

void TestUserPages::logShowsNames_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

// A row of nobody shows no name, a barred user's row shows the name; the panel from level 90 only.
void TestUserPages::logShowsNames() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TUsersRig rig(kind);
  const int kiss = rig.AddUser(QStringLiteral("Kiss"), 20, true);
  rig.LogIn(-1);
  LogUserEvent(rig.context, QStringLiteral("Program start.."), QDateTime::currentDateTime().addSecs(-60));
  rig.LogIn(20, kiss);
  LogUserEvent(rig.context, QStringLiteral("Belépés"));
  TUserEventPage page(rig.context, *rig.project.dm, nullptr);
  page.show();
  QAbstractItemModel *grid = page.UserEventGrid->model();
  QVERIFY(grid);
  QCOMPARE(grid->rowCount(), 2);
  // Newest first.
  QCOMPARE(grid->index(0, 2).data().toString(), QStringLiteral("Belépés"));
  QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("Kiss"));
  QCOMPARE(grid->index(1, 2).data().toString(), QStringLiteral("Program start.."));
  QCOMPARE(grid->index(1, 1).data().toString(), QString());
  QVERIFY(page.UserEventPanel->isHidden());
  rig.LogIn(90);
  page.ApplyRights();
  QVERIFY(!page.UserEventPanel->isHidden());
}

// "Nyomtat" previews the grid on A4 portrait; "Excel" writes its rows, keeps the name, asks before
// overwriting, then opens the workbook.
void TestUserPages::printAndExcel() {
  TUsersRig rig(QStringLiteral("sqlite"));
  const int kiss = rig.AddUser(QStringLiteral("Kiss"), 20);
  rig.LogIn(20, kiss);
  LogUserEvent(rig.context, QStringLiteral("Belépés"), QDateTime::currentDateTime().addSecs(-60));
  LogUserEvent(rig.context, QStringLiteral("Nyugtázás térképen."));
  rig.LogIn(90);
  TUserEventPage page(rig.context, *rig.project.dm, nullptr);
  page.show();
  QCOMPARE(page.UserEventPrintBtn->text(), QStringLiteral("Nyomtat"));
  QCOMPARE(page.UserEventExcelBtn->text(), QStringLiteral("Excel"));

  QPageLayout layout;
  bool painted = false;
  page.PrintPreview = [&](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
    layout = printer.pageLayout();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(rig.project.dir.filePath(QStringLiteral("preview.pdf")));
    paint(&printer);
    painted = true;
  };
  page.UserEventPrintBtn->click();
  QVERIFY(painted);
  QCOMPARE(layout.pageSize().id(), QPageSize::A4);
  QCOMPARE(layout.orientation(), QPageLayout::Portrait);
  QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.7, 12.7, 12.7, 12.7));

  const QString file = rig.project.dir.filePath(QStringLiteral("esemenyek"));
  QString proposed;
  QStringList opened;
  page.AskFileName = [&](const QString &p) {
    proposed = p;
    return file;
  };
  page.OpenFile = [&](const QString &f) { opened << f; };
  page.UserEventExcelBtn->click();
  QCOMPARE(proposed, ProgramDir());
  QCOMPARE(opened, QStringList{file + QStringLiteral(".xlsx")});
  const QList<QStringList> rows = SheetRows(file + QStringLiteral(".xlsx"));
  QCOMPARE(rows.size(), 3);
  QCOMPARE(rows[1].value(1), QStringLiteral("Kiss"));
  QCOMPARE(rows[1].value(2), QStringLiteral("Nyugtázás térképen."));
  QCOMPARE(rows[2].value(2), QStringLiteral("Belépés"));

  // The name is kept; an existing file is overwritten only on Yes.
  fixture::WhenModal<QMessageBox>([](QMessageBox &box) {
    QVERIFY(box.text().startsWith(QStringLiteral("A fájl már létezik. Felülírható?")));
    box.button(QMessageBox::No)->click();
  });
  page.UserEventExcelBtn->click();
  QCOMPARE(proposed, file + QStringLiteral(".xlsx"));
  QCOMPARE(opened.size(), 1);
}

void TestUserPages::deleteAll_data() {
  logShowsNames_data();
}

// "Az összes törlése": refused below level 90 without a question; from 90 asked, and Yes empties
// the log of the data store and shows it empty. "Rekord törlése" takes the current row at once.
void TestUserPages::deleteAll() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TUsersRig rig(kind);
  for (int i = 0; i < 3; ++i)
    LogUserEvent(rig.context, QStringLiteral("Sor %1").arg(i), QDateTime::currentDateTime().addSecs(i));
  TUserEventPage page(rig.context, *rig.project.dm, nullptr);
  page.show();
  rig.LogIn(50);
  bool asked = false;
  AnswerQuestion(asked, QMessageBox::Yes);
  page.UserEventsDelBtnClick();
  page.UserEventRecordDelBtnClick();
  QVERIFY(!asked);
  QCOMPARE(rig.UserEventRows(), 3);
  rig.LogIn(90);
  page.UserEventGrid->setCurrentIndex(page.UserEventGrid->model()->index(0, 0));
  page.UserEventRecordDelBtnClick();
  QCOMPARE(rig.UserEventRows(), 2);
  QCOMPARE(rig.project
               .Scalar(rig.project.dm->ConnectData,
                       QStringLiteral("SELECT COUNT(*) FROM UserEvent WHERE UserEvent = 'Sor 2'"))
               .toInt(),
           0);
  page.UserEventsDelBtnClick();
  QTRY_VERIFY_WITH_TIMEOUT(asked, fixture::kModalWaitMs);
  QCOMPARE(rig.UserEventRows(), 0);
  QCOMPARE(page.UserEventGrid->model()->rowCount(), 0);
}

// With the data store disconnected the question comes, and nothing is deleted.
void TestUserPages::deleteAllDisconnectedAsksAndKeeps() {
  TUsersRig rig;
  LogUserEvent(rig.context, QStringLiteral("Sor"));
  rig.LogIn(100);
  TMessageCatcher form;
  TUserEventPage page(rig.context, *rig.project.dm, &form);
  page.show();
  rig.project.dm->ConnectData.Close();
  bool asked = false;
  AnswerQuestion(asked, QMessageBox::Yes);
  page.UserEventsDelBtnClick();
  QTRY_VERIFY_WITH_TIMEOUT(asked, fixture::kModalWaitMs);
  QTRY_COMPARE_WITH_TIMEOUT(form.messages, QList<int>{WM_EnterDesign}, fixture::kModalWaitMs);
  rig.project.dm->ConnectData.Open();
  QCOMPARE(rig.UserEventRows(), 1);
}

void TestUserPages::pagesFollowTheLevel_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<bool>("usersEditUsers");
  QTest::addColumn<bool>("page");
  QTest::addColumn<bool>("panels");
  QTest::newRow("nobody") << -1 << true << false << false;
  QTest::newRow("60 without the setting") << 60 << false << false << false;
  QTest::newRow("60 with the setting") << 60 << true << true << false;
  QTest::newRow("90") << 90 << false << true << true;
}

// The settings page, the groups' buttons and the log's panel by the logged-in user's level.
void TestUserPages::pagesFollowTheLevel() {
  QFETCH(int, rights);
  QFETCH(bool, usersEditUsers);
  QFETCH(bool, page);
  QFETCH(bool, panels);
  TUsersRig rig;
  rig.UsersEditUsers(usersEditUsers);
  rig.LogIn(100);
  QTabWidget setPages, eventTabs;
  setPages.addTab(new QWidget, QStringLiteral("Általános"));
  TUserPages pages(rig.context, *rig.project.dm, rig.editor, setPages, &eventTabs, nullptr);
  rig.LogIn(rights);
  pages.ApplyRights();
  QCOMPARE(setPages.isTabVisible(1), page);
  QCOMPARE(setPages.tabText(1), QStringLiteral("Felhasználók"));
  QCOMPARE(eventTabs.tabText(0), QStringLiteral("Felhasználók"));
  QCOMPARE(!pages.SetPage()->NewUserGroupBtn->isHidden(), panels);
  QCOMPARE(!pages.EventPage()->UserEventPanel->isHidden(), panels);
}

QTEST_MAIN(TestUserPages)
#include "tst_userpages.moc"
