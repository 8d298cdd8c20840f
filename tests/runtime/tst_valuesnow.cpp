// Decoding the register images into the variables and writing variables to their PLCs, on a real
// SQLite project: the PLC objects' images as the ports leave them, the current-values table, and
// the write rows a variable's write queues on its port.
#include "PortFrm.h"
#include "PortTables.h"
#include "StationFixture.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarvindo;
using namespace fixture;

namespace {

// Two PLCs that differ only in their word order: "LH" low word first, "HL" high word first.
struct TOrderedStation : TRuntimeStation {
  int lh = 0;
  int hl = 0;
  TOrderedStation() {
    lh = AddTcpPlc(QStringLiteral("LH"), {{"DWordOrderLH", true}, {"SingleOrderLH", 1}});
    hl =
        AddTcpPlc(QStringLiteral("HL"), {{"DWordOrderLH", false}, {"SingleOrderLH", 0}, {"IP", "127.0.0.2"}});
  }
  int PlcOf(const QString &order) const { return order == QLatin1String("HL") ? hl : lh; }
  // The lists built; with 'answered' every read block has had a good reply, so that the images
  // the test sets are what the PLCs sent.
  void Build(bool answered = true) {
    lists.CreatePLCList();
    for (TPlcForm *plc : lists.PlcList()) {
      plc->AlarmTimer.stop();
      for (plc->PlcT.First(); answered && !plc->PlcT.Eof(); plc->PlcT.Next())
        plc->SetReadResult(plc->PlcT.FieldByName("FCode").AsInteger(),
                           plc->PlcT.FieldByName("BaseAddr").AsInteger(), true);
    }
  }

  // "R10=1234" holding register 10, "I11=0002" input register 11, "B35=1" coil 35, "D35=1"
  // discrete input 35; hexadecimal words.
  void SetImage(int plcId, const QString &cells) {
    TPlcForm *plc = lists.GetPLCForm(plcId);
    for (const QString &cell : cells.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const int at = cell.mid(1, cell.indexOf(QLatin1Char('=')) - 1).toInt();
      const auto value = quint16(cell.mid(cell.indexOf(QLatin1Char('=')) + 1).toUInt(nullptr, 16));
      switch (cell.at(0).toLatin1()) {
      case 'R':
        plc->PlcRegisters[std::size_t(at)] = value;
        break;
      case 'I':
        plc->PlcInputRegisters[std::size_t(at)] = value;
        break;
      case 'B':
        plc->PlcBits[std::size_t(at)] = quint8(value);
        break;
      default:
        plc->PlcInputs[std::size_t(at)] = quint8(value);
      }
    }
  }

  double RowValue(int id) {
    return T("ValuesNowT").Lookup(QStringLiteral("ID"), {id}, QStringLiteral("Value")).toDouble();
  }
  QVariant RowText(int id) {
    return T("ValuesNowT").Lookup(QStringLiteral("ID"), {id}, QStringLiteral("ValueText"));
  }

  // The port's write rows as "fcode base values".
  QStringList WriteRows(int plcId) {
    QStringList out;
    TDataSet &rows = lists.GetPortForm(plcId)->PlcT;
    for (rows.First(); !rows.Eof(); rows.Next())
      if (rows.FieldByName("Operation").AsString() == QLatin1String("write"))
        out << QStringLiteral("%1 %2 %3")
                   .arg(rows.FieldByName("FCode").AsInteger())
                   .arg(rows.FieldByName("BaseAddr").AsInteger())
                   .arg(WriteValuesText(rows).trimmed());
    return out;
  }
};

// The PLC rows as the station's host answers them: each PLC's first scan ended or not as its PLC
// object says.
struct TScanningStation : TOrderedStation {
  TPlcRow PlcRow(int plcId) override {
    TPlcRow row;
    const TPlcForm *plc = lists.GetPLCForm(plcId);
    row.Found = plc != nullptr;
    row.CommTypeI = 3;
    row.ScanEnded = plc && plc->ValuesTaken;
    return row;
  }
};

QVariantMap Columns(int type, int fCode, int wordNo, int bitNo = 0, double scale = 1, int vSize = 0) {
  return {{"TypeI", type},  {"FCode", fCode}, {"WordNo", wordNo},
          {"BitNo", bitNo}, {"Scale", scale}, {"VSize", vSize}};
}

} // namespace

class TestValuesNow : public QObject {
  Q_OBJECT

 private slots:
  void decoding_data();
  void decoding();
  void lifeSignAndPlcError();
  void calculatedVariables();
  void calculatedVariableWaitsForFirstScan();
  void rowsWithoutVariableAndDisplayUpdates();
  void writes_data();
  void writes();
  void savingRoleMovesWhileRunning();
  void writesOutsideTheSpace_data();
  void writesOutsideTheSpace();
  void failedReadKeepsTheLastValue();
};

void TestValuesNow::decoding_data() {
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<QString>("order");
  QTest::addColumn<QString>("image");
  QTest::addColumn<QVariant>("value"); // a number, or the text of a String

  QTest::newRow("DWord, low word first") << Columns(4, 3, 10) << "LH"
                                         << "R10=1234 R11=5678" << QVariant(1450709556.0);
  QTest::newRow("DWord, high word first") << Columns(4, 3, 10) << "HL"
                                          << "R10=1234 R11=5678" << QVariant(305419896.0);
  QTest::newRow("signed DWord") << Columns(5, 3, 10) << "LH"
                                << "R10=FFFE R11=FFFF" << QVariant(-2.0);
  QTest::newRow("signed Word with scale 0.1") << Columns(3, 3, 10, 0, 0.1) << "LH"
                                              << "R10=FFFF" << QVariant(-0.1);
  QTest::newRow("Word scaled") << Columns(2, 3, 10, 0, 0.5) << "LH"
                               << "R10=FFFF" << QVariant(32767.5);
  QTest::newRow("Bit32 bit 17 of the holding registers") << Columns(11, 3, 10, 17) << "LH"
                                                         << "R10=FFFD R11=0002" << QVariant(1.0);
  QTest::newRow("Bit32 bit 17 of the input registers") << Columns(11, 4, 10, 17) << "LH"
                                                       << "I10=0002 I11=FFFD" << QVariant(0.0);
  QTest::newRow("Bit32 bit 17 of the input registers set") << Columns(11, 4, 10, 17) << "LH"
                                                           << "I11=0002" << QVariant(1.0);
  QTest::newRow("coil at word 2, bit 3") << Columns(1, 1, 2, 3) << "LH"
                                         << "B35=1 B34=0" << QVariant(1.0);
  QTest::newRow("discrete input at word 2, bit 3") << Columns(1, 2, 2, 3) << "LH"
                                                   << "B35=1" << QVariant(0.0);
  QTest::newRow("Single 1.0, low word first") << Columns(8, 3, 20) << "LH"
                                              << "R20=0000 R21=3F80" << QVariant(1.0);
  QTest::newRow("Single 1.0 read high word first")
      << Columns(8, 3, 20) << "HL"
      << "R20=0000 R21=3F80" << QVariant(double(std::bit_cast<float>(0x00003F80u)));
  QTest::newRow("String of 3") << Columns(10, 3, 30, 0, 1, 3) << "LH"
                               << "R30=4241 R31=0043" << QVariant(QStringLiteral("ABC") + QChar(0));
  QTest::newRow("String of 8: the demo tank's name")
      << Columns(10, 3, 30, 0, 1, 8) << "LH"
      << "R30=6154 R31=7472 R32=6C61 R33=3179" << QVariant(QStringLiteral("Tartaly1"));
  QTest::newRow("QWord all ones") << Columns(6, 3, 40) << "LH"
                                  << "R40=FFFF R41=FFFF R42=FFFF R43=FFFF" << QVariant(1.8446744073709552E19);
  QTest::newRow("signed QWord all ones") << Columns(7, 3, 40) << "HL"
                                         << "R40=FFFF R41=FFFF R42=FFFF R43=FFFF" << QVariant(-1.0);
  QTest::newRow("Double 1.5, high word first") << Columns(9, 3, 40) << "HL"
                                               << "R40=3FF8 R41=0000 R42=0000 R43=0000" << QVariant(1.5);
  QTest::newRow("a Word in the coil space") << Columns(2, 1, 2) << "LH"
                                            << "B32=1 R2=1234" << QVariant(0.0);
  QTest::newRow("%MD read from the holding registers") << Columns(4, 7, 10) << "LH"
                                                       << "R10=0001 R11=0001" << QVariant(65537.0);
}

void TestValuesNow::decoding() {
  QFETCH(QVariantMap, columns);
  QFETCH(QString, order);
  QFETCH(QString, image);
  QFETCH(QVariant, value);

  TOrderedStation s;
  const int plcId = s.PlcOf(order);
  TVar &v = s.AddVariable(plcId, columns);
  s.Build();
  s.SetImage(plcId, image);
  s.engine.SetValuesNowT();

  if (value.typeId() == QMetaType::QString) {
    QCOMPARE(v.Value.Kind(), TVarValue::vkText);
    QCOMPARE(v.Value.Text(), value.toString());
    QCOMPARE(s.RowValue(v.ID), 0.0);
    QCOMPARE(s.RowText(v.ID).toString(), value.toString());
  } else {
    QCOMPARE(v.Value.Kind(), TVarValue::vkNumber);
    QCOMPARE(v.Value.Number(), value.toDouble());
    QCOMPARE(s.RowValue(v.ID), value.toDouble());
    QVERIFY(s.RowText(v.ID).isNull());
  }
  QVERIFY2(s.ErrorTexts().isEmpty(), qPrintable(s.ErrorTexts().join('\n')));
}

void TestValuesNow::lifeSignAndPlcError() {
  TOrderedStation s;
  TVar &beat = s.AddVariable(s.lh, {{"LifeSign", 5}, {"WordNo", 3}});
  s.Build();
  s.run.JelzoW = 0x0003;
  TPlcForm &plc = *s.lists.GetPLCForm(s.lh);
  plc.PlcRegisters[3] = 1;
  s.engine.SetValuesNowT(); // from unassigned to 1: a change
  QCOMPARE(s.run.JelzoW, quint16(0x0002));
  QCOMPARE(beat.LifeSignErrors, 0);
  for (int unchanged = 1; unchanged <= 5; ++unchanged) {
    s.engine.SetValuesNowT();
    QCOMPARE(beat.LifeSignErrors, unchanged);
    QCOMPARE(beat.LifeSignError, unchanged == 5);
  }
  s.engine.SetValuesNowT();
  QCOMPARE(beat.LifeSignErrors, 5);
  QVERIFY(beat.LifeSignError);
  plc.PlcRegisters[3] = 2;
  plc.SetTimeOuts(10000);
  s.engine.SetValuesNowT();
  QCOMPARE(beat.LifeSignErrors, 0);
  QVERIFY(!beat.LifeSignError);
  QVERIFY(beat.PlcError);
}

void TestValuesNow::calculatedVariables() {
  TOrderedStation s;
  s.SetSavingPc(false);
  TVar &level = s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 5}});
  TVar &doubled =
      s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 6}, {"Expression", "V1*2"}, {"WriteToPlc", true}});
  TVar &broken = s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 7}, {"Expression", "Nincs_ilyen + 1"}});
  TVar &unscaled = s.AddVariable(
      s.lh, {{"Block", ""}, {"WordNo", 8}, {"Scale", 0}, {"Expression", "V1+1"}, {"WriteToPlc", true}});
  TVar &after = s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 9}});
  s.Build();
  TPlcForm &plc = *s.lists.GetPLCForm(s.lh);
  plc.PlcRegisters[5] = 10;
  plc.PlcRegisters[9] = 99;

  // A PC that does not save takes the value without writing it.
  s.engine.SetValuesNowT();
  QCOMPARE(doubled.Value, TVarValue(20.0));
  QCOMPARE(s.RowValue(doubled.ID), 20.0);
  QVERIFY(!doubled.CalcError);
  QCOMPARE(s.WriteRows(s.lh), QStringList());
  // A failed calculation leaves the variable without a value and its row as it was.
  QVERIFY(broken.Value.IsNull());
  QVERIFY(broken.CalcError);
  QCOMPARE(s.RowValue(broken.ID), 0.0);
  QVERIFY(!s.ErrorTexts().filter(QStringLiteral("Nincs_ilyen")).isEmpty());
  QCOMPARE(after.Value, TVarValue(99.0));

  // An unchanged result touches neither its row nor the PLC.
  s.SetSavingPc(true);
  TDataSet &now = s.T("ValuesNowT");
  QVERIFY(now.Locate(QStringLiteral("ID"), doubled.ID));
  now.Edit();
  now.FieldByName("Value").SetAsFloat(999);
  now.Post();
  s.engine.SetValuesNowT();
  QCOMPARE(s.RowValue(doubled.ID), 999.0);
  QCOMPARE(s.WriteRows(s.lh), QStringList());

  // A new result on the saving PC is written back; a write that cannot be converted is reported
  // and the pass goes on.
  const int errorsBefore = int(s.ErrorTexts().size());
  plc.PlcRegisters[5] = 11;
  plc.PlcRegisters[9] = 98;
  s.engine.SetValuesNowT();
  QCOMPARE(doubled.Value, TVarValue(22.0));
  QCOMPARE(s.RowValue(doubled.ID), 22.0);
  QCOMPARE(s.WriteRows(s.lh), QStringList{"3 6 0016"});
  QCOMPARE(unscaled.Value, TVarValue(12.0));
  QVERIFY(!s.ErrorTexts().mid(errorsBefore).filter(QStringLiteral("0 skálával")).isEmpty());
  QCOMPARE(after.Value, TVarValue(98.0));
  QCOMPARE(level.Value, TVarValue(11.0));

  // Once sent, the written value is the variable's own: the next cycles with the same inputs
  // write nothing again.
  TDataSet &queue = s.lists.GetPortForm(s.lh)->PlcT;
  for (queue.First(); !queue.Eof();)
    if (queue.FieldByName("Operation").AsString() == QLatin1String("write"))
      queue.Delete();
    else
      queue.Next();
  s.engine.SetValuesNowT();
  s.engine.SetValuesNowT();
  QCOMPARE(s.WriteRows(s.lh), QStringList());
  QCOMPARE(doubled.Value, TVarValue(22.0));
}

// The pump loop of a plant at start: the level it reads is not read before the PLC's first scan
// has ended. Until then the loop computes nothing, writes nothing and reports nothing.
void TestValuesNow::calculatedVariableWaitsForFirstScan() {
  TScanningStation s;
  s.SetSavingPc(true);
  TVar &level = s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 5}});
  TVar &pump =
      s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 6}, {"Expression", "V1 < 30"}, {"WriteToPlc", true}});
  s.Build(false);
  TPlcForm &plc = *s.lists.GetPLCForm(s.lh);
  for (int cycle = 0; cycle < 2; ++cycle)
    s.engine.SetValuesNowT();
  QVERIFY(level.Value.IsUnassigned());
  QVERIFY(pump.Value.IsUnassigned());
  QVERIFY(!pump.CalcError);
  QCOMPARE(s.WriteRows(s.lh), QStringList());
  QCOMPARE(s.ErrorTexts(), QStringList());

  // The scan has ended, but its values are not decoded yet: a page refreshed meanwhile reads the
  // level without a report.
  plc.ScanEnded = true;
  plc.SetReadResult(3, 5, true);
  bool found = false;
  QString errors;
  s.vars.GetValueByName(QStringLiteral("V1"), found, errors);
  QVERIFY(found);
  QCOMPARE(errors, QString());
  s.SetImage(s.lh, QStringLiteral("R5=000A"));
  s.engine.SetValuesNowT();
  QCOMPARE(level.Value, TVarValue(10.0));
  QCOMPARE(pump.Value, TVarValue(1.0));
  QVERIFY(!pump.CalcError);
  QCOMPARE(s.WriteRows(s.lh), QStringList{"3 6 0001"});
}

void TestValuesNow::rowsWithoutVariableAndDisplayUpdates() {
  TOrderedStation s;
  TVar &saved = s.AddVariable(s.lh, {{"WordNo", 1}, {"SaveFlag", 0}});
  TVar &unsaved = s.AddVariable(s.lh, {{"WordNo", 2}});
  s.Build();
  TDataSet &now = s.T("ValuesNowT");
  now.Append();
  now.FieldByName("ID").SetAsInteger(9999);
  now.FieldByName("Block").SetAsString(QStringLiteral("X"));
  now.FieldByName("ValueName").SetAsString(QStringLiteral("Y"));
  now.Post();
  TDataSet &minMax = s.T("GMinMaxT");
  for (TVar *v : {&saved, &unsaved}) {
    minMax.Append();
    minMax.FieldByName("ValueId").SetAsInteger(v->ID);
    minMax.FieldByName("Now").SetAsFloat(-1);
    minMax.Post();
  }
  minMax.First();
  TPlcForm &plc = *s.lists.GetPLCForm(s.lh);
  plc.PlcRegisters[1] = 11;
  plc.PlcRegisters[2] = 22;

  // Hidden pages: the table stays without display updates, the trend table untouched.
  s.engine.SetValuesNowT();
  QCOMPARE(s.ErrorTexts(), (QStringList{"Vars list error 3<>2", "X.Y nincs felvéve a Vars listába."}));
  QVERIFY(now.ControlsDisabled());
  QCOMPARE(minMax.Lookup(QStringLiteral("ValueId"), {saved.ID}, QStringLiteral("Now")).toDouble(), -1.0);

  // The trend page shows the saved variable's value, and keeps its own position.
  s.grafikonTabShown = true;
  minMax.Last();
  s.engine.SetValuesNowT();
  QCOMPARE(minMax.Lookup(QStringLiteral("ValueId"), {saved.ID}, QStringLiteral("Now")).toDouble(), 11.0);
  QCOMPARE(minMax.Lookup(QStringLiteral("ValueId"), {unsaved.ID}, QStringLiteral("Now")).toDouble(), -1.0);
  QCOMPARE(minMax.FieldByName("ValueId").AsInteger(), unsaved.ID);
  QVERIFY(!minMax.ControlsDisabled());

  // The current-values page gets its table back, at the row it showed.
  s.aktualTabShown = true;
  now.EnableControls();
  QVERIFY(now.Locate(QStringLiteral("ID"), unsaved.ID));
  s.engine.SetValuesNowT();
  QVERIFY(!now.ControlsDisabled());
  QCOMPARE(now.FieldByName("ID").AsInteger(), unsaved.ID);
  QCOMPARE(s.RowValue(unsaved.ID), 22.0);
}

void TestValuesNow::writes_data() {
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<QString>("order");
  QTest::addColumn<QString>("image");
  QTest::addColumn<double>("value");
  QTest::addColumn<QStringList>("rows"); // the write rows queued; "raises" when the write fails

  const double nan = std::numeric_limits<double>::quiet_NaN();
  QTest::newRow("scale 0.1") << Columns(2, 3, 10, 0, 0.1) << "LH"
                             << "" << 12.34 << QStringList{"3 10 007B"};
  QTest::newRow("scale 0.5, a half to the even 124") << Columns(2, 3, 10, 0, 0.5) << "LH"
                                                     << "" << 61.75 << QStringList{"3 10 007C"};
  QTest::newRow("scale 0.5, a half to the even 122") << Columns(2, 3, 10, 0, 0.5) << "LH"
                                                     << "" << 61.25 << QStringList{"3 10 007A"};
  QTest::newRow("signed Word -1") << Columns(3, 3, 10) << "LH"
                                  << "" << -1.0 << QStringList{"3 10 FFFF"};
  QTest::newRow("bit 3 into 0x00F0") << Columns(1, 3, 5, 3) << "LH"
                                     << "R5=00F0" << 1.0 << QStringList{"3 5 00F8"};
  QTest::newRow("bit 3 cleared") << Columns(1, 3, 5, 3) << "LH"
                                 << "R5=00F8" << 0.0 << QStringList{"3 5 00F0"};
  QTest::newRow("Bit32 bit 20: bit 4 of the next register") << Columns(11, 3, 5, 20) << "LH"
                                                            << "R6=0001" << 1.0 << QStringList{"3 6 0011"};
  QTest::newRow("coil at word 2, bit 3") << Columns(1, 1, 2, 3) << "LH"
                                         << "" << 1.0 << QStringList{"1 35 1"};
  QTest::newRow("DWord, low word first") << Columns(4, 3, 10) << "LH"
                                         << "" << 65536.0 << QStringList{"3 10 0000 0001"};
  QTest::newRow("DWord, high word first") << Columns(4, 3, 10) << "HL"
                                          << "" << 65536.0 << QStringList{"3 10 0001 0000"};
  QTest::newRow("signed DWord -2") << Columns(5, 3, 10) << "LH"
                                   << "" << -2.0 << QStringList{"3 10 FFFE FFFF"};
  QTest::newRow("QWord, low word first") << Columns(6, 3, 10) << "LH"
                                         << "" << 4294967296.0 << QStringList{"3 10 0000 0000 0001 0000"};
  QTest::newRow("QWord, high word first") << Columns(6, 3, 10) << "HL"
                                          << "" << 4294967296.0 << QStringList{"3 10 0000 0001 0000 0000"};
  QTest::newRow("QWord 2^64 - 2048") << Columns(6, 3, 10) << "HL"
                                     << "" << 18446744073709549568.0
                                     << QStringList{"3 10 FFFF FFFF FFFF F800"};
  QTest::newRow("signed QWord -1") << Columns(7, 3, 10) << "LH"
                                   << "" << -1.0 << QStringList{"3 10 FFFF FFFF FFFF FFFF"};
  QTest::newRow("Double 1.5, low word first") << Columns(9, 3, 10) << "LH"
                                              << "" << 1.5 << QStringList{"3 10 0000 0000 0000 3FF8"};
  QTest::newRow("Double 1.5, high word first") << Columns(9, 3, 10) << "HL"
                                               << "" << 1.5 << QStringList{"3 10 3FF8 0000 0000 0000"};
  QTest::newRow("Single 1.0, low word first") << Columns(8, 3, 10) << "LH"
                                              << "" << 1.0 << QStringList{"3 10 0000 3F80"};
  QTest::newRow("Single 1.0, high word first") << Columns(8, 3, 10) << "HL"
                                               << "" << 1.0 << QStringList{"3 10 3F80 0000"};
  QTest::newRow("String sends nothing") << Columns(10, 3, 10, 0, 1, 4) << "LH"
                                        << "" << 5.0 << QStringList();
  // Nothing can be written of these, and nothing is: the caller reports the failure.
  QTest::newRow("scale 0") << Columns(2, 3, 10, 0, 0) << "LH"
                           << "" << 1.0 << QStringList{"raises"};
  QTest::newRow("NaN") << Columns(2, 3, 10) << "LH"
                       << "" << nan << QStringList{"raises"};
  QTest::newRow("a Word beyond 64 bits") << Columns(2, 3, 10) << "LH"
                                         << "" << 1e30 << QStringList{"raises"};
  QTest::newRow("a signed QWord of 2^63") << Columns(7, 3, 10) << "LH"
                                          << "" << 9223372036854775808.0 << QStringList{"raises"};
  QTest::newRow("a Single beyond its range") << Columns(8, 3, 10) << "LH"
                                             << "" << 1e300 << QStringList{"raises"};
  QTest::newRow("a bit of infinity") << Columns(1, 3, 5, 3, 1e-320) << "LH"
                                     << "" << 1e300 << QStringList{"raises"};
  // Each whole-number type at its limits: a value past them would reach the PLC as another number.
  QTest::newRow("Word 65535") << Columns(2, 3, 10) << "LH"
                              << "" << 65535.0 << QStringList{"3 10 FFFF"};
  QTest::newRow("Word 65536") << Columns(2, 3, 10) << "LH"
                              << "" << 65536.0 << QStringList{"raises"};
  QTest::newRow("Word 70000 is not 4464") << Columns(2, 3, 10) << "LH"
                                          << "" << 70000.0 << QStringList{"raises"};
  QTest::newRow("Word -1 is not 65535") << Columns(2, 3, 10) << "LH"
                                        << "" << -1.0 << QStringList{"raises"};
  QTest::newRow("Word 65535.5 rounds to 65536") << Columns(2, 3, 10) << "LH"
                                                << "" << 65535.5 << QStringList{"raises"};
  QTest::newRow("signed Word 32767") << Columns(3, 3, 10) << "LH"
                                     << "" << 32767.0 << QStringList{"3 10 7FFF"};
  QTest::newRow("signed Word 32768") << Columns(3, 3, 10) << "LH"
                                     << "" << 32768.0 << QStringList{"raises"};
  QTest::newRow("signed Word -32768") << Columns(3, 3, 10) << "LH"
                                      << "" << -32768.0 << QStringList{"3 10 8000"};
  QTest::newRow("signed Word -32769") << Columns(3, 3, 10) << "LH"
                                      << "" << -32769.0 << QStringList{"raises"};
  QTest::newRow("DWord 4294967295") << Columns(4, 3, 10) << "LH"
                                    << "" << 4294967295.0 << QStringList{"3 10 FFFF FFFF"};
  QTest::newRow("DWord 4294967296") << Columns(4, 3, 10) << "LH"
                                    << "" << 4294967296.0 << QStringList{"raises"};
  QTest::newRow("DWord -1") << Columns(4, 3, 10) << "LH"
                            << "" << -1.0 << QStringList{"raises"};
  QTest::newRow("signed DWord -2147483648") << Columns(5, 3, 10) << "LH"
                                            << "" << -2147483648.0 << QStringList{"3 10 0000 8000"};
  QTest::newRow("signed DWord 2147483648") << Columns(5, 3, 10) << "LH"
                                           << "" << 2147483648.0 << QStringList{"raises"};
  QTest::newRow("QWord -1") << Columns(6, 3, 10) << "LH"
                            << "" << -1.0 << QStringList{"raises"};
}

// A write to an address outside its space is refused and reported once, naming the PLC and the
// address; it is neither cut to 16 bits nor queued, and the variable takes its value all the same.
void TestValuesNow::writesOutsideTheSpace_data() {
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QString>("error"); // empty: none

  QTest::newRow("a Word at 65535") << Columns(2, 3, 65535) << QStringList{"3 65535 0005"} << QString();
  QTest::newRow("a Word at 65536") << Columns(2, 3, 65536) << QStringList()
                                   << "Hiba PortForm: LH: %MW 65536: kívül esik a címtartományon (0..65535), "
                                      "nem írható";
  QTest::newRow("a DWord at 65534") << Columns(4, 3, 65534) << QStringList{"3 65534 0005 0000"} << QString();
  QTest::newRow("a DWord at 65535") << Columns(4, 3, 65535) << QStringList()
                                    << "Hiba PortForm: LH: %MW 65535..65536: kívül esik";
  QTest::newRow("a DWord at 70000 is not written to 4464")
      << Columns(4, 3, 70000) << QStringList() << "Hiba PortForm: LH: %MW 70000..70001: kívül esik";
  QTest::newRow("a coil at 4095.15") << Columns(1, 1, 4095, 15) << QStringList{"1 65535 1"} << QString();
  QTest::newRow("a coil at 4096.0 is not coil 0")
      << Columns(1, 1, 4096, 0) << QStringList() << "Hiba PortForm: LH: %M 65536: kívül esik";
  QTest::newRow("a Word in a coil space has no bit")
      << Columns(2, 1, 5) << QStringList() << "Hiba PlcForm.WritePlc: LH: %M 5.-1: nincs ilyen bit";
}

void TestValuesNow::writesOutsideTheSpace() {
  QFETCH(QVariantMap, columns);
  QFETCH(QStringList, rows);
  QFETCH(QString, error);

  TOrderedStation s;
  TVar &v = s.AddVariable(s.lh, columns);
  s.Build();
  s.host.Errors.clear();
  // Twice: the second refusal is not reported again.
  for (int twice = 0; twice < 2; ++twice) {
    v.WriteVarToPlc(5);
    QCOMPARE(v.Value, TVarValue(5.0));
  }
  QCOMPARE(s.WriteRows(s.lh), rows);
  if (error.isEmpty()) {
    QVERIFY2(s.host.Errors.isEmpty(), qPrintable(s.host.Errors.join('\n')));
  } else {
    QCOMPARE(s.host.Errors.size(), 1);
    QVERIFY2(s.host.Errors[0].startsWith(error), qPrintable(s.host.Errors[0]));
  }
  // Nothing of the image beyond the write's own word changed.
  QCOMPARE(s.lists.GetPLCForm(s.lh)->PlcRegisters[4464], quint16(0));
}

// A block never read, or whose read failed or was refused, gives no value: its variables keep the
// last one (and one never read stays without a value, rather than 0) until a good reply; a
// variable that block building left out never takes one.
void TestValuesNow::failedReadKeepsTheLastValue() {
  TOrderedStation s;
  TVar &word = s.AddVariable(s.lh, Columns(2, 3, 10));
  TVar &input = s.AddVariable(s.lh, Columns(2, 4, 11));
  TVar &past = s.AddVariable(s.lh, Columns(2, 3, 70000));
  TVar &life = s.AddVariable(s.lh, {{"TypeI", 2}, {"FCode", 3}, {"WordNo", 10}, {"LifeSign", 2}});
  s.Build(false);
  TPlcForm &plc = *s.lists.GetPLCForm(s.lh);
  // Not answered yet (a port still connecting): the images, zero or as the simulator files left
  // them, are no value.
  s.SetImage(s.lh, QStringLiteral("R10=0005 I11=0007"));
  s.engine.SetValuesNowT();
  QVERIFY(word.Value.IsUnassigned());
  QVERIFY(input.Value.IsUnassigned());
  QCOMPARE(s.RowValue(word.ID), 0.0);

  plc.SetReadResult(3, 10, true);
  plc.SetReadResult(4, 11, true);
  s.engine.SetValuesNowT();
  QCOMPARE(word.Value, TVarValue(5.0));
  QCOMPARE(input.Value, TVarValue(7.0));
  QVERIFY(past.Value.IsUnassigned());
  QCOMPARE(s.RowValue(word.ID), 5.0);

  // Refused: what the image holds (a rebuild zeroes the input registers) is no value.
  plc.SetReadResult(3, 10, false);
  plc.SetReadResult(4, 11, false);
  s.SetImage(s.lh, QStringLiteral("R10=0000 I11=0000"));
  for (int cycle = 0; cycle < 2; ++cycle)
    s.engine.SetValuesNowT();
  QCOMPARE(word.Value, TVarValue(5.0));
  QCOMPARE(input.Value, TVarValue(7.0));
  QCOMPARE(s.RowValue(word.ID), 5.0);
  QCOMPARE(s.RowValue(input.ID), 7.0);
  // No new value counts as an unchanged one for the life sign.
  QVERIFY(life.LifeSignError);

  plc.SetReadResult(3, 10, true);
  s.SetImage(s.lh, QStringLiteral("R10=0009"));
  s.engine.SetValuesNowT();
  QCOMPARE(word.Value, TVarValue(9.0));
  QVERIFY(!life.LifeSignError);
  QCOMPARE(input.Value, TVarValue(7.0));
  QVERIFY(past.Value.IsUnassigned());

  // A port without connection: nothing of its PLCs is data.
  plc.SetReadsFailed();
  s.SetImage(s.lh, QStringLiteral("R10=0000"));
  s.engine.SetValuesNowT();
  QCOMPARE(word.Value, TVarValue(9.0));
}

void TestValuesNow::writes() {
  QFETCH(QVariantMap, columns);
  QFETCH(QString, order);
  QFETCH(QString, image);
  QFETCH(double, value);
  QFETCH(QStringList, rows);

  TOrderedStation s;
  const int plcId = s.PlcOf(order);
  TVar &v = s.AddVariable(plcId, columns);
  s.Build();
  s.SetImage(plcId, image);
  const bool raises = rows == QStringList{"raises"};
  bool raised = false;
  try {
    v.WriteVarToPlc(value);
  } catch (const TVarConvertError &e) {
    raised = true;
    QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("B.V1: ")), e.what());
  }
  QCOMPARE(raised, raises);
  QCOMPARE(s.WriteRows(plcId), raises ? QStringList() : rows);
  // The variable takes the value at once, written or not.
  if (std::isnan(value))
    QVERIFY(std::isnan(v.Value.Number()));
  else
    QCOMPARE(v.Value, TVarValue(value));
  // The image of a register written keeps the word until the next read refreshes it.
  if (!raises && columns.value("FCode") == 3 && rows.size() == 1 && rows[0].count(' ') == 2) {
    const QStringList parts = rows[0].split(' ');
    QCOMPARE(s.lists.GetPLCForm(plcId)->PlcRegisters[std::size_t(parts[1].toInt())],
             quint16(parts[2].toUInt(nullptr, 16)));
  }
}

// The saving role is moved to another computer while the station runs, and back: within a
// minute the station stops saving history and writing calculated values to the PLC, and starts
// again once it is marked.
void TestValuesNow::savingRoleMovesWhileRunning() {
  TOrderedStation s;
  s.SetSavingPc(true);
  TDataSet &pc = s.T("SetByPCT");
  pc.SetFilterPredicate(
      [](TDataSet &d) { return d.FieldByName("PcName").AsString() == QLatin1String("TESZT"); });
  pc.SetFiltered(true);
  TVar &level = s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 5}, {"SaveFlag", 0}});
  s.AddVariable(s.lh, {{"Block", ""}, {"WordNo", 6}, {"Expression", "V1*2"}, {"WriteToPlc", true}});
  s.Build();
  QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
  s.engine.SetClock([&now] { return now; });
  TPlcForm &plc = *s.lists.GetPLCForm(s.lh);
  TDataSet &queue = s.lists.GetPortForm(s.lh)->PlcT;
  auto cycle = [&](const char *time, quint16 reading) {
    now = QDateTime(now.date(), QTime::fromString(QString::fromLatin1(time), QStringLiteral("HH:mm:ss")));
    plc.PlcRegisters[5] = reading;
    s.engine.SetValuesNowT();
    s.engine.AdatMentes();
  };
  auto clearWrites = [&] {
    for (queue.First(); !queue.Eof();)
      if (queue.FieldByName("Operation").AsString() == QLatin1String("write"))
        queue.Delete();
      else
        queue.Next();
  };
  auto rows = [&] {
    QStringList out;
    QSqlQuery q = s.dm.ConnectData.Exec(
        QStringLiteral("SELECT Idopont, AValue FROM Saved%1 ORDER BY Id").arg(level.ID));
    while (q.next())
      out << q.value(0).toString().mid(11, 8) + QLatin1Char(' ') + q.value(1).toString();
    return out;
  };
  // What the chooser does on the other computer.
  TConnection other(QStringLiteral("Masik"));
  other.SetConnectionString(s.dm.Connection.ConnectionString());
  other.Open();
  auto mark = [&](const char *pcName) {
    other.Exec(QStringLiteral("UPDATE SetByPC SET SaveData = 0"));
    other.Exec(QStringLiteral("DELETE FROM SetByPC WHERE PcName = 'MASIK'"));
    other.Exec(QStringLiteral("INSERT INTO SetByPC (PcName, SaveData) VALUES ('MASIK', 0)"));
    other.Exec(QStringLiteral("UPDATE SetByPC SET SaveData = 1 WHERE PcName = ?"),
               {QString::fromLatin1(pcName)});
  };

  cycle("10:00:00", 10);
  QCOMPARE(rows(), QStringList{"10:00:00 10"});
  QCOMPARE(s.WriteRows(s.lh), QStringList{"3 6 0014"});

  mark("MASIK");
  cycle("10:01:00", 12);
  clearWrites();
  cycle("10:01:01", 13);
  cycle("10:01:02", 14);
  QCOMPARE(rows(), QStringList{"10:00:00 10"});
  QCOMPARE(s.WriteRows(s.lh), QStringList());

  mark("TESZT");
  cycle("10:02:02", 14);
  cycle("10:02:03", 15);
  QCOMPARE(rows(), (QStringList{"10:00:00 10", "10:02:02 14", "10:02:03 15"}));
  QCOMPARE(s.WriteRows(s.lh), QStringList{"3 6 001E"});
}

QTEST_GUILESS_MAIN(TestValuesNow)

#include "tst_valuesnow.moc"
