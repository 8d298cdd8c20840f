// The alarm subsystem's call queue: the queue worked after every scan cycle, and the modem's test
// buttons that queue into it.
#include "Alarms.h"

#include "AlarmEngine.h"
#include "CallQueue.h"
#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "RunState.h"
#include "RuntimeContext.h"

namespace tarvindo {

void TAlarms::HandlePhone() {
  calls->HandlePhone();
}

} // namespace tarvindo

namespace tarvindo {

namespace {

// The phone list's current number; nullptr when the list is closed or empty.
TDataSet *SelectedNumber(TRuntimeContext &context) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("TelefonT")))
    return nullptr;
  TDataSet &numbers = dm->DataSet(QStringLiteral("TelefonT"));
  return numbers.Active() && !numbers.IsEmpty() ? &numbers : nullptr;
}

} // namespace

QString TAlarms::ModemTestBtnClick() {
  TDataSet *numbers = SelectedNumber(context);
  if (!numbers)
    return QStringLiteral("Adjon hozzá a listához egy telefonszámot.");
  if (modem.InDialogue())
    return QStringLiteral("A GSM modem foglalt, próbálja újra később.");
  Hivas(QStringLiteral("Ez egy hívás teszt."), numbers->FieldByName("Szam").AsString().trimmed(), {});
  return {};
}

QString TAlarms::QueueTest(bool sms) {
  TDataSet *numbers = SelectedNumber(context);
  if (!numbers)
    return QStringLiteral("Nem adott meg telefonszámot!");
  const QString text = NewestAlarmText(QStringLiteral("Még nem volt riasztás! Ez egy riasztás teszt."));
  // A test belongs to no group: its success clears nothing else.
  calls->QueueCall(engine->Now(), sms ? QVariant(-1) : QVariant(), -1, sms,
                   numbers->FieldByName("Szam").AsString().trimmed(), text, false);
  return {};
}

QString TAlarms::ModemCallTestBtnClick() {
  return QueueTest(false);
}

QString TAlarms::ModemSMSTestBtnClick() {
  return QueueTest(true);
}

} // namespace tarvindo
