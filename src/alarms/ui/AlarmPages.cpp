#include "AlarmPages.h"

#include "AlarmSoundSettings.h"
#include "Alarms.h"
#include "CallPages.h"
#include "Dm.h"
#include "EmailPage.h"
#include "EventSettings.h"
#include "EventsPage.h"
#include "ExceptionText.h"
#include "GsmPage.h"
#include "IniFile.h"
#include "MonitorPage.h"
#include "NyugtazasFeltetel.h"
#include "ProgramDir.h"
#include "SpeechSettings.h"
#include "TelefonTab.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QTabWidget>
#include <QToolButton>

namespace tarvindo {

namespace {

// Where the boxes' state is kept: the main form's section of the ini file.
const QString kBoxSection = QStringLiteral("TMainForm");
const QString kTelefonalhatKey = QStringLiteral("Telefonalhat.Checked");
const QString kSMStKuldhetKey = QStringLiteral("SMStKuldhet.Checked");

} // namespace

TAlarmPages::TAlarmPages(QTabWidget &pages, QWidget &alarmTab, QTabWidget &setPages, IAlarmPagesHost &host)
    : pages(pages), alarmTab(alarmTab), setPages(setPages), host(host) {
  BuildPhoneBoxes();
  pageChange =
      QObject::connect(&pages, &QTabWidget::currentChanged, &alarmTab, [this] { EventsPageShown(); });
}

TAlarmPages::~TAlarmPages() {
  QObject::disconnect(pageChange);
}

QWidget *TAlarmPages::SetPage(const char *name) const {
  return setPages.findChild<QWidget *>(QString::fromLatin1(name));
}

void TAlarmPages::Rebuild(TDm *dm) {
  RebuildPhoneAndEvents(dm);
  RebuildEventsPage(dm);
  RebuildMonitorPage(dm);
  RebuildEmailPage(dm);
  RebuildSettings(dm);
  RebuildModemPage(dm);
}

// --- The boxes that enable calls and SMS -----------------------------------------------------------

void TAlarmPages::BuildPhoneBoxes() {
  QWidget *page = SetPage("PhoneSetPage");
  auto *block = new QWidget(page);
  block->setObjectName(QStringLiteral("PhoneBoxes"));
  telefonalhat = new QCheckBox(QStringLiteral("Telefon hívás engedélyezve"), block);
  telefonalhat->setObjectName(QStringLiteral("Telefonalhat"));
  telefonalhat->setChecked(true);
  smsTKuldhet = new QCheckBox(QStringLiteral("SMS küldés engedélyezve"), block);
  smsTKuldhet->setObjectName(QStringLiteral("SMStKuldhet"));
  smsTKuldhet->setChecked(true);
  auto *blockLayout = new QHBoxLayout(block);
  blockLayout->setContentsMargins(0, 0, 0, 0);
  blockLayout->addWidget(telefonalhat);
  blockLayout->addWidget(smsTKuldhet);
  blockLayout->addStretch(1);
  // At the top of the page, above what else the page holds.
  auto *layout = qobject_cast<QBoxLayout *>(page->layout());
  if (!layout)
    layout = new QVBoxLayout(page);
  layout->insertWidget(0, block);
}

void TAlarmPages::ConnectPhoneBoxes() {
  // Each click stores the state it leaves.
  QObject::connect(smsTKuldhet, &QCheckBox::clicked, smsTKuldhet, [this] {
    host.Alarms().SMStKuldhetClick();
    StorePhoneBoxes();
  });
  QObject::connect(telefonalhat, &QCheckBox::clicked, telefonalhat, [this] {
    host.Alarms().TelefonalhatClick();
    StorePhoneBoxes();
  });
}

void TAlarmPages::RestorePhoneBoxes() {
  const TIniFile ini(ProgramIniPath());
  telefonalhat->setChecked(ini.ReadBool(kBoxSection, kTelefonalhatKey, true));
  smsTKuldhet->setChecked(ini.ReadBool(kBoxSection, kSMStKuldhetKey, true));
}

void TAlarmPages::StorePhoneBoxes() {
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteBool(kBoxSection, kTelefonalhatKey, telefonalhat->isChecked()) ||
      !ini.WriteBool(kBoxSection, kSMStKuldhetKey, smsTKuldhet->isChecked()))
    host.WErrorInfo(QStringLiteral("A telefon engedélyezések nem menthetők. ") + ini.ErrorString());
}

// --- The pages -------------------------------------------------------------------------------------

void TAlarmPages::RebuildPhoneAndEvents(TDm *dm) {
  telefonTab.reset();
  callPages.reset();
  eventSettings.reset();
  if (!dm)
    return;
  QWidget *phonePage = SetPage("PhoneSetPage");
  telefonTab = std::make_unique<TTelefonTab>(*dm, host.RecordEditor(), phonePage);
  phonePage->layout()->addWidget(telefonTab.get());
  callPages = std::make_unique<TCallPages>(*dm, phonePage);
  phonePage->layout()->addWidget(callPages.get());
  QWidget *eventPage = SetPage("EventSetPage");
  eventSettings =
      std::make_unique<TEventSettings>(*dm, host.RecordEditor(), host.AlarmExpressions(), eventPage);
  eventSettings->FormHelp = [this](const QString &keyword) { host.HH(keyword); };
  // The conditions take the height the other parts of the page leave.
  auto *events = qobject_cast<QBoxLayout *>(eventPage->layout());
  events->setAlignment(Qt::Alignment());
  events->addWidget(eventSettings.get(), 1);
}

void TAlarmPages::RebuildEventsPage(TDm *dm) {
  eventsPage.reset();
  if (!dm)
    return;
  eventsPage = std::make_unique<TEventsPage>(*dm, &alarmTab);
  alarmTab.layout()->addWidget(eventsPage.get());
  EventsPageShown();
}

void TAlarmPages::EventsPageShown() {
  if (!eventsPage)
    return;
  // A page switch of the program's own (a schedule's) must not fail on a data store that is gone.
  try {
    eventsPage->PageShown(pages.currentWidget() == &alarmTab);
  } catch (...) {
    host.WErrorInfo(QStringLiteral("Hiba onPagesChange: ") + CurrentExceptionText());
  }
}

void TAlarmPages::EventRefresh() {
  if (eventsPage)
    eventsPage->EventRefreshTimerTimer(pages.currentWidget() == &alarmTab);
}

void TAlarmPages::RebuildMonitorPage(TDm *dm) {
  monitorPage.reset();
  if (!dm)
    return;
  QWidget *page = SetPage("MonitorSetPage");
  monitorPage = std::make_unique<TMonitorPage>(
      *dm, host.RecordEditor(), host.SavedVarChooser(), host.MessageTarget(),
      [this] { return host.SaveMonitorCSV(); }, page);
  page->layout()->addWidget(monitorPage.get());
}

void TAlarmPages::RebuildEmailPage(TDm *dm) {
  if (emailPage) {
    setPages.removeTab(setPages.indexOf(emailPage.get()));
    emailPage.reset();
  }
  if (!dm)
    return;
  emailPage = std::make_unique<TEmailPage>(
      *dm, host.RecordEditor(), host.MailQueue(), host.Run(), [this] { host.ShowSettingsTab(); },
      [this] { return host.UserRights(); });
  setPages.addTab(emailPage.get(), QStringLiteral("email"));
}

void TAlarmPages::RebuildSettings(TDm *dm) {
  nyugtazasFeltetel.reset();
  alarmSoundSettings.reset();
  if (dm) {
    TDataSet &settings = dm->DataSet(QStringLiteral("SettingsT"));
    QWidget *general = SetPage("GeneralSetPage");
    nyugtazasFeltetel = std::make_unique<TNyugtazasFeltetel>(settings, host.AlarmExpressions(), general);
    // Above the stretch that closes the page.
    auto *layout = qobject_cast<QBoxLayout *>(general->layout());
    layout->insertWidget(layout->count() - 1, nyugtazasFeltetel.get());

    QWidget *events = SetPage("EventSetPage");
    alarmSoundSettings = std::make_unique<TAlarmSoundSettings>(settings, events);
    // First on the page.
    qobject_cast<QBoxLayout *>(events->layout())->insertWidget(0, alarmSoundSettings.get());
    QObject::connect(alarmSoundSettings->SpeedButton1, &QToolButton::clicked, alarmSoundSettings.get(),
                     [this] { host.Alarms().SpeedButton1Click(); });
    QObject::connect(alarmSoundSettings->SpeedButton2, &QToolButton::clicked, alarmSoundSettings.get(),
                     [this] { host.Alarms().SpeedButton2Click(); });
  }
  RebuildSpeech(dm);
}

void TAlarmPages::RebuildSpeech(TDm *dm) {
  speechSettings.reset();
  if (!dm)
    return;
  QWidget *phonePage = SetPage("PhoneSetPage");
  speechSettings =
      std::make_unique<TSpeechSettings>(dm->DataSet(QStringLiteral("SettingsT")), host.SpVoice(), phonePage);
  speechSettings->CreateSpeechEngine = [this] { host.Alarms().CreateSpeechEngine(); };
  speechSettings->SpeechTest = [this] { host.Alarms().SpeechTestBtnClick(); };
  // Below the boxes that enable calls and SMS.
  qobject_cast<QBoxLayout *>(phonePage->layout())->insertWidget(1, speechSettings.get());
}

void TAlarmPages::SetVoice(TSpVoice *voice) {
  if (speechSettings)
    speechSettings->SetVoice(voice);
}

void TAlarmPages::RebuildModemPage(TDm *dm) {
  gsmPage.reset();
  if (!dm)
    return;
  QWidget *phonePage = SetPage("PhoneSetPage");
  QWidget *modemTab = SetPage("ModemTab");
  gsmPage = std::make_unique<TGsmPage>(
      dm->DataSet(QStringLiteral("SettingsT")), dm->DataSet(QStringLiteral("AudChT")), host.Alarms().Modem(),
      [this, phonePage](bool show) { setPages.setTabVisible(setPages.indexOf(phonePage), show); }, modemTab);
  modemTab->layout()->addWidget(gsmPage.get());
  // The modem's test buttons.
  gsmPage->ModemTest = [this] { return host.Alarms().ModemTestBtnClick(); };
  gsmPage->ModemCallTest = [this] { return host.Alarms().ModemCallTestBtnClick(); };
  gsmPage->ModemSMSTest = [this] { return host.Alarms().ModemSMSTestBtnClick(); };
}

} // namespace tarvindo
