// The PCOM clients, serial and TCP: replies judged against the request line, split and late
// replies, replies with and without the PCOM/TCP prefix, and reads and writes against the PCOM
// test server on a pseudo-terminal and on TCP, whose frames tshark checks.
#include "PeerPatterns.h"
#include "PlcTestKit.h"
#include "ProgramDir.h"
#include "raModbusTypes.h"
#include "raPComTCP.h"
#include "raPcom.h"
#include "raPcomConsts.h"

#include <QtTest>

#include <functional>

using namespace tarvindo;
using namespace kit;

using TOperation = std::function<bool(TraPlcClient &)>;
Q_DECLARE_METATYPE(TOperation)

namespace {

// A reply line to a request: "/A", the text, its checksum and CR.
QByteArray Reply(const QByteArray &text) {
  return "/A" + text + PcomChecksum("A" + text) + '\r';
}

// The PCOM/TCP prefix of transaction 'tid' in front of 'line'.
QByteArray Prefixed(quint16 tid, const QByteArray &line, quint8 reserved = 0) {
  QByteArray frame;
  frame.append(static_cast<char>(tid & 0xFF)).append(static_cast<char>(tid >> 8));
  frame.append(static_cast<char>(0x65)).append(static_cast<char>(reserved));
  frame.append(static_cast<char>(line.size() & 0xFF)).append(static_cast<char>(line.size() >> 8));
  return frame + line;
}

QList<quint16> Words(std::initializer_list<quint16> words) {
  return QList<quint16>(words);
}

// A serial client on one end of a pseudo-terminal pair, the raw far end on the other.
struct TSerialRig {
  TPtyPair Pty;
  TRawLine Far;
  TraPCom Client;

  bool Start() {
    if (!Pty.Start() || !Far.Open(Pty.Second))
      return false;
    Client.SerialPort().setPortName(Pty.First);
    return true;
  }
};

} // namespace

class TestPcom : public QObject {
  Q_OBJECT

  QTemporaryDir programDir_;
  QTemporaryDir logDir_;
  TControlledPeer tcpPeer_;

  static bool ConnectTo(TraPComTCP &client, quint16 port) {
    client.Addr = QStringLiteral("127.0.0.1");
    client.Port = QString::number(port);
    client.Connect();
    return WaitUntil([&] { return client.Connected(); }, WaitMs);
  }

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void serialReply_data();
  void serialReply();
  void serialReplyInPieces();
  void serialLateAndRepeatedReplies();
  void tcpReply_data();
  void tcpReply();
  void tcpReplyInPieces_data();
  void tcpReplyInPieces();
  void tcpLateAndForeignReplies();
  void tcpHostileReplyFailsOnlyItsRequest_data();
  void tcpHostileReplyFailsOnlyItsRequest();
  void readResponseDecodesTheLastReplyAgain();
  void tcpRefusesWithoutConnection();

  void peerOnSerialLine();
  void peerOnTcp();
  void framesDissectedByTshark();
};

void TestPcom::initTestCase() {
  QVERIFY(programDir_.isValid() && logDir_.isValid());
  SetProgramDir(programDir_.path());
  QVERIFY(QDir(programDir_.path()).mkpath(QStringLiteral("LOG")));
  QVERIFY2(tcpPeer_.Start(PeerScript(QStringLiteral("pcom_peer.py")),
                          {QStringLiteral("--tcp"), QStringLiteral("--log"),
                           logDir_.filePath(QStringLiteral("tcp.log"))}),
           "PCOM test server did not start");
}

void TestPcom::cleanupTestCase() {
  tcpPeer_.Stop();
  SetProgramDir(QString());
}

// Rows shared by the serial and the TCP reply tables: the reply line to the operation and what
// the client makes of it.
static void ReplyRows() {
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<QByteArray>("reply");
  QTest::addColumn<QString>("event");
  QTest::addColumn<int>("count");
  QTest::addColumn<QList<quint16>>("words");
  QTest::addColumn<int>("errorCode");
  const TOperation words2 = [](auto &c) { return c.ReadHoldingRegisters(16, 2); };
  const TOperation bits1 = [](auto &c) { return c.ReadCoils(0, 1); };
  QTest::newRow("words") << words2 << Reply("00RW00640001") << "OnReadHoldingRegisters" << 2
                         << Words({100, 1}) << 0;
  QTest::newRow("system integers") << TOperation([](auto &c) { return c.ReadInputRegisters(0, 1); })
                                   << Reply("00GF8001") << "OnReadInputRegisters" << 1 << Words({0x8001})
                                   << 0;
  QTest::newRow("bits") << bits1 << Reply("00RB1011000000000001") << "OnReadCoils" << 16 << Words({0x800D})
                        << 0;
  QTest::newRow("system bits") << TOperation([](auto &c) { return c.ReadInputBits(0, 1); })
                               << Reply("00GS0100000000000000") << "OnReadInputBits" << 16 << Words({0x0002})
                               << 0;
  QTest::newRow("write coil") << TOperation([](auto &c) { return c.WriteCoil(5, true); }) << Reply("00SB")
                              << "OnWriteResult" << 0 << Words({}) << 0;
  QTest::newRow("write registers") << TOperation([](auto &c) {
    return c.WriteRegisters(5, {1, 2});
  }) << Reply("00SW") << "OnWriteResult"
                                   << 0 << Words({}) << 0;
  QTest::newRow("reply from unit 01")
      << words2 << Reply("01RW00640001") << "OnResponseError" << 0 << Words({}) << int(pcmBadReply);
  QTest::newRow("reply to another command")
      << words2 << Reply("00GF00640001") << "OnResponseError" << 0 << Words({}) << int(pcmBadReply);
  QByteArray wrongSum = Reply("00RW00640001");
  wrongSum[wrongSum.size() - 2] = wrongSum[wrongSum.size() - 2] == '0' ? '1' : '0';
  QTest::newRow("wrong checksum") << words2 << wrongSum << "OnResponseError" << 0 << Words({})
                                  << int(pcmBadReply);
  QByteArray lowerSum = "/A00RW00640001" + PcomChecksum("A00RW00640001").toLower() + '\r';
  if (lowerSum != Reply("00RW00640001"))
    QTest::newRow("checksum in lower case")
        << words2 << lowerSum << "OnResponseError" << 0 << Words({}) << int(pcmBadReply);
  QByteArray noCr = Reply("00RW00640001");
  noCr.back() = '\n';
  QTest::newRow("no CR at the end") << words2 << noCr << "OnResponseError" << 0 << Words({})
                                    << int(pcmBadReply);
  QTest::newRow("words not hexadecimal")
      << words2 << Reply("00RW0064000G") << "OnResponseError" << 0 << Words({}) << int(pcmBadReply);
}

void TestPcom::serialReply_data() {
  ReplyRows();
  const TOperation words2 = [](auto &c) { return c.ReadHoldingRegisters(16, 2); };
  QTest::newRow("noise before the reply") << words2 << QByteArray("\x00\xFFxyz", 5) + Reply("00RW00640001")
                                          << "OnReadHoldingRegisters" << 2 << Words({100, 1}) << 0;
}

void TestPcom::serialReply() {
  QFETCH(TOperation, op);
  QFETCH(QByteArray, reply);
  QFETCH(QString, event);
  QFETCH(int, count);
  QFETCH(QList<quint16>, words);
  QFETCH(int, errorCode);
  TSerialRig rig;
  QVERIFY(rig.Start());
  TraPCom &client = rig.Client;
  TRawLine &far = rig.Far;
  client.SlaveAddress = 0x103;
  TPlcEventLog log(client, pcmBlockWords);
  QVERIFY(op(client));
  QVERIFY(client.Connected()); // the request opened the port
  QVERIFY(far.WaitForBytes(static_cast<int>(client.SendBuffer().size())));
  far.Send(reply);
  const TPlcEvent e = log.Single();
  QCOMPARE(e.Name, event);
  QCOMPARE(e.Count, count);
  QCOMPARE(e.Words, words);
  QCOMPARE(e.Code2, errorCode);
  if (errorCode != 0) {
    QCOMPARE(e.Code1, int(client.FunctionCode()));
    QCOMPARE(e.Record.size(), 264);
    QCOMPARE(quint8(e.Record[0]), quint8(0x03));
    QCOMPARE(quint8(e.Record[1]), client.FunctionCode());
    QCOMPARE(quint8(e.Record[2]), quint8(reply.size()));
    QCOMPARE(e.Record.mid(3, reply.size()), reply);
  }
}

// A reply is cut at WaitLength characters however the line delivers it; nothing is judged
// before.
void TestPcom::serialReplyInPieces() {
  TSerialRig rig;
  QVERIFY(rig.Start());
  TraPCom &client = rig.Client;
  TRawLine &far = rig.Far;
  TPlcEventLog log(client, pcmBlockWords);
  client.Connect();
  QVERIFY(client.ReadHoldingRegisters(16, 2));
  QVERIFY(far.WaitForBytes(14));
  const QByteArray reply = Reply("00RW00640001");
  QSignalSpy reads(&client.SerialPort(), &QSerialPort::readyRead);
  for (int at = 0; at < reply.size(); ++at) {
    if (at > 0)
      QCOMPARE(log.Items.size(), 0);
    const int before = static_cast<int>(reads.size());
    far.Send(reply.mid(at, 1));
    QVERIFY(WaitUntil([&] { return reads.size() > before; }, WaitMs));
  }
  QCOMPARE(log.Single().Words, Words({100, 1}));
}

// A serial line carries no transaction number: what arrives once the request is answered, or
// before a new one is sent, answers nothing.
void TestPcom::serialLateAndRepeatedReplies() {
  TSerialRig rig;
  QVERIFY(rig.Start());
  TraPCom &client = rig.Client;
  TRawLine &far = rig.Far;
  TPlcEventLog log(client, pcmBlockWords);
  client.Connect();
  QVERIFY(client.ReadHoldingRegisters(16, 1));
  QVERIFY(far.WaitForBytes(14));
  far.Send(Reply("00RW0064") + Reply("00RW0065"));
  QCOMPARE(log.Single().Words, Words({100}));
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 1; }, WaitMs));
  // The rest of an earlier reply, received after the next request went out, is noise.
  far.Send(Reply("00RW0066").left(5));
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 2; }, WaitMs));
  log.Items.clear();
  QVERIFY(client.ReadHoldingRegisters(16, 1));
  far.Send(Reply("00RW0066").mid(5) + Reply("00RW0067"));
  QCOMPARE(log.Single().Words, Words({0x67}));
}

void TestPcom::tcpReply_data() {
  ReplyRows();
}

// Every reply row, with the prefix and without it.
void TestPcom::tcpReply() {
  QFETCH(TOperation, op);
  QFETCH(QByteArray, reply);
  QFETCH(QString, event);
  QFETCH(int, count);
  QFETCH(QList<quint16>, words);
  QFETCH(int, errorCode);
  for (const bool prefixed : {true, false}) {
    TRawServer server;
    TraPComTCP client;
    client.UnitID = 7;
    TPlcEventLog log(client, pcmBlockWords);
    QVERIFY(ConnectTo(client, server.Port()));
    QVERIFY(op(client));
    QVERIFY(server.WaitForBytes(static_cast<int>(client.SendBuffer().size())));
    const QByteArray sent = prefixed ? Prefixed(1, reply) : reply;
    server.Send(sent);
    const TPlcEvent e = log.Single();
    QCOMPARE(e.Name, event);
    QCOMPARE(e.Count, count);
    QCOMPARE(e.Words, words);
    QCOMPARE(e.Code2, errorCode);
    if (errorCode != 0) {
      const TModBusTCPResponseBuffer record = ToTCPResponseBuffer(e.Record);
      QCOMPARE(e.Record.size(), 269);
      QCOMPARE(record.Header.UnitID, quint8(7));
      QCOMPARE(qFromBigEndian(record.Header.RecLength), quint16(sent.size()));
      QCOMPARE(e.Record.mid(8, sent.size()), sent);
    }
    QCOMPARE(client.DroppedReplies(), 0);
  }
}

void TestPcom::tcpReplyInPieces_data() {
  QTest::addColumn<bool>("prefixed");
  QTest::addColumn<QList<int>>("pieces");
  QTest::newRow("prefixed, byte by byte") << true << QList<int>(23, 1);
  QTest::newRow("prefixed, inside the prefix") << true << QList<int>{2, 21};
  QTest::newRow("prefixed, prefix then line") << true << QList<int>{6, 17};
  QTest::newRow("prefixed, inside the line") << true << QList<int>{12, 11};
  QTest::newRow("bare, byte by byte") << false << QList<int>(17, 1);
  QTest::newRow("bare, a short text first") << false << QList<int>{4, 13};
}

// A short text is no longer an error at once: the reply is gathered by the prefix's length, or
// to WaitLength characters.
void TestPcom::tcpReplyInPieces() {
  QFETCH(bool, prefixed);
  QFETCH(QList<int>, pieces);
  TRawServer server;
  TraPComTCP client;
  TPlcEventLog log(client, pcmBlockWords);
  QVERIFY(ConnectTo(client, server.Port()));
  QVERIFY(client.ReadHoldingRegisters(16, 2));
  QVERIFY(server.WaitForBytes(20));
  const QByteArray reply = prefixed ? Prefixed(1, Reply("00RW00640001")) : Reply("00RW00640001");
  QVERIFY(SendInPieces(server, client.Socket(), reply, pieces, log));
  QCOMPARE(log.Single().Words, Words({100, 1}));
}

// A prefixed reply to an earlier transaction is dropped; a transaction this client never sent
// fails the request.
void TestPcom::tcpLateAndForeignReplies() {
  TRawServer server;
  TraPComTCP client;
  TPlcEventLog log(client, pcmBlockWords);
  QVERIFY(ConnectTo(client, server.Port()));
  QVERIFY(client.ReadHoldingRegisters(16, 1)); // 1, given up
  QVERIFY(client.ReadHoldingRegisters(16, 1)); // 2
  QVERIFY(server.WaitForBytes(40));
  server.Send(Prefixed(1, Reply("00RW0001")) + Prefixed(2, Reply("00RW0002")) +
              Prefixed(2, Reply("00RW0002")));
  QCOMPARE(log.Single().Words, Words({2}));
  QCOMPARE(client.DroppedReplies(), 2);

  log.Items.clear();
  QVERIFY(client.ReadHoldingRegisters(16, 1)); // 3
  QVERIFY(server.WaitForBytes(60));
  server.Send(Prefixed(0x4003, Reply("00RW0003")));
  const TPlcEvent e = log.Single();
  QCOMPARE(e.Name, QStringLiteral("OnResponseError"));
  QCOMPARE(e.Code2, int(pcmBadReply));
}

void TestPcom::tcpHostileReplyFailsOnlyItsRequest_data() {
  QTest::addColumn<QByteArray>("answer"); // to the first request, transaction 1
  QTest::addColumn<bool>("failsAtOnce");  // else the request is left to the port's time-out
  const QByteArray reply = Prefixed(1, Reply("00RW0001"));
  QByteArray claim = reply;
  claim[4] = char(0xFF);
  claim[5] = char(0xFF);
  QTest::newRow("a reply cut short") << reply.left(10) << false;
  QTest::newRow("a header claiming 65,535 bytes") << claim << true;
  QTest::newRow("neither prefix nor line") << QByteArray("xyz\r") + reply << true;
}

// A cut or overlong reply fails its own request at most: the rest of the stream goes with its
// connection, and each of the next 41 requests gets its word on the new one.
void TestPcom::tcpHostileReplyFailsOnlyItsRequest() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, failsAtOnce);
  TRawServer server;
  TraPComTCP client;
  TPlcEventLog log(client, pcmBlockWords);
  QVERIFY(ConnectTo(client, server.Port()));
  QVERIFY(client.ReadHoldingRegisters(16, 1));
  QVERIFY(server.WaitForBytes(static_cast<int>(client.SendBuffer().size())));
  server.Send(answer);
  if (failsAtOnce) {
    const TPlcEvent e = log.Single();
    QCOMPARE(e.Name, QStringLiteral("OnResponseError"));
    QCOMPARE(e.Code2, int(pcmBadReply));
  } else {
    QSignalSpy reads(&client.Socket(), &QTcpSocket::readyRead);
    QVERIFY(WaitUntil([&] { return !reads.isEmpty(); }, WaitMs));
    WaitProcessingEvents(20);
    QCOMPARE(log.Items.size(), 0);
  }
  for (int i = 1; i <= 41; ++i) {
    log.Items.clear();
    server.Received.clear();
    QVERIFY(client.ReadHoldingRegisters(16, 1));
    QVERIFY(server.WaitForBytes(static_cast<int>(client.SendBuffer().size())));
    const QByteArray word = QByteArray::number(i, 16).toUpper().rightJustified(4, '0');
    server.Send(Prefixed(client.LastTransactionID(), Reply("00RW" + word)));
    QCOMPARE(log.Single().Words, Words({quint16(i)}));
  }
  QCOMPARE(server.Connections, 2);
}

void TestPcom::readResponseDecodesTheLastReplyAgain() {
  TRawServer server;
  TraPComTCP client;
  TPlcEventLog log(client, pcmBlockWords);
  QVERIFY(ConnectTo(client, server.Port()));
  quint16 none[2] = {};
  QVERIFY(!client.ReadResponse(none)); // nothing received yet
  QVERIFY(client.ReadHoldingRegisters(16, 3));
  QVERIFY(server.WaitForBytes(20));
  server.Send(Prefixed(1, Reply("00RW000100020003")));
  QVERIFY(log.WaitFor(1));
  quint16 two[3] = {0, 0, 0xEEEE};
  QVERIFY(client.ReadResponse(std::span(two, 2))); // never written past the caller's words
  QCOMPARE(two[0], quint16(1));
  QCOMPARE(two[1], quint16(2));
  QCOMPARE(two[2], quint16(0xEEEE));
  QCOMPARE(log.Items.size(), 1); // no second data event
  QVERIFY(client.WriteRegister(0, 1));
  QVERIFY(server.WaitForBytes(20 + 22));
  server.Send(Prefixed(2, Reply("00SW")));
  QVERIFY(log.WaitFor(2));
  QVERIFY(!client.ReadResponse(two)); // a write has nothing to decode
}

void TestPcom::tcpRefusesWithoutConnection() {
  const TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  TraPComTCP client;
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(closed.Port);
  TPlcEventLog log(client, pcmBlockWords);
  // The request waits, without blocking, for the connect it started; the refusal takes it along.
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(WaitUntil([&] { return client.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
  WaitProcessingEvents(20);
  QVERIFY(log.Items.isEmpty());
  client.AutoConnect = false;
  QVERIFY(!client.WriteRegister(0, 1));
  QCOMPARE(client.LastTransactionID(), quint16(0));
}

// Reads and writes of every kind against the PCOM test server on a serial line, with its
// faults on request.
void TestPcom::peerOnSerialLine() {
  TPtyPair pty;
  QVERIFY(pty.Start());
  TControlledPeer serialPeer;
  QVERIFY(serialPeer.Start(PeerScript(QStringLiteral("pcom_peer.py")),
                           {QStringLiteral("--serial"), pty.Second, QStringLiteral("--log"),
                            logDir_.filePath(QStringLiteral("serial.log"))}));
  TraPCom client;
  TPlcEventLog log(client, pcmBlockWords);
  client.SerialPort().setPortName(pty.First);
  client.Connect();
  QVERIFY(client.Connected());
  const auto ask = [&](const TOperation &op) -> TPlcEvent {
    log.Items.clear();
    return op(client) ? log.Single() : TPlcEvent{};
  };
  TPlcEvent e = ask([](auto &c) { return c.ReadHoldingRegisters(10, 5); });
  QCOMPARE(e.Words, Words({peer::HoldingAt(10), peer::HoldingAt(11), peer::HoldingAt(12), peer::HoldingAt(13),
                           peer::HoldingAt(14)}));
  e = ask([](auto &c) { return c.ReadInputRegisters(100, 2); });
  QCOMPARE(e.Words, Words({peer::InputRegisterAt(100), peer::InputRegisterAt(101)}));
  e = ask([](auto &c) { return c.ReadCoils(1, 2); });
  QCOMPARE(e.Count, 32);
  for (int i = 0; i < 32; ++i)
    QCOMPARE(bool(e.Words[i / 16] & (1 << (i % 16))), peer::CoilAt(16 + i));
  e = ask([](auto &c) { return c.ReadInputBits(3, 1); });
  for (int i = 0; i < 16; ++i)
    QCOMPARE(bool(e.Words[0] & (1 << i)), peer::InputBitAt(48 + i));

  QCOMPARE(ask([](auto &c) { return c.WriteRegister(500, 0xBEEF); }).Name, QStringLiteral("OnWriteResult"));
  QCOMPARE(ask([](auto &c) { return c.WriteRegisters(501, {1, 2}); }).Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(499, 4); });
  QCOMPARE(e.Words, Words({peer::HoldingAt(499), 0xBEEF, 1, 2}));
  QVERIFY(!peer::CoilAt(4000) && peer::CoilAt(4002));
  QCOMPARE(ask([](auto &c) { return c.WriteCoil(4000, true); }).Name, QStringLiteral("OnWriteResult"));
  QCOMPARE(ask([](auto &c) {
             return c.WriteCoils(4001, 0, {true, false});
           }).Name,
           QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadCoils(250, 1); });
  QCOMPARE(e.Words[0] & 0x7, 0x3);

  QVERIFY(serialPeer.Control("noise \x01junk"));
  QCOMPARE(ask([](auto &c) { return c.ReadHoldingRegisters(0, 1); }).Words, Words({peer::HoldingAt(0)}));
  QVERIFY(serialPeer.Control("unit 01"));
  QCOMPARE(ask([](auto &c) { return c.ReadHoldingRegisters(0, 1); }).Code2, int(pcmBadReply));
  QVERIFY(serialPeer.Control("badsum"));
  QCOMPARE(ask([](auto &c) { return c.ReadHoldingRegisters(0, 1); }).Code2, int(pcmBadReply));
  QCOMPARE(ask([](auto &c) { return c.ReadHoldingRegisters(0, 1); }).Words, Words({peer::HoldingAt(0)}));
}

// The PCOM/TCP server with and without the prefix, in pieces and late.
void TestPcom::peerOnTcp() {
  TraPComTCP client;
  TPlcEventLog log(client, pcmBlockWords);
  QVERIFY(ConnectTo(client, tcpPeer_.Port));
  const auto ask = [&](const TOperation &op) -> TPlcEvent {
    log.Items.clear();
    return op(client) ? log.Single() : TPlcEvent{};
  };
  TPlcEvent e = ask([](auto &c) { return c.ReadHoldingRegisters(20, 3); });
  QCOMPARE(e.Words, Words({peer::HoldingAt(20), peer::HoldingAt(21), peer::HoldingAt(22)}));
  QCOMPARE(ask([](auto &c) { return c.WriteRegisters(700, {7, 8}); }).Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadCoils(0, 15); });
  QCOMPARE(e.Count, 240);
  QCOMPARE(bool(e.Words[14] & 0x8000), peer::CoilAt(239));

  QVERIFY(tcpPeer_.Control("prefix off"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(700, 2); });
  QCOMPARE(e.Words, Words({7, 8}));
  QCOMPARE(ask([](auto &c) { return c.WriteCoil(9, true); }).Name, QStringLiteral("OnWriteResult"));
  QVERIFY(tcpPeer_.Control("prefix on"));

  log.Items.clear();
  QVERIFY(tcpPeer_.Control("pieces 3,9"));
  QSignalSpy reads(&client.Socket(), &QTcpSocket::readyRead);
  QVERIFY(client.ReadInputRegisters(5, 2));
  for (int piece = 1; piece < 3; ++piece) {
    QVERIFY(WaitUntil([&] { return reads.size() == piece; }, WaitMs));
    QCOMPARE(log.Items.size(), 0);
    QVERIFY(tcpPeer_.Control("next"));
  }
  QCOMPARE(log.Single().Words, Words({peer::InputRegisterAt(5), peer::InputRegisterAt(6)}));

  log.Items.clear();
  const int dropped = client.DroppedReplies();
  QVERIFY(tcpPeer_.Control("hold"));
  QVERIFY(client.ReadHoldingRegisters(1, 1));
  QVERIFY(client.ReadHoldingRegisters(2, 1));
  QVERIFY(tcpPeer_.Control("release"));
  QCOMPARE(log.Single().Words, Words({peer::HoldingAt(2)}));
  QCOMPARE(client.DroppedReplies(), dropped + 1);
}

// The lines of the serial and the TCP sessions, requests and replies, behind a PCOM/TCP
// header, are PCOM as tshark's dissector reads them: only the reserved byte "0" of our requests
// draws its note.
void TestPcom::framesDissectedByTshark() {
  const QStringList options{QStringLiteral("-o"), QStringLiteral("pcomtcp.tcp.port:20256")};
  const QStringList fields{QStringLiteral("pcomascii.stx"), QStringLiteral("pcomascii.command_code")};
  for (const char *name : {"tcp.log", "serial.log"}) {
    const TDissection d = Dissect(logDir_.filePath(QLatin1String(name)), 20256, options, fields);
    QVERIFY(d.Ran);
    QStringList unexpected = d.Experts;
    unexpected.removeAll(QStringLiteral("Isn't 0"));
    QVERIFY2(unexpected.isEmpty(),
             qPrintable(QLatin1String(name) + QLatin1String(": ") + unexpected.join("; ")));
    int requests = 0, replies = 0;
    for (const QStringList &f : d.Fields) {
      QVERIFY2(!f.value(1).isEmpty(), "a line without a command the dissector knows");
      requests += f.value(0) == QLatin1String("/");
      replies += f.value(0) == QLatin1String("/A");
    }
    QVERIFY2(requests >= 8 && replies >= 8, name);
  }
}

QTEST_GUILESS_MAIN(TestPcom)
#include "tst_pcom.moc"
