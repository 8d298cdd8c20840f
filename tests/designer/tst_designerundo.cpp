// The designer's undo and redo of the objects table over the undo database of a started project.
#include <QtTest>

#include "DesignerUndo.h"
#include "RunState.h"
#include "Schema.h"
#include "StartedProject.h"
#include "Undo.h"

using namespace tarvindo;

namespace {

struct TProject : test::TStartedProject {
  TRunState run;
  std::unique_ptr<TDesignerUndo> undo;
  int restored = 0;
  int mapID = 5;

  TProject() {
    // The objects of the new project's first page are not the tests' own.
    Sql(QStringLiteral("DELETE FROM Controls"));
    OpenUndos(*dm, run);
    NewUndo();
  }
  // The undo buttons as a new start of the program makes them.
  void NewUndo() {
    undo = std::make_unique<TDesignerUndo>(
        TDesignerUndo::THooks{[this] { return mapID; }, [this] { ++restored; }});
  }
  TConnection &Project() { return dm->Connection; }
  void Sql(const QString &sql) { Project().Exec(sql); }
  void Object(int id, const QString &caption, int parent = 0) {
    Project().Exec(QStringLiteral("INSERT INTO Controls (ID, MapID, ControlType, Caption, ParentID) "
                                  "VALUES (?, 5, '1', ?, ?)"),
                   {id, caption, parent});
  }
  // An operation of the designer: the snapshot first, then the change.
  void Operation(const QString &name, const QString &sql) {
    QVERIFY(undo->MakeUndo(*dm, run, name));
    Sql(sql);
  }
  // "id:caption:parent" of every object, in id order.
  QStringList Objects() {
    return Texts(Project(), QStringLiteral("SELECT ID || ':' || Caption || ':' || IFNULL(ParentID, '') "
                                           "FROM Controls ORDER BY ID"));
  }
  QStringList Levels() {
    return Texts(dm->UndoConnection, QStringLiteral("SELECT UndoLevel || ':' || TableName || ':' || "
                                                    "Operation || ':' || MapID FROM UndoLevel ORDER BY ID"));
  }
};

} // namespace

class TestDesignerUndo : public QObject {
  Q_OBJECT

 private slots:
  void example();
  void newOperationAfterUndo();
  void undoAtLevelZeroAndAfterRestart();
  void containersStayLinked();
  void snapshotLackingANewColumn();
  void failedRestoreLeavesObjects();
  void failedSnapshotStopsTheUndo();
  void missingLevelTableLeavesObjects();
};

// Two operations, then undo, undo, redo, redo, redo: each step's level and objects.
void TestDesignerUndo::example() {
  TProject p;
  p.Object(1, QStringLiteral("A"));
  p.Operation(QStringLiteral("Objektum módosítása: Cimke"),
              QStringLiteral("UPDATE Controls SET Caption = 'B'"));
  p.Operation(QStringLiteral("Új objektum"),
              QStringLiteral("INSERT INTO Controls (ID, MapID, Caption) VALUES (2, 5, 'C')"));
  const QStringList a{QStringLiteral("1:A:0")};
  const QStringList b{QStringLiteral("1:B:0")};
  const QStringList c{QStringLiteral("1:B:0"), QStringLiteral("2:C:")};

  const struct {
    const char *step;
    bool isUndo;
    int level;
    QStringList objects;
  } steps[] = {
      {"undo: the present kept as level 3, level 2 back", true, 2, b},
      {"undo: level 1 back", true, 1, a},
      {"redo: level 2", false, 2, b},
      {"redo: level 3, the state before the first undo", false, 3, c},
      {"redo at the newest level: nothing", false, 3, c},
  };
  for (const auto &s : steps) {
    if (s.isUndo)
      p.undo->UndoBtnClick(*p.dm, p.run);
    else
      p.undo->RedoBtnClick(*p.dm, p.run);
    QVERIFY2(p.run.UndoLevel == s.level, s.step);
    QVERIFY2(p.Objects() == s.objects, s.step);
  }
  QCOMPARE(p.restored, 4);
  QCOMPARE(p.Levels(),
           (QStringList{QStringLiteral("1:Undo1:Objektum módosítása: Cimke:5"),
                        QStringLiteral("2:Undo2:Új objektum:5"), QStringLiteral("3:Undo3:Visszavonás:5")}));
  QVERIFY(p.errors.isEmpty());
}

// Two undo steps and a new operation: the level reached again holds the new state only, a redo
// has nothing to do and the undo gives that state back without duplicated objects.
void TestDesignerUndo::newOperationAfterUndo() {
  TProject p;
  p.Object(1, QStringLiteral("A"));
  p.Operation(QStringLiteral("1"), QStringLiteral("UPDATE Controls SET Caption = 'B'"));
  p.Operation(QStringLiteral("2"), QStringLiteral("UPDATE Controls SET Caption = 'C'"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 1);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:A:0")});
  p.Operation(QStringLiteral("3"),
              QStringLiteral("INSERT INTO Controls (ID, MapID, Caption) VALUES (2, 5, 'D')"));
  QCOMPARE(p.run.UndoLevel, 2);
  QCOMPARE(p.Texts(p.dm->UndoConnection, QStringLiteral("SELECT ID || ':' || Caption FROM Undo2")),
           QStringList{QStringLiteral("1:A")});

  const QStringList now = p.Objects();
  p.undo->RedoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 2);
  QCOMPARE(p.Objects(), now);
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 2);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:A:0")});
  p.undo->RedoBtnClick(*p.dm, p.run);
  QCOMPARE(p.Objects(), now);
}

// Level 0 has nothing to undo. After a restart the level is the newest snapshot's, even when
// undo steps were made before: the first undo keeps the present state first.
void TestDesignerUndo::undoAtLevelZeroAndAfterRestart() {
  TProject p;
  p.Object(1, QStringLiteral("A"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 0);
  QCOMPARE(p.restored, 0);

  p.Operation(QStringLiteral("1"), QStringLiteral("UPDATE Controls SET Caption = 'B'"));
  p.Operation(QStringLiteral("2"), QStringLiteral("UPDATE Controls SET Caption = 'C'"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:B:0")});

  p.Restart();
  p.run = TRunState();
  OpenUndos(*p.dm, p.run);
  p.NewUndo();
  QCOMPARE(p.run.UndoLevel, 3);
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 3);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:C:0")});
  p.undo->RedoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 4);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:B:0")});
}

// Every object comes back under its own id, gaps included, so contents find their containers;
// objects of every map page come back at once.
void TestDesignerUndo::containersStayLinked() {
  TProject p;
  p.Object(3, QStringLiteral("Keret"));
  p.Object(7, QStringLiteral("Gomb"), 3);
  p.Object(12, QStringLiteral("Szöveg"), 3);
  p.Sql(QStringLiteral("UPDATE Controls SET MapID = 9 WHERE ID = 12"));
  const QStringList before = p.Objects();
  p.Operation(QStringLiteral("Törlés"), QStringLiteral("DELETE FROM Controls"));
  p.Sql(QStringLiteral("INSERT INTO Controls (MapID, Caption) VALUES (5, 'Új')"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.Objects(), before);
  QCOMPARE(
      p.Texts(p.Project(), QStringLiteral("SELECT c.Caption FROM Controls c JOIN Controls k "
                                          "ON c.ParentID = k.ID WHERE k.Caption = 'Keret' ORDER BY c.ID")),
      (QStringList{QStringLiteral("Gomb"), QStringLiteral("Szöveg")}));
  // New objects after the restore do not take the ids of the restored ones.
  p.Sql(QStringLiteral("INSERT INTO Controls (MapID, Caption) VALUES (5, 'Utána')"));
  QVERIFY(p.Texts(p.Project(), QStringLiteral("SELECT ID FROM Controls WHERE Caption = 'Utána'"))
              .first()
              .toInt() > 12);
}

// A snapshot from before an upgrade added a column restores, the new column empty.
void TestDesignerUndo::snapshotLackingANewColumn() {
  TProject p;
  p.Object(1, QStringLiteral("A"));
  p.Sql(QStringLiteral("UPDATE Controls SET Hint = 'súgó'"));
  p.Operation(QStringLiteral("1"), QStringLiteral("UPDATE Controls SET Caption = 'B', Hint = 'más'"));
  p.dm->UndoConnection.Exec(QStringLiteral("ALTER TABLE Undo1 DROP COLUMN Hint"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 1);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:A:0")});
  QCOMPARE(p.Texts(p.Project(), QStringLiteral("SELECT IFNULL(Hint, '-') FROM Controls")),
           QStringList{QStringLiteral("-")});
}

// A restore refused part-way leaves every object as it was, the open objects dataset open and the
// level where it was.
void TestDesignerUndo::failedRestoreLeavesObjects() {
  TProject p;
  TSqlTable &controls = p.dm->Table(QStringLiteral("ControlsT"));
  QVERIFY(controls.Active() || OpenTable(controls));
  p.Object(1, QStringLiteral("A"));
  p.Object(2, QStringLiteral("Tiltott"));
  p.Operation(QStringLiteral("1"), QStringLiteral("UPDATE Controls SET Caption = 'B' WHERE ID = 1"));
  p.Sql(QStringLiteral("CREATE TRIGGER NoRow BEFORE INSERT ON Controls WHEN NEW.Caption = 'Tiltott' "
                       "BEGIN SELECT RAISE(ABORT, 'tiltva'); END"));
  const QStringList now = p.Objects();
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, p.undo->UndoBtnClick(*p.dm, p.run));
  QCOMPARE(p.Objects(), now);
  QCOMPARE(p.run.UndoLevel, 2);
  QVERIFY(controls.Active());
  QCOMPARE(p.restored, 0);
  // Once the table takes the row again, the same undo goes through, keeping no second present state.
  p.Sql(QStringLiteral("DROP TRIGGER NoRow"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 1);
  QCOMPARE(p.Objects(), (QStringList{QStringLiteral("1:A:0"), QStringLiteral("2:Tiltott:0")}));
  QCOMPARE(p.Texts(p.dm->UndoConnection, QStringLiteral("SELECT COUNT(*) FROM UndoLevel")),
           QStringList{QStringLiteral("2")});
}

// The present state cannot be kept before an undo: the undo stops with the objects as they are,
// and the failure is on the message line.
void TestDesignerUndo::failedSnapshotStopsTheUndo() {
  TProject p;
  p.Object(1, QStringLiteral("A"));
  p.Operation(QStringLiteral("1"), QStringLiteral("UPDATE Controls SET Caption = 'B'"));
  p.dm->UndoConnection.Exec(QStringLiteral("CREATE TRIGGER NoLevel BEFORE INSERT ON UndoLevel "
                                           "BEGIN SELECT RAISE(ABORT, 'tele'); END"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 1);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:B:0")});
  QCOMPARE(p.errors.size(), 1);
  QVERIFY(p.errors.first().startsWith(
      QStringLiteral("A visszavonás mentés nem sikerült. Nem lehet visszavonni a műveletet. Hiba:")));
  QVERIFY(
      !p.Texts(p.dm->UndoConnection, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Undo2'"))
           .size());
}

// A level whose table was dropped as old: the undo moves the level and leaves the objects alone.
void TestDesignerUndo::missingLevelTableLeavesObjects() {
  TProject p;
  p.Object(1, QStringLiteral("A"));
  p.Operation(QStringLiteral("1"), QStringLiteral("UPDATE Controls SET Caption = 'B'"));
  p.Operation(QStringLiteral("2"), QStringLiteral("UPDATE Controls SET Caption = 'C'"));
  p.dm->UndoConnection.Exec(QStringLiteral("DROP TABLE Undo2"));
  p.undo->UndoBtnClick(*p.dm, p.run);
  QCOMPARE(p.run.UndoLevel, 2);
  QCOMPARE(p.Objects(), QStringList{QStringLiteral("1:C:0")});
  QCOMPARE(p.restored, 0);
}

QTEST_MAIN(TestDesignerUndo)
#include "tst_designerundo.moc"
