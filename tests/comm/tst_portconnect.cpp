// The connection of a port: addresses it accepts, Modbus TCP connects to the libmodbus peer, to
// nobody, to a peer that never accepts and to a wrong address, with the reconnect pause on an
// injected clock; FINS with its node exchange against the FINS test peer, PCOM over TCP and on a
// serial line; and the serial settings of a PLC row on a socat pseudo-terminal pair.
#include "CommFixture.h"
#include "ModbusTestKit.h"
#include "PeerPatterns.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PlcTestKit.h"
#include "PortFrm.h"
#include "PortTables.h"
#include "RefusingPort.h"
#include "SerialSettings.h"
#include "Wait.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QtTest>

#include <termios.h>

using namespace tarvindo;
using namespace fixture;

using test::THangingListener;

class TestPortConnect : public QObject {
  Q_OBJECT

  // A project with one PLC of 'type' (Modbus TCP unless given) at 'ip':'port', its lists built;
  // the port's clock is 'now'. 'sql' changes the PLC row before the lists are built.
  struct TTcpPort {
    TProject p;
    TPlcLists lists{p.context};
    QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(8, 0));
    TPortForm *port = nullptr;

    int plcId = 0;

    TTcpPort(const QString &ip, quint16 portNo, int type = 3, const QString &sql = {}) {
      plcId = p.AddPlc({QStringLiteral("TCP1"), type, ip, QString::number(portNo)});
      if (!sql.isEmpty())
        p.dm.Connection.Exec(sql);
      Build();
    }
    void Build() {
      lists.CreatePLCList();
      port = lists.PortList().front();
      port->SetClock([this] { return now; });
      port->ConnectTimeOutMs = 60000; // the time-out is stepped by hand
    }
    bool WaitForState(TPortState s) {
      return WaitUntil([&] { return port->State() == s; }, kit::WaitMs);
    }
    // A variable on holding register 10, so that a scan asks the PLC something; the lists are
    // built again.
    void AddReadRow() {
      p.AddVar(plcId, 3, 10, 2);
      Build();
    }
    // One scan of a connected port, answered by the PLC.
    bool ScanAnswered() {
      port->StartScan();
      return WaitForState(plc_Done) && lists.PlcList().front()->Stat_Ok > 0;
    }
  };

 private slots:
  void isWrongIP_data();
  void isWrongIP();
  void connectsToThePeerAndReconnects();
  void connectToNobody();
  void connectThatHangsIsAbandoned();
  void wrongAddressIsNotTried();
  void portText_data();
  void portText();
  void finsConnectExchangesNodes();
  void finsNotConnectedInTime_data();
  void finsNotConnectedInTime();
  void pcomTcpConnects();
  void pcomSerialOpens();
  void simulatorScan_data();
  void simulatorScan();
  void serialSettings_data();
  void serialSettings();
  void serialPortThatDoesNotExist();
  void serialLineGoesAwayAndComesBack_data();
  void serialLineGoesAwayAndComesBack();
};

void TestPortConnect::isWrongIP_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("wrong");
  QTest::newRow("192.168.1.10") << "192.168.1.10" << false;
  QTest::newRow("10.0.0.1") << "10.0.0.1" << false;
  QTest::newRow("255.255.255.255") << "255.255.255.255" << false;
  QTest::newRow("leading zero") << "192.168.001.10" << true;
  QTest::newRow("first part 0") << "0.1.2.3" << true;
  QTest::newRow("trailing dot") << "192.168.1." << true;
  QTest::newRow("leading dot") << ".1.2.3" << true;
  QTest::newRow("three parts") << "1.2.3" << true;
  QTest::newRow("five parts") << "1.2.3.4.5" << true;
  QTest::newRow("part above 255") << "1.2.3.256" << true;
  QTest::newRow("first part of four digits") << "2000.1.1.1" << true;
  QTest::newRow("a letter") << "1.2.3.x" << true;
  QTest::newRow("empty part") << "1..2.3" << true;
  QTest::newRow("empty") << "" << true;
  QTest::newRow("host name") << "plc.local" << true;
  QTest::newRow("number too long to convert") << "1.2.3.99999999999999999999" << true;
}

void TestPortConnect::isWrongIP() {
  QFETCH(QString, text);
  QFETCH(bool, wrong);
  QCOMPARE(TPortForm::IsWrongIP(text), wrong);
}

void TestPortConnect::connectsToThePeerAndReconnects() {
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.2")}));
  const quint16 portNo = peer.Port;
  TTcpPort t(QStringLiteral("127.0.0.2"), portNo);
  t.AddReadRow();
  QVERIFY(!t.port->Connected());
  t.port->Connect();
  QCOMPARE(t.port->State(), plc_Connecting);
  QVERIFY(t.WaitForState(plc_Done));
  QVERIFY(t.port->Connected());
  QVERIFY(t.lists.PlcList().front()->Connected());
  QCOMPARE(t.port->Panel1, QStringLiteral("Connected"));
  QCOMPARE(t.port->ClientAs<TraModBusTCPClient>()->Socket().peerAddress().toString(),
           QStringLiteral("127.0.0.2"));
  QVERIFY(t.ScanAnswered());

  // The peer goes away after it answered: the socket closes, the next scan finds no connection
  // and tries at once.
  peer.Stop();
  QVERIFY(WaitUntil([&] { return !t.port->Connected(); }, kit::WaitMs));
  QCOMPARE(t.port->Panel1, QStringLiteral("Closed"));
  t.port->Connect();
  QVERIFY(t.WaitForState(plc_NoConnection));
  QCOMPARE(t.p.host.Errors.size(), 1);
  QVERIFY(t.p.host.Errors[0].startsWith(QStringLiteral("Hiba PortForm Connect: TCP1 127.0.0.2:")));

  // The peer is back on its port; a scan within the pause does not try, one after it does.
  kit::TPeerProcess again;
  QVERIFY(again.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER),
                      {QStringLiteral("127.0.0.2"), QString::number(portNo)}));
  t.now = t.now.addMSecs(t.port->ReconnectIntervalMs - 1);
  t.port->Connect();
  QCOMPARE(t.port->State(), plc_NoConnection);
  QVERIFY(!t.port->Connected());
  t.now = t.now.addMSecs(1);
  t.port->Connect();
  QVERIFY(t.WaitForState(plc_Done));
  QVERIFY(t.port->Connected());
  QCOMPARE(t.p.host.Errors.size(), 1);
}

void TestPortConnect::connectToNobody() {
  const kit::TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  // Held: no other test of a parallel run can start listening there meanwhile.
  QTcpServer other;
  QVERIFY(!other.listen(QHostAddress::LocalHost, closed.Port));
  TTcpPort t(QStringLiteral("127.0.0.1"), closed.Port);
  t.port->StartScan();
  QVERIFY(t.WaitForState(plc_NoConnection));
  QVERIFY(!t.port->Connected());
  QCOMPARE(t.p.host.Errors.size(), 1);
  QVERIFY(t.port->Memo1.last().contains(QStringLiteral("Nincs kapcsolat")));
  // Further scans of the same episode say nothing more.
  t.now = t.now.addSecs(60);
  t.port->StartScan();
  QVERIFY(t.WaitForState(plc_NoConnection));
  QCOMPARE(t.p.host.Errors.size(), 1);
}

void TestPortConnect::connectThatHangsIsAbandoned() {
  THangingListener listener;
  QVERIFY(listener.Port != 0);
  TTcpPort t(QStringLiteral("127.0.0.1"), listener.Port);
  t.port->Connect();
  QCOMPARE(t.port->State(), plc_Connecting);
  WaitProcessingEvents(200);
  QCOMPARE(t.port->ClientAs<TraModBusTCPClient>()->Socket().state(), QAbstractSocket::ConnectingState);
  QCOMPARE(t.port->State(), plc_Connecting);

  t.port->ConnectTimerTimer();
  QCOMPARE(t.port->State(), plc_NoConnection);
  QCOMPARE(t.port->ClientAs<TraModBusTCPClient>()->Socket().state(), QAbstractSocket::UnconnectedState);
  QCOMPARE(t.p.host.Errors.size(), 1);
  QVERIFY(t.p.host.Errors[0].contains(QStringLiteral("nem jött létre")));

  // The driver starts the port again each cycle; it tries once the pause is over.
  t.port->StartScan();
  QCOMPARE(t.port->State(), plc_NoConnection);
  QCOMPARE(t.port->ClientAs<TraModBusTCPClient>()->Socket().state(), QAbstractSocket::UnconnectedState);
  t.now = t.now.addMSecs(t.port->ReconnectIntervalMs);
  t.port->StartScan();
  QCOMPARE(t.port->State(), plc_Connecting);
  t.port->ConnectTimerTimer();
  QCOMPARE(t.port->State(), plc_NoConnection);
  QCOMPARE(t.p.host.Errors.size(), 1);
}

void TestPortConnect::wrongAddressIsNotTried() {
  TTcpPort t(QStringLiteral("192.168.001.10"), 502);
  t.port->Connect();
  QCOMPARE(t.port->State(), plc_NoConnection);
  QCOMPARE(t.port->ClientAs<TraModBusTCPClient>()->Socket().state(), QAbstractSocket::UnconnectedState);
  QCOMPARE(t.p.host.Errors.size(), 1);
  QVERIFY(t.p.host.Errors[0].contains(QStringLiteral("hibás IP cím: \"192.168.001.10\"")));
}

void TestPortConnect::portText_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("wrong");
  QTest::newRow("0") << 3 << "0" << true;
  QTest::newRow("70000") << 3 << "70000" << true;
  QTest::newRow("65536") << 3 << "65536" << true;
  QTest::newRow("abc") << 3 << "abc" << true;
  QTest::newRow("empty") << 3 << "" << true;
  QTest::newRow("negative") << 3 << "-1" << true;
  QTest::newRow("FINS, 0") << 4 << "0" << true;
  QTest::newRow("RTU over TCP, 70000") << 2 << "70000" << true;
  QTest::newRow("PCOM over TCP, abc") << 6 << "abc" << true;
  QTest::newRow("1") << 3 << "1" << false;
  QTest::newRow("502 with blanks") << 3 << " 502 " << false;
  QTest::newRow("65535") << 3 << "65535" << false;
}

// A port number that no socket can reach is refused by name, like a wrong address, and nothing
// is tried; a sound one is connected to.
void TestPortConnect::portText() {
  QFETCH(int, type);
  QFETCH(QString, text);
  QFETCH(bool, wrong);
  TTcpPort t(QStringLiteral("127.0.0.1"), 0, type, QStringLiteral("UPDATE Plc SET Port = '%1'").arg(text));
  t.port->Connect();
  if (!wrong) {
    QVERIFY(t.port->State() == plc_Connecting);
    QVERIFY(t.p.host.Errors.filter(QStringLiteral("port")).isEmpty());
    return;
  }
  QCOMPARE(t.port->State(), plc_NoConnection);
  QVERIFY(!t.port->Connected());
  QCOMPARE(t.p.host.Errors.size(), 1);
  const QString expected = QStringLiteral("hibás port: \"%1\"").arg(text.trimmed());
  QVERIFY2(t.p.host.Errors[0].contains(expected), qPrintable(t.p.host.Errors[0]));
  QVERIFY2(!t.p.host.Errors[0].contains(QStringLiteral("refused")), qPrintable(t.p.host.Errors[0]));
  QVERIFY(t.port->Memo1.last().contains(expected));
}

// The port connects the FINS socket without waiting for it, asks for the node addresses once it
// is connected and takes the PLC's answer into its routing bytes; the others come from the PLC
// row.
void TestPortConnect::finsConnectExchangesNodes() {
  kit::TControlledPeer peer;
  QVERIFY2(peer.Start(kit::PeerScript(QStringLiteral("fins_tcp_peer.py")), {}), "FINS peer did not start");
  QVERIFY(peer.Control("nodes 7 3"));
  TTcpPort t(QStringLiteral("127.0.0.1"), peer.Port, 4,
             QStringLiteral("UPDATE Plc SET GCT = 2, DNA = 1, DA1 = 0, DA2 = 5, SNA = 6, SA1 = 0, SA2 = 8, "
                            "RegOffs = 100"));
  QList<TPortState> states;
  QObject watcher; // gone before 'states'
  connect(t.port, &TPortForm::StateChanged, &watcher, [&] { states << t.port->State(); });
  t.port->Connect();
  QVERIFY(!t.port->Connected());
  QCOMPARE(t.port->State(), plc_Connecting);
  QVERIFY(t.WaitForState(plc_Done));
  QCOMPARE(states, (QList<TPortState>{plc_Connecting, plc_WaitForNode, plc_Done}));
  const TraFinsTCPClient &fins = *t.port->ClientAs<TraFinsTCPClient>();
  QCOMPARE(fins.DA1, quint8(3));
  QCOMPARE(fins.SA1, quint8(7));
  const QList<int> routing{fins.GCT, fins.DNA, fins.DA2, fins.SNA, fins.SA2, fins.BaseRegister};
  QCOMPARE(routing, (QList<int>{2, 1, 5, 6, 8, 100}));
  QVERIFY(t.p.host.Errors.isEmpty());
}

void TestPortConnect::finsNotConnectedInTime_data() {
  QTest::addColumn<bool>("hanging");
  QTest::newRow("a peer that never accepts") << true;
  QTest::newRow("nobody listens") << false;
}

// No connection within the wait (its time-out stepped by hand), or a refusal: no connection, a
// memo line, one report, and another try once the reconnect pause is over. The scan start never
// waits for the socket.
void TestPortConnect::finsNotConnectedInTime() {
  QFETCH(bool, hanging);
  THangingListener listener;
  QVERIFY(listener.Port != 0);
  const kit::TRefusingPort closed;
  QVERIFY(closed.Port != 0);
  TTcpPort t(QStringLiteral("127.0.0.1"), hanging ? listener.Port : closed.Port, 4);
  t.port->FinsConnectWaitMs = 60000;
  const auto attempt = [&] {
    t.port->StartScan();
    QCOMPARE(t.port->State(), plc_Connecting);
    if (hanging)
      t.port->ConnectTimerTimer();
    QVERIFY(t.WaitForState(plc_NoConnection));
  };
  attempt();
  QCOMPARE(t.port->ClientAs<TraFinsTCPClient>()->Socket().state(), QAbstractSocket::UnconnectedState);
  QVERIFY(t.port->Memo1.last().contains(QStringLiteral("Nincs kapcsolat")));
  QCOMPARE(t.p.host.Errors.size(), 1);
  if (hanging)
    QVERIFY(t.p.host.Errors[0].contains(QStringLiteral("60 mp alatt nem jött létre")));

  const qsizetype memoLines = t.port->Memo1.size();
  t.port->StartScan();
  QCOMPARE(t.port->State(), plc_NoConnection);
  QCOMPARE(t.port->Memo1.size(), memoLines); // within the pause: not tried
  t.now = t.now.addMSecs(t.port->ReconnectIntervalMs);
  attempt();
  QCOMPARE(t.port->Memo1.size(), memoLines + 1);
  QCOMPARE(t.p.host.Errors.size(), 1);
}

void TestPortConnect::pcomTcpConnects() {
  kit::TControlledPeer peer;
  QVERIFY2(peer.Start(kit::PeerScript(QStringLiteral("pcom_peer.py")), {QStringLiteral("--tcp")}),
           "PCOM peer did not start");
  TTcpPort t(QStringLiteral("127.0.0.1"), peer.Port, 6);
  t.AddReadRow();
  t.port->Connect();
  QCOMPARE(t.port->State(), plc_Connecting);
  QVERIFY(t.WaitForState(plc_Done));
  QVERIFY(t.port->Connected());
  QCOMPARE(t.port->Panel1, QStringLiteral("Connected"));
  QVERIFY(t.ScanAnswered());

  peer.Stop();
  QVERIFY(WaitUntil([&] { return !t.port->Connected(); }, kit::WaitMs));
  QCOMPARE(t.port->Panel1, QStringLiteral("Closed"));
  t.port->Connect();
  QVERIFY(t.WaitForState(plc_NoConnection));
  QCOMPARE(t.p.host.Errors.size(), 1);
}

// A serial PCOM port is open at once with the row's line settings, or fails at once.
void TestPortConnect::pcomSerialOpens() {
  kit::TPtyPair pty;
  QVERIFY2(pty.Start(), "socat did not report two devices");
  TProject p;
  TPlcRow row(QStringLiteral("PCOM1"), 5);
  row.Serial = pty.First;
  row.Baudrate = 38400;
  row.Address = 4;
  p.AddPlc(row);
  row.Name = QStringLiteral("PCOM2");
  row.Serial = QStringLiteral("/dev/nonexistent-tarvindo");
  p.AddPlc(row);
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  QCOMPARE(lists.PortList().size(), std::size_t(2));
  TPortForm *good = lists.PortList()[0];
  TPortForm *bad = lists.PortList()[1];

  good->Connect();
  QVERIFY(good->Connected());
  QCOMPARE(good->State(), plc_Done);
  QCOMPARE(good->ClientAs<TraPCom>()->SerialPort().baudRate(), 38400);
  QCOMPARE(good->ClientAs<TraPCom>()->SlaveAddress, 4);
  QVERIFY(p.host.Errors.isEmpty());

  bad->Connect();
  QVERIFY(!bad->Connected());
  QCOMPARE(bad->State(), plc_NoConnection);
  QCOMPARE(p.host.Errors.size(), 1);
  QVERIFY(p.host.Errors[0].startsWith(QStringLiteral("Hiba PortForm Connect: PCOM2")));
}

void TestPortConnect::simulatorScan_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("onLine");
  QTest::newRow("simulator PLC on line") << 0 << true;
  QTest::newRow("Modbus TCP PLC in simulator mode") << 3 << false;
}

// A simulator scan needs no connection, keeps its PLCs out of communication error and ends at once.
void TestPortConnect::simulatorScan() {
  QFETCH(int, type);
  QFETCH(bool, onLine);
  TProject p;
  const int id =
      p.AddPlc(TPlcRow(QStringLiteral("SIM"), type, QStringLiteral("127.0.0.1"), QStringLiteral("1")));
  p.host.onLine = onLine;
  p.host.simulator = !onLine;
  TScanDone driver;
  p.host.scanDoneTarget = &driver;
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TPortForm *port = lists.PortList().front();
  TPlcForm *plc = lists.GetPLCForm(id);
  plc->AlarmTimer.stop();
  for (int i = 0; i < 300; ++i)
    plc->AlarmTimerTimer();
  QVERIFY(plc->PlcError);
  port->StartScan();
  QCOMPARE(port->State(), plc_Done);
  QCOMPARE(plc->TimeOuts(), 0);
  QCOMPARE(plc->PlcError, false);
  QTRY_COMPARE(driver.Count, 1);
  // No connection: a simulated PLC's port has no client at all.
  if (type == 0)
    QVERIFY(!port->Client());
  else
    QCOMPARE(port->ClientAs<TraModBusTCPClient>()->Socket().state(), QAbstractSocket::UnconnectedState);
  QVERIFY(p.host.Errors.isEmpty());
}

void TestPortConnect::serialSettings_data() {
  QTest::addColumn<int>("baud");
  QTest::addColumn<int>("dataBits");
  QTest::addColumn<int>("parity");
  QTest::addColumn<int>("stopBits");
  QTest::addColumn<int>("speed");
  QTest::addColumn<bool>("twoStopBits");
  QTest::addColumn<int>("expectedDataBits");
  QTest::addColumn<int>("expectedParity");
  QTest::newRow("stop bits 0 give two")
      << 9600 << 8 << 0 << 0 << int(B9600) << true << int(QSerialPort::Data8) << int(QSerialPort::NoParity);
  QTest::newRow("one stop bit, even") << 19200 << 8 << 2 << 1 << int(B19200) << false
                                      << int(QSerialPort::Data8) << int(QSerialPort::EvenParity);
  QTest::newRow("230400, 7 bits, odd") << 230400 << 7 << 1 << 1 << int(B230400) << false
                                       << int(QSerialPort::Data7) << int(QSerialPort::OddParity);
  QTest::newRow("unknown bits and parity stay") << 115200 << 6 << 5 << 2 << int(B115200) << true
                                                << int(QSerialPort::Data8) << int(QSerialPort::NoParity);
}

void TestPortConnect::serialSettings() {
  QFETCH(int, baud);
  QFETCH(int, dataBits);
  QFETCH(int, parity);
  QFETCH(int, stopBits);
  QFETCH(int, speed);
  QFETCH(bool, twoStopBits);
  QFETCH(int, expectedDataBits);
  QFETCH(int, expectedParity);
  kit::TPtyPair pty;
  QVERIFY2(pty.Start(), "socat did not report two devices");
  QSerialPort port;
  QStringList messages;
  const TSerialSettings settings{pty.First, baud, dataBits, parity, stopBits};
  QVERIFY2(OpenSerialPort(port, settings, true, messages), qPrintable(messages.join(QLatin1Char('\n'))));
  // The line as the kernel holds it; a pseudo-terminal keeps the speed and the stop bits but
  // always reads 8 bits without parity, so those two are the port's own settings.
  termios tio{};
  QCOMPARE(tcgetattr(int(port.handle()), &tio), 0);
  QCOMPARE(int(cfgetospeed(&tio)), speed);
  QCOMPARE((tio.c_cflag & CSTOPB) != 0, twoStopBits);
  QCOMPARE(int(port.dataBits()), expectedDataBits);
  QCOMPARE(int(port.parity()), expectedParity);

  // The line carries bytes to the other end.
  QSerialPort other;
  other.setPortName(pty.Second);
  QVERIFY(other.open(QIODevice::ReadWrite));
  port.write("\x01\x03");
  QByteArray got;
  QVERIFY(WaitUntil(
      [&] {
        got += other.readAll();
        return got.size() >= 2;
      },
      kit::WaitMs));
  QCOMPARE(got, QByteArray("\x01\x03"));
}

void TestPortConnect::serialPortThatDoesNotExist() {
  QSerialPort port;
  QStringList messages;
  QVERIFY(
      !OpenSerialPort(port, {QStringLiteral("/dev/nonexistent-tarvindo"), 9600, 8, 0, 1}, false, messages));
  QCOMPARE(messages.size(), 1);
  QVERIFY(!port.isOpen());
}

void TestPortConnect::serialLineGoesAwayAndComesBack_data() {
  QTest::addColumn<int>("type");
  QTest::newRow("Modbus RTU") << 1;
  QTest::newRow("PCOM") << 5;
}

// The far end of a serial line goes away (a USB adapter pulled out: socat and the PLC end), and
// comes back under the same name: the port closes the line, a scan meanwhile says there is no
// connection, and once the line is back the next scan opens it again and reads the PLC's words.
void TestPortConnect::serialLineGoesAwayAndComesBack() {
  QFETCH(int, type);
  QTemporaryDir links;
  const QString device = links.filePath(QStringLiteral("ttyPLC"));
  auto pty = std::make_unique<kit::TPtyPair>();
  QVERIFY(pty->Start(device));
  kit::TPeerProcess peer;
  const auto startPeer = [&] {
    const QString python = QStringLiteral("/usr/bin/python3");
    return type == 1 ? peer.Start(python, {kit::PeerScript(QStringLiteral("pymodbus_rtu_peer.py")),
                                           QStringLiteral("serial"), pty->Second, QStringLiteral("1")})
                     : peer.Start(python, {kit::PeerScript(QStringLiteral("pcom_peer.py")),
                                           QStringLiteral("--serial"), pty->Second});
  };
  QVERIFY(startPeer());

  TProject p;
  TScanDone done;
  p.host.scanDoneTarget = &done;
  p.host.Panels = QStringList(1);
  TPlcRow row(QStringLiteral("SER1"), type);
  row.Serial = device;
  row.Address = 1;
  row.Baudrate = 9600;
  row.TimeOut = 60000;
  const int id = p.AddPlc(row);
  p.dm.Connection.Exec(QStringLiteral("UPDATE Plc SET Parity = 0 WHERE ID = ?"), {id});
  p.AddVar(id, 3, 10, 2);
  TPlcLists lists{p.context};
  lists.CreatePLCList();
  for (TPlcForm *plc : lists.PlcList())
    plc->AlarmTimer.stop();
  TPortForm &port = *lists.PortList().front();
  QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(8, 0));
  port.SetClock([&] { return now; });
  const auto scan = [&] {
    const int before = done.Count;
    port.StartScan();
    return WaitUntil([&] { return done.Count > before; }, kit::WaitMs);
  };
  const auto rowText = [&] {
    port.PlcT.First();
    return ResultText(port.PlcT);
  };
  const quint16 word = peer::HoldingAt(10);
  const QString good = RegisterResultText(std::span<const quint16>(&word, 1));
  QVERIFY(scan());
  QCOMPARE(rowText(), good);

  peer.Stop();
  pty.reset();
  QVERIFY(WaitUntil([&] { return !port.Connected(); }, kit::WaitMs));
  port.StartScan();
  QCOMPARE(port.State(), plc_NoConnection);
  QVERIFY(rowText().startsWith(QStringLiteral("nincs kapcsolat!")));

  pty = std::make_unique<kit::TPtyPair>();
  QVERIFY(pty->Start(device));
  QVERIFY(startPeer());
  now = now.addMSecs(port.ReconnectIntervalMs);
  lists.PlcList().front()->PlcRegisters[10] = 0;
  QVERIFY(scan());
  QVERIFY(port.Connected());
  QCOMPARE(rowText(), good);
  QCOMPARE(lists.PlcList().front()->PlcRegisters[10], word);
}

QTEST_GUILESS_MAIN(TestPortConnect)

#include "tst_portconnect.moc"
