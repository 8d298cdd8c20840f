// Whole blocks of variables on a real project: moved with their addresses and references, copied
// under a free block name at the first free addresses, deleted by their exact block name, the rows
// the rules refuse left out, and the variable grid freed again after a failure.
#include "Schema.h"
#include "TestDb.h"
#include "VarBlocks.h"
#include "VarsProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// Takes a block through the same steps as the dialog does: the move table is filled from the
// current variable, edited field by field with the offset rules applied, then handed to the move
// or copy. Results are read back from ValuesSets by SQL, and beside them the run-time variables,
// messages and grid state are checked. Deleting needs just the block name. The offset rules are
// also tried alone, on a table without a project.
class TestVarBlocks : public QObject {
  Q_OBJECT

 private slots:
  void moveTank();
  void moveRewritesScaleAndType();
  void offsetRules_data();
  void offsetRules();
  void duplicateTank2_data();
  void duplicateTank2();
  void refusedCopiesLeftOut();
  void deleteExactBlockOnly();
  void failureFreesTheGrid();
};

namespace {

// A project emptied of variables, with the move table that carries the settings of a move or copy
// from the fill to the command.
struct TBlocksProject : TVarsProject {
  TMemTable moveData{MoveDataTDef()};

  explicit TBlocksProject(const QString &kind = QStringLiteral("sqlite")) : TVarsProject(kind) {
    // The project's own first variable would share the addresses of the cases.
    TDataSet &vs = T("ValuesSetsT");
    while (!vs.IsEmpty()) {
      // Going to the first row each time keeps the loop independent of where Delete leaves the
      // cursor.
      vs.First();
      vs.Delete();
    }
  }
  // 'count' Words "Name0", "Name1"... of 'block' from %MW 'first'; their IDs.
  QList<int> AddWords(const QString &block, int first, int count, const QString &name = QStringLiteral("L")) {
    // For example "Tank", 100 and 10 give L0 at 100 up to L9 at 109; the IDs come back in address
    // order, so ids[i] belongs to first + i.
    QList<int> ids;
    for (int i = 0; i < count; ++i)
      ids << AddVar(block, name + QString::number(i), first + i);
    return ids;
  }
  QVariant Column(int id, const char *column) {
    // A column name cannot be a bound parameter, so it is put into the text; the ID is bound.
    return p.Scalar(p.dm->Connection, QStringLiteral("SELECT %1 FROM ValuesSets WHERE ID = ?").arg(column),
                    {id});
  }
  int Count(const QString &where, const QVariantList &params = {}) {
    return p
        .Scalar(p.dm->Connection, QStringLiteral("SELECT count(*) FROM ValuesSets WHERE ") + where, params)
        .toInt();
  }
  // Imitates one edit in the dialog. The rule runs after the new value is set, because it
  // calculates from it, and before Post, because it may write other fields of the same row.
  void SetField(const char *field, const QVariant &value) {
    moveData.Edit();
    moveData.FieldByName(field).SetValue(value);
    MoveDataFieldChanged(moveData, QString::fromLatin1(field));
    moveData.Post();
  }
  int Field(const char *field) { return moveData.FieldByName(field).AsInteger(); }
  // ValuesSetsT on the variable 'id'.
  TDataSet &At(int id) {
    TDataSet &vs = T("ValuesSetsT");
    // The result of Locate is not checked, so the ID must be that of an existing variable.
    vs.Locate(QStringLiteral("ID"), id);
    return vs;
  }
};

} // namespace

void TestVarBlocks::moveTank() {
  TBlocksProject v;
  const QList<int> tank = v.AddWords(QStringLiteral("Tank"), 100, 10);
  // A second address kind in the same block, to show that the %MW offset reaches it: 300 + 100 =
  // 400.
  const int md = v.AddVar(QStringLiteral("Tank"), QStringLiteral("Total"), 300,
                          {{QStringLiteral("FCode"), 7}, {QStringLiteral("TypeI"), 4}});
  // Shares word 105 with L5 and writes the block in lower case; it must move along while its bit
  // number and write address stay.
  const int bit =
      v.AddVar(QStringLiteral("tank"), QStringLiteral("Run"), 105,
               {{QStringLiteral("TypeI"), 1}, {QStringLiteral("BitNo"), 3}, {QStringLiteral("WrAddr"), 7}});
  const int other = v.AddVar(QStringLiteral("Other"), QStringLiteral("L0"), 100);
  // One expression names both blocks, so a rewrite that touched more than the moved block would
  // show in Other.L0.
  const int control =
      v.p.InsertControl({{QStringLiteral("MapID"), 1},
                         {QStringLiteral("Visible"), QStringLiteral("Tank.L1>5 and Other.L0<9")}});

  // The current variable is L3 at 103, yet the expected start is 100, the lowest %MW address of
  // the block.
  FillMoveData(*v.p.dm, v.moveData, v.At(tank[3]));
  QCOMPARE(v.moveData.FieldByName("Block").AsString(), QStringLiteral("Tank"));
  QCOMPARE(v.Field("StartWordNo3"), 100);
  QCOMPARE(v.Field("WordNo3"), 100);
  QCOMPARE(v.Field("Offset3"), 0);
  // -1 marks an address kind that the block has no variable of, here %I.
  QCOMPARE(v.Field("StartWordNo2"), -1);
  QVERIFY(!v.moveData.FieldByName("ScaleRewrite").AsBoolean());
  v.SetField("WordNo3", 200);
  QCOMPARE(v.Field("Offset3"), 100);
  v.SetField("Block", QStringLiteral("Tartaly"));
  // Cleared after the setup, so the marks counted below come from the move alone.
  v.marks = 0;
  // The old name is passed separately because the move table already holds the new one.
  MoveBlock(*v.p.dm, QStringLiteral("Tank"), v.moveData);

  for (int i = 0; i < tank.size(); ++i) {
    // L3, for example, goes from 103 to 203: the offset is added to every address, so the gaps
    // within the block are kept.
    QCOMPARE(v.Column(tank[i], "WordNo").toInt(), 200 + i);
    QCOMPARE(v.Column(tank[i], "Block").toString(), QStringLiteral("Tartaly"));
  }
  // %MD moves with %MW; a block written in another case is the same block; bit and write address stay.
  QCOMPARE(v.Column(md, "WordNo").toInt(), 400);
  QCOMPARE(v.Column(bit, "WordNo").toInt(), 205);
  QCOMPARE(v.Column(bit, "BitNo").toInt(), 3);
  QCOMPARE(v.Column(bit, "WrAddr").toInt(), 7);
  QCOMPARE(v.Column(other, "WordNo").toInt(), 100);
  QCOMPARE(
      v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT Visible FROM Controls WHERE ID = ?"), {control})
          .toString(),
      QStringLiteral("Tartaly.L1>5 and Other.L0<9"));
  // The run-time variables and the read list follow.
  QVERIFY(v.vars.GetVarByName(QStringLiteral("Tartaly.L9")));
  QVERIFY(!v.vars.GetVarByName(QStringLiteral("Tank.L9")));
  QVERIFY(v.marks > 0);
  QVERIFY(v.messages.isEmpty());
  // The grid must be released after a successful move too, not just after a failure.
  QVERIFY(!v.T("ValuesSetsT").ControlsDisabled());
}

void TestVarBlocks::moveRewritesScaleAndType() {
  TBlocksProject v;
  const int a = v.AddVar(QStringLiteral("Tank"), QStringLiteral("A"), 10, {{QStringLiteral("Scale"), 0.1}});
  const int b = v.AddVar(QStringLiteral("Tank"), QStringLiteral("B"), 11, {{QStringLiteral("Scale"), 10}});
  FillMoveData(*v.p.dm, v.moveData, v.At(a));
  QCOMPARE(v.moveData.FieldByName("Scale").AsFloat(), 0.1);
  v.SetField("PlcID", 2);
  v.SetField("TypeI", 3);
  // The type is written to the variables because this switch is on. The scale below is set without
  // its switch, so 0.1 and 10 must survive the 100.
  v.SetField("TypeRewrite", true);
  v.SetField("Scale", 100);
  MoveBlock(*v.p.dm, QStringLiteral("Tank"), v.moveData);
  for (int id : {a, b}) {
    QCOMPARE(v.Column(id, "PlcID").toInt(), 2);
    QCOMPARE(v.Column(id, "TypeI").toInt(), 3);
  }
  // The scale was not to be rewritten.
  QCOMPARE(v.Column(a, "Scale").toDouble(), 0.1);
  QCOMPARE(v.Column(b, "Scale").toDouble(), 10.0);
  // No start was edited, so the offset is 0 and the address stays.
  QCOMPARE(v.Column(a, "WordNo").toInt(), 10);
}

void TestVarBlocks::offsetRules_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("value");
  QTest::addColumn<QList<int>>("offsets"); // Offset1 to Offset4 after the edit
  // The starts are 10, -1, 100 and 50; every new start one more than its start.
  QTest::newRow("new start of %M") << "WordNo1" << 15 << QList<int>{5, 1, 1, 1};
  // A missing start counts as -1 in the subtraction: 7 - (-1) = 8.
  QTest::newRow("new start of %I without one") << "WordNo2" << 7 << QList<int>{1, 8, 1, 1};
  // A block may move down: 90 - 100 = -10.
  QTest::newRow("new start of %MW") << "WordNo3" << 90 << QList<int>{1, 1, -10, 1};
  // The typed 40 is replaced by new start less start, 11 - 10 = 1.
  QTest::newRow("offset of %M follows its start") << "Offset1" << 40 << QList<int>{1, 1, 1, 1};
  QTest::newRow("offset of %IW follows its start") << "Offset4" << 40 << QList<int>{1, 1, 1, 1};
  // %MW is the exception whose offset may differ from the distance between the two starts, so 40
  // is kept.
  QTest::newRow("offset of %MW set apart") << "Offset3" << 40 << QList<int>{1, 1, 40, 1};
}

void TestVarBlocks::offsetRules() {
  QFETCH(QString, field);
  QFETCH(int, value);
  QFETCH(QList<int>, offsets);
  TMemTable moveData{MoveDataTDef()};
  moveData.Open();
  moveData.Append();
  const int starts[] = {10, -1, 100, 50};
  for (int k = 1; k <= 4; ++k) {
    moveData.FieldByName(QStringLiteral("StartWordNo%1").arg(k)).SetAsInteger(starts[k - 1]);
    // With an offset of 1 for every kind the row already agrees with the rules, so any other
    // number afterwards comes from the one edit.
    moveData.FieldByName(QStringLiteral("WordNo%1").arg(k)).SetAsInteger(starts[k - 1] + 1);
    moveData.FieldByName(QStringLiteral("Offset%1").arg(k)).SetAsInteger(1);
  }
  // Set without SetField, so the rule is called exactly once, for the field under test.
  moveData.FieldByName(field).SetAsInteger(value);
  MoveDataFieldChanged(moveData, field);
  QList<int> got;
  for (int k = 1; k <= 4; ++k)
    got << moveData.FieldByName(QStringLiteral("Offset%1").arg(k)).AsInteger();
  QCOMPARE(got, offsets);
}

void TestVarBlocks::duplicateTank2_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << "sqlite";
  QTest::newRow("pg") << "pg";
}

void TestVarBlocks::duplicateTank2() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TBlocksProject v(kind);
  const QList<int> tank2 = v.AddWords(QStringLiteral("Tank2"), 100, 5);
  // Makes Tank3 a taken name, so the copy of Tank2 has to go on to Tank4.
  v.AddVar(QStringLiteral("Tank3"), QStringLiteral("X"), 20);
  // Belongs to another block but holds the highest %MW address. Its type fills two words, 500 and
  // 501, so the first free address is 502.
  v.AddVar(QStringLiteral("Other"), QStringLiteral("Top"), 500, {{QStringLiteral("TypeI"), 4}});
  // A variable of another address kind that is saved, so the copy must get both its own start and
  // its own history table.
  const int saved = v.AddVar(QStringLiteral("Tank2"), QStringLiteral("Flow"), 7,
                             {{QStringLiteral("FCode"), 1},
                              {QStringLiteral("SaveFlag"), 0},
                              {QStringLiteral("LongName"), QStringLiteral("Átfolyás")}});

  FillCopyData(*v.p.dm, v.moveData, v.At(tank2[2]));
  QCOMPARE(v.moveData.FieldByName("Block").AsString(), QStringLiteral("Tank4"));
  QCOMPARE(v.Field("StartWordNo3"), 100);
  QCOMPARE(v.Field("WordNo3"), 502);
  // 502 - 100 = 402; for %M the next free address after 7 is 8, so its offset is 1.
  QCOMPARE(v.Field("Offset3"), 402);
  QCOMPARE(v.Field("StartWordNo1"), 7);
  QCOMPARE(v.Field("WordNo1"), 8);
  QCOMPARE(v.Field("Offset1"), 1);
  // No %I variable in the block: -1, whatever its offset.
  QCOMPARE(v.Field("StartWordNo2"), -1);
  QCOMPARE(v.Field("WordNo2"), 1);

  CopyBlock(*v.p.dm, QStringLiteral("Tank2"), v.moveData);
  // Five words and Flow: the source block keeps its six variables.
  QCOMPARE(v.Count(QStringLiteral("Block = 'Tank2'")), 6);
  QCOMPARE(v.Count(QStringLiteral("Block = 'Tank4'")), 6);
  // The order within the block is kept, from L0 at 502 to L4 at 506.
  for (int i = 0; i < 5; ++i)
    QCOMPARE(v.Count(QStringLiteral("Block = 'Tank4' AND ValueName = ? AND WordNo = ? AND FCode = 3"),
                     {QStringLiteral("L%1").arg(i), 502 + i}),
             1);
  const QVariant copy =
      v.p.Scalar(v.p.dm->Connection,
                 QStringLiteral("SELECT ID FROM ValuesSets WHERE Block = 'Tank4' AND ValueName = 'Flow'"));
  QVERIFY(copy.toInt() != saved);
  QCOMPARE(v.Column(copy.toInt(), "WordNo").toInt(), 8);
  QCOMPARE(v.Column(copy.toInt(), "LongName").toString(), QStringLiteral("Átfolyás"));
  QVERIFY(v.vars.GetVarByID(copy.toInt()));
  // The saved copy has a history table of its own in the data store.
  QStringList tables;
  GetDataTableNames(v.p.dm->ConnectData, tables);
  // The table name carries the ID of the copy, not of the source. Case is ignored because
  // PostgreSQL folds unquoted names to lower case.
  QVERIFY(tables.contains(QStringLiteral("Saved%1").arg(copy.toInt()), Qt::CaseInsensitive));
  QVERIFY2(v.errors.isEmpty(), qPrintable(v.errors.join(QLatin1Char('\n'))));
}

void TestVarBlocks::refusedCopiesLeftOut() {
  TBlocksProject v;
  const QList<int> pump = v.AddWords(QStringLiteral("Pump"), 10, 3);
  v.AddVar(QStringLiteral("Target"), QStringLiteral("L1"), 50);
  FillCopyData(*v.p.dm, v.moveData, v.At(pump[0]));
  // Differs from the existing block in case alone, which must still count as the same block when
  // names are checked.
  v.SetField("Block", QStringLiteral("TARGET"));
  CopyBlock(*v.p.dm, QStringLiteral("Pump"), v.moveData);
  // L1 is taken in that block: refused, shown, and the other two copied.
  QCOMPARE(v.messages.size(), 1);
  QVERIFY(v.messages[0].endsWith(QStringLiteral("TARGET.L1")));
  // The comparison in SQL is exact, so the old "Target" row is not counted and the 2 are the
  // copies L0 and L2.
  QCOMPARE(v.Count(QStringLiteral("Block = 'TARGET'")), 2);
  // A refused row must not leave the data set in the middle of an insert.
  QCOMPARE(v.T("ValuesSetsT").State(), TDataSetState::Browse);
}

void TestVarBlocks::deleteExactBlockOnly() {
  TBlocksProject v;
  const int before = v.AddVar(QStringLiteral("Pump"), QStringLiteral("A"), 1);
  const QList<int> tank = v.AddWords(QStringLiteral("Tank"), 10, 2);
  // Same letters in another case: unlike a move, a delete must leave this one alone.
  const int upper = v.AddVar(QStringLiteral("TANK"), QStringLiteral("X"), 20);
  // Separated from the first two by the "TANK" row, so the delete has to go on past a row that
  // does not match.
  const int last = v.AddVar(QStringLiteral("Tank"), QStringLiteral("Z"), 30);
  const int after = v.AddVar(QStringLiteral("Tank2"), QStringLiteral("A"), 40);
  // The result tells whether anything was deleted; an unknown block gives false and is no error.
  QVERIFY(!DeleteBlock(*v.p.dm, QStringLiteral("Pool")));
  QVERIFY(DeleteBlock(*v.p.dm, QStringLiteral("Tank")));
  QCOMPARE(v.Count(QStringLiteral("Block = 'Tank'")), 0);
  for (int id : {before, upper, after})
    QVERIFY(v.Column(id, "ID").isValid());
  for (int id : tank + QList<int>{last}) {
    QVERIFY(!v.vars.GetVarByID(id));
    QVERIFY(!v.Has("ValuesNowT", id));
  }
  // On the row after the last one deleted.
  QCOMPARE(v.T("ValuesSetsT").FieldByName("ID").AsInteger(), after);
}

void TestVarBlocks::failureFreesTheGrid() {
  TBlocksProject v;
  const QList<int> tank = v.AddWords(QStringLiteral("Tank"), 100, 4);
  // The trigger makes the database refuse the update of the third of four rows, so the move fails
  // halfway. The ID is written into the text because a trigger cannot take bound parameters.
  v.p.dm->Connection.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ValuesSets WHEN OLD.ID = %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'locked row'); END")
                              .arg(tank[2]));
  FillMoveData(*v.p.dm, v.moveData, v.At(tank[0]));
  v.SetField("WordNo3", 200);
  TDataSet &vs = v.T("ValuesSetsT");
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, MoveBlock(*v.p.dm, QStringLiteral("Tank"), v.moveData));
  QVERIFY(!vs.ControlsDisabled());
  QCOMPARE(vs.State(), TDataSetState::Browse);
  // The rows before it moved, the failing one and those after it did not.
  QCOMPARE(v.Column(tank[1], "WordNo").toInt(), 201);
  // Rows already moved are not taken back, as L1 at 201 shows: a failed move leaves the block
  // split between old and new addresses.
  QCOMPARE(v.Column(tank[2], "WordNo").toInt(), 102);
  QCOMPARE(v.Column(tank[3], "WordNo").toInt(), 103);
}

QTEST_GUILESS_MAIN(TestVarBlocks)
#include "tst_varblocks.moc"
