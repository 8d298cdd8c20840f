// The stores behind the variable dialogs and the same-address walk on a real project, through the
// variable table's rules: multiplied variables at the next free positions, a refused copy left out,
// generated tables laid out column after column, and repeated addresses found in address order.
#include "NewValues.h"
#include "VarsProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

class TestNewValues : public QObject {
  Q_OBJECT

 private slots:
  void multiplication_data();
  void multiplication();
  void refusedCopyDoesNotStopTheNext();
  void generatedTable();
  void sameAddress_data();
  void sameAddress();
  void sameAddressTripleAndRound();
};

namespace {

struct TProject : TVarsProject {
  TProject() {
    // A new project has a variable of its own; the cases start without any.
    TDataSet &vs = T("ValuesSetsT");
    while (!vs.IsEmpty()) {
      vs.First();
      vs.Delete();
    }
  }
  // "Block.Name WordNo/BitNo WrAddr" of every variable, in ID order.
  QStringList Rows() {
    return p.Texts(
        p.dm->Connection,
        QStringLiteral("SELECT COALESCE(Block, '') || '.' || ValueName || ' ' || WordNo || '/' || "
                       "COALESCE(BitNo, 0) || ' ' || COALESCE(WrAddr, '-') FROM ValuesSets ORDER BY ID"));
  }
  // The dialog record of a new variable with these columns, stored as 'multi' variables.
  int Store(const QVariantMap &columns, int multi, QStringList *failures = nullptr) {
    PrepareNewValue(*p.dm, std::nullopt);
    TDataSet &nv = T("NewValuesT");
    for (auto c = columns.begin(); c != columns.end(); ++c)
      nv.FieldByName(c.key()).SetValue(c.value());
    nv.FieldByName("Multi").SetAsInteger(multi);
    nv.Post();
    return StoreNewValues(*p.dm, [failures](const QString &t) {
      if (failures)
        *failures << t;
    });
  }
};

QVariantMap Columns(const QString &name, int typeI, int wordNo, int bitNo, const QVariant &wrAddr = {}) {
  return {{QStringLiteral("PLCID"), 1},        {QStringLiteral("Block"), QStringLiteral("B")},
          {QStringLiteral("ValueName"), name}, {QStringLiteral("TypeI"), typeI},
          {QStringLiteral("FCode"), 3},        {QStringLiteral("WordNo"), wordNo},
          {QStringLiteral("BitNo"), bitNo},    {QStringLiteral("WrAddr"), wrAddr},
          {QStringLiteral("Scale"), 1},        {QStringLiteral("SaveFlag"), -1}};
}

} // namespace

void TestNewValues::multiplication_data() {
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<QStringList>("rows");
  QTest::newRow("bit at %MW10 bit 14, three times")
      << Columns(QStringLiteral("Name"), 1, 10, 14)
      << QStringList{"B.Name 10/14 -", "B.Name2 10/15 -", "B.Name3 11/0 -"};
  // The write address keeps its distance from the read address: a search of its own would see only
  // read addresses as used and give every copy the same write register.
  QTest::newRow("bit with a write address")
      << Columns(QStringLiteral("Name"), 1, 10, 15, 20)
      << QStringList{"B.Name 10/15 20", "B.Name2 11/0 21", "B.Name3 11/1 21"};
  QTest::newRow("DWord with a write address")
      << Columns(QStringLiteral("Level5"), 4, 100, 0, 300)
      << QStringList{"B.Level5 100/0 300", "B.Level6 102/0 302", "B.Level7 104/0 304"};
}

void TestNewValues::multiplication() {
  QFETCH(QVariantMap, columns);
  QFETCH(QStringList, rows);
  TProject v;
  QCOMPARE(v.Store(columns, 3), 3);
  QCOMPARE(v.Rows(), rows);
}

void TestNewValues::refusedCopyDoesNotStopTheNext() {
  TProject v;
  v.AddVar(QStringLiteral("B"), QStringLiteral("Pump"), 100);
  QStringList failures;
  QCOMPARE(v.Store(Columns(QStringLiteral("Pump"), 2, 100, 0), 3, &failures), 2);
  // The rules showed their own message; the store tells only that a copy was left out.
  QCOMPARE(failures, QStringList{QString()});
  QCOMPARE(v.messages.size(), 1);
  QCOMPARE(v.Rows(), (QStringList{"B.Pump 100/0 -", "B.Pump2 101/0 -", "B.Pump3 102/0 -"}));
}

void TestNewValues::generatedTable() {
  TProject v;
  TValueTable table;
  table.PlcID = 1;
  table.Block = QStringLiteral("Temp");
  table.FCode = 3;
  table.StartAddress = 100;
  table.RowCount = 3;
  table.Columns = {{QStringLiteral("Temp"), 2, -1, 1, {}, {}, {}},
                   {QStringLiteral("Press"), 2, -1, 1, {}, {}, {}}};
  QCOMPARE(GenerateValueTable(*v.p.dm, table, {}), 6);
  QCOMPARE(v.Rows(), (QStringList{"Temp.Temp_0 100/0 -", "Temp.Temp_1 101/0 -", "Temp.Temp_2 102/0 -",
                                  "Temp.Press_0 103/0 -", "Temp.Press_1 104/0 -", "Temp.Press_2 105/0 -"}));

  // Bits fill a register across the columns; a column the rules refuse leaves its addresses unused;
  // a String column advances by the size given.
  table.Block = QStringLiteral("T");
  table.StartAddress = 10;
  table.RowCount = 2;
  table.Size = 5;
  table.Columns = {{QStringLiteral("A"), 1, -1, 1, {}, {}, {}},
                   {QStringLiteral("Bad name"), 2, -1, 1, {}, {}, {}},
                   {QStringLiteral("C"), 1, -1, 1, {}, {}, {}},
                   {QStringLiteral("S"), 10, -1, 1, {}, {}, {}},
                   {QStringLiteral("D"), 2, -1, 1, {}, {}, {}}};
  QStringList failures;
  QCOMPARE(GenerateValueTable(*v.p.dm, table, [&](const QString &t) { failures << t; }), 8);
  QCOMPARE(failures.size(), 2);
  QCOMPARE(v.Rows().mid(6), (QStringList{"T.A_0 10/0 -", "T.A_1 10/1 -", "T.C_0 12/2 -", "T.C_1 12/3 -",
                                         "T.S_0 12/4 -", "T.S_1 17/4 -", "T.D_0 22/4 -", "T.D_1 23/4 -"}));
}

void TestNewValues::sameAddress_data() {
  QTest::addColumn<QVariantList>("first");
  QTest::addColumn<QVariantList>("second");
  QTest::addColumn<bool>("found");
  // PlcID, FCode, WordNo, BitNo, TypeI of each variable.
  QTest::newRow("two Words at %MW100")
      << QVariantList{1, 3, 100, 0, 2} << QVariantList{1, 3, 100, 0, 2} << true;
  QTest::newRow("Word and DWord") << QVariantList{1, 3, 100, 0, 2} << QVariantList{1, 3, 100, 0, 4} << false;
  QTest::newRow("bits 3 and 4") << QVariantList{1, 1, 100, 3, 1} << QVariantList{1, 1, 100, 4, 1} << false;
  QTest::newRow("bits 3 and 3") << QVariantList{1, 1, 100, 3, 1} << QVariantList{1, 1, 100, 3, 1} << true;
  QTest::newRow("Bit32 3 and 4") << QVariantList{1, 3, 100, 3, 11} << QVariantList{1, 3, 100, 4, 11} << false;
  QTest::newRow("Bit32 3 and 3") << QVariantList{1, 3, 100, 3, 11} << QVariantList{1, 3, 100, 3, 11} << true;
  QTest::newRow("other PLC") << QVariantList{1, 3, 100, 0, 2} << QVariantList{2, 3, 100, 0, 2} << false;
  QTest::newRow("other space") << QVariantList{1, 3, 100, 0, 2} << QVariantList{1, 4, 100, 0, 2} << false;
}

void TestNewValues::sameAddress() {
  QFETCH(QVariantList, first);
  QFETCH(QVariantList, second);
  QFETCH(bool, found);
  TProject v;
  v.AddVar(QStringLiteral("X"), QStringLiteral("Low"), 5);
  const auto add = [&](const char *name, const QVariantList &a) {
    return v.AddVar(QStringLiteral("X"), QString::fromLatin1(name), a[2].toInt(),
                    {{QStringLiteral("PlcID"), a[0]},
                     {QStringLiteral("FCode"), a[1]},
                     {QStringLiteral("BitNo"), a[3]},
                     {QStringLiteral("TypeI"), a[4]}});
  };
  // Added in reverse address order: the walk sorts by address first.
  v.AddVar(QStringLiteral("X"), QStringLiteral("High"), 500);
  add("Second", second);
  const int laterId = add("First", first);
  TDataSet &vs = v.T("ValuesSetsT");
  vs.First();
  const TSameAddressStep step = SearchSameAddress(vs);
  QCOMPARE(step, found ? TSameAddressStep::Found : TSameAddressStep::Round);
  if (found)
    QCOMPARE(vs.FieldByName("ID").AsInteger(), laterId); // the later of the two in address order
}

void TestNewValues::sameAddressTripleAndRound() {
  TProject v;
  TDataSet &vs = v.T("ValuesSetsT");
  QCOMPARE(SearchSameAddress(vs), TSameAddressStep::Empty);
  v.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  const int b = v.AddVar(QStringLiteral("X"), QStringLiteral("B"), 100);
  const int c = v.AddVar(QStringLiteral("X"), QStringLiteral("C"), 100);
  v.AddVar(QStringLiteral("X"), QStringLiteral("D"), 200);
  vs.First();
  QCOMPARE(SearchSameAddress(vs), TSameAddressStep::Found);
  QCOMPARE(vs.FieldByName("ID").AsInteger(), b);
  QCOMPARE(SearchSameAddress(vs), TSameAddressStep::Found);
  QCOMPARE(vs.FieldByName("ID").AsInteger(), c);
  // From C the walk passes D, wraps, and meets the repeat at B again.
  QCOMPARE(SearchSameAddress(vs), TSameAddressStep::Found);
  QCOMPARE(vs.FieldByName("ID").AsInteger(), b);

  TProject single;
  single.AddVar(QStringLiteral("X"), QStringLiteral("A"), 100);
  single.AddVar(QStringLiteral("X"), QStringLiteral("B"), 101);
  QCOMPARE(SearchSameAddress(single.T("ValuesSetsT")), TSameAddressStep::Round);
}

QTEST_MAIN(TestNewValues)
#include "tst_newvalues.moc"
