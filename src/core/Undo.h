// The undo database beside the program: the designer's snapshots of the screens' objects and the
// snapshots of the variable and PLC tables, with the undo and redo of the latter.
#pragma once

#include <QString>

#include <functional>

namespace tarvindo {

class TDm;
struct TCoreContext;
struct TRunState;

// At most this many designer snapshot tables stay when the designer mode ends.
constexpr int MaxDesignerUndoTables = 200;

// Opens the undo database and reads the last designer level and the variable level in force into
// 'run' (0 for an empty table). Failures are reported and the steps go on.
void OpenUndos(TDm &dm, TRunState &run);

// Drops the oldest designer snapshot tables ("Undo" + number) so that at most
// MaxDesignerUndoTables remain; their UndoLevel rows stay. Failures are reported.
void ClearOldUndo(TDm &dm);

// One table of the project copied into a snapshot table of the undo database: the data module's
// component whose fields name the columns, the snapshot table's name and the project table.
struct TSnapshotCopy {
  QString component, snapshot, table;
};

// TMainForm.MakeUndoValues: the variables and PLCs as they are now become the next variable
// undo level: its UndoValuesLevel row and the tables "UndoValues" and "UndoPLC" + level, with
// the rows' ids, so that a restore gives every variable and PLC its own id back. All or nothing:
// a snapshot that cannot be taken is reported, leaves the level where it was and returns false.
// A level taken again after an undo replaces that level's old tables.
bool MakeUndoValues(TDm &dm, TRunState &run, const QString &operation);

// Puts the variable and PLC tables back as the snapshot of 'level' holds them ("UndoValues" and
// "UndoPlc" + level), ids included, in one transaction: the columns the snapshot and the table
// have in common (an older snapshot lacks the columns added since). A missing PLC snapshot leaves
// the PLCs as they are. The tables' open datasets are reopened. False when the level has no
// snapshot; throws EDatabaseError with the tables as they were.
bool RestoreUndoValues(TDm &dm, int level);

// TMainForm.MakeUndo: the objects table as it is now becomes the next designer level ("Undo" +
// level, every row under its own id) with its UndoLevel row naming 'operation' and the active map
// page, in one transaction. The level moves even when the snapshot fails; the failure is reported
// and false returned, and the calling operation goes on.
bool MakeUndo(TDm &dm, TRunState &run, const QString &operation, int mapID);

// Puts the objects table back as the designer snapshot of 'level' holds it, ids included, in one
// transaction with the columns the snapshot and the table have in common. False when the level
// has no table; throws EDatabaseError with the objects as they were. Open datasets on the table
// are reopened.
bool RestoreUndo(TDm &dm, int level);

// The level of the newest UndoLevel row; 0 without one.
int LastUndoLevel(TDm &dm);

// The undo and redo buttons of the variables ("Visszavon", "Újracsinál").
class TVarUndo {
 public:
  struct THooks {
    // Takes a snapshot of the variables and PLCs as a new level (TMainForm.MakeUndoValues).
    std::function<void(const QString &operation)> MakeUndoValues;
    // A level was restored: the run-time variables and the PLC list follow the tables.
    std::function<void()> Restored;
  };
  TVarUndo(TCoreContext &context, THooks hooks) : context(context), hooks(std::move(hooks)) {}

  // Undo: a snapshot of the present state first when nothing has been undone since the last one,
  // then the level below. A present state that could not be kept is not given up: the undo stops.
  // Throws EDatabaseError when the restore failed; the level then stays.
  void PlcUndoBtnClick();
  // Redo: the level above, up to the last one taken. Throws EDatabaseError when the restore failed;
  // the level then stays.
  void PlcRedoBtnClick();

 private:
  // The UndoLevel of the last UndoValuesLevel row; 0 without one.
  int LastValuesLevel();
  void Restore(int level);

  TCoreContext &context;
  THooks hooks;
  // The level an undo whose restore failed kept the present state at (0: none): the next undo
  // does not keep it a second time.
  int presentKeptAt = 0;
};

} // namespace tarvindo
