#include "Alarms.h"

#include "AlarmEngine.h"
#include "GsmPorts.h"

#include "RunState.h"
#include "RuntimeContext.h"

namespace tarvindo {

void TAlarmsStandIn::HandlePhone() {
  int &free = context.Run.TelefonSzabad;
  if (free >= 1 && free <= 5)
    ++free;
}

std::unique_ptr<QObject> TAlarmsStandIn::CreateSpVoice() {
  auto voice = std::make_unique<QObject>();
  voice->setObjectName(QStringLiteral("SpVoice"));
  return voice;
}

TAlarms::TAlarms(TRuntimeContext &context, const TAlarmsHosts &hosts)
    : TAlarmsStandIn(context, std::make_unique<TGsmPorts>()), hosts(hosts),
      engine(std::make_unique<TAlarmEngine>(context, hosts)) {}

TAlarms::~TAlarms() = default;

bool TAlarms::HandleAlarms() {
  return engine->HandleAlarms();
}
QString TAlarms::ExpandAlarmText(const QString &text) {
  return engine->ExpandAlarmText(text);
}
QStringList TAlarms::GetEventText(int eventGroupID) {
  return engine->GetEventText(eventGroupID);
}
void TAlarms::Nyugtazas(bool plc) {
  engine->Nyugtazas(plc);
}

} // namespace tarvindo
