// The runtime engine's steps that the main form's life cycle and scan cycle call: decoding the
// register images into the variables, history and record stacks, the choice of the saving
// computer, the timer's periodic duties and the PLC system variables.
#pragma once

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

} // namespace tarvindo
