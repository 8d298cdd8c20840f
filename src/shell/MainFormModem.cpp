// The main form's side of the GSM modem: the questions the boxes that enable calls and SMS ask
// through the alarm subsystem. The boxes themselves are the alarm pages'.
#include "MainForm.h"
#include "MainFormHosts.h"

#include <QCheckBox>
#include <QMessageBox>

namespace tarvindo {

// --- What the alarm subsystem asks -----------------------------------------------------------------

bool TMainForm::TFormAlarmsHost::PhoneBoxChecked(TPhoneBox box) {
  TAlarmPages &pages = *form.alarmPages;
  return (box == TPhoneBox::Telefonalhat ? pages.Telefonalhat() : pages.SMStKuldhet()).isChecked();
}

void TMainForm::TFormAlarmsHost::SetPhoneBoxChecked(TPhoneBox box, bool checked) {
  TAlarmPages &pages = *form.alarmPages;
  (box == TPhoneBox::Telefonalhat ? pages.Telefonalhat() : pages.SMStKuldhet()).setChecked(checked);
}

bool TMainForm::TFormAlarmsHost::ConfirmPhoneBox(const QString &text) {
  QMessageBox box(QMessageBox::Question, form.windowTitle(), text, QMessageBox::Yes | QMessageBox::Cancel,
                  &form);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

} // namespace tarvindo
