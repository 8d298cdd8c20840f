// What the subsystems from the runtime engine up are built with: the core context, the run-time
// variables and the evaluation of expressions against them.
#pragma once

#include "CoreContext.h"

namespace tarvindo {

class TCalcValue;
class TVars;

struct TRuntimeContext : TCoreContext {
  TVars &Vars;
  TCalcValue &CalcValue;
};

} // namespace tarvindo
