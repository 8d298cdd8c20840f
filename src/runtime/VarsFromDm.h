// The run-time variables built by the data module's start-up: one TVar per ValuesSets row, with
// the MDHalf option of its PLC and its last history value.
#pragma once

#include "Vars.h"

#include <functional>

namespace tarvindo {

class TDataSet;
class TDm;
struct TStartUpHooks;

// The column values of the current ValuesSets row.
TVarFields VarFieldsOfRow(TDataSet &valuesSets, bool mdHalf);

// Sets the hooks through which the start-up fills 'vars' (the composition root calls it before the
// start-up runs).
void ConnectVarsToStartUp(TStartUpHooks &hooks, TVars &vars, TDm &dm);

// After the variable table was replaced as a whole (an undo): each row's variable is created or
// refreshed (keeping its value), the variables of rows that are gone are removed, and the lists
// are sorted again.
void SyncVarsWithValuesSets(TVars &vars, TDm &dm);

// What the variable table's handlers ask of the rest of the program.
struct TValuesSetsHooks {
  // The PLC and port lists, and with them the read blocks, are to be rebuilt before the next scan.
  std::function<void()> MarkPlcListBad;
  // The error channel; empty: the program's.
  std::function<void(const QString &text)> WErrorInfo;
};

// After a variable row is posted: its run-time variable is created or refreshed, its rows of
// ValuesNowT and SimulatorT follow, and its history table is created when it saves. A new row,
// or a change of what the read blocks are built from (PLC, address space, address, type, length),
// marks the PLC list bad. Each failing step is reported; none undoes the post.
void ValuesSetsTAfterPost(TVars &vars, TDm &dm, TDataSet &row, const TValuesSetsHooks &hooks);
// Before a variable row is deleted: its variable and its rows of ValuesNowT and SimulatorT go.
void ValuesSetsTBeforeDelete(TVars &vars, TDm &dm, TDataSet &row);
void ValuesSetsTAfterDelete(const TValuesSetsHooks &hooks);
// Attaches the three to ValuesSetsT, and the after-post handler to SavedFieldsT as well.
void AttachValuesSetsHandlers(TVars &vars, TDm &dm, TValuesSetsHooks hooks);

} // namespace tarvindo
