#include "Alarms.h"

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

} // namespace tarvindo
