#include "AlarmHosts.h"

#include "PlcFrm.h"
#include "PlcPorts.h"
#include "RuntimeContext.h"

namespace tarvindo {

std::vector<TPlcAlarm> TPlcListAlarmView::PlcAlarms() {
  std::vector<TPlcAlarm> out;
  if (!context.Plcs)
    return out;
  for (TPlcForm *plc : context.Plcs->PlcList()) {
    const bool loaded = plc->DmPlcT.Active() && !plc->DmPlcT.IsEmpty();
    out.push_back({plc->UjRiasztas, plc->RiasztasTorles, plc->PlcError, plc->AlarmTime, plc->AlarmOut(),
                   loaded ? plc->DmPlcT.FieldByName("Name").AsString() : QString()});
  }
  return out;
}

} // namespace tarvindo
