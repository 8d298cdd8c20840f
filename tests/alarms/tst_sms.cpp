// SMS through a modem played on a pseudo-terminal pair: the text-mode dialogue, the bytes of the
// text in the modem's alphabet, the failures, and the answer to a phone that asks for the last
// alarm.
#include "AlarmFixture.h"
#include "FakeModem.h"
#include "GsmText.h"
#include "IniFile.h"
#include "Messages.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QString kNumber = QStringLiteral("+36301234567");
const QString kPrompt = QStringLiteral("AT+CMGS=\"+36301234567\"");

// A station whose modem is played on a pseudo-terminal, with one configured number; the modem
// answers every command of the dialogue but 'silent'.
struct TSmsRig {
  explicit TSmsRig(const QString &silent = QString()) {
    for (const char *t : {"Telefon2T", "TelefonGroup2T", "TelEventLinkT", "CallDoneT"})
      OpenTable(f.dm.Table(QString::fromLatin1(t)));
    f.dm.MemTable(QStringLiteral("HivasT")).Open();
    TDataSet &phones = f.dm.DataSet(QStringLiteral("Telefon2T"));
    phones.Append();
    phones.FieldByName("Szam").SetAsString(QStringLiteral("36301234567 "));
    phones.Post();
    f.SetSetting("GsmModem", true);
    ready = fake.Start();
    TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
    for (const char *command : {"AT", "AT+CMGF=1", "AT+CSCS=\"GSM\""})
      if (QString::fromLatin1(command) != silent)
        fake.Answer(QString::fromLatin1(command), {{0, "\r\nOK\r\n"}});
    if (silent == kPrompt)
      fake.Answer(kPrompt, {});
    f.run.TelefonSzabad = 6;
  }
  QStringList Log() { return f.alarms.Modem().Log().Lines(); }
  bool Send(const QString &text) {
    QString t = text;
    return f.alarms.SendSMS(t, kNumber);
  }

  TAlarmFixture f{QStringLiteral("sqlite")};
  TFakeModem fake;
  bool ready = false;
};

} // namespace

class TestSms : public QObject {
  Q_OBJECT

 private slots:
  void modemText_data();
  void modemText();
  void modemFailure_data();
  void modemFailure();
  void noRoute();
  void smsRequest_data();
  void smsRequest();
};

void TestSms::modemText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("Hungarian letters") << QStringLiteral("Árvíztűrő tükörfúrógép")
                                     << QByteArray("Arvizt\x7Er\x7C t\x7Ek\x7Crfurog\x05p");
  QTest::newRow("capitals") << QStringLiteral("ÁÉÍÓÖŐÚÜŰ éöü") << QByteArray("A\x1FIO\\\\U^^ \x05|~");
  QTest::newRow("Ctrl-Z and ESC left out, line breaks kept") << QStringLiteral("a\x1A"
                                                                               "AT\r\nb\x1B"
                                                                               "c\td\x7F\x85é\nÉ")
                                                             << QByteArray("aAT\r\nbcd\x05\n\x1F");
  QTest::newRow("Ξ, the extension table and others as ?")
      << QStringLiteral("Ξ[€😀 $") << QByteArray("???? \x02");
  QTest::newRow("@ and _") << QStringLiteral("@_") << QByteArray("\x00\x11", 2);
}

// The text-mode dialogue in its order; the text arrives as the mapping gives it, and only the
// final Ctrl-Z ends it: no control character of the text reaches the modem.
void TestSms::modemText() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(GsmSmsBytes(text), bytes);
  TSmsRig r;
  QVERIFY(r.ready);
  QVERIFY(r.Send(text));
  QCOMPARE(r.f.run.TelefonSzabad, 1);
  QCOMPARE(r.fake.Commands(), (QStringList{"AT", "AT+CMGF=1", "AT+CSCS=\"GSM\"", kPrompt}));
  QCOMPARE(r.fake.Texts, QList<QByteArray>{bytes});
  QCOMPARE(r.fake.Bytes.count('\x1a'), 1);
  QVERIFY(r.fake.Bytes.endsWith('\x1a'));
  QVERIFY(!r.fake.Bytes.contains('\x1b'));
  QVERIFY(r.Log().contains(QStringLiteral("Write> AT+CSCS=\"GSM\"")));
  if (!text.contains(u'\n'))
    QVERIFY(r.Log().contains(text));
  QCOMPARE(r.f.Errors(), QStringList());
}

void TestSms::modemFailure_data() {
  QTest::addColumn<QString>("silent");
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("texted");
  QTest::newRow("BUSY after the text")
      << QString() << QByteArray("\r\nBUSY\r\n") << QStringLiteral("A telefon foglalt.") << true;
  QTest::newRow("NO CARRIER after the text") << QString() << QByteArray("\r\nNO CARRIER\r\n")
                                             << QStringLiteral("A telefont nem vették fel.") << true;
  QTest::newRow("no prompt") << kPrompt << QByteArray()
                             << QStringLiteral("A GSM modem prompt nem jelenik meg AT+CMGS...-re") << false;
  QTest::newRow("no character set") << QStringLiteral("AT+CSCS=\"GSM\"") << QByteArray()
                                    << QStringLiteral("A GSM modem nem beállítható +CSCS=\"GSM\".") << false;
  QTest::newRow("no answer to AT") << QStringLiteral("AT") << QByteArray()
                                   << QStringLiteral("A GSM modem nem válaszol.") << false;
}

// A step that fails logs its line and fails the SMS, which the queue then keeps.
void TestSms::modemFailure() {
  QFETCH(QString, silent);
  QFETCH(QByteArray, answer);
  QFETCH(QString, line);
  QFETCH(bool, texted);
  TSmsRig r(silent);
  QVERIFY(r.ready);
  if (!answer.isEmpty())
    r.fake.AnswerText({{0, answer}});
  QVERIFY(!r.Send(QStringLiteral("Kazán hiba")));
  QCOMPARE(r.f.run.TelefonSzabad, 1);
  QVERIFY2(r.Log().contains(line), qPrintable(r.Log().join(u'|')));
  QCOMPARE(r.fake.Texts.size(), texted ? 1 : 0);
  QVERIFY(!r.fake.Bytes.contains('\x1a') || texted);
}

// Neither a modem nor the gateway set: nothing is sent; a port that does not open is reported.
void TestSms::noRoute() {
  TSmsRig r;
  QVERIFY(r.ready);
  r.f.SetSetting("GsmModem", false);
  QVERIFY(!r.Send(QStringLiteral("Kazán hiba")));
  QCOMPARE(r.f.run.TelefonSzabad, 1);
  r.f.SetSetting("GsmModem", true);
  TIniFile(ProgramIniPath())
      .WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), QStringLiteral("/dev/nincs-ilyen"));
  QVERIFY(!r.Send(QStringLiteral("Kazán hiba")));
  QCOMPARE(r.f.run.TelefonSzabad, 1);
  QCOMPARE(r.f.Errors(QStringLiteral("Nincs kapcsolat")),
           QStringList{"Nincs kapcsolat a GSM modemmel a /dev/nincs-ilyen porton."});
  QVERIFY(r.fake.Bytes.isEmpty());
}

void TestSms::smsRequest_data() {
  QTest::addColumn<QString>("sender");
  QTest::addColumn<QString>("alarm");
  QTest::addColumn<QByteArray>("sent");
  QTest::newRow("before any alarm") << kNumber << QString() << QByteArray("M\x05g nem volt riasztas.");
  QTest::newRow("the newest alarm") << QStringLiteral("06301234567") << QStringLiteral("Kazán hiba")
                                    << QByteArray("Kazan hiba");
  QTest::newRow("not a configured phone") << QStringLiteral("+36309999999") << QString() << QByteArray();
}

// An SMS query from a configured phone queues the last alarm to that phone, and the queue sends it.
void TestSms::smsRequest() {
  QFETCH(QString, sender);
  QFETCH(QString, alarm);
  QFETCH(QByteArray, sent);
  TSmsRig r;
  QVERIFY(r.ready);
  if (!alarm.isEmpty()) {
    TDataSet &a = r.f.dm.DataSet(QStringLiteral("AlarmsT"));
    for (const QString &text : {QStringLiteral("régi"), alarm}) {
      a.Append();
      a.FieldByName("Message2").SetAsString(text);
      a.FieldByName("Idopont").SetValue(r.f.now.addSecs(text == alarm ? -10 : -20));
      a.Post();
    }
  }
  TGsmModem &modem = r.f.alarms.Modem();
  modem.Ports().LoadSettings();
  modem.Ports().OpenGsm();
  QVERIFY(modem.GsmOpen());
  struct TTarget : QObject {
    TAlarms *alarms = nullptr;
    void customEvent(QEvent *e) override {
      if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_SmsRequest)
        alarms->WMSmsRequest();
    }
  } target;
  target.alarms = &r.f.alarms;
  r.f.context.MessageTarget = &target;
  r.fake.Say({{0, "\r\n+CMT: \"" + sender.toLatin1() + "\",,\"24/05/06,10:00:00+08\"\r\n586\r\n"}});
  QVERIFY(r.fake.WaitForSaid());
  QVERIFY(WaitUntil([&] { return modem.LastSmsSender == sender; }, kit::PtyWaitMs));
  QCoreApplication::sendPostedEvents(&target);
  r.f.run.TelefonSzabad = 1;
  for (int i = 0; i < 6; ++i)
    r.f.alarms.HandlePhone();
  QCOMPARE(r.fake.Texts, sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{sent});
  if (!sent.isEmpty())
    QCOMPARE(r.fake.Commands().last(), QStringLiteral("AT+CMGS=\"36301234567\""));
}

QTEST_MAIN(TestSms)
#include "tst_sms.moc"
