// The main form's side of the alarm subsystem: the operations the screens call, what the alarm
// engine asks of the window, the alarm window and the lists the engine shows its lines in, the
// page "Események" and the left panel beside the pages; the subsystem's pages are its page set's.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "AlarmEngine.h"
#include "AlarmForm.h"
#include "AlarmList.h"
#include "AlarmViews.h"
#include "SpVoice.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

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

void TMainForm::SetAlarmForm(TAlarmForm *form) {
  if (alarmForm && alarmForm != form)
    alarmForm->Help = {};
  alarmForm = form;
  if (form)
    form->Help = [this](const QString &keyword) { shellServices->HH(keyword); };
  ConnectAlarmViews();
}

TAlarmForm *TMainForm::AlarmForm() const {
  return alarmForm;
}

void TMainForm::ConnectAlarmViews() {
  // Before the widgets are built there is nothing to show the lines in.
  if (!AlarmsMemo)
    return;
  if (auto *engine = dynamic_cast<TAlarms *>(alarms.get()))
    engine->Engine().SetViews(
        std::make_unique<TAlarmViews>(alarmForm, AlarmsMemo, EventsMemo, EventRefreshTimer));
}

QWidget *TMainForm::BuildAlarmWidgets(QWidget *parent) {
  AlarmTab = new QWidget(Pages);
  AlarmTab->setObjectName(QStringLiteral("AlarmTab"));
  Pages->addTab(AlarmTab, QStringLiteral("Események"));
  auto *alarmLayout = new QVBoxLayout(AlarmTab);
  alarmLayout->setContentsMargins(0, 0, 0, 0);

  auto *split = new QSplitter(Qt::Horizontal, parent);
  split->setObjectName(QStringLiteral("PagesSplitter"));
  MapsTreePanel = new QWidget(split);
  MapsTreePanel->setObjectName(QStringLiteral("MapsTreePanel"));
  auto *panel = new QVBoxLayout(MapsTreePanel);
  panel->setContentsMargins(0, 0, 0, 0);
  AlarmsMemo = new TAlarmList(MapsTreePanel);
  AlarmsMemo->setObjectName(QStringLiteral("AlarmsMemo"));
  EventsMemo = new TAlarmList(MapsTreePanel);
  EventsMemo->setObjectName(QStringLiteral("EventsMemo"));
  panel->addWidget(AlarmsMemo);
  panel->addWidget(EventsMemo);
  // The lists narrow down to nothing rather than widen the window's least size.
  MapsTreePanel->setMinimumWidth(1);
  split->addWidget(MapsTreePanel);
  split->addWidget(Pages);
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({240, 780});

  EventRefreshTimer = new QTimer(this);
  EventRefreshTimer->setObjectName(QStringLiteral("EventRefreshTimer"));
  EventRefreshTimer->setInterval(200);
  connect(EventRefreshTimer, &QTimer::timeout, this, &TMainForm::EventRefreshTimerTimer);
  return split;
}

void TMainForm::EventRefreshTimerTimer() {
  EventRefreshTimer->stop();
  alarmPages->EventRefresh();
}

IAlarmExpressions &TMainForm::TFormAlarmPagesHost::AlarmExpressions() {
  return form.hosts->alarmsHost;
}
TSpVoice *TMainForm::TFormAlarmPagesHost::SpVoice() {
  return qobject_cast<TSpVoice *>(form.SpVoice);
}
void TMainForm::TFormAlarmPagesHost::ShowSettingsTab() {
  form.Pages->setCurrentWidget(form.SettingsTab);
}
void TMainForm::TFormAlarmPagesHost::HH(const QString &keyword) {
  form.shellServices->HH(keyword);
}

// --- What the alarm subsystem asks -----------------------------------------------------------------

void TMainForm::TFormAlarmsHost::PopupMap(int mapId) {
  form.screens->PopupMap(false, mapId);
}
IMailQueue &TMainForm::TFormAlarmsHost::MailQueue() {
  return form.MailQueue();
}
bool TMainForm::TFormAlarmsHost::CallsEnabled() {
  return form.alarmPages->Telefonalhat().isChecked() || form.alarmPages->SMStKuldhet().isChecked();
}
void TMainForm::TFormAlarmsHost::EditFieldExpression(TDataSet &dataSet, const QString &fieldName) {
  form.EditFieldExpression(dataSet, fieldName, false);
}

} // namespace tarvindo
