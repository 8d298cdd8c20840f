// What the subsystems from the runtime engine up are built with: the core context, the run-time
// variables and the evaluation of expressions against them, the PLC and port lists, and the modem
// that the timer's duty keeps alive.
#pragma once

#include "CoreContext.h"

namespace tarvindo {

class IModem;
class IPlcPorts;
class TCalcValue;
class TVars;

struct TRuntimeContext : TCoreContext {
  TVars &Vars;
  TCalcValue &CalcValue;
  // The PLC and port lists in force: the ports the scan driver starts, the PLC objects whose
  // images the decoding reads and whose state the duties and the alarm handling read (statistics,
  // UjRiasztas, RiasztasTorles, PlcError, AlarmTime, AlarmOut). The composition root points it at
  // the lists it holds; nullptr where there are none.
  IPlcPorts *Plcs = nullptr;
  // The GSM modem of the alarm subsystem, whose keep-alive the per-second duty runs; nullptr where
  // there is none.
  IModem *Modem = nullptr;
};

} // namespace tarvindo
