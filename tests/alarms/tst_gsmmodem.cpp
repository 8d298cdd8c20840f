// The GSM modem against a modem played by the test on a pseudo-terminal pair, with a second pair
// standing for the relay board that switches its power: the wait for an answer, the start-up
// dialogue, the keep-alive and the restart through the relay as the timer's duty runs them under
// a stepped clock, the rings and SMS queries from configured numbers, the relay command notation
// and the comparison of phone numbers.
#include "DataStoreFixture.h"
#include "FakeModem.h"
#include "GsmModem.h"
#include "GsmPorts.h"
#include "GsmText.h"
#include "IniFile.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "Messages.h"
#include "PeriodicDuties.h"
#include "Schedules.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QString kConfigured = QStringLiteral("36301234567");

// The real ports, counting what GSM received.
struct TCountingPorts : TGsmPorts {
  qint64 received = 0;
  void SetGsmReceiver(std::function<void(const QByteArray &)> receiver) override {
    if (!receiver) {
      TGsmPorts::SetGsmReceiver({});
      return;
    }
    TGsmPorts::SetGsmReceiver([this, receiver](const QByteArray &bytes) {
      received += bytes.size();
      receiver(bytes);
    });
  }
};

// Counts the messages the modem posts to the main form.
class TMessageCounter : public QObject {
 public:
  int calls = 0;
  int requests = 0;

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e)) {
      if (m->Msg == WM_IncomingCall && m->WParam == 0 && m->LParam == 0)
        ++calls;
      else if (m->Msg == WM_SmsRequest && m->WParam == 0 && m->LParam == 0)
        ++requests;
    }
  }
};

// The station's side of the duties: nothing to show.
struct TQuietHost : IDutiesHost, IScheduleHost {
  explicit TQuietHost(TCoreContext &context) : mail(context) {}
  void RefresClocks() override {}
  void NudgeMouse(int) override {}
  void SetMemLabel(const QString &) override {}
  void SetStatAllLabel(const QString &) override {}
  void SetPcRebootHourLabel(const QString &) override {}
  bool IsInternetConnected() override { return false; }
  bool NewVersionPublished() override { return false; }
  void CompactDat() override {}
  void ShowRebootWindow() override {}
  bool LoginDialogOpen() override { return false; }
  void LogUserEvent(const QString &) override {}
  void BeallitasokEngedelyezese() override {}
  TPageIndexes PageIndexes() override { return {}; }
  void SetPageIndexes(const TPageIndexes &) override {}
  void SetPagesEnabled(bool) override {}
  IMailQueue &MailQueue() override { return mail; }
  TMailQueueStandIn mail;
};

// A station with a modem on a pseudo-terminal, its relay on another, the settings row ("Van Gsm
// Modem", no audio channel command) and one configured phone number.
struct TModemRig : TDataStoreFixture {
  TFakeModem fake;
  kit::TPtyPair relayPair;
  kit::TRawLine relay;
  TMessageCounter target;
  TCountingPorts *ports = new TCountingPorts;
  TGsmModem modem{context, std::unique_ptr<IGsmPorts>(ports)};
  bool ready = false;

  TModemRig() : TDataStoreFixture(QStringLiteral("sqlite")) {
    context.MessageTarget = &target;
    OpenTable(dm.Table(QStringLiteral("SettingsT")));
    TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
    settings.Append();
    settings.FieldByName("GsmModem").SetAsBoolean(true);
    settings.FieldByName("GsmModemAudCh").SetAsInteger(-1);
    settings.FieldByName("GsmResetInit").SetAsString(QStringLiteral("<0x51>//ICSE012A"));
    settings.FieldByName("GsmOff").SetAsString(QStringLiteral("<0x00>//ICSE012A"));
    settings.FieldByName("GsmOn").SetAsString(QStringLiteral("<0xff>//ICSE012A"));
    settings.Post();
    OpenTable(dm.Table(QStringLiteral("Telefon2T")));
    TDataSet &phones = dm.DataSet(QStringLiteral("Telefon2T"));
    phones.Append();
    phones.FieldByName("Szam").SetAsString(kConfigured);
    phones.Post();
    ready = fake.Start() && relayPair.Start() && relay.Open(relayPair.Second);
    TIniFile ini(ProgramIniPath());
    ini.WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
    ini.WriteString(QStringLiteral("GsmReset"), QStringLiteral("Port"), relayPair.First);
    modem.SetClock([this] { return now; });
    run.TelefonSzabad = 6;
  }

  void Set(const char *field, const QVariant &value) {
    TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
    settings.Edit();
    settings.FieldByName(field).SetValue(value);
    settings.Post();
  }
  bool OpenGsm() {
    ports->LoadSettings();
    ports->OpenGsm();
    return ports->GsmOpen();
  }
  // The modem says 'bytes' unasked; true once the station has received them.
  bool Say(const QByteArray &bytes) {
    const qint64 before = ports->received;
    fake.Say({{0, bytes}});
    const bool arrived = WaitUntil([&] { return ports->received >= before + bytes.size(); }, kit::PtyWaitMs);
    QCoreApplication::sendPostedEvents(&target);
    return arrived;
  }
  int Reports(const QString &text) const { return int(errors.count(text)); }
  // A wait of the modem, to its end: its outcome, -1 when it did not end.
  int Wait(const QString &command, const QString &answer, int len) {
    return Awaited<int>(
        [&](std::function<void(int)> done) { modem.WaitForGSMOK(command, answer, len, done); }, -1);
  }
  // The modem started, its dialogue run to its end.
  bool StartModem() {
    modem.StartModem();
    return WaitUntil([this] { return !modem.InDialogue(); }, 20000);
  }
};

QByteArray Ring(const QString &number) {
  return "\r\nRING\r\n\r\n+CLIP: \"" + number.toLatin1() + "\",145,\"\",0,\"\",0\r\n";
}
QByteArray Clip(const QString &number) {
  return "\r\n+CLIP: \"" + number.toLatin1() + "\",145,\"\",0,\"\",0\r\n";
}
QByteArray Sms(const QString &number, const QByteArray &body) {
  return "\r\n+CMT: \"" + number.toLatin1() + "\",\"\",\"24/05/06,10:00:00+08\"\r\n" + body + "\r\n";
}

} // namespace

class TestGsmModem : public QObject {
  Q_OBJECT

 private slots:
  void parseGsmCommand_data();
  void parseGsmCommand();
  void phoneNumbers_data();
  void phoneNumbers();
  void modemLogKeepsTheNewestLines();
  void waitForGsmOk_data();
  void waitForGsmOk();
  void waitEndsWhenTheFormCloses();
  void startModem_data();
  void startModem();
  void portsThatDoNotOpen_data();
  void portsThatDoNotOpen();
  void keepAliveAndReset_data();
  void keepAliveAndReset();
  void ringsAndSms_data();
  void ringsAndSms();
};

void TestGsmModem::parseGsmCommand_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("bad");
  const auto row = [](const char *name, const char *command, const QByteArray &bytes, bool bad = false) {
    QTest::newRow(name) << QString::fromUtf8(command) << bytes << bad;
  };
  row("Arduino off", "<STX>SET1<ETX>//ArduinoNano+relé", QByteArray("\x02SET1\x03"));
  row("Arduino on", "<STX>SET0<ETX>// Arduino Nano+relé", QByteArray("\x02SET0\x03"));
  row("ICSE012A off", "<0x00>//ICSE012A", QByteArray(1, '\0'));
  row("ICSE012A on", "<0xff>//ICSE012A", QByteArray("\xff"));
  row("ICSE012A init", "<0x51>//ICSE012A", QByteArray("\x51"));
  row("KMTronics off", "<0xff><0x01><0x01>//KMTronics", QByteArray::fromHex("ff0101"));
  row("KMTronics on", "<0xff><0x01><0x00>//KMTronics", QByteArray::fromHex("ff0100"));
  row("<< is one <", "a<<b<<", QByteArray("a<b<"));
  row("<< before a name", "<<STX>", QByteArray("<STX>"));
  row("bare hex: <10> is 16", "<10>", QByteArray("\x10"));
  row("names in any case", "<tab><0XfF><us>", QByteArray("\x09\xff\x1f"));
  row("plain text", "AT\r", QByteArray("AT\r"));
  row("empty", "", QByteArray());
  row("bad name kept", "<zz>A", QByteArray("<zz>A"), true);
  row("code above 255", "<0x100>", QByteArray("<0x100>"), true);
  row("signed number", "<-1>", QByteArray("<-1>"), true);
  row("no closing bracket", "<STX", QByteArray("<STX"), true);
  row("bad then good", "<x><ETX>", QByteArray("<x>\x03"), true);
}

void TestGsmModem::parseGsmCommand() {
  QFETCH(QString, command);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, bad);
  QString error;
  QCOMPARE(ParseGsmCommand(command, &error), bytes);
  QCOMPARE(error, bad ? QStringLiteral("Hibás Gsm Reset parancs: ") + command : QString());
}

void TestGsmModem::phoneNumbers_data() {
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("configured");
  QTest::addColumn<bool>("same");
  QTest::newRow("+36 with blanks") << "+36 30 123 4567" << kConfigured << true;
  QTest::newRow("0036") << "0036301234567" << kConfigured << true;
  QTest::newRow("06 national") << "06301234567" << kConfigured << true;
  QTest::newRow("as configured") << kConfigured << kConfigured << true;
  QTest::newRow("configured with blanks") << "+36301234567"
                                          << "36 30 123 4567" << true;
  QTest::newRow("another number") << "+36201234567" << kConfigured << false;
  QTest::newRow("one digit more") << "+363012345678" << kConfigured << false;
  QTest::newRow("one digit less") << "+3630123456" << kConfigured << false;
  QTest::newRow("none") << ""
                        << "" << false;
}

void TestGsmModem::phoneNumbers() {
  QFETCH(QString, number);
  QFETCH(QString, configured);
  QFETCH(bool, same);
  QCOMPARE(SamePhoneNumber(number, configured), same);
}

void TestGsmModem::modemLogKeepsTheNewestLines() {
  TModemLog log;
  for (int i = 0; i < TModemLog::MaxLines + 100; ++i)
    log.Add(QString::number(i));
  QCOMPARE(log.Count(), TModemLog::MaxLines);
  QCOMPARE(log.Lines().front(), QStringLiteral("100"));
  // A chunk of the modem: its lines, without the blank ones that frame them.
  log.Clear();
  log.Add(QStringLiteral("\r\nRING\r\n\r\n+CLIP: \"1\"\r\n"));
  QCOMPARE(log.Lines(), (QStringList{"RING", "+CLIP: \"1\""}));
  log.ReplaceLastLine(QStringLiteral("7"));
  QCOMPARE(log.LastLine(), QStringLiteral("7"));
}

void TestGsmModem::waitForGsmOk_data() {
  QTest::addColumn<int>("len");
  QTest::addColumn<int>("ignored"); // "AT" commands left unanswered before the answer
  QTest::addColumn<QList<QByteArray>>("answer");
  QTest::addColumn<int>("result");
  QTest::newRow("OK within a second") << 1 << 0 << QList<QByteArray>{"\r\nOK\r\n"} << 1;
  QTest::newRow("silence") << 1 << 0 << QList<QByteArray>{} << 0;
  QTest::newRow("O and K apart") << 1 << 0 << QList<QByteArray>{"\r\nO", "K\r\n"} << 1;
  QTest::newRow("BUSY ends a wait of 2 s") << 2 << 0 << QList<QByteArray>{"\r\nBUSY\r\n"} << 2;
  QTest::newRow("BUSY does not end a wait of 1 s") << 1 << 0 << QList<QByteArray>{"\r\nBUSY\r\n"} << 0;
  QTest::newRow("NO CARRIER ends a wait of 3 s") << 3 << 0 << QList<QByteArray>{"\r\nNO CARRIER\r\n"} << 3;
  QTest::newRow("AT written again while unanswered") << 1 << 2 << QList<QByteArray>{"\r\nOK\r\n"} << 1;
}

void TestGsmModem::waitForGsmOk() {
  QFETCH(int, len);
  QFETCH(int, ignored);
  QFETCH(QList<QByteArray>, answer);
  QFETCH(int, result);
  TModemRig r;
  QVERIFY(r.ready);
  QVERIFY(r.OpenGsm());
  QList<TSay> pieces;
  for (const QByteArray &piece : answer)
    pieces << TSay{pieces.isEmpty() ? 20 : 50, piece};
  r.fake.Echo = true;
  if (!pieces.isEmpty())
    r.fake.Answer(QStringLiteral("AT"), pieces, ignored);
  r.modem.GSMAT = 5;
  QElapsedTimer elapsed;
  elapsed.start();
  QCOMPARE(r.Wait(QStringLiteral("AT"), QStringLiteral("OK"), len), result);
  if (result == 0)
    QVERIFY(elapsed.elapsed() >= 1000 * len);
  QVERIFY(r.fake.Received.size() >= ignored + 1);
  if (ignored)
    QCOMPARE(r.fake.Received.mid(0, ignored + 1), QStringList(ignored + 1, QStringLiteral("AT")));
  // Any expected answer also answers the keep-alive; a wait keeps the phone busy.
  QCOMPARE(r.modem.GSMAT, result == 1 ? 0 : 5);
  QCOMPARE(r.run.TelefonSzabad, 0);
  QVERIFY(r.modem.Log().Lines().contains(QStringLiteral("Write> AT")));
}

// Closing the main form ends a wait at once, with 0.
void TestGsmModem::waitEndsWhenTheFormCloses() {
  TModemRig r;
  QVERIFY(r.ready);
  QVERIFY(r.OpenGsm());
  QTimer::singleShot(50, [&r] { r.run.FInFormClose = true; });
  QElapsedTimer elapsed;
  elapsed.start();
  QCOMPARE(r.Wait(QStringLiteral("AT"), QStringLiteral("OK"), 3), 0);
  QVERIFY(elapsed.elapsed() < 2000);
}

void TestGsmModem::startModem_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<QString>("unanswered");
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<QStringList>("reports");
  const QString cnmi = QStringLiteral("AT+CNMI=2,2,0,0,1");
  QTest::newRow("no audio channel command")
      << -1 << QString() << QStringList{"AT", "AT+CLIP=1", "AT+CMGF=1", cnmi} << QStringList();
  QTest::newRow("audio channel 1") << 1 << QString()
                                   << QStringList{"AT", "AT+CLIP=1", "AT+QAUDCH=1", "AT+CMGF=1", cnmi}
                                   << QStringList();
  QTest::newRow("no answer to AT") << 1 << "AT" << QStringList{"AT"}
                                   << QStringList{"A GSM Modem nem válaszol!"};
  QTest::newRow("no answer to text mode")
      << 1 << "AT+CMGF=1" << QStringList{"AT", "AT+CLIP=1", "AT+QAUDCH=1", "AT+CMGF=1"} << QStringList();
}

// The dialogue ends at the first step without "OK"; the relay gets its initialising and switch-on
// commands first.
void TestGsmModem::startModem() {
  QFETCH(int, channel);
  QFETCH(QString, unanswered);
  QFETCH(QStringList, commands);
  QFETCH(QStringList, reports);
  TModemRig r;
  QVERIFY(r.ready);
  r.Set("GsmModemAudCh", channel);
  r.Set("GsmModemReset", true);
  r.fake.Echo = true;
  for (const QString &c : commands)
    if (c != unanswered)
      r.fake.Answer(c, {{10, "\r\nOK\r\n"}});
  r.modem.GSMAT = 7;
  QVERIFY(r.StartModem());
  QCOMPARE(r.fake.Commands(), commands);
  QCOMPARE(r.errors, reports);
  QCOMPARE(r.modem.GSMAT, 0);
  QCOMPARE(r.run.TelefonSzabad, 1);
  QVERIFY(r.relay.WaitForBytes(2));
  QCOMPARE(r.relay.Received.toHex(' '), QByteArray("51 ff"));
  QVERIFY(r.modem.GsmOpen());
  QVERIFY(r.modem.GsmResetOpen());

  // Without "Van Gsm Modem" nothing happens but the count. What the dialogue wrote last may still
  // be on its way through the pty pair on a busy machine: let it arrive before the count starts.
  WaitProcessingEvents(200);
  r.fake.Received.clear();
  r.Set("GsmModem", false);
  r.modem.GSMAT = 7;
  r.modem.StartModem();
  QCOMPARE(r.modem.GSMAT, 0);
  WaitProcessingEvents(20);
  QCOMPARE(r.fake.Received, QStringList());
}

void TestGsmModem::portsThatDoNotOpen_data() {
  QTest::addColumn<bool>("modemPort");
  QTest::addColumn<QString>("report");
  QTest::newRow("the modem's") << true << "A GSM modem soros portját nem lehet megnyitni. (/nincs/ilyen)\r";
  QTest::newRow("the relay's") << false << "A gsm modemet újra indító kapcsolót nem lehet megnyitni. ";
}

void TestGsmModem::portsThatDoNotOpen() {
  QFETCH(bool, modemPort);
  QFETCH(QString, report);
  TModemRig r;
  QVERIFY(r.ready);
  r.Set("GsmModemReset", true);
  TIniFile ini(ProgramIniPath());
  ini.WriteString(modemPort ? "GSM" : "GsmReset", "Port", "/nincs/ilyen");
  // A bad speed is said and the default taken.
  ini.WriteString("GSM", "BaudRate", "gyors");
  r.fake.AnswerAllOk();
  QVERIFY(r.StartModem());
  QCOMPARE(r.Errors(report).size(), 1);
  QVERIFY(r.Errors(report).front().size() > report.size()); // with the reason
  QCOMPARE(r.Errors("Hibás soros port beállítás az ini fájlban: [GSM] BaudRate=gyors").size(), 1);
  // The dialogue runs only on an open modem port.
  QCOMPARE(r.modem.GsmOpen(), !modemPort);
  QCOMPARE(r.fake.Commands().isEmpty(), modemPort);
  QVERIFY(!r.modem.GsmResetOpen());
  QCOMPARE(r.run.TelefonSzabad, 1);
}

void TestGsmModem::keepAliveAndReset_data() {
  QTest::addColumn<bool>("reset");
  QTest::addColumn<bool>("relayOpenedByDuty");
  QTest::addColumn<QStringList>("timeline");
  QTest::addColumn<int>("reports");
  QStringList ten;
  for (int s = 1; s <= 10; ++s)
    ten << QStringLiteral("%1 AT").arg(s);
  const QStringList restart{"16 AT",          "16 AT+CLIP=1", "16 AT+CMGF=1", "16 AT+CNMI=2,2,0,0,1",
                            "16 relay 51 ff", "21 AT",        "22 AT"};
  QTest::newRow("relay opened by the start-up")
      << true << false << ten + QStringList{"10 relay 00", "13 relay ff"} + restart << 7;
  QTest::newRow("relay opened by the duty")
      << true << true << ten + QStringList{"10 relay 51 00", "13 relay ff"} + restart << 7;
  QTest::newRow("without the relay") << false << false << ten << 13;
}

// A modem that falls silent: "AT" once a second ten times; with the relay, its power is cut at the
// tenth second, restored three seconds later, and three seconds after that the modem is started
// again and kept alive once the phone queue has counted it free. The relay's initialising command
// goes only with an opening of its port. Without the relay nothing more goes out.
void TestGsmModem::keepAliveAndReset() {
  QFETCH(bool, reset);
  QFETCH(bool, relayOpenedByDuty);
  QFETCH(QStringList, timeline);
  QFETCH(int, reports);
  TModemRig r;
  QVERIFY(r.ready);
  r.Set("GsmModemReset", reset && !relayOpenedByDuty);
  r.fake.AnswerAllOk();
  QVERIFY(r.StartModem());
  QCOMPARE(r.fake.Commands(), (QStringList{"AT", "AT+CLIP=1", "AT+CMGF=1", "AT+CNMI=2,2,0,0,1"}));
  QVERIFY(r.relay.WaitForBytes(reset && !relayOpenedByDuty ? 2 : 0));
  r.Set("GsmModemReset", reset);
  r.fake.Silence();
  r.fake.Received.clear();
  r.relay.Received.clear();
  r.errors.clear();

  TQuietHost host(r.context);
  TSchedules schedules(r.context, host);
  TPeriodicDuties duties(r.context, host, schedules);
  duties.SetClock([&r] { return r.now; });
  r.context.Modem = &r.modem;
  r.run.TelefonSzabad = 6;
  QStringList seen;
  int commands = 0;
  qsizetype relayBytes = 0;
  for (int second = 1; second <= 22; ++second) {
    // The modem has its power back and answers again.
    if (second == 14)
      r.fake.AnswerAllOk();
    // The phone queue counts the modem free, once a cycle.
    if (r.run.TelefonSzabad >= 1 && r.run.TelefonSzabad < 6)
      ++r.run.TelefonSzabad;
    r.now = r.now.addSecs(1);
    duties.PeriodicDuties();
    const QString at = QString::number(second) + QLatin1Char(' ');
    const QStringList thisSecond = timeline.filter(QRegularExpression(QLatin1Char('^') + at));
    const qsizetype expected = thisSecond.size();
    // The relay's bytes of this second, which may come apart (its switch-on command follows its
    // initialising one after 10 ms).
    qsizetype relayExpected = 0;
    for (const QString &line : thisSecond)
      if (line.startsWith(at + QStringLiteral("relay ")))
        relayExpected = line.mid(at.size() + 6).split(QLatin1Char(' ')).size();
    // The restart's dialogue runs on the modem's timers: the second ends with it.
    WaitUntil(
        [&] {
          qsizetype n = r.fake.Received.size() - commands + (r.relay.Received.size() > relayBytes ? 1 : 0);
          return n >= expected && r.relay.Received.size() - relayBytes >= relayExpected &&
                 !r.modem.InDialogue();
        },
        kit::PtyWaitMs);
    WaitProcessingEvents(10);
    // Within a second: the modem's commands, then the relay's bytes.
    for (; commands < r.fake.Received.size(); ++commands)
      seen << at + r.fake.Received[commands];
    if (r.relay.Received.size() > relayBytes)
      seen << at + QStringLiteral("relay ") +
                  QString::fromLatin1(r.relay.Received.mid(relayBytes).toHex(' '));
    relayBytes = r.relay.Received.size();
  }
  QCOMPARE(seen, timeline);
  QCOMPARE(r.Reports(QStringLiteral("A GSM modem nem válaszol az AT parancsra.")), reports);
}

void TestGsmModem::ringsAndSms_data() {
  // Each step of the script is a chunk the modem says, or: "free" / "busy" (the phone queue's
  // count), "expect OK" (a keep-alive's expected answer), "+N s" (the clock moves on).
  QTest::addColumn<QList<QByteArray>>("script");
  QTest::addColumn<int>("calls");
  QTest::addColumn<int>("requests");
  QTest::addColumn<QString>("sender");
  const QString other = QStringLiteral("+36209999999");
  const QString caller = QStringLiteral("+36301234567");
  const auto times = [](int n, const QList<QByteArray> &steps) {
    QList<QByteArray> out;
    for (int i = 0; i < n; ++i)
      out += steps;
    return out;
  };
  QTest::newRow("four rings from a configured number") << times(4, {Ring(caller)}) << 1 << 0 << "";
  QTest::newRow("three rings") << times(3, {Ring(caller)}) << 0 << 0 << "";
  QTest::newRow("four rings from another number") << times(4, {Ring(other)}) << 0 << 0 << "";
  QTest::newRow("four rings while the phone is busy")
      << QList<QByteArray>{"busy"} + times(4, {Ring(caller)}) << 0 << 0 << "";
  QTest::newRow("RING and +CLIP apart") << times(4, {"\r\nRING\r\n", Clip(caller)}) << 1 << 0 << "";
  QTest::newRow("+CLIP before RING") << times(4, {Clip(caller), "\r\nRING\r\n"}) << 1 << 0 << "";
  QTest::newRow("a keep-alive OK between RING and +CLIP")
      << times(4, {"expect OK", "\r\nRING\r\n\r\nOK\r\n" + Clip(caller)}) << 1 << 0 << "";
  QTest::newRow("the query from a configured number")
      << QList<QByteArray>{Sms(caller, "586")} << 0 << 1 << caller;
  QTest::newRow("the query from another number") << QList<QByteArray>{Sms(other, "586")} << 0 << 0 << other;
  QTest::newRow("another text from a configured number")
      << QList<QByteArray>{Sms(caller, "587")} << 0 << 0 << caller;
  QTest::newRow("the query from another number after a configured +CLIP")
      << QList<QByteArray>{Clip(caller), Sms(other, "586")} << 0 << 0 << other;
  QTest::newRow("+CMT: in the chunk of an OK")
      << QList<QByteArray>{"expect OK", "\r\nOK\r\n" + Sms(caller, "586")} << 0 << 1 << caller;
  QTest::newRow("+CMT: body in the next chunk")
      << QList<QByteArray>{"\r\n+CMT: \"+36301234567\",,\"24/05/06,10:00:00+08\"\r\n", "586\r\n"} << 0 << 1
      << caller;
  QTest::newRow("rings without +CLIP after the configured caller hung up")
      << times(4, {Ring(caller)}) + QList<QByteArray>{"\r\nNO CARRIER\r\n"} + times(4, {"\r\nRING\r\n"}) << 1
      << 0 << "";
  QTest::newRow("a ring without +CLIP 11 s after the configured caller's last")
      << QList<QByteArray>{"busy"} + times(4, {Ring(caller)}) +
             QList<QByteArray>{"free", "+11 s", "\r\nRING\r\n"}
      << 0 << 0 << "";
  QTest::newRow("a ring without +CLIP 9 s after the configured caller's last")
      << QList<QByteArray>{"busy"} + times(4, {Ring(caller)}) +
             QList<QByteArray>{"free", "+9 s", "\r\nRING\r\n"}
      << 1 << 0 << "";
}

// Four rings of a configured caller while the phone is free ask for the call to be answered, an
// SMS "586" from a configured number asks for the last alarm; whatever came before or between in
// the same chunks.
void TestGsmModem::ringsAndSms() {
  QFETCH(QList<QByteArray>, script);
  QFETCH(int, calls);
  QFETCH(int, requests);
  QFETCH(QString, sender);
  TModemRig r;
  QVERIFY(r.ready);
  QVERIFY(r.OpenGsm());
  r.run.TelefonSzabad = 2;
  for (const QByteArray &step : script) {
    if (step == "busy") {
      r.run.TelefonSzabad = 1;
    } else if (step == "free") {
      r.run.TelefonSzabad = 6;
    } else if (step == "expect OK") {
      r.modem.GSMGood1 = QStringLiteral("OK");
    } else if (step.startsWith('+') && step.endsWith(" s")) {
      r.now = r.now.addSecs(step.mid(1, step.size() - 3).toInt());
    } else {
      QVERIFY(r.Say(step));
    }
  }
  QCOMPARE(r.target.calls, calls);
  QCOMPARE(r.target.requests, requests);
  QCOMPARE(r.modem.LastSmsSender, sender);
  QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
}

QTEST_GUILESS_MAIN(TestGsmModem)
#include "tst_gsmmodem.moc"
