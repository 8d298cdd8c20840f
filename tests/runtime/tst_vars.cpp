/*
 * Checks the run-time variable list TVars and its TVar entries: creation from TVarFields, the
 * address, ID and name orders, lookup, conversion, limits and the values handed to formulas. A
 * test fills its own list through F and NewFromValuesSets, calls Sort where it needs the orders,
 * and compares the results with literal expectations. Where a variable needs PLC rows, formula
 * evaluation or a PLC write, FakeVarsHost is attached with SetHost, supplies canned answers and
 * records the calls. History reading is tested against a temporary SQLite database. Data-driven
 * tests take their cases from the function of the same name ending in _data.
 */
#include <QtTest>

#include "MemTable.h"
#include "ValuesSetsLocate.h"
#include "Vars.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <stdexcept>

using namespace tarvindo;

namespace {

// The defaults give a type 2 variable on PLC 1, function code 3, word 0. Fields not listed here
// keep what TVarFields starts with, so a test that cares about WrAddr, Scale, SaveFlag, VarType or
// the limits sets them on the result.
TVarFields F(int id, const QString &block, const QString &name, int plc = 1, int fCode = 3, int wordNo = 0,
             int bitNo = 0, int type = 2) {
  TVarFields f;
  f.ID = id;
  f.Block = block;
  f.ValueName = name;
  f.PlcID = plc;
  f.FCode = fCode;
  f.WordNo = wordNo;
  f.BitNo = bitNo;
  f.TypeI = type;
  return f;
}

// Keeps the order of the given list, so comparing the result checks the sorting as well as the
// content.
QStringList Names(const std::vector<TVar *> &list) {
  QStringList out;
  for (const TVar *v : list)
    out << v->VarName();
  return out;
}

// Reads through Count and Items, the address order, while Names is given the ID or name index.
QStringList ItemNames(const TVars &vars) {
  QStringList out;
  for (int i = 0; i < vars.Count(); ++i)
    out << vars.Items(i)->VarName();
  return out;
}

// The PLC table and list, the formula engine and the PLC write as the variables see them.
class FakeVarsHost : public IVarsHost {
 public:
  // An ID without a row gives a default-constructed TPlcRow, and value() does not insert one into
  // the hash.
  TPlcRow PlcRow(int plcId) override { return rows.value(plcId); }
  std::vector<TPlcObject> PlcObjects() override { return objects; }
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s, QString &) override {
    calcCalls << oName + "|" + vName + "|" + s;
    if (s == "hiba")
      throw std::runtime_error("kiértékelés");
    return s.toDouble();
  }
  // Splits at everything but ASCII letters, digits, underscore and dot, then keeps the parts that
  // begin with a letter. "Nincs + k.B * 2 - K.a" gives Nincs, k.B and K.a in that order, and "3 *
  // 4" gives an empty list. Names may come back that no variable has.
  QStringList GetVarListFromExp(const QString &exp) override {
    QStringList out;
    for (const QString &part : exp.split(QRegularExpression("[^A-Za-z0-9_.]+"), Qt::SkipEmptyParts))
      if (part.at(0).isLetter())
        out << part;
    return out;
  }
  // Only notes the ID and the number, as "3=21.5". It does not touch v, so a changed Value after a
  // write was set by the variable itself.
  void WriteVarToPlc(TVar &v, double newValue) override {
    writes << QString("%1=%2").arg(v.ID).arg(newValue);
  }

  // Keyed by PLC ID. Tests may change a row between two lookups, as valueForExpressions does with
  // ScanEnded.
  QHash<int, TPlcRow> rows;
  std::vector<TPlcObject> objects;
  QStringList calcCalls;
  QStringList writes;
};

} // namespace

// Qt Test finds the tests through the meta-object, so a test function has to be declared among the
// private slots to run. No data is kept in the class, which leaves the tests independent of one
// another.
class TestVars : public QObject {
  Q_OBJECT

 private slots:
  void creationRules();
  void threeOrdersAfterAddAndResort();
  // Qt Test calls the _data slot first and then runs its namesake once per row. The names in
  // QFETCH must match those given to addColumn.
  void nameLookup_data();
  void nameLookup();
  void binarySearchAgreesWithSortOrder();
  void updateAndDelete();
  void asIntegerHalfToEven_data();
  void asIntegerHalfToEven();
  void valueForExpressions();
  void pseudoNames();
  void infoText_data();
  void infoText();
  void limits_data();
  void limits();
  void limitExpressions();
  void varByExpression();
  void nextAndPrior();
  void plcInfoAndWordNo();
  void sizeInRegisters_data();
  void sizeInRegisters();
  void writeVarToPlcGoesThroughHost();
  void resetSavedDataFromHistoryTable();
};

void TestVars::creationRules() {
  TVars vars;
  TVarFields f = F(1, "K", "a", 1, 11, 10, 7, 8);
  // With MDHalf set the Modbus number is twice the word number: word 10 becomes 20, for reading
  // and for writing.
  f.MDHalf = true;
  f.Expression = "  x + 1 \t";
  TVar *v = vars.NewFromValuesSets(f);
  QCOMPARE(v->FWrAddr, 10); // no write address: written where it is read
  QCOMPARE(v->ModbusWordNo, 20);
  QCOMPARE(v->WrModbusWordNo, 20);
  QCOMPARE(v->BitNo, -1); // not a bit type
  QCOMPARE(v->Expression, QString("x + 1"));
  QVERIFY(v->Value.IsUnassigned());
  QCOMPARE(v->VarType(), -1);
  QCOMPARE(v->LongName(), QString("K.a"));

  // Type 11 is a bit type, so bit 3 is kept here, whereas type 8 above turned bit 7 into -1. A
  // WrAddr of -1 counts as not given, just like an unset one.
  f = F(2, "", "b", 1, 7, 10, 3, 11);
  f.WrAddr = -1;
  f.MDHalf = true;
  f.VarType = 4;
  f.LongName = "Hosszú név";
  v = vars.NewFromValuesSets(f);
  QCOMPARE(v->FWrAddr, 10);
  QCOMPARE(v->BitNo, 3);
  QCOMPARE(v->ModbusWordNo, 20);
  QCOMPARE(v->VarType(), 4);
  QCOMPARE(v->LongName(), QString("Hosszú név"));

  // Here the write address differs from the read address, so a mix-up of the two would show: 10
  // and 5 become 20 and 10 when halving is on.
  f = F(3, "", "c", 1, 7, 10);
  f.WrAddr = 5;
  v = vars.NewFromValuesSets(f);
  QCOMPARE(v->WrModbusWordNo, 5);
  vars.SetMdHalf(1, true);
  QCOMPARE(v->ModbusWordNo, 20);
  QCOMPARE(v->WrModbusWordNo, 10);
  vars.SetMdHalf(2, false); // another PLC: untouched
  QCOMPARE(v->ModbusWordNo, 20);
  // Switching back must give 10 and 5 again, which needs the numbers worked out from the stored
  // addresses and not from the previous Modbus numbers.
  vars.SetMdHalf(1, false);
  QCOMPARE(v->ModbusWordNo, 10);
  QCOMPARE(v->WrModbusWordNo, 5);
}

// The rows are added in none of the three orders, and three of them share PLC 1 and word 7 with a
// fourth, so function code, bit number and name all have to decide somewhere.
void TestVars::threeOrdersAfterAddAndResort() {
  TVars vars;
  vars.NewFromValuesSets(F(30, "b", "x", 2, 3, 5));
  vars.NewFromValuesSets(F(10, "A", "z", 1, 3, 7));
  vars.NewFromValuesSets(F(20, "", "y", 1, 1, 7, 2, 1));
  vars.NewFromValuesSets(F(25, "a", "w", 1, 3, 7));
  vars.NewFromValuesSets(F(5, "", "v", 1, 1, 7, 1, 1));
  vars.Sort();
  // Address order goes by PLC, function code, word and bit: code 1 comes before code 3, and bit 1
  // before bit 2. a.w and A.z have the same address and follow their names, although their IDs 25
  // and 10 would put them the other way round.
  QCOMPARE(ItemNames(vars), QStringList({"v", "y", "a.w", "A.z", "b.x"}));
  QCOMPARE(Names(vars.VarsByID()), QStringList({"v", "A.z", "y", "a.w", "b.x"}));
  // An empty block sorts before any named one, and "a" equals "A", so the value names w and z
  // decide between those two.
  QCOMPARE(Names(vars.VarsByName()), QStringList({"v", "y", "a.w", "A.z", "b.x"}));
  for (int id : {5, 10, 20, 25, 30})
    QCOMPARE(vars.GetVarByID(id)->ID, id);
  // The misses are below the smallest ID (5), in the gap between 25 and 30, and above the largest,
  // the places where a binary search can run off its range.
  QVERIFY(!vars.GetVarByID(0));
  QVERIFY(!vars.GetVarByID(26));
  QVERIFY(!vars.GetVarByID(31));

  // Added later, sorted again: found in every order.
  vars.NewFromValuesSets(F(1, "C", "a", 0, 3, 0));
  // PLC 0 and PLC 3 put the newcomers at the two ends of the address order, while their IDs 1 and
  // 27 land at the start and in the middle of the ID order.
  vars.NewFromValuesSets(F(27, "", "u", 3, 3, 0));
  vars.Sort();
  QCOMPARE(ItemNames(vars), QStringList({"C.a", "v", "y", "a.w", "A.z", "b.x", "u"}));
  QCOMPARE(vars.GetVarByID(1)->VarName(), QString("C.a"));
  QCOMPARE(vars.GetVarByID(27)->VarName(), QString("u"));
  QCOMPARE(vars.GetVarByName("c.A")->ID, 1);
  QCOMPARE(vars.GETID("U"), 27);
  // GETID answers -1 for an unknown name, where GetVarByName gives a null pointer.
  QCOMPARE(vars.GETID("nincs"), -1);
}

void TestVars::nameLookup_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("id");
  QTest::newRow("empty block first") << "temp" << 1;
  QTest::newRow("block and name, other case") << "KAZAN.temp" << 2;
  QTest::newRow("no dot, no empty-block variable: first block") << "nyomas" << 3;
  QTest::newRow("no dot, only in one block") << "ALLAPOT" << 5;
  QTest::newRow("dot given: no search in other blocks") << "Kazan.Allapot" << -1;
  QTest::newRow("second block") << "Szivattyu.NYOMAS" << 4;
  QTest::newRow("accented block, ASCII case folded") << "kazán.temp" << 6;
  QTest::newRow("accented letters are not folded") << "KAZÁN.temp" << -1;
  QTest::newRow("name holding a dot") << "Kazan.szint.max" << 7;
  QTest::newRow("unknown") << "Nincs" << -1;
  QTest::newRow("empty text") << "" << -1;
}

// The variables are added out of order, so the expected answers depend on Sort. "nyomas" exists in
// Kazan and Szivattyu but not in the empty block; Kazan comes first by name, hence ID 3 and not 4.
void TestVars::nameLookup() {
  QFETCH(QString, name);
  QFETCH(int, id);
  TVars vars;
  vars.NewFromValuesSets(F(4, "Szivattyu", "Nyomas"));
  vars.NewFromValuesSets(F(2, "Kazan", "Temp"));
  vars.NewFromValuesSets(F(5, "Szivattyu", "Allapot"));
  vars.NewFromValuesSets(F(1, "", "Temp"));
  vars.NewFromValuesSets(F(3, "Kazan", "Nyomas"));
  vars.NewFromValuesSets(F(6, "Kazán", "Temp"));
  vars.NewFromValuesSets(F(7, "Kazan", "szint.max"));
  vars.Sort();
  const TVar *v = vars.GetVarByName(name);
  QCOMPARE(v ? v->ID : -1, id);

  // The variable table's row is found alike, whatever the order of its rows (here the newest
  // first).
  TTableDef def;
  // Only the three columns the lookup by name needs are defined.
  def.name = QStringLiteral("ValuesSetsT");
  def.fields = {TFieldDef::Make(QStringLiteral("ID"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("Block"), TFieldType::String, 40),
                TFieldDef::Make(QStringLiteral("ValueName"), TFieldType::String, 40)};
  TMemTable table(def);
  table.Open();
  // Walking the ID index backwards appends 7 first and 1 last, so the first matching row in the
  // table is not the first in name order.
  for (auto it = vars.VarsByID().rbegin(); it != vars.VarsByID().rend(); ++it) {
    const TVar *row = *it;
    table.Append();
    table.FieldByName("ID").SetAsInteger(row->ID);
    table.FieldByName("Block").SetAsString(row->Block);
    table.FieldByName("ValueName").SetAsString(row->ValueName);
    table.Post();
  }
  // Puts the cursor on a known row, ID 1, because a failed search has to leave it there.
  table.Last();
  const int before = table.FieldByName("ID").AsInteger();
  QCOMPARE(LocValuesSetsT(table, name), id >= 0);
  QCOMPARE(table.FieldByName("ID").AsInteger(), id >= 0 ? id : before);
}

// Compares the binary search with a plain scan over 400 generated names, which covers combinations
// the hand-written rows do not.
void TestVars::binarySearchAgreesWithSortOrder() {
  // Names around the letters' folding point ('[', '_', '`' sit between 'Z' and 'a').
  const QString alphabet = QStringLiteral("aAzZ_[`9é.");
  // The fixed seed gives the same names and queries in each run, so a failure can be repeated.
  QRandomGenerator rng(12345);
  TVars vars;
  QSet<QString> seen;
  int id = 1;
  while (vars.Count() < 400) {
    auto word = [&](int maxLen) {
      QString s;
      // bounded(n) excludes n, so the length is 1 to maxLen.
      const int n = 1 + int(rng.bounded(maxLen));
      // The alphabet has ten characters with the dot last; drawing an index from 0 to 8 leaves the
      // dot out. A dot would make it unclear where the block ends.
      for (int i = 0; i < n; ++i)
        s += alphabet.at(int(rng.bounded(alphabet.size() - 1))); // no dot in blocks and names
      return s;
    };
    // About a quarter of the variables get an empty block, which exercises the rule that such a
    // variable wins when the name is given alone.
    const QString block = rng.bounded(4) == 0 ? QString() : word(3);
    const QString name = word(4);
    const QString key = (block + "." + name).toUpper();
    // Two names that differ only in case would both match one query and leave no single right
    // answer, so they are drawn again. The ID is not used up by this.
    if (seen.contains(key))
      continue;
    seen.insert(key);
    // With three PLCs and 50 words, 400 variables have to share addresses, so the address order
    // meets ties as well.
    vars.NewFromValuesSets(F(id++, block, name, int(rng.bounded(3)), 3, int(rng.bounded(50))));
  }
  vars.Sort();
  for (int i = 0; i < vars.Count(); ++i) {
    const TVar *v = vars.Items(i);
    QString query = v->VarName();
    // Case is flipped at random in the ASCII part only, since é and É count as different letters
    // in a lookup.
    for (QChar &c : query)
      if (c.unicode() < 128 && rng.bounded(2))
        c = c.isUpper() ? c.toLower() : c.toUpper();
    // Block and name together are unique, so the very same object must come back. With an empty
    // block the query is a bare name, and the check compares the value names without regard to
    // case.
    if (!v->Block.isEmpty())
      QCOMPARE(vars.GetVarByName(query), v);
    else
      QCOMPARE(vars.GetVarByName(query)->ValueName.toUpper(), v->ValueName.toUpper());
    // The name alone: the empty block's variable, else the first in name order of any block.
    const TVar *expected = nullptr;
    // This pass can match once at most, because the generated keys are unique and the block is
    // empty.
    for (const TVar *e : vars.VarsByName())
      if (e->Block.isEmpty() && CompareTextAscii(e->ValueName, v->ValueName) == 0)
        expected = e;
    // Once expected is set the condition is false, so the first match in name order stays.
    for (const TVar *e : vars.VarsByName())
      if (!expected && CompareTextAscii(e->ValueName, v->ValueName) == 0)
        expected = e;
    QCOMPARE(vars.GetVarByName(v->ValueName), expected);
  }
}

void TestVars::updateAndDelete() {
  TVars vars;
  vars.NewFromValuesSets(F(1, "A", "x"));
  vars.NewFromValuesSets(F(2, "B", "y"));
  vars.NewFromValuesSets(F(3, "C", "z"));
  vars.Sort();
  // Set before the update, so that the test can tell the run-time value survives new settings.
  vars.SetValue(1, 12.5);
  TVarFields f = F(1, "D", "q", 1, 4, 99);
  // Matched by ID: variable 1 gets a new block, name, function code and address. No Sort follows
  // in the test, so the name index must already be right for the lookup of "d.Q".
  vars.UpdateFromValuesSets(f);
  TVar *v = vars.GetVarByName("d.Q");
  QVERIFY(v);
  QCOMPARE(v->ID, 1);
  QCOMPARE(v->FCode, 4);
  QCOMPARE(v->ModbusWordNo, 99);
  QCOMPARE(v->Value, TVarValue(12.5)); // the value stays
  QVERIFY(!vars.GetVarByName("A.x"));
  QCOMPARE(Names(vars.VarsByName()), QStringList({"B.y", "C.z", "D.q"}));
  vars.UpdateFromValuesSets(F(99, "E", "e")); // no such variable: nothing happens
  QCOMPARE(vars.Count(), 3);

  QVERIFY(vars.DeleteID(2));
  // The second call finds nothing and reports false, leaving the count at 2.
  QVERIFY(!vars.DeleteID(2));
  QCOMPARE(vars.Count(), 2);
  QVERIFY(!vars.GetVarByID(2));
  QVERIFY(!vars.GetVarByName("B.y"));
  QCOMPARE(vars.GetVarByID(3)->VarName(), QString("C.z"));
  // Here too no Sort is called after the deletion; the remaining entries must stay findable in
  // both indexes.
  QCOMPARE(Names(vars.VarsByID()), QStringList({"D.q", "C.z"}));
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, and the same holds below zero.
void TestVars::asIntegerHalfToEven_data() {
  QTest::addColumn<TVarValue>("value");
  QTest::addColumn<qint64>("expected");
  QTest::addColumn<bool>("raises");
  QTest::newRow("2.5") << TVarValue(2.5) << qint64(2) << false;
  QTest::newRow("3.5") << TVarValue(3.5) << qint64(4) << false;
  QTest::newRow("0.5") << TVarValue(0.5) << qint64(0) << false;
  QTest::newRow("1.5") << TVarValue(1.5) << qint64(2) << false;
  QTest::newRow("-2.5") << TVarValue(-2.5) << qint64(-2) << false;
  QTest::newRow("-3.5") << TVarValue(-3.5) << qint64(-4) << false;
  QTest::newRow("2.4999") << TVarValue(2.4999) << qint64(2) << false;
  QTest::newRow("2.5000001") << TVarValue(2.5000001) << qint64(3) << false;
  QTest::newRow("-0.4") << TVarValue(-0.4) << qint64(0) << false;
  QTest::newRow("DWord maximum") << TVarValue(4294967295.0) << qint64(4294967295LL) << false;
  // Doubles near 1e15 are 0.125 apart, so the half is held exactly and this is a true tie; the
  // even neighbour is 1e15 itself.
  QTest::newRow("1e15 + 0.5") << TVarValue(1e15 + 0.5) << qint64(1000000000000000LL) << false;
  // Null and Unassigned are told apart: -1 for the first, 0 for the second.
  QTest::newRow("Null") << TVarValue::Null() << qint64(-1) << false;
  QTest::newRow("Unassigned") << TVarValue() << qint64(0) << false;
  QTest::newRow("text 6.5") << TVarValue(QString(" 6.5 ")) << qint64(6) << false;
  // A comma is refused here, although valueForExpressions expects the same text to become "1.5"
  // when handed to a formula.
  QTest::newRow("text with comma") << TVarValue(QString("1,5")) << qint64(0) << true;
  QTest::newRow("text not a number") << TVarValue(QString("abc")) << qint64(0) << true;
  QTest::newRow("NaN") << TVarValue(std::nan("")) << qint64(0) << true;
  // The largest qint64 is about 9.22e18, so 1e19 has to raise and not wrap.
  QTest::newRow("beyond 64 bits") << TVarValue(1e19) << qint64(0) << true;
}

void TestVars::asIntegerHalfToEven() {
  QFETCH(TVarValue, value);
  QFETCH(qint64, expected);
  QFETCH(bool, raises);
  TVar v(F(1, "", "v"));
  v.Value = value;
  if (raises) {
    QVERIFY_THROWS_EXCEPTION(TVarConvertError, v.AsInteger());
    // The expected column is only a filler in the rows that raise.
    return;
  }
  QCOMPARE(v.AsInteger(), expected);
}

// GetValueByName gives the text to put into a formula, sets ok when the name was matched, and adds
// to errors without clearing it. The test therefore clears the list wherever the next message has
// to be seen alone.
void TestVars::valueForExpressions() {
  FakeVarsHost host;
  host.rows[1] = {true, false, "Kazán1", 3};
  host.rows[2] = {true, false, "Szim", 0};
  host.rows[3] = {true, true, QString(), 3};
  TVars vars;
  vars.SetHost(&host);
  TVar *num = vars.NewFromValuesSets(F(1, "K", "num", 1));
  TVar *text = vars.NewFromValuesSets(F(2, "K", "text", 1));
  TVar *nul = vars.NewFromValuesSets(F(3, "K", "nul", 1));
  vars.NewFromValuesSets(F(4, "K", "fresh", 1));
  vars.NewFromValuesSets(F(5, "S", "sim", 2));
  TVar *bad = vars.NewFromValuesSets(F(6, "K", "bad", 1));
  TVar *noName = vars.NewFromValuesSets(F(7, "N", "x", 3));
  vars.Sort();
  num->Value = 0.1;
  text->Value = QString("1,5");
  nul->Value = TVarValue::Null();

  bool ok = false;
  QString errors;
  QCOMPARE(vars.GetValueByName("K.num", ok, errors), QString("0.1"));
  QVERIFY(ok);
  num->Value = 1e20;
  QCOMPARE(vars.GetValueByName("K.num", ok, errors), QString("1E20"));
  QCOMPARE(vars.GetValueByName("k.TEXT", ok, errors), QString("1.5"));
  QVERIFY(errors.isEmpty());

  // A missing value still yields "0" with ok true, so the formula can be calculated; the reason is
  // found only in errors.
  QCOMPARE(vars.GetValueByName("K.nul", ok, errors), QString("0"));
  QVERIFY(ok);
  QCOMPARE(errors, QString("K.nul nincs értéke."));
  errors.clear();
  QCOMPARE(vars.GetValueByName("K.fresh", ok, errors), QString("0"));
  QCOMPARE(errors, QString("K.fresh nincs inicializálva."));
  errors.clear();
  QCOMPARE(vars.GetValueByName("S.sim", ok, errors), QString("0")); // simulator, not decoded yet
  QVERIFY(ok);
  QVERIFY(errors.isEmpty());
  // Before its PLC's first scan has ended a variable without a value is no error, only counted.
  host.rows[1].ScanEnded = false;
  // The counter has a history from the lookups above, so only its growth by one is compared.
  const quint64 unread = vars.UnreadInputs();
  QCOMPARE(vars.GetValueByName("K.fresh", ok, errors), QString("0"));
  QVERIFY(errors.isEmpty());
  QCOMPARE(vars.UnreadInputs(), unread + 1);
  // The unfinished scan excuses a value that was never set, but not a Null, which is reported as
  // before.
  QCOMPARE(vars.GetValueByName("K.nul", ok, errors), QString("0"));
  QCOMPARE(errors, QString("K.nul nincs értéke."));
  errors.clear();
  host.rows[1].ScanEnded = true;

  // A name that matches nothing: one message however often it is asked.
  QCOMPARE(vars.GetValueByName("Nincs", ok, errors), QString("0"));
  QVERIFY(!ok);
  QCOMPARE(vars.GetValueByName("Nincs", ok, errors), QString("0"));
  QCOMPARE(errors, QString("Nincs nincs inicializálva."));

  // The PLC's error joins the list, once, with the PLC's name when it has one.
  errors.clear();
  num->Value = 7.0;
  num->PlcError = true;
  QCOMPARE(vars.GetValueByName("K.num", ok, errors), QString("7"));
  QCOMPARE(vars.GetValueByName("K.num", ok, errors), QString("7"));
  QCOMPARE(vars.GetValueByName("K.nul", ok, errors), QString("0"));
  QCOMPARE(errors, QString("Kazán1 plc hiba; K.nul nincs értéke."));
  errors.clear();
  // The row of PLC 3 has an empty name, so the message is the bare "plc hiba".
  noName->PlcError = true;
  noName->Value = 2.0;
  QCOMPARE(vars.GetValueByName("N.x", ok, errors), QString("2"));
  QCOMPARE(errors, QString("plc hiba"));
  // Contained anywhere in the list counts as already there.
  QCOMPARE(vars.GetValueByName("K.num", ok, errors), QString("7"));
  QCOMPARE(errors, QString("plc hiba; Kazán1 plc hiba"));
  QCOMPARE(vars.GetValueByName("N.x", ok, errors), QString("2"));
  QCOMPARE(errors, QString("plc hiba; Kazán1 plc hiba"));

  // A text that is no number is still a value here; as a number it raises.
  bad->Value = QString("abc");
  errors.clear();
  QCOMPARE(vars.GetValueByName("K.bad", ok, errors), QString("abc"));
  QVERIFY_THROWS_EXCEPTION(TVarConvertError, vars.GetValueByID(6));
  QCOMPARE(vars.GetValueByID(1), 7.0);
  QCOMPARE(vars.GetValueByID(3), 0.0); // Null counts as 0
  // An unknown ID is answered with 4294967295, the largest 32-bit unsigned number, and not with an
  // exception. SetValue returns a null pointer in the same case.
  QCOMPARE(vars.GetValueByID(42), 4294967295.0);
  QCOMPARE(vars.SetValue(42, 1.0), nullptr);
  QCOMPARE(vars.SetValue(4, 3.0)->Value, TVarValue(3.0));
}

// Two kinds of names are answered without a variable of that name: a PLC object's name with
// ".error", in any case, and "eletjel" with an underscore or a blank before a variable's name.
// Both give "1" for a fault and "0" for none.
void TestVars::pseudoNames() {
  FakeVarsHost host;
  host.objects = {{"Kazan1", false}, {"Kazan2", true}};
  TVars vars;
  vars.SetHost(&host);
  TVar *life = vars.NewFromValuesSets(F(1, "K", "elet", 1));
  vars.Sort();
  bool ok = false;
  QString errors;
  QCOMPARE(vars.GetValueByName("KAZAN2.ERROR", ok, errors), QString("1"));
  QVERIFY(ok);
  QCOMPARE(vars.GetValueByName("kazan1.error", ok, errors), QString("0"));
  QVERIFY(ok);
  QCOMPARE(vars.GetValueByName("eletjel_K.elet", ok, errors), QString("0"));
  QVERIFY(ok);
  life->LifeSignError = true;
  QCOMPARE(vars.GetValueByName("eletjel K.elet", ok, errors), QString("1"));
  QVERIFY(errors.isEmpty());
  // With a capital E the prefix is not recognised, so the whole text is looked up as an ordinary
  // name and reported as unknown.
  QCOMPARE(vars.GetValueByName("Eletjel_K.elet", ok, errors), QString("0")); // exact case only
  QVERIFY(!ok);
  QCOMPARE(errors, QString("Eletjel_K.elet nincs inicializálva."));
}

// The expected texts are exact, line breaks included. Bit types have no scale line and show their
// address as word and bit, 3.4 for word 3 and bit 4.
void TestVars::infoText_data() {
  QTest::addColumn<TVarFields>("fields");
  QTest::addColumn<QString>("info");
  TVarFields dword = F(1, "", "a", 1, 3, 100, 0, 4);
  dword.Scale = 0.1;
  dword.SaveFlag = 0;
  QTest::newRow("DWord holding register") << dword << "\r\n%MW100\r\n0.1\r\nDWord\r\nMinden változást";
  TVarFields bit = F(1, "", "a", 1, 1, 3, 4, 1);
  QTest::newRow("coil bit, no history") << bit << "\r\n%M3.4\r\nBit\r\nNincs mentés";
  TVarFields bit32 = F(1, "", "a", 1, 11, 8, 31, 11);
  bit32.SaveFlag = 15;
  QTest::newRow("Bit32 float space") << bit32 << "\r\n%MF8.31\r\nBit32\r\nNaponta éjfélkor";
  // An unknown function code replaces the address prefix with an error text directly followed by
  // the word number, 2. The unknown type and save mode leave their lines empty but keep the line
  // breaks.
  TVarFields wrong = F(1, "", "a", 1, 5, 2, 0, 12);
  wrong.SaveFlag = 16;
  wrong.Scale = 2;
  QTest::newRow("unknown space, type and mode") << wrong << " FCODE HIBA!2\r\n2\r\n\r\n";
}

void TestVars::infoText() {
  QFETCH(TVarFields, fields);
  QFETCH(QString, info);
  QCOMPARE(TVar(fields).Info(), info);
}

// Without a format the limits are the type's range times the scale; with a time or date format
// they follow the encoding. Null means there is no limit, Unassigned that the format is unknown.
void TestVars::limits_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("varType");
  QTest::addColumn<double>("scale");
  QTest::addColumn<TVarValue>("min");
  QTest::addColumn<TVarValue>("max");
  QTest::newRow("Word no format") << 2 << -1 << 1.0 << TVarValue(0.0) << TVarValue(65535.0);
  // 32767 times 0.1 in doubles is 3276.7000000000003, and the expected value keeps that rounding.
  QTest::newRow("signed Word scaled")
      << 3 << -2 << 0.1 << TVarValue(-3276.8) << TVarValue(3276.7000000000003);
  QTest::newRow("signed DWord") << 5 << -5 << 1.0 << TVarValue(-2147483648.0) << TVarValue(2147483647.0);
  QTest::newRow("QWord") << 6 << -1 << 1.0 << TVarValue(0.0) << TVarValue(18446744073709551615.0);
  QTest::newRow("Bit32") << 11 << -1 << 1.0 << TVarValue(0.0) << TVarValue(1.0);
  QTest::newRow("Single: no limits") << 8 << -1 << 1.0 << TVarValue::Null() << TVarValue::Null();
  QTest::newRow("String: no limits") << 10 << -3 << 1.0 << TVarValue::Null() << TVarValue::Null();
  // Times and dates: each format the last time or day in its own encoding.
  QTest::newRow("0 hour*60+minute 23:59") << 2 << 0 << 1.0 << TVarValue(0.0) << TVarValue(1439.0);
  QTest::newRow("1 hour*100+minute 23:59") << 2 << 1 << 1.0 << TVarValue(0.0) << TVarValue(2359.0);
  // In BCD the digits 23:59 are the hexadecimal 2359, which is 9049 in decimal.
  QTest::newRow("2 BCD hour and minute 23:59") << 2 << 2 << 1.0 << TVarValue(0.0) << TVarValue(9049.0);
  QTest::newRow("3 month*60+day 12.31") << 2 << 3 << 1.0 << TVarValue(0.0) << TVarValue(751.0);
  QTest::newRow("4 month*100+day 12.31") << 2 << 4 << 1.0 << TVarValue(0.0) << TVarValue(1231.0);
  QTest::newRow("5 BCD month and day 12.31") << 2 << 5 << 1.0 << TVarValue(0.0) << TVarValue(4657.0);
  QTest::newRow("6 day*60+month 31.12") << 2 << 6 << 1.0 << TVarValue(0.0) << TVarValue(1872.0);
  QTest::newRow("7 day*100+month 31.12") << 2 << 7 << 1.0 << TVarValue(0.0) << TVarValue(3112.0);
  // Day and month in BCD give hexadecimal 3112, which is 12562; format 5 has them the other way
  // round, 1231 or 4657.
  QTest::newRow("8 BCD day and month 31.12") << 2 << 8 << 1.0 << TVarValue(0.0) << TVarValue(12562.0);
  // The format narrows the range of the type: a Word could hold 65535, but a hex byte ends at 255.
  QTest::newRow("hex byte") << 2 << 10 << 1.0 << TVarValue(0.0) << TVarValue(255.0);
  QTest::newRow("hex word") << 2 << 11 << 1.0 << TVarValue(0.0) << TVarValue(65535.0);
  QTest::newRow("hex dword") << 4 << 14 << 1.0 << TVarValue(0.0) << TVarValue(4294967295.0);
  QTest::newRow("unknown format") << 2 << 15 << 1.0 << TVarValue() << TVarValue();
}

// No host is attached and Minimum and Maximum are not set, so the limits can come only from type,
// format and scale.
void TestVars::limits() {
  QFETCH(int, type);
  QFETCH(int, varType);
  QFETCH(double, scale);
  QFETCH(TVarValue, min);
  QFETCH(TVarValue, max);
  TVarFields f = F(1, "", "a", 1, 3, 0, 0, type);
  f.VarType = varType;
  f.Scale = scale;
  TVar v(f);
  QCOMPARE(v.Min(), min);
  QCOMPARE(v.Max(), max);
}

void TestVars::limitExpressions() {
  FakeVarsHost host;
  TVars vars;
  vars.SetHost(&host);
  TVarFields f = F(1, "K", "a");
  f.Minimum = "-5";
  f.Maximum = "hiba";
  TVar *v = vars.NewFromValuesSets(f);
  QCOMPARE(v->Min(), TVarValue(-5.0));
  // The expression is passed both as the first argument and as the text to evaluate, with the
  // variable's full name between them.
  QCOMPARE(host.calcCalls, QStringList{"-5|K.a|-5"});
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, v->Max()); // Max lets the failure through
  // The new text takes effect at the next call of Min, so the limit is not remembered from the
  // first one.
  v->Minimum = "hiba";
  QCOMPARE(v->Min(), TVarValue::Null()); // Min turns it into Null
  QCOMPARE(v->Size(), 1);
}

void TestVars::varByExpression() {
  FakeVarsHost host;
  TVars vars;
  vars.NewFromValuesSets(F(1, "K", "a"));
  vars.NewFromValuesSets(F(2, "K", "b"));
  vars.Sort();
  QCOMPARE(vars.GetVarByExp("Nincs + k.B * 2 - K.a"), nullptr); // no formula engine attached
  vars.SetHost(&host);
  // "Nincs" is taken from the expression too but matches no variable and is skipped; k.B comes
  // next, before K.a, so the answer is ID 2.
  QCOMPARE(vars.GetVarByExp("Nincs + k.B * 2 - K.a")->ID, 2);
  QCOMPARE(vars.GetVarByExp("3 * 4"), nullptr);
}

// Next and Prior move along the address order from a given variable; with true as the second
// argument they stay within its block.
void TestVars::nextAndPrior() {
  TVars vars;
  TVarFields w = F(1, "A", "word", 1, 3, 10, 0, 2);
  TVar *word = vars.NewFromValuesSets(w);
  // The same register seen as a bit: bit number 0 sorts after the -1 of the two word views and
  // counts as a different address.
  TVar *bit0 = vars.NewFromValuesSets(F(2, "A", "bit0", 1, 3, 10, 0, 1));
  TVarFields alias = F(3, "A", "word2", 1, 3, 10, 0, 3); // another view of the same register
  TVar *word2 = vars.NewFromValuesSets(alias);
  TVar *other = vars.NewFromValuesSets(F(4, "B", "other", 1, 3, 11));
  TVar *last = vars.NewFromValuesSets(F(5, "A", "last", 1, 3, 12));
  vars.Sort();
  QCOMPARE(ItemNames(vars), QStringList({"A.word", "A.word2", "A.bit0", "B.other", "A.last"}));
  QCOMPARE(vars.Next(word, false), bit0); // word2 shares address and BitNo -1
  QCOMPARE(vars.Next(word2, false), bit0);
  QCOMPARE(vars.Next(bit0, false), other);
  // B.other lies between them and is passed over because it belongs to another block.
  QCOMPARE(vars.Next(bit0, true), last);
  QCOMPARE(vars.Next(last, false), nullptr);
  QCOMPARE(vars.Next(nullptr, false), nullptr);
  QCOMPARE(vars.Prior(word2, false), word); // Prior skips none
  QCOMPARE(vars.Prior(last, false), other);
  QCOMPARE(vars.Prior(last, true), bit0);
  QCOMPARE(vars.Prior(word, false), nullptr);
  // A variable that is not in the list has no neighbours, even though its block is one the list
  // knows.
  TVar outside(F(9, "A", "x"));
  QCOMPARE(vars.Prior(&outside, false), nullptr);
  QCOMPARE(vars.Next(&outside, false), nullptr);
}

void TestVars::plcInfoAndWordNo() {
  TVars vars;
  TVarFields f = F(8, "K", "bit", 4, 7, 21, 5, 11);
  // Doubles word 21 to 42 in the PLC information. The second variable is given bit 2, but its type
  // 4 is no bit type, so -1 comes back.
  f.MDHalf = true;
  vars.NewFromValuesSets(f);
  vars.NewFromValuesSets(F(9, "K", "dw", 4, 3, 30, 2, 4));
  vars.Sort();
  int plc = 0, word = 0, bit = 0, fCode = 0, type = 0;
  QVERIFY(vars.GetPLCInfo(8, plc, word, bit, fCode, type));
  QCOMPARE(QList<int>({plc, word, bit, fCode, type}), QList<int>({4, 42, 5, 7, 11}));
  QVERIFY(vars.GetPLCInfo2("k.DW", plc, word, bit, fCode, type));
  QCOMPARE(QList<int>({plc, word, bit, fCode, type}), QList<int>({4, 30, -1, 3, 4}));
  QVERIFY(!vars.GetPLCInfo(1, plc, word, bit, fCode, type));
  QVERIFY(!vars.GetPLCInfo2("x", plc, word, bit, fCode, type));
  // True asks for the Modbus number, false for the variable's own word number. The bit follows
  // after a colon only where there is one.
  QCOMPARE(vars.GetWordNo("K.bit", true), QString("42:5"));
  QCOMPARE(vars.GetWordNo("K.bit", false), QString("21:5"));
  QCOMPARE(vars.GetWordNo("K.dw", false), QString("30"));
  QCOMPARE(vars.GetWordNo("K.none", false), QString());
  QCOMPARE(vars.GetVarByID(9)->Size(), 2);
}

void TestVars::sizeInRegisters_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("vSize");
  QTest::addColumn<int>("registers");
  QTest::newRow("Bit") << 1 << 0 << 1;
  QTest::newRow("signed Word") << 3 << 0 << 1;
  QTest::newRow("DWord") << 4 << 0 << 2;
  QTest::newRow("Single") << 8 << 0 << 2;
  QTest::newRow("signed QWord") << 7 << 0 << 4;
  QTest::newRow("Double") << 9 << 0 << 4;
  // Three and four characters both take two registers, so an odd length is rounded up.
  QTest::newRow("String of 3 characters") << 10 << 3 << 2;
  QTest::newRow("String of 4 characters") << 10 << 4 << 2;
  QTest::newRow("Bit32") << 11 << 0 << 1;
}

void TestVars::sizeInRegisters() {
  QFETCH(int, type);
  QFETCH(int, vSize);
  QFETCH(int, registers);
  TVarFields f = F(1, "", "a", 1, 3, 0, 0, type);
  f.VSize = vSize;
  QCOMPARE(TVar(f).Size(), registers);
}

void TestVars::writeVarToPlcGoesThroughHost() {
  FakeVarsHost host;
  TVars vars;
  vars.SetHost(&host);
  TVar *v = vars.NewFromValuesSets(F(3, "K", "sp"));
  // The variable takes the new value itself and hands the write to the host; both effects are
  // checked.
  v->WriteVarToPlc(21.5);
  QCOMPARE(v->Value, TVarValue(21.5));
  QCOMPARE(host.writes, QStringList{"3=21.5"});
}

void TestVars::resetSavedDataFromHistoryTable() {
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  {
    // The inner block ends the life of the connection object and the query before removeDatabase
    // is called, because Qt warns and leaves queries unusable if a connection is removed while
    // still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "history");
    db.setDatabaseName(dir.filePath("TarvindoData.db"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(
        q.exec("create table saved7 (ID integer primary key autoincrement, idopont text, avalue double)"));
    // The history table's name is "saved" followed by the variable's ID. The two rows differ in
    // value and time, so reading the older one would show.
    QVERIFY(q.exec("insert into saved7 (idopont, avalue) values ('2026-12-01 10:00:00.000', 1.5)"));
    QVERIFY(q.exec("insert into saved7 (idopont, avalue) values ('2026-12-01 10:05:30.250', 2.75)"));
    QVERIFY(
        q.exec("create table saved8 (ID integer primary key autoincrement, idopont text, avalue double)"));

    TVarFields f = F(7, "K", "h");
    // SaveFlag 0 means history is kept, -1 that it is not.
    f.SaveFlag = 0;
    TVar v(f);
    v.ResetSavedData(db);
    // The milliseconds must survive the reading of the stored text, since the times are compared
    // exactly.
    const QDateTime t(QDate(2026, 12, 1), QTime(10, 5, 30, 250));
    QCOMPARE(v.LastSavedValue, TVarValue(2.75));
    QCOMPARE(v.LastSavedTime, t);
    QCOMPARE(v.LastSameValueTime, t);

    // An empty table: Null and the zero date.
    f.ID = 8;
    TVar empty(f);
    // A value from before, so that the Null afterwards is seen to come from the reset.
    empty.LastSavedValue = 9.0;
    empty.ResetSavedData(db);
    QVERIFY(empty.LastSavedValue.IsNull());
    QCOMPARE(empty.LastSavedTime, ZeroDateTime());

    // No table at all, or no history for the variable: left as it was.
    for (int saveFlag : {0, -1}) {
      // No table saved9 was created, so with SaveFlag 0 the query has nothing to read. The preset
      // value and time must both remain.
      f.ID = 9;
      f.SaveFlag = saveFlag;
      TVar missing(f);
      missing.LastSavedValue = 4.0;
      missing.LastSavedTime = t;
      missing.ResetSavedData(db);
      QCOMPARE(missing.LastSavedValue, TVarValue(4.0));
      QCOMPARE(missing.LastSavedTime, t);
    }
    // Table saved7 has rows, so a value that stays Unassigned shows that SaveFlag -1 alone
    // prevents the reading.
    f.ID = 7;
    f.SaveFlag = -1;
    TVar unsaved(f);
    unsaved.ResetSavedData(db);
    QVERIFY(unsaved.LastSavedValue.IsUnassigned());
    db.close();
  }
  QSqlDatabase::removeDatabase("history");
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVars)
#include "tst_vars.moc"
