// The request frames of the FINS/TCP and PCOM clients byte for byte, as one table, and the
// numbers that run from request to request.
#include "PlcTestKit.h"
#include "ProgramDir.h"
#include "raFinsConsts.h"
#include "raModbusRTUxTCPClient.h"
#include "raModbusTCPClient.h"
#include "raPComTCP.h"
#include "raPcom.h"

#include <QtTest>

#include <functional>

using namespace tarvindo;
using namespace kit;

using TOperation = std::function<bool(TraPlcClient &)>;
// QFETCH and addColumn pass values through Qt's meta-type system, so the function type is declared
// to it here, at global scope as the macro requires.
Q_DECLARE_METATYPE(TOperation)

namespace {

// A PCOM line as it travels: its text, then CR.
QByteArray Line(const char *text) {
  return QByteArray(text) + '\r';
}

// The PCOM/TCP prefix of transaction 1 in front of 'line'.
QByteArray Prefixed(const QByteArray &line) {
  // The explicit size of 4 keeps the zero byte inside the literal, which would otherwise end the
  // string. The length goes into the low byte with a fixed zero as the high byte, so this helper
  // holds only for lines under 256 bytes, CR included: "/00RW0010022C" plus CR gives 0E 00.
  return QByteArray("\x01\x00\x65\x30", 4) + static_cast<char>(line.size()) + '\0' + line;
}

} // namespace

// Qt Test runs initTestCase first and cleanupTestCase last, and calls a slot's _data function
// before running that slot once per row. The slots share only the program directory; each one that
// talks to a client makes its own client and its own far end, so numbering starts afresh.
class TestPlcFrames : public QObject {
  Q_OBJECT

  QTemporaryDir programDir_;

 private slots:
  void initTestCase();
  void cleanupTestCase();

  void requestFrame_data();
  void requestFrame();
  void serialLine_data();
  void serialLine();
  void finsServiceIdRepeatsAfter256();
  void pcomTransactionNumbersWrap();
  void pcomHelpers();
  void closedSocketWithoutAutoConnect_data();
  void closedSocketWithoutAutoConnect();
};

void TestPlcFrames::initTestCase() {
  QVERIFY(programDir_.isValid());
  SetProgramDir(programDir_.path()); // the error channel's log goes there
  QVERIFY(QDir(programDir_.path()).mkpath(QStringLiteral("LOG")));
}

// Runs while programDir_ still exists, so the program directory no longer names that folder when
// the member's destructor deletes it.
void TestPlcFrames::cleanupTestCase() {
  SetProgramDir(QString());
}

void TestPlcFrames::requestFrame_data() {
  QTest::addColumn<QString>("client");
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<bool>("sent");
  QTest::addColumn<QByteArray>("frame");
  // A refused request has an empty frame and sent = false; requestFrame then expects the call to
  // return false and no byte in front of its marker.
  const auto fins = [](const char *name, TOperation op, QByteArray frame, bool sent = true) {
    QTest::newRow(name) << QStringLiteral("fins") << op << sent << frame;
  };
  // The prefix is added only to lines that are sent. Prefixed on an empty line would still give
  // six bytes, and a refused row has to expect none.
  const auto pcom = [](const char *name, TOperation op, QByteArray line, bool sent = true) {
    QTest::newRow(name) << QStringLiteral("pcomtcp") << op << sent << (sent ? Prefixed(line) : QByteArray());
  };
  // Sets two routing bytes before the operation runs. The downcast holds because requestFrame
  // makes a TraFinsTCPClient for each "fins" row; an operation built here must not be put in a
  // "pcomtcp" row.
  const auto finsRouted = [](std::function<bool(TraFinsTCPClient &)> op) {
    return TOperation([op](TraPlcClient &c) {
      auto &f = static_cast<TraFinsTCPClient &>(c);
      f.DA1 = 1;
      f.SA1 = 2;
      return op(f);
    });
  };

  // Counting from 0, bytes 4 to 7 hold the length of what follows them: 1A is 26, so the frame is
  // 34 bytes. DA1 = 1 lands in byte 20, SA1 = 2 in byte 23, and byte 25 is the service identifier,
  // 1 for the first request. Then come 01 01 for a read, address 100 as 00 64 and count 10 as 00
  // 0A.
  fins("fins read, first after connect", finsRouted([](auto &c) { return c.ReadHoldingRegisters(100, 10); }),
       Hex("46 49 4E 53 00 00 00 1A 00 00 00 02 00 00 00 00 80 00 00 00 01 00 00 02 00 01 01 01 82 00 64 00 "
           "00 "
           "0A"));
  // A write has 01 02 where a read has 01 01, and its data follows the count. One word adds two
  // bytes, so the length grows from 1A to 1C and the frame to 36 bytes.
  fins(
      "fins write register", [](auto &c) { return c.WriteRegister(5, 0x1234); },
      Hex("46 49 4E 53 00 00 00 1C 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 02 82 00 05 00 "
          "00 "
          "01 12 34"));
  // Too long a read is shortened, not refused: the call returns true and the count field holds 03
  // E7, which is 999. The caller gets no sign of it from the return value.
  fins(
      "fins read of 1200 blocks asks 999", [](auto &c) { return c.ReadCoils(0, 1200); },
      Hex("46 49 4E 53 00 00 00 1A 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 01 82 00 00 00 "
          "03 "
          "E7"));
  fins(
      "fins every read is a DM read", [](auto &c) { return c.ReadInputRegisters(0x1234, 2); },
      Hex("46 49 4E 53 00 00 00 1A 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 01 82 12 34 00 "
          "00 "
          "02"));
  // The seven values all differ, so two swapped fields would show. They fill bytes 18 to 24 in the
  // order they are assigned.
  fins(
      "fins routing bytes",
      [](auto &c) {
        auto &f = static_cast<TraFinsTCPClient &>(c);
        f.GCT = 2, f.DNA = 3, f.DA1 = 4, f.DA2 = 5, f.SNA = 6, f.SA1 = 7, f.SA2 = 8;
        return f.ReadHoldingRegisters(0, 1);
      },
      Hex("46 49 4E 53 00 00 00 1A 00 00 00 02 00 00 00 00 80 00 02 03 04 05 06 07 08 01 01 01 82 00 00 00 "
          "00 "
          "01"));
  // Words at and past the last address, the base register added: past it nothing is sent, since a
  // 16-bit address would wrap to other words.
  fins(
      "fins base register up to 65535",
      [](auto &c) {
        c.BaseRegister = 2;
        return c.ReadHoldingRegisters(65533, 1);
      },
      Hex("46 49 4E 53 00 00 00 1A 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 01 82 FF FF 00 "
          "00 "
          "01"));
  // 65534 + 2 is 65536, one more than 16 bits hold; cut to 16 bits it would address word 0.
  fins(
      "fins base register carries past 65535",
      [](auto &c) {
        c.BaseRegister = 2;
        return c.ReadHoldingRegisters(65534, 1);
      },
      QByteArray(), false);
  // The start address fits, but the second word would be 65536. The check therefore has to cover
  // the last word of the range and not only the first.
  fins(
      "fins read past 65535", [](auto &c) { return c.ReadHoldingRegisters(65535, 2); }, QByteArray(), false);
  // Two words from 65534 end exactly at 65535 and are allowed. Four data bytes make the length 1A
  // + 4 = 1E.
  fins(
      "fins write ending at 65535",
      [](auto &c) {
        return c.WriteRegisters(65534, {1, 2});
      },
      Hex("46 49 4E 53 00 00 00 1E 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 02 82 FF FE 00 "
          "00 "
          "02 00 01 00 02"));
  fins(
      "fins write past 65535",
      [](auto &c) {
        return c.WriteRegisters(65535, {1, 2});
      },
      QByteArray(), false);
  fins(
      "fins coil is a word of 1", [](auto &c) { return c.WriteCoil(7, true); },
      Hex("46 49 4E 53 00 00 00 1C 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 02 82 00 07 00 "
          "00 "
          "01 00 01"));
  // Three coils become three words, six bytes, so the length is 1A + 6 = 20. The second argument
  // leaves no trace in the frame.
  fins(
      "fins coils, one word each, blocks ignored",
      [](auto &c) {
        return c.WriteCoils(10, 1, {true, false, true});
      },
      Hex("46 49 4E 53 00 00 00 20 00 00 00 02 00 00 00 00 80 00 00 00 00 00 00 00 00 01 01 02 82 00 0A 00 "
          "00 "
          "03 00 01 00 00 00 01"));
  // Unlike the read of 1200 above, an oversized write is not cut down: the call returns false and
  // nothing goes out.
  fins(
      "fins write of 1000 words is refused",
      [](auto &c) { return c.WriteRegisters(0, QList<quint16>(1000, 1)); }, QByteArray(), false);
  // The node request has command 0 and ends after the 20-byte header: its length 0C is 12, and
  // there are no routing bytes and no service identifier.
  fins(
      "fins node request", [](auto &c) { return static_cast<TraFinsTCPClient &>(c).SendNode(); },
      Hex("46 49 4E 53 00 00 00 0C 00 00 00 00 00 00 00 00 00 00 00 00"));

  pcom(
      "pcom read words", [](auto &c) { return c.ReadHoldingRegisters(16, 2); }, Line("/00RW0010022C"));
  pcom(
      "pcom read system integers", [](auto &c) { return c.ReadInputRegisters(1, 3); }, Line("/00GF00010311"));
  // The second argument counts words while the line counts bits, so 1 is sent as 10 hex, which is
  // 16.
  pcom(
      "pcom read bits of word 0", [](auto &c) { return c.ReadCoils(0, 1); }, Line("/00RB00001015"));
  // The word number is turned into a bit number: word 2 starts at bit 32, sent as 0020.
  pcom(
      "pcom read bits of word 2", [](auto &c) { return c.ReadCoils(2, 1); }, Line("/00RB00201017"));
  // The length field has two digits: 15 words of bits (240) fit, 16 (256) do not.
  pcom(
      "pcom read 15 words of bits", [](auto &c) { return c.ReadCoils(2, 15); }, Line("/00RB0020F02C"));
  pcom(
      "pcom read 16 words of bits", [](auto &c) { return c.ReadCoils(2, 16); }, QByteArray(), false);
  // The address field holds the first bit, 16 x the word: word 4095 is the last.
  pcom(
      "pcom bits of word 4095", [](auto &c) { return c.ReadCoils(4095, 1); }, Line("/00RBFFF01057"));
  pcom(
      "pcom bits of word 4096", [](auto &c) { return c.ReadCoils(4096, 1); }, QByteArray(), false);
  pcom(
      "pcom read system bits", [](auto &c) { return c.ReadInputBits(1, 1); }, Line("/00GS0010101C"));
  // Coil writes are addressed by the single bit: 5 is sent as 0005, without the factor of 16 that
  // ReadCoils applies to its start.
  pcom(
      "pcom write coil", [](auto &c) { return c.WriteCoil(5, true); }, Line("/00SB00050114C"));
  pcom(
      "pcom write register", [](auto &c) { return c.WriteRegister(10, 0xBEEF); }, Line("/00SW000A01BEEF4E"));
  // The count 03 is followed by one character per coil, "101", then the checksum BB.
  pcom(
      "pcom write coils",
      [](auto &c) {
        return c.WriteCoils(10, 0, {true, false, true});
      },
      Line("/00SB000A03101BB"));
  pcom(
      "pcom write registers",
      [](auto &c) {
        return c.WriteRegisters(0x10, {0x0001, 0xABCD});
      },
      Line("/00SW0010020001ABCDF8"));
  pcom(
      "pcom base register up to 65535",
      [](auto &c) {
        c.BaseRegister = 2;
        return c.ReadHoldingRegisters(65533, 1);
      },
      Line("/00RWFFFF0182"));
  pcom(
      "pcom base register carries past 65535",
      [](auto &c) {
        c.BaseRegister = 2;
        return c.ReadHoldingRegisters(65534, 1);
      },
      QByteArray(), false);
  pcom(
      "pcom write ending at 65535",
      [](auto &c) {
        return c.WriteRegisters(65534, {1, 2});
      },
      Line("/00SWFFFE020001000206"));
  pcom(
      "pcom write past 65535",
      [](auto &c) {
        return c.WriteRegisters(65535, {1, 2});
      },
      QByteArray(), false);
  pcom(
      "pcom coil 65535", [](auto &c) { return c.WriteCoil(65535, true); }, Line("/00SBFFFF0119F"));
  // Two hex digits end at FF, 255 coils. A count of 256 would need a third digit, so the write is
  // refused as a whole.
  pcom(
      "pcom 256 coils in one line", [](auto &c) { return c.WriteCoils(0, 0, QList<bool>(256, true)); },
      QByteArray(), false);
}

// Each row gets a new server and a new client, which is why the expected frames can carry number
// 1.
void TestPlcFrames::requestFrame() {
  QFETCH(QString, client);
  QFETCH(TOperation, op);
  QFETCH(bool, sent);
  QFETCH(QByteArray, frame);
  TRawServer server;
  std::unique_ptr<TraPlcClient> plc;
  if (client == QLatin1String("fins")) {
    auto c = std::make_unique<TraFinsTCPClient>();
    c->Addr = QStringLiteral("127.0.0.1");
    c->Port = QString::number(server.Port());
    c->Connect();
    QVERIFY(WaitUntil([&] { return c->Connected(); }, WaitMs));
    plc = std::move(c);
  } else {
    auto c = std::make_unique<TraPComTCP>();
    c->Addr = QStringLiteral("127.0.0.1");
    c->Port = QString::number(server.Port());
    c->Connect();
    QVERIFY(WaitUntil([&] { return c->Connected(); }, WaitMs));
    plc = std::move(c);
  }
  // The client can report a connection before the server's side has been handled by the event
  // loop, so both ends are waited for.
  QVERIFY(WaitUntil([&] { return server.Peer != nullptr; }, WaitMs));
  QCOMPARE(op(*plc), sent);
  // A marker behind it shows that nothing else was sent.
  plc->BaseRegister = 0;
  // The base register is reset first because some rows leave it at 2; the marker would then go to
  // register 3, and the wait below would run out.
  QVERIFY(plc->WriteRegister(1, 0x5555));
  const bool isFins = client == QLatin1String("fins");
  // The marker is matched by its tail only. What precedes it holds a running number that depends
  // on whether the row's request was sent.
  const QByteArray marker = isFins ? Hex("01 02 82 00 01 00 00 01 55 55") : Line("/00SW000101555500");
  const int markerLength = isFins ? 36 : 6 + static_cast<int>(marker.size());
  QVERIFY(WaitUntil([&] { return server.Received.endsWith(marker); }, WaitMs));
  // TCP keeps the order, so once the marker is in, all earlier bytes are too. Chopping the
  // marker's whole frame, 36 bytes for FINS or 6 + 18 for PCOM, leaves just what the row sent. Hex
  // text makes a mismatch readable.
  QCOMPARE(server.Received.chopped(markerLength).toHex(' '), frame.toHex(' '));
}

void TestPlcFrames::serialLine_data() {
  QTest::addColumn<TOperation>("op");
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<int>("waitLength");
  // The expected reply length is 6 characters of head ("/A00RW"), the data, 2 of checksum and the
  // CR. Two words of four digits give 6 + 8 + 3 = 17.
  QTest::newRow("read words") << TOperation([](auto &c) { return c.ReadHoldingRegisters(16, 2); })
                              << Line("/00RW0010022C") << 17;
  // Bits take one character each: 6 + 16 + 3 = 25. By the same sum 240 bits below give 249.
  QTest::newRow("read bits") << TOperation([](auto &c) { return c.ReadCoils(0, 1); }) << Line("/00RB00001015")
                             << 25;
  QTest::newRow("read 15 words of bits")
      << TOperation([](auto &c) { return c.ReadCoils(2, 15); }) << Line("/00RB0020F02C") << 249;
  // A write is answered without data, which leaves 6 + 3 = 9 whatever the number of coils.
  QTest::newRow("write coil") << TOperation([](auto &c) { return c.WriteCoil(5, true); })
                              << Line("/00SB00050114C") << 9;
  QTest::newRow("write coils") << TOperation([](auto &c) {
    return c.WriteCoils(10, 0, {true, false, true});
  }) << Line("/00SB000A03101BB")
                               << 9;
}

// The serial client sends the same lines without a prefix.
void TestPlcFrames::serialLine() {
  QFETCH(TOperation, op);
  QFETCH(QByteArray, line);
  QFETCH(int, waitLength);
  TPtyPair pty;
  QVERIFY(pty.Start());
  TRawLine far;
  QVERIFY(far.Open(pty.Second));
  TraPCom client;
  client.SerialPort().setPortName(pty.First);
  client.Connect();
  // Checked directly after Connect, with no wait as for the TCP clients: the port has to be open
  // when Connect returns.
  QVERIFY(client.Connected());
  QVERIFY(op(client));
  QVERIFY(far.WaitForBytes(static_cast<int>(line.size())));
  QCOMPARE(far.Received, line);
  QCOMPARE(client.WaitLength(), waitLength);
  QCOMPARE(client.SendBuffer(), line);
}

// The service identifier is the low byte of the transaction number: the 257th request after a
// connect repeats the first one's.
void TestPlcFrames::finsServiceIdRepeatsAfter256() {
  TRawServer server;
  TraFinsTCPClient client;
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(server.Port());
  client.Connect();
  QVERIFY(WaitUntil([&] { return client.Connected(); }, WaitMs));
  for (int i = 0; i < 257; ++i)
    QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(257 * 34));
  // The transaction number itself goes on past 255; only its low byte is sent.
  QCOMPARE(client.LastTransactionID(), quint16(257));
  QCOMPARE(quint8(server.Received[25]), quint8(1));
  // Request i, counted from 0, carries number i + 1 in byte 25 of its 34-byte frame. Index 255 is
  // number 256, low byte 0; index 256 is number 257, low byte 1.
  QCOMPARE(quint8(server.Received[255 * 34 + 25]), quint8(0));
  QCOMPARE(quint8(server.Received[256 * 34 + 25]), quint8(1));
  // A new connection starts again at 1.
  client.Connect();
  // Waiting for the second connection on the server as well keeps the first one from satisfying
  // the condition.
  QVERIFY(WaitUntil([&] { return client.Connected() && server.Connections == 2; }, WaitMs));
  QVERIFY(client.ReadHoldingRegisters(0, 1));
  QVERIFY(server.WaitForBytes(34));
  QCOMPARE(quint8(server.Received[25]), quint8(1));
}

// Transaction numbers run 1, 2, ... and 0 after 65,535, low byte first; the length field counts
// the line only.
void TestPlcFrames::pcomTransactionNumbersWrap() {
  TRawServer server;
  TraPComTCP client;
  client.Addr = QStringLiteral("127.0.0.1");
  client.Port = QString::number(server.Port());
  client.Connect();
  QVERIFY(WaitUntil([&] { return client.Connected(); }, WaitMs));
  constexpr int frameLength = 6 + 14;
  // Two more than 65535, so that the run passes the largest number, then 0, and reaches 1 again.
  constexpr int requests = 65537;
  for (int i = 0; i < requests; ++i)
    QVERIFY(client.ReadHoldingRegisters(16, 2));
  QVERIFY(server.WaitForBytes(requests * frameLength));
  // Frames all have the same length here, so request n starts at n * 20, and its number is (n + 1)
  // mod 65536.
  const auto tidAt = [&](int request) { return TidOf(server.Received.mid(request * frameLength, 2)); };
  QCOMPARE(tidAt(0), quint16(1));
  QCOMPARE(tidAt(1), quint16(2));
  QCOMPARE(tidAt(65534), quint16(65535));
  QCOMPARE(tidAt(65535), quint16(0));
  QCOMPARE(tidAt(65536), quint16(1));
  // The whole frame with number 0 is compared: 0E 00 is 14, the line with its CR but without the
  // six bytes of prefix.
  QCOMPARE(server.Received.mid(65535 * frameLength, frameLength),
           Hex("00 00 65 30 0E 00") + Line("/00RW0010022C"));
}

void TestPlcFrames::pcomHelpers() {
  QCOMPARE(PcomChecksum("/00RW001002"), QByteArray("2C"));
  // The first character is left out of the sum whatever it is: "00SB" adds up to 245, F5, while
  // the "A" would have made it 36.
  QCOMPARE(PcomChecksum("A00SB"), QByteArray("F5"));
  QCOMPARE(PcomChecksum("/"), QByteArray("00"));
  QCOMPARE(PcomChecksum(QByteArray("/") + QByteArray(300, '\xFF')), QByteArray("D4")); // 300 x 255 mod 256

  QList<quint16> words(2, 0xFFFF);
  // Words are read from the seventh character on, four hex digits each, in either case.
  QVERIFY(TextToWords("/A00RW00641a2B??\r", words)); // the checksum is not looked at
  QCOMPARE(words, QList<quint16>({0x0064, 0x1A2B}));
  QVERIFY(!TextToWords("/A00RW00G1XX\r", words));
  QList<quint16> one(1, 0);
  // The list's size decides how much is read: it holds one word, so 0002 and 0003 are left alone
  // and the call still succeeds.
  QVERIFY(TextToWords("/A00RW0001000200033F\r", one)); // stops at the end of the words
  QCOMPARE(one[0], quint16(1));

  QList<quint16> bits(2, 0x00F0);
  // The first character is the lowest bit. "1x11" sets bits 0, 2 and 3 of the first word, and the
  // zeros after it clear its old F0. The 17th character is bit 0 of the second word, whose other
  // bits keep their old values: 00F0 becomes 00F1. The result counts the bits taken, without
  // checksum and CR.
  QCOMPARE(TextToBits("/A00RB1x110000000000001??\r", bits), 17);
  QCOMPARE(bits[0], quint16(0x000D)); // "0" and anything else than "1" clear
  QCOMPARE(bits[1], quint16(0x00F1));
  // Forty bits are offered but one word holds 16, so 16 are taken.
  QCOMPARE(TextToBits("/A00RB" + QByteArray(40, '1') + "xx\r", one), 16);
  QCOMPARE(TextToBits("/A\r", one), 0);
}

// A QCoreApplication is enough for sockets and timers, with no display needed. The moc file is
// included because the Q_OBJECT class is defined in this source file, and it has to come after the
// class.
QTEST_GUILESS_MAIN(TestPlcFrames)
#include "tst_plcframes.moc"

void TestPlcFrames::closedSocketWithoutAutoConnect_data() {
  QTest::addColumn<QString>("client");
  QTest::newRow("Modbus TCP") << QStringLiteral("modbustcp");
  QTest::newRow("Modbus RTU over TCP") << QStringLiteral("rtux");
  QTest::newRow("FINS/TCP") << QStringLiteral("fins");
  QTest::newRow("PCOM TCP") << QStringLiteral("pcomtcp");
}

// The four TCP clients alike: without AutoConnect a request on a closed socket is refused before
// anything of it is begun (no connect, no transaction number, nothing outstanding), and the
// client still takes the next connection as a fresh one.
void TestPlcFrames::closedSocketWithoutAutoConnect() {
  QFETCH(QString, client);
  TRawServer server;
  std::unique_ptr<TraPlcClient> plc;
  QTcpSocket *socket = nullptr;
  std::function<int()> lastNumber = [] { return 0; };
  // Inside this function the name hides QObject::connect, so connect() below opens the client's
  // socket.
  std::function<void()> connect;
  // A generic lambda, since the settings, the socket and Connect are reached through each client's
  // own type. The raw pointers it hands out stay valid when plc takes over the object, as a move
  // changes the owner and not the address; they must not be used after plc is gone.
  const auto setUp = [&](auto c) {
    c->Addr = QStringLiteral("127.0.0.1");
    c->Port = QString::number(server.Port());
    c->AutoConnect = false;
    socket = &c->Socket();
    connect = [raw = c.get()] { raw->Connect(); };
    // As the lambda is a template, a client without LastTransactionID just skips this branch and
    // keeps the default that returns 0.
    if constexpr (requires { c->LastTransactionID(); })
      lastNumber = [raw = c.get()] { return int(raw->LastTransactionID()); };
    plc = std::move(c);
  };
  if (client == QLatin1String("modbustcp"))
    setUp(std::make_unique<TraModBusTCPClient>());
  else if (client == QLatin1String("rtux"))
    setUp(std::make_unique<TraModBusRTUxTCPClient>());
  else if (client == QLatin1String("fins"))
    setUp(std::make_unique<TraFinsTCPClient>());
  else
    setUp(std::make_unique<TraPComTCP>());

  QVERIFY(!plc->ReadHoldingRegisters(0, 1));
  QVERIFY(!plc->WriteRegister(1, 0x5555));
  QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
  QCOMPARE(lastNumber(), 0);
  QVERIFY(!plc->HasUnjudgedBytes());
  // Running the event loop for a moment gives a connection attempt time to reach the server;
  // without it the count of 0 would prove little.
  WaitProcessingEvents(20);
  QCOMPARE(server.Connections, 0);

  connect();
  QVERIFY(WaitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState; }, WaitMs));
  QVERIFY(plc->WriteRegister(1, 0x5555));
  // The first accepted request has number 1, so the two refused ones used up none. The RTU client
  // stays at 0.
  QCOMPARE(lastNumber(), client == QLatin1String("rtux") ? 0 : 1);
  QVERIFY(server.WaitForBytes(1));
}
