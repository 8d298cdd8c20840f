// The alarm subsystem's SMS: the text sent through the modem in its text mode, and the answer to a
// configured phone that asks for the last alarm.
#include "Alarms.h"

#include "AlarmEngine.h"
#include "CallQueue.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "GsmText.h"
#include "RunState.h"
#include "RuntimeContext.h"

namespace tarvindo {

bool TAlarms::SendSMS(QString &Alarm, const QString &Telszam) {
  TRunState &run = context.Run;
  run.TelefonSzabad = 0;
  bool result = false;
  if (SettingOf(context.Data, "SeeMeSms", false).toBool()) {
    // Until the gateway's client is built the item stays queued.
    context.Errors.WErrorInfo(QStringLiteral("SMS küldés nem lehetséges: az SMS átjáró nincs beépítve. ") +
                              Telszam);
  } else if (SettingOf(context.Data, "GsmModem", false).toBool()) {
    result = SendModemSms(Alarm, Telszam);
  }
  run.TelefonSzabad = 1;
  return result;
}

bool TAlarms::SendModemSms(const QString &Alarm, const QString &Telszam) {
  TModemLog &log = modem.Log();
  try {
    if (!OpenModem())
      return false;
    log.Clear();
    // Each step waits for its answer; only the first writes its command again while unanswered.
    const auto step = [&](const QString &command, const QString &answer, const QString &failure) {
      modem.GsmSend(command + QStringLiteral("\r\n"));
      if (modem.WaitForGSMOK(QString(), answer, 1) == 1)
        return true;
      log.Add(failure);
      return false;
    };
    const QString ok = QStringLiteral("OK");
    if (modem.WaitForGSMOK(QStringLiteral("AT"), ok, 1) != 1) {
      log.Add(QStringLiteral("A GSM modem nem válaszol."));
      return false;
    }
    if (!step(QStringLiteral("AT+CMGF=1"), ok, QStringLiteral("A GSM modem nem beállítható +CMGF=1.")) ||
        !step(QStringLiteral("AT+CSCS=\"GSM\""), ok,
              QStringLiteral("A GSM modem nem beállítható +CSCS=\"GSM\".")) ||
        !step(QStringLiteral("AT+CMGS=\"") + Telszam + QLatin1Char('"'), QStringLiteral(">"),
              QStringLiteral("A GSM modem prompt nem jelenik meg AT+CMGS...-re")))
      return false;
    log.Add(Alarm);
    modem.Ports().GsmWrite(GsmSmsBytes(Alarm) + char(26));
    switch (modem.WaitForGSMOK(QString(), ok, 4)) {
    case 1:
      return true;
    case 2:
      log.Add(QStringLiteral("A telefon foglalt."));
      return false;
    default:
      log.Add(QStringLiteral("A telefont nem vették fel."));
      return false;
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba SMS küldéskor. ") + CurrentExceptionText());
    return false;
  }
}

void TAlarms::WMSmsRequest() {
  try {
    const QString number = modem.ConfiguredNumber(modem.LastSmsSender);
    if (number.isEmpty())
      return;
    // An answer to one phone belongs to no group: it clears nothing else.
    calls->QueueCall(engine->Now(), -1, -1, true, number, NewestAlarmText(), false);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba SMS kérés fogadásakor. ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
