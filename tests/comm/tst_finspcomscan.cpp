// FINS/TCP and PCOM PLCs polled and written through the scan of their port against the test
// peers of tests/peers: the connect with its node exchange, the images after a scan, writes read
// back by the next one, and the texts that refused replies leave in the rows.
#include "CommFixture.h"
#include "IniFile.h"
#include "Messages.h"
#include "PeerPatterns.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PlcTestKit.h"
#include "PortFrm.h"
#include "PortTables.h"
#include "raFinsConsts.h"

#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

enum TKind { Fins, PcomSerial, PcomTcp };

// One PLC of 'kind' served by its test peer, with variables on the holding registers 'holding'
// and, with 'allSpaces', on input register 5 and the coils of word 2; its port and PLC object
// built by the lists. The time-out is long unless given: a row ends by time-out only when a test
// fires the port's timer.
struct TPlcRig : TProject {
  TPlcLists lists{context};
  kit::TControlledPeer peer;
  kit::TPtyPair pty;
  TScanDone done;
  int plcId = 0;
  // The LineQuiet entry of a serial line in the ini; none when 0.
  int lineQuietMs = 0;

  bool Start(TKind kind, bool allSpaces, int timeOutMs = 60000, const QList<int> &holding = {10, 11}) {
    host.scanDoneTarget = &done;
    TPlcRow row(QStringLiteral("PLC1"), kind == Fins ? 4 : kind == PcomSerial ? 5 : 6);
    row.TimeOut = timeOutMs;
    if (kind == PcomSerial) {
      if (!pty.Start() || !peer.Start(kit::PeerScript(QStringLiteral("pcom_peer.py")),
                                      {QStringLiteral("--serial"), pty.Second}))
        return false;
      row.Serial = pty.First;
      row.Baudrate = 9600;
      if (lineQuietMs)
        TIniFile(ProgramIniPath()).WriteInteger(QStringLiteral("LineQuiet"), pty.First, lineQuietMs);
    } else {
      const QString script =
          kind == Fins ? QStringLiteral("fins_tcp_peer.py") : QStringLiteral("pcom_peer.py");
      if (!peer.Start(kit::PeerScript(script),
                      kind == Fins ? QStringList() : QStringList{QStringLiteral("--tcp")}))
        return false;
      row.IP = QStringLiteral("127.0.0.1");
      row.Port = QString::number(peer.Port);
    }
    plcId = AddPlc(row);
    for (int address : holding)
      AddVar(plcId, 3, address, 2);
    if (allSpaces) {
      AddVar(plcId, 4, 5, 2);
      AddVar(plcId, 1, 2, 0, 1);
    }
    lists.CreatePLCList();
    for (TPlcForm *plc : lists.PlcList())
      plc->AlarmTimer.stop();
    return true;
  }

  TPortForm &Port() { return *lists.PortList().front(); }
  TPlcForm &Plc() { return *lists.PlcList().front(); }

  // Connects the port without scanning it (a serial port's first scan would read at once); a
  // FINS port is done once the node answer came.
  bool Connect() {
    Port().Connect();
    return WaitUntil([&] { return Port().Connected() && Port().State() == plc_Done; }, kit::WaitMs);
  }

  bool Scan() {
    const int before = done.Count;
    Port().StartScan();
    return WaitUntil([&] { return done.Count > before; }, kit::WaitMs);
  }

  QString RowText(int index) {
    Port().PlcT.First();
    for (int i = 0; i < index; ++i)
      Port().PlcT.Next();
    return ResultText(Port().PlcT);
  }

  QStringList Operations() {
    QStringList out;
    TMemTable &rows = Port().PlcT;
    for (rows.First(); !rows.Eof(); rows.Next())
      out << rows.FieldByName("Operation").AsString();
    return out;
  }
};

// Counts the WM_NextBlock messages posted to the object it watches.
class TNextBlockCount : public QObject {
 public:
  int Count = 0;

 protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_NextBlock)
      ++Count;
    return false;
  }
};

} // namespace

class TestFinsPcomScan : public QObject {
  Q_OBJECT

 private slots:
  void readsAndWrites_data();
  void readsAndWrites();
  void refusedReplies_data();
  void refusedReplies();
  void lateReplyAfterTimeOut_data();
  void lateReplyAfterTimeOut();
  void serialLateReplyWaitsForAQuietLine_data();
  void serialLateReplyWaitsForAQuietLine();
  void nextRequestLeavesFromTheReply_data();
  void nextRequestLeavesFromTheReply();
  void finsNodeAnswerNeverComes();
  void finsRowsAfterALostConnection_data();
  void finsRowsAfterALostConnection();
};

void TestFinsPcomScan::readsAndWrites_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("steer");
  QTest::newRow("FINS/TCP") << int(Fins) << QByteArray();
  QTest::newRow("PCOM serial") << int(PcomSerial) << QByteArray();
  QTest::newRow("PCOM serial, noise before a reply") << int(PcomSerial) << QByteArray("noise #*");
  QTest::newRow("PCOM TCP with prefix") << int(PcomTcp) << QByteArray();
  QTest::newRow("PCOM TCP without prefix") << int(PcomTcp) << QByteArray("prefix off");
}

// Every row of a scan reads its words (FINS: DM words, as holding registers whatever the space);
// a register write queued between two scans goes first in the next one and is read back by it.
void TestFinsPcomScan::readsAndWrites() {
  QFETCH(int, kind);
  QFETCH(QByteArray, steer);
  TPlcRig rig;
  QVERIFY(rig.Start(TKind(kind), true));
  if (!steer.isEmpty())
    QVERIFY(rig.peer.Control(steer));
  QVERIFY(rig.Connect());
  if (kind == Fins) {
    // The node exchange gave the client the peer's node numbers.
    QCOMPARE(rig.Port().ClientAs<TraFinsTCPClient>()->DA1, quint8(0x01));
    QCOMPARE(rig.Port().ClientAs<TraFinsTCPClient>()->SA1, quint8(0x22));
  }
  QVERIFY(rig.Scan());
  TPlcForm &plc = rig.Plc();
  const auto holding = [&](int i) { return kind == Fins ? peer::DmAt(i) : peer::HoldingAt(i); };
  QCOMPARE(plc.PlcRegisters[10], holding(10));
  QCOMPARE(plc.PlcRegisters[11], holding(11));
  if (kind == Fins) {
    QCOMPARE(plc.PlcInputRegisters[5], quint16(0));
    QCOMPARE(plc.PlcBits[32], quint8(0));
  } else {
    QCOMPARE(plc.PlcInputRegisters[5], peer::InputRegisterAt(5));
    for (int bit = 32; bit < 48; ++bit)
      QCOMPARE(plc.PlcBits[bit] != 0, peer::CoilAt(bit));
  }
  QCOMPARE(plc.Stat_Ok, plc.Stat_Lekeres);

  QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 10, 0x1234));
  if (kind != Fins)
    QVERIFY(rig.Port().WriteCoil(rig.plcId, 1, 33, 0));
  QVERIFY(rig.Scan());
  QCOMPARE(plc.PlcRegisters[10], quint16(0x1234));
  QCOMPARE(plc.PlcRegisters[11], holding(11));
  if (kind != Fins)
    QCOMPARE(plc.PlcBits[33], quint8(0));
  QCOMPARE(rig.Operations().count(QStringLiteral("write-ok")), kind == Fins ? 1 : 2);
  QVERIFY(rig.Scan());
  QVERIFY(!rig.Operations().contains(QStringLiteral("write-ok")));
  QVERIFY(rig.host.Errors.isEmpty());
}

void TestFinsPcomScan::refusedReplies_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("steer");
  QTest::addColumn<QString>("text");
  QTest::newRow("FINS end code 1103") << int(Fins) << QByteArray("endcode 1103")
                                      << QStringLiteral("Válasz hiba: ") + FinsResponseText(0x1103);
  QTest::newRow("FINS end code no one knows")
      << int(Fins) << QByteArray("endcode 3F3F") << QStringLiteral("Válasz hiba: ");
  QTest::newRow("FINS reply with fewer words")
      << int(Fins) << QByteArray("words 1") << QStringLiteral("Válasz hiba: hibás vagy hiányos válasz");
  // Not looked up among the end codes, where the write command 0102 would name a fault.
  QTest::newRow("FINS reply to another command")
      << int(Fins) << QByteArray("mrc") << QStringLiteral("Hibás funkció kód!");
  QTest::newRow("PCOM serial, wrong checksum")
      << int(PcomSerial) << QByteArray("badsum")
      << QStringLiteral("Válasz hiba: Command message length is out of range");
  QTest::newRow("PCOM serial, unit 01")
      << int(PcomSerial) << QByteArray("unit 01")
      << QStringLiteral("Válasz hiba: Command message length is out of range");
  QTest::newRow("PCOM TCP, wrong checksum")
      << int(PcomTcp) << QByteArray("badsum") << QStringLiteral("Válasz hiba: Error code not found. ");
}

// The row of registers 10 and 11 is refused by the peer and shows the text; the next scan reads
// it again.
void TestFinsPcomScan::refusedReplies() {
  QFETCH(int, kind);
  QFETCH(QByteArray, steer);
  QFETCH(QString, text);
  TPlcRig rig;
  QVERIFY(rig.Start(TKind(kind), false));
  QVERIFY(rig.Connect());
  QVERIFY(rig.peer.Control(steer));
  QVERIFY(rig.Scan());
  rig.Port().PlcT.First();
  const QString got = ResultText(rig.Port().PlcT);
  QVERIFY2(got.startsWith(text), qPrintable(got));
  // The frame dump behind the TCP texts; nothing behind the others.
  QCOMPARE(got.size() > text.size(), kind == PcomTcp);
  QCOMPARE(rig.Plc().PlcRegisters[10], quint16(0));
  QVERIFY(rig.Scan());
  QCOMPARE(rig.Plc().PlcRegisters[10], kind == Fins ? peer::DmAt(10) : peer::HoldingAt(10));
}

void TestFinsPcomScan::lateReplyAfterTimeOut_data() {
  QTest::addColumn<int>("kind");
  QTest::newRow("FINS/TCP") << int(Fins);
  QTest::newRow("PCOM TCP with prefix") << int(PcomTcp);
}

// The first row times out; its reply comes while the second row's request is under way and is
// dropped: the second row gets its own words, and the first row's image waits for the next scan.
void TestFinsPcomScan::lateReplyAfterTimeOut() {
  QFETCH(int, kind);
  TPlcRig rig;
  QVERIFY(rig.Start(TKind(kind), true));
  QVERIFY(rig.Connect());
  TPortForm &port = rig.Port();
  const auto lastTid = [&] {
    return kind == Fins ? port.ClientAs<TraFinsTCPClient>()->LastTransactionID()
                        : port.ClientAs<TraPComTCP>()->LastTransactionID();
  };
  QVERIFY(rig.peer.Control("hold"));
  const int before = rig.done.Count;
  port.StartScan();
  const quint16 first = lastTid();
  port.TimerTimer();
  QVERIFY(WaitUntil([&] { return lastTid() != first; }, kit::WaitMs));
  QVERIFY(rig.peer.Control("release"));
  QVERIFY(WaitUntil([&] { return rig.done.Count > before; }, kit::WaitMs));

  port.PlcT.First();
  QCOMPARE(ResultText(port.PlcT), QStringLiteral("Time out"));
  TPlcForm &plc = rig.Plc();
  const auto holding = [&](int i) { return kind == Fins ? peer::DmAt(i) : peer::HoldingAt(i); };
  QCOMPARE(plc.PlcRegisters[10], holding(10));
  QCOMPARE(plc.PlcRegisters[11], holding(11));
  // The first row reads the coils of word 2 (FINS: DM word 2, stored as a holding register).
  const auto firstRowWord = [&] { return kind == Fins ? int(plc.PlcRegisters[2]) : int(plc.PlcBits[33]); };
  QCOMPARE(firstRowWord(), 0);
  const int dropped = kind == Fins ? port.ClientAs<TraFinsTCPClient>()->DroppedReplies()
                                   : port.ClientAs<TraPComTCP>()->DroppedReplies();
  QCOMPARE(dropped + port.DroppedReplies(), 1);
  QVERIFY(rig.Scan());
  QCOMPARE(firstRowWord(), kind == Fins ? int(peer::DmAt(2)) : 1);
}

void TestFinsPcomScan::serialLateReplyWaitsForAQuietLine_data() {
  QTest::addColumn<int>("lateMs");
  QTest::addColumn<int>("lineQuietMs");
  QTest::newRow("150 ms") << 150 << 0;
  // Later than twice the time-out: the default wait covers three time-outs after it.
  QTest::newRow("260 ms") << 260 << 0;
  // Later than that: the line's own wait from the ini covers it.
  QTest::newRow("560 ms, line waits 800 ms") << 560 << 800;
}

// The PCOM peer on a serial line answers late after a request whose time-out is 100 ms. A PCOM
// line names no request, and the next row asks the same command for as many words: its request
// waits until the line is quiet, so it gets its own word, and the scan after it reads both rows.
// The late reply dropped is reported.
void TestFinsPcomScan::serialLateReplyWaitsForAQuietLine() {
  QFETCH(int, lateMs);
  QFETCH(int, lineQuietMs);
  TPlcRig rig;
  rig.lineQuietMs = lineQuietMs;
  QVERIFY(rig.Start(PcomSerial, false, 100, {10, 500}));
  QCOMPARE(rig.Port().LineQuietMs, lineQuietMs);
  QVERIFY(rig.Connect());
  const auto text = [](int address) {
    const quint16 word = peer::HoldingAt(address);
    return RegisterResultText(std::span<const quint16>(&word, 1));
  };
  QVERIFY(rig.Scan());
  QCOMPARE(rig.RowText(0), text(10));
  QCOMPARE(rig.RowText(1), text(500));

  QVERIFY(rig.peer.Control("late " + QByteArray::number(lateMs)));
  QVERIFY(rig.Scan());
  QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
  QCOMPARE(rig.RowText(1), text(500));
  QCOMPARE(rig.Plc().PlcRegisters[500], peer::HoldingAt(500));
  QCOMPARE(rig.Port().ClientAs<TraPCom>()->DroppedReplies(), 1);
  QCOMPARE(rig.Port().DroppedReplies(), 0);
  QCOMPARE(rig.host.Errors.filter(QStringLiteral("Hiba PortForm: PLC1: a time-out után jött válasz eldobva"))
               .size(),
           1);

  QVERIFY(rig.Scan());
  QCOMPARE(rig.RowText(0), text(10));
  QCOMPARE(rig.RowText(1), text(500));
}

void TestFinsPcomScan::finsRowsAfterALostConnection_data() {
  QTest::addColumn<QByteArray>("steer");
  QTest::addColumn<QString>("firstRow");
  QTest::addColumn<int>("goodRows");
  // A reply longer than its request's: the stream lost its frame boundaries and the client drops
  // the connection.
  QTest::newRow("bad frame") << QByteArray("words 3")
                             << QStringLiteral("Válasz hiba: hibás vagy hiányos válasz") << 3;
  QTest::newRow("peer closes") << QByteArray("close") << QStringLiteral("nincs kapcsolat!") << 3;
  // The connection made again in the scan is closed too before it answered: it is known to be
  // lost, and the rows after it end at once instead of by their time-outs.
  QTest::newRow("peer closes twice") << QByteArray("close 2") << QStringLiteral("nincs kapcsolat!") << 0;
}

// The connection is lost at the first row of a scan: the rows after it go out on a connection
// made again inside the scan, with the node exchange first, and get their own words. The time-out
// is a minute: no row here ends by it.
void TestFinsPcomScan::finsRowsAfterALostConnection() {
  QFETCH(QByteArray, steer);
  QFETCH(QString, firstRow);
  QFETCH(int, goodRows);
  const QList<int> addresses{0, 200, 400, 600};
  TPlcRig rig;
  QVERIFY(rig.Start(Fins, false, 60000, addresses));
  QCOMPARE(rig.Port().PlcT.RecordCount(), 4);
  QVERIFY(rig.Connect());
  QVERIFY(rig.Scan());
  QVERIFY(rig.peer.Control(steer));
  for (int address : addresses)
    rig.Plc().PlcRegisters[std::size_t(address)] = 0;
  QVERIFY(rig.Scan());
  QVERIFY2(rig.RowText(0).startsWith(firstRow), qPrintable(rig.RowText(0)));
  for (int i = 1; i < 4; ++i) {
    const quint16 word = peer::DmAt(addresses[i]);
    if (i <= goodRows) {
      QCOMPARE(rig.RowText(i), RegisterResultText(std::span<const quint16>(&word, 1)));
      QCOMPARE(rig.Plc().PlcRegisters[std::size_t(addresses[i])], word);
    } else {
      QVERIFY2(rig.RowText(i).startsWith(QStringLiteral("nincs kapcsolat!")), qPrintable(rig.RowText(i)));
    }
  }
  // The next scan reads every row, on the connection made in the scan or on a new one.
  if (!rig.Port().Connected())
    QVERIFY(rig.Connect());
  QVERIFY(rig.Scan());
  for (int i = 0; i < 4; ++i) {
    const quint16 word = peer::DmAt(addresses[i]);
    QCOMPARE(rig.RowText(i), RegisterResultText(std::span<const quint16>(&word, 1)));
  }
}

QTEST_GUILESS_MAIN(TestFinsPcomScan)
void TestFinsPcomScan::nextRequestLeavesFromTheReply_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("steer");
  QTest::newRow("FINS/TCP") << int(Fins) << QByteArray();
  QTest::newRow("PCOM TCP with prefix") << int(PcomTcp) << QByteArray();
  QTest::newRow("PCOM TCP without prefix") << int(PcomTcp) << QByteArray("prefix off");
}

// A TCP client that holds no received bytes past the reply it hands on lets the next row's request
// leave from that reply's event, as Modbus TCP does: no WM_NextBlock between the rows.
void TestFinsPcomScan::nextRequestLeavesFromTheReply() {
  QFETCH(int, kind);
  QFETCH(QByteArray, steer);
  constexpr int Rows = 6;
  QList<int> addresses;
  for (int k = 0; k < Rows; ++k)
    addresses << k * 200;
  TPlcRig rig;
  QVERIFY(rig.Start(TKind(kind), false, 60000, addresses));
  if (!steer.isEmpty())
    QVERIFY(rig.peer.Control(steer));
  QCOMPARE(rig.Port().PlcT.RecordCount(), Rows);
  QVERIFY(rig.Connect());
  TNextBlockCount posted;
  rig.Port().installEventFilter(&posted);
  QVERIFY(rig.Scan());
  QCOMPARE(posted.Count, 0);
  QCOMPARE(rig.Plc().Stat_Ok, double(Rows));
  for (int address : addresses)
    QCOMPARE(rig.Plc().PlcRegisters[std::size_t(address)],
             kind == Fins ? peer::DmAt(address) : peer::HoldingAt(address));
  QVERIFY(rig.host.Errors.isEmpty());
}

// A FINS PLC that takes the connection but never answers the node request gets no frame: a scan
// started while the answer is awaited only tidies the rows, the wait ends as a connect that
// failed, reported once, and the connection is made again after the reconnect pause.
void TestFinsPcomScan::finsNodeAnswerNeverComes() {
  TPlcRig rig;
  QVERIFY(rig.Start(Fins, false));
  QVERIFY(rig.peer.Control("hold")); // the node answer is kept back
  QDateTime now = QDateTime::currentDateTime();
  TPortForm &port = rig.Port();
  port.SetClock([&] { return now; });
  TraFinsTCPClient &client = *port.ClientAs<TraFinsTCPClient>();
  port.StartScan();
  QVERIFY(WaitUntil([&] { return port.State() == plc_WaitForNode; }, kit::WaitMs));
  QCOMPARE(client.LastTransactionID(), quint16(1)); // the node request

  // A write confirmed before is tidied away; nothing goes out.
  QVERIFY(port.WriteRegister(rig.plcId, 3, 10, 0x1234));
  port.PlcT.First();
  port.PlcT.Edit();
  port.PlcT.FieldByName("Operation").SetAsString(QStringLiteral("write-ok"));
  port.PlcT.Post();
  port.StartScan();
  QCOMPARE(port.State(), plc_WaitForNode);
  QVERIFY(!rig.Operations().contains(QStringLiteral("write-ok")));
  WaitProcessingEvents(50);
  QCOMPARE(client.LastTransactionID(), quint16(1));
  QCOMPARE(port.State(), plc_WaitForNode);
  QCOMPARE(rig.done.Count, 0);

  // The wait's time is up: the connection is given up and the failure reported.
  port.ConnectTimerTimer();
  QCOMPARE(port.State(), plc_NoConnection);
  QCOMPARE(client.Socket().state(), QAbstractSocket::UnconnectedState);
  QVERIFY(port.Memo1.last().contains(QStringLiteral("Nincs kapcsolat")));
  QCOMPARE(rig.host.Errors.size(), 1);

  // Within the reconnect pause no connect is tried; after it the port connects and asks again.
  now = now.addMSecs(port.ReconnectIntervalMs / 2);
  port.StartScan();
  QCOMPARE(port.State(), plc_NoConnection);
  QCOMPARE(client.Socket().state(), QAbstractSocket::UnconnectedState);
  QVERIFY(rig.RowText(0).startsWith(QStringLiteral("nincs kapcsolat!")));
  now = now.addMSecs(port.ReconnectIntervalMs);
  port.StartScan();
  QVERIFY(WaitUntil([&] { return port.State() == plc_WaitForNode; }, kit::WaitMs));
  QCOMPARE(client.LastTransactionID(), quint16(1));
  port.ConnectTimerTimer();
  QCOMPARE(port.State(), plc_NoConnection);
  QCOMPARE(rig.host.Errors.size(), 1); // one failure episode, one report
  QCOMPARE(rig.done.Count, 0);
}

#include "tst_finspcomscan.moc"
