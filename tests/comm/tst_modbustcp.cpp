/*
 * Checks a Modbus TCP client over loopback connections: the bytes it sends, the events it raises
 * for good, damaged, late and foreign replies, and its work with libmodbus and pymodbus servers.
 * Most tests pair a fresh client with a raw server in the same process; the request is read there,
 * a reply is built with the request's transaction number, and an event log shows what the client
 * made of it. Client and server share one event loop, so the tests wait by processing events. Data
 * rows carry the request as a callable, so one test body serves many functions. The peer processes
 * are started once and stay up until the end.
 */
#include "ErrorLog.h"
#include "ModbusTestKit.h"
#include "PeerPatterns.h"
#include "ProgramDir.h"
#include "Wait.h"
#include "raModbusConsts.h"
#include "raModbusFraming.h"
#include "raModbusTCPClient.h"
#include "raModbusTypes.h"
#include "raModbusUtils.h"

#include <QtTest>

#include <functional>

using namespace tarvindo;
using namespace kit;

using TOperation = std::function<bool(TraModBusTCPClient &)>;
// Qt Test keeps column values as QVariant, so a std::function can be a data column and be fetched
// again only once its type is declared here.
Q_DECLARE_METATYPE(TOperation)
// The hostile answer to a request, built from the request frame.
using THostileAnswer = std::function<THostileReply(const QByteArray &request)>;
// Needed for the same reason by the rows of hostileServer, whose answers can be built only when
// the request and its transaction number are known.
Q_DECLARE_METATYPE(THostileAnswer)

static QByteArray Hex(const char *text) {
  // Lets frames be written as spaced byte pairs, the way toHex(' ') prints them when a comparison
  // fails.
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Gives the expected words the very type the events hold, as QCOMPARE wants equal types on both
// sides. The call's parentheses also keep the commas of the list from splitting the macro's
// arguments.
static QList<quint16> Words(std::initializer_list<quint16> words) {
  return QList<quint16>(words);
}

// Holds what outlives a single test: the program directory and the two peer processes, set up in
// initTestCase and released in cleanupTestCase. Clients, raw servers and event logs are locals of
// each test, so transaction numbers and counters begin anew with every data row.
class TestModbusTcp : public QObject {
  Q_OBJECT

  QTemporaryDir programDir_;
  // Serves peerReadsAndWrites, as does the other peer. What that test writes stays in the server's
  // image, so its pattern checks keep to addresses it has not written.
  TPeerProcess libmodbus_;
  TPeerProcess pymodbus_;

  // A client connected to 'server', its unit set to 1.
  static bool ConnectTo(TraModBusTCPClient &client, TRawServer &server) {
    // The port is the one the server listens on, passed as text because the client's Port is a
    // string.
    client.Addr = QStringLiteral("127.0.0.1");
    client.Port = QString::number(server.Port());
    // Replies are matched by unit as well, and a client that is not told its unit uses 255. The
    // expected frames in this file have unit 1.
    client.SetUnitID(1);
    client.Connect();
    // Waits for both ends: the client can see the connection as made before the server has
    // accepted it, and a reply sent then would have no peer. On a second call with the same
    // server, Peer may still be the earlier connection, so such a caller must also watch
    // Connections.
    return WaitUntil([&] { return client.Connected() && server.Peer != nullptr; }, WaitMs);
  }

  // Sends 'op', answers it with 'replyPdu' unless that is empty (the MBAP header built around
  // it with the request's transaction number) and returns the request frame.
  static QByteArray Exchange(TraModBusTCPClient &client, TRawServer &server, const TOperation &op,
                             const QByteArray &replyPdu) {
    // Eight bytes are enough to read the length field at bytes 4 and 5. Received must hold nothing
    // older at this point, since the first frame in it is taken for this request. An empty result
    // means that the request was refused or did not arrive.
    if (!op(client) || !server.WaitForBytes(8))
      return {};
    // The length field counts what follows its own six bytes, so a read request with length 6 is
    // whole at 12 bytes. The low byte alone is read, which suits frames with a length of up to
    // 255.
    WaitUntil([&] { return server.Received.size() >= 6 + static_cast<quint8>(server.Received[5]); }, WaitMs);
    // Takes everything received, which leaves the store empty for the next exchange.
    const QByteArray request = server.Take(static_cast<int>(server.Received.size()));
    // An empty PDU leaves the request pending, for callers that word the reply themselves, for
    // example with another unit or protocol identifier.
    if (!replyPdu.isEmpty())
      server.Send(Mbap(TidOf(request), replyPdu));
    return request;
  }

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void crc16_data();
  void crc16();
  void bitsAndWords();

  void requestFrame_data();
  void requestFrame();
  void transactionNumbers();

  void reply_data();
  void reply();
  void replyInPieces_data();
  void replyInPieces();
  void joinedReplies();
  void lateAndRepeatedReplies();
  void unframeableStreamFailsTheRequestOnce();
  void readResponseDecodesTheLastReplyAgain();
  void forbiddenRequestsAreRefused_data();
  void forbiddenRequestsAreRefused();
  void hostileServer_data();
  void hostileServer();

  void autoConnectKeepsTheConnectionForTheReply();
  void autoConnectClosesAfterTimeOutWithoutReply();
  void autoConnectFailsWhenNobodyListens_data();
  void autoConnectFailsWhenNobodyListens();

  void peerReadsAndWrites_data();
  void peerReadsAndWrites();
};

// A failure here keeps Qt Test from running the test functions, so none of them has to check that
// the peers are up.
void TestModbusTcp::initTestCase() {
  QVERIFY(programDir_.isValid());
  SetProgramDir(programDir_.path()); // the error channel's log goes there
  // The log's subdirectory has to be made by hand, because the temporary directory starts out
  // empty.
  QVERIFY(QDir(programDir_.path()).mkpath(QStringLiteral("LOG")));
  QVERIFY2(libmodbus_.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {}), "libmodbus peer did not start");
  QVERIFY2(pymodbus_.Start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TARVINDO_PYMODBUS_PEER)}),
           "pymodbus peer did not start");
}

void TestModbusTcp::cleanupTestCase() {
  libmodbus_.Stop();
  pymodbus_.Stop();
  // Drops the path before the directory itself goes, which happens when programDir_ is destroyed
  // with the test object.
  SetProgramDir(QString());
}

// The values are numbers, not wire order: 0xCDC5 travels as C5 CD. 0x4B37 is the published check
// value of this CRC for the digits 1 to 9, and empty input leaves the start value 0xFFFF
// unchanged.
void TestModbusTcp::crc16_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("crc");
  QTest::newRow("read request") << Hex("01 03 00 00 00 0A") << 0xCDC5;
  QTest::newRow("check value") << QByteArray("123456789") << 0x4B37;
  QTest::newRow("empty") << QByteArray() << 0xFFFF;
  QTest::newRow("write coil") << Hex("01 05 00 05 FF 00") << 0x3B9C;
}

// Tests the calculation first and then the check of a framed message, built from the expected CRC
// and not from the calculated one, so the two functions are judged independently.
void TestModbusTcp::crc16() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, crc);
  QCOMPARE(Crc16Modbus(bytes), crc);
  QByteArray framed = bytes;
  // Modbus sends the low byte of the CRC first, unlike its registers.
  framed.append(static_cast<char>(crc & 0xFF));
  framed.append(static_cast<char>(crc >> 8));
  // The length passed is that of the message without its CRC; the two CRC bytes are expected right
  // behind it. In the empty row the length is 0 and the frame is just FF FF.
  QVERIFY(CheckCrc16(framed.constData(), static_cast<int>(bytes.size())));
  // A single flipped bit in the high CRC byte must be enough for a refusal.
  framed[framed.size() - 1] = static_cast<char>(framed[framed.size() - 1] ^ 0x01);
  QVERIFY(!CheckCrc16(framed.constData(), static_cast<int>(bytes.size())));
}

void TestModbusTcp::bitsAndWords() {
  const quint16 coils[5] = {1, 0, 7, 1, 0};
  quint8 packed[2] = {0xFF, 0xFF};
  // The last argument is the high index of the source, not its size: five coils, index 4. Any
  // nonzero word counts as a set bit, so 1, 0, 7, 1, 0 sets bits 0, 2 and 3, which is 1 + 4 + 8 =
  // 0x0D. The unused bits 5 to 7 are cleared, although the byte started as 0xFF.
  PackBits(packed, 5, coils, 4);
  QCOMPARE(packed[0], quint8(0x0D));
  QCOMPARE(packed[1], quint8(0xFF)); // not touched: no bit of it was packed

  // 40 bits into a block whose high index is 1: the third word is never written.
  const quint8 source[5] = {0xCD, 0x01, 0xFF, 0xFF, 0xFF};
  quint16 block[3] = {0xAAAA, 0xAAAA, 0x5A5A};
  // The first byte of each pair becomes the low half of a word, so CD 01 gives 0x01CD. Bits 32 to
  // 39, from the fifth byte, would belong to block[2]; that is past the high index, so they are
  // dropped.
  UnpackBits(source, 40, block, 1);
  QCOMPARE(block[0], quint16(0x01CD));
  QCOMPARE(block[1], quint16(0xFFFF));
  QCOMPARE(block[2], quint16(0x5A5A));

  const quint8 wire[4] = {0x12, 0x34, 0xAB, 0xCD};
  quint16 words[2] = {};
  // Registers travel with the high byte first, so 12 34 becomes 0x1234 whatever the byte order of
  // the machine. Bits, just above, are packed the other way round.
  SwapWords(wire, 2, words);
  QCOMPARE(words[0], quint16(0x1234));
  QCOMPARE(words[1], quint16(0xABCD));
  QCOMPARE(SwapWord(0x1234), quint16(0x3412));
}

// Each row runs on a new connection, so every frame carries transaction number 1, sent low byte
// first as 01 00. The length field is sent high byte first and counts from the unit on: 6 is unit,
// function, two address bytes and two more.
void TestModbusTcp::requestFrame_data() {
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<QByteArray>("frame");
  // Taking the operation as a TOperation turns the generic lambda into the column's declared type;
  // the lambda itself has a type of its own that would not match the column.
  const auto row = [](const char *name, TOperation op, const char *hex) {
    QTest::newRow(name) << op << Hex(hex);
  };
  row(
      "first request after connect", [](auto &c) { return c.ReadHoldingRegisters(0, 10); },
      "01 00 00 00 00 06 01 03 00 00 00 0A");
  // Address and count are in words of 16 bits: word 2 starts at bit 32 (0x20), and 3 words are 48
  // bits (0x30).
  row(
      "bit read asks for whole words", [](auto &c) { return c.ReadCoils(2, 3); },
      "01 00 00 00 00 06 01 01 00 20 00 30");
  // 125 words are exactly 2000 bits (0x07D0), the most that one Modbus bit read may ask for.
  row(
      "bit read capped at 2000", [](auto &c) { return c.ReadInputBits(0, 125); },
      "01 00 00 00 00 06 01 02 00 00 07 D0");
  // A read that is too long is shortened, here from 200 registers to 125 (0x7D), and still sent.
  // An overlong write is refused instead, as the rows of forbiddenRequestsAreRefused show.
  row(
      "register read capped at 125", [](auto &c) { return c.ReadHoldingRegisters(0, 200); },
      "01 00 00 00 00 06 01 03 00 00 00 7D");
  row(
      "input registers", [](auto &c) { return c.ReadInputRegisters(0x1234, 2); },
      "01 00 00 00 00 06 01 04 12 34 00 02");
  // 65533 + 2 is 65535 (FF FF), the last address, so the sum is still allowed.
  row(
      "base register added, up to 65535",
      [](auto &c) {
        c.BaseRegister = 2;
        return c.ReadHoldingRegisters(65533, 1);
      },
      "01 00 00 00 00 06 01 03 FF FF 00 01");
  row(
      "write coil on", [](auto &c) { return c.WriteCoil(5, true); }, "01 00 00 00 00 06 01 05 00 05 FF 00");
  row(
      "write coil off", [](auto &c) { return c.WriteCoil(5, false); }, "01 00 00 00 00 06 01 05 00 05 00 00");
  row(
      "write register", [](auto &c) { return c.WriteRegister(7, 0xBEEF); },
      "01 00 00 00 00 06 01 06 00 07 BE EF");
  // A multiple write has a byte count behind the quantity. The length 0x0B is 11: unit, function,
  // start (2), quantity (2), byte count and 4 data bytes.
  row(
      "write two registers",
      [](auto &c) {
        return c.WriteRegisters(10, {0x1234, 0xABCD});
      },
      "01 00 00 00 00 0B 01 10 00 0A 00 02 04 12 34 AB CD");
  // The second argument, 3, appears nowhere in the frame; the quantity comes from the list. The
  // first coil is the lowest bit, so on, off, on, on, off packs to 0x0D.
  row(
      "write five coils, blocks ignored",
      [](auto &c) {
        return c.WriteCoils(0, 3, {true, false, true, true, false});
      },
      "01 00 00 00 00 08 01 0F 00 00 00 05 01 0D");
  // The first character of each pair goes into the low byte of its register, and an odd length is
  // filled up with zero: "ABC" becomes 0x4241 and 0x0043, on the wire 42 41 00 43.
  row(
      "write string", [](auto &c) { return c.WriteString(3, "ABC"); },
      "01 00 00 00 00 0B 01 10 00 03 00 02 04 42 41 00 43");
  row(
      "write dword high word first", [](auto &c) { return c.WriteDWord(0, 0x12345678); },
      "01 00 00 00 00 0B 01 10 00 00 00 02 04 12 34 56 78");
  // 1.0 is 0x3F800000 as a single, and its low word 0000 goes out before 3F80. WriteDWord sends
  // the high word first, so the two are not interchangeable for the same 32 bits.
  row(
      "write single low word first", [](auto &c) { return c.WriteSingle(0, 1.0f); },
      "01 00 00 00 00 0B 01 10 00 00 00 02 04 00 00 3F 80");
  // -2.0 is 0xC000000000000000 as a double. All words but the highest are zero, so the position of
  // C0 00 at the end proves the word order.
  row(
      "write double low word first", [](auto &c) { return c.WriteDouble(0, -2.0); },
      "01 00 00 00 00 0F 01 10 00 00 00 04 08 00 00 00 00 00 00 C0 00");
  // Two characters fit in a register, so 5 characters need 3 registers.
  row(
      "read string rounds up", [](auto &c) { return c.ReadString(4, 5); },
      "01 00 00 00 00 06 01 03 00 04 00 03");
  // A double fills four registers. The first 00 04 is the start address, the second the quantity.
  row(
      "read double", [](auto &c) { return c.ReadDouble(4); }, "01 00 00 00 00 06 01 03 00 04 00 04");
}

void TestModbusTcp::requestFrame() {
  QFETCH(TOperation, op);
  QFETCH(QByteArray, frame);
  TRawServer server;
  TraModBusTCPClient client;
  QVERIFY(ConnectTo(client, server));
  QVERIFY(op(client));
  QVERIFY(server.WaitForBytes(static_cast<int>(frame.size())));
  // Compares all that was received, not just the first bytes, so surplus bytes that came along
  // fail the test as well.
  QCOMPARE(server.Received.toHex(' '), frame.toHex(' '));
}

void TestModbusTcp::transactionNumbers() {
  TRawServer server;
  TraModBusTCPClient client;
  QVERIFY(ConnectTo(client, server));
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  // Sent without waiting for the first reply: a new request takes the place of the pending one and
  // gets the next number.
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(24));
  QCOMPARE(TidOf(server.Take(12)), quint16(1));
  QCOMPARE(TidOf(server.Take(12)), quint16(2));
  // A new connection starts again at 1.
  QVERIFY(ConnectTo(client, server));
  // ConnectTo may have been satisfied by the earlier connection's Peer. The count proves that the
  // server has accepted the new one before a request is sent on it.
  QVERIFY(WaitUntil([&] { return server.Connections == 2; }, WaitMs));
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(12));
  QCOMPARE(TidOf(server.Take(12)), quint16(1));

  // The counter is stepped before it is used and wraps as a 16-bit number: 65534 gives 65535, then
  // 0, then 1. Zero is not skipped.
  TModbusTCPFraming framing;
  framing.LastTransactionID = 65534;
  QCOMPARE(TidOf(framing.BuildHeader(5)), quint16(65535));
  QCOMPARE(TidOf(framing.BuildHeader(5)), quint16(0));
  QCOMPARE(TidOf(framing.BuildHeader(5)), quint16(1));
}

// For OnResponseError, code1 is the function that was asked and code2 the exception code or the
// client's own error code. For OnResponseMismatch here, they are the function asked and the one
// that came. Data events and write results leave both at 0.
void TestModbusTcp::reply_data() {
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<QByteArray>("pdu");
  QTest::addColumn<QString>("event");
  QTest::addColumn<int>("count");
  QTest::addColumn<QList<quint16>>("words");
  QTest::addColumn<int>("code1");
  QTest::addColumn<int>("code2");
  QTest::addColumn<int>("unit"); // the unit the reply names; the client asks unit 1
  // The request behind most rows. The reply it accepts is 03, byte count 04 and four data bytes.
  const TOperation holding2 = [](auto &c) { return c.ReadHoldingRegisters(0, 2); };
  QTest::newRow("registers") << holding2 << Hex("03 04 00 FF 1A 2B") << "OnReadHoldingRegisters" << 2
                             << Words({0x00FF, 0x1A2B}) << 0 << 0 << 1;
  QTest::newRow("input registers") << TOperation([](auto &c) { return c.ReadInputRegisters(9, 1); })
                                   << Hex("04 02 80 01") << "OnReadInputRegisters" << 1 << Words({0x8001})
                                   << 0 << 0 << 1;
  // Count is in bits for coils and input bits, 16 for one word, while the words hold them packed:
  // CD 01 becomes 0x01CD.
  QTest::newRow("coils of one word") << TOperation([](auto &c) { return c.ReadCoils(0, 1); })
                                     << Hex("01 02 CD 01") << "OnReadCoils" << 16 << Words({0x01CD}) << 0 << 0
                                     << 1;
  QTest::newRow("input bits") << TOperation([](auto &c) { return c.ReadInputBits(0, 2); })
                              << Hex("02 04 01 80 FF 00") << "OnReadInputBits" << 32
                              << Words({0x8001, 0x00FF}) << 0 << 0 << 1;
  QTest::newRow("write register") << TOperation([](auto &c) { return c.WriteRegister(7, 1); })
                                  << Hex("06 00 07 00 01") << "OnWriteResult" << 0 << Words({}) << 0 << 0
                                  << 1;
  QTest::newRow("write registers") << TOperation([](auto &c) {
    return c.WriteRegisters(7, {1, 2});
  }) << Hex("10 00 07 00 02") << "OnWriteResult"
                                   << 0 << Words({}) << 0 << 0 << 1;
  // An exception repeats the function with its high bit set, so 0x83 answers function 3. The event
  // reports 3 without that bit.
  QTest::newRow("exception 83 02") << holding2 << Hex("83 02") << "OnResponseError" << 0 << Words({}) << 3
                                   << 2 << 1;
  QTest::newRow("exception of a write") << TOperation([](auto &c) { return c.WriteCoil(1, true); })
                                        << Hex("85 04") << "OnResponseError" << 0 << Words({}) << 5 << 4 << 1;
  // A well-formed reply to a function that was not asked is a mismatch, not a malformed reply.
  QTest::newRow("other function") << holding2 << Hex("04 04 00 01 00 02") << "OnResponseMismatch" << 0
                                  << Words({}) << 3 << 4 << 1;
  // Replies the client cannot take whole are errors, never a half-filled image: a read reply holds
  // exactly what was asked for, a write reply echoes the request.
  QTest::newRow("byte count 0") << holding2 << Hex("03 00") << "OnResponseError" << 0 << Words({}) << 3
                                << int(mbeMalformedReply) << 1;
  QTest::newRow("byte count 1") << holding2 << Hex("03 01 05") << "OnResponseError" << 0 << Words({}) << 3
                                << int(mbeMalformedReply) << 1;
  QTest::newRow("odd byte count") << holding2 << Hex("03 03 00 01 00") << "OnResponseError" << 0 << Words({})
                                  << 3 << int(mbeMalformedReply) << 1;
  // The reply agrees with itself, since 0x0A is 10 bytes and 5 registers follow, but the request
  // asked for 10 registers, which need 20 bytes.
  QTest::newRow("5 registers of 10") << TOperation([](auto &c) { return c.ReadHoldingRegisters(0, 10); })
                                     << Hex("03 0A 00 01 00 02 00 03 00 04 00 05") << "OnResponseError" << 0
                                     << Words({}) << 3 << int(mbeMalformedReply) << 1;
  QTest::newRow("one coil byte of two")
      << TOperation([](auto &c) { return c.ReadCoils(0, 1); }) << Hex("01 01 FF") << "OnResponseError" << 0
      << Words({}) << 1 << int(mbeMalformedReply) << 1;
  const TOperation register7 = [](auto &c) { return c.WriteRegister(7, 1); };
  QTest::newRow("register echo of another address") << register7 << Hex("06 00 08 00 01") << "OnResponseError"
                                                    << 0 << Words({}) << 6 << int(mbeMalformedReply) << 1;
  QTest::newRow("register echo of another value") << register7 << Hex("06 00 07 00 02") << "OnResponseError"
                                                  << 0 << Words({}) << 6 << int(mbeMalformedReply) << 1;
  QTest::newRow("coil echo of another value")
      << TOperation([](auto &c) { return c.WriteCoil(1, true); }) << Hex("05 00 01 00 00")
      << "OnResponseError" << 0 << Words({}) << 5 << int(mbeMalformedReply) << 1;
  const TOperation registers7 = [](auto &c) { return c.WriteRegisters(7, {1, 2}); };
  QTest::newRow("multiple write echo of another start")
      << registers7 << Hex("10 00 08 00 02") << "OnResponseError" << 0 << Words({}) << 16
      << int(mbeMalformedReply) << 1;
  QTest::newRow("multiple write echo of another quantity")
      << registers7 << Hex("10 00 07 00 03") << "OnResponseError" << 0 << Words({}) << 16
      << int(mbeMalformedReply) << 1;
  // Three coils were written and the reply confirms two. Start and quantity are all that a
  // multiple write's echo holds, so both must agree with the request.
  QTest::newRow("coils echo of another quantity") << TOperation([](auto &c) {
    return c.WriteCoils(0, 0, {true, false, true});
  }) << Hex("0F 00 00 00 02") << "OnResponseError" << 0
                                                  << Words({}) << 15 << int(mbeMalformedReply) << 1;
  // Only 250 bytes follow a byte count of 255. The PDU is 252 bytes long, within the 253 that
  // Modbus allows, so it is the count that is wrong and not the size of the frame.
  QTest::newRow("byte count 255") << holding2 << (Hex("03 FF") + QByteArray(250, '\x11')) << "OnResponseError"
                                  << 0 << Words({}) << 3 << int(mbeMalformedReply) << 1;
  QTest::newRow("more than asked") << holding2 << Hex("03 06 00 01 00 02 00 03") << "OnResponseError" << 0
                                   << Words({}) << 3 << int(mbeMalformedReply) << 1;
  // The byte count is the one expected, but only two of its four bytes are in the frame. The check
  // has to compare the count with the frame's length as well as with the request.
  QTest::newRow("fewer bytes than counted") << holding2 << Hex("03 04 00 01") << "OnResponseError" << 0
                                            << Words({}) << 3 << int(mbeMalformedReply) << 1;
  // The opposite case: the four bytes asked for are there, but the count speaks of two.
  QTest::newRow("bytes behind the counted ones") << holding2 << Hex("03 02 00 01 00 02") << "OnResponseError"
                                                 << 0 << Words({}) << 3 << int(mbeMalformedReply) << 1;
  QTest::newRow("bits beyond the request")
      << TOperation([](auto &c) { return c.ReadCoils(0, 1); }) << Hex("01 03 FF FF FF") << "OnResponseError"
      << 0 << Words({}) << 1 << int(mbeMalformedReply) << 1;
  QTest::newRow("exception without code")
      << holding2 << Hex("83") << "OnResponseError" << 0 << Words({}) << 3 << int(mbeMalformedReply) << 1;
  QTest::newRow("exception with a byte too many") << holding2 << Hex("83 02 00") << "OnResponseError" << 0
                                                  << Words({}) << 3 << int(mbeMalformedReply) << 1;
  QTest::newRow("short write echo") << TOperation([](auto &c) { return c.WriteRegister(7, 1); })
                                    << Hex("06 00 07") << "OnResponseError" << 0 << Words({}) << 6
                                    << int(mbeMalformedReply) << 1;
  // A reply to the request's transaction from another unit is no reply to it; the one after it is.
  QTest::newRow("registers of another unit")
      << holding2 << Hex("03 04 00 FF 1A 2B") << "OnReadHoldingRegisters" << 2 << Words({0x00FF, 0x1A2B}) << 0
      << 0 << 2;
  // The exception first comes from unit 255 and is dropped, then again from unit 1, and only the
  // second raises the event.
  QTest::newRow("an exception of unit 255")
      << holding2 << Hex("83 02") << "OnResponseError" << 0 << Words({}) << 3 << 2 << 255;
}

// Rows with unit 1 get their reply at once. In the others the same PDU is sent twice, first in the
// name of the wrong unit and then of the right one, and exactly one event may result.
void TestModbusTcp::reply() {
  QFETCH(TOperation, op);
  QFETCH(QByteArray, pdu);
  QFETCH(QString, event);
  QFETCH(int, count);
  QFETCH(QList<quint16>, words);
  QFETCH(int, code1);
  QFETCH(int, code2);
  QFETCH(int, unit);
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  if (unit == 1) {
    QVERIFY(!Exchange(client, server, op, pdu).isEmpty());
  } else {
    // Not the unit asked: reported, and the request waits on for its own reply.
    QStringList errors;
    ErrorChannel().SetErrorLineHook([&](const QString &text) { errors << text; });
    // With no reply PDU, Exchange just returns the request, whose transaction number is then used
    // for both replies.
    const QByteArray request = Exchange(client, server, op, {});
    QVERIFY(!request.isEmpty());
    server.Send(Mbap(TidOf(request), pdu, 0, quint8(unit)));
    QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 1; }, WaitMs));
    ErrorChannel().SetErrorLineHook({});
    QCOMPARE(log.Items.size(), 0);
    // The list must be exactly this one line, so a dropped reply is reported once and nothing else
    // is.
    QCOMPARE(
        errors,
        QStringList{
            QStringLiteral("Modbus válasz nem a kért egységtől (kért egység: 1, válaszolt: %1)").arg(unit)});
    // The same transaction number is still accepted, because the dropped reply did not end the
    // request.
    server.Send(Mbap(TidOf(request), pdu));
  }
  QVERIFY(log.WaitFor(1));
  WaitProcessingEvents(20); // a second event would be a fault
  QCOMPARE(log.Items.size(), 1);
  const TEvent &e = log.Items[0];
  QCOMPARE(e.Name, event);
  QCOMPARE(e.Count, count);
  QCOMPARE(e.Words, words);
  QCOMPARE(int(e.Code1), code1);
  QCOMPARE(int(e.Code2), code2);
  // Not every event carries a record. Where there is one it has a fixed size, whatever the length
  // of the reply, and keeps the function code as received: 0x83 for an exception whose Code1 is 3.
  if (!e.Record.isEmpty()) {
    QCOMPARE(e.Record.size(), 269);
    const TModBusTCPResponseBuffer record = ToTCPResponseBuffer(e.Record);
    QCOMPARE(record.FunctionCode, quint8(pdu[0]));
    QCOMPARE(record.Header.UnitID, quint8(1));
  }
}

// The pieces of each row add up to the 17 bytes of the reply: 7 of header, function, byte count
// and 8 of data. The cut at 5 falls between the two length bytes; the cuts at 11 and 14 fall
// behind the first register and in the middle of the third.
void TestModbusTcp::replyInPieces_data() {
  QTest::addColumn<QList<int>>("pieces");
  QTest::newRow("byte by byte") << QList<int>(17, 1);
  QTest::newRow("header, then the rest") << QList<int>{7, 10};
  QTest::newRow("inside the length") << QList<int>{5, 12};
  QTest::newRow("inside the data") << QList<int>{11, 3, 3};
}

// The reply is framed by its MBAP length, however the bytes arrive.
void TestModbusTcp::replyInPieces() {
  QFETCH(QList<int>, pieces);
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  QVERIFY(client.ReadHoldingRegisters(0, 4));
  QVERIFY(server.WaitForBytes(12));
  const QByteArray reply = Mbap(TidOf(server.Received), Hex("03 08 00 01 00 02 00 03 00 04"));
  QCOMPARE(reply.size(), 17);
  // Counts the reads on the client's side. Each piece must have been read before the next is sent,
  // or TCP could join them and the row would no longer test its cuts.
  QSignalSpy reads(&client.Socket(), &QTcpSocket::readyRead);
  int at = 0;
  for (int n : pieces) {
    const int before = static_cast<int>(reads.size());
    server.Send(reply.mid(at, n));
    at += n;
    QVERIFY(WaitUntil([&] { return reads.size() > before; }, WaitMs));
    // Until the last piece has been sent, no event may come, not even when all the registers but
    // one are there.
    if (at < reply.size())
      QCOMPARE(log.Items.size(), 0);
  }
  QVERIFY(log.WaitFor(1));
  QCOMPARE(log.Items.size(), 1);
  QCOMPARE(log.Items[0].Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(log.Items[0].Words, Words({1, 2, 3, 4}));
}

// Two frames in one read are judged one by one: the reply to an earlier request is dropped,
// the reply to the present one is delivered, and a frame's first half waits for its second.
void TestModbusTcp::joinedReplies() {
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(client.ReadInputRegisters(5, 1)); // replaces the first before its reply came
  // Two requests of 12 bytes. The raw server does not answer by itself, so the test decides when
  // both replies go out, and sends them as one block.
  QVERIFY(server.WaitForBytes(24));
  const QByteArray first = Mbap(1, Hex("03 02 11 11"));
  const QByteArray second = Mbap(2, Hex("04 02 22 22"));
  server.Send(first + second);
  QVERIFY(log.WaitFor(1));
  WaitProcessingEvents(20);
  QCOMPARE(log.Items.size(), 1);
  QCOMPARE(log.Items[0].Name, QStringLiteral("OnReadInputRegisters"));
  QCOMPARE(log.Items[0].Words, Words({0x2222}));
  // The reply to transaction 1 was counted as dropped and raised no event, although it was sound.
  QCOMPARE(client.DroppedReplies(), 1);

  // A whole reply and the first bytes of another in one read: the whole one is delivered; the
  // part does not outlive the request it came after, and the next request goes out on a new
  // connection, where no rest of it can follow.
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  // Received has not been emptied in this test, so the third request ends at byte 36.
  QVERIFY(server.WaitForBytes(36));
  // Four bytes are less than a header, so the client cannot yet know the length of the second
  // frame.
  server.Send(Mbap(3, Hex("03 02 33 33")) + Mbap(4, Hex("03 02 44 44")).left(4));
  QVERIFY(log.WaitFor(2));
  QCOMPARE(log.Items[1].Words, Words({0x3333}));
  // The requests above are answered; the next one comes on the new connection once it is made.
  server.Received.clear();
  // Exchange measures the request from the front of the store, which is why the three earlier
  // requests had to be cleared from it.
  QVERIFY(!Exchange(
               client, server, [](auto &c) { return c.ReadHoldingRegisters(0, 1); }, Hex("03 02 55 55"))
               .isEmpty());
  QVERIFY(log.WaitFor(3));
  QCOMPARE(log.Items[2].Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(log.Items[2].Words, Words({0x5555}));
  // One connection from ConnectTo and one that took its place; the following exchange did not need
  // a third.
  QCOMPARE(server.Connections, 2);
}

void TestModbusTcp::lateAndRepeatedReplies() {
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  for (int i = 0; i < 8; ++i)
    QVERIFY(client.ReadHoldingRegisters(0, 1));
  // Eight requests of 12 bytes, numbered 1 to 8. Each replaces the one before, so only number 8 is
  // still waiting.
  QVERIFY(server.WaitForBytes(96));
  QCOMPARE(client.LastTransactionID(), quint16(8));
  // A late reply to transaction 7 does not fail the request of transaction 8.
  server.Send(Mbap(7, Hex("03 02 00 07")));
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 1; }, WaitMs));
  QCOMPARE(log.Items.size(), 0);
  server.Send(Mbap(8, Hex("03 02 00 08")));
  QVERIFY(log.WaitFor(1));
  QCOMPARE(log.Items[0].Words, Words({8}));
  // The same reply again is judged once only.
  server.Send(Mbap(8, Hex("03 02 00 08")));
  // The first copy ended the request, so the second finds none waiting. It is counted as dropped
  // and raises no event.
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 2; }, WaitMs));
  QCOMPARE(log.Items.size(), 1);
  // A transaction this client never sent is a mismatch: the two low bytes are reported.
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  // The ninth request, at 12 bytes each.
  QVERIFY(server.WaitForBytes(108));
  server.Send(Mbap(0x0177, Hex("03 02 00 09")));
  QVERIFY(log.WaitFor(2));
  QCOMPARE(log.Items[1].Name, QStringLiteral("OnResponseMismatch"));
  // The request's own number comes first, then the low byte of the one received: 9, and 0x77 of
  // 0x0177.
  QCOMPARE(int(log.Items[1].Code1), 9);
  QCOMPARE(int(log.Items[1].Code2), 0x77);
  // With the request given up, its real reply comes too late.
  server.Send(Mbap(9, Hex("03 02 00 09")));
  QVERIFY(WaitUntil([&] { return client.DroppedReplies() == 3; }, WaitMs));
  QCOMPARE(log.Items.size(), 2);
}

// A length field that cannot belong to a Modbus frame fails the request once; the stream is
// dropped and the next request works.
void TestModbusTcp::unframeableStreamFailsTheRequestOnce() {
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(12));
  // Empties the store, so that the next Exchange starts with its own request.
  server.Take(12);
  // The length field says 65535, while a Modbus TCP frame has at most 254 bytes behind it. The end
  // of such a frame cannot be found, so the bytes after it must not be read as further frames,
  // each with an event of its own.
  server.Send(Hex("01 00 00 00 FF FF 01 03 02 00 01 00 00 00 00 00 00 00"));
  QVERIFY(log.WaitFor(1));
  WaitProcessingEvents(20);
  QCOMPARE(log.Items.size(), 1);
  QCOMPARE(log.Items[0].Name, QStringLiteral("OnResponseError"));
  QCOMPARE(int(log.Items[0].Code2), int(mbeMalformedReply));

  // A protocol identifier other than 0 is not Modbus.
  QVERIFY(!Exchange(client, server, [](auto &c) { return c.ReadHoldingRegisters(0, 1); }, {}).isEmpty());
  server.Send(Mbap(2, Hex("03 02 00 01"), 1));
  QVERIFY(log.WaitFor(2));
  QCOMPARE(log.Items[1].Name, QStringLiteral("OnResponseError"));
  QCOMPARE(int(log.Items[1].Code2), int(mbeMalformedReply));

  // A sound exchange proves that neither of the two failures left bytes or a pending request
  // behind.
  QVERIFY(!Exchange(
               client, server, [](auto &c) { return c.ReadHoldingRegisters(0, 1); }, Hex("03 02 12 34"))
               .isEmpty());
  QVERIFY(log.WaitFor(3));
  QCOMPARE(log.Items[2].Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(log.Items[2].Words, Words({0x1234}));
}

void TestModbusTcp::readResponseDecodesTheLastReplyAgain() {
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  quint16 none[2] = {};
  // False without an event: the log holds just one entry after the first reply below.
  QVERIFY(!client.ReadResponse(none)); // nothing received yet

  QVERIFY(!Exchange(
               client, server, [](auto &c) { return c.ReadHoldingRegisters(0, 3); },
               Hex("03 06 00 01 00 02 00 03"))
               .isEmpty());
  QVERIFY(log.WaitFor(1));
  quint16 two[3] = {0, 0, 0xEEEE};
  // The reply has three registers and the span two words. The result is still true, the surplus
  // register is left out, and the marker 0xEEEE behind the span must survive.
  QVERIFY(client.ReadResponse(std::span(two, 2))); // never written past the caller's words
  QCOMPARE(two[0], quint16(1));
  QCOMPARE(two[1], quint16(2));
  QCOMPARE(two[2], quint16(0xEEEE));
  QCOMPARE(log.Items.size(), 1); // no second data event

  QVERIFY(!Exchange(
               client, server, [](auto &c) { return c.ReadCoils(0, 1); }, Hex("01 02 0F 80"))
               .isEmpty());
  QVERIFY(log.WaitFor(2));
  quint16 bits[1] = {};
  QVERIFY(client.ReadResponse(bits));
  // Bits come back packed in words, as in the event: 0F 80 becomes 0x800F.
  QCOMPARE(bits[0], quint16(0x800F));

  QVERIFY(!Exchange(
               client, server, [](auto &c) { return c.ReadInputRegisters(0, 1); }, Hex("84 03"))
               .isEmpty());
  QVERIFY(log.WaitFor(3));
  // When the last reply was an exception, decoding it again fails and raises its error event
  // again. That makes the fourth entry after three exchanges.
  QVERIFY(!client.ReadResponse(bits));
  QCOMPARE(log.Items.size(), 4);
  QCOMPARE(log.Items[3].Name, QStringLiteral("OnResponseError"));
  QCOMPARE(int(log.Items[3].Code1), 4);
  QCOMPARE(int(log.Items[3].Code2), 3);
}

// The frame length is 0 for a refused request. A sent one has 12 bytes if it is a read or a single
// write, otherwise 13 plus its data: header 7, function 1, start 2, quantity 2 and byte count 1.
void TestModbusTcp::forbiddenRequestsAreRefused_data() {
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<bool>("sent");
  QTest::addColumn<int>("frameLength");
  QTest::newRow("130 registers") << TOperation([](auto &c) {
    return c.WriteRegisters(0, QList<quint16>(130, 1));
  }) << false << 0;
  QTest::newRow("124 registers") << TOperation([](auto &c) {
    return c.WriteRegisters(0, QList<quint16>(124, 1));
  }) << false << 0;
  // The largest register write: 13 + 246 = 259 bytes. One register more is refused as a whole, not
  // cut down.
  QTest::newRow("123 registers") << TOperation([](auto &c) {
    return c.WriteRegisters(0, QList<quint16>(123, 1));
  }) << true << 13 + 2 * 123;
  // 247 characters need 124 registers, one more than a write may carry.
  QTest::newRow("string of 247 characters")
      << TOperation([](auto &c) { return c.WriteString(0, QByteArray(247, 'x')); }) << false << 0;
  QTest::newRow("251 coils") << TOperation([](auto &c) { return c.WriteCoils(0, 0, QList<bool>(251, true)); })
                             << false << 0;
  // 250 coils take 32 bytes, the last of them partly used. The limit is the client's own; the
  // protocol would allow 1968.
  QTest::newRow("250 coils") << TOperation([](auto &c) { return c.WriteCoils(0, 0, QList<bool>(250, true)); })
                             << true << 13 + 32;
  // Nothing to read or write, or a range beyond the last address.
  QTest::newRow("0 registers") << TOperation([](auto &c) { return c.ReadHoldingRegisters(5, 0); }) << false
                               << 0;
  QTest::newRow("0 input registers") << TOperation([](auto &c) { return c.ReadInputRegisters(5, 0); })
                                     << false << 0;
  QTest::newRow("0 coil words") << TOperation([](auto &c) { return c.ReadCoils(5, 0); }) << false << 0;
  QTest::newRow("no registers to write")
      << TOperation([](auto &c) { return c.WriteRegisters(5, {}); }) << false << 0;
  QTest::newRow("no coils to write") << TOperation([](auto &c) { return c.WriteCoils(5, 3, {}); }) << false
                                     << 0;
  // Ten registers from 65526 end exactly at 65535. Starting one higher, in the next row, would end
  // at 65536.
  QTest::newRow("registers up to 65535")
      << TOperation([](auto &c) { return c.ReadHoldingRegisters(65526, 10); }) << true << 12;
  QTest::newRow("registers past 65535")
      << TOperation([](auto &c) { return c.ReadHoldingRegisters(65527, 10); }) << false << 0;
  // Without the base register the range would be allowed, as it ends at 65527. With 10 added it
  // ends at 65537.
  QTest::newRow("base register carries past 65535") << TOperation([](auto &c) {
    c.BaseRegister = 10;
    const bool sent = c.ReadInputRegisters(65520, 8);
    // Set back because the test sends its marker with the same client, and expects it at register
    // 1.
    c.BaseRegister = 0;
    return sent;
  }) << false << 0;
  QTest::newRow("base register carries one register past 65535") << TOperation([](auto &c) {
    c.BaseRegister = 2;
    const bool sent = c.ReadHoldingRegisters(65535, 1);
    c.BaseRegister = 0;
    return sent;
  }) << false << 0;
  QTest::newRow("single register write past 65535 by the base register") << TOperation([](auto &c) {
    c.BaseRegister = 1;
    const bool sent = c.WriteRegister(65535, 7);
    c.BaseRegister = 0;
    return sent;
  }) << false << 0;
  QTest::newRow("single coil write past 65535 by the base register") << TOperation([](auto &c) {
    c.BaseRegister = 1;
    const bool sent = c.WriteCoil(65535, true);
    c.BaseRegister = 0;
    return sent;
  }) << false << 0;
  QTest::newRow("single coil write at 65535")
      << TOperation([](auto &c) { return c.WriteCoil(65535, true); }) << true << 12;
  QTest::newRow("write past 65535") << TOperation([](auto &c) {
    return c.WriteRegisters(65535, {1, 2});
  }) << false << 0;
  QTest::newRow("write ending at 65535") << TOperation([](auto &c) {
    return c.WriteRegisters(65534, {1, 2});
  }) << true << 13 + 4;
  // Four coils from 65533 would end at 65536. Coil writes count single coils, not words.
  QTest::newRow("coils past 65535") << TOperation([](auto &c) {
    return c.WriteCoils(65533, 0, {true, true, true, true});
  }) << false << 0;
  // Bit reads address words of 16 bits: word 4095 holds the last bits, word 4096 would wrap to 0.
  QTest::newRow("coils of word 4095")
      << TOperation([](auto &c) { return c.ReadCoils(4095, 1); }) << true << 12;
  // 4096 times 16 is 65536, which is 0 in 16 bits; sent that way, the request would read the first
  // coils instead.
  QTest::newRow("coils of word 4096")
      << TOperation([](auto &c) { return c.ReadCoils(4096, 1); }) << false << 0;
  QTest::newRow("coils of word 4097")
      << TOperation([](auto &c) { return c.ReadCoils(4097, 1); }) << false << 0;
  // Starts on a valid word, but its third word is 4096, so the end of the range has to be checked
  // as well as the start.
  QTest::newRow("input bits across the end")
      << TOperation([](auto &c) { return c.ReadInputBits(4094, 3); }) << false << 0;
}

void TestModbusTcp::forbiddenRequestsAreRefused() {
  QFETCH(TOperation, op);
  QFETCH(bool, sent);
  QFETCH(int, frameLength);
  TRawServer server;
  TraModBusTCPClient client;
  QVERIFY(ConnectTo(client, server));
  QCOMPARE(op(client), sent);
  // The marker makes a missing frame provable: once it has arrived, anything sent before it must
  // be there too, since TCP keeps the order.
  QVERIFY(client.WriteRegister(1, 1)); // a marker behind it
  QVERIFY(server.WaitForBytes(frameLength + 12));
  WaitProcessingEvents(20);
  // For a refused request only the marker's 12 bytes may be there, so not even a header went out.
  QCOMPARE(server.Received.size(), frameLength + 12);
  QCOMPARE(server.Received.right(5), Hex("06 00 01 00 01"));
  // The length field leaves out the six bytes up to its own end: 253 for the frame of 259 bytes.
  if (sent)
    QCOMPARE(int(static_cast<quint8>(server.Received[4]) << 8 | static_cast<quint8>(server.Received[5])),
             frameLength - 6);
}

// Each answer gives the bytes to send, the sizes of the pieces to cut them into, and a tail for
// later. An empty event name means the client must still be waiting, because the bytes so far
// could be the start of a sound frame.
void TestModbusTcp::hostileServer_data() {
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<THostileAnswer>("answer");
  QTest::addColumn<QString>("event"); // empty: none
  const TOperation holding2 = [](auto &c) { return c.ReadHoldingRegisters(0, 2); };
  // The model answer of 13 bytes, with 7 in its length field. The bad answers below are mostly cut
  // or altered copies of it.
  const auto good = [](const QByteArray &request) { return Mbap(TidOf(request), Hex("03 04 00 01 00 02")); };
  const auto row = [](const char *name, const TOperation &op, const THostileAnswer &answer,
                      const char *event) {
    QTest::newRow(name) << op << answer << QString::fromLatin1(event);
  };
  row(
      "reply in pieces", holding2,
      [=](const QByteArray &r) {
        return THostileReply{good(r), {1, 4, 3, 2}, {}};
      },
      "OnReadHoldingRegisters");
  // Nine bytes of 13: the header and two more. That is no error yet, just an unfinished frame.
  row(
      "truncated, then silence", holding2,
      [=](const QByteArray &r) {
        return THostileReply{good(r).left(9), {}, {}};
      },
      "");
  row(
      "header, the rest late", holding2,
      [=](const QByteArray &r) {
        return THostileReply{good(r).left(7), {}, good(r).mid(7)};
      },
      "");
  // A length of 4 covers the unit, the function, the byte count and one data byte, while the count
  // promises four. The frame is whole by its length, so it is judged at once.
  row(
      "length field too small", holding2,
      [=](const QByteArray &r) {
        QByteArray f = good(r);
        f[5] = 4; // the length ends inside the registers
        return THostileReply{f, {}, {}};
      },
      "OnResponseError");
  // The length grows from 7 to 11, so the client waits for 17 bytes and gets 13. Four zero bytes
  // are kept as the tail.
  row(
      "length field too large, the rest late", holding2,
      [=](const QByteArray &r) {
        QByteArray f = good(r);
        f[5] = static_cast<char>(f[5] + 4);
        return THostileReply{f, {}, Hex("00 00 00 00")};
      },
      "");
  row(
      "protocol identifier 1", holding2,
      [=](const QByteArray &r) {
        return THostileReply{Mbap(TidOf(r), Hex("03 04 00 01 00 02"), 1), {}, {}};
      },
      "OnResponseError");
  // Read as a header, the noise has protocol identifier and length 0xFFFF, neither of which fits
  // Modbus.
  row(
      "noise", holding2,
      [](const QByteArray &) {
        return THostileReply{QByteArray(20, '\xFF'), {}, {}};
      },
      "OnResponseError");
  row(
      "echo differing", [](auto &c) { return c.WriteRegister(7, 1); },
      [](const QByteArray &r) {
        return THostileReply{Mbap(TidOf(r), Hex("06 00 07 00 02")), {}, {}};
      },
      "OnResponseError");
  row(
      "short byte count", holding2,
      [](const QByteArray &r) {
        return THostileReply{Mbap(TidOf(r), Hex("03 02 00 01")), {}, {}};
      },
      "OnResponseError");
  // The complete reply is delivered. The five bytes behind it end inside the next header, and the
  // rest of that frame is kept as the tail.
  row(
      "reply and the start of another", holding2,
      [=](const QByteArray &r) {
        return THostileReply{good(r) + good(r).left(5), {}, good(r).mid(5)};
      },
      "OnReadHoldingRegisters");
}

// Bad answers alternating with good ones: whatever the server did, the next healthy exchange
// succeeds, on a new connection where the stream had to be given up.
void TestModbusTcp::hostileServer() {
  QFETCH(TOperation, op);
  QFETCH(THostileAnswer, answer);
  QFETCH(QString, event);
  THostileServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  QVERIFY(ConnectTo(client, server));
  // The same client goes through three rounds, so anything a bad answer leaves behind would show
  // in the healthy exchange or in the next round.
  for (int round = 0; round < 3; ++round) {
    const qsizetype before = log.Items.size();
    QVERIFY(op(client));
    const QByteArray request = server.NextRequest();
    QVERIFY(!request.isEmpty());
    server.Answer(answer(request));
    if (event.isEmpty()) {
      // Nothing announces that no event will come, so the loop gets a short time in which one
      // could.
      WaitProcessingEvents(20);
      QCOMPARE(log.Items.size(), before);
    } else {
      QVERIFY(log.WaitFor(int(before) + 1));
      QCOMPARE(log.Items.last().Name, event);
      if (event == QLatin1String("OnResponseError"))
        QCOMPARE(int(log.Items.last().Code2), int(mbeMalformedReply));
    }

    const qsizetype healthyBefore = log.Items.size();
    QVERIFY(client.ReadHoldingRegisters(10, 2));
    const QByteArray healthy = server.NextRequest();
    // Behind the 7 header bytes stands the request itself. Start address 10 tells it apart from
    // the request that got the bad answer, which shows that the healthy request really went out.
    QCOMPARE(healthy.mid(7), Hex("03 00 0A 00 02"));
    // Uses the number of the healthy request, as the client may have opened a new connection and
    // counted afresh.
    server.SendThenTail(Mbap(TidOf(healthy), Hex("03 04 12 34 56 78")));
    QVERIFY(log.WaitFor(int(healthyBefore) + 1));
    WaitProcessingEvents(20); // a late event would be a fault
    QCOMPARE(log.Items.size(), healthyBefore + 1);
    QCOMPARE(log.Items.last().Name, QStringLiteral("OnReadHoldingRegisters"));
    QCOMPARE(log.Items.last().Words, Words({0x1234, 0x5678}));
    // A connection opened again in place of the owner's stays open.
    QVERIFY(client.Connected());
  }
}

void TestModbusTcp::autoConnectKeepsTheConnectionForTheReply() {
  TRawServer server;
  TraModBusTCPClient client;
  TEventLog log(client);
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(server.Port());
  client.TimeOut = 3000;
  QVERIFY(!client.Connected());
  // No Connect was called: the request starts the connection itself and returns true before it has
  // been sent.
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(12));
  QCOMPARE(TidOf(server.Received), quint16(1));
  QVERIFY(client.Connected());
  server.Send(Mbap(1, Hex("03 02 AB CD"), 0, 255)); // the unit asked, 255 unless set
  QVERIFY(log.WaitFor(1));
  QCOMPARE(log.Items[0].Words, Words({0xABCD}));
  // The connection the request opened ends with its reply.
  QVERIFY(WaitUntil([&] { return !client.Connected(); }, WaitMs));
}

void TestModbusTcp::autoConnectClosesAfterTimeOutWithoutReply() {
  TRawServer server;
  TraModBusTCPClient client;
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(server.Port());
  // Short, because the test has to sit it out. No reply is ever sent, so the time-out is what ends
  // the connection.
  client.TimeOut = 200;
  QVERIFY(client.WriteRegister(3, 4));
  QVERIFY(server.WaitForBytes(12));
  // Having sent its request, the client must hold the line open for the reply and not close it at
  // once.
  QVERIFY(client.Connected());
  QVERIFY(WaitUntil([&] { return !client.Connected(); }, WaitMs));
}

void TestModbusTcp::autoConnectFailsWhenNobodyListens_data() {
  QTest::addColumn<bool>("hanging");
  QTest::newRow("nobody listens") << false;
  QTest::newRow("nobody answers the connect") << true;
}

// The request waits, without blocking, for the connect it started; a refusal, or no answer within
// TimeOut, takes it along, and no event follows.
void TestModbusTcp::autoConnectFailsWhenNobodyListens() {
  QFETCH(bool, hanging);
  // Both targets are set up for either row, and the row picks one: a port that refuses the
  // connect, or a listener that leaves it unanswered.
  const TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  test::THangingListener listener;
  QVERIFY(listener.Port != 0);
  TraModBusTCPClient client;
  TEventLog log(client);
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(hanging ? listener.Port : closed.Port);
  // The hanging connect ends only by the time-out, so it is kept short there. The refusal comes by
  // itself, before the longer one runs out.
  client.TimeOut = hanging ? 50 : 500;
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  // Still connecting right after the call returned, which proves that the call did not wait for
  // the outcome.
  QCOMPARE(client.Socket().state(), QAbstractSocket::ConnectingState);
  QVERIFY(WaitUntil([&] { return client.Socket().state() == QAbstractSocket::UnconnectedState; }, WaitMs));
  WaitProcessingEvents(20);
  QVERIFY(log.Items.isEmpty());
  // Without AutoConnect a request on a closed connection is refused at once instead of opening
  // one.
  client.AutoConnect = false;
  QVERIFY(!client.ReadHoldingRegisters(0, 1)); // nothing to send on
}

void TestModbusTcp::peerReadsAndWrites_data() {
  QTest::addColumn<QString>("peer");
  QTest::newRow("libmodbus") << QStringLiteral("libmodbus");
  QTest::newRow("pymodbus") << QStringLiteral("pymodbus");
}

// Every function against a server nobody here wrote.
void TestModbusTcp::peerReadsAndWrites() {
  QFETCH(QString, peer);
  const quint16 port = peer == QLatin1String("libmodbus") ? libmodbus_.Port : pymodbus_.Port;
  TraModBusTCPClient client;
  TEventLog log(client);
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(port);
  client.SetUnitID(1);
  client.Connect();
  QVERIFY(WaitUntil([&] { return client.Connected(); }, WaitMs));

  // Sends one request and returns a copy of its first event. If the request is refused or no event
  // comes, the empty event fails the comparison that follows. The log is cleared first, so an
  // earlier event cannot be taken for the answer.
  const auto ask = [&](const TOperation &op) -> TEvent {
    log.Items.clear();
    if (!op(client) || !log.WaitFor(1))
      return {};
    return log.Items[0];
  };

  TEvent e = ask([](auto &c) { return c.ReadHoldingRegisters(10, 5); });
  QCOMPARE(e.Name, QStringLiteral("OnReadHoldingRegisters"));
  QCOMPARE(e.Words, Words({peer::HoldingAt(10), peer::HoldingAt(11), peer::HoldingAt(12), peer::HoldingAt(13),
                           peer::HoldingAt(14)}));

  // 125 registers is the most one read may ask for, so this also tests the longest register reply.
  e = ask([](auto &c) { return c.ReadHoldingRegisters(0, 125); });
  QCOMPARE(e.Count, 125);
  QCOMPARE(e.Words.last(), peer::HoldingAt(124));

  e = ask([](auto &c) { return c.ReadInputRegisters(100, 3); });
  QCOMPARE(e.Name, QStringLiteral("OnReadInputRegisters"));
  QCOMPARE(e.Words,
           Words({peer::InputRegisterAt(100), peer::InputRegisterAt(101), peer::InputRegisterAt(102)}));

  // Bit reads address words: word 1 is coils 16 to 31.
  e = ask([](auto &c) { return c.ReadCoils(1, 2); });
  QCOMPARE(e.Name, QStringLiteral("OnReadCoils"));
  QCOMPARE(e.Count, 32);
  for (int i = 0; i < 32; ++i)
    QCOMPARE(bool(e.Words[i / 16] & (1 << (i % 16))), peer::CoilAt(16 + i));

  e = ask([](auto &c) { return c.ReadCoils(0, 125); });
  QCOMPARE(e.Count, 2000);
  // Word 124, bit 15 is the last of the 2000 bits: 124 times 16 plus 15 is 1999.
  QCOMPARE(bool(e.Words[124] & 0x8000), peer::CoilAt(1999));

  e = ask([](auto &c) { return c.ReadInputBits(3, 1); });
  QCOMPARE(e.Name, QStringLiteral("OnReadInputBits"));
  QCOMPARE(e.Count, 16);
  for (int i = 0; i < 16; ++i)
    QCOMPARE(bool(e.Words[0] & (1 << i)), peer::InputBitAt(48 + i));

  e = ask([](auto &c) { return c.WriteRegister(500, 0xBEEF); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  QCOMPARE(e.Count, 0);
  // Reads the neighbours too, which must still hold the pattern: the write hit register 500 and
  // nothing beside it.
  e = ask([](auto &c) { return c.ReadHoldingRegisters(499, 3); });
  QCOMPARE(e.Words, Words({peer::HoldingAt(499), 0xBEEF, peer::HoldingAt(501)}));

  QList<quint16> many;
  // Every value differs, so a shifted or swapped register shows up when they are read back.
  for (int i = 0; i < MaxWriteRegisters; ++i)
    many.append(static_cast<quint16>(0xA000 + i));
  e = ask([&](auto &c) { return c.WriteRegisters(600, many); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(600, MaxWriteRegisters); });
  QCOMPARE(e.Words, many);

  e = ask([](auto &c) { return c.WriteString(800, "ABC"); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadHoldingRegisters(800, 2); });
  // The server sees the characters in the order the frame test expects, the first one in the low
  // byte.
  QCOMPARE(e.Words, Words({0x4241, 0x0043}));

  // Single coils are addressed by coil number: 4000 is bit 0 of word 250.
  QVERIFY(!peer::CoilAt(4000) && peer::CoilAt(4002));
  // The pattern has coil 4000 off and 4002 on, so each of the two writes really changes something.
  e = ask([](auto &c) { return c.WriteCoil(4000, true); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.WriteCoil(4002, false); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  // 4016 is bit 0 of word 251, so these coils share no word with the two single ones.
  e = ask([](auto &c) { return c.WriteCoils(4016, 0, {true, false, true, true, false}); });
  QCOMPARE(e.Name, QStringLiteral("OnWriteResult"));
  e = ask([](auto &c) { return c.ReadCoils(250, 2); });
  QCOMPARE(e.Count, 32);
  // Of the three lowest bits only the first may be set: 4000 was switched on, 4002 off, and 4001
  // was left as it was.
  QCOMPARE(e.Words[0] & 0x7, 0x1);
  // Masks the five coils written; on, off, on, on, off is 0x0D.
  QCOMPARE(e.Words[1] & 0x1F, 0x0D);

  // Beyond the image of 2048 registers the server answers with an exception.
  e = ask([](auto &c) { return c.ReadHoldingRegisters(3000, 2); });
  QCOMPARE(e.Name, QStringLiteral("OnResponseError"));
  QCOMPARE(int(e.Code1), int(mbfReadHoldingRegs));
  QCOMPARE(int(e.Code2), int(mbeIllegalAddress));
  // Over the whole conversation each reply matched its request by transaction and unit.
  QCOMPARE(client.DroppedReplies(), 0);
}

// Runs without a display: sockets, timers and processes need an event loop, but no window system.
QTEST_GUILESS_MAIN(TestModbusTcp)
#include "tst_modbustcp.moc"
