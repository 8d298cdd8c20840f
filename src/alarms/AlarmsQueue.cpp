// The alarm subsystem's call queue: the queue worked after every scan cycle, and the SMS sending
// it needs.
#include "Alarms.h"

#include "CallQueue.h"
#include "ErrorLog.h"
#include "RunState.h"
#include "RuntimeContext.h"

namespace tarvindo {

void TAlarms::HandlePhone() {
  calls->HandlePhone();
}

bool TAlarms::SendSMS(QString &, const QString &Telszam) {
  TRunState &run = context.Run;
  run.TelefonSzabad = 0;
  context.Errors.WErrorInfo(QStringLiteral("SMS küldés nem lehetséges: az SMS küldés nincs beépítve. ") +
                            Telszam);
  run.TelefonSzabad = 1;
  return false;
}

} // namespace tarvindo
