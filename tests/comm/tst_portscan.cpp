// The scan of a Modbus TCP port on a real SQLite project: reads against the libmodbus peer, and
// replies a raw server words request by request (errors, mismatches, short and late replies,
// silence), the writes the port queues and the order it sends them in, and the faults a scan
// must survive.
#include "CommFixture.h"
#include "Messages.h"
#include "ModbusTestKit.h"
#include "PeerPatterns.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortClock.h"
#include "PortFrm.h"
#include "PortTables.h"

#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// One Modbus TCP PLC "PLC1" on 127.0.0.1 with holding-register variables at the given addresses,
// its port and PLC object built by the lists. The time-out is long: a row ends by time-out only
// when a test fires the port's timer.
struct TPortRig : TProject {
  TPlcLists lists{context};
  TScanDone done;
  int plcId = 0;

  explicit TPortRig(quint16 port, const QList<int> &holding = {0, 200, 400}) {
    host.scanDoneTarget = &done;
    host.Panels = QStringList(2);
    TPlcRow row(QStringLiteral("PLC1"), 3, QStringLiteral("127.0.0.1"), QString::number(port));
    row.TimeOut = 60000;
    plcId = AddPlc(row);
    for (int address : holding)
      AddVar(plcId, 3, address, 2);
  }

  void Build() {
    lists.CreatePLCList();
    // The time-out counters move only when a test steps them.
    for (TPlcForm *plc : lists.PlcList())
      plc->AlarmTimer.stop();
  }

  TPortForm &Port() { return *lists.PortList().front(); }
  TPlcForm &Plc() { return *lists.PlcList().front(); }

  bool Connect() {
    Port().StartScan();
    return WaitUntil([this] { return Port().State() == plc_Done && Port().Connected(); }, kit::WaitMs);
  }

  bool WaitScanEnd(int before) {
    return WaitUntil([this, before] { return done.Count > before; }, kit::WaitMs);
  }

  // The rows of the port as "operation fcode base text", in list order.
  QStringList Rows() {
    QStringList out;
    for (Port().PlcT.First(); !Port().PlcT.Eof(); Port().PlcT.Next())
      out << QStringLiteral("%1 %2 %3 %4")
                 .arg(Port().PlcT.FieldByName("Operation").AsString())
                 .arg(Port().PlcT.FieldByName("FCode").AsInteger())
                 .arg(Port().PlcT.FieldByName("BaseAddr").AsInteger())
                 .arg(WriteValuesText(Port().PlcT).isEmpty() ? ResultText(Port().PlcT)
                                                             : WriteValuesText(Port().PlcT));
    return out;
  }

  QString RowText(int index) {
    Port().PlcT.First();
    for (int i = 0; i < index; ++i)
      Port().PlcT.Next();
    return ResultText(Port().PlcT);
  }
};

// --- The raw server's side of a request ------------------------------------------------------------

quint16 WordAt(const QByteArray &frame, int at) {
  return quint16(quint8(frame[at]) << 8 | quint8(frame[at + 1]));
}

void PutWord(QByteArray &b, quint16 w) {
  b.append(char(w >> 8));
  b.append(char(w & 0xFF));
}

// The next whole request the server received, taken from its store; empty when none came.
QByteArray NextRequest(kit::TRawServer &server) {
  if (!WaitUntil(
          [&] {
            return server.Received.size() >= 6 && server.Received.size() >= 6 + WordAt(server.Received, 4);
          },
          kit::WaitMs))
    return {};
  return server.Take(6 + WordAt(server.Received, 4));
}

// The request as "fc@address" and, for writes, its quantity or value and words.
QString Describe(const QByteArray &request) {
  const int fc = quint8(request[7]);
  QString text = QStringLiteral("%1@%2").arg(fc).arg(WordAt(request, 8));
  if (fc == 5 || fc == 6)
    text += QStringLiteral(" %1").arg(WordAt(request, 10), 4, 16, QLatin1Char('0'));
  if (fc == 16) {
    text += QStringLiteral(" q%1").arg(WordAt(request, 10));
    for (int i = 0; i < WordAt(request, 10) && i < 3; ++i)
      text += QStringLiteral(" %1").arg(WordAt(request, 13 + 2 * i), 4, 16, QLatin1Char('0'));
  }
  return text;
}

// A server answers as the unit the request names.
quint8 UnitOf(const QByteArray &request) {
  return quint8(request[6]);
}

// A sound reply: the holding-register pattern of the libmodbus peer for reads, the echo for writes.
// 'missing' registers are left out of a read reply.
QByteArray SoundReply(const QByteArray &request, int missing = 0) {
  const int fc = quint8(request[7]);
  const quint16 start = WordAt(request, 8);
  const quint16 quantity = WordAt(request, 10);
  QByteArray pdu;
  pdu.append(char(fc));
  if (fc == 3 || fc == 4) {
    const int n = quantity - missing;
    pdu.append(char(2 * n));
    for (int i = 0; i < n; ++i)
      PutWord(pdu, fc == 3 ? peer::HoldingAt(start + i) : peer::InputRegisterAt(start + i));
  } else {
    pdu.append(request.mid(8, 4));
  }
  return kit::Mbap(kit::TidOf(request), pdu, 0, UnitOf(request));
}

QByteArray ExceptionReply(const QByteArray &request, quint8 code) {
  QByteArray pdu;
  pdu.append(char(quint8(request[7]) | 0x80));
  pdu.append(char(code));
  return kit::Mbap(kit::TidOf(request), pdu, 0, UnitOf(request));
}

// Answers one request by 'action': "ok", "silent" (the port's time-out ends it), "exc2" (exception
// code 2), "fc" (a reply of another function), "tid" (a transaction the port never sent),
// "short" (one register fewer), "late" (silent, and answered when the next request has come),
// "noise" (bytes no frame can be cut from), "cut" (part of the reply, then the server closes the
// connection and the time-out ends the row), "ok+" (the reply and the first bytes of another).
void Answer(TPortRig &rig, kit::TRawServer &server, const QString &action, QByteArray &late) {
  const QByteArray request = NextRequest(server);
  QVERIFY2(!request.isEmpty(), qPrintable(action));
  if (!late.isEmpty()) {
    server.Send(late);
    late.clear();
  }
  if (action == QLatin1String("ok")) {
    server.Send(SoundReply(request));
  } else if (action == QLatin1String("silent")) {
    QVERIFY(rig.Port().Timer.isActive());
    rig.Port().TimerTimer();
  } else if (action == QLatin1String("late")) {
    late = SoundReply(request);
    rig.Port().TimerTimer();
  } else if (action == QLatin1String("exc2")) {
    server.Send(ExceptionReply(request, 2));
  } else if (action == QLatin1String("fc")) {
    QByteArray reply = SoundReply(request);
    reply[7] = char(4);
    server.Send(reply);
  } else if (action == QLatin1String("tid")) {
    server.Send(
        kit::Mbap(quint16(kit::TidOf(request) + 0x0150), SoundReply(request).mid(7), 0, UnitOf(request)));
  } else if (action == QLatin1String("short")) {
    server.Send(SoundReply(request, 1));
  } else if (action == QLatin1String("noise")) {
    server.Send(QByteArray(20, '\xFF'));
  } else if (action == QLatin1String("cut")) {
    server.Send(SoundReply(request).left(9));
    server.Peer->disconnectFromHost();
    QVERIFY(WaitUntil([&] { return !rig.Port().ClientAs<TraModBusTCPClient>()->Connected(); }, kit::WaitMs));
    rig.Port().TimerTimer();
  } else if (action == QLatin1String("ok+")) {
    server.Send(SoundReply(request) + SoundReply(request).left(5));
  }
}

} // namespace

class TestPortScan : public QObject {
  Q_OBJECT

 private slots:
  void readsFillImagesAndTexts_data();
  void readsFillImagesAndTexts();
  void repliesOfAScan_data();
  void repliesOfAScan();
  void writeRows_data();
  void writeRows();
  void writesSentInOrder_data();
  void writesSentInOrder();
  void timedOutWriteIsResentThenDropped();
  void writeNeverConfirmedIsGivenUp();
  void refusedWrites();
  void addressesPastTheSpace_data();
  void addressesPastTheSpace();
  void baseRegisterPastTheSpace();
  void refusedReadReportedOnce();
  void writeQueuedMidScanWithLateReply();
  void nextRequestLeavesFromTheReply();
  void requestLeavesWithinTheCall();
  void timeOutCountsFromItsOwnRequest();
  void replyBetweenRequestsMovesNothing_data();
  void replyBetweenRequestsMovesNothing();
  void rowTextsFollowEveryReply();
  void handleCheckAndUnknownOperation();
  void failingHandlerDoesNotStopThePort();
  void noConnectionIsShown();
  void clockWords_data();
  void clockWords();
  void clockUploadRules_data();
  void clockUploadRules();
  void alarmWordSentOnceConfirmed();
  void clockRowPerPlcOnSharedLine();
  void bellRowPerPlcOnSharedLine();
  void bitOfARegisterNotReadYet_data();
  void bitOfARegisterNotReadYet();
  void bitOfARegisterNoBlockReads();
};

// --- Reads against the libmodbus peer --------------------------------------------------------------

void TestPortScan::readsFillImagesAndTexts_data() {
  QTest::addColumn<int>("fCode");
  QTest::addColumn<QList<int>>("addresses");
  QTest::addColumn<int>("base");
  QTest::addColumn<int>("words");

  // Bits are read as whole words: word 2 is bits 32 to 47.
  QTest::newRow("coils of word 2") << 1 << QList<int>{2} << 2 << 1;
  QTest::newRow("discrete inputs of word 2") << 2 << QList<int>{2} << 2 << 1;
  QTest::newRow("holding registers 100 to 102") << 3 << QList<int>{100, 102} << 100 << 3;
  QTest::newRow("input registers 7 to 9") << 4 << QList<int>{7, 9} << 7 << 3;
}

void TestPortScan::readsFillImagesAndTexts() {
  QFETCH(int, fCode);
  QFETCH(QList<int>, addresses);
  QFETCH(int, base);
  QFETCH(int, words);

  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {}));
  TPortRig rig(peer.Port, {});
  for (int address : addresses)
    rig.AddVar(rig.plcId, fCode, address, 2);
  rig.Build();
  QVERIFY(rig.Connect());
  rig.Plc().StartTime = QDateTime::currentDateTime();
  QCOMPARE(rig.Plc().Stat_Lekeres, 0.0);

  const int before = rig.done.Count;
  rig.Port().StartScan();
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.Port().State(), plc_Done);

  TPlcForm &plc = rig.Plc();
  QString expected;
  if (fCode <= 2) {
    const auto &image = fCode == 1 ? plc.PlcBits : plc.PlcInputs;
    for (int i = 0; i < 16; ++i) {
      const int bit = base * 16 + i;
      QCOMPARE(image[std::size_t(bit)] != 0, fCode == 1 ? peer::CoilAt(bit) : peer::InputBitAt(bit));
    }
    QCOMPARE(image[std::size_t(base * 16 - 1)], quint8(0));
    // Two bytes, each as two digits and a blank.
    QCOMPARE(rig.RowText(0).size(), 6);
  } else {
    const auto &image = fCode == 3 ? plc.PlcRegisters : plc.PlcInputRegisters;
    QList<quint16> replied;
    for (int r = base; r < base + words; ++r) {
      replied << (fCode == 3 ? peer::HoldingAt(r) : peer::InputRegisterAt(r));
      QCOMPARE(image[std::size_t(r)], replied.last());
    }
    QCOMPARE(image[std::size_t(base + words)], quint16(0));
    QCOMPARE(rig.RowText(0), RegisterResultText(replied));
    QCOMPARE(rig.RowText(0).size(), 15);
  }
  // The PLC object's own row carries the same text.
  QVERIFY(plc.PlcT.Locate(QStringLiteral("PLCID;FCode;BaseAddr"), {rig.plcId, fCode, base}));
  QCOMPARE(ResultText(plc.PlcT), rig.RowText(0));
  QCOMPARE(plc.Stat_Lekeres, 1.0);
  QCOMPARE(plc.Stat_Ok, 1.0);
  QVERIFY2(QRegularExpression(QStringLiteral("^PLC1  \\d+ ms$")).match(rig.host.Panels[0]).hasMatch(),
           qPrintable(rig.host.Panels[0]));
  QCOMPARE(plc.TimeOuts(), 0);
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
}

// --- Replies a raw server words --------------------------------------------------------------------

void TestPortScan::repliesOfAScan_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QStringList>("texts"); // the start of each row's text; "!" any failure text
  QTest::addColumn<QString>("status");    // after "PLC1  "; empty: the scan time
  QTest::addColumn<double>("requests");
  QTest::addColumn<double>("good");

  const QString ok0 = QStringLiteral("0003 000A ");   // registers 0 and 1
  const QString ok200 = QStringLiteral("057B 0582 "); // registers 200 and 201
  const QString ok400 = QStringLiteral("0AF3 0AFA ");
  QTest::newRow("all good") << QStringList{"ok", "ok", "ok"} << QStringList{ok0, ok200, ok400} << QString()
                            << 3.0 << 3.0;
  QTest::newRow("time out among good rows")
      << QStringList{"ok", "silent", "ok"} << QStringList{ok0, "Time out", ok400} << "Time out" << 3.0 << 2.0;
  QTest::newRow("no statistics before the first good reply")
      << QStringList{"silent", "exc2", "ok"} << QStringList{"Time out", "Válasz hiba: ", ok400} << "Time out"
      << 1.0 << 1.0;
  QTest::newRow("exception reply") << QStringList{"ok", "exc2", "ok"}
                                   << QStringList{ok0, "Válasz hiba: Illegal register. 0", ok400}
                                   << "Válasz hiba: Illegal register. 0" << 3.0 << 2.0;
  QTest::newRow("reply of another function")
      << QStringList{"ok", "fc", "ok"} << QStringList{ok0, "Hibás funkció kód!", ok400}
      << "Hibás funkció kód!" << 3.0 << 2.0;
  QTest::newRow("transaction never sent")
      << QStringList{"ok", "tid", "ok"} << QStringList{ok0, "Hibás tranzakció kód!", ok400}
      << "Hibás tranzakció kód!" << 3.0 << 2.0;
  // The rest of the block would keep values of an earlier scan: the row fails instead.
  QTest::newRow("short reply") << QStringList{"ok", "short", "ok"} << QStringList{ok0, "!", ok400} << "!"
                               << 3.0 << 2.0;
  QTest::newRow("reply after the time-out is dropped")
      << QStringList{"ok", "late", "ok"} << QStringList{ok0, "Time out", ok400} << "Time out" << 3.0 << 2.0;
  // The connection is given up where the stream lost its frames; the rows after it go on a new one.
  QTest::newRow("unframeable reply") << QStringList{"ok", "noise", "ok"} << QStringList{ok0, "!", ok400}
                                     << "!" << 3.0 << 2.0;
  QTest::newRow("connection closed in the middle of a reply")
      << QStringList{"ok", "cut", "ok"} << QStringList{ok0, "Time out", ok400} << "Time out" << 3.0 << 2.0;
  QTest::newRow("a reply and the start of another")
      << QStringList{"ok", "ok+", "ok"} << QStringList{ok0, ok200, ok400} << QString() << 3.0 << 3.0;
}

void TestPortScan::repliesOfAScan() {
  QFETCH(QStringList, actions);
  QFETCH(QStringList, texts);
  QFETCH(QString, status);
  QFETCH(double, requests);
  QFETCH(double, good);

  kit::TRawServer server;
  // Two-word blocks, so that a short reply still carries a register.
  TPortRig rig(server.Port(), {0, 1, 200, 201, 400, 401});
  rig.Build();
  QVERIFY(rig.Connect());
  // What an earlier scan left in the second block.
  rig.Plc().PlcRegisters[200] = 0xBEEF;
  rig.Plc().PlcRegisters[201] = 0xBEEF;

  const int before = rig.done.Count;
  rig.Port().StartScan();
  QByteArray late;
  for (const QString &action : actions) {
    Answer(rig, server, action, late);
    if (QTest::currentTestFailed())
      return;
  }
  QVERIFY(rig.WaitScanEnd(before));

  for (int i = 0; i < texts.size(); ++i) {
    const QString text = rig.RowText(i);
    if (texts[i] == QLatin1String("!"))
      QVERIFY2(IsFailureText(text) && !text.isEmpty(), qPrintable(text));
    else
      QVERIFY2(text.startsWith(texts[i]), qPrintable(text));
  }
  if (IsFailureText(texts[1]))
    QCOMPARE(rig.Plc().PlcRegisters[200], quint16(0xBEEF));
  const QString panel = rig.host.Panels[0];
  if (status.isEmpty())
    QVERIFY2(QRegularExpression(QStringLiteral("^PLC1  \\d+ ms$")).match(panel).hasMatch(),
             qPrintable(panel));
  else if (status == QLatin1String("!"))
    QVERIFY2(panel.startsWith(QStringLiteral("PLC1  ")) && IsFailureText(panel.mid(6)), qPrintable(panel));
  else
    QVERIFY2(panel.startsWith(QStringLiteral("PLC1  ") + status), qPrintable(panel));
  QCOMPARE(rig.Plc().Stat_Lekeres, requests);
  QCOMPARE(rig.Plc().Stat_Ok, good);
  if (actions.contains(QStringLiteral("tid")))
    QVERIFY(rig.Plc().Memo1.contains(QStringLiteral("Hibás tranzakció kód!")));
  // A failed row keeps the PLC's time-out counter running.
  rig.Plc().SetTimeOuts(7);
  if (!status.isEmpty()) {
    const int again = rig.done.Count;
    rig.Port().StartScan();
    for (int i = 0; i < actions.size(); ++i)
      Answer(rig, server, i == 1 ? QStringLiteral("silent") : QStringLiteral("ok"), late);
    QVERIFY(rig.WaitScanEnd(again));
    QCOMPARE(rig.Plc().TimeOuts(), 7);
  }
  // A refused read is reported once, with the PLC and the registers, however often it comes.
  const QStringList refusals = actions.contains(QStringLiteral("exc2"))
                                   ? QStringList{"Hiba PortForm: PLC1: a PLC elutasította a(z) %MW 200..201 "
                                                 "olvasását: Illegal register."}
                                   : QStringList();
  QCOMPARE(rig.host.Errors, refusals);
}

// --- Writes ------------------------------------------------------------------------------------------

// Calls of the port as "R addr value" (WriteRegister), "M addr v1,v2,..." or "M addr *n" (n words
// 1, 2, ... to WriteRegisters) and "C coil value" (WriteCoil).
void Queue(TPortRig &rig, const QStringList &calls) {
  for (const QString &call : calls) {
    const QStringList p = call.split(QLatin1Char(' '));
    const auto addr = quint16(p[1].toInt());
    if (p[0] == QLatin1String("R")) {
      QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, addr, quint16(p[2].toInt(nullptr, 0))));
    } else if (p[0] == QLatin1String("C")) {
      QVERIFY(rig.Port().WriteCoil(rig.plcId, 1, addr, quint16(p[2].toInt())));
    } else {
      QList<quint16> words;
      if (p[2].startsWith(QLatin1Char('*')))
        for (int i = 1; i <= p[2].mid(1).toInt(); ++i)
          words << quint16(i);
      else
        for (const QString &w : p[2].split(QLatin1Char(',')))
          words << quint16(w.toInt(nullptr, 0));
      QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, addr, words));
    }
  }
}

void TestPortScan::writeRows_data() {
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<QStringList>("rows"); // the write rows, in list order, before the read row

  QTest::newRow("a second write to register 10 takes the first one's place")
      << QStringList{"R 10 1", "R 20 2", "R 10 3"} << QStringList{"write 3 10 0003", "write 3 20 0002"};
  QTest::newRow("multi-register writes to one address run oldest first")
      << QStringList{"M 10 0x1234,0xABCD", "M 10 3"}
      << QStringList{"write 3 10 1234 ABCD ", "write 3 10 0003 "};
  QTest::newRow("a single write never replaces a multi-register one")
      << QStringList{"M 10 1,2", "R 10 5"} << QStringList{"write 3 10 0001 0002 ", "write 3 10 0005"};
  QTest::newRow("coil 35") << QStringList{"C 35 1"} << QStringList{"write 1 35 1"};
  QTest::newRow("a later coil value replaces the waiting one")
      << QStringList{"C 35 1", "C 35 0"} << QStringList{"write 1 35 0"};
  QTest::newRow("a multi-register write of the same start and length takes the waiting one's place")
      << QStringList{"M 10 1,2", "M 20 5,6", "M 10 3,4"}
      << QStringList{"write 3 10 0003 0004 ", "write 3 20 0005 0006 "};
  // A calculated DWord written every cycle while the PLC is off line.
  QTest::newRow("a hundred writes of one value leave one row")
      << QStringList(100, QStringLiteral("M 10 1,2")) << QStringList{"write 3 10 0001 0002 "};
}

void TestPortScan::writeRows() {
  QFETCH(QStringList, calls);
  QFETCH(QStringList, rows);
  TPortRig rig(502, {0});
  rig.Build();
  Queue(rig, calls);
  if (QTest::currentTestFailed())
    return;
  QCOMPARE(rig.Rows(), rows + QStringList{"read 3 0 "});
  // A write row counts one word and is marked for the list it was made by.
  for (rig.Port().PlcT.First(); !rig.Port().PlcT.Eof(); rig.Port().PlcT.Next()) {
    QCOMPARE(rig.Port().PlcT.FieldByName("WordCount").AsInteger(), 1);
    if (rig.Port().PlcT.FieldByName("Operation").AsString() == QLatin1String("write"))
      QVERIFY(rig.Port().PlcT.FieldByName("WhileDone").AsBoolean());
  }
}

void TestPortScan::writesSentInOrder_data() {
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<QStringList>("sent"); // the requests of the next scan, reads last
  QTest::addColumn<QString>("error");

  QTest::newRow("a parameter, then the command bit")
      << QStringList{"R 10 7", "C 35 1"} << QStringList{"16@10 q1 0007", "5@35 ff00", "3@0"} << QString();
  QTest::newRow("a replaced value keeps its place")
      << QStringList{"R 10 1", "R 20 2", "R 10 3"} << QStringList{"16@10 q1 0003", "16@20 q1 0002", "3@0"}
      << QString();
  QTest::newRow("130 words go as 123 and 7, none dropped")
      << QStringList{"M 100 *130"} << QStringList{"16@100 q123 0001 0002 0003", "16@223 q7 007c 007d 007e", "3@0"}
      << QString();
  QTest::newRow("twelve curves of twelve breakpoints: 156 words as 123 and 33")
      << QStringList{"M 100 *156"} << QStringList{"16@100 q123 0001 0002 0003", "16@223 q33 007c 007d 007e", "3@0"}
      << QString();
  QTest::newRow("a coil value of 2 switches the coil off")
      << QStringList{"C 35 2"} << QStringList{"5@35 0000", "3@0"} << QString();
  QTest::newRow("a value text that is no number sends nothing")
      << QStringList{"X 10 12G4 0001 "} << QStringList{"3@0"}
      << "Hiba regiszter írásakor. Plc: PLC1 Addr: 000A Val: 12G4 0001  Hiba: ";
}

void TestPortScan::writesSentInOrder() {
  QFETCH(QStringList, calls);
  QFETCH(QStringList, sent);
  QFETCH(QString, error);

  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  rig.Build();
  QVERIFY(rig.Connect());
  if (calls.first().startsWith(QLatin1Char('X'))) {
    // A row whose value text was damaged after it was queued.
    QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 10, 1));
    QVERIFY(rig.Port().PlcT.Locate(QStringLiteral("Operation"), QStringLiteral("write")));
    rig.Port().PlcT.Edit();
    SetWriteValuesText(rig.Port().PlcT, calls.first().mid(5));
    rig.Port().PlcT.Post();
  } else {
    Queue(rig, calls);
  }

  const int before = rig.done.Count;
  rig.Port().StartScan();
  QStringList got;
  for (int i = 0; i < sent.size(); ++i) {
    if (!error.isEmpty() && i == 0) {
      // Nothing went out for the write: its row ends by time-out.
      QVERIFY(rig.Port().Timer.isActive());
      rig.Port().TimerTimer();
    }
    const QByteArray request = NextRequest(server);
    QVERIFY(!request.isEmpty());
    got << Describe(request);
    server.Send(SoundReply(request));
  }
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(got, sent);
  if (error.isEmpty()) {
    QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
    // Confirmed writes are gone at the start of the next scan.
    rig.Port().StartScan();
    server.Send(SoundReply(NextRequest(server)));
    QVERIFY(rig.WaitScanEnd(before + 1));
    QCOMPARE(rig.Rows().size(), 1);
  } else {
    QCOMPARE(rig.host.Errors.size(), 2);
    QVERIFY2(rig.host.Errors[0].startsWith(error), qPrintable(rig.host.Errors[0]));
    QCOMPARE(rig.host.Errors[1], QStringLiteral("PLC1 timeout"));
  }
}

void TestPortScan::timedOutWriteIsResentThenDropped() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  rig.Build();
  QVERIFY(rig.Connect());
  QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 10, 0x55));

  // The write meets silence: reported as the PLC's time-out, and the row stays a write.
  int before = rig.done.Count;
  rig.Port().StartScan();
  QCOMPARE(Describe(NextRequest(server)), QStringLiteral("16@10 q1 0055"));
  rig.Port().TimerTimer();
  server.Send(SoundReply(NextRequest(server)));
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.host.Errors, QStringList{"PLC1 timeout"});
  QCOMPARE(rig.Rows(), (QStringList{"write 3 10 0055", "read 3 0 0003 "}));
  QCOMPARE(rig.host.Panels[0].left(6), QStringLiteral("PLC1  "));

  // The next scan sends it again; the reply confirms it, and the scan after drops the row.
  before = rig.done.Count;
  rig.Port().StartScan();
  const QByteArray again = NextRequest(server);
  QCOMPARE(Describe(again), QStringLiteral("16@10 q1 0055"));
  server.Send(SoundReply(again));
  server.Send(SoundReply(NextRequest(server)));
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.Rows().first(), QStringLiteral("write-ok 3 10 0055"));
  rig.Port().StartScan();
  server.Send(SoundReply(NextRequest(server)));
  QVERIFY(rig.WaitScanEnd(before + 1));
  QCOMPARE(rig.Rows(), QStringList{"read 3 0 0003 "});
}

// Modbus TCP keeps a write its PLC refuses for ever (a serial line gives it up, see the RTU tests).
void TestPortScan::refusedWrites() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  rig.Build();
  QVERIFY(rig.Connect());
  QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 10, 1));
  for (int refusal = 1; refusal <= 21; ++refusal) {
    const int before = rig.done.Count;
    rig.Port().StartScan();
    const QByteArray write = NextRequest(server);
    QCOMPARE(Describe(write), QStringLiteral("16@10 q1 0001"));
    server.Send(ExceptionReply(write, 2));
    server.Send(SoundReply(NextRequest(server)));
    QVERIFY(rig.WaitScanEnd(before));
    rig.Port().PlcT.First();
    QCOMPARE(rig.Port().PlcT.FieldByName("Operation").AsString(), QStringLiteral("write"));
    QVERIFY2(ResultText(rig.Port().PlcT).startsWith(QStringLiteral("Válasz hiba: Illegal register. ")),
             qPrintable(ResultText(rig.Port().PlcT)));
  }
}

// Writes queued while a read waits for its reply go before the reads of the next scan and move
// nothing of this one: the read that times out keeps its row, its reply coming late lands nowhere,
// and the scan goes on with the next read.
void TestPortScan::writeQueuedMidScanWithLateReply() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  const int before = rig.done.Count;
  rig.Port().StartScan();
  const QByteArray first = NextRequest(server);
  QCOMPARE(Describe(first), QStringLiteral("3@0"));
  QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, 10, {0x1111, 0x2222}));
  QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 12, 0x3333));
  rig.Port().TimerTimer();
  const QByteArray second = NextRequest(server);
  QCOMPARE(Describe(second), QStringLiteral("3@200"));
  server.Send(SoundReply(first));
  server.Send(SoundReply(second));
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.Rows(), (QStringList{"write 3 10 1111 2222 ", "write 3 12 3333", "read 3 0 Time out",
                                    "read 3 200 057B "}));
  QCOMPARE(rig.Plc().PlcRegisters[0], quint16(0));
  QCOMPARE(rig.Plc().PlcRegisters[200], peer::HoldingAt(200));
  QCOMPARE(rig.Plc().Stat_Ok, 1.0);

  rig.Port().StartScan();
  QStringList got;
  for (int i = 0; i < 4; ++i) {
    const QByteArray request = NextRequest(server);
    got << Describe(request);
    server.Send(SoundReply(request));
  }
  QVERIFY(rig.WaitScanEnd(before + 1));
  QCOMPARE(got, (QStringList{"16@10 q2 1111 2222", "16@12 q1 3333", "3@0", "3@200"}));
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
}

// --- The step from a reply to the next request -------------------------------------------------------

namespace {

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

// A read reply whose registers hold the peer's pattern plus 'delta'.
QByteArray ValuesReply(const QByteArray &request, int delta) {
  const quint16 start = WordAt(request, 8);
  const quint16 quantity = WordAt(request, 10);
  QByteArray pdu;
  pdu.append(char(3));
  pdu.append(char(2 * quantity));
  for (int i = 0; i < quantity; ++i)
    PutWord(pdu, quint16(peer::HoldingAt(start + i) + delta));
  return kit::Mbap(kit::TidOf(request), pdu, 0, quint8(request[6]));
}

} // namespace

// A row's request leaves from the event of its predecessor's reply, not from a message the port
// posts to itself; the event loop still turns between any two requests, each waiting there for its
// reply, so a message posted when the scan starts is delivered while the scan runs.
void TestPortScan::nextRequestLeavesFromTheReply() {
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {"127.0.0.1", "0", "8192"}));
  constexpr int Rows = 30;
  QList<int> addresses;
  for (int k = 0; k < Rows; ++k)
    addresses << k * 200;
  TPortRig rig(peer.Port, addresses);
  rig.Build();
  QCOMPARE(rig.Port().PlcT.RecordCount(), Rows);
  QVERIFY(rig.Connect());
  TNextBlockCount posted;
  rig.Port().installEventFilter(&posted);

  const int before = rig.done.Count;
  rig.Port().StartScan();
  double answeredWhenDelivered = -1;
  QObject receiver;
  QMetaObject::invokeMethod(
      &receiver, [&] { answeredWhenDelivered = rig.Plc().Stat_Ok; }, Qt::QueuedConnection);
  QVERIFY(rig.WaitScanEnd(before));

  QCOMPARE(posted.Count, 0);
  QVERIFY2(answeredWhenDelivered >= 0 && answeredWhenDelivered < Rows,
           qPrintable(QString::number(answeredWhenDelivered)));
  QCOMPARE(rig.Plc().Stat_Ok, double(Rows));
  for (int k = 0; k < Rows; ++k)
    QCOMPARE(rig.Plc().PlcRegisters[std::size_t(k * 200)], peer::HoldingAt(k * 200));
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
}

// A request is handed to the kernel by the call that sends it, not kept in the socket's buffer for
// a later round of the event loop: the first by the scan's start, the next by the reply's handling.
void TestPortScan::requestLeavesWithinTheCall() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  QTcpSocket &socket = rig.Port().ClientAs<TraModBusTCPClient>()->Socket();
  const int before = rig.done.Count;
  rig.Port().StartScan();
  QCOMPARE(socket.bytesToWrite(), 0);
  const QByteArray first = NextRequest(server);
  QCOMPARE(Describe(first), QStringLiteral("3@0"));
  // The reply as the socket hands it to the client.
  rig.Port().ClientAs<TraModBusTCPClient>()->ReceiveBytes(SoundReply(first));
  QCOMPARE(socket.bytesToWrite(), 0);
  QCOMPARE(rig.Plc().PlcRegisters[0], peer::HoldingAt(0));
  const QByteArray second = NextRequest(server);
  QCOMPARE(Describe(second), QStringLiteral("3@200"));
  server.Send(SoundReply(second));
  QVERIFY(rig.WaitScanEnd(before));
}

// The timer runs on from one request of a scan to the next: when it fires before the request
// under way has been out for its time-out, it is set for the rest, and the row goes on.
void TestPortScan::timeOutCountsFromItsOwnRequest() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  const int before = rig.done.Count;
  rig.Port().StartScan();
  const QByteArray first = NextRequest(server);
  rig.Port().TimerFired();
  QVERIFY(rig.Port().Timer.isActive());
  QVERIFY(rig.Port().Timer.remainingTime() > 50000);
  server.Send(SoundReply(first));
  const QByteArray second = NextRequest(server);
  QCOMPARE(rig.RowText(0), RegisterResultText(QList<quint16>{peer::HoldingAt(0)}));
  QVERIFY(rig.Port().Timer.isActive());
  rig.Port().TimerFired();
  QVERIFY(rig.Port().Timer.isActive());
  server.Send(SoundReply(second));
  QVERIFY(rig.WaitScanEnd(before));
  QVERIFY(!rig.Port().Timer.isActive());

  // A PLC that answers within no time at all: the timer's firing is the time-out.
  rig.Port().DmPlcT.First();
  rig.Port().DmPlcT.Edit();
  rig.Port().DmPlcT.FieldByName("TimeOut").SetAsInteger(0);
  rig.Port().DmPlcT.Post();
  rig.Port().StartScan();
  rig.Port().TimerFired();
  QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
  QCOMPARE(Describe(NextRequest(server)), QStringLiteral("3@0"));
}

void TestPortScan::replyBetweenRequestsMovesNothing_data() {
  QTest::addColumn<bool>("afterScan");
  QTest::newRow("after a time-out, before the next row") << false;
  QTest::newRow("after the scan") << true;
}

// A reply that arrives while the port has no request under way answers no row: it is dropped, no
// request leaves from it, and the scan goes on (or stays done) as it would have without it.
void TestPortScan::replyBetweenRequestsMovesNothing() {
  QFETCH(bool, afterScan);
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  const int before = rig.done.Count;
  rig.Port().StartScan();
  const QByteArray first = NextRequest(server);
  QCOMPARE(Describe(first), QStringLiteral("3@0"));
  QByteArray late;
  if (afterScan) {
    server.Send(SoundReply(first));
    const QByteArray second = NextRequest(server);
    late = SoundReply(second);
    server.Send(late);
    QVERIFY(rig.WaitScanEnd(before));
  } else {
    // The time-out ends the row; the next one waits for the event loop.
    rig.Port().TimerTimer();
    late = SoundReply(first);
  }
  const quint16 sent = rig.Port().ClientAs<TraModBusTCPClient>()->LastTransactionID();
  const int dropped =
      rig.Port().DroppedReplies() + rig.Port().ClientAs<TraModBusTCPClient>()->DroppedReplies();
  const TPortState state = rig.Port().State();
  rig.Port().ClientAs<TraModBusTCPClient>()->ReceiveBytes(late);
  QCOMPARE(rig.Port().DroppedReplies() + rig.Port().ClientAs<TraModBusTCPClient>()->DroppedReplies(),
           dropped + 1);
  QCOMPARE(rig.Port().ClientAs<TraModBusTCPClient>()->LastTransactionID(), sent);
  QCOMPARE(rig.Port().State(), state);
  if (!afterScan) {
    QCOMPARE(rig.Plc().PlcRegisters[0], quint16(0));
    QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
    const QByteArray second = NextRequest(server);
    QCOMPARE(Describe(second), QStringLiteral("3@200"));
    server.Send(SoundReply(second));
    QVERIFY(rig.WaitScanEnd(before));
    QCOMPARE(rig.Plc().Stat_Ok, 1.0);
  } else {
    QCOMPARE(rig.Plc().Stat_Ok, 2.0);
  }
  QCOMPARE(rig.Plc().PlcRegisters[200], peer::HoldingAt(200));
  QTest::qWait(20);
  QVERIFY(server.Received.isEmpty());
  QCOMPARE(rig.done.Count, before + 1);
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
}

// Every reply shows in its row and in the PLC object's row, also where it reads as the last good
// one did after a failure stood in the row between them.
void TestPortScan::rowTextsFollowEveryReply() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 1, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  const auto plcText = [&] {
    return rig.Plc().PlcT.Locate(QStringLiteral("PLCID;FCode;BaseAddr"), {rig.plcId, 3, 0})
               ? ResultText(rig.Plc().PlcT)
               : QStringLiteral("?");
  };
  const auto scan = [&](const QString &first, int delta) {
    const int before = rig.done.Count;
    rig.Port().StartScan();
    const QByteArray request = NextRequest(server);
    if (first == QLatin1String("silent"))
      rig.Port().TimerTimer();
    else
      server.Send(ValuesReply(request, delta));
    server.Send(SoundReply(NextRequest(server)));
    return rig.WaitScanEnd(before);
  };
  const auto text = [](int delta) {
    const QList<quint16> words{quint16(peer::HoldingAt(0) + delta), quint16(peer::HoldingAt(1) + delta)};
    return RegisterResultText(words);
  };

  QVERIFY(scan(QStringLiteral("ok"), 0));
  QCOMPARE(rig.RowText(0), text(0));
  QCOMPARE(plcText(), text(0));
  QVERIFY(scan(QStringLiteral("silent"), 0));
  QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
  QCOMPARE(plcText(), QStringLiteral("Time out"));
  QVERIFY(scan(QStringLiteral("ok"), 0));
  QCOMPARE(rig.RowText(0), text(0));
  QCOMPARE(plcText(), text(0));
  QVERIFY(scan(QStringLiteral("ok"), 0x100));
  QCOMPARE(rig.RowText(0), text(0x100));
  QCOMPARE(plcText(), text(0x100));
  QCOMPARE(rig.Plc().PlcRegisters[1], quint16(peer::HoldingAt(1) + 0x100));
  // Someone else's text in a row is replaced by the next reply, even an unchanged one: in the PLC
  // object's row, in the port's own, and one written while the table's views were held.
  rig.Plc().PlcT.Edit();
  SetResultText(rig.Plc().PlcT, QStringLiteral("x"));
  rig.Plc().PlcT.Post();
  QVERIFY(scan(QStringLiteral("ok"), 0x100));
  QCOMPARE(rig.RowText(0), text(0x100));
  QCOMPARE(plcText(), text(0x100));
  QVERIFY(rig.Port().PlcT.Locate(QStringLiteral("BaseAddr"), 0));
  rig.Port().PlcT.Edit();
  SetResultText(rig.Port().PlcT, QStringLiteral("y"));
  rig.Port().PlcT.Post();
  QVERIFY(scan(QStringLiteral("ok"), 0x100));
  QCOMPARE(rig.RowText(0), text(0x100));
  rig.Plc().PlcT.DisableControls();
  QVERIFY(rig.Plc().PlcT.Locate(QStringLiteral("BaseAddr"), 0));
  rig.Plc().PlcT.Edit();
  SetResultText(rig.Plc().PlcT, QStringLiteral("z"));
  rig.Plc().PlcT.Post();
  QVERIFY(scan(QStringLiteral("ok"), 0x100));
  QCOMPARE(plcText(), text(0x100));
  rig.Plc().PlcT.EnableControls();
}

void TestPortScan::handleCheckAndUnknownOperation() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  rig.Build();
  QVERIFY(rig.Connect());
  // A row of an operation the port does not know sends nothing.
  rig.Port().PlcT.Append();
  rig.Port().PlcT.FieldByName("PLCID").SetAsInteger(rig.plcId);
  rig.Port().PlcT.FieldByName("Operation").SetAsString(QStringLiteral("read?"));
  rig.Port().PlcT.FieldByName("FCode").SetAsInteger(3);
  rig.Port().PlcT.FieldByName("BaseAddr").SetAsInteger(50);
  rig.Port().PlcT.FieldByName("RowOrder").SetAsInteger(0);
  rig.Port().PlcT.Post();

  const int before = rig.done.Count;
  rig.Port().StartScan();
  QVERIFY(rig.Port().Timer.isActive());
  QCOMPARE(rig.Port().Timer.interval(), 60000);
  // A WM_NextBlock of another window moves nothing.
  QObject other;
  rig.Port().wmNextBlock(0, HandleOf(&other));
  rig.Port().wmNextBlock(0, -1);
  QCOMPARE(rig.Port().Memo1, (QStringList{"Hibás handle", "Hibás handle"}));
  QVERIFY(rig.Port().Timer.isActive());
  QVERIFY(server.Received.isEmpty());

  rig.Port().TimerTimer();
  server.Send(SoundReply(NextRequest(server)));
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
}

// An exception inside a reply handler is reported and the scan goes on to its end.
void TestPortScan::failingHandlerDoesNotStopThePort() {
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {}));
  TPortRig rig(peer.Port);
  rig.Build();
  QVERIFY(rig.Connect());
  rig.Plc().PlcT.Close();
  const int before = rig.done.Count;
  rig.Port().StartScan();
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.Port().State(), plc_Done);
  QCOMPARE(rig.host.Errors.filter(QStringLiteral("Hiba PortForm TCP_PLC.ReadHoldingRegs: ")).size(), 3);
  QCOMPARE(rig.host.Errors.filter(QStringLiteral("Hiba PortForm wmNextBlock: ")).size(), 1);
  // The images were filled before the row text failed.
  QCOMPARE(rig.Plc().PlcRegisters[400], peer::HoldingAt(400));
  // The port is free for the next scan.
  rig.Port().StartScan();
  QVERIFY(rig.WaitScanEnd(before + 1));
  QCOMPARE(rig.Port().State(), plc_Done);
}

// A connection that could not be made shows on the first rows and in the PLC's status panel.
void TestPortScan::noConnectionIsShown() {
  const kit::TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  TPortRig rig(closed.Port, {0});
  rig.Build();
  QDateTime now = QDateTime::currentDateTime();
  rig.Port().SetClock([&now] { return now; });
  rig.Port().StartScan();
  QVERIFY(WaitUntil([&] { return rig.Port().State() == plc_NoConnection; }, kit::WaitMs));
  // Within the pause before the next attempt.
  now = now.addSecs(1);
  rig.Port().StartScan();
  QCOMPARE(rig.Port().State(), plc_NoConnection);
  QCOMPARE(rig.RowText(0), QStringLiteral("nincs kapcsolat!......"));
  QCOMPARE(ResultText(rig.Plc().PlcT), QStringLiteral("nincs kapcsolat!......"));
  QCOMPARE(rig.host.Panels[0], QStringLiteral("PLC1  nincs kapcsolat"));
}

// --- Clock and alarm-word uploads -------------------------------------------------------------------

namespace {

// The words of a write request of function 16, in decimal.
QString WrittenWords(const QByteArray &request) {
  QStringList words;
  for (int i = 0; i < WordAt(request, 10); ++i)
    words << QString::number(WordAt(request, 13 + 2 * i));
  return QStringLiteral("%1@%2 ").arg(quint8(request[7])).arg(WordAt(request, 8)) + words.join(' ');
}

// One scan; every request is answered soundly but those whose "fc@address" is in 'silent', which
// end by their time-out. The requests as Describe gives them, clock blocks as WrittenWords.
QStringList Scan(TPortRig &rig, kit::TRawServer &server, const QStringList &silent = {}) {
  const int before = rig.done.Count;
  rig.Port().StartScan();
  QStringList got;
  for (;;) {
    if (!WaitUntil([&] { return rig.done.Count > before || server.Received.size() >= 6; }, kit::WaitMs) ||
        server.Received.size() < 6)
      break;
    const QByteArray request = NextRequest(server);
    got << (quint8(request[7]) == 16 ? WrittenWords(request) : Describe(request));
    if (silent.contains(Describe(request).section(' ', 0, 0)))
      rig.Port().TimerTimer();
    else
      server.Send(SoundReply(request));
  }
  return got;
}

void SetPlcColumns(TProject &p, int plcId, const QString &assignments) {
  p.dm.Connection.Exec(QStringLiteral("UPDATE Plc SET ") + assignments + QStringLiteral(" WHERE ID = ?"),
                       {plcId});
}

} // namespace

void TestPortScan::clockWords_data() {
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<bool>("bcd");
  QTest::addColumn<bool>("withHolidays");
  QTest::addColumn<bool>("holiday");
  QTest::addColumn<QList<quint16>>("words");
  const QDateTime wednesday(QDate(2023, 3, 15), QTime(14, 7, 9, 456));
  QTest::newRow("plain") << wednesday << false << false << false << QList<quint16>{2023, 315, 1407, 946};
  QTest::newRow("plain, weekday") << wednesday << false << true << false
                                  << QList<quint16>{2023, 315, 1407, 946, 768};
  QTest::newRow("bcd") << wednesday << true << false << false
                       << QList<quint16>{0x2023, 0x0315, 0x1407, 0x0945};
  QTest::newRow("bcd, holiday sunday") << QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 7)) << true << true
                                       << true << QList<quint16>{0x2000, 0x1231, 0x2359, 0x5800, 0x0701};
  QTest::newRow("995 ms rounds to 100") << QDateTime(QDate(2023, 3, 15), QTime(0, 0, 59, 995)) << false
                                        << false << false << QList<quint16>{2023, 315, 0, 6000};
  QTest::newRow("a half goes to the even") << QDateTime(QDate(2023, 3, 15), QTime(0, 0, 1, 985)) << false
                                           << false << false << QList<quint16>{2023, 315, 0, 198};
  QTest::newRow("and up from an odd") << QDateTime(QDate(2023, 3, 15), QTime(0, 0, 1, 975)) << false << false
                                      << false << QList<quint16>{2023, 315, 0, 198};
}

void TestPortScan::clockWords() {
  QFETCH(QDateTime, now);
  QFETCH(bool, bcd);
  QFETCH(bool, withHolidays);
  QFETCH(bool, holiday);
  QFETCH(QList<quint16>, words);
  QCOMPARE(ClockWords(now, bcd, withHolidays, holiday), words);
}

void TestPortScan::clockUploadRules_data() {
  QTest::addColumn<bool>("allMinutes");
  QTest::addColumn<int>("clockRegister");
  // Scans at these times of 15 March 2023; "!" presses "Óra feltöltés" before the scan.
  QTest::addColumn<QStringList>("times");
  // The clock block each scan wrote, or "-".
  QTest::addColumn<QStringList>("uploads");
  QTest::newRow("every second scan during 08:00, then not")
      << false << 100
      << QStringList{"07:59:59", "08:00:00", "08:00:01", "08:00:02", "08:00:03", "08:01:00", "08:01:01"}
      << QStringList{"-", "16@100 2023 315 800 0", "-", "16@100 2023 315 800 200", "-", "-", "-"};
  QTest::newRow("once a minute, at its first scan")
      << true << 100 << QStringList{"10:05:05", "10:05:06", "10:05:59", "10:06:00", "10:06:30"}
      << QStringList{"16@100 2023 315 1005 500", "-", "-", "16@100 2023 315 1006 0", "-"};
  QTest::newRow("the button, released by the upload, to register 0")
      << false << 0 << QStringList{"12:00:00", "!12:00:01", "12:00:02"}
      << QStringList{"-", "16@0 2023 315 1200 100", "-"};
}

void TestPortScan::clockUploadRules() {
  QFETCH(bool, allMinutes);
  QFETCH(int, clockRegister);
  QFETCH(QStringList, times);
  QFETCH(QStringList, uploads);

  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  SetPlcColumns(
      rig, rig.plcId,
      QStringLiteral("ClockRegister = %1, ClockAllMinutes = %2").arg(clockRegister).arg(allMinutes));
  rig.Build();
  QDateTime now(QDate(2023, 3, 15), QTime(7, 0));
  rig.Port().SetClock([&now] { return now; });
  QVERIFY(rig.Connect());
  QVERIFY(rig.Plc().NeedClockUploadVisible);
  QStringList got;
  for (QString time : times) {
    if (time.startsWith('!')) {
      rig.Plc().RequestClockUpload();
      time.remove(0, 1);
    }
    now = QDateTime(now.date(), QTime::fromString(time, QStringLiteral("HH:mm:ss")));
    const QStringList sent = Scan(rig, server);
    QCOMPARE(sent.last(), QStringLiteral("3@0"));
    got << (sent.size() > 1 ? sent.first() : QStringLiteral("-"));
    QVERIFY(!rig.Plc().NeedClockUpload);
  }
  QCOMPARE(got, uploads);
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
}

// The alarm word goes once per change, before the clock block, with its label; a write that fails
// is sent again by the next scan, because only a confirmed word counts as sent.
void TestPortScan::alarmWordSentOnceConfirmed() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  SetPlcColumns(rig, rig.plcId, QStringLiteral("BellRegister = 7, ClockRegister = 100"));
  rig.Build();
  QDateTime now(QDate(2023, 3, 15), QTime(9, 0));
  rig.Port().SetClock([&now] { return now; });
  QVERIFY(rig.Connect());
  QVERIFY(rig.Plc().HibaJelzoLabelVisible);

  QCOMPARE(Scan(rig, server), QStringList{"3@0"});
  QCOMPARE(rig.Plc().HibaJelzoLabel, QStringLiteral(" Hiba jelző szó: 0000"));
  rig.host.jelzoW = 0x0008;
  rig.Plc().RequestClockUpload();
  QCOMPARE(Scan(rig, server), (QStringList{"6@7 0008", "16@100 2023 315 900 0", "3@0"}));
  QCOMPARE(rig.Plc().HibaJelzoLabel, QStringLiteral(" Hiba jelző szó: 0008"));
  QCOMPARE(Scan(rig, server), QStringList{"3@0"});

  rig.host.jelzoW = 0x00AB;
  QCOMPARE(Scan(rig, server, {"6@7"}), (QStringList{"6@7 00ab", "3@0"}));
  QCOMPARE(rig.Plc().OldJelzoW, quint16(0x0008));
  QCOMPARE(rig.RowText(0), QStringLiteral("Time out"));
  QCOMPARE(rig.Plc().HibaJelzoLabel, QStringLiteral(" Hiba jelző szó: 00AB"));
  QCOMPARE(Scan(rig, server), (QStringList{"6@7 00ab", "3@0"}));
  QCOMPARE(rig.Plc().OldJelzoW, quint16(0x00AB));
  QCOMPARE(Scan(rig, server), QStringList{"3@0"});
}

// Two PLCs on one line, both due: each gets its own clock row, the later PLC's first; a row still
// waiting is not doubled.
void TestPortScan::clockRowPerPlcOnSharedLine() {
  TProject p;
  for (int address : {1, 2}) {
    TPlcRow row(QStringLiteral("R%1").arg(address), 2, QStringLiteral("127.0.0.1"), QStringLiteral("502"));
    row.Address = address;
    const int id = p.AddPlc(row);
    SetPlcColumns(p, id, QStringLiteral("ClockRegister = %1, ClockAllMinutes = 1").arg(address * 10));
    p.AddVar(id, 3, 0, 2);
  }
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  QCOMPARE(int(lists.PortList().size()), 1);
  TPortForm &port = *lists.PortList().front();
  QDateTime now(QDate(2023, 3, 15), QTime(9, 5));
  port.SetClock([&now] { return now; });
  const auto clockRows = [&port] {
    QStringList rows;
    for (port.PlcT.First(); !port.PlcT.Eof(); port.PlcT.Next())
      if (port.PlcT.FieldByName("Operation").AsString() == QLatin1String("writeclock"))
        rows << QStringLiteral("%1@%2")
                    .arg(port.PlcT.FieldByName("PLCID").AsInteger())
                    .arg(port.PlcT.FieldByName("BaseAddr").AsInteger());
    return rows;
  };
  const int first = lists.PlcList()[0]->PLCID();
  const int second = lists.PlcList()[1]->PLCID();
  port.UploadSteps();
  QCOMPARE(clockRows(),
           (QStringList{QStringLiteral("%1@20").arg(second), QStringLiteral("%1@10").arg(first)}));
  port.UploadSteps();
  now = now.addSecs(60);
  port.UploadSteps();
  QCOMPARE(clockRows().size(), 2);
  port.PlcT.First();
  port.PlcT.Delete();
  now = now.addSecs(60);
  port.UploadSteps();
  QCOMPARE(clockRows(),
           (QStringList{QStringLiteral("%1@20").arg(second), QStringLiteral("%1@10").arg(first)}));
}

// A write the PLC never confirms costs a time-out at every scan: after as many as a serial line's
// refusals it is given up, reported once, and the scans after only read.
void TestPortScan::writeNeverConfirmedIsGivenUp() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  rig.Build();
  QVERIFY(rig.Connect());
  QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, 10, {1, 2}));
  const int attempts = TPortForm::MaxRefusedWrites + 1;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    const int before = rig.done.Count;
    QCOMPARE(Scan(rig, server, {"16@10"}), (QStringList{"16@10 1 2", "3@0"}));
    QVERIFY(rig.done.Count > before);
    rig.Port().PlcT.First();
    QCOMPARE(rig.Port().PlcT.FieldByName("Operation").AsString(),
             attempt < attempts ? QStringLiteral("write") : QStringLiteral("write-ok"));
  }
  QCOMPARE(rig.host.Errors.size(), attempts + 1);
  QCOMPARE(rig.host.Errors.filter(QStringLiteral("PLC1 timeout")).size(), attempts);
  QCOMPARE(rig.host.Errors.last(),
           QStringLiteral("Hiba PortForm: PLC1: a(z) %MW 10 írása elvetve: 21 küldésre sem jött válasz"));
  QCOMPARE(Scan(rig, server), QStringList{"3@0"});
  QCOMPARE(rig.Rows(), QStringList{"read 3 0 0003 "});
}

// Addresses past their space are refused, not cut to 16 bits: a register or coil at the last
// address goes out, one past it is neither queued nor sent, and the refusal is reported once.
void TestPortScan::addressesPastTheSpace_data() {
  QTest::addColumn<QString>(
      "call"); // "R fcode addr" write, "M fcode addr n" n words, "C", "read fcode addr n"
  QTest::addColumn<QString>("sent"); // the request of the next scan before the read of register 0
  QTest::addColumn<QString>("error");

  QTest::newRow("register 65535") << "R 3 65535 1"
                                  << "16@65535 1" << QString();
  QTest::newRow("register 65536") << "R 3 65536 0"
                                  << ""
                                  << "%MW 65536: kívül esik a címtartományon (0..65535)";
  QTest::newRow("register 70000 is not register 4464") << "R 3 70000 0"
                                                       << ""
                                                       << "%MW 70000: kívül esik";
  QTest::newRow("register -1") << "R 3 -1 0"
                               << ""
                               << "%MW -1: kívül esik";
  QTest::newRow("two registers ending at 65535") << "M 3 65534 2"
                                                 << "16@65534 1 2" << QString();
  QTest::newRow("two registers from 65535") << "M 3 65535 2"
                                            << ""
                                            << "%MW 65535..65536: kívül esik";
  QTest::newRow("coil 65535") << "C 1 65535 1"
                              << "5@65535 ff00" << QString();
  QTest::newRow("coil 65536") << "C 1 65536 1"
                              << ""
                              << "%M 65536: kívül esik";
  QTest::newRow("an address space that does not exist") << "R 5 10 0"
                                                        << ""
                                                        << "FCode 5 címtér nem írható";
  QTest::newRow("read of register 65535") << "read 3 65535 1"
                                          << "3@65535" << QString();
  QTest::newRow("read of two registers from 65535") << "read 3 65535 2"
                                                    << ""
                                                    << "%MW 65535..65536: kívül esik";
  QTest::newRow("read of register 70000") << "read 3 70000 1"
                                          << ""
                                          << "%MW 70000: kívül esik";
  QTest::newRow("read of the coils of word 4095") << "read 1 4095 1"
                                                  << "1@65520" << QString();
  QTest::newRow("read of the coils of word 4096") << "read 1 4096 1"
                                                  << ""
                                                  << "%M 65536..65551: kívül esik";
}

void TestPortScan::addressesPastTheSpace() {
  QFETCH(QString, call);
  QFETCH(QString, sent);
  QFETCH(QString, error);
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0});
  rig.Build();
  QVERIFY(rig.Connect());
  const QStringList p = call.split(QLatin1Char(' '));
  const int fCode = p[1].toInt();
  const int addr = p[2].toInt();
  for (int twice = 0; twice < 2; ++twice) {
    bool taken = false;
    if (p[0] == QLatin1String("R"))
      taken = rig.Port().WriteRegister(rig.plcId, fCode, addr, 1);
    else if (p[0] == QLatin1String("C"))
      taken = rig.Port().WriteCoil(rig.plcId, fCode, addr, 1);
    else if (p[0] == QLatin1String("M"))
      taken = rig.Port().WriteRegisters(rig.plcId, fCode, addr, {1, 2});
    else
      rig.Port().ReadRegisters(rig.plcId, fCode, addr, p[3].toInt());
    if (p[0] != QLatin1String("read"))
      QCOMPARE(taken, error.isEmpty());
  }
  if (p[0] == QLatin1String("read")) {
    // A read of register 0 behind them shows what went before it.
    rig.Port().ReadRegisters(rig.plcId, 3, 0, 1);
    QStringList got;
    for (QByteArray request = NextRequest(server); !request.isEmpty(); request = NextRequest(server)) {
      got << Describe(request);
      if (got.last() == QLatin1String("3@0"))
        break;
    }
    QCOMPARE(got, (sent.isEmpty() ? QStringList{"3@0"} : QStringList{sent, sent, "3@0"}));
  } else {
    const QStringList got = Scan(rig, server);
    QCOMPARE(got, (sent.isEmpty() ? QStringList{"3@0"} : QStringList{sent, "3@0"}));
  }
  if (error.isEmpty()) {
    QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
  } else {
    QCOMPARE(rig.host.Errors.size(), 1);
    QVERIFY2(rig.host.Errors[0].startsWith(QStringLiteral("Hiba PortForm")) &&
                 rig.host.Errors[0].contains(QStringLiteral("PLC1: ")) && rig.host.Errors[0].contains(error),
             qPrintable(rig.host.Errors[0]));
  }
}

// The PLC's base register moves every request: a read row or a write that it carries past the
// last address ends at once with "Hibás cím", the write is given up, and the scan goes on.
void TestPortScan::baseRegisterPastTheSpace() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 65530});
  SetPlcColumns(rig, rig.plcId, QStringLiteral("RegOffs = 10"));
  rig.Build();
  QVERIFY(rig.Connect());
  QCOMPARE(rig.Port().ClientAs<TraModBusTCPClient>()->BaseRegister, quint16(10));
  // Within the space as queued; 65536..65541 on the wire.
  QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, 65526, {1, 2, 3, 4, 5, 6}));
  QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 100, 7));
  QCOMPARE(Scan(rig, server), (QStringList{"16@110 7", "3@10"}));
  const QString past = QStringLiteral(": kívül esik a címtartományon (0..65535) (a bázis cím 10 hozzáadva)");
  QCOMPARE(rig.Rows()[0], QStringLiteral("write-ok 3 65526 0001 0002 0003 0004 0005 0006 "));
  QCOMPARE(rig.RowText(0), QStringLiteral("Hibás cím: %MW 65536..65541") + past);
  QCOMPARE(rig.RowText(3), QStringLiteral("Hibás cím: %MW 65540") + past);
  QCOMPARE(rig.host.Errors, (QStringList{QStringLiteral("Hiba PortForm: PLC1: %MW 65536..65541") + past,
                                         QStringLiteral("Hiba PortForm: PLC1: %MW 65540") + past}));
  QCOMPARE(rig.host.Panels[0], QStringLiteral("PLC1  Hibás cím: %MW 65540") + past);
  // The write is gone; the read is refused again, not reported again.
  QCOMPARE(Scan(rig, server), QStringList{"3@10"});
  QCOMPARE(rig.Rows().size(), 2);
  QCOMPARE(rig.host.Errors.size(), 2);
}

// An address the device does not have (exception 2): the block's row fails, its variables keep
// their last values (the PLC object says it has no new value for them), and the refusal is
// reported once with the PLC and the registers until a good reply ends it. Before the first reply
// no block has a value.
void TestPortScan::refusedReadReportedOnce() {
  kit::TRawServer server;
  TPortRig rig(server.Port(), {0, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  const TRawLayout at200{2, 3, 200, 0, 0};
  const TRawLayout at0{2, 3, 0, 0, 0};
  QVERIFY(!rig.Plc().HasValue(at200));
  QVERIFY(!rig.Plc().HasValue(at0));
  QByteArray late;
  for (int scan = 0; scan < 3; ++scan) {
    const int before = rig.done.Count;
    rig.Port().StartScan();
    Answer(rig, server, QStringLiteral("ok"), late);
    Answer(rig, server, QStringLiteral("exc2"), late);
    QVERIFY(rig.WaitScanEnd(before));
    QVERIFY(!rig.Plc().HasValue(at200));
    QVERIFY(rig.Plc().HasValue(at0));
  }
  QCOMPARE(
      rig.host.Errors,
      QStringList{"Hiba PortForm: PLC1: a PLC elutasította a(z) %MW 200..200 olvasását: Illegal register."});
  // A good reply gives the block its values again; a later refusal is news again.
  int before = rig.done.Count;
  rig.Port().StartScan();
  Answer(rig, server, QStringLiteral("ok"), late);
  Answer(rig, server, QStringLiteral("ok"), late);
  QVERIFY(rig.WaitScanEnd(before));
  QVERIFY(rig.Plc().HasValue(at200));
  before = rig.done.Count;
  rig.Port().StartScan();
  Answer(rig, server, QStringLiteral("ok"), late);
  Answer(rig, server, QStringLiteral("exc2"), late);
  QVERIFY(rig.WaitScanEnd(before));
  QCOMPARE(rig.host.Errors.size(), 2);
  // A time-out fails the block too, without a report.
  before = rig.done.Count;
  rig.Port().StartScan();
  Answer(rig, server, QStringLiteral("silent"), late);
  Answer(rig, server, QStringLiteral("ok"), late);
  QVERIFY(rig.WaitScanEnd(before));
  QVERIFY(!rig.Plc().HasValue(at0));
  QVERIFY(rig.Plc().HasValue(at200));
  QCOMPARE(rig.host.Errors.size(), 2);
}

// The alarm word as the clock: each PLC of a shared line keeps its own row, so a PLC whose row
// waits (its PLC dead) does not keep the word from the others.
void TestPortScan::bellRowPerPlcOnSharedLine() {
  TProject p;
  for (int address : {1, 2}) {
    TPlcRow row(QStringLiteral("R%1").arg(address), 2, QStringLiteral("127.0.0.1"), QStringLiteral("502"));
    row.Address = address;
    const int id = p.AddPlc(row);
    SetPlcColumns(p, id, QStringLiteral("BellRegister = %1").arg(address * 10));
    p.AddVar(id, 3, 0, 2);
  }
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  QCOMPARE(int(lists.PortList().size()), 1);
  TPortForm &port = *lists.PortList().front();
  const auto bellRows = [&port] {
    QStringList rows;
    for (port.PlcT.First(); !port.PlcT.Eof(); port.PlcT.Next())
      if (port.PlcT.FieldByName("Operation").AsString() == QLatin1String("writebell"))
        rows << QStringLiteral("%1@%2")
                    .arg(port.PlcT.FieldByName("PLCID").AsInteger())
                    .arg(port.PlcT.FieldByName("BaseAddr").AsInteger());
    return rows;
  };
  const int first = lists.PlcList()[0]->PLCID();
  const int second = lists.PlcList()[1]->PLCID();
  p.host.jelzoW = 0x0008;
  port.UploadSteps();
  const QStringList both{QStringLiteral("%1@20").arg(second), QStringLiteral("%1@10").arg(first)};
  QCOMPARE(bellRows(), both);
  // Rows that still wait are not doubled.
  port.UploadSteps();
  QCOMPARE(bellRows(), both);
}

QTEST_GUILESS_MAIN(TestPortScan)

// --- A bit of a register whose value is not known -----------------------------------------------------

void TestPortScan::bitOfARegisterNotReadYet_data() {
  QTest::addColumn<bool>("readBefore");
  QTest::newRow("before the block's first read") << false;
  QTest::newRow("after a failed read") << true;
}

// Writing a bit sends the whole register: one whose block has no data is not written with made-up
// bits. The bit waits for the block's next good read and goes out in the word read, so the PLC's
// register keeps its other bits, also those it took since the station last read it.
void TestPortScan::bitOfARegisterNotReadYet() {
  QFETCH(bool, readBefore);
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {"127.0.0.1", "0", "8192"}));
  TPortRig rig(peer.Port, {0, 5, 200});
  rig.Build();
  QVERIFY(rig.Connect());
  TPlcForm &plc = rig.Plc();
  const auto scan = [&] {
    const int before = rig.done.Count;
    rig.Port().StartScan();
    return rig.WaitScanEnd(before);
  };
  quint16 inPlc = peer::HoldingAt(5);
  if (readBefore) {
    QVERIFY(scan());
    QCOMPARE(plc.PlcRegisters[5], inPlc);
    // The PLC changes the register while the station cannot read it.
    TraModBusTCPClient other;
    kit::TEventLog log(other);
    other.Addr = QStringLiteral("127.0.0.1");
    other.Port = QString::number(peer.Port);
    inPlc = 0x0F00;
    QVERIFY(other.WriteRegister(5, inPlc));
    QVERIFY(log.WaitFor(1));
    plc.SetReadsFailed();
  }
  QVERIFY(plc.WritePlc(3, 5, 3, 1));
  QVERIFY(plc.WritePlc(3, 5, 1, 0));
  QVERIFY(scan()); // reads the register and queues the bits in it
  QCOMPARE(plc.PlcRegisters[5], quint16((inPlc | 0x0008) & ~0x0002));
  QVERIFY(scan()); // writes it and reads it back
  QCOMPARE(plc.PlcRegisters[5], quint16((inPlc | 0x0008) & ~0x0002));
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
}

// A register of a read space that no block reads has no known value at all: a bit of it is refused,
// reported once, and nothing is queued.
void TestPortScan::bitOfARegisterNoBlockReads() {
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {"127.0.0.1", "0", "8192"}));
  TPortRig rig(peer.Port, {0});
  rig.Build();
  QVERIFY(rig.Connect());
  QVERIFY(!rig.Plc().WritePlc(3, 1000, 3, 1));
  QVERIFY(!rig.Plc().WritePlc(3, 1000, 4, 1));
  QCOMPARE(rig.host.Errors.size(), 1);
  QVERIFY(rig.host.Errors.first().contains(QStringLiteral("%MW 1000:")));
  QVERIFY(!rig.Rows().join('|').contains(QStringLiteral("write")));
  // A whole register needs no other bits.
  QVERIFY(rig.Plc().WritePlc(3, 1000, -1, 0x1234));
}

#include "tst_portscan.moc"
