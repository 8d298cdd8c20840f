// The main form's side of the alarm subsystem: the operations the screens call, what the alarm
// engine asks of the window, the acknowledgement condition's edit and the alarm sounds on the
// settings pages, and the phone and event pages of the settings.
#include "MainForm.h"

#include "AlarmSoundSettings.h"
#include "Dm.h"
#include "EventSettings.h"
#include "NyugtazasFeltetel.h"
#include "TelefonTab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QToolButton>

namespace tarvindo {

QString TMainForm::ExpandAlarmText(const QString &text) {
  return alarms->ExpandAlarmText(text);
}
QStringList TMainForm::GetEventText(int eventGroupID) {
  return alarms->GetEventText(eventGroupID);
}
void TMainForm::Nyugtazas(bool plc) {
  alarms->Nyugtazas(plc);
}
QTimer *TMainForm::BeepTimer() const {
  return &alarms->BeepTimer();
}
QTimer *TMainForm::EventBeepTimer() const {
  return &alarms->EventBeepTimer();
}
void TMainForm::SpeedButton1Click() {
  alarms->SpeedButton1Click();
}
void TMainForm::SpeedButton2Click() {
  alarms->SpeedButton2Click();
}

void TMainForm::AttachAlarmSettings(TDm *dm) {
  delete NyugtazasFeltetel;
  NyugtazasFeltetel = nullptr;
  delete AlarmSoundSettings;
  AlarmSoundSettings = nullptr;
  if (!dm)
    return;
  TDataSet &settings = dm->DataSet(QStringLiteral("SettingsT"));
  QWidget *general = SetPages->findChild<QWidget *>(QStringLiteral("GeneralSetPage"));
  NyugtazasFeltetel = new TNyugtazasFeltetel(settings, alarmsHost, general);
  // Above the stretch that closes the page.
  auto *layout = qobject_cast<QBoxLayout *>(general->layout());
  layout->insertWidget(layout->count() - 1, NyugtazasFeltetel);

  QWidget *events = SetPages->findChild<QWidget *>(QStringLiteral("EventSetPage"));
  AlarmSoundSettings = new TAlarmSoundSettings(settings, events);
  // First on the page.
  qobject_cast<QBoxLayout *>(events->layout())->insertWidget(0, AlarmSoundSettings);
  connect(AlarmSoundSettings->SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
  connect(AlarmSoundSettings->SpeedButton2, &QToolButton::clicked, this, &TMainForm::SpeedButton2Click);
}

void TMainForm::BuildAlarmPages(TDm *dm) {
  delete TelefonTab;
  TelefonTab = nullptr;
  delete EventSettings;
  EventSettings = nullptr;
  if (!dm)
    return;
  QWidget *phonePage = SetPages->findChild<QWidget *>(QStringLiteral("PhoneSetPage"));
  TelefonTab = new TTelefonTab(*dm, *recordEditor, phonePage);
  phonePage->layout()->addWidget(TelefonTab);
  QWidget *eventPage = SetPages->findChild<QWidget *>(QStringLiteral("EventSetPage"));
  EventSettings = new TEventSettings(*dm, *recordEditor, alarmsHost, eventPage);
  EventSettings->FormHelp = [this](const QString &keyword) { shellServices->HH(keyword); };
  // The conditions take the height the other parts of the page leave.
  auto *events = qobject_cast<QBoxLayout *>(eventPage->layout());
  events->setAlignment(Qt::Alignment());
  events->addWidget(EventSettings, 1);
}

// --- What the alarm subsystem asks -----------------------------------------------------------------

void TMainForm::TFormAlarmsHost::PopupMap(int mapId) {
  form.screens->PopupMap(false, mapId);
}
IMailQueue &TMainForm::TFormAlarmsHost::MailQueue() {
  return form.MailQueue();
}
bool TMainForm::TFormAlarmsHost::CallsEnabled() {
  return form.Telefonalhat->isChecked() || form.SMStKuldhet->isChecked();
}
void TMainForm::TFormAlarmsHost::EditFieldExpression(TDataSet &dataSet, const QString &fieldName) {
  form.EditFieldExpression(dataSet, fieldName, false);
}

} // namespace tarvindo
