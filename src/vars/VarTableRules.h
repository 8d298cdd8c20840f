// The rules of the variable table: every change of a ValuesSets row goes through the handlers of
// ValuesSetsT (and of SavedFieldsT, its view of the saved variables), which refuse a bad name
// before the row is stored and afterwards keep the run-time variables, the current-value and
// simulator mirrors, the history tables, the screen expressions and the PLC read list in step.
#pragma once

#include "DataSet.h"

#include <QString>

#include <functional>
#include <optional>

namespace tarvindo {

class TDm;
class TVars;

// What the variable table's handlers ask of the rest of the program.
struct TValuesSetsHooks {
  // The PLC and port lists, and with them the read blocks, are to be rebuilt before the next scan.
  std::function<void()> MarkPlcListBad;
  // The error channel; empty: the program's.
  std::function<void(const QString &text)> WErrorInfo;
  // A message box the user acknowledges; empty: the error channel's.
  std::function<void(const QString &text)> ShowMessage;
  // The registry of built map objects: 'visit' sees the variable and the information text of every
  // entry, and may rewrite the text. Empty: no object is built.
  std::function<void(const std::function<void(int varId, QString &info)> &visit)> VisitMapControls;
  // The information text of the built object of the Controls row 'controlId' becomes 'info';
  // nothing when that object is not built.
  std::function<void(int controlId, const QString &info)> SetMapControlInfo;
  // The designer's selection frame is repainted (its texts may have changed); empty: none shown.
  std::function<void()> RepaintResizer;
};

// What one edit of ValuesSetsT remembers from its start to its after-post (one set for the
// program: edits of the variable table do not interleave).
struct TValuesSetsState {
  // From an insert until the next edit of an existing row.
  bool NewValues = false;
  // The row being edited, its block and name as they were (empty for an insert), its address and
  // PLC (-1 for an insert).
  int OldID = -1;
  QString OldBlock;
  QString OldName;
  int OldWordNo = -1;
  int OldPlcID = -1;
  // The dataset was inserting when the last post began.
  bool Inserted = false;
};

// The refusal of the variable name 'name' (the message the user is shown), or none when the name
// may be used: not empty, a letter (any non-ASCII character counts as one) or "_" first, then only
// letters, digits and "_".
std::optional<QString> VarNameRefusal(const QString &name);
// The message of a name that is taken in its block: "Block.Name" at its end.
QString DuplicateVarNameText(const QString &block, const QString &name);
// Whether another row of ValuesSets than 'id' (null for a new row) has this block and name,
// compared as the data layer folds case (CaseFold.h).
bool VarNameTaken(TDm &dm, const QString &block, const QString &name, const QVariant &id);

void ValuesSetsTBeforeInsert(TValuesSetsState &state);
void ValuesSetsTBeforeEdit(TValuesSetsState &state, TDataSet &row);
// The name rules; a refused row is shown in a message box and its post is aborted (EAbort), so
// nothing is stored and no after-post step runs. Sets an empty Scale to 1.
void ValuesSetsTBeforePost(TValuesSetsState &state, TDm &dm, TDataSet &row, const TValuesSetsHooks &hooks);
// After a variable row is posted, in this order, each failing step reported with its own text and
// none undoing the post: its run-time variable is created or refreshed in its place in the orders,
// its ValuesNowT row follows, SavedFieldsT is read again, its history table is created when it
// saves, references to a renamed variable in the screen expressions follow the new name, its
// SimulatorT row follows, the PLC list is marked for a new row or a change of what the read blocks
// are built from (PLC, address space, address, type, length), and the hints of the built objects
// that show it are refreshed.
void ValuesSetsTAfterPost(TValuesSetsState &state, TVars &vars, TDm &dm, TDataSet &posted,
                          const TValuesSetsHooks &hooks);
// Before a variable row is deleted: its variable and its rows of ValuesNowT and SimulatorT go.
void ValuesSetsTBeforeDelete(TVars &vars, TDm &dm, TDataSet &row);
void ValuesSetsTAfterDelete(const TValuesSetsHooks &hooks);

// The display texts of the variable grids, from a record of a dataset with these columns.
// BitNo: the number for Bit and Bit32, else "-" shown and "-1" for editing.
QString BitNoText(TDataSet &d, const TRecord &rec, bool display);
// LongName: the stored text; shown as the full name when empty.
QString LongNameText(TDataSet &d, const TRecord &rec, bool display);
// VarType: empty reads "-1".
QString VarTypeText(TDataSet &d, const TRecord &rec, bool display);

// Attaches the handlers above to ValuesSetsT, the name rules, after-post and before-delete to
// SavedFieldsT, and the insert and long-name handlers to NewValuesT, all sharing one state.
void AttachValuesSetsHandlers(TVars &vars, TDm &dm, TValuesSetsHooks hooks);

} // namespace tarvindo
