// The alarm subsystem's pages in the main window, as one object: the page "Események" of the main
// pages, and on the settings pages the acknowledgement condition, the alarm sounds, the boxes that
// enable calls and SMS, the speech settings, the phone and call pages, the event settings, the
// modem's page, the data monitors and the page "Email". The window hands it the places and the
// host; the object builds its pages over a data module and builds them anew over the next one.
#pragma once

#include <QMetaObject>
#include <QString>

#include <memory>

class QCheckBox;
class QTabWidget;
class QWidget;

namespace tarvindo {

class IAlarmExpressions;
class IAlarms;
class IMailQueue;
class IRecordEditor;
class ISavedVarChooser;
class TAlarmSoundSettings;
class TCallPages;
class TDm;
class TEmailPage;
class TEventSettings;
class TEventsPage;
class TGsmPage;
class TMonitorPage;
class TNyugtazasFeltetel;
class TSpVoice;
class TSpeechSettings;
class TTelefonTab;
struct TRunState;

// What the pages ask of the window and of the subsystems it holds; each is asked at the moment it
// is needed, so that a subsystem replaced meanwhile is the one used.
class IAlarmPagesHost {
 public:
  virtual ~IAlarmPagesHost() = default;
  virtual IAlarms &Alarms() = 0;
  virtual IAlarmExpressions &AlarmExpressions() = 0;
  virtual IRecordEditor &RecordEditor() = 0;
  virtual IMailQueue &MailQueue() = 0;
  virtual ISavedVarChooser &SavedVarChooser() = 0;
  virtual TRunState &Run() = 0;
  // The speech object of the alarm subsystem in force.
  virtual TSpVoice *SpVoice() = 0;
  // The target of the monitors' WM_EnterDesign.
  virtual QObject *MessageTarget() = 0;
  // The file of the current data monitor made now; its full name.
  virtual QString SaveMonitorCSV() = 0;
  // The logged-in user's rights, 0 when nobody is logged in.
  virtual int UserRights() = 0;
  // The settings page becomes the active main page again.
  virtual void ShowSettingsTab() = 0;
  virtual void HH(const QString &keyword) = 0;
  virtual void WErrorInfo(const QString &text) = 0;
};

class TAlarmPages {
 public:
  // 'pages' are the main pages and 'alarmTab' their page "Események" (with a layout); 'setPages'
  // the settings pages holding GeneralSetPage, PhoneSetPage, EventSetPage, ModemTab and
  // MonitorSetPage, each with a box layout. The boxes that enable calls and SMS are made here, at
  // the top of the phone page. Nothing is owned but the pages made.
  TAlarmPages(QTabWidget &pages, QWidget &alarmTab, QTabWidget &setPages, IAlarmPagesHost &host);
  ~TAlarmPages();
  TAlarmPages(const TAlarmPages &) = delete;
  TAlarmPages &operator=(const TAlarmPages &) = delete;

  // Every page over 'dm', the pages of the last one gone first; nullptr leaves none.
  void Rebuild(TDm *dm);
  // One part again: the modem's page works on the modem it was made with, the e-mail page sends
  // through the queue it was made with, the monitors' page adds with the chooser it was made with.
  void RebuildModemPage(TDm *dm);
  void RebuildEmailPage(TDm *dm);
  void RebuildMonitorPage(TDm *dm);
  // The speech settings speak with 'voice' from now on.
  void SetVoice(TSpVoice *voice);

  // The events page hears whether the main pages show it; a failure is reported.
  void EventsPageShown();
  // The event grids' refresh.
  void EventRefresh();

  // The boxes' state stored on this computer (ini file), put back without asking anything.
  void RestorePhoneBoxes();
  // Their click handlers, each storing the state it leaves (once, at the first activation).
  void ConnectPhoneBoxes();
  // The box "Telefon hívás engedélyezve" and the box "SMS küldés engedélyezve".
  QCheckBox &Telefonalhat() const { return *telefonalhat; }
  QCheckBox &SMStKuldhet() const { return *smsTKuldhet; }

  // The pages, while a data module is attached (else nullptr).
  TEventsPage *EventsPage() const { return eventsPage.get(); }
  TNyugtazasFeltetel *NyugtazasFeltetel() const { return nyugtazasFeltetel.get(); }
  TAlarmSoundSettings *AlarmSoundSettings() const { return alarmSoundSettings.get(); }
  TSpeechSettings *SpeechSettings() const { return speechSettings.get(); }
  TTelefonTab *TelefonTab() const { return telefonTab.get(); }
  TCallPages *CallPages() const { return callPages.get(); }
  TEventSettings *EventSettings() const { return eventSettings.get(); }
  TGsmPage *GsmPage() const { return gsmPage.get(); }
  TMonitorPage *MonitorPage() const { return monitorPage.get(); }
  TEmailPage *EmailPage() const { return emailPage.get(); }

 private:
  QWidget *SetPage(const char *name) const;
  void BuildPhoneBoxes();
  void StorePhoneBoxes();
  void RebuildSettings(TDm *dm);
  void RebuildSpeech(TDm *dm);
  void RebuildPhoneAndEvents(TDm *dm);
  void RebuildEventsPage(TDm *dm);

  QTabWidget &pages;
  QWidget &alarmTab;
  QTabWidget &setPages;
  IAlarmPagesHost &host;
  QMetaObject::Connection pageChange;
  QCheckBox *telefonalhat = nullptr;
  QCheckBox *smsTKuldhet = nullptr;
  std::unique_ptr<TEventsPage> eventsPage;
  std::unique_ptr<TNyugtazasFeltetel> nyugtazasFeltetel;
  std::unique_ptr<TAlarmSoundSettings> alarmSoundSettings;
  std::unique_ptr<TSpeechSettings> speechSettings;
  std::unique_ptr<TTelefonTab> telefonTab;
  std::unique_ptr<TCallPages> callPages;
  std::unique_ptr<TEventSettings> eventSettings;
  std::unique_ptr<TGsmPage> gsmPage;
  std::unique_ptr<TMonitorPage> monitorPage;
  std::unique_ptr<TEmailPage> emailPage;
};

} // namespace tarvindo
