// The run-time variables built by the data module's start-up: one TVar per ValuesSets row, with
// the MDHalf option of its PLC and its last history value.
#pragma once

#include "Vars.h"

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

} // namespace tarvindo
