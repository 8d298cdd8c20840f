// The GSM modem in the main window: the boxes of the phone page that enable calls and SMS (their
// questions, the user value changes, their state kept across a restart and the modem started by
// them), the modem's messages handed to the alarm subsystem, and the "Gsm" settings page with its
// relay commands, audio channel, port set-up and modem log.
#include "FakeModem.h"
#include "FormParts.h"
#include "GsmMemo.h"
#include "GsmModem.h"
#include "GsmPage.h"
#include "GsmPortDialog.h"
#include "IniFile.h"
#include "MainForm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "ProgramDir.h"
#include "SettingSecret.h"
#include "StartedProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Answers every question box that opens while it watches with 'answer', recording its text.
class TQuestionWatch : public QObject {
 public:
  explicit TQuestionWatch(QMessageBox::StandardButton answer) : answer(answer) {
    connect(&timer, &QTimer::timeout, this, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || !box->isVisible())
        return;
      asked << box->text();
      box->button(this->answer)->click();
    });
    timer.start(5);
  }
  QStringList asked;

 private:
  QMessageBox::StandardButton answer;
  QTimer timer;
};

// Records the modem's messages the window hands on.
class TRecordingAlarms : public TAlarmsStandIn {
 public:
  using TAlarmsStandIn::TAlarmsStandIn;
  void WMIncomingCall() override { calls << QStringLiteral("WMIncomingCall"); }
  void WMSmsRequest() override { calls << QStringLiteral("WMSmsRequest"); }
  QStringList calls;
};

TGsmModem &ModemOf(TMainForm &form) {
  return *dynamic_cast<TGsmModem *>(form.Context().Modem);
}

void SetSetting(TDm &dm, const char *field, const QVariant &value) {
  TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
  settings.Edit();
  settings.FieldByName(field).SetValue(value);
  settings.Post();
}

QStringList Items(const QComboBox *combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i)
    out << combo->itemText(i);
  return out;
}

} // namespace

class TestModemForm : public QObject {
  Q_OBJECT

 private slots:
  void phoneBoxes();
  void modemMessagesReachTheAlarms();
  void gsmPage();
  void seeMeBoxes();
};

// The boxes sit on the phone page, checked by default. Cancel keeps a box as it was and writes the
// user value change with that state; their state is kept on this computer, and a restart puts it
// back without asking anything and starts the modem only while one of them is checked. Checking
// one while the modem's port is closed starts the modem.
void TestModemForm::phoneBoxes() {
  TStartedProject project;
  TDm &dm = *project.dm;
  TFakeModem fake;
  QVERIFY(fake.Start());
  fake.AnswerAllOk();
  TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
  SetSetting(dm, "GsmModem", true);
  SetSetting(dm, "GsmModemAudCh", -1);
  const QStringList dialogue{"AT", "AT+CLIP=1", "AT+CMGF=1", "AT+CNMI=2,2,0,0,1"};
  TDmData data(dm);
  {
    TMainForm form;
    form.SetData(&data);
    QWidget *phonePage =
        Part<QTabWidget>(form, "SetPages")->findChild<QWidget *>(QStringLiteral("PhoneSetPage"));
    QCOMPARE(
        Part<QTabWidget>(form, "SetPages")->tabText(Part<QTabWidget>(form, "SetPages")->indexOf(phonePage)),
        QStringLiteral("Telefon"));
    QVERIFY(phonePage->isAncestorOf(&form.AlarmPages().Telefonalhat()) &&
            phonePage->isAncestorOf(&form.AlarmPages().SMStKuldhet()));
    QCOMPARE(form.AlarmPages().Telefonalhat().text(), QStringLiteral("Telefon hívás engedélyezve"));
    QCOMPARE(form.AlarmPages().SMStKuldhet().text(), QStringLiteral("SMS küldés engedélyezve"));
    {
      TQuestionWatch none(QMessageBox::Cancel);
      form.FormActivate();
      form.Timer1()->stop();
      QCOMPARE(none.asked, QStringList());
    }
    QVERIFY(form.AlarmPages().Telefonalhat().isChecked() && form.AlarmPages().SMStKuldhet().isChecked());
    // The start-up dialogue runs on the modem's timers.
    QTRY_COMPARE_WITH_TIMEOUT(fake.Commands(), dialogue, 20000);

    {
      TQuestionWatch cancel(QMessageBox::Cancel);
      form.AlarmPages().Telefonalhat().click();
      QCOMPARE(cancel.asked, QStringList{"Letiltja a telefon hívásokat?"});
      QVERIFY(form.AlarmPages().Telefonalhat().isChecked());
    }
    {
      TQuestionWatch yes(QMessageBox::Yes);
      form.AlarmPages().SMStKuldhet().click();
      form.AlarmPages().Telefonalhat().click();
      QCOMPARE(yes.asked, (QStringList{"Letiltja az SMS küldéseket?", "Letiltja a telefon hívásokat?"}));
      QVERIFY(!form.AlarmPages().SMStKuldhet().isChecked() && !form.AlarmPages().Telefonalhat().isChecked());
    }
    const QStringList changes = project.Texts(
        dm.ConnectData,
        QStringLiteral("SELECT UserEvent FROM UserEvent WHERE UserEvent LIKE '%kattintás%' ORDER BY ID"));
    QCOMPARE(changes, (QStringList{"Telefonálhat pipa kattintás, Telefonálhat(1)=1 ",
                                   "SMS küldés gomb kattintás, SMS-t küldhet (1)=0 ",
                                   "Telefonálhat pipa kattintás, Telefonálhat(1)=0 "}));
  }

  // Neither box checked: back as it was, without a question and without the modem.
  fake.Received.clear();
  TMainForm form;
  form.SetData(&data);
  {
    TQuestionWatch none(QMessageBox::Cancel);
    form.FormActivate();
    form.Timer1()->stop();
    QCOMPARE(none.asked, QStringList());
  }
  QVERIFY(!form.AlarmPages().Telefonalhat().isChecked() && !form.AlarmPages().SMStKuldhet().isChecked());
  WaitProcessingEvents(50);
  QCOMPARE(fake.Received, QStringList());
  QVERIFY(!ModemOf(form).GsmOpen());

  TQuestionWatch yes(QMessageBox::Yes);
  form.AlarmPages().SMStKuldhet().click();
  QCOMPARE(yes.asked, QStringList{"Engedélyezi az SMS küldéseket?"});
  QVERIFY(form.AlarmPages().SMStKuldhet().isChecked());
  QTRY_COMPARE_WITH_TIMEOUT(fake.Commands(), dialogue, 20000);
  QVERIFY(ModemOf(form).GsmOpen());
  QVERIFY2(project.errors.isEmpty(), qPrintable(project.Errors()));
}

void TestModemForm::modemMessagesReachTheAlarms() {
  TMainForm form;
  auto alarms = std::make_unique<TRecordingAlarms>(form.Context());
  TRecordingAlarms *recorder = alarms.get();
  form.Attach(std::unique_ptr<IAlarms>(std::move(alarms)));
  postMessage(&form, WM_IncomingCall);
  postMessage(&form, WM_SmsRequest);
  QCoreApplication::sendPostedEvents(&form);
  QCOMPARE(recorder->calls, (QStringList{"WMIncomingCall", "WMSmsRequest"}));
}

void TestModemForm::gsmPage() {
  TStartedProject project;
  TDm &dm = *project.dm;
  kit::TPtyPair relayPair;
  QVERIFY(relayPair.Start());
  kit::TRawLine relay;
  QVERIFY(relay.Open(relayPair.Second));
  TDmData data(dm);
  TMainForm form;
  form.SetData(&data);
  TGsmPage *page = form.AlarmPages().GsmPage();
  QVERIFY(page);
  QVERIFY(Part<QWidget>(form, "ModemTab")->isAncestorOf(page));
  QCOMPARE(Part<QTabWidget>(form, "SetPages")
               ->tabText(Part<QTabWidget>(form, "SetPages")->indexOf(Part<QWidget>(form, "ModemTab"))),
           QStringLiteral("Gsm"));
  QCOMPARE(page->GsmModemBox->text(), QStringLiteral("Van Gsm Modem"));
  QCOMPARE(page->GsmModemResetBox->text(), QStringLiteral("Van Gsm Modem Reset  relé"));
  QCOMPARE(Items(page->GsmOffCombo), (QStringList{"<STX>SET1<ETX>//ArduinoNano+relé", "<0x00>//ICSE012A",
                                                  "<0xff><0x01><0x01>//KMTronics"}));
  QCOMPARE(Items(page->GsmOnCombo), (QStringList{"<STX>SET0<ETX>// Arduino Nano+relé", "<0xff>//ICSE012A",
                                                 "<0xff><0x01><0x00>//KMTronics"}));
  QCOMPARE(Items(page->GsmResetInitCombo), QStringList{"<0x51>//ICSE012A"});
  QCOMPARE(Items(page->AudChCombo), (QStringList{"Nem támogatott", "AUDCH=0", "AUDCH=1", "AUDCH=2"}));
  // The start-up fills the channel with 1.
  QCOMPARE(page->AudChCombo->currentText(), QStringLiteral("AUDCH=1"));
  const auto column = [&](const char *name) {
    return project.Scalar(dm.Connection, QStringLiteral("SELECT %1 FROM Settings").arg(QLatin1String(name)));
  };

  // "Van Gsm Modem" is posted at once; the phone page is shown only with it or the SMS gateway.
  QWidget *phonePage =
      Part<QTabWidget>(form, "SetPages")->findChild<QWidget *>(QStringLiteral("PhoneSetPage"));
  const auto phoneShown = [&] {
    return Part<QTabWidget>(form, "SetPages")
        ->isTabVisible(Part<QTabWidget>(form, "SetPages")->indexOf(phonePage));
  };
  page->GsmModemBox->click();
  QCOMPARE(column("GsmModem").toBool(), true);
  QVERIFY(phoneShown());
  page->GsmModemBox->click();
  QCOMPARE(column("GsmModem").toBool(), false);
  QVERIFY(!phoneShown());
  SetSetting(dm, "SeeMeSms", true);
  page->GsmModemBox->click();
  page->GsmModemBox->click();
  QVERIFY(phoneShown());
  page->GsmModemResetBox->click();
  QCOMPARE(column("GsmModemReset").toBool(), true);

  // A ready-made command chosen, a typed one left, a channel chosen: each posted.
  page->GsmOffCombo->setCurrentIndex(1);
  emit page->GsmOffCombo->activated(1);
  QCOMPARE(column("GsmOff").toString(), QStringLiteral("<0x00>//ICSE012A"));
  page->GsmOnCombo->lineEdit()->setText(QStringLiteral("<0x01>"));
  emit page->GsmOnCombo->lineEdit()->editingFinished();
  QCOMPARE(column("GsmOn").toString(), QStringLiteral("<0x01>"));
  page->AudChCombo->setCurrentIndex(0);
  emit page->AudChCombo->activated(0);
  QCOMPARE(column("GsmModemAudCh").toInt(), -1);
  // A change from elsewhere is shown.
  SetSetting(dm, "GsmResetInit", QStringLiteral("<0x51>//ICSE012A"));
  QCOMPARE(page->GsmResetInitCombo->currentText(), QStringLiteral("<0x51>//ICSE012A"));

  // The relay's port set up: a bad speed is said and the dialog stays; then stored, and the port
  // opened again with it.
  TGsmModem &modem = ModemOf(form);
  fixture::WhenModal<TGsmPortDialog>([&](TGsmPortDialog &d) {
    QCOMPARE(d.windowTitle(), QStringLiteral("GSM reset soros port"));
    d.PortCombo->setCurrentText(relayPair.First);
    d.BaudCombo->setCurrentText(QStringLiteral("gyors"));
    fixture::WhenModal<QMessageBox>([](QMessageBox &box) {
      QCOMPARE(box.text(), QStringLiteral("Hibás sebesség: gyors"));
      box.accept();
    });
    d.OkBtn->click();
    QVERIFY(d.isVisible());
    d.BaudCombo->setCurrentText(QStringLiteral("115200"));
    d.ParityCombo->setCurrentIndex(2);
    d.OkBtn->click();
  });
  page->GsmResetPortBtn->click();
  TIniFile ini(ProgramIniPath());
  QCOMPARE(ini.ReadString("GsmReset", "Port", {}), relayPair.First);
  QCOMPARE(ini.ReadInteger("GsmReset", "BaudRate", 0), 115200);
  QCOMPARE(ini.ReadInteger("GsmReset", "Parity", -1), 2);
  QVERIFY(modem.GsmResetOpen());
  modem.GsmResetSend(QStringLiteral("<0x51>"));
  QVERIFY(relay.WaitForBytes(1));
  QCOMPARE(relay.Received, QByteArray("\x51"));
  // The modem's port set up, then cancelled: nothing stored.
  fixture::WhenModal<TGsmPortDialog>([](TGsmPortDialog &d) {
    QCOMPARE(d.windowTitle(), QStringLiteral("GSM Modem soros port"));
    d.PortCombo->setCurrentText(QStringLiteral("ttyS9"));
    d.CancelBtn->click();
  });
  page->ModemSerialPortBtn->click();
  QVERIFY(!TIniFile(ProgramIniPath()).SectionExists(QStringLiteral("GSM")));

  // The modem log shown as the modem keeps it, its newest lines only.
  TModemLog &log = modem.Log();
  log.Add(QStringLiteral("\r\nRING\r\n"));
  log.Add(QStringLiteral("0"));
  log.ReplaceLastLine(QStringLiteral("12"));
  QCOMPARE(page->GsmMemo->Lines(), log.Lines());
  for (int i = 0; i < TModemLog::MaxLines; ++i)
    log.Add(QString::number(i));
  QCOMPARE(page->GsmMemo->Lines(), log.Lines());
  log.Clear();
  QCOMPARE(page->GsmMemo->Lines(), QStringList());

  // The test buttons reach the alarm subsystem: an empty phone list is said.
  QString said;
  fixture::WhenModal<QMessageBox>([&said](QMessageBox &box) {
    said = box.text();
    box.accept();
  });
  page->ModemSMSTestBtn->click();
  QCOMPARE(said, QStringLiteral("Nem adott meg telefonszámot!"));
  // The queue and the outgoing calls sit below the phone tables.
  auto *callPages = phonePage->findChild<QTabWidget *>(QStringLiteral("CallPages"));
  QVERIFY(callPages);
  QCOMPARE(callPages->tabText(1), QStringLiteral("Kimenő hívások"));

  form.SetData(nullptr);
  QVERIFY(!form.AlarmPages().GsmPage());
  QVERIFY2(project.errors.isEmpty(), qPrintable(project.Errors()));
}

// The gateway's boxes: the check box fills in the installation's endpoint when there is none and
// shows the phone page; a key typed in is stored sealed and never shown again.
void TestModemForm::seeMeBoxes() {
  TStartedProject project;
  TDm &dm = *project.dm;
  TDmData data(dm);
  TMainForm form;
  form.SetData(&data);
  TGsmPage *page = form.AlarmPages().GsmPage();
  QVERIFY(page);
  QCOMPARE(page->SeeMeSmsCheck->text(), QStringLiteral("SeeMe SMS küldés"));
  QCOMPARE(page->SeeMeKeyEdit->echoMode(), QLineEdit::Password);
  const auto column = [&](const char *name) {
    return project.Scalar(dm.Connection, QStringLiteral("SELECT %1 FROM Settings").arg(QLatin1String(name)));
  };
  QWidget *phonePage =
      Part<QTabWidget>(form, "SetPages")->findChild<QWidget *>(QStringLiteral("PhoneSetPage"));
  const auto phoneShown = [&] {
    return Part<QTabWidget>(form, "SetPages")
        ->isTabVisible(Part<QTabWidget>(form, "SetPages")->indexOf(phonePage));
  };
  const QString endpoint = QStringLiteral("https://sms.example/send");
  TIniFile(ProgramIniPath())
      .WriteString(QStringLiteral("Installation"), QStringLiteral("DefaultSeeMeUrl"), endpoint);

  page->SeeMeSmsCheck->click();
  QCOMPARE(column("SeeMeSms").toBool(), true);
  QCOMPARE(column("SeeMeUrl").toString(), endpoint);
  QCOMPARE(page->SeeMeUrlEdit->text(), endpoint);
  QVERIFY(phoneShown());
  // An endpoint of its own stays.
  page->SeeMeUrlEdit->setText(QStringLiteral("https://masik.example/sms"));
  emit page->SeeMeUrlEdit->editingFinished();
  page->SeeMeSmsCheck->click();
  QVERIFY(!phoneShown());
  page->SeeMeSmsCheck->click();
  QCOMPARE(column("SeeMeUrl").toString(), QStringLiteral("https://masik.example/sms"));

  QCOMPARE(page->SeeMeKeyEdit->placeholderText(), QString());
  page->SeeMeKeyEdit->setText(QStringLiteral("TitkosKulcs-77"));
  emit page->SeeMeKeyEdit->editingFinished();
  const QString stored = column("SeeMeKey").toString();
  QVERIFY(IsSealedSecret(stored));
  QCOMPARE(OpenSecret(stored), QStringLiteral("TitkosKulcs-77"));
  QCOMPARE(page->SeeMeKeyEdit->text(), QString());
  QCOMPARE(page->SeeMeKeyEdit->placeholderText(), QStringLiteral("(megadva)"));
  // An empty box leaves the key as it is.
  emit page->SeeMeKeyEdit->editingFinished();
  QCOMPARE(column("SeeMeKey").toString(), stored);
}

QTEST_MAIN(TestModemForm)
#include "tst_modemform.moc"
