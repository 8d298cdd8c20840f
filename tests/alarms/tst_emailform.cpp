// The e-mail queue in the main window over a started project: the screenshot is a JPEG of the
// window's size, the project label goes into the subject, and the minute duty shows the map page of
// a due definition and then restores the map page before the main page.
#include "DmData.h"
#include "EmailPage.h"
#include "FormParts.h"
#include "IniFile.h"
#include "MainForm.h"
#include "ModalHelper.h"
#include "ProgramDir.h"
#include "RecordEditor.h"
#include "SettingSecret.h"
#include "SmtpPanel.h"
#include "SqlDataSet.h"
#include "StartedProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

class TestEmailForm : public QObject {
  Q_OBJECT

 private slots:
  void screenshot();
  void minuteDutyRestoresMapPageFirst();
  void emailPage();
  void smtpPassword();
  void smtpDefaults_data();
  void smtpDefaults();
};

// A JPEG of the window's own size, replacing what was there.
void TestEmailForm::screenshot() {
  QTemporaryDir dir;
  TMainForm form;
  form.resize(640, 480);
  const QString file = dir.filePath(QStringLiteral("shot.jpg"));
  QFile old(file);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("not a picture");
  old.close();
  form.ScreenShotActiveWindow(file);
  QImageReader reader(file);
  QCOMPARE(reader.format(), QByteArray("jpeg"));
  QCOMPARE(reader.size(), form.size());
  QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                           form.ScreenShotActiveWindow(dir.filePath(QStringLiteral("no/shot.jpg"))));
}

// A definition due this minute with a map page: the mail is queued with the page's screenshot and
// the project label in its subject; after it the map page is restored before the main page, so the
// main page comes back last.
void TestEmailForm::minuteDutyRestoresMapPageFirst() {
  TMainForm form;
  form.resize(640, 480);
  TStartedProject p([&form](TDm &dm, TStartUpHooks &hooks) { form.ConnectDataModule(dm, hooks); });
  TDmData data(*p.dm);
  form.SetData(&data);
  Part<QLabel>(form, "DbNameLabel")->setText(QStringLiteral("Projekt"));
  // The minute's duties wait for the first scan cycles of the run.
  for (int i = 0; i < 4; ++i)
    form.WMScanDone(1);
  for (int tag : {1, 2}) {
    auto *page = new QWidget;
    page->setProperty("Tag", tag);
    Part<QTabWidget>(form, "MapPages")->addTab(page, QStringLiteral("Térkép %1").arg(tag));
  }
  Part<QTabWidget>(form, "MapPages")->setCurrentIndex(Part<QTabWidget>(form, "MapPages")->count() - 2);
  const int mapBefore = Part<QTabWidget>(form, "MapPages")->currentIndex();
  Part<QTabWidget>(form, "Pages")->setCurrentWidget(Part<QWidget>(form, "SettingsTab"));
  const int pagesBefore = Part<QTabWidget>(form, "Pages")->currentIndex();

  // Due at this minute of every hour: the duty's clock is the system's, so the minute must not
  // turn between the definition and the duty.
  if (QTime::currentTime().second() >= 55)
    QTest::qWait((61 - QTime::currentTime().second()) * 1000);
  TDataSet &email = p.dm->DataSet(QStringLiteral("EmailT"));
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("a@b.hu"));
  email.FieldByName("Subject").SetAsString(QStringLiteral("Óránként"));
  email.FieldByName("MapID").SetAsInteger(2);
  email.FieldByName("SendTime").SetAsDateTime(QDateTime::currentDateTime());
  email.FieldByName("EveryHour").SetAsBoolean(true);
  email.FieldByName("SendAlarms").SetAsInteger(0);
  email.Post();
  QCOMPARE(p.dm->DataSet(QStringLiteral("EmailTimeT")).RecordCount(), 1);

  QStringList changes;
  connect(Part<QTabWidget>(form, "Pages"), &QTabWidget::currentChanged, this,
          [&](int i) { changes << QStringLiteral("Pages ") + QString::number(i); });
  connect(Part<QTabWidget>(form, "MapPages"), &QTabWidget::currentChanged, this,
          [&](int i) { changes << QStringLiteral("MapPages ") + QString::number(i); });
  form.PeriodicDuties();

  const int terkep = Part<QTabWidget>(form, "Pages")->indexOf(Part<QWidget>(form, "TerkepTab"));
  const int shown = Part<QTabWidget>(form, "MapPages")->count() - 1;
  QCOMPARE(changes,
           (QStringList{QStringLiteral("Pages %1").arg(terkep), QStringLiteral("MapPages %1").arg(shown),
                        QStringLiteral("MapPages %1").arg(mapBefore),
                        QStringLiteral("Pages %1").arg(pagesBefore)}));
  QSqlQuery q = p.dm->ConnectData.Exec(QStringLiteral("SELECT Subject, SentFiles FROM SentEmail"));
  QVERIFY(q.next());
  QVERIFY2(q.value(0).toString().startsWith(QStringLiteral("Óránként Projekt ")),
           qPrintable(q.value(0).toString()));
  const QString file = q.value(1).toString().section(QStringLiteral("\r\n"), 0, 0);
  QVERIFY2(file.startsWith(p.dir.filePath(QStringLiteral("ScreenShots/Map_Térkép 2_"))), qPrintable(file));
  QImageReader reader(file);
  QCOMPARE(reader.size(), form.size());
  QVERIFY(!q.next());
  form.SetData(nullptr);
}

// The page in the window: "Küldés most" queues the selected definition's mail and shows the
// settings again; the list of the last 31 days; "Újra küldés" with the next minute; the unsent
// ones deleted only after Yes; the list closed when its page is left; the NoMailInAdmin box.
void TestEmailForm::emailPage() {
  TMainForm form;
  TStartedProject p([&form](TDm &dm, TStartUpHooks &hooks) { form.ConnectDataModule(dm, hooks); });
  TDmData data(*p.dm);
  form.SetData(&data);
  TEmailPage *page = form.AlarmPages().EmailPage();
  QVERIFY(page);
  QCOMPARE(Part<QTabWidget>(form, "SetPages")->tabText(Part<QTabWidget>(form, "SetPages")->indexOf(page)),
           QStringLiteral("email"));
  QStringList told;
  QList<bool> answers{false, true};
  page->Clock = [] { return QDateTime(QDate(2024, 5, 6), QTime(10, 59, 30)); };
  page->Inform = [&told](const QString &t) { told << t; };
  page->Ask = [&](const QString &t) {
    told << t;
    return answers.takeFirst();
  };
  TConnection &store = p.dm->ConnectData;
  const auto count = [&store](const QString &where) {
    QSqlQuery q = store.Exec(QStringLiteral("SELECT COUNT(*) FROM SentEmail ") + where);
    return q.next() ? q.value(0).toInt() : -1;
  };

  // The editor offers the map pages the user's rights reach (none logged in: 0), and the queries
  // are closed after it.
  for (const auto &[name, rights] :
       {std::pair{"Szabad", QVariant()}, std::pair{"Nulla", QVariant(0)}, std::pair{"Védett", QVariant(50)}})
    p.dm->Connection.Exec(QStringLiteral("INSERT INTO Maps (MapName, Rights) VALUES (?, ?)"),
                          {QString::fromUtf8(name), rights});
  QStringList offered;
  fixture::WhenModal<TTorzsEdit>([&offered](TTorzsEdit &edit) {
    auto *maps = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("MapID")));
    for (int i = 0; maps && i < maps->count(); ++i)
      offered << maps->itemText(i);
    edit.EscBtn->click();
  });
  page->findChild<QPushButton *>(QStringLiteral("NewMailBtn"))->click();
  QVERIFY2(offered.contains(QStringLiteral("Szabad")) && offered.contains(QStringLiteral("Nulla")) &&
               !offered.contains(QStringLiteral("Védett")),
           qPrintable(offered.join(QLatin1Char(','))));
  QVERIFY(!page->LookupQuery(QStringLiteral("EmailMapQ"))->Active());

  TDataSet &email = p.dm->DataSet(QStringLiteral("EmailT"));
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("most@b.hu"));
  email.Post();
  Part<QTabWidget>(form, "Pages")->setCurrentWidget(Part<QWidget>(form, "NevjegyTab"));
  page->findChild<QPushButton *>(QStringLiteral("SendMailBtn"))->click();
  QCOMPARE(count(QStringLiteral("WHERE ToAddr = 'most@b.hu'")), 1);
  QCOMPARE(Part<QTabWidget>(form, "Pages")->currentWidget(), Part<QWidget>(form, "SettingsTab"));

  // One sent mail inside the 31 days, one before them.
  const TSqlDialect d = store.Dialect();
  for (const auto &[at, processed] : {std::pair{QDateTime(QDate(2024, 4, 4), QTime(23, 0)), true},
                                      std::pair{QDateTime(QDate(2024, 4, 5), QTime(0, 0)), true}})
    store.Exec(QStringLiteral("INSERT INTO SentEmail (ToAddr, SendTime, Processed) VALUES ('x', ?, ?)"),
               {StorageValue(TFieldType::DateTime, at, d), StorageValue(TFieldType::Boolean, processed, d)});
  page->EmailPages->setCurrentWidget(page->EmailListTab);
  QCOMPARE(page->EmailListaStartTime->dateTime(), QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
  TSqlQuery &list = page->SentEmailQ();
  QVERIFY(list.Active());
  QCOMPARE(list.RecordCount(), 2); // the one of 5 April and the mail made now
  QVERIFY(list.Locate(QStringLiteral("ToAddr"), QStringLiteral("x")));
  QCOMPARE(list.FieldByName("SendTime").AsDateTime(), QDateTime(QDate(2024, 4, 5), QTime(0, 0)));
  // The grid shows the columns it names, though the query had no fields when it named them.
  const QAbstractItemModel *grid = page->findChild<QTableView *>(QStringLiteral("SentEmailView"))->model();
  QCOMPARE(grid->columnCount(), 6);
  QCOMPARE(grid->rowCount(), 2);
  QStringList addresses;
  for (int r = 0; r < grid->rowCount(); ++r)
    addresses << grid->index(r, 0).data().toString();
  QVERIFY2(addresses.contains(QStringLiteral("x")), qPrintable(addresses.join(u',')));
  page->findChild<QPushButton *>(QStringLiteral("ResendMailBtn"))->click();
  QCOMPARE(told, QStringList{QStringLiteral(
                     "Az email 11:00:00-kor lesz újraküldve.\r\nPercenként egy emailt küldünk.")});
  QCOMPARE(count(QStringLiteral("WHERE Processed = 0")), 2);

  page->findChild<QPushButton *>(QStringLiteral("BitBtn6"))->click();
  QCOMPARE(count(QString()), 3);
  page->findChild<QPushButton *>(QStringLiteral("BitBtn6"))->click();
  QCOMPARE(told.mid(1),
           (QStringList{QStringLiteral("Biztos hogy törölni szeretnéd az elküldetlen leveleket?"),
                        QStringLiteral("Biztos hogy törölni szeretnéd az elküldetlen leveleket?")}));
  QCOMPARE(count(QString()), 1);
  QCOMPARE(list.RecordCount(), 0);

  page->EmailPages->setCurrentWidget(page->EmailMemTab);
  QVERIFY(!list.Active());

  page->NoMailInAdminBox->setChecked(true);
  QVERIFY(p.dm->DataSet(QStringLiteral("SettingsT")).FieldByName("NoMailInAdmin").AsBoolean());
  form.SetData(nullptr);
  QVERIFY(!form.AlarmPages().EmailPage());
}

// The password box shows nothing of the stored password; a typed one and the clear text of an old
// project are both stored sealed.
void TestEmailForm::smtpPassword() {
  TMainForm form;
  TStartedProject p([&form](TDm &dm, TStartUpHooks &hooks) { form.ConnectDataModule(dm, hooks); });
  TDmData data(*p.dm);
  form.SetData(&data);
  TSmtpPanel *panel = form.AlarmPages().EmailPage()->SMTPpanel;
  TDataSet &settings = p.dm->DataSet(QStringLiteral("SettingsT"));
  QCOMPARE(panel->SmtpPwdEdit->echoMode(), QLineEdit::Password);
  QCOMPARE(panel->SmtpTimeOutSpin->singleStep(), 100);
  QCOMPARE(panel->SmtpTimeOutSpin->value(), 500);
  panel->SmtpTimeOutSpin->stepBy(10); // Page Up
  QCOMPARE(panel->SmtpTimeOutSpin->value(), 1500);

  panel->SmtpPwdEdit->setText(QStringLiteral("Titok é1"));
  emit panel->SmtpPwdEdit->editingFinished();
  QVERIFY(panel->SmtpPwdEdit->text().isEmpty());
  QString stored = settings.FieldByName("SmtpPwd").AsString();
  QVERIFY(IsSealedSecret(stored));
  QCOMPARE(OpenSecret(stored), QStringLiteral("Titok é1"));

  // An old project's clear text, written behind the panel's back.
  settings.Edit();
  settings.FieldByName("SmtpPwd").SetAsString(QStringLiteral("regi"));
  settings.Post();
  stored = settings.FieldByName("SmtpPwd").AsString();
  QVERIFY(IsSealedSecret(stored));
  QCOMPARE(OpenSecret(stored), QStringLiteral("regi"));
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QVERIFY(panel->SmtpPwdEdit->text().isEmpty());
  form.SetData(nullptr);
}

void TestEmailForm::smtpDefaults_data() {
  QTest::addColumn<bool>("yes");
  QTest::addColumn<bool>("pendingEdit");
  QTest::newRow("No keeps every setting") << false << false;
  QTest::newRow("Yes fills the installation's values") << true << false;
  QTest::newRow("Yes keeps the other pending edits") << true << true;
}

// The defaults come from the installation's ini file; its clear password is sealed there at the
// read, and stored sealed in the row.
void TestEmailForm::smtpDefaults() {
  QFETCH(bool, yes);
  QFETCH(bool, pendingEdit);
  for (const char *env :
       {"TARVINDO_DEFAULT_SMTP_SERVER", "TARVINDO_DEFAULT_SMTP_USER", "TARVINDO_DEFAULT_SMTP_PWD"})
    qunsetenv(env);
  TMainForm form;
  TStartedProject p([&form](TDm &dm, TStartUpHooks &hooks) { form.ConnectDataModule(dm, hooks); });
  TDmData data(*p.dm);
  form.SetData(&data);
  TSmtpPanel *panel = form.AlarmPages().EmailPage()->SMTPpanel;
  TDataSet &settings = p.dm->DataSet(QStringLiteral("SettingsT"));
  {
    TIniFile ini(ProgramIniPath());
    const QString s = QStringLiteral("Installation");
    QVERIFY(ini.WriteString(s, QStringLiteral("DefaultSmtpServer"), QStringLiteral("smtp.telep.hu")));
    QVERIFY(ini.WriteString(s, QStringLiteral("DefaultSmtpUser"), QStringLiteral("telep@telep.hu")));
    QVERIFY(ini.WriteString(s, QStringLiteral("DefaultSmtpPwd"), QStringLiteral("Telep-jelszó")));
  }
  settings.Edit();
  settings.FieldByName("SmtpServer").SetAsString(QStringLiteral("regi.hu"));
  settings.FieldByName("SmtpPort").SetAsString(QStringLiteral("25"));
  settings.FieldByName("NoMailInAdmin").SetAsBoolean(false);
  settings.Post();
  if (pendingEdit) {
    settings.Edit();
    settings.FieldByName("SmtpHdrFrom").SetAsString(QStringLiteral("állomás@telep.hu"));
  }
  QStringList asked;
  panel->Ask = [&](const QString &text) {
    asked << text;
    return yes;
  };
  panel->SpeedButton3->click();
  QCOMPARE(asked, QStringList{QStringLiteral("Beírjam az alapértelmezett értékeket?")});
  QCOMPARE(panel->SpeedButton3->text(), QStringLiteral("Alapértelmezett értékek beírása"));
  if (!yes) {
    QCOMPARE(settings.FieldByName("SmtpServer").AsString(), QStringLiteral("regi.hu"));
    QCOMPARE(settings.FieldByName("SmtpPort").AsString(), QStringLiteral("25"));
    QVERIFY(!settings.FieldByName("NoMailInAdmin").AsBoolean());
    QVERIFY(TIniFile(ProgramIniPath())
                .ReadString(QStringLiteral("Installation"), QStringLiteral("DefaultSmtpPwd"), QString()) ==
            QStringLiteral("Telep-jelszó"));
    form.SetData(nullptr);
    return;
  }
  QCOMPARE(settings.State(), TDataSetState::Browse);
  // Read back from the data store, not from the row in memory.
  settings.Refresh();
  QCOMPARE(settings.FieldByName("SmtpServer").AsString(), QStringLiteral("smtp.telep.hu"));
  QCOMPARE(settings.FieldByName("SmtpPort").AsString(), QStringLiteral("587"));
  QCOMPARE(settings.FieldByName("SmtpLocalPort").AsString(), QStringLiteral("2001"));
  QCOMPARE(settings.FieldByName("SmtpUser").AsString(), QStringLiteral("telep@telep.hu"));
  const QString pwd = settings.FieldByName("SmtpPwd").AsString();
  QVERIFY(IsSealedSecret(pwd));
  QCOMPARE(OpenSecret(pwd), QStringLiteral("Telep-jelszó"));
  QVERIFY(settings.FieldByName("NoMailInAdmin").AsBoolean());
  QVERIFY(form.AlarmPages().EmailPage()->NoMailInAdminBox->isChecked());
  QCOMPARE(settings.FieldByName("SmtpHdrFrom").AsString(),
           pendingEdit ? QStringLiteral("állomás@telep.hu") : QString());
  const QString inIni =
      TIniFile(ProgramIniPath())
          .ReadString(QStringLiteral("Installation"), QStringLiteral("DefaultSmtpPwd"), QString());
  QVERIFY(IsSealedSecret(inIni));
  QCOMPARE(OpenSecret(inIni), QStringLiteral("Telep-jelszó"));
  form.SetData(nullptr);
}

QTEST_MAIN(TestEmailForm)
#include "tst_emailform.moc"
