// The PLC objects and their lists against a real SQLite project: read blocks, the raw decoding of
// the images, the time-out step, the simulator files, the connection texts and the grouping of
// PLCs into ports.
#include "CommFixture.h"
#include "PlcDecode.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortFrm.h"
#include "PortTables.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <limits>
#include <memory>

using namespace tarvindo;
using namespace fixture;

namespace {

// "fcode:base:count" per read row, blank separated.
QString BlocksOf(TPlcForm &plc) {
  QStringList out;
  for (plc.PlcT.First(); !plc.PlcT.Eof(); plc.PlcT.Next()) {
    if (plc.PlcT.FieldByName("Operation").AsString() != QStringLiteral("read"))
      out.append(QStringLiteral("not a read row"));
    out.append(QStringLiteral("%1:%2:%3")
                   .arg(plc.PlcT.FieldByName("FCode").AsInteger())
                   .arg(plc.PlcT.FieldByName("BaseAddr").AsInteger())
                   .arg(plc.PlcT.FieldByName("WordCount").AsInteger()));
  }
  return out.join(QLatin1Char(' '));
}

QByteArray FileBytes(const QString &name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPlcForm : public QObject {
  Q_OBJECT

 private slots:
  void readBlocks_data();
  void readBlocks();
  void variablesThatCannotBeRead_data();
  void variablesThatCannotBeRead();
  void decode_data();
  void decode();
  void stringSizes();
  void timeOutStep_data();
  void timeOutStep();
  void statistics();
  void loadingReportsNothingForAMissingRow();
  void simulatorFiles();
  void commString_data();
  void commString();
  void resultTexts();
  void portsOfThePlcTable_data();
  void portsOfThePlcTable();
  void rebuildSavesAndReloadsImages();
  void ping();
  void pingRunningWhenThePlcGoes();
  void memosKeepTheLastLines();
  void writeOnlySpaces();
};

void TestPlcForm::readBlocks_data() {
  QTest::addColumn<QVariant>("maxRegNo");
  QTest::addColumn<bool>("mdHalf");
  // Variables as "fcode:word:type[:bit[:vsize]]", blank separated.
  QTest::addColumn<QString>("vars");
  QTest::addColumn<QString>("blocks");
  QTest::newRow("0 1 10 140") << QVariant(125) << false << "3:0:2 3:1:2 3:10:2 3:140:2"
                              << "3:0:11 3:140:1";
  QTest::newRow("MaxRegNo 0 is 10") << QVariant(0) << false << "3:0:2 3:9:2 3:10:2"
                                    << "3:0:10 3:10:1";
  QTest::newRow("MaxRegNo 5 is 10") << QVariant(5) << false << "3:0:2 3:9:2 3:10:2"
                                    << "3:0:10 3:10:1";
  QTest::newRow("MaxRegNo 200 is 125") << QVariant(200) << false << "3:0:2 3:124:2 3:125:2"
                                       << "3:0:125 3:125:1";
  QTest::newRow("MaxRegNo empty is 125") << QVariant() << false << "3:0:2 3:124:2 3:125:2"
                                         << "3:0:125 3:125:1";
  QTest::newRow("MD at 50 under MDHalf") << QVariant(125) << true << "7:50:4"
                                         << "3:100:2";
  QTest::newRow("MD at 50 without MDHalf") << QVariant(125) << false << "7:50:4"
                                           << "3:50:2";
  QTest::newRow("MF joins the holding registers") << QVariant(125) << false << "11:5:8 3:7:2"
                                                  << "3:5:3";
  QTest::newRow("DWord then Bit 10.3") << QVariant(125) << false << "3:10:4 3:10:1:3"
                                       << "3:10:2";
  QTest::newRow("QWord and Word") << QVariant(125) << false << "3:20:6 3:21:2"
                                  << "3:20:4";
  QTest::newRow("String of 21") << QVariant(125) << false << "3:30:10:0:21"
                                << "3:30:11";
  QTest::newRow("spaces apart, in space order") << QVariant(125) << false << "4:0:2 3:0:2 1:0:1:5 2:3:1"
                                                << "1:0:1 2:3:1 3:0:1 4:0:1";
  QTest::newRow("no variables") << QVariant(125) << false << ""
                                << "0:0:1";
}

void TestPlcForm::readBlocks() {
  QFETCH(QVariant, maxRegNo);
  QFETCH(bool, mdHalf);
  QFETCH(QString, vars);
  QFETCH(QString, blocks);
  TProject p;
  TPlcRow row;
  row.Name = QStringLiteral("P1");
  row.MaxRegNo = maxRegNo;
  row.MDHalf = mdHalf;
  const int id = p.AddPlc(row);
  // A variable of another PLC never joins.
  p.AddVar(p.AddPlc({QStringLiteral("P2")}), 3, 5, 2);
  for (const QString &v : vars.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList f = v.split(QLatin1Char(':'));
    p.AddVar(id, f[0].toInt(), f[1].toInt(), f[2].toInt(), f.value(3).toInt(), f.value(4).toInt());
  }
  TPlcForm plc(p.context);
  plc.SetPLCID(id);
  QCOMPARE(p.host.Errors, QStringList());
  QCOMPARE(plc.PLCID(), id);
  QCOMPARE(BlocksOf(plc), blocks);
}

// A variable that cannot be read is left out of the blocks and reported by name; the readable
// ones around it are read as if it were not there.
void TestPlcForm::variablesThatCannotBeRead_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("mdHalf");
  // Variables as "fcode:word:type[:bit[:vsize]]", blank separated.
  QTest::addColumn<QString>("vars");
  QTest::addColumn<QString>("blocks");
  // What the report of each variable left out says after "B.<name> nem olvasható, kimarad az
  // olvasásból: ".
  QTest::addColumn<QStringList>("errors");
  QTest::newRow("WordNo -5 does not take the block down")
      << 3 << false << "3:-5:2 3:0:2 3:9:2 3:33:2"
      << "3:0:34" << QStringList{"B.V3_-5_0 nem olvasható, kimarad az olvasásból: %MW -5: kívül esik"};
  QTest::newRow("WordNo 70000 is not register 4464")
      << 3 << false << "3:70000:2 3:0:2"
      << "3:0:1" << QStringList{"B.V3_70000_0 nem olvasható, kimarad az olvasásból: %MW 70000: kívül esik"};
  QTest::newRow("a Double at 65532 is read, one at 65533 is not")
      << 3 << false << "3:65532:9 3:65533:9"
      << "3:65532:4" << QStringList{"B.V3_65533_0 nem olvasható, kimarad az olvasásból: %MW 65533..65536"};
  QTest::newRow("a Word at 65535") << 3 << false << "3:65535:2"
                                   << "3:65535:1" << QStringList();
  QTest::newRow("MD at 32767 and 32768 under MDHalf")
      << 3 << true << "7:32767:4 7:32768:4"
      << "3:65534:2" << QStringList{"B.V7_32768_0 nem olvasható, kimarad az olvasásból: %MD 65536..65537"};
  QTest::newRow("the coils of word 4095, not of 4096")
      << 3 << false << "1:4095:1:15 1:4096:1"
      << "1:4095:1" << QStringList{"B.V1_4096_0 nem olvasható, kimarad az olvasásból: %M 65536: kívül esik"};
  QTest::newRow("bit 31 of a register, not bit 32")
      << 3 << false << "3:5:11:31 3:5:11:32"
      << "3:5:2"
      << QStringList{"B.V3_5_32 nem olvasható, kimarad az olvasásból: a 32. bit nincs a regiszterekben"};
  QTest::newRow("a bit below 0") << 3 << false << "3:5:1:-1"
                                 << "0:0:1"
                                 << QStringList{"B.V3_5_-1 nem olvasható, kimarad az olvasásból: a -1. bit"};
  QTest::newRow("space 8 is never read")
      << 3 << false << "8:5:2"
      << "0:0:1"
      << QStringList{"B.V8_5_0 nem olvasható, kimarad az olvasásból: a(z) FCode 8 címtér nem olvasható"};
  QTest::newRow("a String of 250 characters is read, one of 251 is not")
      << 3 << false << "3:0:10:0:250 3:200:10:0:251"
      << "3:0:125" << QStringList{"B.V3_200_0 nem olvasható, kimarad az olvasásból: 251 karakteres szöveg"};
  QTest::newRow("a String of INT_MAX characters")
      << 3 << false << "3:0:10:0:2147483647"
      << "0:0:1"
      << QStringList{"B.V3_0_0 nem olvasható, kimarad az olvasásból: 2147483647 karakteres szöveg"};
  // PCOM's length field holds at most 255 bits: 15 words of coils, on serial and TCP alike.
  QTest::newRow("PCOM reads coils 15 words at a time") << 5 << false << "1:0:1 1:14:1 1:15:1"
                                                       << "1:0:15 1:15:1" << QStringList();
  QTest::newRow("PCOM/TCP too") << 6 << false << "2:0:1 2:15:1"
                                << "2:0:1 2:15:1" << QStringList();
  QTest::newRow("PCOM reads registers in 125") << 5 << false << "3:0:2 3:124:2"
                                               << "3:0:125" << QStringList();
  QTest::newRow("Modbus reads coils 125 words at a time") << 3 << false << "1:0:1 1:124:1"
                                                          << "1:0:125" << QStringList();
}

void TestPlcForm::variablesThatCannotBeRead() {
  QFETCH(int, type);
  QFETCH(bool, mdHalf);
  QFETCH(QString, vars);
  QFETCH(QString, blocks);
  QFETCH(QStringList, errors);
  TProject p;
  TPlcRow row(QStringLiteral("P1"), type, QStringLiteral("10.0.0.1"), QStringLiteral("502"));
  row.MDHalf = mdHalf;
  const int id = p.AddPlc(row);
  for (const QString &v : vars.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QStringList f = v.split(QLatin1Char(':'));
    p.AddVar(id, f[0].toInt(), f[1].toInt(), f[2].toInt(), f.value(3).toInt(), f.value(4).toInt());
  }
  TPlcForm plc(p.context);
  plc.SetPLCID(id);
  QCOMPARE(BlocksOf(plc), blocks);
  QCOMPARE(p.host.Errors.size(), errors.size());
  for (int i = 0; i < errors.size(); ++i)
    QVERIFY2(p.host.Errors[i].startsWith(QStringLiteral("Hiba PlcForm.BuildReadBlocks: P1: ") + errors[i]),
             qPrintable(p.host.Errors[i]));
  // What is left out has no value to decode; the rest has once its block has answered.
  for (plc.PlcT.First(); !plc.PlcT.Eof(); plc.PlcT.Next()) {
    const int fCode = plc.PlcT.FieldByName("FCode").AsInteger();
    const int base = plc.PlcT.FieldByName("BaseAddr").AsInteger();
    if (fCode != 3)
      continue;
    QVERIFY(!plc.HasValue({2, 3, base, 0, 0}));
    plc.SetReadResult(fCode, base, true);
    QVERIFY(plc.HasValue({2, 3, base, 0, 0}));
  }
  QVERIFY(!plc.HasValue({2, 3, 70000, 0, 0}));
  QVERIFY(!plc.HasValue({2, 3, -5, 0, 0}));
  QVERIFY(!plc.HasValue({2, 8, 5, 0, 0}));
}

void TestPlcForm::decode_data() {
  QTest::addColumn<int>("vType");
  QTest::addColumn<int>("fCode");
  QTest::addColumn<int>("wordNo");
  QTest::addColumn<int>("bitNo");
  QTest::addColumn<bool>("dwordLH");
  QTest::addColumn<int>("singleLH");
  QTest::addColumn<double>("expected");
  // Registers 10.. hold 0x1234 0x5678; 20 holds 0xFFFF; 30.. 0x0000 0x3F80; 40..43 0xFFFF; bit 35 is a
  // coil; input register 10 holds 0x0002; the last holding register holds 7.
  QTest::newRow("DWord low first") << 4 << 3 << 10 << 0 << true << 1 << 1450709556.0;
  QTest::newRow("DWord high first") << 4 << 3 << 10 << 0 << false << 1 << 305419896.0;
  QTest::newRow("signed Word") << 3 << 3 << 20 << 0 << true << 1 << -1.0;
  QTest::newRow("Word") << 2 << 3 << 20 << 0 << true << 1 << 65535.0;
  QTest::newRow("Word in space 1") << 2 << 1 << 20 << 0 << true << 1 << 0.0;
  QTest::newRow("Single low first") << 8 << 3 << 30 << 0 << true << 1 << 1.0;
  QTest::newRow("Single high first") << 8 << 3 << 30 << 0 << true << 0
                                     << double(std::bit_cast<float>(0x00003F80u));
  QTest::newRow("QWord all ones") << 6 << 3 << 40 << 0 << true << 1 << 18446744073709551615.0;
  QTest::newRow("signed QWord all ones") << 7 << 3 << 40 << 0 << true << 1 << -1.0;
  QTest::newRow("Bit32 bit 17 holding") << 11 << 3 << 10 << 17 << true << 1 << 0.0;
  QTest::newRow("Bit32 bit 19 holding") << 11 << 3 << 10 << 19 << true << 1 << 1.0;
  QTest::newRow("Bit32 bit 17 input") << 11 << 4 << 9 << 17 << true << 1 << 1.0;
  QTest::newRow("coil at 2.3") << 1 << 1 << 2 << 3 << true << 1 << 1.0;
  QTest::newRow("coil at 2.4") << 1 << 1 << 2 << 4 << true << 1 << 0.0;
  QTest::newRow("coil beyond the image") << 1 << 1 << 4096 << 0 << true << 1 << 0.0;
  QTest::newRow("DWord across the end") << 4 << 3 << 65535 << 0 << true << 1 << 7.0;
  // 8 and 12 are written only: a write keeps the input-register image in step, but nothing reads
  // them back.
  QTest::newRow("Word in space 8") << 2 << 8 << 10 << 0 << true << 1 << 0.0;
  QTest::newRow("bit in space 12") << 1 << 12 << 10 << 1 << true << 1 << 0.0;
  QTest::newRow("Word in space 4") << 2 << 4 << 10 << 0 << true << 1 << 2.0;
}

void TestPlcForm::decode() {
  QFETCH(int, vType);
  QFETCH(int, fCode);
  QFETCH(int, wordNo);
  QFETCH(int, bitNo);
  QFETCH(bool, dwordLH);
  QFETCH(int, singleLH);
  QFETCH(double, expected);
  auto images = std::make_unique<TPlcImages>();
  images->PlcRegisters[10] = 0x1234;
  images->PlcRegisters[11] = 0x5678;
  images->PlcRegisters[20] = 0xFFFF;
  images->PlcRegisters[31] = 0x3F80;
  for (int i = 40; i < 44; ++i)
    images->PlcRegisters[std::size_t(i)] = 0xFFFF;
  images->PlcRegisters[65535] = 7;
  images->PlcBits[35] = 1;
  images->PlcInputRegisters[10] = 0x0002;
  const double value = DecodeRawValue(*images, {vType, fCode, wordNo, bitNo, 0}, {dwordLH, singleLH});
  QCOMPARE(value, expected);
}

// A String's registers are half its characters, rounded up, for every VSize a row may hold: no
// overflow at INT_MAX, nothing for a size below 1, and no text past the end of the image.
void TestPlcForm::stringSizes() {
  QCOMPARE(VarSizeInRegisters(10, 3), 2);
  QCOMPARE(VarSizeInRegisters(10, 250), 125);
  QCOMPARE(VarSizeInRegisters(10, std::numeric_limits<int>::max()), 1 << 30);
  QCOMPARE(VarSizeInRegisters(10, 0), 0);
  QCOMPARE(VarSizeInRegisters(10, -7), 0);
  auto images = std::make_unique<TPlcImages>();
  images->PlcRegisters[65535] = 0x4241;
  QString text;
  QCOMPARE(DecodeRawValue(*images, {10, 3, 65535, 0, std::numeric_limits<int>::max()}, {}, &text), 0.0);
  QVERIFY(text.startsWith(QStringLiteral("AB")));
  QVERIFY(text.size() <= 2 * ImageSize);
}

void TestPlcForm::timeOutStep_data() {
  QTest::addColumn<QVariant>("alarmOut");
  QTest::addColumn<int>("ticksToError");
  QTest::addColumn<bool>("flags");
  QTest::newRow("20 s") << QVariant(20) << 230 << true;
  QTest::newRow("0 s") << QVariant(0) << 30 << false;
  QTest::newRow("empty is 10 s") << QVariant() << 130 << true;
}

// The counter starts at -30; the alarm timer adds one per tick, a reply sets it to 0.
void TestPlcForm::timeOutStep() {
  QFETCH(QVariant, alarmOut);
  QFETCH(int, ticksToError);
  QFETCH(bool, flags);
  TProject p;
  TPlcRow row;
  row.Name = QStringLiteral("P1");
  row.ALarmOut = alarmOut;
  TPlcForm plc(p.context);
  plc.SetPLCID(p.AddPlc(row));
  plc.AlarmTimer.stop(); // ticks are injected
  QCOMPARE(plc.TimeOuts(), -30);
  for (int i = 1; i < ticksToError; ++i)
    plc.AlarmTimerTimer();
  QVERIFY(!plc.PlcError);
  plc.AlarmTimerTimer();
  QVERIFY(plc.PlcError);
  QVERIFY(plc.TimeOutTextRed);
  QCOMPARE(plc.UjRiasztas, flags);
  QCOMPARE(p.host.Repaints, 1);
  QCOMPARE(plc.TimeOutText,
           QStringLiteral(" Eltelt idő (mp.): %1").arg((ticksToError - 30) / 10.0, 0, 'f', 1));

  // The designer stops the clock.
  p.host.designer = true;
  plc.AlarmTimerTimer();
  QCOMPARE(plc.TimeOuts(), ticksToError - 30);
  p.host.designer = false;

  // The next reply.
  plc.SetTimeOuts(0);
  QCOMPARE(plc.PlcError, !flags);
  QCOMPARE(plc.RiasztasTorles, flags);
  QCOMPARE(plc.TimeOutTextRed, !flags);
}

void TestPlcForm::statistics() {
  TProject p;
  TPlcForm plc(p.context);
  plc.SetPLCID(p.AddPlc({QStringLiteral("P1")}));
  plc.AlarmTimerTimer();
  QCOMPARE(plc.Stat_Label, QStringLiteral(" Statisztika: -"));
  QCOMPARE(plc.Stat_Percent, 100.0);
  plc.Stat_Lekeres = 8;
  plc.Stat_Ok = 7;
  plc.AlarmTimerTimer();
  QCOMPARE(plc.Stat_Label, QStringLiteral(" Statisztika: 87.50% - 7/8"));
  QCOMPARE(plc.Stat_Percent, 87.5);
}

void TestPlcForm::loadingReportsNothingForAMissingRow() {
  TProject p;
  TPlcForm plc(p.context);
  plc.SetPLCID(99);
  QCOMPARE(plc.PLCID(), -1);
  QVERIFY(!plc.AlarmTimer.isActive());
  QCOMPARE(p.host.Errors, QStringList());
  QVERIFY(!QFile::exists(TPlcForm::RegistersFileName(99)));
}

void TestPlcForm::simulatorFiles() {
  TProject p;
  for (int i = 1; i < 7; ++i)
    p.AddPlc({QStringLiteral("P%1").arg(i)});
  const int id = p.AddPlc({QStringLiteral("SIM7")});
  QCOMPARE(id, 7);
  const int word = p.AddVar(id, 3, 10, 2);
  const int dword = p.AddVar(id, 3, 20, 4);
  const int coil = p.AddVar(id, 1, 2, 1, 3);
  const int text = p.AddVar(id, 3, 30, 10, 0, 4);
  const int gone = 999; // a row without a variable
  for (int v : {word, dword, coil, text, gone})
    p.AddSimulatorRow(v, id, 5);
  p.AddSimulatorRow(p.AddVar(1, 3, 10, 2), 1, 5); // another PLC's row stays

  {
    TPlcForm plc(p.context);
    plc.SetPLCID(id);
    QCOMPARE(FileBytes(TPlcForm::RegistersFileName(id)), QByteArray(131072, '\0'));
    QCOMPARE(FileBytes(TPlcForm::BitsFileName(id)), QByteArray(65536, '\0'));
    QVERIFY(TPlcForm::RegistersFileName(id).endsWith(QStringLiteral("/Simulator/PlcSimRegs7.bin")));
    plc.PlcRegisters[10] = 1234;
    plc.PlcRegisters[20] = 1;
    plc.PlcRegisters[21] = 2;
    plc.PlcRegisters[30] = 0x4241;
    plc.PlcBits[35] = 1;
  } // destruction saves

  const QByteArray regs = FileBytes(TPlcForm::RegistersFileName(id));
  QCOMPARE(regs.size(), 131072);
  QCOMPARE(quint8(regs[20]), quint8(0xD2)); // 1234, least significant byte first
  QCOMPARE(quint8(regs[21]), quint8(0x04));
  QCOMPARE(FileBytes(TPlcForm::BitsFileName(id)).at(35), '\1');

  TPlcForm again(p.context);
  again.SetPLCID(id);
  QCOMPARE(again.PlcRegisters[10], quint16(1234));
  QCOMPARE(again.PlcBits[35], quint8(1));
  TDataSet &sim = p.dm.DataSet(QStringLiteral("SimulatorT"));
  const auto aValue = [&sim](int varId) {
    return sim.Lookup(QStringLiteral("ID"), {varId}, QStringLiteral("AValue")).toDouble();
  };
  QCOMPARE(aValue(word), 1234.0);
  QCOMPARE(aValue(dword), 131073.0);
  QCOMPARE(aValue(coil), 1.0);
  QCOMPARE(aValue(text), 0.0);
  // A String's text, for the simulator page.
  QCOMPARE(sim.Lookup(QStringLiteral("ID"), {text}, QStringLiteral("ValueText")).toString(),
           QStringLiteral("AB") + QString(2, QChar(0)));
  QVERIFY(sim.Lookup(QStringLiteral("ID"), {word}, QStringLiteral("ValueText")).isNull());
  QCOMPARE(aValue(gone), 0.0);
  QCOMPARE(sim.RecordCount(), 6);
  QCOMPARE(sim.Lookup(QStringLiteral("PlcID"), {1}, QStringLiteral("AValue")).toDouble(), 5.0);
}

void TestPlcForm::commString_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("master");
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("display");
  QTest::newRow("simulator") << 0 << false << "Simulator"
                             << "Simulator";
  QTest::newRow("RTU serial") << 1 << false << "COM3"
                              << "COM3 19200,2,8,1;";
  QTest::newRow("RTU over TCP slave") << 2 << false << "10.0.0.5"
                                      << "10.0.0.5:502; slave plc, plc slaveaddress: 3";
  QTest::newRow("RTU over TCP master") << 2 << true << "10.0.0.5"
                                       << "10.0.0.5:502; master plc, pc slaveaddress: 3";
  QTest::newRow("Modbus TCP") << 3 << false << "10.0.0.5"
                              << "10.0.0.5:502; slave plc";
  QTest::newRow("FINS master") << 4 << true << "10.0.0.5"
                               << "10.0.0.5:502; master plc";
  QTest::newRow("PCOM serial") << 5 << false << "COM3"
                               << "COM3 19200,2,8,1;";
  QTest::newRow("PCOM TCP") << 6 << false << "10.0.0.5"
                            << "10.0.0.5:502; slave plc";
  QTest::newRow("unknown") << 9 << false << "Unknown PLC type"
                           << "Unknown PLC type";
}

void TestPlcForm::commString() {
  QFETCH(int, type);
  QFETCH(bool, master);
  QFETCH(QString, line);
  QFETCH(QString, display);
  TProject p;
  TPlcRow row(QStringLiteral("PLC1"), type, QStringLiteral("10.0.0.5"), QStringLiteral("502"));
  row.Serial = QStringLiteral("COM3");
  row.Address = 3;
  row.Baudrate = 19200;
  const int id = p.AddPlc(row);
  p.dm.Connection.Exec(QStringLiteral("UPDATE Plc SET Master = ? WHERE ID = ?"), {master ? 1 : 0, id});
  TPlcForm plc(p.context);
  plc.SetPLCID(id);
  QCOMPARE(plc.CommString(false), line);
  QCOMPARE(plc.CommString(true), display);
  QCOMPARE(plc.PlcString(), QStringLiteral("PLC1 ") + display);
  QCOMPARE(plc.PingBtnVisible, IsTcpType(type));
  QCOMPARE(plc.DmPlcT.FieldByName("CommTypeStr").IsNull(), type == 9);
}

void TestPlcForm::resultTexts() {
  QList<quint16> registers;
  for (int i = 0; i < 125; ++i)
    registers.append(quint16(i == 0 ? 255 : 6699));
  TMemTable row(PortPlcTDef());
  row.Open();
  row.Append();
  SetResultText(row, RegisterResultText(registers) + QStringLiteral("cut off"));
  row.Post();
  QCOMPARE(row.FieldByName("Values0_49").AsString().size(), 250);
  QCOMPARE(row.FieldByName("Values50_99").AsString().size(), 250);
  QCOMPARE(row.FieldByName("Values100_124").AsString().size(), 125);
  QVERIFY(ResultText(row).startsWith(QStringLiteral("00FF 1A2B ")));
  QVERIFY(ResultText(row).endsWith(QStringLiteral("1A2B ")));
  QVERIFY(!IsFailureText(ResultText(row)));
  for (const char *failure : {"Time out", "Válasz hiba: 2", "Hibás funkció kód!", "nincs kapcsolat!", ""})
    QVERIFY2(IsFailureText(QString::fromUtf8(failure)), failure);
  QVERIFY(!IsFailureText(QStringLiteral("F0 ")));
  // Bits 0 and 9 of 12: bytes 01 and 02.
  QCOMPARE(BitResultText({0x0201}, 12), QStringLiteral("01 02 "));
  QCOMPARE(BitResultText({0xAB01, 0x00CD}, 24), QStringLiteral("01 AB CD "));
  QCOMPARE(RegisterWriteText(0x1F), QStringLiteral("001F"));
  QCOMPARE(CoilWriteText(1), QStringLiteral("1"));
}

void TestPlcForm::portsOfThePlcTable_data() {
  // PLCs as "type/line/address", blank separated; ports as groups of PLC positions.
  QTest::addColumn<QString>("plcs");
  QTest::addColumn<QString>("ports");
  QTest::addColumn<QStringList>("messages");
  QTest::newRow("three RTU slaves on COM1, a fourth with address 1")
      << "1/COM1/1 1/COM1/2 1/COM1/3 1/COM1/1"
      << "0,1,2 3" << QStringList{"P0 COM1 19200,2,8,1; és P3 COM1 19200,2,8,1; azonos slave cím!"};
  QTest::newRow("a fourth with address 2 joins the first") << "1/COM1/1 1/COM1/2 1/COM1/3 1/COM1/2"
                                                           << "0,1,2,3" << QStringList();
  QTest::newRow("two Modbus TCP PLCs on one address")
      << "3/10.0.0.1/1 3/10.0.0.1/2"
      << "0 1" << QStringList{"P0 10.0.0.1:502; slave plc és P1 10.0.0.1:502; slave plc azonos IP cím!"};
  QTest::newRow("RTU over TCP slaves share") << "2/10.0.0.1/1 2/10.0.0.1/2"
                                             << "0,1" << QStringList();
  QTest::newRow("RTU over TCP and Modbus TCP on one address")
      << "2/10.0.0.1/1 3/10.0.0.1/2"
      << "0 1"
      << QStringList{
             "P0 10.0.0.1:502; slave plc, plc slaveaddress: 1 és P1 10.0.0.1:502; slave plc azonos IP cím!"};
  QTest::newRow("PCOM on one line") << "5/COM1/1 5/COM1/2"
                                    << "0 1" << QStringList();
  QTest::newRow("RTU and PCOM on one line") << "1/COM1/1 5/COM1/2 1/COM1/2"
                                            << "0,2 1" << QStringList();
  QTest::newRow("simulators") << "0/-/1 0/-/1"
                              << "0 1" << QStringList();
  QTest::newRow("other lines apart") << "1/COM1/1 1/COM2/2 3/10.0.0.1/1 3/10.0.0.2/1"
                                     << "0 1 2 3" << QStringList();
}

void TestPlcForm::portsOfThePlcTable() {
  QFETCH(QString, plcs);
  QFETCH(QString, ports);
  QFETCH(QStringList, messages);
  TProject p;
  QList<int> ids;
  int n = 0;
  for (const QString &spec : plcs.split(QLatin1Char(' '))) {
    const QStringList f = spec.split(QLatin1Char('/'));
    TPlcRow row;
    row.Name = QStringLiteral("P%1").arg(n++);
    row.CommTypeI = f[0].toInt();
    row.Serial = f[1];
    row.IP = f[1];
    row.Port = QStringLiteral("502");
    row.Address = f[2].toInt();
    row.Baudrate = 19200;
    ids.append(p.AddPlc(row));
    p.AddVar(ids.last(), 3, n, 2);
  }
  TPlcLists lists(p.context);
  QVERIFY(!lists.Built());
  lists.CreatePLCList();
  QCOMPARE(p.host.Errors, messages);
  QCOMPARE(int(lists.PlcList().size()), ids.size());
  QStringList groups;
  for (TPortForm *port : lists.PortList()) {
    QStringList members;
    for (port->DmPlcT.First(); !port->DmPlcT.Eof(); port->DmPlcT.Next()) {
      const int id = port->DmPlcT.FieldByName("ID").AsInteger();
      members.append(QString::number(ids.indexOf(id)));
      QCOMPARE(lists.GetPortForm(id), port);
      QCOMPARE(lists.GetPLCForm(id)->PortForm, port);
    }
    // The operation rows of its PLCs, in list order: one read each here.
    QCOMPARE(port->PlcT.RecordCount(), members.size());
    QCOMPARE(port->State(), plc_Done);
    groups.append(members.join(QLatin1Char(',')));
  }
  QCOMPARE(groups.join(QLatin1Char(' ')), ports);
  QVERIFY(!lists.GetPLCForm(12345));
  QVERIFY(!lists.GetPortForm(12345));
}

// A rebuild frees the objects, which save their images, and loads them anew.
void TestPlcForm::rebuildSavesAndReloadsImages() {
  TProject p;
  const int id = p.AddPlc({QStringLiteral("SIM")});
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TPlcForm *plc = lists.GetPLCForm(id);
  QVERIFY(plc);
  plc->PlcRegisters[100] = 4321;
  TPortForm *port = plc->PortForm;
  QPointer<TPortForm> watch(port);
  lists.CreatePLCList();
  QVERIFY(watch.isNull());
  QCOMPARE(lists.GetPLCForm(id)->PlcRegisters[100], quint16(4321));
  lists.ClearPortPlcList();
  QVERIFY(lists.PlcList().empty());
  QVERIFY(lists.PortList().empty());
}

void TestPlcForm::ping() {
  // The address stays one argument, after the options' end: nothing in it reaches a shell, nor
  // is taken for an option.
  QCOMPARE(TPlcForm::PingArguments(QStringLiteral("10.0.0.1")), (QStringList{"-c", "8", "--", "10.0.0.1"}));
  {
    // Only an address is handed over: "-f" would flood, the other is no address.
    TProject p;
    for (const QString &ip : {QStringLiteral("-f"), QStringLiteral("10.0.0.1; touch x")}) {
      TPlcForm plc(p.context);
      plc.SetPLCID(p.AddPlc({QStringLiteral("P"), 3, ip, QStringLiteral("502")}));
      plc.PingBtnClick();
      QVERIFY(!plc.PingProcess());
      QCOMPARE(plc.Memo1, QStringList{QStringLiteral("ping: hibás IP cím: \"%1\"").arg(ip)});
    }
  }
  TProject p;
  TPlcForm plc(p.context);
  plc.SetPLCID(p.AddPlc({QStringLiteral("P"), 3, QStringLiteral("127.0.0.1"), QStringLiteral("502")}));
  plc.PingBtnClick();
  QVERIFY(plc.PingProcess());
  QVERIFY(plc.PingProcess()->waitForFinished(60000));
  QTRY_VERIFY2(
      plc.Memo1.join(QLatin1Char('\n')).contains(QStringLiteral("8 packets transmitted, 8 received")),
      qPrintable(plc.Memo1.join(QLatin1Char('\n'))));
}

// A list rebuild does not wait for a running ping: the ping is stopped and ends on its own.
void TestPlcForm::pingRunningWhenThePlcGoes() {
  TProject p;
  auto plc = std::make_unique<TPlcForm>(p.context);
  plc->SetPLCID(p.AddPlc({QStringLiteral("P"), 3, QStringLiteral("127.0.0.1"), QStringLiteral("502")}));
  plc->PingBtnClick();
  QVERIFY(plc->PingProcess());
  QVERIFY(plc->PingProcess()->waitForStarted(5000));
  QPointer<QProcess> ping(plc->PingProcess());
  plc.reset();
  // Not waited for: the killed ping has not been reaped yet.
  QVERIFY(!ping.isNull());
  QTRY_VERIFY_WITH_TIMEOUT(ping.isNull(), 5000);
}

// A PLC that stays unreachable adds a line every few seconds: the memos keep the last 1,000.
void TestPlcForm::memosKeepTheLastLines() {
  TProject p;
  p.AddPlc({QStringLiteral("P"), 3, QStringLiteral("10.0.0.1"), QStringLiteral("502")});
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TPlcForm &plc = *lists.PlcList().front();
  TPortForm &port = *lists.PortList().front();
  QStringList added;
  connect(&port, &TPortForm::MemoLineAdded, this, [&added](const QString &line) { added << line; });
  for (int i = 1; i <= 1001; ++i) {
    plc.AddMemoLine(QString::number(i));
    port.AddMemoLine(QString::number(i));
  }
  for (const QStringList *memo : {&plc.Memo1, &port.Memo1}) {
    QCOMPARE(memo->size(), 1000);
    QCOMPARE(memo->first(), QStringLiteral("2"));
    QCOMPARE(memo->last(), QStringLiteral("1001"));
  }
  QCOMPARE(added.size(), 1001);
  QCOMPARE(added.last(), QStringLiteral("1001"));
}

// 8 and 12 are the input-side write codes of 7 and 11: a write goes out as registers and keeps
// the input-register image in step; no read row asks for them.
void TestPlcForm::writeOnlySpaces() {
  TProject p;
  p.host.onLine = true;
  const int id = p.AddPlc({QStringLiteral("P"), 3, QStringLiteral("10.0.0.1"), QStringLiteral("502")});
  p.AddVar(id, 4, 10, 2);
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TPlcForm &plc = *lists.GetPLCForm(id);
  plc.SetReadResult(4, 10, true);
  for (int fCode : {8, 12}) {
    QVERIFY(plc.WritePlc(fCode, 10 + fCode, -1, 0x1234));
    QCOMPARE(plc.PlcInputRegisters[std::size_t(10 + fCode)], quint16(0x1234));
    QCOMPARE(plc.PlcRegisters[std::size_t(10 + fCode)], quint16(0));
    QVERIFY(plc.PortForm->PlcT.Locate(QStringLiteral("FCode;BaseAddr"), {fCode, 10 + fCode}));
    QCOMPARE(plc.PortForm->PlcT.FieldByName("Operation").AsString(), QStringLiteral("write"));
    QVERIFY(!plc.HasValue({2, fCode, 10 + fCode, 0, 0}));
  }
  QVERIFY(plc.HasValue({2, 4, 10, 0, 0}));
  QCOMPARE(p.host.Errors, QStringList());
}

QTEST_GUILESS_MAIN(TestPlcForm)
#include "tst_plcform.moc"
