// The station's scan end to end without a window: the scan-cycle driver over the project's PLC and
// port lists, two libmodbus peers on 127.0.0.1 and 127.0.0.2, and the decoding into variables of
// every type, in both word orders and each address space. The cycle's clock is stepped by hand, and
// a row that gets no reply is ended by firing its port's time-out.
#include "Messages.h"
#include "ModbusTestKit.h"
#include "PeerPatterns.h"
#include "PortFrm.h"
#include "PortTables.h"
#include "RefusingPort.h"
#include "ScanCycle.h"
#include "StationFixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

#include <sys/socket.h>

using namespace tarvindo;
using namespace fixture;

namespace {

// The after-scan chain of the station as far as it is built: the decoding and the history. The
// driver starts the ports of the station's lists and runs the engine's steps; the other steps do
// nothing.
struct TStationCycle : TRuntimeStation, IScanHost, TRuntimeEngineStandIn {
  TScanCycle cycle{*this, runtime, *this};
  QDateTime now = QDateTime::currentDateTime();
  int chains = 0;

  TStationCycle() {
    host.scanDoneTarget = &cycle;
    cycle.SetClock([this] { return now; });
    cycle.SetErrorReporter([this](const QString &text) { host.Errors.append(text); });
    engine.SetClock([this] { return now; });
  }

  void SetValuesNowT() override {
    engine.SetValuesNowT();
    ++chains;
  }
  void AdatMentes() override { engine.AdatMentes(); }
  void StatusInfoSizeing() override {}
  bool HandleAlarms() override { return true; }
  void TerkepFrissites() override {}
  void HandlePhone() override {}
  void ShowMapRefreshTime(const QString &) override {}
  void QuitForRestart() override {}

  // The lists built again, as a scan start does when they are marked; the ports' reconnect pause
  // and the PLCs' time-out counters run on test time.
  void Build() {
    ports.CreatePLCList();
    run.PlcListBad = false;
    host.Panels = QStringList(int(lists.PlcList().size()));
    for (TPortForm *port : lists.PortList())
      port->SetClock([this] { return now; });
    for (TPlcForm *plc : lists.PlcList())
      plc->AlarmTimer.stop();
  }

  TPortForm &PortOf(int plcId) { return *lists.GetPortForm(plcId); }
  TPlcForm &PlcOf(int plcId) { return *lists.GetPLCForm(plcId); }

  // One tick a scan period later.
  void Tick() {
    now = now.addMSecs(run.ScanPeriod);
    cycle.Timer1Timer();
  }

  // Fires the time-out of a row of 'silentPlc' that waits for a reply.
  void EndSilentRow(int silentPlc) {
    if (!silentPlc)
      return;
    TPortForm &port = PortOf(silentPlc);
    if (port.State() == plc_Scan && port.Timer.isActive())
      port.TimerTimer();
  }

  // A cycle whose chain runs; rows of 'silentPlc' that get no reply are ended by their time-out.
  // What earlier ticks started is let finish first, so that the chain decodes this cycle's replies.
  bool RunCycle(int silentPlc = 0) {
    QCoreApplication::sendPostedEvents();
    const bool settled = WaitUntil(
        [&] {
          EndSilentRow(silentPlc);
          for (TPortForm *port : lists.PortList())
            if (port->State() == plc_Scan || port->State() == plc_Connecting)
              return false;
          return !cycle.ForcedScanDonePending();
        },
        kit::WaitMs);
    if (!settled)
      return false;
    const int before = chains;
    Tick();
    return WaitUntil(
        [&] {
          EndSilentRow(silentPlc);
          return chains > before;
        },
        kit::WaitMs);
  }

  // Cycles until the chain runs once, whatever the ports are doing: a port still connecting or
  // waiting for a reply makes it run on the forced scan-done (not in the cycle that started it).
  bool RunChain() {
    const int before = chains;
    for (int tick = 0; tick < 3 && chains == before; ++tick) {
      Tick();
      WaitUntil([&] { return chains > before; }, kit::WaitMs / 5);
    }
    return chains > before;
  }

  // The rows of the history table of 'v' as "value", NULL for a missing one.
  QStringList Saved(const TVar &v) {
    QStringList out;
    QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT AValue FROM Saved%1 ORDER BY Id").arg(v.ID));
    while (q.next())
      out << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
    return out;
  }

  // Ticks until every port is connected (a connect takes a cycle of its own).
  bool ConnectAll() {
    for (int i = 0; i < 5; ++i) {
      Tick();
      const bool connected = WaitUntil(
          [&] {
            for (TPortForm *port : lists.PortList())
              if (port->State() != plc_Done || !port->Connected())
                return false;
            return true;
          },
          kit::WaitMs / 5);
      if (connected)
        return true;
    }
    return false;
  }

  // Advances the PLC's time-out counter by 'seconds', as its 100 ms timer would.
  void Elapse(int plcId, int seconds) {
    for (int i = 0; i < seconds * 10; ++i)
      PlcOf(plcId).AlarmTimerTimer();
  }
};

QVariantMap At(int type, int fCode, int wordNo, int bitNo = 0, double scale = 1, int vSize = 0) {
  return {{"TypeI", type},  {"FCode", fCode}, {"WordNo", wordNo},
          {"BitNo", bitNo}, {"Scale", scale}, {"VSize", vSize}};
}

quint64 Words(int first, int n, bool lowFirst) {
  quint64 v = 0;
  for (int i = 0; i < n; ++i)
    v |= quint64(peer::HoldingAt(first + (lowFirst ? i : n - 1 - i))) << (16 * i);
  return v;
}

// A peer on a port of 127.0.0.1 that accepts every connection and drops it at once: with a reset
// ('reset'), or with an orderly close.
class TDroppingPeer : public QObject {
 public:
  explicit TDroppingPeer(bool reset) {
    server.listen(QHostAddress::LocalHost, 0);
    Port = server.serverPort();
    connect(&server, &QTcpServer::newConnection, this, [this, reset] {
      while (QTcpSocket *socket = server.nextPendingConnection()) {
        ++Accepts;
        if (reset) {
          // Linger 0: the close sends a reset in place of the orderly end.
          const linger now{1, 0};
          ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        socket->close();
        socket->deleteLater();
      }
    });
  }

  QTcpServer server;
  quint16 Port = 0;
  int Accepts = 0;
};

double Number(const TVar &v) {
  return v.Value.IsNumber() ? v.Value.Number() : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

class TestScanStation : public QObject {
  Q_OBJECT

 private slots:
  void twoPeersEveryTypeWritesSilenceAndRestart();
  void addressesOutsideTheSpaceOrTheDevice();
  void noValueBeforeTheFirstReply();
  void peerThatDropsEveryConnection_data();
  void peerThatDropsEveryConnection();
};

void TestScanStation::twoPeersEveryTypeWritesSilenceAndRestart() {
  kit::TPeerProcess peerA;
  kit::TPeerProcess peerB;
  QVERIFY(peerA.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.1")}));
  QVERIFY(peerB.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.2")}));

  TStationCycle s;
  const int a = s.AddTcpPlc(QStringLiteral("A"), {{"Port", QString::number(peerA.Port)},
                                                  {"DWordOrderLH", true},
                                                  {"SingleOrderLH", 1},
                                                  {"TimeOut", 60000},
                                                  {"ALarmOut", 2}});
  const int b = s.AddTcpPlc(QStringLiteral("B"), {{"IP", "127.0.0.2"},
                                                  {"Port", QString::number(peerB.Port)},
                                                  {"DWordOrderLH", false},
                                                  {"SingleOrderLH", 0},
                                                  {"TimeOut", 60000}});
  // A second PLC on A's address is refused a share of its line when the lists are rebuilt.
  const int twin = s.AddTcpPlc(QStringLiteral("A2"), {{"Port", QString::number(peerA.Port)}});
  QVERIFY(s.run.PlcListBad);
  s.Build();
  QVERIFY2(!s.host.Errors.filter(QStringLiteral(" azonos IP cím!")).isEmpty(),
           qPrintable(s.host.Errors.join('\n')));
  QVERIFY(s.T("PlcT").Locate(QStringLiteral("ID"), twin));
  s.T("PlcT").Delete();
  s.host.Errors.clear();

  // Every type and address space on A (low word first), the multi-word types on B.
  TVar &word = s.AddVariable(a, At(2, 3, 10));
  TVar &signedWord = s.AddVariable(a, At(3, 3, 2000, 0, 0.1));
  TVar &dword = s.AddVariable(a, At(4, 3, 20));
  TVar &signedDword = s.AddVariable(a, At(5, 3, 22));
  TVar &qword = s.AddVariable(a, At(6, 3, 24));
  TVar &signedQword = s.AddVariable(a, At(7, 3, 28));
  TVar &single = s.AddVariable(a, At(8, 3, 32));
  TVar &dbl = s.AddVariable(a, At(9, 3, 36));
  TVar &text = s.AddVariable(a, At(10, 3, 40, 0, 1, 3));
  TVar &bit = s.AddVariable(a, At(1, 3, 5, 3));
  TVar &bit32 = s.AddVariable(a, At(11, 3, 5, 17));
  TVar &coil = s.AddVariable(a, At(1, 1, 2, 3));
  TVar &input = s.AddVariable(a, At(1, 2, 3, 1));
  TVar &inputReg = s.AddVariable(a, At(2, 4, 7));
  TVar &md = s.AddVariable(a, At(4, 7, 50));
  TVar &calc =
      s.AddVariable(a, {{"Block", ""}, {"ValueName", "Osszeg"}, {"Expression", "B.V1+1"}, {"WordNo", 60}});
  TVar &dwordB = s.AddVariable(b, At(4, 3, 20));
  TVar &singleB = s.AddVariable(b, At(8, 3, 32));
  TVar &qwordB = s.AddVariable(b, At(6, 3, 24));
  Q_UNUSED(calc);
  s.Build();
  QCOMPARE(int(s.lists.PortList().size()), 2);

  QVERIFY(s.ConnectAll());
  QVERIFY(s.RunCycle());
  QCOMPARE(Number(word), double(peer::HoldingAt(10)));
  QCOMPARE(Number(signedWord), double(qint16(peer::HoldingAt(2000))) * 0.1);
  QCOMPARE(Number(dword), double(quint32(Words(20, 2, true))));
  QCOMPARE(Number(signedDword), double(qint32(quint32(Words(22, 2, true)))));
  QCOMPARE(Number(qword), double(Words(24, 4, true)));
  QCOMPARE(Number(signedQword), double(qint64(Words(28, 4, true))));
  QCOMPARE(Number(single), double(std::bit_cast<float>(quint32(Words(32, 2, true)))));
  QCOMPARE(Number(dbl), std::bit_cast<double>(Words(36, 4, true)));
  // 283 and 290: the characters of 0x011B and 0x0122, low byte first.
  QCOMPARE(text.Value.Text(), QString::fromLatin1("\x1B\x01\x22\x01", 4));
  QCOMPARE(Number(bit), double((peer::HoldingAt(5) >> 3) & 1));
  QCOMPARE(Number(bit32), double((peer::HoldingAt(6) >> 1) & 1));
  QCOMPARE(Number(coil), peer::CoilAt(35) ? 1.0 : 0.0);
  QCOMPARE(Number(input), peer::InputBitAt(49) ? 1.0 : 0.0);
  QCOMPARE(Number(inputReg), double(peer::InputRegisterAt(7)));
  QCOMPARE(Number(md), double(quint32(Words(50, 2, true))));
  QCOMPARE(Number(*s.vars.GetVarByName(QStringLiteral("Osszeg"))), double(peer::HoldingAt(10)) + 1);
  QCOMPARE(Number(dwordB), double(quint32(Words(20, 2, false))));
  QCOMPARE(Number(singleB), double(std::bit_cast<float>(quint32(Words(32, 2, false)))));
  QCOMPARE(Number(qwordB), double(Words(24, 4, false)));
  QVERIFY2(QRegularExpression(QStringLiteral("^A  \\d+ ms$")).match(s.host.Panels[0]).hasMatch(),
           qPrintable(s.host.Panels[0]));
  QVERIFY2(QRegularExpression(QStringLiteral("^B  \\d+ ms$")).match(s.host.Panels[1]).hasMatch(),
           qPrintable(s.host.Panels[1]));

  // Writes go out before the reads of the next cycle, in both word orders.
  word.WriteVarToPlc(4321);
  bit.WriteVarToPlc(1 - Number(bit));
  dwordB.WriteVarToPlc(70000);
  singleB.WriteVarToPlc(-2.5);
  const double bitWritten = Number(bit);
  QVERIFY(s.RunCycle());
  QCOMPARE(Number(word), 4321.0);
  QCOMPARE(Number(bit), bitWritten);
  QCOMPARE(Number(dwordB), 70000.0);
  QCOMPARE(Number(singleB), -2.5);
  QCOMPARE(Number(*s.vars.GetVarByName(QStringLiteral("Osszeg"))), 4322.0);

  // A paused peer: its rows time out, and after its alarm time the PLC is in error.
  ::kill(pid_t(peerA.Process.processId()), SIGSTOP);
  QVERIFY(s.RunCycle(a));
  QCOMPARE(s.host.Panels[0], QStringLiteral("A  Time out"));
  QVERIFY(QRegularExpression(QStringLiteral("^B  \\d+ ms$")).match(s.host.Panels[1]).hasMatch());
  s.PortOf(a).PlcT.First();
  QCOMPARE(ResultText(s.PortOf(a).PlcT), QStringLiteral("Time out"));
  s.Elapse(a, 1);
  QVERIFY(!s.PlcOf(a).PlcError);
  s.Elapse(a, 2);
  QVERIFY(s.PlcOf(a).PlcError);
  QVERIFY(s.PlcOf(a).UjRiasztas);
  QVERIFY(s.RunCycle(a));
  QVERIFY(word.PlcError);
  QVERIFY(!dwordB.PlcError);
  QCOMPARE(Number(word), 4321.0); // the image keeps the last reply

  // Going on, it answers and the error clears.
  ::kill(pid_t(peerA.Process.processId()), SIGCONT);
  QVERIFY(s.RunCycle());
  QVERIFY(QRegularExpression(QStringLiteral("^A  \\d+ ms$")).match(s.host.Panels[0]).hasMatch());
  QVERIFY(!s.PlcOf(a).PlcError);
  QVERIFY(s.PlcOf(a).RiasztasTorles);
  QVERIFY(!word.PlcError);

  // Stopped, the peer takes the connection with it; started again on its port, it is connected
  // again once the pause between attempts has passed.
  const quint16 portA = peerA.Port;
  peerA.Stop();
  QVERIFY(WaitUntil([&] { return !s.PortOf(a).Connected(); }, kit::WaitMs));
  QVERIFY(WaitUntil(
      [&] {
        s.Tick();
        return s.PortOf(a).State() == plc_NoConnection;
      },
      kit::WaitMs));
  QVERIFY(s.RunCycle());
  QCOMPARE(s.host.Panels[0], QStringLiteral("A  nincs kapcsolat"));
  QVERIFY(peerA.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER),
                      {QStringLiteral("127.0.0.1"), QString::number(portA)}));
  s.now = s.now.addMSecs(s.PortOf(a).ReconnectIntervalMs);
  QVERIFY(s.ConnectAll());
  QVERIFY(s.RunCycle());
  QCOMPARE(Number(word), double(peer::HoldingAt(10))); // a new peer, its own registers
  QVERIFY(QRegularExpression(QStringLiteral("^A  \\d+ ms$")).match(s.host.Panels[0]).hasMatch());
  QVERIFY2(s.host.Errors.filter(QStringLiteral("Hiba PortForm")).size() <= 1,
           qPrintable(s.host.Errors.join('\n')));
}

// Addresses at and past the edges, as the reliability runs tried them on a station: a variable
// outside its address space is left out of the blocks and reported by name, so it takes no other
// variable down with it; one past the device's registers (exception 2) gets no value from the
// refused block, keeps the one it had, and the refusal is reported once with the PLC and the
// registers.
void TestScanStation::addressesOutsideTheSpaceOrTheDevice() {
  kit::TPeerProcess peer; // 2048 registers
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.1")}));
  TStationCycle s;
  const int a = s.AddTcpPlc(QStringLiteral("A"), {{"Port", QString::number(peer.Port)}, {"TimeOut", 60000}});
  QList<TVar *> ten;
  for (int i = 0; i < 10; ++i)
    ten << &s.AddVariable(a, At(2, 3, 3 * i));
  TVar &minus5 = s.AddVariable(a, At(2, 3, -5));
  TVar &far = s.AddVariable(a, At(2, 3, 70000));
  TVar &missing = s.AddVariable(a, At(9, 3, 2046));
  s.host.Errors.clear();
  s.Build();
  QCOMPARE(s.host.Errors.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const TVar &leftOut = i == 0 ? minus5 : far;
    QVERIFY2(s.host.Errors[i].startsWith(QStringLiteral("Hiba PlcForm.BuildReadBlocks: A: ") +
                                         leftOut.VarName() + QStringLiteral(" nem olvasható")),
             qPrintable(s.host.Errors[i]));
  }
  // What an earlier reply gave it.
  missing.Value = 42.0;

  QVERIFY(s.ConnectAll());
  for (int cycle = 0; cycle < 2; ++cycle) {
    QVERIFY(s.RunCycle());
    for (int i = 0; i < 10; ++i)
      QCOMPARE(Number(*ten[i]), double(peer::HoldingAt(3 * i)));
    QVERIFY(minus5.Value.IsUnassigned());
    QVERIFY(far.Value.IsUnassigned());
    QCOMPARE(Number(missing), 42.0);
  }
  QCOMPARE(s.host.Errors.size(), 3);
  QCOMPARE(s.host.Errors[2],
           QStringLiteral(
               "Hiba PortForm: A: a PLC elutasította a(z) %MW 2046..2049 olvasását: Illegal register."));
}

// Before its first good reply a PLC has no values: while its port is still connecting, or while
// its requests wait for an answer, its images hold nothing read in this run. Its variables stay
// without a value, not 0, and the saving passes that run meanwhile write nothing of them; the
// first reply brings the values, and their history starts there.
void TestScanStation::noValueBeforeTheFirstReply() {
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.2")}));
  test::THangingListener hanging; // a connect there gets no answer
  QVERIFY(hanging.Port != 0);

  TStationCycle s;
  s.SetSavingPc(true);
  const int late =
      s.AddTcpPlc(QStringLiteral("Kesik"),
                  {{"IP", "127.0.0.2"}, {"Port", QString::number(peer.Port)}, {"TimeOut", 60000}});
  const int away = s.AddTcpPlc(QStringLiteral("Nincs"), {{"Port", QString::number(hanging.Port)}});
  TVar &word = s.AddVariable(late, {{"WordNo", 10}, {"SaveFlag", 0}});
  TVar &bit = s.AddVariable(late, {{"TypeI", 1}, {"FCode", 1}, {"WordNo", 2}, {"BitNo", 3}, {"SaveFlag", 0}});
  TVar &silent = s.AddVariable(away, {{"WordNo", 10}, {"SaveFlag", 0}});
  s.Build();
  s.PortOf(away).ConnectTimeOutMs = 3600000;
  // Accepted by the system, answered by nobody until it goes on.
  ::kill(pid_t(peer.Process.processId()), SIGSTOP);

  // More cycles than the first three, which save nothing: the later ones run saving passes.
  for (int cycle = 0; cycle < 6; ++cycle)
    QVERIFY(s.RunChain());
  QCOMPARE(s.PortOf(away).State(), plc_Connecting);
  QCOMPARE(s.PortOf(late).State(), plc_Scan);
  QCOMPARE(s.run.SkipSave, 0);
  for (TVar *v : {&word, &bit, &silent}) {
    QVERIFY2(v->Value.IsUnassigned(), qPrintable(v->VarName()));
    QCOMPARE(s.Saved(*v), QStringList());
  }

  ::kill(pid_t(peer.Process.processId()), SIGCONT);
  QVERIFY(WaitUntil(
      [&] {
        s.RunChain();
        return word.Value.IsNumber();
      },
      kit::WaitMs));
  QCOMPARE(Number(word), double(peer::HoldingAt(10)));
  QCOMPARE(Number(bit), peer::CoilAt(35) ? 1.0 : 0.0);
  QVERIFY(s.RunChain());
  QCOMPARE(s.Saved(word), QStringList{QString::number(peer::HoldingAt(10))});
  QCOMPARE(s.Saved(bit), QStringList{peer::CoilAt(35) ? QStringLiteral("1") : QStringLiteral("0")});
  QVERIFY(silent.Value.IsUnassigned());
  QCOMPARE(s.Saved(silent), QStringList());
}

void TestScanStation::peerThatDropsEveryConnection_data() {
  QTest::addColumn<bool>("reset");
  QTest::newRow("reset") << true;
  QTest::newRow("orderly close") << false;
}

// A PLC that takes every connection and drops it at once, beside a healthy one: the after-scan
// chain runs in every cycle, the dropping PLC's rows say there is no connection, it is tried again
// only after the reconnect pause, and its alarm time brings the PLC error as for any PLC that
// does not answer.
void TestScanStation::peerThatDropsEveryConnection() {
  QFETCH(bool, reset);
  TDroppingPeer dropping(reset);
  QVERIFY(dropping.Port != 0);
  kit::TPeerProcess healthy;
  QVERIFY(healthy.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.2")}));

  TStationCycle s;
  const int bad = s.AddTcpPlc(QStringLiteral("Ledob"), {{"Port", QString::number(dropping.Port)}});
  const int good =
      s.AddTcpPlc(QStringLiteral("Jo"), {{"IP", "127.0.0.2"}, {"Port", QString::number(healthy.Port)}});
  TVar &dropped = s.AddVariable(bad, {{"WordNo", 10}, {"SaveFlag", 0}});
  TVar &word = s.AddVariable(good, {{"WordNo", 11}, {"SaveFlag", 0}});
  s.Build();
  // The port's attempts; a reset that meets the client's socket before it has seen its connection
  // made lets the socket try again by itself within the attempt, so the peer's accepts are no
  // measure of them.
  int attempts = 0;
  connect(&s.PortOf(bad).ClientAs<TraModBusTCPClient>()->Socket(), &QAbstractSocket::stateChanged, this,
          [&](QAbstractSocket::SocketState state) { attempts += state == QAbstractSocket::ConnectingState; });

  constexpr int Cycles = 24;
  for (int cycle = 0; cycle < Cycles; ++cycle) {
    const int before = s.chains;
    s.Tick();
    QVERIFY2(WaitUntil([&] { return s.chains > before; }, kit::WaitMs), qPrintable(QString::number(cycle)));
    // The connection is taken and dropped before the next cycle starts, and the healthy PLC has
    // its reply by then, as it has within a real period: the cycles here are periods of test time
    // only, and a loaded host may not let its peer answer within the few milliseconds they take.
    // Idle at each tick, the healthy port also leaves the forced scan-done to the dropping one.
    QVERIFY(WaitUntil(
        [&] {
          return !s.PortOf(bad).Connected() && s.PortOf(bad).State() != plc_Connecting &&
                 s.PortOf(good).State() == plc_Done;
        },
        kit::WaitMs));
  }
  QVERIFY(s.chains >= Cycles);
  // One attempt per reconnect pause, the first at the first cycle.
  const int pauses = Cycles * s.run.ScanPeriod / s.PortOf(bad).ReconnectIntervalMs;
  QVERIFY(dropping.Accepts >= 1);
  QVERIFY2(attempts >= 1 && attempts <= pauses + 1, qPrintable(QString::number(attempts)));
  s.PortOf(bad).PlcT.First();
  QCOMPARE(ResultText(s.PortOf(bad).PlcT), QStringLiteral("nincs kapcsolat!......"));
  QCOMPARE(s.host.Panels[0], QStringLiteral("Ledob  nincs kapcsolat"));
  QCOMPARE(Number(word), double(peer::HoldingAt(11)));
  QVERIFY(dropped.Value.IsUnassigned());

  s.Elapse(bad, 25);
  QVERIFY(s.PlcOf(bad).PlcError);
  QVERIFY(s.RunChain());
  QVERIFY(dropped.PlcError);
  QVERIFY(!word.PlcError);
}

QTEST_GUILESS_MAIN(TestScanStation)

#include "tst_scanstation.moc"
