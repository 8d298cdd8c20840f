// The rules of the variable table on real projects: names refused before they are stored, the
// run-time list, mirrors and history tables that follow a post, the PLC list mark, the grids' texts,
// and the orders of the run-time list.
#include "DataSetModel.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "TestDb.h"
#include "VarsProject.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// Checks what happens around a post to the variable table: the rules that run before a row is
// stored and the followers that are brought up to date after it. Cases add and edit variables
// through TVarsProject, then compare the stored rows with the run-time list, the ValuesNowT and
// SimulatorT rows, and the collected messages, errors and marks. A refused name surfaces as EAbort
// and leaves the dataset in its insert or edit state, so a case that goes on working with it calls
// Cancel first. Failures of a follower, in contrast, are only reported and do not undo the post.
class TestVarTable : public QObject {
  Q_OBJECT

 private slots:
  void nameRules_data();
  void nameRules();
  void editKeepingItsNameIsAccepted();
  void emptyScaleStoredAsOne();
  void plcListMarks_data();
  void plcListMarks();
  void deleteMarkSurvivesNameEdit();
  void savedVariables_data();
  void savedVariables();
  void mirrorFailureIsShownAndPostStays();
  void historyTableFailureShowsStatement();
  void hintsOfBuiltObjects();
  void displayTexts();
  void newValuesRecord();
  void ordersEqualFullSort();
};

namespace {

const QString kStart = QStringLiteral("A változó neveknek betűvel kell kezdődnie.");
// This text and the next end in a carriage return because the rule appends details: here the
// offending character, another return and the whole name, below the full name that is taken.
const QString kSpecial = QStringLiteral("A változó nevek nem tartalmazhatnak speciális karaktereket.\r");
const QString kTaken =
    QStringLiteral("Már létezik ezzel a névvel változó. Nem lehet két azonos nevű ugyanabban a blokkban!\r");

} // namespace

// Each row tries to store one variable next to at most one existing one. The block "(null)" stands
// for a block never set, as opposed to an empty one.
void TestVarTable::nameRules_data() {
  QTest::addColumn<QString>("existing"); // "Block.Name" already stored, or empty
  QTest::addColumn<QString>("block");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("message"); // empty: accepted
  QTest::newRow("empty") << ""
                         << "A"
                         << ""
                         << "Meg kell adnia egy változó nevet.";
  QTest::newRow("digit first") << ""
                               << "A"
                               << "1Motor" << kStart;
  QTest::newRow("dot first") << ""
                             << "A"
                             << ".Motor" << kStart;
  // An underscore may start a name, although the refusal text speaks only of letters.
  QTest::newRow("underscore first") << ""
                                    << "A"
                                    << "_Motor"
                                    << "";
  QTest::newRow("accented first") << ""
                                  << "A"
                                  << "Áramlás"
                                  << "";
  // The message names the first thing wrong: for "Motor 1" it is the blank, then a return, then
  // the name as typed.
  QTest::newRow("blank shown") << ""
                               << "A"
                               << "Motor 1" << kSpecial + " \rMotor 1";
  QTest::newRow("minus shown") << ""
                               << "A"
                               << "Motor-1" << kSpecial + "-\rMotor-1";
  QTest::newRow("digits and underscore after") << ""
                                               << "A"
                                               << "M_0to9"
                                               << "";
  // Uniqueness holds per block, so A.Motor and B.Motor can live side by side.
  QTest::newRow("same name in another block") << "B.Motor"
                                              << "A"
                                              << "Motor"
                                              << "";
  QTest::newRow("second in the block") << "A.Motor"
                                       << "A"
                                       << "Motor" << kTaken + "A.Motor";
  // Case is ignored in the name and, in the next row, in the block as well. The message shows the
  // new spelling, not the stored one.
  QTest::newRow("case only") << "A.Motor"
                             << "A"
                             << "MOTOR" << kTaken + "A.MOTOR";
  QTest::newRow("block case only") << "A.Motor"
                                   << "a"
                                   << "Motor" << kTaken + "a.Motor";
  QTest::newRow("accented case only") << "A.Áramlás"
                                      << "A"
                                      << "ÁRAMLÁS" << kTaken + "A.ÁRAMLÁS";
  QTest::newRow("dotted capital I folds longer") << "A.\u0130v\u00f3"
                                                 << "A"
                                                 << "i\u0307v\u00f3" << kTaken + "A.i\u0307v\u00f3";
  // Only case is folded. Letters that differ by an accent make different names.
  QTest::newRow("accent differs") << "A.Áramlás"
                                  << "A"
                                  << "Aramlas"
                                  << "";
  QTest::newRow("empty block twice") << ".Motor"
                                     << ""
                                     << "motor" << kTaken + ".motor";
  // Two variables without a block count as being in the same block, although NULL does not equal
  // NULL in SQL. The message then shows an empty block before the dot.
  QTest::newRow("no block twice") << "(null).Motor"
                                  << "(null)"
                                  << "motor" << kTaken + ".motor";
}

void TestVarTable::nameRules() {
  QFETCH(QString, existing);
  QFETCH(QString, block);
  QFETCH(QString, name);
  QFETCH(QString, message);
  // "(null)": a block that was never set.
  auto blockOf = [](const QString &b) { return b == QLatin1String("(null)") ? QString() : b; };
  TVarsProject v;
  // Splits at the first dot: ".Motor" gives an empty block and the name Motor, while
  // "(null).Motor" goes through blockOf to a null block. The existing variable gets address 1, so
  // that address 2 identifies the one under test.
  if (!existing.isEmpty())
    v.AddVar(blockOf(existing.section(QLatin1Char('.'), 0, 0)), existing.section(QLatin1Char('.'), 1), 1);
  block = blockOf(block);
  // The counts are taken after the existing variable is stored, so that they measure the second
  // addition alone. For the same reason marks is reset here.
  const int vars = v.vars.Count();
  const int nowRows = v.T("ValuesNowT").RecordCount();
  const int simRows = v.T("SimulatorT").RecordCount();
  v.marks = 0;
  bool aborted = false;
  try {
    v.AddVar(block, name, 2);
  } catch (const EAbort &) {
    aborted = true;
  }
  QCOMPARE(aborted, !message.isEmpty());
  QCOMPARE(v.messages, message.isEmpty() ? QStringList() : QStringList{message});
  const int stored =
      v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT count(*) FROM ValuesSets WHERE WordNo = 2"))
          .toInt();
  if (aborted) {
    // Nothing stored, nothing followed.
    QCOMPARE(stored, 0);
    QCOMPARE(v.vars.Count(), vars);
    QCOMPARE(v.T("ValuesNowT").RecordCount(), nowRows);
    QCOMPARE(v.T("SimulatorT").RecordCount(), simRows);
    QCOMPARE(v.marks, 0);
    // The row stays in the dataset for the user to mend.
    QCOMPARE(v.T("ValuesSetsT").State(), TDataSetState::Insert);
  } else {
    QCOMPARE(stored, 1);
    QCOMPARE(v.vars.Count(), vars + 1);
    QVERIFY(v.vars.GetVarByName(block + QLatin1Char('.') + name));
  }
  // Holds for both outcomes: a refusal goes to messages and must not count as an error.
  QVERIFY2(v.errors.isEmpty(), qPrintable(v.errors.join(QLatin1Char('\n'))));
}

// The search for a taken name has to leave out the row being edited. Otherwise changing only the
// scale of A.Motor would find A.Motor itself and be refused.
void TestVarTable::editKeepingItsNameIsAccepted() {
  TVarsProject v;
  const int id = v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1);
  v.EditVar(id, {{QStringLiteral("Scale"), 2.5}});
  QVERIFY(v.messages.isEmpty());
  QCOMPARE(v.vars.GetVarByID(id)->Scale, 2.5);
  // Taking another variable's name in an edit is refused too.
  const int other = v.AddVar(QStringLiteral("A"), QStringLiteral("Szivattyu"), 2);
  QVERIFY_THROWS_EXCEPTION(EAbort,
                           v.EditVar(other, {{QStringLiteral("ValueName"), QStringLiteral("motor")}}));
  QCOMPARE(v.messages, QStringList{kTaken + QStringLiteral("A.motor")});
  // The refused post left the dataset in edit state; Cancel drops the change. The run-time list
  // must never have taken over the new name.
  v.T("ValuesSetsT").Cancel();
  QCOMPARE(v.vars.GetVarByID(other)->ValueName, QStringLiteral("Szivattyu"));
}

void TestVarTable::emptyScaleStoredAsOne() {
  TVarsProject v;
  // The null scale is passed explicitly. Read back as a number a null would give 0, so comparing
  // with 1.0 proves that a value was really written.
  const int id =
      v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1, {{QStringLiteral("Scale"), QVariant()}});
  QCOMPARE(v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT Scale FROM ValuesSets WHERE ID = ?"), {id})
               .toDouble(),
           1.0);
  // The run-time list has to carry the replaced value too, not the null that was entered.
  QCOMPARE(v.vars.GetVarByID(id)->Scale, 1.0);
}

// The values have to differ from those of a newly added variable: an edit that changes nothing
// marks nothing, and a row expecting a mark would then fail.
void TestVarTable::plcListMarks_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<bool>("marked");
  QTest::newRow("address") << "WordNo" << QVariant(9) << true;
  QTest::newRow("PLC") << "PlcID" << QVariant(2) << true;
  QTest::newRow("address space") << "FCode" << QVariant(4) << true;
  QTest::newRow("type") << "TypeI" << QVariant(4) << true;
  QTest::newRow("size") << "VSize" << QVariant(8) << true;
  // Of the fields tried here, the bit number, the name and the scale leave the PLC list as it is.
  QTest::newRow("bit") << "BitNo" << QVariant(3) << false;
  QTest::newRow("name") << "ValueName" << QVariant(QStringLiteral("Uj")) << false;
  QTest::newRow("scale") << "Scale" << QVariant(0.5) << false;
}

void TestVarTable::plcListMarks() {
  QFETCH(QString, field);
  QFETCH(QVariant, value);
  QFETCH(bool, marked);
  TVarsProject v;
  // Clears whatever building the project has marked, so that the count below belongs to this one
  // variable.
  v.marks = 0;
  const int id = v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1);
  QCOMPARE(v.marks, 1); // a new row
  v.marks = 0;
  v.EditVar(id, {{field, value}});
  // The hook is called once per post, not once per follower, so the exact count is compared.
  QCOMPARE(v.marks, marked ? 1 : 0);
  // The same edit again changes nothing and marks nothing.
  v.marks = 0;
  v.EditVar(id, {{field, value}});
  QCOMPARE(v.marks, 0);
}

void TestVarTable::deleteMarkSurvivesNameEdit() {
  // The flag the scan start clears, set by the handlers and never cleared by them.
  bool plcListBad = false;
  // Built after the flag and so destroyed before it; the hook below holds a reference to the flag.
  TVarsProject v;
  const int keep = v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1);
  const int gone = v.AddVar(QStringLiteral("A"), QStringLiteral("Regi"), 2);
  TValuesSetsHooks hooks = v.Hooks();
  hooks.MarkPlcListBad = [&plcListBad] { plcListBad = true; };
  // Attached only after both variables are in, so their inserts cannot set the local flag, and
  // finding it set further down is the work of the deletion alone.
  AttachValuesSetsHandlers(v.vars, *v.p.dm, hooks);
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ID"), gone));
  v.T("ValuesSetsT").Delete();
  QVERIFY(plcListBad);
  QVERIFY(!v.vars.GetVarByID(gone));
  // A name edit marks nothing by itself. If a handler assigned the outcome of its own check to the
  // flag instead of only ever setting it, this edit would wipe out the mark the deletion left.
  v.EditVar(keep, {{QStringLiteral("ValueName"), QStringLiteral("Motor2")}});
  QVERIFY(plcListBad);
}

void TestVarTable::savedVariables_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << "sqlite";
  QTest::newRow("pg") << "pg";
}

void TestVarTable::savedVariables() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TVarsProject v(kind);
  const int id = v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1);
  const QString table = QStringLiteral("Saved%1").arg(id);
  // Asks the database again on each call. The names are compared without regard to case because
  // PostgreSQL folds unquoted identifiers to lower case.
  auto tables = [&] {
    QStringList names;
    GetDataTableNames(v.p.dm->ConnectData, names);
    return names;
  };
  QVERIFY(!tables().contains(table, Qt::CaseInsensitive));
  TDataSet &saved = v.T("SavedFieldsT");
  QVERIFY(!saved.Locate(QStringLiteral("ID"), id));

  // SaveFlag 0 switches saving on and -1 switches it off; 0 does not mean "no" here. Switching on
  // brings the variable into SavedFieldsT and creates its history table.
  v.EditVar(id, {{QStringLiteral("SaveFlag"), 0}});
  QVERIFY(saved.Locate(QStringLiteral("ID"), id));
  QVERIFY(tables().contains(table, Qt::CaseInsensitive));
  // The history table is the one the station writes: a row goes in with its time.
  v.p.dm->ConnectData.Exec(
      QStringLiteral("INSERT INTO %1 (Idopont, AValue) VALUES (?, ?)").arg(table),
      {StorageValue(TFieldType::DateTime, QDateTime::currentDateTime(), v.p.dm->ConnectData.Dialect()), 1.5});

  // The view refuses a name by the same rules.
  saved.Edit();
  saved.FieldByName("ValueName").SetAsString(QStringLiteral("1Motor"));
  QVERIFY_THROWS_EXCEPTION(EAbort, saved.Post());
  QCOMPARE(v.messages, QStringList{kStart});
  saved.Cancel();

  // Saving switched off: the table and its rows stay.
  v.EditVar(id, {{QStringLiteral("SaveFlag"), -1}});
  QVERIFY(!saved.Locate(QStringLiteral("ID"), id));
  QVERIFY(tables().contains(table, Qt::CaseInsensitive));
  // The one row inserted above is still there, so the table was neither dropped nor emptied.
  QCOMPARE(v.p.Scalar(v.p.dm->ConnectData, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 1);
  // Deleted: the table stays too.
  QVERIFY(v.T("ValuesSetsT").Locate(QStringLiteral("ID"), id));
  v.T("ValuesSetsT").Delete();
  QVERIFY(tables().contains(table, Qt::CaseInsensitive));
  // The history outlives its variable, but the current-value and simulator rows go with it.
  QVERIFY(!v.Has("ValuesNowT", id));
  QVERIFY(!v.Has("SimulatorT", id));
  QVERIFY2(v.errors.isEmpty(), qPrintable(v.errors.join(QLatin1Char('\n'))));
}

void TestVarTable::mirrorFailureIsShownAndPostStays() {
  TVarsProject v;
  const int id = v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1);
  // A current-value table that refuses every post.
  TDataSet &now = v.T("ValuesNowT");
  // Every post to this dataset now fails before it reaches the database. The text "tele" is looked
  // for at the end of both messages, which differ between adding and updating.
  now.BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("tele")); };
  const int second = v.AddVar(QStringLiteral("A"), QStringLiteral("Szivattyu"), 2);
  QCOMPARE(v.messages, QStringList{QStringLiteral("Hiba a pillanat táblába való felvételkor. tele")});
  v.messages.clear();
  v.EditVar(id, {{QStringLiteral("WordNo"), 5}});
  QCOMPARE(v.messages, QStringList{QStringLiteral("Hiba a pillanat tábla frissítésekor. tele")});
  // The handler is removed first; the checks after it make sure that the failures left the dataset
  // neither stuck in an insert or edit nor with its controls switched off.
  now.BeforePost = {};
  QCOMPARE(now.State(), TDataSetState::Browse);
  QVERIFY(!now.ControlsDisabled());
  // The posts stand, and the steps after the failing one ran.
  QVERIFY(v.vars.GetVarByID(second));
  QVERIFY(v.Has("SimulatorT", second));
  QCOMPARE(v.vars.GetVarByID(id)->FWordNo, 5);
}

void TestVarTable::historyTableFailureShowsStatement() {
  TVarsProject v;
  const int first = v.AddVar(QStringLiteral("A"), QStringLiteral("Motor"), 1);
  // The next variable's history table name is taken by a view.
  const QString table = QStringLiteral("Saved%1").arg(first + 1);
  // Tables and views share one set of names, so CREATE TABLE with this name has to fail.
  v.p.dm->ConnectData.Exec(QStringLiteral("CREATE VIEW %1 AS SELECT 1 AS x").arg(table));
  const int id =
      v.AddVar(QStringLiteral("A"), QStringLiteral("Szivattyu"), 2, {{QStringLiteral("SaveFlag"), 0}});
  QCOMPARE(id, first + 1);
  QCOMPARE(v.errors.size(), 1);
  // The error text has three parts separated by double returns: the heading, the database's own
  // message and the statement that failed.
  const QStringList parts = v.errors[0].split(QStringLiteral("\r\r"));
  QCOMPARE(parts.size(), 3);
  QCOMPARE(parts[0], QStringLiteral("A mentés táblát nem lehet létrehozni!"));
  QVERIFY2(parts[1].contains(QStringLiteral("already exists")), qPrintable(parts[1]));
  QVERIFY2(parts[2].startsWith(QStringLiteral("CREATE TABLE ")) && parts[2].contains(table),
           qPrintable(parts[2]));
  // The steps after it ran.
  QVERIFY(v.Has("SimulatorT", id));
}

void TestVarTable::hintsOfBuiltObjects() {
  TVarsProject v;
  const int level = v.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 7);
  // A value display built for the variable, and one showing it through its caption expression.
  v.built[100] = {level, QStringLiteral("X:10 Y:20") + v.vars.GetVarByID(level)->Info()};
  v.built[101] = {-1, QStringLiteral("X:1 Y:1")};
  const int value = v.p.InsertControl({{QStringLiteral("MapID"), 1},
                                       {QStringLiteral("ControlType"), QStringLiteral("4")},
                                       {QStringLiteral("CaptionValue"), QStringLiteral("Tank.Level")}});
  const int info = v.p.InsertControl({{QStringLiteral("MapID"), 1},
                                      {QStringLiteral("ControlType"), QStringLiteral("3")},
                                      {QStringLiteral("ClickOperation"), 1},
                                      {QStringLiteral("CaptionValue"), QStringLiteral("Tank.Level")}});
  // These two carry no variable ID. They can be reached only through the caption expression stored
  // with their control.
  v.built[value] = {-1, QString()};
  v.built[info] = {-1, QString()};
  v.repaints = 0;

  v.EditVar(level, {{QStringLiteral("ValueName"), QStringLiteral("Szint")},
                    {QStringLiteral("WordNo"), 8},
                    {QStringLiteral("Scale"), 0.1}});
  // Fetched after the edit, so Info() gives the new text. Only the part behind the position may be
  // replaced in entry 100.
  const TVar *szint = v.vars.GetVarByID(level);
  QCOMPARE(v.built[100].info, QStringLiteral("X:10 Y:20") + szint->Info());
  QVERIFY(v.built[100].info.contains(QStringLiteral("%MW8")));
  QCOMPARE(v.built[101].info, QStringLiteral("X:1 Y:1"));
  // The hint has the new name and the new address although the control was stored with Tank.Level,
  // so the renaming has to be followed through the caption expression.
  QCOMPARE(v.built[value].info, QStringLiteral("Tank.Szint\r\n%MW8"));
  QCOMPARE(v.built[info].info, QStringLiteral("Info"));
  // Three fields changed and several hints followed, yet one repaint is enough for the whole post.
  QCOMPARE(v.repaints, 1);
}

void TestVarTable::displayTexts() {
  TVarsProject v;
  v.AddVar(QStringLiteral("A"), QStringLiteral("Szo"), 1);
  v.AddVar(QStringLiteral("A"), QStringLiteral("Bit"), 2,
           {{QStringLiteral("TypeI"), 1}, {QStringLiteral("BitNo"), 4}, {QStringLiteral("VarType"), 3}});
  v.AddVar(QString(), QStringLiteral("Hosszu"), 3,
           {{QStringLiteral("LongName"), QStringLiteral("Tartály szint")}});
  v.AddVar(QString(), QStringLiteral("Rovid"), 4);
  TDataSetModel model(&v.T("ValuesSetsT"));
  model.SetColumns({QStringLiteral("ValueName"), QStringLiteral("BitNo"), QStringLiteral("LongName"),
                    QStringLiteral("VarType")});
  QStringList shown, edited;
  // A new project brings a variable of its own; the name filter in the loop keeps it out of the
  // comparison.
  const QStringList own{QStringLiteral("Szo"), QStringLiteral("Bit"), QStringLiteral("Hosszu"),
                        QStringLiteral("Rovid")};
  // Walks columns 1 to 3 of each row, so the lists below read in groups of three: bit number, long
  // name, variable type.
  for (int r = 0; r < model.rowCount(); ++r)
    for (int c = 1; c < 4 && own.contains(model.data(model.index(r, 0)).toString()); ++c) {
      shown << model.data(model.index(r, c), Qt::DisplayRole).toString();
      edited << model.data(model.index(r, c), Qt::EditRole).toString();
    }
  // A word shows "-" for its bit number, and a missing long name is replaced by block and name, as
  // in A.Szo. Without a block the name stands alone, with no dot in front: Rovid.
  QCOMPARE(shown, (QStringList{"-", "A.Szo", "-1", "4", "A.Bit", "3", "-", "Tartály szint", "-1", "-",
                               "Rovid", "-1"}));
  // The edit role gives the stored values, so a cell editor starts from an empty long name and not
  // from the text displayed in its place.
  QCOMPARE(edited, (QStringList{"-1", "", "-1", "4", "", "3", "-1", "Tartály szint", "-1", "-1", "", "-1"}));
}

void TestVarTable::newValuesRecord() {
  TVarsProject v;
  TDataSet &nv = v.T("NewValuesT");
  nv.Append();
  // A fresh record asks for a single variable, so OK without touching the field does not multiply.
  QCOMPARE(nv.FieldByName("Multi").AsInteger(), 1);
  const QVariantMap columns{{QStringLiteral("Block"), QStringLiteral("Tank")},
                            {QStringLiteral("ValueName"), QStringLiteral("Level")},
                            {QStringLiteral("FCode"), 3},
                            {QStringLiteral("WordNo"), 1},
                            {QStringLiteral("Scale"), 1},
                            {QStringLiteral("SaveFlag"), -1}};
  for (auto c = columns.begin(); c != columns.end(); ++c)
    nv.FieldByName(c.key()).SetValue(c.value());
  nv.Post();
  TDataSetModel model(&nv);
  model.SetColumns({QStringLiteral("LongName")});
  // The record was appended last, so the last row is the one to look at. Its long name was never
  // set, and the same replacement applies as in the variable table.
  QCOMPARE(model.data(model.index(model.rowCount() - 1, 0), Qt::DisplayRole).toString(),
           QStringLiteral("Tank.Level"));
}

// The run-time list puts a changed variable in its place without sorting everything. This case
// compares that result with a full sort, after the inserts and after each of forty random edits.
void TestVarTable::ordersEqualFullSort() {
  TVarsProject v;
  // Names that tie in one order or another: the same name in several blocks, names that differ
  // in case only in different blocks, equal addresses.
  const QStringList blocks{QString(), QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("B2")};
  const QStringList names{QStringLiteral("Level"), QStringLiteral("level2"), QStringLiteral("Ab"),
                          QStringLiteral("_x"),    QStringLiteral("Zeta"),   QStringLiteral("Áramlás")};
  // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
  QRandomGenerator rng(74);
  QList<int> ids;
  for (const QString &b : blocks)
    for (const QString &n : names)
      ids << v.AddVar(b, n, int(rng.bounded(5)), {{QStringLiteral("PlcID"), int(rng.bounded(1, 3))}});
  // Writes the three orders as IDs in one text with bars between them, so that one comparison
  // covers them all.
  auto orders = [&] {
    QStringList out;
    for (int i = 0; i < v.vars.Count(); ++i)
      out << QString::number(v.vars.Items(i)->ID);
    out << QStringLiteral("|");
    for (const TVar *x : v.vars.VarsByID())
      out << QString::number(x->ID);
    out << QStringLiteral("|");
    for (const TVar *x : v.vars.VarsByName())
      out << QString::number(x->ID);
    return out.join(QLatin1Char(' '));
  };
  // Takes the orders as they were placed, sorts, and expects no difference. Variables that tie on
  // every key could change places in the sort, so the orders have to be unambiguous. Each call
  // leaves the list freshly sorted, and the next round tests one edit from there.
  auto check = [&](const char *what) {
    const QString placed = orders();
    v.vars.Sort();
    QVERIFY2(orders() == placed, what);
    // Lookups by name alone still find every variable.
    for (int i = 0; i < v.vars.Count(); ++i)
      QVERIFY2(v.vars.GetVarByName(v.vars.Items(i)->VarName()) == v.vars.Items(i),
               qPrintable(v.vars.Items(i)->VarName()));
  };
  check("after the inserts");
  for (int round = 0; round < 40; ++round) {
    const int id = ids[int(rng.bounded(ids.size()))];
    const TVar *x = v.vars.GetVarByID(id);
    QVariantMap edit{{QStringLiteral("WordNo"), int(rng.bounded(5))},
                     {QStringLiteral("PlcID"), int(rng.bounded(1, 3))}};
    // Rounds 0, 3, 6 and so on rename. The round number in the suffix keeps new names apart: Level
    // becomes Level_0 and, if drawn again in round 6, Level_0_6.
    if (round % 3 == 0)
      edit.insert(QStringLiteral("ValueName"), x->ValueName + QStringLiteral("_%1").arg(round));
    // Every fifth round draws a block, possibly the present one. Moving Level from A to b is
    // refused while b still has its own Level.
    if (round % 5 == 0)
      edit.insert(QStringLiteral("Block"), blocks[int(rng.bounded(blocks.size()))]);
    try {
      v.EditVar(id, edit);
    } catch (const EAbort &) {
      // The name is taken in the block it was to move to.
      v.T("ValuesSetsT").Cancel();
    }
    // Runs after a refused edit too: an edit that was turned down must leave all three orders as
    // they were.
    check("after a move");
  }
}

// Datasets and item models need no windows, so a core application without a GUI is enough here.
QTEST_GUILESS_MAIN(TestVarTable)
#include "tst_vartable.moc"
