// The undo database of a started project: trimming the designer snapshots, and the undo and redo
// of the variable and PLC tables over snapshots written here as the variable editor writes them.
#include <QtTest>

#include "CoreContext.h"
#include "DmData.h"
#include "Messages.h"
#include "RunState.h"
#include "Schema.h"
#include "StartedProject.h"
#include "Undo.h"

using namespace tarvindo;

namespace {

// Counts the WM_EnterDesign messages posted to it.
class TMessageCounter : public QObject {
 public:
  int enterDesign = 0;

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++enterDesign;
  }
};

struct TProject : test::TStartedProject {
  std::unique_ptr<TDmData> data;
  TRunState run;
  TMessageCounter target;
  std::unique_ptr<TCoreContext> context;
  std::unique_ptr<TVarUndo> undo;
  int restored = 0;

  TProject() {
    data = std::make_unique<TDmData>(*dm);
    context = std::make_unique<TCoreContext>(TCoreContext{run, ErrorChannel(), &target, data.get()});
    OpenUndos(*dm, run);
    undo = std::make_unique<TVarUndo>(
        *context, TVarUndo::THooks{[this](const QString &op) { MakeUndoValues(*dm, run, op); },
                                   [this] { ++restored; }});
  }
  TConnection &Project() { return dm->Connection; }

  // A variable snapshot written by hand, as an earlier version of the program left it: a new
  // level, its row, and the rows of ValuesSets and Plc in "UndoValues" and "UndoPlc" + level.
  void Snapshot(const QString &operation, bool withPlc = true) {
    const int level = ++run.UndoValuesLevel;
    TDataSet &levels = dm->DataSet(QStringLiteral("UndoValuesLevelT"));
    levels.Append();
    levels.FieldByName("UndoLevel").SetAsInteger(level);
    levels.FieldByName("TableName").SetAsString(QStringLiteral("UndoValues%1").arg(level));
    levels.FieldByName("Operation").SetAsString(operation);
    levels.Post();
    Copy(QStringLiteral("UndoValuesSetsT"), QStringLiteral("UndoValues%1").arg(level),
         QStringLiteral("ValuesSets"));
    if (withPlc)
      Copy(QStringLiteral("UndoPlcT"), QStringLiteral("UndoPLC%1").arg(level), QStringLiteral("Plc"));
  }
  void Copy(const QString &component, const QString &snapshot, const QString &table) {
    const TTableDef def = dm->TableDefAs(component, snapshot);
    dm->UndoConnection.Exec(CreateTableSql(def, TSqlDialect::SQLite));
    QStringList columns;
    for (const TFieldDef &f : def.fields)
      if (f.kind == TFieldKind::Data)
        columns.append(f.name);
    Project().Exec(
        QStringLiteral("ATTACH DATABASE ? AS u"),
        {TConnection::Param(dm->UndoConnection.ConnectionString(), QStringLiteral("Data Source"))});
    Project().Exec(QStringLiteral("INSERT INTO u.%1 (%2) SELECT %2 FROM %3")
                       .arg(snapshot, columns.join(QLatin1Char(',')), table));
    Project().Exec(QStringLiteral("DETACH DATABASE u"));
  }
  // "id:name" of every row of a snapshot table, in id order.
  QStringList SnapshotRows(const QString &table, const QString &nameColumn) {
    return Texts(dm->UndoConnection,
                 QStringLiteral("SELECT ID || ':' || %1 FROM %2 ORDER BY ID").arg(nameColumn, table));
  }
  // "level:table:operation" of every row of the level table.
  QStringList Levels() {
    return Texts(dm->UndoConnection,
                 QStringLiteral("SELECT UndoLevel || ':' || TableName || ':' || Operation "
                                "FROM UndoValuesLevel ORDER BY ID"));
  }
  // "id:name" of every variable, in id order.
  QStringList Variables() {
    return Texts(Project(), QStringLiteral("SELECT ID || ':' || ValueName FROM ValuesSets ORDER BY ID"));
  }
  QStringList Plcs() {
    return Texts(Project(), QStringLiteral("SELECT ID || ':' || Name FROM Plc ORDER BY ID"));
  }
  void Sql(const QString &sql) { Project().Exec(sql); }
};

} // namespace

class TestUndo : public QObject {
  Q_OBJECT

 private slots:
  void clearOldUndo_data();
  void clearOldUndo();
  void undoAndRedoKeepIds();
  void levelWithoutPlcSnapshot();
  void olderSnapshotWithFewerColumns();
  void failedRestoreLeavesTables();
  void failedUndoOrRedoKeepsItsLevel();
  void snapshotKeepsIdsAndReplacesAnOldLevel();
  void failedSnapshotKeepsLevelAndPresentState();
};

void TestUndo::clearOldUndo_data() {
  QTest::addColumn<QList<int>>("numbers");
  QTest::addColumn<int>("firstKept");
  QList<int> to230, to200, gaps;
  for (int i = 1; i <= 230; ++i)
    to230.append(i);
  for (int i = 1; i <= 200; ++i)
    to200.append(i);
  for (int i = 1; i <= 210; ++i)
    gaps.append(i * 2);
  QTest::newRow("230 tables") << to230 << 31;
  QTest::newRow("200 tables") << to200 << 1;
  QTest::newRow("every second number") << gaps << 22;
}

void TestUndo::clearOldUndo() {
  QFETCH(QList<int>, numbers);
  QFETCH(int, firstKept);
  TProject p;
  TConnection &u = p.dm->UndoConnection;
  u.BeginTrans();
  for (int n : numbers)
    u.Exec(QStringLiteral("CREATE TABLE Undo%1 (ID INTEGER)").arg(n));
  u.CommitTrans();
  ClearOldUndo(*p.dm);
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
  QStringList names;
  GetDataTableNames(u, names);
  QList<int> left;
  for (const QString &n : names)
    if (n.startsWith(QStringLiteral("Undo")) && n.mid(4).toInt() > 0)
      left.append(n.mid(4).toInt());
  std::sort(left.begin(), left.end());
  QCOMPARE(left.size(), std::min<int>(numbers.size(), MaxDesignerUndoTables));
  QCOMPARE(left.first(), firstKept);
  // The level tables are no snapshots.
  QVERIFY(names.contains(QStringLiteral("UndoLevel"), Qt::CaseInsensitive));
  QVERIFY(names.contains(QStringLiteral("UndoValuesLevel"), Qt::CaseInsensitive));
}

void TestUndo::undoAndRedoKeepIds() {
  TProject p;
  // Undo at level 0 does nothing but say the project is being changed.
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 0);
  QCOMPARE(p.restored, 0);

  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Kazan'), (1, 'Szivattyu')"));
  p.Sql(QStringLiteral("INSERT INTO Plc (Name) VALUES ('Tartalek')"));
  const QStringList variables = p.Variables();
  const QStringList plcs = p.Plcs();
  p.Snapshot(QStringLiteral("Törlés"));
  p.Sql(QStringLiteral("DELETE FROM ValuesSets WHERE ValueName = 'Szivattyu'"));
  p.Sql(QStringLiteral("DELETE FROM Plc WHERE Name = 'Tartalek'"));
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Uj')"));
  const QStringList changed = p.Variables();
  const QStringList changedPlcs = p.Plcs();

  // Right after a snapshot the present state is kept as a level first.
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Variables(), variables);
  QCOMPARE(p.Plcs(), plcs);
  QCOMPARE(p.restored, 1);
  TDataSet &valuesSets = p.dm->DataSet(QStringLiteral("ValuesSetsT"));
  QVERIFY(valuesSets.Active());
  QVERIFY(valuesSets.Locate(QStringLiteral("ValueName"), QStringLiteral("Szivattyu")));

  p.undo->PlcRedoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 2);
  QCOMPARE(p.Variables(), changed);
  QCOMPARE(p.Plcs(), changedPlcs);
  // After the last level, redo does nothing.
  p.undo->PlcRedoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 2);
  QCOMPARE(p.restored, 2);

  // Back at the last level nothing has been undone: the present state is kept once more, then
  // the levels go down one by one to the first.
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 2);
  QCOMPARE(p.Variables(), changed);
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Variables(), variables);
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 0);
  QCOMPARE(p.restored, 4); // level 0 has no snapshot
  QCOMPARE(p.Variables(), variables);

  // The levels survive a restart through the level table.
  TRunState again;
  OpenUndos(*p.dm, again);
  QCOMPARE(again.UndoValuesLevel, 3);
  QCoreApplication::sendPostedEvents(&p.target);
  QCOMPARE(p.target.enterDesign, 7);
}

void TestUndo::levelWithoutPlcSnapshot() {
  TProject p;
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Kazan')"));
  const QStringList variables = p.Variables();
  p.Snapshot(QStringLiteral("Új változó"), false);
  p.Sql(QStringLiteral("DELETE FROM ValuesSets"));
  p.Sql(QStringLiteral("INSERT INTO Plc (Name) VALUES ('Marad')"));
  const QStringList plcs = p.Plcs();
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.Variables(), variables);
  QCOMPARE(p.Plcs(), plcs);
}

void TestUndo::olderSnapshotWithFewerColumns() {
  TProject p;
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName, Rights) VALUES (1, 'Kazan', 50)"));
  const QStringList variables = p.Variables();
  // A snapshot of a version before the column Rights.
  p.run.UndoValuesLevel = 1;
  p.dm->UndoConnection.Exec(
      QStringLiteral("CREATE TABLE UndoValues1 (ID INTEGER, PlcID INTEGER, ValueName VARCHAR(50))"));
  p.Project().Exec(
      QStringLiteral("ATTACH DATABASE ? AS u"),
      {TConnection::Param(p.dm->UndoConnection.ConnectionString(), QStringLiteral("Data Source"))});
  p.Sql(QStringLiteral("INSERT INTO u.UndoValues1 SELECT ID, PlcID, ValueName FROM ValuesSets"));
  p.Sql(QStringLiteral("DETACH DATABASE u"));
  p.Sql(QStringLiteral("DELETE FROM ValuesSets"));
  QVERIFY(RestoreUndoValues(*p.dm, 1));
  QCOMPARE(p.Variables(), variables);
  QVERIFY(p.Scalar(p.Project(), QStringLiteral("SELECT Rights FROM ValuesSets WHERE ValueName = 'Kazan'"))
              .isNull());
}

void TestUndo::failedRestoreLeavesTables() {
  TProject p;
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Kazan')"));
  p.Snapshot(QStringLiteral("Módosítás"));
  // The PLC table refuses rows once the variables are back.
  p.Sql(QStringLiteral("CREATE TRIGGER NoPlc BEFORE INSERT ON Plc BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
  p.Sql(QStringLiteral("UPDATE ValuesSets SET ValueName = 'Kazan2'"));
  const QStringList variables = p.Variables();
  const QStringList plcs = p.Plcs();
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, RestoreUndoValues(*p.dm, 1));
  QCOMPARE(p.Variables(), variables);
  QCOMPARE(p.Plcs(), plcs);
  QVERIFY(p.dm->DataSet(QStringLiteral("ValuesSetsT")).Active());
}

// An undo or redo whose restore fails leaves the level where it was: the next click, once the
// table takes rows again, restores the level the failed one aimed at, none is skipped.
void TestUndo::failedUndoOrRedoKeepsItsLevel() {
  TProject p;
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Kazan')"));
  const QStringList before = p.Variables();
  p.Snapshot(QStringLiteral("Módosítás"));
  p.Sql(QStringLiteral("UPDATE ValuesSets SET ValueName = 'Kazan2'"));
  const QStringList after = p.Variables();
  const QString refuse =
      QStringLiteral("CREATE TRIGGER NoPlc BEFORE INSERT ON Plc BEGIN SELECT RAISE(ABORT, 'tiltva'); END");
  const QString accept = QStringLiteral("DROP TRIGGER NoPlc");

  p.Sql(refuse);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, p.undo->PlcUndoBtnClick());
  // The present state was kept as level 2 and is still in force.
  QCOMPARE(p.run.UndoValuesLevel, 2);
  QCOMPARE(p.Variables(), after);
  p.Sql(accept);
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Variables(), before);

  p.Sql(refuse);
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, p.undo->PlcRedoBtnClick());
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Variables(), before);
  p.Sql(accept);
  p.undo->PlcRedoBtnClick();
  QCOMPARE(p.run.UndoValuesLevel, 2);
  QCOMPARE(p.Variables(), after);
  QCOMPARE(p.restored, 2);
}

// The snapshot of the variables and PLCs: a level row and two tables holding the rows with their
// ids, without the undo database open before. A level taken again after an undo holds the rows of
// its new snapshot only, and the undo to it gives them back.
void TestUndo::snapshotKeepsIdsAndReplacesAnOldLevel() {
  TProject p;
  p.dm->UndoConnection.Close(); // as before the designer mode was first entered
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Kazan'), (1, 'Szivattyu')"));
  p.Sql(QStringLiteral("DELETE FROM ValuesSets WHERE ValueName = 'Kazan'")); // ids with a gap
  p.Sql(QStringLiteral("INSERT INTO Plc (Name) VALUES ('Tartalek')"));
  const QStringList first = p.Variables();
  const QStringList plcs = p.Plcs();
  QVERIFY(MakeUndoValues(*p.dm, p.run, QStringLiteral("Plc módosítás")));
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Levels(), QStringList{"1:UndoValues1:Plc módosítás"});
  QCOMPARE(p.SnapshotRows(QStringLiteral("UndoValues1"), QStringLiteral("ValueName")), first);
  QCOMPARE(p.SnapshotRows(QStringLiteral("UndoPLC1"), QStringLiteral("Name")), plcs);

  p.Sql(QStringLiteral("UPDATE ValuesSets SET ValueName = 'Masodik'"));
  const QStringList second = p.Variables();
  p.undo->PlcUndoBtnClick(); // keeps the present state as level 2, back to level 1
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Variables(), first);
  p.Sql(QStringLiteral("UPDATE ValuesSets SET ValueName = 'Harmadik'"));
  const QStringList third = p.Variables();
  // Level 2 again: its tables are those of this snapshot alone.
  QVERIFY(MakeUndoValues(*p.dm, p.run, QStringLiteral("Plc törlés")));
  QCOMPARE(p.run.UndoValuesLevel, 2);
  QCOMPARE(p.SnapshotRows(QStringLiteral("UndoValues2"), QStringLiteral("ValueName")), third);
  QCOMPARE(p.SnapshotRows(QStringLiteral("UndoPLC2"), QStringLiteral("Name")), plcs);
  p.Sql(QStringLiteral("DELETE FROM ValuesSets"));
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.Variables(), third);
  QCOMPARE(p.Plcs(), plcs);
  QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
  QVERIFY(second != third);
}

// A snapshot that cannot be written is reported and leaves no level behind; an undo whose snapshot
// of the present state failed restores nothing, so that state is not lost.
void TestUndo::failedSnapshotKeepsLevelAndPresentState() {
  TProject p;
  p.Sql(QStringLiteral("INSERT INTO ValuesSets (PlcID, ValueName) VALUES (1, 'Kazan')"));
  QVERIFY(MakeUndoValues(*p.dm, p.run, QStringLiteral("Módosítás")));
  p.Sql(QStringLiteral("UPDATE ValuesSets SET ValueName = 'Kazan2'"));
  const QStringList present = p.Variables();
  // Something else holds the name of the next level's table.
  p.dm->UndoConnection.Exec(QStringLiteral("CREATE VIEW UndoValues2 AS SELECT 1 AS ID"));

  QVERIFY(!MakeUndoValues(*p.dm, p.run, QStringLiteral("Plc törlés")));
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.Levels(), QStringList{"1:UndoValues1:Módosítás"});
  QCOMPARE(p.errors.size(), 1);
  QVERIFY2(p.errors[0].startsWith(
               QStringLiteral("A visszavonás mentés nem sikerült. Nem lehet visszavonni a műveletet. Hiba:")),
           qPrintable(p.errors[0]));
  QVERIFY(!p.Scalar(p.dm->UndoConnection,
                    QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'UndoPLC2'"))
               .toBool());

  p.errors.clear();
  p.undo->PlcUndoBtnClick();
  QCOMPARE(p.errors.size(), 1);
  QCOMPARE(p.run.UndoValuesLevel, 1);
  QCOMPARE(p.restored, 0);
  QCOMPARE(p.Variables(), present);
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
