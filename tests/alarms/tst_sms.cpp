// SMS through a modem played on a pseudo-terminal pair: the text-mode dialogue, the bytes of the
// text in the modem's alphabet, the failures, and the answer to a phone that asks for the last
// alarm.
#include "AlarmFixture.h"
#include "FakeModem.h"
#include "GsmText.h"
#include "IniFile.h"
#include "Messages.h"
#include "SettingSecret.h"
#include "SmsGateway.h"
#include "TestCa.h"
#include "WavRecorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QtTest>

#include <optional>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// With the plus sign, while the phone table below stores the number without it. kPrompt is the
// command the modem answers with its text prompt, and it also serves as a value of 'silent' in
// TSmsRig.
const QString kNumber = QStringLiteral("+36301234567");
const QString kPrompt = QStringLiteral("AT+CMGS=\"+36301234567\"");

// A station whose modem is played on a pseudo-terminal, with one configured number; the modem
// answers every command of the dialogue but 'silent'.
struct TSmsRig {
  // Everything is set up before the first send. The port goes into the ini file only after
  // fake.Start(), because the pseudo-terminal's device name is known only then; a test has to
  // check 'ready' before it relies on the modem.
  explicit TSmsRig(const QString &silent = QString()) {
    for (const char *t : {"Telefon2T", "TelefonGroup2T", "TelEventLinkT", "CallDoneT"})
      OpenTable(f.dm.Table(QString::fromLatin1(t)));
    f.dm.MemTable(QStringLiteral("HivasT")).Open();
    TDataSet &phones = f.dm.DataSet(QStringLiteral("Telefon2T"));
    phones.Append();
    // The trailing space is deliberate input: smsRequest expects the answer to go to
    // "36301234567", without it.
    phones.FieldByName("Szam").SetAsString(QStringLiteral("36301234567 "));
    phones.Post();
    f.SetSetting("GsmModem", true);
    ready = fake.Start();
    TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
    for (const char *command : {"AT", "AT+CMGF=1", "AT+CSCS=\"GSM\""})
      if (QString::fromLatin1(command) != silent)
        fake.Answer(QString::fromLatin1(command), {{0, "\r\nOK\r\n"}});
    // AT+CMGS is not in the loop above, since the fake modem prompts for it unasked. An empty
    // answer list replaces that, so the dialogue waits in vain at this step.
    if (silent == kPrompt)
      fake.Answer(kPrompt, {});
    // Any start value but 1 will do: the tests expect 1 after a send, whether it worked or failed,
    // and so see that the send itself put the count back.
    f.run.TelefonSzabad = 6;
  }
  QStringList Log() { return f.alarms.Modem().Log().Lines(); }
  // SendSMS reports through a callback. Awaited turns that into a return value, so that a test can
  // check the log, the commands and the count right after the call.
  bool Send(const QString &text) {
    return Awaited<bool>([&](std::function<void(bool)> done) { f.alarms.SendSMS(text, kNumber, done); },
                         false);
  }
  // Through the gateway, waited for until it answers.
  bool SendGateway(const QString &text) {
    // The optional tells "not answered yet" from an answer of false. After 60 s without an answer
    // the result is false too, like a refused SMS, so only the warning or the station's log tells
    // the two apart.
    std::optional<bool> sent;
    f.alarms.SendGatewaySms(text, kNumber, [&sent](bool ok) { sent = ok; });
    if (!WaitUntil([&sent] { return sent.has_value(); }, 60000))
      qWarning("the gateway's answer did not come");
    return sent.value_or(false);
  }
  void Ini(const QString &key, const QString &value) {
    TIniFile(ProgramIniPath()).WriteString(QStringLiteral("Installation"), key, value);
  }

  TAlarmFixture f{QStringLiteral("sqlite")};
  TFakeModem fake;
  bool ready = false;
};

// The gateway peer of tests/peers serving one of the test CA's certificates.
struct TGateway : TTestCa {
  // The peer serving the certificate 'name'; its port.
  bool Start(const QString &name) {
    // The peer runs in the test CA's directory, so the certificate and key can be given as bare
    // names: "good" becomes good.pem and good.key there.
    peer.setWorkingDirectory(dir.path());
    peer.start(QStringLiteral("/usr/bin/python3"),
               {QString::fromLocal8Bit(qgetenv("TARVINDO_SOURCE_DIR")) +
                    QStringLiteral("/tests/peers/sms_gateway_peer.py"),
                QStringLiteral("--cert"), name + QStringLiteral(".pem"), QStringLiteral("--key"),
                name + QStringLiteral(".key"), QStringLiteral("--log"),
                dir.filePath(QStringLiteral("queries"))});
    // The peer's first line of output is the port it listens on. A peer that did not start gives
    // an empty line, which toUShort() turns into 0, and Start then returns false.
    const QByteArray line = ReadLine();
    port = line.toUShort();
    return port != 0;
  }
  // Closing the peer's input asks it to end; it is killed if it has not done so within 3 s. The
  // TLS configuration is shared by the whole process, so what TrustCa() set must be undone here,
  // or the "unknown CA" row would find the test CA still trusted from a row before it.
  ~TGateway() {
    peer.closeWriteChannel();
    if (!peer.waitForFinished(3000)) {
      peer.kill();
      peer.waitForFinished(3000);
    }
    SetGatewayTlsConfiguration(QSslConfiguration::defaultConfiguration());
  }
  QByteArray ReadLine() {
    // The end of the process also ends the wait, so a peer that crashed fails the test at once
    // instead of after 20 s. The line returned is then empty.
    WaitUntil([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }, 20000);
    return peer.readLine().trimmed();
  }
  // One command a line, answered with "ok". Waiting for that answer makes sure the new behaviour
  // is in force before the station sends its request.
  bool Control(const QString &line) {
    peer.write(line.toUtf8() + '\n');
    return ReadLine() == "ok";
  }
  // The station trusts the test CA besides the system's.
  void TrustCa() {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificates(CaFile());
    SetGatewayTlsConfiguration(c);
  }
  // The queries received, as the peer parsed them.
  QList<QJsonObject> Queries() {
    // The log holds one JSON object a line and is read afresh at each call. No file, or an empty
    // one, gives an empty list, which the tests take as "no request got through".
    QList<QJsonObject> out;
    QFile f(dir.filePath(QStringLiteral("queries")));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
          out << QJsonDocument::fromJson(line).object();
    return out;
  }
  QString Url() const { return QStringLiteral("https://127.0.0.1:%1/send").arg(port); }

  QProcess peer;
  quint16 port = 0;
};

// The log checks search only for the first part of this key, so a key that was logged cut short
// would be found as well.
const QString kKey = QStringLiteral("TitkosKulcs-4f1e9a7c2b");

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for every row
// of that table. Every test builds its own TSmsRig, so no settings or queued messages pass from
// one row to the next.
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
  void gateway_data();
  void gateway();
  void gatewayTimeout();
  void gatewayClosesUnanswered();
  void gatewayCaFile_data();
  void gatewayCaFile();
  void callsGoOnWhileTheGatewayWaits();
};

void TestSms::modemText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  // Letters the GSM alphabet lacks take the nearest one it has: ő is sent as ö (0x7C), ű as ü
  // (0x7E), and á, í, ó, ú lose their accents. é is in the alphabet and keeps its own code, 0x05.
  QTest::newRow("Hungarian letters") << QStringLiteral("Árvíztűrő tükörfúrógép")
                                     << QByteArray("Arvizt\x7Er\x7C t\x7Ek\x7Crfurog\x05p");
  QTest::newRow("capitals") << QStringLiteral("ÁÉÍÓÖŐÚÜŰ éöü") << QByteArray("A\x1FIO\\\\U^^ \x05|~");
  // The literals are split after \x1A and \x1B because a hex escape takes every hex digit that
  // follows: "\x1AAT" would read as \x1AA and T. The tab, 0x7F and 0x85 are dropped too, while \r
  // and \n stay.
  QTest::newRow("Ctrl-Z and ESC left out, line breaks kept") << QStringLiteral("a\x1A"
                                                                               "AT\r\nb\x1B"
                                                                               "c\td\x7F\x85é\nÉ")
                                                             << QByteArray("aAT\r\nbcd\x05\n\x1F");
  // Ξ has the code 0x1A in the GSM alphabet, the same byte as Ctrl-Z, and would end the text
  // early; [ and € would need an ESC before them. Each becomes one "?", as does the emoji,
  // although it takes two QChars.
  QTest::newRow("Ξ, the extension table and others as ?")
      << QStringLiteral("Ξ[€😀 $") << QByteArray("???? \x02");
  // "@" has the code 0, so the length is given: without it QByteArray would stop at the first zero
  // byte and the expected value would be empty.
  QTest::newRow("@ and _") << QStringLiteral("@_") << QByteArray("\x00\x11", 2);
}

// The text-mode dialogue in its order; the text arrives as the mapping gives it, and only the
// final Ctrl-Z ends it: no control character of the text reaches the modem.
void TestSms::modemText() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  // The mapping is checked alone first, then as it arrives at the modem, so a failure shows
  // whether the alphabet or the dialogue is at fault.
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
  // The log keeps the text as it was given, accents included, not the mapped bytes. It is compared
  // line by line, so a text with a line break in it could not be found as one entry.
  if (!text.contains(u'\n'))
    QVERIFY(r.Log().contains(text));
  QCOMPARE(r.f.Errors(), QStringList());
}

// Each row breaks the dialogue in one place: either 'silent' names the command left unanswered, or
// 'answer' is what the modem says after the text. 'texted' tells whether the text had reached the
// modem by then.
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
  // Ctrl-Z is what submits a message, so none may be written when the dialogue stopped before the
  // text.
  QVERIFY(!r.fake.Bytes.contains('\x1a') || texted);
}

// Neither a modem nor the gateway set: nothing is sent; a port that does not open is reported.
void TestSms::noRoute() {
  TSmsRig r;
  QVERIFY(r.ready);
  // The rig has switched the modem on, so it is switched off here for the first send. That send
  // leaves no "Nincs kapcsolat" report: the single one found below comes from the second.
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
  // The sender is written in the national form, 06..., while the table has 36...; the two must
  // still be recognised as the same phone.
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
      // "régi" is dated 20 s before the fixture's clock and the expected alarm 10 s before it, so
      // the expected one is the newer both by its time and by its place in the table.
      a.FieldByName("Idopont").SetValue(r.f.now.addSecs(text == alarm ? -10 : -20));
      a.Post();
    }
  }
  TGsmModem &modem = r.f.alarms.Modem();
  // Nothing has been sent yet, so the port is opened here by hand; the modem must be listening
  // before the incoming SMS is played. The settings are loaded first because they name the port.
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
  // +CMT is how a modem announces a received SMS: a header line with the sender and the time, then
  // the text on a line of its own.
  r.fake.Say({{0, "\r\n+CMT: \"" + sender.toLatin1() + "\",,\"24/05/06,10:00:00+08\"\r\n586\r\n"}});
  QVERIFY(r.fake.WaitForSaid());
  QVERIFY(WaitUntil([&] { return modem.LastSmsSender == sender; }, kit::PtyWaitMs));
  // The request travels as a posted event. Delivering it now makes sure WMSmsRequest() has queued
  // its answer before the queue is driven below.
  QCoreApplication::sendPostedEvents(&target);
  r.f.run.TelefonSzabad = 1;
  for (int i = 0; i < 6; ++i)
    r.f.alarms.HandlePhone();
  // With nothing queued the modem is not busy and this returns at once, as for the phone that is
  // not configured.
  QVERIFY(WaitUntil([&r] { return !r.f.alarms.Calls().ModemBusy(); }, 20000));
  QCOMPARE(r.fake.Texts, sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{sent});
  if (!sent.isEmpty())
    QCOMPARE(r.fake.Commands().last(), QStringLiteral("AT+CMGS=\"36301234567\""));
}

void TestSms::gateway_data() {
  QTest::addColumn<QString>("certificate");
  QTest::addColumn<bool>("trusted");
  QTest::addColumn<QString>("steer");
  QTest::addColumn<bool>("sent");
  QTest::addColumn<QString>("line");
  QTest::newRow("result=OK in the document")
      << "good" << true << "answer <p>x</p>\\nresult=OK;id=5" << true << "result=OK;id=5";
  QTest::newRow("another text") << "good" << true << "answer result=ERROR" << false << "result=ERROR";
  // The number in the log line is not the HTTP status: a 500 answer is logged as #401.
  QTest::newRow("HTTP 500") << "good" << true << "status 500" << false << "Request done, error #401";
  QTest::newRow("redirect to plain http")
      << "good" << true << "redirect http://127.0.0.1:9/send" << false << "Request done, error #11";
  // A wrong host name and an unknown CA are both logged as #6; only the 'certificate' and
  // 'trusted' columns tell the two rows apart.
  QTest::newRow("another host name") << "other" << true << "answer result=OK" << false
                                     << "Request done, error #6";
  QTest::newRow("unknown CA") << "good" << false << "answer result=OK" << false << "Request done, error #6";
}

// The message, "&", "+", "=", "#", accents and a line break in it, and the number reach the gateway
// exactly as sent; only "result=OK" is success, and a refused peer is never sent to. The key is
// kept sealed and appears in no log line or report.
void TestSms::gateway() {
  QFETCH(QString, certificate);
  QFETCH(bool, trusted);
  QFETCH(QString, steer);
  QFETCH(bool, sent);
  QFETCH(QString, line);
  TGateway g;
  QVERIFY(g.ready);
  QVERIFY(g.Start(certificate));
  QVERIFY(g.Control(steer));
  if (trusted)
    g.TrustCa();
  TSmsRig r;
  r.f.SetSetting("SeeMeSms", true);
  r.f.SetSetting("SeeMeUrl", g.Url());
  // As an old project stored it: plain.
  r.f.SetSetting("SeeMeKey", kKey);
  r.f.alarms.InternetConnected = [] { return true; };
  const QString text = QStringLiteral("Kazán & szivattyú: +5 °C = hiba #2\nÁrvíztűrő");
  QCOMPARE(r.SendGateway(text), sent);
  const QStringList log = r.Log();
  QVERIFY2(log.contains(line), qPrintable(log.join(u'|')));
  // The URL is logged with the key's value left empty. The number's plus sign must be written as
  // %2B, because a bare "+" in a query is read as a space.
  QVERIFY(log.contains(QStringLiteral("url: https://127.0.0.1:%1/send?key=&message=").arg(g.port) +
                       QString::fromLatin1(QUrl::toPercentEncoding(text)) +
                       QStringLiteral("&number=%2B36301234567")));
  const QList<QJsonObject> queries = g.Queries();
  if (certificate == QLatin1String("good") && trusted) {
    QVERIFY(!queries.isEmpty());
    const QJsonObject q = queries.front();
    // The peer gives each parameter as a list of its values, so comparing with a list of one also
    // proves that it was sent exactly once. The 500 and redirect rows come here too: their first
    // request does reach the peer.
    QCOMPARE(q.value("message").toArray().toVariantList(), QVariantList{text});
    QCOMPARE(q.value("number").toArray().toVariantList(), QVariantList{kNumber});
    QCOMPARE(q.value("key").toArray().toVariantList(), QVariantList{kKey});
    QCOMPARE(q.value("agent").toString(), QStringLiteral("Mozilla/4.0"));
  } else {
    QCOMPARE(queries.size(), 0);
  }
  // Used, and from now on stored sealed.
  const QString stored = SettingOf(&r.f.data, "SeeMeKey").toString();
  QVERIFY(IsSealedSecret(stored));
  QCOMPARE(OpenSecret(stored), kKey);
  QStringList everything = log + r.f.Errors();
  QDir logDir(QDir(r.f.dir.path()).filePath(QStringLiteral("LOG")));
  for (const QString &name : logDir.entryList(QDir::Files)) {
    QFile f(logDir.filePath(name));
    if (f.open(QIODevice::ReadOnly))
      everything << QString::fromUtf8(f.readAll());
  }
  QVERIFY(!everything.join(u'|').contains(QStringLiteral("TitkosKulcs")));
}

// A gateway that never answers: the request ends at its time-out and the SMS stays queued.
void TestSms::gatewayTimeout() {
  TGateway g;
  QVERIFY(g.ready);
  QVERIFY(g.Start(QStringLiteral("good")));
  QVERIFY(g.Control(QStringLiteral("silent")));
  g.TrustCa();
  TSmsRig r;
  r.f.SetSetting("SeeMeSms", true);
  r.f.SetSetting("SeeMeUrl", g.Url());
  r.f.SetSetting("SeeMeKey", kKey);
  r.f.alarms.InternetConnected = [] { return true; };
  // Shortened so that the request's own time-out ends it, well before SendGateway() gives up after
  // 60 s.
  r.Ini(QStringLiteral("SeeMeTimeOut"), QStringLiteral("1"));
  QVERIFY(!r.SendGateway(QStringLiteral("Kazán hiba")));
  QVERIFY2(r.Log().join(u'|').contains(QStringLiteral("Request done, error #")),
           qPrintable(r.Log().join(u'|')));
  QVERIFY(!r.Log().join(u'|').contains(QStringLiteral("TitkosKulcs")));
  // One query shows that the request did arrive, so the failure is the missing answer and not the
  // connection, and that it was not repeated.
  QCOMPARE(g.Queries().size(), 1);
  // Without an internet connection nothing is tried.
  r.f.alarms.InternetConnected = [] { return false; };
  QVERIFY(!r.SendGateway(QStringLiteral("Kazán hiba")));
  QCOMPARE(g.Queries().size(), 1);
}

// A gateway that reads the request and closes the connection without an answer: the SMS fails at
// once, sent one time only, and stays queued.
void TestSms::gatewayClosesUnanswered() {
  TGateway g;
  QVERIFY(g.ready);
  QVERIFY(g.Start(QStringLiteral("good")));
  QVERIFY(g.Control(QStringLiteral("close")));
  g.TrustCa();
  TSmsRig r;
  r.f.SetSetting("SeeMeSms", true);
  r.f.SetSetting("SeeMeUrl", g.Url());
  r.f.SetSetting("SeeMeKey", kKey);
  r.f.alarms.InternetConnected = [] { return true; };
  QVERIFY(!r.SendGateway(QStringLiteral("Kazán hiba")));
  QVERIFY2(r.Log().contains(QStringLiteral("Request done, error #2")), qPrintable(r.Log().join(u'|')));
  // A resend would have come at once: the gateway would have taken the SMS twice by now.
  WaitProcessingEvents(500);
  QCOMPARE(g.Queries().size(), 1);
}

// The gateway's certificate checked against the CA file of the ini file instead of the system's.
void TestSms::gatewayCaFile_data() {
  QTest::addColumn<QString>("caFile");
  QTest::addColumn<bool>("sent");
  QTest::addColumn<QString>("line");
  // "ca" and "missing" stand for paths known only at run time; the test fills them in. TrustCa()
  // is not called here, so trust in the gateway can come only from the ini file.
  QTest::newRow("the test CA") << "ca" << true << "result=OK";
  QTest::newRow("none: the system's") << "" << false << "Request done, error #6";
  QTest::newRow("a file that is not there")
      << "missing" << false
      << "Hiba SeeMe sms feladásakor. a CA fájl nem olvasható vagy nincs benne tanúsítvány: ";
}

void TestSms::gatewayCaFile() {
  QFETCH(QString, caFile);
  QFETCH(bool, sent);
  QFETCH(QString, line);
  TGateway g;
  QVERIFY(g.ready);
  QVERIFY(g.Start(QStringLiteral("good")));
  QVERIFY(g.Control(QStringLiteral("answer result=OK")));
  TSmsRig r;
  r.f.SetSetting("SeeMeSms", true);
  r.f.SetSetting("SeeMeUrl", g.Url());
  r.f.SetSetting("SeeMeKey", kKey);
  r.f.alarms.InternetConnected = [] { return true; };
  const QString file = caFile == QLatin1String("ca")        ? g.CaFile()
                       : caFile == QLatin1String("missing") ? r.f.dir.filePath(QStringLiteral("nincs.pem"))
                                                            : QString();
  r.Ini(QStringLiteral("SeeMeCaFile"), file);
  QCOMPARE(r.SendGateway(QStringLiteral("Kazán hiba")), sent);
  const QString log = r.Log().join(u'|');
  // The message for an unreadable file ends with its path, which is appended here.
  QVERIFY2(log.contains(caFile == QLatin1String("missing") ? line + file : line), qPrintable(log));
  QCOMPARE(g.Queries().size(), sent ? 1 : 0);
}

// A gateway that takes a request and never answers holds its SMS, and only it: the call queued
// behind the SMS is dialled, spoken and logged meanwhile.
void TestSms::callsGoOnWhileTheGatewayWaits() {
  TGateway g;
  QVERIFY(g.ready);
  QVERIFY(g.Start(QStringLiteral("good")));
  QVERIFY(g.Control(QStringLiteral("silent")));
  g.TrustCa();
  // The directory and the recorder are declared before the rig, so they are destroyed after it:
  // the station's audio uses the recorder's factory for as long as it lives.
  QTemporaryDir dir;
  TWavRecorder recorder(dir.path());
  TSmsRig r;
  QVERIFY(r.ready);
  r.fake.AnswerAllOk();
  r.f.alarms.Audio().SetSinkFactory(recorder.Factory());
  r.f.SetSetting("SpeechEngine", QStringLiteral("eSpeak-HU+F3"));
  r.f.SetSetting("SpeechSpeed", 10);
  r.f.SetSetting("GsmModemAudCh", -1);
  r.f.alarms.CreateSpeechEngine();
  r.f.SetSetting("SeeMeSms", true);
  r.f.SetSetting("SeeMeUrl", g.Url());
  r.f.SetSetting("SeeMeKey", kKey);
  r.f.alarms.InternetConnected = [] { return true; };
  TCallQueue &queue = r.f.alarms.Calls();
  // The same alarm for the same number, first as an SMS and then as a call. The SMS has to come
  // first, or there would be nothing for the call to be held up by.
  queue.QueueCall(r.f.now, 1, 1, true, kNumber, QStringLiteral("Kazán hiba"), false);
  queue.QueueCall(r.f.now, 1, 1, false, kNumber, QStringLiteral("Kazán hiba"), false);
  r.f.run.TelefonSzabad = 1;
  QTimer duty;
  QObject::connect(&duty, &QTimer::timeout, [&r] { r.f.alarms.HandlePhone(); });
  duty.start(50);
  QVERIFY(WaitUntil([&r] { return r.fake.Received.contains(QStringLiteral("ATH")); }, 60000));
  QVERIFY(WaitUntil([&queue] { return !queue.ModemBusy(); }, 20000));
  // Stopped before the checks, so that the queue cannot move on while its state is being read.
  duty.stop();
  QVERIFY(r.fake.Received.contains(QStringLiteral("ATD") + kNumber + QLatin1Char(';')));
  QCOMPARE(g.Queries().size(), 1);
  // The SMS must still be waiting here, or the call would not have been made meanwhile. The
  // request therefore has to outlast the whole call, and this test leaves SeeMeTimeOut alone.
  QVERIFY(queue.GatewayBusy());
  const TSqlDialect d = r.f.Data().Dialect();
  QSqlQuery q =
      r.f.Data().Exec(QStringLiteral("SELECT %1, %2 FROM %3")
                          .arg(QuoteIdent(QStringLiteral("SMS"), d), QuoteIdent(QStringLiteral("Done"), d),
                               QuoteIdent(QStringLiteral("CallDone"), d)));
  // Exactly one row is expected: the finished call, with SMS false and Done true. The SMS has no
  // row while its request is open.
  QVERIFY(q.next());
  QVERIFY(!q.value(0).toBool());
  QVERIFY(q.value(1).toBool());
  QVERIFY(!q.next());
}

// Supplies main() with the application object and runs the slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this source file; without it the program
// would not link.
QTEST_MAIN(TestSms)
#include "tst_sms.moc"
