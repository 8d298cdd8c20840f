// Modbus RTU on a serial line (socat pseudo-terminals) and over TCP: the frames byte for byte,
// the port's scan against libmodbus and pymodbus RTU servers, and the replies a raw far end
// words byte by byte (damaged, split, late, noisy).
#include "CommFixture.h"
#include "Messages.h"
#include "PeerPatterns.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PlcTestKit.h"
#include "PortFrm.h"
#include "PortTables.h"
#include "raModbusRTUClient.h"
#include "raModbusRTUxTCPClient.h"

#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// The Modbus CRC-16 written out bit by bit, apart from the one under test.
QByteArray WithCrc(const QByteArray &frame) {
  quint16 crc = 0xFFFF;
  for (char c : frame) {
    crc ^= quint8(c);
    for (int i = 0; i < 8; ++i)
      crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
  }
  return frame + QByteArray(1, char(crc & 0xFF)) + QByteArray(1, char(crc >> 8));
}

QByteArray Rtu(const char *hex) {
  return WithCrc(kit::Hex(hex));
}

// The peers: a libmodbus or pymodbus RTU server on the far end of a pseudo-terminal pair, or
// serving RTU frames over TCP (pymodbus itself, libmodbus behind a socat bridge).
struct TRtuPeer {
  kit::TPtyPair pty;
  QProcess bridge;
  kit::TPeerProcess server;
  QTemporaryDir dir;
  QString Device;   // serial: the station's end of the line
  quint16 Port = 0; // TCP

  bool Start(const QString &kind, const QString &slaves) {
    const QString libmodbus = QStringLiteral(TARVINDO_LIBMODBUS_RTU_PEER);
    const QString pymodbus = kit::PeerScript(QStringLiteral("pymodbus_rtu_peer.py"));
    const QString python = QStringLiteral("/usr/bin/python3");
    if (kind == QLatin1String("pymodbus tcp")) {
      if (!server.Start(python, {pymodbus, QStringLiteral("tcp"), slaves}))
        return false;
      Port = server.Port;
      return true;
    }
    if (kind == QLatin1String("libmodbus tcp"))
      return StartBridge() && server.Start(libmodbus, {dir.filePath(QStringLiteral("bridge")), slaves});
    if (!pty.Start())
      return false;
    Device = pty.First;
    if (kind == QLatin1String("libmodbus serial"))
      return server.Start(libmodbus, {pty.Second, slaves});
    return server.Start(python, {pymodbus, QStringLiteral("serial"), pty.Second, slaves});
  }

  ~TRtuPeer() {
    server.Stop();
    bridge.terminate();
    if (!bridge.waitForFinished(3000))
      bridge.kill();
    bridge.waitForFinished(3000);
  }

 private:
  // One TCP connection bridged to a pseudo-terminal; socat reports the port it listens on.
  bool StartBridge() {
    bridge.start(QStringLiteral("socat"),
                 {QStringLiteral("-d"), QStringLiteral("-d"),
                  QStringLiteral("pty,raw,echo=0,link=") + dir.filePath(QStringLiteral("bridge")),
                  QStringLiteral("tcp-listen:0,bind=127.0.0.1")});
    static const QRegularExpression listening(QStringLiteral("listening on AF=2 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray err;
    QRegularExpressionMatch m;
    WaitUntil(
        [&] {
          err += bridge.readAllStandardError();
          m = listening.match(QString::fromLatin1(err));
          return m.hasMatch() || bridge.state() == QProcess::NotRunning;
        },
        kit::WaitMs);
    Port = m.hasMatch() ? m.captured(1).toUShort() : 0;
    return Port != 0;
  }
};

// Modbus RTU PLCs of one port, on a serial line (type 1) or behind one TCP address (type 2),
// built by the lists. The time-out is long: a row ends by time-out only when a test fires the
// port's timer.
struct TRtuRig : TProject {
  TPlcLists lists{context};
  TScanDone done;
  QList<int> plcIds;

  TRtuRig() {
    host.scanDoneTarget = &done;
    host.Panels = QStringList(3);
  }

  int Add(const QString &name, int type, const QString &where, int address) {
    TPlcRow row(name, type);
    if (type == 1)
      row.Serial = where;
    else
      row = TPlcRow(name, type, QStringLiteral("127.0.0.1"), where);
    row.Address = address;
    row.Baudrate = 9600;
    row.TimeOut = 60000;
    plcIds << AddPlc(row);
    // The peers run without parity.
    dm.Connection.Exec(QStringLiteral("UPDATE Plc SET Parity = 0 WHERE ID = ?"), {plcIds.last()});
    return plcIds.last();
  }

  void Build() {
    lists.CreatePLCList();
    for (TPlcForm *plc : lists.PlcList())
      plc->AlarmTimer.stop();
  }

  TPortForm &Port() { return *lists.PortList().front(); }
  TPlcForm &Plc(int index = 0) { return *lists.PlcList()[std::size_t(index)]; }
  TraModBusClient &Client() { return *Port().ClientAs<TraModBusClient>(); }

  // One whole scan; a socket port is connected by a scan of its own first.
  bool Scan() {
    if (!Port().Connected()) {
      const int before = done.Count;
      Port().StartScan();
      if (!WaitUntil([this] { return Port().Connected() && Port().State() != plc_Connecting; }, kit::WaitMs))
        return false;
      // A serial line opens at once, and the scan runs.
      if (Port().State() == plc_Scan && !WaitUntil([&] { return done.Count > before; }, kit::WaitMs))
        return false;
    }
    const int before = done.Count;
    Port().StartScan();
    return WaitUntil([this, before] { return done.Count > before; }, kit::WaitMs);
  }

  QString RowText(int index) {
    Port().PlcT.First();
    for (int i = 0; i < index; ++i)
      Port().PlcT.Next();
    return ResultText(Port().PlcT);
  }
};

// A client under test and the raw far end of its line or connection.
struct TRawEnd {
  kit::TPtyPair pty;
  kit::TRawLine line;
  kit::TRawServer server;
  TraModBusRTUClient serial;
  TraModBusRTUxTCPClient tcp;
  bool overTcp = false;

  bool Open(bool viaTcp) {
    overTcp = viaTcp;
    if (viaTcp) {
      tcp.Addr = QStringLiteral("127.0.0.1");
      tcp.Port = QString::number(server.Port());
      tcp.SetSlaveAddress(1);
      tcp.Connect();
      return WaitUntil([this] { return tcp.Connected() && server.Peer; }, kit::WaitMs);
    }
    if (!pty.Start() || !line.Open(pty.Second))
      return false;
    serial.SerialPort().setPortName(pty.First);
    serial.SetSlaveAddress(1);
    serial.Connect();
    return serial.Connected();
  }

  TraModBusRTUFramedClient &Client() {
    return overTcp ? static_cast<TraModBusRTUFramedClient &>(tcp) : serial;
  }
  QIODevice &ClientDevice() { return overTcp ? static_cast<QIODevice &>(tcp.Socket()) : serial.SerialPort(); }
  QByteArray &Received() { return overTcp ? server.Received : line.Received; }

  // The request the far end received, taken from its store.
  QByteArray Take(int n) {
    if (!WaitUntil([&] { return Received().size() >= n; }, kit::WaitMs))
      return {};
    const QByteArray head = Received().left(n);
    Received().remove(0, n);
    return head;
  }

  // Sends 'bytes' and waits until the client's end has them.
  bool Send(const QByteArray &bytes) {
    QSignalSpy reads(&ClientDevice(), &QIODevice::readyRead);
    if (overTcp)
      server.Send(bytes);
    else
      line.Send(bytes);
    return WaitUntil([&] { return !reads.isEmpty(); }, kit::WaitMs);
  }
};

} // namespace

class TestModbusRtu : public QObject {
  Q_OBJECT

 private slots:
  void framesByteForByte_data();
  void framesByteForByte();
  void scanAgainstPeers_data();
  void scanAgainstPeers();
  void threeSlavesOnOneLine();
  void repliesWordedByteByByte_data();
  void repliesWordedByteByByte();
  void lateReplyOfThePreviousRowIsDropped_data();
  void lateReplyOfThePreviousRowIsDropped();
  void lateReplyWaitsForAQuietLine_data();
  void lateReplyWaitsForAQuietLine();
  void quietWaitEndsOnABabblingLine();
  void refusedWritesAreGivenUp();
  void missingDeviceOpensWhenItAppears();
};

void TestModbusRtu::framesByteForByte_data() {
  QTest::addColumn<QString>("call");
  QTest::addColumn<int>("slave");
  QTest::addColumn<int>("base");
  QTest::addColumn<QByteArray>("frame");
  QTest::newRow("ReadHoldingRegisters(0, 10)") << "rh 0 10" << 1 << 0 << kit::Hex("01 03 00 00 00 0A C5 CD");
  // Bit reads ask for every bit of the requested words.
  QTest::newRow("ReadCoils(1, 2)") << "rc 1 2" << 1 << 0 << Rtu("01 01 00 10 00 20");
  QTest::newRow("ReadCoils(2, 3)") << "rc 2 3" << 1 << 0 << Rtu("01 01 00 20 00 30");
  QTest::newRow("ReadInputBits(0, 200) is capped") << "ri 0 200" << 1 << 0 << Rtu("01 02 00 00 07 D0");
  QTest::newRow("ReadInputRegisters with base register") << "rr 5 2" << 17 << 100 << Rtu("11 04 00 69 00 02");
  QTest::newRow("WriteRegisters(10, [1234])") << "wr 10 1234" << 1 << 0 << Rtu("01 10 00 0A 00 01 02 12 34");
  QTest::newRow("WriteRegisters(10, [1234, 5678])")
      << "wr 10 1234 5678" << 1 << 0 << Rtu("01 10 00 0A 00 02 04 12 34 56 78");
  QTest::newRow("WriteCoils(0, [1, 1, 0])") << "wc 0 1 1 0" << 1 << 0 << Rtu("01 0F 00 00 00 03 01 03");
  QTest::newRow("WriteCoil(5, true)") << "w1 5 1" << 1 << 0 << Rtu("01 05 00 05 FF 00");
  QTest::newRow("WriteRegister(10, 1234)") << "w6 10 1234" << 1 << 0 << Rtu("01 06 00 0A 12 34");
}

// Each frame leaves both clients exactly so, in one write.
void TestModbusRtu::framesByteForByte() {
  QFETCH(QString, call);
  QFETCH(int, slave);
  QFETCH(int, base);
  QFETCH(QByteArray, frame);
  for (const bool viaTcp : {false, true}) {
    TRawEnd end;
    QVERIFY2(end.Open(viaTcp), viaTcp ? "no connection" : "socat did not start");
    TraModBusRTUFramedClient &client = end.Client();
    client.SetSlaveAddress(slave);
    client.BaseRegister = quint16(base);
    const QStringList a = call.split(QLatin1Char(' '));
    const auto n = [&](int i) { return quint16(a[i].toUInt()); };
    QList<quint16> words;
    QList<bool> bits;
    for (int i = 2; i < a.size(); ++i) {
      words << quint16(a[i].toUInt(nullptr, 16));
      bits << (a[i] == QLatin1String("1"));
    }
    bool sent = false;
    if (a[0] == QLatin1String("rh"))
      sent = client.ReadHoldingRegisters(n(1), n(2));
    else if (a[0] == QLatin1String("rc"))
      sent = client.ReadCoils(n(1), n(2));
    else if (a[0] == QLatin1String("ri"))
      sent = client.ReadInputBits(n(1), n(2));
    else if (a[0] == QLatin1String("rr"))
      sent = client.ReadInputRegisters(n(1), n(2));
    else if (a[0] == QLatin1String("wr"))
      sent = client.WriteRegisters(n(1), words);
    else if (a[0] == QLatin1String("wc"))
      sent = client.WriteCoils(n(1), 0, bits);
    else if (a[0] == QLatin1String("w1"))
      sent = client.WriteCoil(n(1), bits[0]);
    else if (a[0] == QLatin1String("w6"))
      sent = client.WriteRegister(n(1), words[0]);
    QVERIFY(sent);
    QCOMPARE(end.Take(int(frame.size())).toHex(' '), frame.toHex(' '));
    WaitProcessingEvents(20);
    QVERIFY2(end.Received().isEmpty(), end.Received().toHex(' ').constData());
  }
}

void TestModbusRtu::scanAgainstPeers_data() {
  QTest::addColumn<QString>("peer");
  QTest::addColumn<int>("type");
  QTest::newRow("libmodbus on a line") << "libmodbus serial" << 1;
  QTest::newRow("pymodbus on a line") << "pymodbus serial" << 1;
  QTest::newRow("libmodbus behind a TCP bridge") << "libmodbus tcp" << 2;
  QTest::newRow("pymodbus over TCP") << "pymodbus tcp" << 2;
}

// Every function the port sends, read and written through its scan: the images hold the peer's
// values, and what was written reads back.
void TestModbusRtu::scanAgainstPeers() {
  QFETCH(QString, peer);
  QFETCH(int, type);
  TRtuPeer server;
  QVERIFY2(server.Start(peer, QStringLiteral("7")), "the peer did not start");
  TRtuRig rig;
  const int id =
      rig.Add(QStringLiteral("RTU7"), type, type == 1 ? server.Device : QString::number(server.Port), 7);
  rig.AddVar(id, 1, 2, 2);
  rig.AddVar(id, 2, 2, 2);
  rig.AddVar(id, 3, 100, 2);
  rig.AddVar(id, 3, 102, 2);
  rig.AddVar(id, 4, 7, 2);
  rig.AddVar(id, 4, 9, 2);
  rig.Build();
  QVERIFY(rig.Scan());
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
  TPlcForm &plc = rig.Plc();
  for (int bit = 32; bit < 48; ++bit) {
    QCOMPARE(plc.PlcBits[std::size_t(bit)] != 0, peer::CoilAt(bit));
    QCOMPARE(plc.PlcInputs[std::size_t(bit)] != 0, peer::InputBitAt(bit));
  }
  for (int r = 100; r <= 102; ++r)
    QCOMPARE(plc.PlcRegisters[std::size_t(r)], peer::HoldingAt(r));
  for (int r = 7; r <= 9; ++r)
    QCOMPARE(plc.PlcInputRegisters[std::size_t(r)], peer::InputRegisterAt(r));
  QVERIFY2(QRegularExpression(QStringLiteral("^RTU7  \\d+ ms$")).match(rig.host.Panels[0]).hasMatch(),
           qPrintable(rig.host.Panels[0]));

  // Functions 6 and 15 go out by the port's senders, outside a scan: their echoes belong to no
  // row.
  TPortForm &port = rig.Port();
  port.WritePlcRegister(id, 3, 100, 0x4242);
  QVERIFY(WaitUntil([&] { return port.DroppedReplies() == 1; }, kit::WaitMs));
  port.WritePlcCoils(id, 1, 32, 3, {0b101});
  QVERIFY(WaitUntil([&] { return port.DroppedReplies() == 2; }, kit::WaitMs));
  // Functions 5 and 16 as write rows of the next scan.
  QVERIFY(port.WriteCoil(id, 1, 35, 1));
  QVERIFY(port.WriteRegisters(id, 3, 101, {0xBEEF, 0x1234}));
  QVERIFY(rig.Scan()); // the writes go before the reads
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
  QCOMPARE(plc.PlcBits[32], quint8(1));
  QCOMPARE(plc.PlcBits[33], quint8(0));
  QCOMPARE(plc.PlcBits[34], quint8(1));
  QCOMPARE(plc.PlcBits[35], quint8(1));
  QCOMPARE(plc.PlcRegisters[100], quint16(0x4242));
  QCOMPARE(plc.PlcRegisters[101], quint16(0xBEEF));
  QCOMPARE(plc.PlcRegisters[102], quint16(0x1234));
  QCOMPARE(plc.Stat_Ok, plc.Stat_Lekeres);
  QCOMPARE(rig.Client().DroppedReplies(), 0);
}

// Slaves 1 and 2 answer on one line, slave 3 stays silent between them: its row ends by "Time out"
// and the scan goes on with slave 2.
void TestModbusRtu::threeSlavesOnOneLine() {
  TRtuPeer server;
  QVERIFY2(server.Start(QStringLiteral("pymodbus serial"), QStringLiteral("1,2")), "the peer did not start");
  TRtuRig rig;
  for (const int address : {1, 3, 2}) {
    const int id = rig.Add(QStringLiteral("S%1").arg(address), 1, server.Device, address);
    rig.AddVar(id, 3, 0, 2);
  }
  rig.Build();
  QCOMPARE(rig.lists.PortList().size(), std::size_t(1));
  TPortForm &port = rig.Port();
  QVERIFY(port.WriteRegister(rig.plcIds[0], 3, 0, 0x1101));
  QVERIFY(port.WriteRegister(rig.plcIds[2], 3, 0, 0x1102));
  for (int scan = 0; scan < 2; ++scan) {
    const int before = rig.done.Count;
    port.StartScan();
    // The silent slave's read: its time-out is fired by hand.
    QVERIFY(WaitUntil(
        [&] {
          return port.Timer.isActive() &&
                 port.ClientAs<TraModBusRTUClient>()->LastRequest().Frame.startsWith(char(3));
        },
        kit::WaitMs));
    // Once the peer has let the request go by: the next one must not reach it in the same read.
    QProcess &peerProcess = server.server.Process;
    QVERIFY(WaitUntil([&] { return peerProcess.canReadLine(); }, kit::WaitMs));
    QCOMPARE(peerProcess.readLine().trimmed(), QByteArray("ignored 3"));
    port.TimerTimer();
    QVERIFY(WaitUntil([&] { return rig.done.Count > before; }, kit::WaitMs));
  }
  QCOMPARE(rig.Plc(0).PlcRegisters[0], quint16(0x1101));
  QCOMPARE(rig.Plc(2).PlcRegisters[0], quint16(0x1102));
  QCOMPARE(rig.Plc(1).PlcRegisters[0], quint16(0));
  QCOMPARE(rig.host.Panels[1], QStringLiteral("S3  Time out"));
  QVERIFY2(rig.host.Panels[0].startsWith(QStringLiteral("S1  ")) &&
               rig.host.Panels[0].endsWith(QStringLiteral(" ms")),
           qPrintable(rig.host.Panels[0]));
  QVERIFY2(rig.host.Panels[2].endsWith(QStringLiteral(" ms")), qPrintable(rig.host.Panels[2]));
}

void TestModbusRtu::repliesWordedByteByByte_data() {
  QTest::addColumn<QString>("request");         // "rh": 2 holding registers from 4; "w6": register 10
  QTest::addColumn<QList<QByteArray>>("reads"); // what the far end sends, one read each
  QTest::addColumn<QString>("event");           // the only event, or "" for none
  QTest::addColumn<int>("code");                // error: its code; data: the register count
  QTest::addColumn<bool>("overTcpToo");

  const QByteArray reply = Rtu("01 03 04 00 2B 00 32");
  QByteArray damaged = reply;
  damaged[damaged.size() - 1] = char(damaged.back() ^ 0x01);
  const QByteArray echo = Rtu("01 06 00 0A 12 34");
  QByteArray damagedEcho = echo;
  damagedEcho[6] = char(damagedEcho[6] ^ 0x40);
  QByteArray damagedException = Rtu("01 83 02");
  damagedException[4] = char(damagedException[4] ^ 0x10);

  QTest::newRow("a sound reply") << "rh" << QList<QByteArray>{reply} << "OnReadHoldingRegisters" << 2 << true;
  QTest::newRow("a data reply with a wrong CRC")
      << "rh" << QList<QByteArray>{damaged} << "OnResponseError" << int(mbeBadChecksum) << true;
  QTest::newRow("an exception with its CRC")
      << "rh" << QList<QByteArray>{kit::Hex("01 83 02 C0 F1")} << "OnResponseError" << 2 << true;
  QTest::newRow("an exception with a wrong CRC")
      << "rh" << QList<QByteArray>{damagedException} << "OnResponseError" << int(mbeBadChecksum) << true;
  // Four bytes of an exception are not enough: the CRC decides.
  QTest::newRow("an exception cut after four bytes")
      << "rh" << QList<QByteArray>{kit::Hex("01 83 02 C0")} << "" << 0 << true;
  QTest::newRow("a write echo") << "w6" << QList<QByteArray>{echo} << "OnWriteResult" << 0 << true;
  QTest::newRow("a write echo with a wrong CRC")
      << "w6" << QList<QByteArray>{damagedEcho} << "OnResponseError" << int(mbeBadChecksum) << true;
  QTest::newRow("a reply in pieces") << "rh"
                                     << QList<QByteArray>{reply.left(1), reply.mid(1, 2), reply.mid(3, 4),
                                                          reply.mid(7)}
                                     << "OnReadHoldingRegisters" << 2 << true;
  QTest::newRow("noise before the reply")
      << "rh" << QList<QByteArray>{kit::Hex("FF 00 01 77 02 01 F0") + reply} << "OnReadHoldingRegisters" << 2
      << true;
  QTest::newRow("600 bytes without the address, then the reply")
      << "rh" << QList<QByteArray>{QByteArray(600, char(0x55)), reply} << "OnReadHoldingRegisters" << 2
      << false;
  QTest::newRow("600 bytes without the address")
      << "rh" << QList<QByteArray>{QByteArray(600, char(0x55))} << "" << 0 << false;
  QTest::newRow("a reply of another slave, then ours")
      << "rh" << QList<QByteArray>{Rtu("02 03 04 00 01 00 02") + reply} << "OnReadHoldingRegisters" << 2
      << true;
  QTest::newRow("a reply to another function")
      << "rh" << QList<QByteArray>{Rtu("01 04 04 00 01 00 02")} << "OnResponseMismatch" << 4 << true;
  QTest::newRow("a reply followed by stray bytes")
      << "rh" << QList<QByteArray>{reply + kit::Hex("00 17")} << "OnReadHoldingRegisters" << 2 << true;
  QTest::newRow("the same reply twice")
      << "rh" << QList<QByteArray>{reply, reply} << "OnReadHoldingRegisters" << 2 << true;
}

// What a far end words byte by byte raises at most one event, and the right one; on a serial line
// and, where the row says so, over TCP.
void TestModbusRtu::repliesWordedByteByByte() {
  QFETCH(QString, request);
  QFETCH(QList<QByteArray>, reads);
  QFETCH(QString, event);
  QFETCH(int, code);
  QFETCH(bool, overTcpToo);
  for (const bool viaTcp : {false, true}) {
    if (viaTcp && !overTcpToo)
      continue;
    TRawEnd end;
    QVERIFY(end.Open(viaTcp));
    kit::TEventLog log(end.Client());
    QVERIFY(request == QLatin1String("rh") ? end.Client().ReadHoldingRegisters(4, 2)
                                           : end.Client().WriteRegister(10, 0x1234));
    QVERIFY(!end.Take(8).isEmpty());
    // The event comes with the read that completes the reply, and with no read before; the
    // reply sent twice has its event at the first.
    const bool twice = reads.size() == 2 && reads[0] == reads[1];
    for (qsizetype i = 0; i < reads.size(); ++i) {
      if (!twice || i == 0)
        QVERIFY2(log.Items.isEmpty(), "an event before the reply was whole");
      QVERIFY(end.Send(reads[i]));
    }
    WaitProcessingEvents(50);
    if (event.isEmpty()) {
      QVERIFY2(log.Items.isEmpty(), qPrintable(log.Items.value(0).Name));
      continue;
    }
    QCOMPARE(log.Items.size(), 1);
    const kit::TEvent &e = log.Items[0];
    QCOMPARE(e.Name, event);
    if (event == QLatin1String("OnReadHoldingRegisters")) {
      QCOMPARE(e.Count, code);
      QCOMPARE(e.Words, (QList<quint16>{0x2B, 0x32}));
    } else if (event == QLatin1String("OnResponseError")) {
      QCOMPARE(int(e.Code2), code);
      QCOMPARE(e.Record.size(), 264);
    } else if (event == QLatin1String("OnResponseMismatch")) {
      QCOMPARE(int(e.Code1), 3);
      QCOMPARE(int(e.Code2), code);
    }
  }
}

void TestModbusRtu::lateReplyOfThePreviousRowIsDropped_data() {
  QTest::addColumn<QString>("second"); // the request after the one whose time ran out
  QTest::addColumn<QByteArray>("late");
  QTest::addColumn<QByteArray>("reply");
  // The earlier read asked for 3 registers, the earlier write went to register 10.
  QTest::newRow("a read of another length")
      << "rh" << Rtu("01 03 06 00 01 00 02 00 03") << Rtu("01 03 04 00 2B 00 32");
  QTest::newRow("a write to another register")
      << "w6" << Rtu("01 06 00 0A 00 01") << Rtu("01 06 00 0B 12 34");
}

// RTU replies carry no transaction number: one that comes after its request timed out and fits
// the request under way by function but not by byte count or echo is dropped and counted.
void TestModbusRtu::lateReplyOfThePreviousRowIsDropped() {
  QFETCH(QString, second);
  QFETCH(QByteArray, late);
  QFETCH(QByteArray, reply);
  for (const bool viaTcp : {false, true}) {
    TRawEnd end;
    QVERIFY(end.Open(viaTcp));
    kit::TEventLog log(end.Client());
    const bool read = second == QLatin1String("rh");
    QVERIFY(read ? end.Client().ReadHoldingRegisters(4, 3) : end.Client().WriteRegister(10, 1));
    QVERIFY(!end.Take(8).isEmpty());
    // No answer in time: the port moves on to the next row.
    QVERIFY(read ? end.Client().ReadHoldingRegisters(4, 2) : end.Client().WriteRegister(11, 0x1234));
    QVERIFY(!end.Take(8).isEmpty());
    QVERIFY(end.Send(late));
    WaitProcessingEvents(20);
    QVERIFY(log.Items.isEmpty());
    QCOMPARE(end.Client().DroppedReplies(), 1);
    QVERIFY(end.Send(reply));
    QVERIFY(log.WaitFor(1));
    WaitProcessingEvents(20);
    QCOMPARE(log.Items.size(), 1);
    QCOMPARE(log.Items[0].Name,
             read ? QStringLiteral("OnReadHoldingRegisters") : QStringLiteral("OnWriteResult"));
  }
}

void TestModbusRtu::lateReplyWaitsForAQuietLine_data() {
  QTest::addColumn<QString>("peer");
  QTest::addColumn<int>("type");
  QTest::newRow("on a line") << "libmodbus serial" << 1;
  QTest::newRow("behind a TCP bridge") << "libmodbus tcp" << 2;
}

// The slave answers 150 ms after a request whose time-out is 100 ms. Its late reply has the
// function and byte count of the next row's, and nothing else ties an RTU reply to its request:
// the next row's request waits until the line is quiet, so that row gets its own register, and
// the scan after it reads both rows again.
void TestModbusRtu::lateReplyWaitsForAQuietLine() {
  QFETCH(QString, peer);
  QFETCH(int, type);
  TRtuPeer server;
  QVERIFY2(server.Start(peer, QStringLiteral("7")), "the peer did not start");
  TRtuRig rig;
  const int id =
      rig.Add(QStringLiteral("RTU7"), type, type == 1 ? server.Device : QString::number(server.Port), 7);
  rig.dm.Connection.Exec(QStringLiteral("UPDATE Plc SET TimeOut = 100 WHERE ID = ?"), {id});
  rig.AddVar(id, 3, 100, 2);
  rig.AddVar(id, 3, 1000, 2);
  rig.Build();
  const auto text = [](int address) {
    const quint16 word = peer::HoldingAt(address);
    return RegisterResultText(std::span<const quint16>(&word, 1));
  };
  QVERIFY(rig.Scan());
  QCOMPARE(rig.RowText(0), text(100));
  QCOMPARE(rig.RowText(1), text(1000));

  QVERIFY(server.server.Control("late 150"));
  QVERIFY(rig.Scan());
  QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
  QCOMPARE(rig.RowText(1), text(1000));
  QCOMPARE(rig.Plc().PlcRegisters[1000], peer::HoldingAt(1000));
  QCOMPARE(rig.Client().DroppedReplies(), 1);
  QCOMPARE(rig.Port().DroppedReplies(), 0);

  QVERIFY(rig.Scan());
  QCOMPARE(rig.RowText(0), text(100));
  QCOMPARE(rig.RowText(1), text(1000));
  QCOMPARE(rig.Plc().PlcRegisters[100], peer::HoldingAt(100));
  QVERIFY2(rig.host.Panels[0].endsWith(QStringLiteral(" ms")), qPrintable(rig.host.Panels[0]));
}

// A line that never falls quiet (another master, a device that repeats itself) holds the next
// request a few reply times at most; what came meanwhile is dropped, and the next reply is taken.
void TestModbusRtu::quietWaitEndsOnABabblingLine() {
  TRawEnd end;
  QVERIFY(end.Open(false));
  kit::TEventLog log(end.Client());
  TraModBusRTUFramedClient &client = end.Client();
  QVERIFY(client.ReadHoldingRegisters(4, 2));
  QVERIFY(!end.Take(8).isEmpty());
  WaitProcessingEvents(30);
  QVERIFY(client.GiveUpRequest());
  QVERIFY(client.AwaitingQuietLine());
  QSignalSpy quiet(&client, &TraPlcClient::LineQuiet);
  const QByteArray reply = Rtu("01 03 04 00 2B 00 32");
  QElapsedTimer clock;
  clock.start();
  while (quiet.isEmpty() && clock.elapsed() < kit::WaitMs) {
    end.line.Send(reply);
    WaitProcessingEvents(10);
  }
  QCOMPARE(quiet.size(), 1);
  QVERIFY(!client.AwaitingQuietLine());
  WaitProcessingEvents(20);
  QVERIFY(log.Items.isEmpty());
  QVERIFY(client.DroppedReplies() >= 1);

  end.line.Received.clear();
  QVERIFY(client.ReadHoldingRegisters(4, 2));
  QVERIFY(!end.Take(8).isEmpty());
  QVERIFY(end.Send(reply));
  QVERIFY(log.WaitFor(1));
  QCOMPARE(log.Items[0].Words, (QList<quint16>{0x2B, 0x32}));
}

// A write the PLC on a serial line refuses 21 times is given up; the texts carry no frame.
void TestModbusRtu::refusedWritesAreGivenUp() {
  kit::TPtyPair pty;
  QVERIFY(pty.Start());
  kit::TRawLine line;
  QVERIFY(line.Open(pty.Second));
  TRtuRig rig;
  const int id = rig.Add(QStringLiteral("RTU1"), 1, pty.First, 1);
  rig.AddVar(id, 3, 0, 2);
  rig.Build();
  TPortForm &port = rig.Port();
  QVERIFY(port.WriteRegister(id, 3, 10, 1));
  for (int refusal = 1; refusal <= 21; ++refusal) {
    const int before = rig.done.Count;
    port.StartScan();
    QVERIFY(line.WaitForBytes(11));
    QCOMPARE(line.Received.toHex(' '), Rtu("01 10 00 0A 00 01 02 00 01").toHex(' '));
    line.Received.clear();
    line.Send(Rtu("01 90 02"));
    // The read of register 0 follows.
    QVERIFY(line.WaitForBytes(8));
    QCOMPARE(line.Received.toHex(' '), Rtu("01 03 00 00 00 01").toHex(' '));
    line.Received.clear();
    line.Send(Rtu("01 03 02 00 03"));
    QVERIFY(WaitUntil([&] { return rig.done.Count > before; }, kit::WaitMs));
    port.PlcT.First();
    QCOMPARE(port.PlcT.FieldByName("Operation").AsString(),
             refusal < 21 ? QStringLiteral("write") : QStringLiteral("write-ok"));
    QCOMPARE(ResultText(port.PlcT), QStringLiteral("Válasz hiba: Illegal register"));
  }
  // Given up: the next scan only reads; a reply damaged on the line says so.
  const int before = rig.done.Count;
  port.StartScan();
  QVERIFY(line.WaitForBytes(8));
  QCOMPARE(line.Received.toHex(' '), Rtu("01 03 00 00 00 01").toHex(' '));
  QByteArray damaged = Rtu("01 03 02 00 03");
  damaged[4] = char(0x13);
  line.Send(damaged);
  QVERIFY(WaitUntil([&] { return rig.done.Count > before; }, kit::WaitMs));
  QCOMPARE(rig.RowText(0), QStringLiteral("Válasz hiba: CRC hiba"));
}

// A serial device that is not there yet: the port has no connection, and opens the line at the
// first scan after it appeared and the pause between attempts has passed.
void TestModbusRtu::missingDeviceOpensWhenItAppears() {
  QTemporaryDir dir;
  const QString device = dir.filePath(QStringLiteral("line"));
  TRtuRig rig;
  const int id = rig.Add(QStringLiteral("RTU1"), 1, device, 1);
  rig.AddVar(id, 3, 100, 2);
  rig.Build();
  TPortForm &port = rig.Port();
  QDateTime now = QDateTime::currentDateTime();
  port.SetClock([&] { return now; });
  port.StartScan();
  QCOMPARE(port.State(), plc_NoConnection);
  QVERIFY(!port.Connected());
  QCOMPARE(rig.host.Errors.size(), 1);
  QVERIFY2(rig.host.Errors[0].startsWith(QStringLiteral("Hiba PortForm Connect: RTU1")),
           qPrintable(rig.host.Errors[0]));
  QVERIFY(rig.RowText(0).startsWith(QStringLiteral("nincs kapcsolat!")));

  kit::TPtyPair pty;
  QVERIFY(pty.Start(device));
  kit::TPeerProcess server;
  QVERIFY(server.Start(QStringLiteral(TARVINDO_LIBMODBUS_RTU_PEER), {pty.Second, QStringLiteral("1")}));
  port.StartScan();
  QCOMPARE(port.State(), plc_NoConnection); // within the pause
  now = now.addMSecs(port.ReconnectIntervalMs);
  QVERIFY(rig.Scan());
  QVERIFY(port.Connected());
  QCOMPARE(port.Panel1, QStringLiteral("Connected"));
  QCOMPARE(rig.Plc().PlcRegisters[100], peer::HoldingAt(100));
  QCOMPARE(rig.host.Errors.size(), 1);
}

QTEST_GUILESS_MAIN(TestModbusRtu)
#include "tst_modbusrtu.moc"
