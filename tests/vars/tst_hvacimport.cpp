// The HVAC point list import on a real project: the PLC of the port and slave address, one word
// variable per point with the divisor rule, and the lines that cannot be imported reported one by one.
#include "HvacImport.h"
#include "VarsProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// Lines of a point list go into ImportHvacPoints as plain strings, and a callback collects the
// lines it reports. The good list is checked through the datasets: first the PLC made from the
// port and slave lines, then the variables that must carry its ID. The noPlc rows break those
// leading lines and expect -1 with both tables unchanged.
class TestHvacImport : public QObject {
  Q_OBJECT

 private slots:
  void pointList();
  void noPlc_data();
  void noPlc();
};

void TestHvacImport::pointList() {
  TVarsProject v;
  QStringList errors;
  // The first three lines give the port, the slave and the headings; points start at the fourth.
  const QStringList lines{"Controller on COM3 at 19200", "Slave IO(7) ok", "Address, Name, Unit",
                          "100, RoomTemp, degC x10", "101, Setpoint, degC", "102, Fan", "103, Damper, % X0",
                          "10a, Valve, %", "104, Humidity, % x2.5",
                          // The variable rules refuse a name with a blank: that line is reported too.
                          "105, Room temp, degC"};
  const int added = ImportHvacPoints(*v.p.dm, lines, [&](const QString &e) { errors << e; });
  // Of the seven point lines three are stored and three reported. "102, Fan" has no third field
  // and is skipped without a report.
  QCOMPARE(errors, (QStringList{"103, Damper, % X0 nem a szükséges formátum.",
                                "10a, Valve, % nem a szükséges formátum.",
                                "105, Room temp, degC nem a szükséges formátum."}));
  QCOMPARE(added, 3);
  TDataSet &plcs = v.T("PlcT");
  QVERIFY(plcs.Locate("Name", "HVAC_COM3 a_7"));
  const int plcId = plcs.FieldByName("ID").AsInteger();
  QCOMPARE(plcs.FieldByName("CommTypeI").AsInteger(), 1);
  QCOMPARE(plcs.FieldByName("Serial").AsString(), QStringLiteral("COM3 a"));
  QCOMPARE(plcs.FieldByName("Address").AsInteger(), 7);
  QCOMPARE(plcs.FieldByName("Baudrate").AsInteger(), 19200);
  QCOMPARE(plcs.FieldByName("DataBits").AsInteger(), 8);
  QCOMPARE(plcs.FieldByName("Stopbits").AsInteger(), 1);
  TDataSet &vs = v.T("ValuesSetsT");
  // The number after the x is a divisor, so the scale is its reciprocal: x10 gives 0.1 and x2.5
  // gives 0.4. Without one the scale is 1, and X0, which has no reciprocal, is among the reported
  // lines.
  const struct {
    const char *name;
    int wordNo;
    double scale;
  } expected[] = {{"RoomTemp", 100, 0.1}, {"Setpoint", 101, 1}, {"Humidity", 104, 0.4}};
  for (const auto &e : expected) {
    QVERIFY2(vs.Locate("Block;ValueName", {"HVAC_COM3 a_7", e.name}), e.name);
    QCOMPARE(vs.FieldByName("PlcID").AsInteger(), plcId);
    QCOMPARE(vs.FieldByName("WordNo").AsInteger(), e.wordNo);
    QCOMPARE(vs.FieldByName("TypeI").AsInteger(), 3);
    QCOMPARE(vs.FieldByName("FCode").AsInteger(), 3);
    QCOMPARE(vs.FieldByName("SaveFlag").AsInteger(), -1);
    // QCOMPARE compares doubles with a tolerance, so a rounding difference in the reciprocal does
    // not fail the test.
    QCOMPARE(vs.FieldByName("Scale").AsFloat(), e.scale);
  }
  QVERIFY(!vs.Locate("ValueName", "Fan"));
}

void TestHvacImport::noPlc_data() {
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<QStringList>("errors");
  QTest::newRow("no COM") << QStringList{"Port: ttyS0", "IO(1)", "", "100, A, x"} << QStringList();
  QTest::newRow("no IO(") << QStringList{"COM1", "Slave 1", "", "100, A, x"} << QStringList();
  // The only closing bracket stands before IO(, so no address is enclosed.
  QTest::newRow("bracket first") << QStringList{"COM1", ") IO(1", "", "100, A, x"} << QStringList();
  QTest::newRow("empty file") << QStringList() << QStringList();
  // Here the address is found but is no number, the one case of these that reports its line.
  QTest::newRow("address not a number")
      << QStringList{"COM1", "IO(x)", "", "100, A, x"} << QStringList{"IO(x) nem a szükséges formátum."};
}

void TestHvacImport::noPlc() {
  QFETCH(QStringList, lines);
  QFETCH(QStringList, errors);
  TVarsProject v;
  const int plcs = v.T("PlcT").RecordCount(), vars = v.T("ValuesSetsT").RecordCount();
  QStringList got;
  // -1 means that no PLC could be made, unlike 0, which would be a list without usable points.
  QCOMPARE(ImportHvacPoints(*v.p.dm, lines, [&](const QString &e) { got << e; }), -1);
  QCOMPARE(got, errors);
  QCOMPARE(v.T("PlcT").RecordCount(), plcs);
  QCOMPARE(v.T("ValuesSetsT").RecordCount(), vars);
}

QTEST_GUILESS_MAIN(TestHvacImport)
#include "tst_hvacimport.moc"
