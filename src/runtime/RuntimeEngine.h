// The runtime engine's steps that the main form's life cycle and scan cycle call: decoding the
// register images into the variables, history and record stacks, the choice of the saving
// computer, the timer's periodic duties and the PLC system variables.
#pragma once

#include "RuntimeContext.h"
#include "ValuesNow.h"

namespace tarvindo {

class IRuntimeEngine {
 public:
  virtual ~IRuntimeEngine() = default;

  // Decodes the register images into the variables.
  virtual void SetValuesNowT() = 0;
  // Saves the history.
  virtual void AdatMentes() = 0;
  // Saves the record stacks.
  virtual void SaveStack() = 0;
  // Decides the computer that saves the data.
  virtual void LookSaveData() = 0;
  // The per-second, per-minute and per-tick housekeeping of a working tick.
  virtual void PeriodicDuties() = 0;
  // Refreshes the PLC system variables.
  virtual void SetPlcErrors() = 0;
};

// Until decoding, history and the duties are built: every step does nothing.
class TRuntimeEngineStandIn : public IRuntimeEngine {
 public:
  void SetValuesNowT() override {}
  void AdatMentes() override {}
  void SaveStack() override {}
  void LookSaveData() override {}
  void PeriodicDuties() override {}
  void SetPlcErrors() override {}
};

// The engine over a started data module, one unit per step composed here: the decoding is
// built; history, record stacks, the choice of the saving computer and the periodic duties do
// nothing until they are.
class TRuntimeEngine : public IRuntimeEngine {
 public:
  TRuntimeEngine(TRuntimeContext &context, IRuntimeHost &host) : valuesNow(context, host) {}

  void SetValuesNowT() override { valuesNow.SetValuesNowT(); }
  void AdatMentes() override {}
  void SaveStack() override {}
  void LookSaveData() override {}
  void PeriodicDuties() override {}
  void SetPlcErrors() override {}

 private:
  TValuesNow valuesNow;
};

} // namespace tarvindo
