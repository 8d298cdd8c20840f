// Simulated PLCs on a real SQLite project: the simulator table's values put where the decoding
// reads each variable (every type, address space and word order, %MD and %MF under MDHalf), writes
// that are not online taken by the simulator table, and the values again after a restart through
// the image files.
#include "CommFixture.h"
#include "DmPlc.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortFrm.h"
#include "PortTables.h"

#include <QtTest>

#include <memory>

using namespace tarvindo;
using namespace fixture;

namespace {

// One simulated PLC "SIM" with one variable; the station is on line, which a type-0 PLC ignores.
struct TSimRig : TProject {
  std::unique_ptr<TPlcLists> lists;
  QObject scanDone;
  int plcId = 0;
  int varId = 0;

  TSimRig(bool mdHalf, bool lowFirst) {
    AttachSimulatorHandlers(dm);
    host.scanDoneTarget = &scanDone;
    host.Panels = QStringList(1);
    TPlcRow row(QStringLiteral("SIM"), 0, QStringLiteral("10.0.0.7"));
    row.MDHalf = mdHalf;
    row.DWordOrderLH = lowFirst;
    row.SingleOrderLH = lowFirst ? 1 : 0;
    plcId = AddPlc(row);
  }

  // A variable and its simulator row as the start-up makes it; its layout doubles %MD and %MF
  // under MDHalf as the run-time variable does.
  int AddSimVar(int typeI, int fCode, int wordNo, int bitNo, double value, bool mdHalf) {
    const int id = AddVar(plcId, fCode, wordNo, typeI, bitNo);
    if (mdHalf && (fCode == 7 || fCode == 11))
      layouts[id].ModbusWordNo = wordNo * 2;
    TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
    sim.Append();
    for (const char *f : {"TypeI", "FCode", "WordNo", "BitNo"})
      sim.FieldByName(f).SetAsInteger(
          QHash<QString, int>{{"TypeI", typeI}, {"FCode", fCode}, {"WordNo", wordNo}, {"BitNo", bitNo}}.value(
              QString::fromLatin1(f)));
    sim.FieldByName("ID").SetAsInteger(id);
    sim.FieldByName("PlcID").SetAsInteger(plcId);
    sim.FieldByName("AValue").SetAsFloat(value);
    sim.Post();
    return id;
  }

  // A value set on the simulator page.
  void SetAValue(int id, double value) {
    TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
    QVERIFY(sim.Locate(QStringLiteral("ID"), id));
    sim.Edit();
    sim.FieldByName("AValue").SetAsFloat(value);
    sim.Post();
  }

  void Build() {
    lists = std::make_unique<TPlcLists>(context);
    lists->CreatePLCList();
    Plc().AlarmTimer.stop();
  }
  // The PLC objects end (their images go to the files) and come again, as at a restart.
  void Restart() {
    lists.reset();
    Build();
  }
  TPortForm &Port() { return *lists->PortList().front(); }
  TPlcForm &Plc() { return *lists->PlcList().front(); }
  void Scan() {
    Port().StartScan();
    QCOMPARE(Port().State(), plc_Done);
  }
  double Decoded(int id) { return DecodeRawValue(Plc(), layouts.value(id), Plc().WordOrder()); }
  double AValue(int id) {
    const QVariant v = dm.DataSet(QStringLiteral("SimulatorCopyT"))
                           .Lookup(QStringLiteral("ID"), {id}, QStringLiteral("AValue"));
    return v.toDouble();
  }
  // The holding, input-register or bit words a test names, as "n=HHHH" (bits "cN" or "iN"); what
  // follows a "=" in a name is left out.
  QString Image(const QStringList &places) {
    QStringList out;
    for (const QString &place : places) {
      const QString p = place.section('=', 0, 0);
      if (p.startsWith('c') || p.startsWith('i')) {
        const auto &bits = p.startsWith('c') ? Plc().PlcBits : Plc().PlcInputs;
        out << p + '=' + QString::number(bits[p.mid(1).toInt()]);
      } else {
        const bool input = p.startsWith('r');
        const int at = p.mid(input ? 1 : 0).toInt();
        const quint16 w = input ? Plc().PlcInputRegisters[at] : Plc().PlcRegisters[at];
        out << p + '=' + QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
      }
    }
    return out.join(' ');
  }
};

} // namespace

class TestSimulator : public QObject {
  Q_OBJECT

 private slots:
  void scanPutsValuesWhereTheDecoderReads_data();
  void scanPutsValuesWhereTheDecoderReads();
  void writesReachTheVariablesAndARestart_data();
  void writesReachTheVariablesAndARestart();
  void writesAndReadsOfTheSimulatorTable();
};

// Places: a number is a holding register, "rN" an input register, "cN" a coil, "iN" an input.
void TestSimulator::scanPutsValuesWhereTheDecoderReads_data() {
  QTest::addColumn<int>("typeI");
  QTest::addColumn<int>("fCode");
  QTest::addColumn<int>("wordNo");
  QTest::addColumn<int>("bitNo");
  QTest::addColumn<bool>("mdHalf");
  QTest::addColumn<bool>("lowFirst");
  QTest::addColumn<double>("value");
  QTest::addColumn<double>("decoded");
  QTest::addColumn<QString>("image");
  QTest::addColumn<QString>("text");
  QTest::newRow("word 1234.6") << 2 << 3 << 5 << 0 << false << true << 1234.6 << 1235.0 << "5=04D3"
                               << "04D3 ";
  QTest::newRow("half to even") << 3 << 3 << 5 << 0 << false << true << -2.5 << -2.0 << "5=FFFE"
                                << "FFFE ";
  QTest::newRow("bit 17 of word 5") << 1 << 3 << 5 << 17 << false << true << 1.0 << 1.0 << "5=FFFF 6=0002"
                                    << "";
  QTest::newRow("float 1.5") << 8 << 3 << 10 << 0 << false << true << 1.5 << 1.5 << "10=0000 11=3FC0"
                             << "0000 3FC0 ";
  QTest::newRow("float high first") << 8 << 3 << 10 << 0 << false << false << 1.5 << 1.5 << "10=3FC0 11=0000"
                                    << "3FC0 0000 ";
  QTest::newRow("dword high first") << 4 << 3 << 20 << 0 << false << false << 305419896.0 << 305419896.0
                                    << "20=1234 21=5678"
                                    << "1234 5678 ";
  QTest::newRow("lint low first") << 7 << 3 << 0 << 0 << false << true << -2.0 << -2.0
                                  << "0=FFFE 1=FFFF 2=FFFF 3=FFFF"
                                  << "FFFE FFFF FFFF FFFF ";
  QTest::newRow("double high first") << 9 << 3 << 0 << 0 << false << false << 2.0 << 2.0
                                     << "0=4000 1=0000 2=0000 3=0000"
                                     << "4000 0000 0000 0000 ";
  QTest::newRow("coil 3 of word 2") << 1 << 1 << 2 << 3 << false << true << 1.0 << 1.0 << "c35=1"
                                    << "";
  QTest::newRow("input 4") << 11 << 2 << 0 << 4 << false << true << 1.0 << 1.0 << "i4=1"
                           << "";
  QTest::newRow("input register") << 3 << 4 << 7 << 0 << false << true << -2.0 << -2.0 << "r7=FFFE 7=0000"
                                  << "FFFE ";
  QTest::newRow("%MD under MDHalf") << 5 << 7 << 6 << 0 << true << true << -100000.0 << -100000.0
                                    << "6=0000 12=7960 13=FFFE"
                                    << "7960 FFFE ";
  QTest::newRow("%MF under MDHalf") << 8 << 11 << 3 << 0 << true << false << -1.5 << -1.5 << "6=BFC0 7=0000"
                                    << "BFC0 0000 ";
  QTest::newRow("a value with no word gives 0")
      << 2 << 3 << 5 << 0 << false << true << 1e300 << 0.0 << "5=0000"
      << "";
}

void TestSimulator::scanPutsValuesWhereTheDecoderReads() {
  QFETCH(int, typeI);
  QFETCH(int, fCode);
  QFETCH(int, wordNo);
  QFETCH(int, bitNo);
  QFETCH(bool, mdHalf);
  QFETCH(bool, lowFirst);
  QFETCH(double, value);
  QFETCH(double, decoded);
  QFETCH(QString, image);
  QFETCH(QString, text);

  TSimRig rig(mdHalf, lowFirst);
  const int id = rig.AddSimVar(typeI, fCode, wordNo, bitNo, 0, mdHalf);
  rig.Build();
  rig.SetAValue(id, value);
  rig.Plc().PlcRegisters[5] = 0xFFFF; // what a value that does not convert leaves
  rig.Plc().SetTimeOuts(250);
  rig.Scan();
  QCOMPARE(rig.Decoded(id), decoded);
  QCOMPARE(rig.Image(image.split(' ')), image);
  rig.Port().PlcT.First();
  QCOMPARE(ResultText(rig.Port().PlcT), text);
  QCOMPARE(ResultText(rig.Plc().PlcT), text);
  QCOMPARE(rig.Plc().TimeOuts(), 0);
  QCOMPARE(rig.host.Panels[0], QStringLiteral("Szimulátor"));
}

void TestSimulator::writesReachTheVariablesAndARestart_data() {
  QTest::addColumn<int>("typeI");
  QTest::addColumn<int>("fCode");
  QTest::addColumn<int>("wordNo");
  QTest::addColumn<int>("bitNo");
  QTest::addColumn<bool>("mdHalf");
  QTest::addColumn<bool>("lowFirst");
  QTest::addColumn<double>("value");
  // Inputs and input registers are not kept in the files.
  QTest::addColumn<bool>("kept");
  QTest::newRow("bit of a word") << 1 << 3 << 4 << 9 << false << true << 1.0 << true;
  QTest::newRow("bit32 from 16 on") << 11 << 3 << 4 << 20 << false << true << 1.0 << true;
  QTest::newRow("word") << 2 << 3 << 4 << 0 << false << true << 65535.0 << true;
  QTest::newRow("int") << 3 << 4 << 4 << 0 << false << true << -7.0 << false;
  QTest::newRow("dword high first") << 4 << 3 << 4 << 0 << false << false << 4000000000.0 << true;
  QTest::newRow("dint low first") << 5 << 3 << 4 << 0 << false << true << -40000.0 << true;
  QTest::newRow("qword high first") << 6 << 3 << 4 << 0 << false << false << 1e15 << true;
  QTest::newRow("lint low first") << 7 << 3 << 4 << 0 << false << true << -1e12 << true;
  QTest::newRow("float high first") << 8 << 3 << 4 << 0 << false << false << 0.25 << true;
  QTest::newRow("double high first") << 9 << 3 << 4 << 0 << false << false << -3.125 << true;
  QTest::newRow("%MD under MDHalf") << 5 << 7 << 4 << 0 << true << false << 123456.0 << true;
  QTest::newRow("%MF under MDHalf") << 8 << 11 << 4 << 0 << true << true << 2.5 << true;
  QTest::newRow("coil by word and bit") << 1 << 1 << 4 << 9 << false << true << 1.0 << true;
  QTest::newRow("input by word and bit") << 1 << 2 << 4 << 9 << false << true << 1.0 << false;
}

// A write as the variables send it (one register, a bit of a register, a coil, or the words of a
// wider value in the PLC's order) changes the simulated value, which the next scan shows, and
// which a restart brings back from the image files.
void TestSimulator::writesReachTheVariablesAndARestart() {
  QFETCH(int, typeI);
  QFETCH(int, fCode);
  QFETCH(int, wordNo);
  QFETCH(int, bitNo);
  QFETCH(bool, mdHalf);
  QFETCH(bool, lowFirst);
  QFETCH(double, value);
  QFETCH(bool, kept);

  TSimRig rig(mdHalf, lowFirst);
  const int id = rig.AddSimVar(typeI, fCode, wordNo, bitNo, 0, mdHalf);
  // A neighbour in the same word that the write must leave alone.
  const int other = rig.AddSimVar(1, fCode == 1 || fCode == 2 ? fCode : 3, 30, 0, 0, false);
  rig.Build();
  rig.SetAValue(other, 1);
  rig.Scan();
  const TRawLayout layout = rig.layouts.value(id);
  TPlcImages words;
  QVERIFY(EncodeRawValue(words, layout, rig.Plc().WordOrder(), value));
  bool sent = false;
  if (typeI == 1 || typeI == 11) {
    sent = rig.Plc().WritePlc(fCode, layout.ModbusWordNo + (bitNo >= 16 ? 1 : 0), bitNo % 16, 1);
  } else if (LayoutWordCount(layout) == 1) {
    sent = rig.Plc().WritePlc(fCode, layout.ModbusWordNo, -1,
                              words.PlcRegisters[layout.ModbusWordNo] |
                                  words.PlcInputRegisters[layout.ModbusWordNo]);
  } else {
    QList<quint16> more;
    for (int i = 0; i < LayoutWordCount(layout); ++i)
      more << words.PlcRegisters[layout.ModbusWordNo + i];
    sent = rig.Plc().WritePlcMore(quint16(fCode), quint16(layout.ModbusWordNo), more);
  }
  QVERIFY(sent);
  QVERIFY2(rig.host.Errors.isEmpty(), qPrintable(rig.host.Errors.join('\n')));
  QCOMPARE(rig.AValue(id), value);
  rig.Scan();
  QCOMPARE(rig.Decoded(id), value);
  QCOMPARE(rig.Decoded(other), 1.0);

  rig.Restart();
  QCOMPARE(rig.AValue(id), kept ? value : 0.0);
  // What the files bring back is the simulated PLC's data once its scan has served it, as a
  // reply would; the station decodes only after that scan.
  QVERIFY(!rig.Plc().HasValue(layout));
  rig.Scan();
  QVERIFY(rig.Plc().HasValue(layout));
  QCOMPARE(rig.Decoded(id), kept ? value : 0.0);
}

void TestSimulator::writesAndReadsOfTheSimulatorTable() {
  TSimRig rig(false, true);
  const int dword = rig.AddSimVar(4, 3, 0, 0, 0, false);
  const int words[3] = {rig.AddSimVar(2, 3, 10, 0, 0, false), rig.AddSimVar(2, 3, 11, 0, 0, false),
                        rig.AddSimVar(2, 3, 12, 0, 0, false)};
  // The last word of a 156-word block written from register 10.
  const int tail = rig.AddSimVar(2, 3, 165, 0, 0, false);
  // A variable the simulator table does not hold yet.
  const int late = rig.AddVar(rig.plcId, 3, 40, 2);
  rig.Build();

  QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, 0, {0x0002, 0x0001}));
  QCOMPARE(rig.AValue(dword), 65538.0);
  QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, 10, {1, 2, 3}));
  QCOMPARE((QList<double>{rig.AValue(words[0]), rig.AValue(words[1]), rig.AValue(words[2])}),
           (QList<double>{1, 2, 3}));
  QVERIFY(rig.Port().WriteRegister(rig.plcId, 3, 40, 77));
  QCOMPARE(rig.AValue(late), 77.0);
  // A long block is taken whole, however many requests it would need.
  QList<quint16> block;
  for (int i = 1; i <= 156; ++i)
    block << quint16(i);
  QVERIFY(rig.Port().WriteRegisters(rig.plcId, 3, 10, block));
  QCOMPARE(rig.AValue(tail), 156.0);
  QCOMPARE(rig.AValue(words[0]), 1.0);

  // An address no variable has: reported with the PLC's address, nothing else changes.
  QVERIFY(!rig.Port().WriteRegister(rig.plcId, 3, 41, 5));
  QCOMPARE(rig.host.Errors, QStringList{"Program hiba? Hibás regiszterbe írás. PLC:10.0.0.7 MW:41"});
  QVERIFY(rig.Port().WriteRegister(-1, 3, 41, 5));

  // A read started when the mode changed under a scan takes the simulated values at once.
  rig.Plc().PlcRegisters.fill(0);
  QVERIFY(rig.Port().ReadRegisters(rig.plcId, 3, 10, 3));
  QCOMPARE(rig.Image({"10", "11", "12"}), QStringLiteral("10=0001 11=0002 12=0003"));
}

QTEST_GUILESS_MAIN(TestSimulator)

#include "tst_simulator.moc"
