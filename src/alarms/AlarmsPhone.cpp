// The alarm subsystem's side of the phone page: the boxes that enable calls and SMS.
#include "Alarms.h"

#include "RuntimeContext.h"
#include "UserEvent.h"

namespace tarvindo {

namespace {

struct TPhoneBoxTexts {
  const char *askOn;
  const char *askOff;
  const char *action;
  const char *name;
};

TPhoneBoxTexts TextsOf(TPhoneBox box) {
  if (box == TPhoneBox::Telefonalhat)
    return {"Engedélyezi a telefon hívásokat?", "Letiltja a telefon hívásokat?",
            "Telefonálhat pipa kattintás", "Telefonálhat"};
  return {"Engedélyezi az SMS küldéseket?", "Letiltja az SMS küldéseket?", "SMS küldés gomb kattintás",
          "SMS-t küldhet "};
}

} // namespace

void TAlarms::TelefonalhatClick() {
  PhoneBoxClick(TPhoneBox::Telefonalhat);
}

void TAlarms::SMStKuldhetClick() {
  PhoneBoxClick(TPhoneBox::SMStKuldhet);
}

void TAlarms::PhoneBoxClick(TPhoneBox box) {
  const TPhoneBoxTexts texts = TextsOf(box);
  IAlarmPhone &phone = hosts.Phone;
  const bool clicked = phone.PhoneBoxChecked(box);
  const bool before = !clicked;
  bool checked = clicked;
  if (!phone.ConfirmPhoneBox(QString::fromUtf8(clicked ? texts.askOn : texts.askOff))) {
    phone.SetPhoneBoxChecked(box, before);
    checked = before;
  }
  LogUserValueChange(context, QString::fromUtf8(texts.action), checked ? 1 : 0, before ? 1 : 0,
                     QString::fromUtf8(texts.name), QString());
  if (checked && !modem.GsmOpen())
    modem.StartModem();
}

} // namespace tarvindo
