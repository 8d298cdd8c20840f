// The FINS/TCP client: replies judged against the request, split and late replies, the end-code
// table, and reads and writes against the FINS/TCP test server, which omron-fins and tshark
// check in turn.
#include "PeerPatterns.h"
#include "PlcTestKit.h"
#include "ProgramDir.h"
#include "raFinsConsts.h"
#include "raFinsTCPClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

using namespace tarvindo;
using namespace kit;

using TFinsOperation = std::function<bool(TraFinsTCPClient &)>;
Q_DECLARE_METATYPE(TFinsOperation)

namespace {

// A FINS/TCP frame send carrying a response to the request with service identifier 'sid'.
QByteArray Response(quint8 sid, quint16 commandCode, quint16 endCode, const QByteArray &data = {},
                    quint8 icf = 0xC0) {
  QByteArray fins;
  for (quint8 b :
       {icf, quint8(0), quint8(2), quint8(0), quint8(2), quint8(0), quint8(0), quint8(1), quint8(0), sid})
    fins.append(static_cast<char>(b));
  fins.append(static_cast<char>(commandCode >> 8)).append(static_cast<char>(commandCode & 0xFF));
  fins.append(static_cast<char>(endCode >> 8)).append(static_cast<char>(endCode & 0xFF));
  fins.append(data);
  QByteArray frame("FINS");
  const quint32 length = 8 + static_cast<quint32>(fins.size());
  for (int i = 3; i >= 0; --i)
    frame.append(static_cast<char>(length >> (8 * i)));
  return frame + Hex("00 00 00 02 00 00 00 00") + fins;
}

// The good response to 'request' (a whole FINS/TCP frame send) as a PLC gives it: the request's
// header with source and destination swapped, its SID and command, end code 0 and 'data'.
QByteArray ReplyTo(const QByteArray &request, const QByteArray &data) {
  QByteArray reply = Response(0, 0, 0, data);
  for (int i = 0; i < 3; ++i) {
    reply[fnsTcpHeaderLength + 3 + i] = request[fnsTcpHeaderLength + 6 + i];
    reply[fnsTcpHeaderLength + 6 + i] = request[fnsTcpHeaderLength + 3 + i];
  }
  for (int at : {fnsSidOffset, fnsSidOffset + 1, fnsSidOffset + 2})
    reply[at] = request[at];
  return reply;
}

QList<quint16> Words(std::initializer_list<quint16> words) {
  return QList<quint16>(words);
}

QList<quint16> DmWords(int from, int count) {
  QList<quint16> words;
  for (int i = 0; i < count; ++i)
    words.append(peer::DmAt(from + i));
  return words;
}

} // namespace

class TestFins : public QObject {
  Q_OBJECT

  QTemporaryDir programDir_;
  QTemporaryDir logDir_;
  TControlledPeer peer_;      // answers wrongly on request
  TControlledPeer cleanPeer_; // logs its frames for tshark; never steered into a fault

  // A client connected to 'server'.
  static bool ConnectTo(TraFinsTCPClient &client, quint16 port) {
    client.Addr = QStringLiteral("127.0.0.1");
    client.Port = QString::number(port);
    client.Connect();
    return WaitUntil([&] { return client.Connected(); }, WaitMs);
  }

  // Sends 'op' and waits until 'server' holds its whole frame; returns the frame.
  static QByteArray Request(TraFinsTCPClient &client, TRawServer &server, const TFinsOperation &op) {
    server.Received.clear();
    if (!op(client) || !server.WaitForBytes(8))
      return {};
    const int length = static_cast<quint8>(server.Received[6]) << 8 | static_cast<quint8>(server.Received[7]);
    server.WaitForBytes(8 + length);
    return server.Take(8 + length);
  }

  static bool ReadOneWord(TraFinsTCPClient &client) { return client.ReadHoldingRegisters(0, 1); }

  // Sends 'op' and returns its frame. When the client has opened a connection again since
  // 'connections' were counted, the node request comes first on it: the server answers it with
  // client node 0x23 and server node 0x05, which the frame then carries.
  static QByteArray RequestOnNewConnection(TraFinsTCPClient &client, TRawServer &server, int &connections,
                                           const TFinsOperation &op) {
    QByteArray frame = Request(client, server, op);
    if (server.Connections == connections)
      return frame;
    connections = server.Connections;
    if (frame != Hex("46 49 4E 53 00 00 00 0C 00 00 00 00 00 00 00 00 00 00 00 00"))
      return {};
    server.Send(Hex("46 49 4E 53 00 00 00 10 00 00 00 01 00 00 00 00 00 00 00 23 00 00 00 05"));
    if (!server.WaitForBytes(34))
      return {};
    frame = server.Take(34);
    return frame[fnsTcpHeaderLength + 4] == 0x05 && frame[fnsTcpHeaderLength + 7] == 0x23 ? frame
                                                                                          : QByteArray();
  }

  // The client connected to the test server with the nodes exchanged and set as the port sets
  // them.
  static bool ConnectToPeer(TControlledPeer &peer, TraFinsTCPClient &client, TPlcEventLog &log) {
    if (!ConnectTo(client, peer.Port) || !client.SendNode() || !log.WaitFor(1))
      return false;
    const TPlcEvent node = log.Items.takeFirst();
    client.DA1 = static_cast<quint8>(node.Code1);
    client.SA1 = static_cast<quint8>(node.Code2);
    return node.Name == QLatin1String("OnGetNode");
  }

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void endCodeTable();

  void reply_data();
  void reply();
  void replyInPieces_data();
  void replyInPieces();
  void lateAndForeignReplies();
  void unframeableStreamFailsTheRequestOnce();
  void hostileReplyFailsOnlyItsRequest_data();
  void hostileReplyFailsOnlyItsRequest();
  void autoConnectKeepsTheConnectionForTheReply();
  void autoConnectFailsWhenNobodyListens();

  void peerNodeExchangeReadsAndWrites();
  void peerEndCodesSplitAndLateReplies();
  void peerCutReplyLeavesTheNextRequestWhole();
  void peerCheckedByOmronFins();
  void framesDissectedByTshark();
};

void TestFins::initTestCase() {
  QVERIFY(programDir_.isValid() && logDir_.isValid());
  SetProgramDir(programDir_.path()); // the error channel's log goes there
  QVERIFY(QDir(programDir_.path()).mkpath(QStringLiteral("LOG")));
  QVERIFY2(peer_.Start(PeerScript(QStringLiteral("fins_tcp_peer.py")), {}),
           "FINS/TCP test server did not start");
  QVERIFY2(cleanPeer_.Start(PeerScript(QStringLiteral("fins_tcp_peer.py")),
                            {QStringLiteral("--log"), logDir_.filePath(QStringLiteral("fins.log"))}),
           "FINS/TCP test server did not start");
}

void TestFins::cleanupTestCase() {
  peer_.Stop();
  cleanPeer_.Stop();
  SetProgramDir(QString());
}

// All 85 end codes of the FINS standard in table order, each text led by its main code's
// category.
void TestFins::endCodeTable() {
  const QList<quint16> codes{
      0x0000, 0x0001, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0201, 0x0202, 0x0203, 0x0204, 0x0205,
      0x0301, 0x0302, 0x0303, 0x0304, 0x0401, 0x0402, 0x0501, 0x0502, 0x0503, 0x0504, 0x1001, 0x1002, 0x1003,
      0x1004, 0x1005, 0x1101, 0x1102, 0x1103, 0x1104, 0x1106, 0x1109, 0x110A, 0x110B, 0x110C, 0x2002, 0x2003,
      0x2004, 0x2005, 0x2006, 0x2007, 0x2101, 0x2102, 0x2103, 0x2105, 0x2106, 0x2107, 0x2108, 0x2201, 0x2202,
      0x2203, 0x2204, 0x2205, 0x2206, 0x2207, 0x2208, 0x2301, 0x2302, 0x2303, 0x2401, 0x2502, 0x2503, 0x2504,
      0x2505, 0x2506, 0x2507, 0x2509, 0x250A, 0x250D, 0x250F, 0x2510, 0x2601, 0x2602, 0x2604, 0x2605, 0x2606,
      0x2607, 0x2608, 0x2609, 0x260A, 0x260B, 0x3001, 0x4001};
  const QMap<int, QString> categories{{0x01, "Local node error. "},
                                      {0x02, "Destination node error. "},
                                      {0x03, "Communications controller error. "},
                                      {0x04, "Not executable. "},
                                      {0x05, "Routing error. "},
                                      {0x10, "Command format error. "},
                                      {0x11, "Parameter error. "},
                                      {0x20, "Read not possible. "},
                                      {0x21, "Write not possible. "},
                                      {0x22, "Not executable in current mode: "},
                                      {0x23, "No such device: "},
                                      {0x24, "Cannot Start/Stop: "},
                                      {0x25, "Unit Error: "},
                                      {0x26, "Command Error: "},
                                      {0x30, "Access Right Error: "},
                                      {0x40, "Abort: "}};
  const QList<TFinsResponse> &table = FinsResponses();
  QCOMPARE(table.size(), 85);
  for (int i = 0; i < table.size(); ++i) {
    QCOMPARE(table[i].ResponseCode, codes[i]);
    if (const int main = codes[i] >> 8; main != 0)
      QVERIFY2(table[i].ResponseString.startsWith(categories[main]), qPrintable(table[i].ResponseString));
  }
  QVERIFY(table[1].ResponseString.startsWith(QLatin1String("Service was interrupted. ")));
  const QMap<quint16, QString> quoted{
      {0x0000, "Normal completion"},
      {0x0101, "Local node error. Local node not part of Network Add to Network."},
      {0x0401,
       "Not executable. An undefined command has been used. Check the command code and be sure that the "
       "Unit supports it."},
      {0x0402, "Not executable. Cannot process command because the specified unit model or version is wrong. "
               "Check the unit model and version."},
      {0x1103,
       "Parameter error. The first address is in an inaccessible area. Set a first address that is in an "
       "accessible area."},
      {0x2201, "Not executable in current mode: Not possible during execution."},
      {0x2202, "Not executable in current mode: Not possible while running."},
      {0x2203, "Not executable in current mode: Wrong PLC mode (Program)."},
      {0x2206, "Not executable in current mode: Wrong PLC mode (Run)."},
      {0x2502, "Unit Error: Memory Error."},
      {0x2602, "Command Error: Incorrect password."},
      {0x3001, "Access Right Error: No access right."},
      {0x4001, "Abort: Service aborted."}};
  for (auto it = quoted.begin(); it != quoted.end(); ++it)
    QCOMPARE(FinsResponseText(it.key()), it.value());
  QCOMPARE(FinsResponseText(0x1234), QString());
  QCOMPARE(FinsResponseText(fnsMalformedReply), QString());
}

void TestFins::reply_data() {
  QTest::addColumn<TFinsOperation>("op");
  QTest::addColumn<QByteArray>("reply"); // a FINS/TCP frame; a SID of 0xEE is replaced by the request's
  QTest::addColumn<QString>("event");
  QTest::addColumn<int>("count");
  QTest::addColumn<QList<quint16>>("words");
  QTest::addColumn<int>("code1");
  QTest::addColumn<int>("code2");
  const TFinsOperation read2 = [](auto &c) { return c.ReadHoldingRegisters(100, 2); };
  const TFinsOperation write1 = [](auto &c) { return c.WriteRegister(5, 0x1234); };
  const int read = fnsMemoryAreaRead, write = fnsMemoryAreaWrite, bad = fnsMalformedReply;
  QTest::newRow("read") << read2 << Response(0xEE, read, 0, Hex("00 FF 1A 2B")) << "OnReadHoldingRegisters"
                        << 2 << Words({0x00FF, 0x1A2B}) << 0 << 0;
  QTest::newRow("coils are read as DM words")
      << TFinsOperation([](auto &c) { return c.ReadCoils(0, 1); }) << Response(0xEE, read, 0, Hex("00 01"))
      << "OnReadHoldingRegisters" << 1 << Words({1}) << 0 << 0;
  QTest::newRow("write, end code 0") << write1 << Response(0xEE, write, 0) << "OnWriteResult" << 0
                                     << Words({}) << 0 << 0;
  QTest::newRow("end code 11 03") << read2 << Response(0xEE, read, 0x1103) << "OnResponseError" << 0
                                  << Words({}) << read << 0x1103;
  QTest::newRow("unknown end code") << write1 << Response(0xEE, write, 0x3F3F) << "OnResponseError" << 0
                                    << Words({}) << write << 0x3F3F;
  // A PLC with a non-fatal error (bit 6) or a network relay error (bit 15) still answers.
  QTest::newRow("read from a PLC with a non-fatal error")
      << read2 << Response(0xEE, read, 0x0040, Hex("00 01 00 02")) << "OnReadHoldingRegisters" << 2
      << Words({1, 2}) << 0 << 0;
  QTest::newRow("end code with the fatal error flag")
      << read2 << Response(0xEE, read, 0x91C3) << "OnResponseError" << 0 << Words({}) << read << 0x1103;
  QTest::newRow("other command") << read2 << Response(0xEE, write, 0) << "OnResponseMismatch" << 0
                                 << Words({}) << read << write;
  QTest::newRow("fewer words than asked")
      << read2 << Response(0xEE, read, 0, Hex("00 01")) << "OnResponseError" << 0 << Words({}) << read << bad;
  QTest::newRow("more words than asked") << read2 << Response(0xEE, read, 0, Hex("00 01 00 02 00 03"))
                                         << "OnResponseError" << 0 << Words({}) << read << bad;
  QTest::newRow("odd byte") << read2 << Response(0xEE, read, 0, Hex("00 01 00")) << "OnResponseError" << 0
                            << Words({}) << read << bad;
  QTest::newRow("write reply with data") << write1 << Response(0xEE, write, 0, Hex("00 01"))
                                         << "OnResponseError" << 0 << Words({}) << write << bad;
  QTest::newRow("reply without end code")
      << read2 << Hex("46 49 4E 53 00 00 00 14 00 00 00 02 00 00 00 00 C0 00 02 00 02 00 00 01 00 EE 01 01")
      << "OnResponseError" << 0 << Words({}) << read << bad;
  QTest::newRow("frame send error notification")
      << read2 << Hex("46 49 4E 53 00 00 00 08 00 00 00 03 00 00 00 03") << "OnResponseError" << 0
      << Words({}) << read << bad;
  QTest::newRow("node exchange") << TFinsOperation([](auto &c) {
    return c.SendNode();
  }) << Hex("46 49 4E 53 00 00 00 10 00 00 00 01 00 00 00 00 00 00 00 22 00 00 00 07")
                                 << "OnGetNode" << 0 << Words({}) << 7 << 0x22;
  QTest::newRow("node exchange refused")
      << TFinsOperation([](auto &c) { return c.SendNode(); })
      << Hex("46 49 4E 53 00 00 00 10 00 00 00 01 00 00 00 21 00 00 00 00 00 00 "
             "00 00")
      << "OnResponseError" << 0 << Words({}) << 0 << bad;
}

void TestFins::reply() {
  QFETCH(TFinsOperation, op);
  QFETCH(QByteArray, reply);
  QFETCH(QString, event);
  QFETCH(int, count);
  QFETCH(QList<quint16>, words);
  QFETCH(int, code1);
  QFETCH(int, code2);
  TRawServer server;
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectTo(client, server.Port()));
  const QByteArray request = Request(client, server, op);
  QVERIFY(!request.isEmpty());
  if (reply.size() > fnsSidOffset && quint8(reply[fnsSidOffset]) == 0xEE)
    reply[fnsSidOffset] = request[fnsSidOffset];
  server.Send(reply);
  const TPlcEvent e = log.Single();
  QCOMPARE(e.Name, event);
  QCOMPARE(e.Count, count);
  QCOMPARE(e.Words, words);
  QCOMPARE(e.Code1, code1);
  QCOMPARE(e.Code2, code2);
  if (e.Name.startsWith(QLatin1String("OnResponse"))) {
    QCOMPARE(e.Record.size(), 2028);
    QCOMPARE(e.Record.left(reply.size()), reply);
    QCOMPARE(ToFinsTCPResponseBuffer(e.Record).TCPHeader.FinsF, quint8('F'));
  }
  QCOMPARE(client.DroppedReplies(), 0);
}

void TestFins::replyInPieces_data() {
  QTest::addColumn<QList<int>>("pieces");
  QTest::newRow("byte by byte") << QList<int>(38, 1);
  QTest::newRow("inside the magic") << QList<int>{2, 36};
  QTest::newRow("inside the length") << QList<int>{6, 32};
  QTest::newRow("FINS/TCP header, then the rest") << QList<int>{16, 22};
  QTest::newRow("inside the FINS header") << QList<int>{20, 18};
  QTest::newRow("inside the data") << QList<int>{31, 4, 3};
}

// The reply is framed by the length of its FINS/TCP header, however the bytes arrive.
void TestFins::replyInPieces() {
  QFETCH(QList<int>, pieces);
  TRawServer server;
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectTo(client, server.Port()));
  const QByteArray request = Request(client, server, [](auto &c) { return c.ReadHoldingRegisters(0, 4); });
  QVERIFY(!request.isEmpty());
  const QByteArray reply = Response(static_cast<quint8>(request[fnsSidOffset]), fnsMemoryAreaRead, 0,
                                    Hex("00 01 00 02 00 03 00 04"));
  QCOMPARE(reply.size(), 38);
  QVERIFY(SendInPieces(server, client.Socket(), reply, pieces, log));
  const TPlcEvent e = log.Single();
  QCOMPARE(e.Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(e.Words, Words({1, 2, 3, 4}));
}

// Replies that do not answer the request outstanding are dropped; a reply and the first bytes
// of the next one in one read are judged one by one.
void TestFins::lateAndForeignReplies() {
  TRawServer server;
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectTo(client, server.Port()));
  QVERIFY(client.ReadHoldingRegisters(0, 1)); // SID 1, given up
  QVERIFY(client.ReadHoldingRegisters(7, 1)); // SID 2
  QVERIFY(server.WaitForBytes(68));
  const QByteArray late = Response(1, fnsMemoryAreaRead, 0, Hex("00 01"));
  const QByteArray command = Response(2, fnsMemoryAreaRead, 0, Hex("82 00 00 00 00 01"), 0x80);
  const QByteArray current = Response(2, fnsMemoryAreaRead, 0, Hex("00 07"));
  const QByteArray node = Hex("46 49 4E 53 00 00 00 10 00 00 00 01 00 00 00 00 00 00 00 22 00 00 00 01");
  const QByteArray confirmation = Hex("46 49 4E 53 00 00 00 08 00 00 00 06 00 00 00 00");
  server.Send(late + command + node + confirmation + current + current.left(10));
  const TPlcEvent e = log.Single();
  QCOMPARE(e.Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(e.Words, Words({7}));
  QCOMPARE(client.DroppedReplies(), 4);
  // The repeated reply's rest comes; it answers nothing now.
  server.Send(current.mid(10));
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 5; }, WaitMs));
  QCOMPARE(log.Items.size(), 1);

  // A reply to the node exchange is not taken for a data reply, nor the other way round.
  QVERIFY(client.SendNode());
  QVERIFY(server.WaitForBytes(68 + 20));
  server.Send(Response(3, fnsMemoryAreaRead, 0, Hex("00 03")) + node);
  QVERIFY(log.WaitFor(2));
  QCOMPARE(log.Items[1].Name, QStringLiteral("OnGetNode"));
  QCOMPARE(client.DroppedReplies(), 6);
}

// A stream that is not FINS/TCP fails the request once; it is dropped with its connection, and
// the next request goes out on a new one once the nodes are exchanged there.
void TestFins::unframeableStreamFailsTheRequestOnce() {
  TRawServer server;
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectTo(client, server.Port()));
  int connections = 1;
  for (const QByteArray &junk : {Hex("46 49 4E 54 00 00 00 1A"), Hex("46 49 4E 53 00 00 07 E5 00 00 00 02"),
                                 Hex("46 49 4E 53 00 00 00 07 00 00 00 02 00 00 00")}) {
    log.Items.clear();
    QVERIFY(!RequestOnNewConnection(client, server, connections, ReadOneWord).isEmpty());
    server.Send(junk + Response(0, fnsMemoryAreaRead, 0, Hex("00 01")));
    const TPlcEvent e = log.Single();
    QCOMPARE(e.Name, QStringLiteral("OnResponseError"));
    QCOMPARE(e.Code2, int(fnsMalformedReply));
  }
  log.Items.clear();
  const QByteArray request = RequestOnNewConnection(client, server, connections, ReadOneWord);
  QCOMPARE(request.size(), 34);
  server.Send(ReplyTo(request, Hex("12 34")));
  QCOMPARE(log.Single().Words, Words({0x1234}));
  QCOMPARE(server.Connections, 4);
}

void TestFins::hostileReplyFailsOnlyItsRequest_data() {
  QTest::addColumn<int>("words");         // the request answered wrongly reads so many words
  QTest::addColumn<QByteArray>("answer"); // its SID is replaced by the request's
  QTest::addColumn<bool>("failsAtOnce");  // else the request is left to the port's time-out
  const QByteArray reply = Response(0xEE, fnsMemoryAreaRead, 0, Hex("00 01"));
  QByteArray claim = reply;
  claim[6] = char(0x07); // a length of 2,020: a FINS frame of the most words a read may ask for
  claim[7] = char(0xE4);
  QTest::newRow("a reply cut short") << 1 << reply.left(20) << false;
  QTest::newRow("a header claiming 2,020 bytes") << 1 << claim << true;
  QTest::newRow("a header claiming 2,020 bytes to a read of 999 words") << 999 << claim << false;
}

// A cut or overlong reply fails its own request at most: the rest of the stream goes with its
// connection, and each of the next 41 requests gets its word on the new one.
void TestFins::hostileReplyFailsOnlyItsRequest() {
  QFETCH(int, words);
  QFETCH(QByteArray, answer);
  QFETCH(bool, failsAtOnce);
  TRawServer server;
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectTo(client, server.Port()));
  int connections = 1;
  const QByteArray request = RequestOnNewConnection(
      client, server, connections, [words](auto &c) { return c.ReadHoldingRegisters(0, quint16(words)); });
  QVERIFY(!request.isEmpty());
  if (answer.size() > fnsSidOffset)
    answer[fnsSidOffset] = request[fnsSidOffset];
  server.Send(answer);
  if (failsAtOnce) {
    const TPlcEvent e = log.Single();
    QCOMPARE(e.Name, QStringLiteral("OnResponseError"));
    QCOMPARE(e.Code2, int(fnsMalformedReply));
  } else {
    QSignalSpy reads(&client.Socket(), &QTcpSocket::readyRead);
    QVERIFY(WaitUntil([&] { return !reads.isEmpty(); }, WaitMs));
    WaitProcessingEvents(20);
    QCOMPARE(log.Items.size(), 0);
  }
  for (int i = 1; i <= 41; ++i) {
    log.Items.clear();
    const QByteArray next = RequestOnNewConnection(
        client, server, connections, [i](auto &c) { return c.ReadHoldingRegisters(quint16(i), 1); });
    QCOMPARE(next.size(), 34);
    server.Send(ReplyTo(next, QByteArray(1, '\0') + QByteArray(1, char(i))));
    QCOMPARE(log.Single().Words, Words({quint16(i)}));
  }
  QCOMPARE(server.Connections, 2);
}

void TestFins::autoConnectKeepsTheConnectionForTheReply() {
  TRawServer server;
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(server.Port());
  client.TimeOut = 3000;
  QVERIFY(!client.Connected());
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(34));
  QCOMPARE(quint8(server.Received[fnsSidOffset]), quint8(1));
  QVERIFY(client.Connected());
  server.Send(Response(1, fnsMemoryAreaRead, 0, Hex("AB CD")));
  QCOMPARE(log.Single().Words, Words({0xABCD}));
  // The connection the request opened ends with its reply.
  QVERIFY(WaitUntil([&] { return !client.Connected(); }, WaitMs));
}

void TestFins::autoConnectFailsWhenNobodyListens() {
  const TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  TraFinsTCPClient client;
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(closed.Port);
  TPlcEventLog log(client, fnsMaxWords);
  // The request waits, without blocking, for the connect it started; the refusal takes it along.
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(WaitUntil([&] { return client.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
  WaitProcessingEvents(20);
  QVERIFY(log.Items.isEmpty());
  client.AutoConnect = false;
  QVERIFY(!client.SendNode()); // nothing to send on
}

// DM reads and writes against the FINS/TCP test server, after the node exchange.
void TestFins::peerNodeExchangeReadsAndWrites() {
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(cleanPeer_.Control("nodes 34 9"));
  QVERIFY(ConnectToPeer(cleanPeer_, client, log));
  QCOMPARE(client.DA1, quint8(9));
  QCOMPARE(client.SA1, quint8(34));

  const auto ask = [&](const TFinsOperation &op) -> TPlcEvent {
    log.Items.clear();
    return op(client) ? log.Single() : TPlcEvent{};
  };
  TPlcEvent e = ask([](auto &c) { return c.ReadHoldingRegisters(100, 10); });
  QCOMPARE(e.Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(e.Words, DmWords(100, 10));
  e = ask([](auto &c) { return c.ReadInputBits(30000, 999); });
  QCOMPARE(e.Count, 999);
  QCOMPARE(e.Words, DmWords(30000, 999));

  e = ask([](auto &c) { return c.WriteRegisters(500, {0xBEEF, 0x0001, 0xFFFF}); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.WriteCoil(502, false); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.WriteCoils(510, 0, {true, false, true}); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadInputRegisters(499, 14); });
  QCOMPARE(e.Words, DmWords(499, 1) + Words({0xBEEF, 1, 0}) + DmWords(503, 7) + Words({1, 0, 1}));
  QCOMPARE(client.DroppedReplies(), 0);
}

// The server's end codes, replies in pieces and late replies, each on request.
void TestFins::peerEndCodesSplitAndLateReplies() {
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectToPeer(peer_, client, log));
  const auto ask = [&](const TFinsOperation &op) -> TPlcEvent {
    log.Items.clear();
    return op(client) ? log.Single() : TPlcEvent{};
  };

  TPlcEvent e = ask([](auto &c) { return c.ReadHoldingRegisters(40000, 2); });
  QCOMPARE(e.Name, QStringLiteral("OnResponseError"));
  QCOMPARE(e.Code2, 0x1103);
  e = ask([](auto &c) { return c.WriteRegisters(32767, {1, 2}); });
  QCOMPARE(e.Code1, int(fnsMemoryAreaWrite));
  QCOMPARE(e.Code2, 0x1104);
  QVERIFY(peer_.Control("endcode 2203"));
  e = ask([](auto &c) { return c.WriteRegister(0, 1); });
  QCOMPARE(e.Code2, 0x2203);
  QVERIFY(peer_.Control("words 1"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(0, 3); });
  QCOMPARE(e.Code2, int(fnsMalformedReply));
  QVERIFY(peer_.Control("mrc"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(0, 3); });
  QCOMPARE(e.Name, QStringLiteral("OnResponseMismatch"));

  // In pieces: nothing until the last one.
  log.Items.clear();
  QVERIFY(peer_.Control("pieces 5,20,1"));
  QSignalSpy reads(&client.Socket(), &QTcpSocket::readyRead);
  QVERIFY(client.ReadHoldingRegisters(7, 3));
  for (int piece = 1; piece < 4; ++piece) {
    QVERIFY(WaitUntil([&] { return reads.size() == piece; }, WaitMs));
    QCOMPARE(log.Items.size(), 0);
    QVERIFY(peer_.Control("next"));
  }
  QCOMPARE(log.Single().Words, DmWords(7, 3));

  // Late: the reply to a given-up request, then the one to the request outstanding.
  log.Items.clear();
  QVERIFY(peer_.Control("hold"));
  QVERIFY(client.ReadHoldingRegisters(1, 1));
  QVERIFY(client.ReadHoldingRegisters(2, 1));
  QVERIFY(peer_.Control("release"));
  QCOMPARE(log.Single().Words, DmWords(2, 1));
  QCOMPARE(client.DroppedReplies(), 1);

  // A command of the PLC's own and a reply with a foreign SID are no reply.
  QVERIFY(peer_.Control("command"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(3, 1); });
  QCOMPARE(e.Words, DmWords(3, 1));
  QCOMPARE(client.DroppedReplies(), 2);
  log.Items.clear();
  QVERIFY(peer_.Control("sid"));
  QVERIFY(client.ReadHoldingRegisters(4, 1));
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 3; }, WaitMs));
  QCOMPARE(log.Items.size(), 0);

  // Nor is one that comes from another node or unit, or is addressed to another client node.
  int dropped = client.DroppedReplies();
  for (const char *steer : {"foreign node", "foreign unit", "foreign client"}) {
    log.Items.clear();
    QVERIFY(peer_.Control(steer));
    QVERIFY(client.ReadHoldingRegisters(5, 1));
    QVERIFY2(WaitUntil([&] { return client.DroppedReplies() == dropped + 1; }, WaitMs), steer);
    QCOMPARE(log.Items.size(), 0);
    ++dropped;
  }
  e = ask([](auto &c) { return c.ReadHoldingRegisters(6, 1); });
  QCOMPARE(e.Words, DmWords(6, 1));
}

// The test server wants the nodes exchanged on every connection. A reply it cuts short is left
// to the port's time-out; the next request goes out on a new connection after a node exchange
// there, and gets its words.
void TestFins::peerCutReplyLeavesTheNextRequestWhole() {
  TraFinsTCPClient client;
  TPlcEventLog log(client, fnsMaxWords);
  QVERIFY(ConnectToPeer(peer_, client, log));
  QVERIFY(peer_.Control("pieces 20"));
  QSignalSpy reads(&client.Socket(), &QTcpSocket::readyRead);
  QVERIFY(client.ReadHoldingRegisters(7, 3));
  QVERIFY(WaitUntil([&] { return !reads.isEmpty(); }, WaitMs));
  WaitProcessingEvents(20);
  QCOMPARE(log.Items.size(), 0);
  QVERIFY(client.ReadHoldingRegisters(8, 2));
  QCOMPARE(log.Single().Words, DmWords(8, 2));
  QCOMPARE(client.DroppedReplies(), 1);
}

// omron-fins 0.5.0, a FINS/TCP client nobody here wrote, agrees with the test server.
void TestFins::peerCheckedByOmronFins() {
  QVERIFY2(QFile::exists(PeerScript(QStringLiteral("npm/node_modules/omron-fins/package.json"))),
           "omron-fins is not installed: run scripts/install.sh");
  QProcess node;
  node.start(QStringLiteral("node"),
             {PeerScript(QStringLiteral("omron_fins_check.js")), QString::number(cleanPeer_.Port)});
  QVERIFY(node.waitForStarted(WaitMs));
  QVERIFY(WaitUntil([&] { return node.state() == QProcess::NotRunning; }, 30000));
  const QByteArray out = node.readAllStandardOutput();
  QVERIFY2(node.exitCode() == 0, out + node.readAllStandardError());
  const QJsonObject result = QJsonDocument::fromJson(out).object();
  QJsonArray expected;
  for (quint16 w : DmWords(100, 10))
    expected.append(w);
  QCOMPARE(result.value(QStringLiteral("read")).toArray(), expected);
  QCOMPARE(result.value(QStringLiteral("readEnd")).toString(), QStringLiteral("0000"));
  QCOMPARE(result.value(QStringLiteral("writeEnd")).toString(), QStringLiteral("0000"));
  QList<int> back;
  for (const QJsonValue &v : result.value(QStringLiteral("readBack")).toArray())
    back.append(v.toInt() & 0xFFFF);
  QCOMPARE(back, QList<int>({1, 2, 0xBEEF}));
  QCOMPARE(result.value(QStringLiteral("beyondEnd")).toString(), QStringLiteral("1103"));
}

// Every frame the server took from our client and from omron-fins, and every reply it sent, is
// FINS/TCP as tshark's dissector reads it.
void TestFins::framesDissectedByTshark() {
  const TDissection d = Dissect(logDir_.filePath(QStringLiteral("fins.log")), 9600,
                                {QStringLiteral("-d"), QStringLiteral("tcp.port==9600,omron")},
                                {QStringLiteral("omron.command"), QStringLiteral("omron.tcp.command")});
  QVERIFY(d.Ran);
  QVERIFY2(d.Experts.isEmpty(), qPrintable(d.Experts.join(QLatin1String("; "))));
  int finsFrames = 0, nodeFrames = 0;
  for (const QStringList &f : d.Fields) {
    finsFrames += !f.value(0).isEmpty();
    bool ok = false;
    nodeFrames += f.value(1).toUInt(&ok, 0) <= 1 && ok;
  }
  QVERIFY2(finsFrames >= 10, qPrintable(QString::number(finsFrames)));
  QVERIFY2(nodeFrames >= 4, qPrintable(QString::number(nodeFrames)));
}

QTEST_GUILESS_MAIN(TestFins)
#include "tst_fins.moc"
