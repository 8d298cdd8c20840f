// The main form's side of the alarm subsystem: the operations the screens call, what the alarm
// engine asks of the window, the alarm window and the lists the engine shows its lines in, the
// page "Események" and the left panel beside the pages; the subsystem's pages are its page set's.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "AlarmEngine.h"
#include "AlarmForm.h"
#include "AlarmList.h"
#include "AlarmViews.h"
#include "CallPages.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "EventSettings.h"
#include "EventsPage.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "MemMon.h"
#include "NyugtazasFeltetel.h"
#include "ProgramDir.h"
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
  if (form) {
    form->Help = [this](const QString &keyword) { shellServices->HH(keyword); };
    form->HomeWindow = this;
    form->CornerWindow = frmMemMon;
  }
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

namespace {

const QString kPanelSection = QStringLiteral("TMainForm");
const QString kPanelWidthKey = QStringLiteral("PanelWidth");
// Set on the splitter once it has been shown: its sizes are then the panel's own, worth keeping.
const char *const kPanelShown = "panelShown";

// Marks the splitter at its first showing: before that its sizes are not laid out yet.
class TPanelShown : public QObject {
 public:
  explicit TPanelShown(QSplitter *split) : QObject(split) { split->installEventFilter(this); }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show) {
      watched->setProperty(kPanelShown, true);
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};

} // namespace

void TMainForm::StorePanelWidth() const {
  const auto *split = findChild<const QSplitter *>(QStringLiteral("PagesSplitter"));
  // A panel never shown, or hidden, has no width of its own to keep.
  const int width = split && split->property(kPanelShown).toBool() && !split->sizes().isEmpty()
                        ? split->sizes().first()
                        : 0;
  if (width <= 0)
    return;
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteInteger(kPanelSection, kPanelWidthKey, width))
    WriteLog(QStringLiteral("A bal oldali panel szélessége nem menthető: ") + ini.ErrorString());
}

void TMainForm::RestorePanelWidth() {
  auto *split = findChild<QSplitter *>(QStringLiteral("PagesSplitter"));
  const TIniFile ini(ProgramIniPath());
  bool stored = false;
  const int width = ini.ReadString(kPanelSection, kPanelWidthKey, QString()).trimmed().toInt(&stored);
  if (!split || !stored || width <= 0 || split->sizes().size() < 2)
    return;
  const QList<int> sizes = split->sizes();
  split->setSizes({width, qMax(1, sizes[0] + sizes[1] - width)});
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
  new TPanelShown(split);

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
  return qobject_cast<TSpVoice *>(form.spVoice);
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
