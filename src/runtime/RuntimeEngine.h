// The runtime engine's steps that the main form's life cycle and the scan-cycle driver call:
// decoding the register images into the variables, history and record stacks, the choice of the
// saving computer, the timer's periodic duties and the PLC system variables.
#pragma once

#include "CalcValue.h"
#include "History.h"
#include "PeriodicDuties.h"
#include "RecordStacks.h"
#include "RuntimeContext.h"
#include "Schedules.h"
#include "ValuesNow.h"

#include <QDateTime>

#include <functional>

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

// What the engine's parts ask of the main window: the pages shown for the decoding, the saving
// label, pages and chooser for the history, the trend charts it moves, the pages and mail queue for
// the schedules, and the widgets and services the periodic duties reach. The PLC objects and the
// modem come with the context.
struct TRuntimeEngineHosts {
  IRuntimeHost &Runtime;
  IHistoryHost &History;
  IHistoryCharts &Charts;
  IScheduleHost &Schedules;
  IDutiesHost &Duties;
};

// The engine over a started data module, one unit per step composed here: the decoding, the
// history with the choice of the saving computer, the record stacks, the schedules, the periodic
// duties and the PLC system variables.
class TRuntimeEngine : public IRuntimeEngine {
 public:
  TRuntimeEngine(TRuntimeContext &context, const TRuntimeEngineHosts &hosts)
      : calcValue(context.CalcValue), valuesNow(context, hosts.Runtime),
        history(context, hosts.History, hosts.Charts), stacks(context), schedules(context, hosts.Schedules),
        duties(context, hosts.Duties, schedules) {}

  void SetValuesNowT() override { valuesNow.SetValuesNowT(); }
  void AdatMentes() override { history.AdatMentes(); }
  void SaveStack() override { stacks.SaveStack(); }
  void LookSaveData() override { history.LookSaveData(); }
  void PeriodicDuties() override { duties.PeriodicDuties(); }
  // The "sv_PlcError." names follow the PLC list.
  void SetPlcErrors() override { calcValue.SetPlcErrors(); }

  // One clock for every part; the system clock unless replaced.
  void SetClock(const std::function<QDateTime()> &clock) {
    history.SetClock(clock);
    stacks.SetClock(clock);
    schedules.SetClock(clock);
    duties.SetClock(clock);
  }
  THistory &History() { return history; }
  TSchedules &Schedules() { return schedules; }
  TPeriodicDuties &Duties() { return duties; }

 private:
  TCalcValue &calcValue;
  TValuesNow valuesNow;
  THistory history;
  TRecordStacks stacks;
  TSchedules schedules;
  TPeriodicDuties duties;
};

} // namespace tarvindo
