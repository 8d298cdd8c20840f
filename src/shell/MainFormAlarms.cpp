// The main form's side of the alarm subsystem: the operations the screens call, what the alarm
// engine asks of the window, the alarm window and the lists the engine shows its lines in, the
// page "Események", and the acknowledgement condition's edit on the settings page.
#include "MainForm.h"

#include "AlarmEngine.h"
#include "AlarmForm.h"
#include "AlarmList.h"
#include "AlarmViews.h"
#include "Dm.h"
#include "EventsPage.h"
#include "ExceptionText.h"
#include "NyugtazasFeltetel.h"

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
  connect(Pages, &QTabWidget::currentChanged, this, &TMainForm::EventsPageShown);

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
  EventRefreshTimer->setInterval(200);
  connect(EventRefreshTimer, &QTimer::timeout, this, &TMainForm::EventRefreshTimerTimer);
  return split;
}

void TMainForm::BuildAlarmPages(TDm *dm) {
  delete EventsPage;
  EventsPage = nullptr;
  if (!dm)
    return;
  EventsPage = new TEventsPage(*dm, AlarmTab);
  AlarmTab->layout()->addWidget(EventsPage);
  EventsPageShown();
}

void TMainForm::EventsPageShown() {
  if (!EventsPage)
    return;
  // A page switch of the program's own (a schedule's) must not fail on a data store that is gone.
  try {
    EventsPage->PageShown(Pages->currentWidget() == AlarmTab);
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba onPagesChange: ") + CurrentExceptionText());
  }
}

void TMainForm::EventRefreshTimerTimer() {
  EventRefreshTimer->stop();
  if (EventsPage)
    EventsPage->EventRefreshTimerTimer(Pages->currentWidget() == AlarmTab);
}

void TMainForm::AttachAlarmSettings(TDm *dm) {
  delete NyugtazasFeltetel;
  NyugtazasFeltetel = nullptr;
  if (!dm)
    return;
  QWidget *general = SetPages->findChild<QWidget *>(QStringLiteral("GeneralSetPage"));
  NyugtazasFeltetel = new TNyugtazasFeltetel(dm->DataSet(QStringLiteral("SettingsT")), alarmsHost, general);
  // Above the stretch that closes the page.
  auto *layout = qobject_cast<QBoxLayout *>(general->layout());
  layout->insertWidget(layout->count() - 1, NyugtazasFeltetel);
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
