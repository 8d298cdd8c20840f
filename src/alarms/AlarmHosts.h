// What the alarm handling reaches beyond its engine. The main window answers the narrow host
// interfaces (popup maps, the mail queue, the phone switches, the expression builder). The sounds,
// the alarm and event views and the call queue are units of their own that come later: until
// then each is a stand-in that records its calls. The PLC objects' alarm flags are read through a
// small view of the PLC list.
#pragma once

#include "AlarmLines.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvindo {

class IMailQueue;
class TDataSet;
struct TRuntimeContext;

// --- Answered by the main window -------------------------------------------------------------------

// Opens popup maps (the screens sit above the alarms).
class IAlarmPopups {
 public:
  virtual ~IAlarmPopups() = default;
  // Opens the map page 'mapId' as a popup map.
  virtual void PopupMap(int mapId) = 0;
};

// The mail queue in force, through which alarm e-mails are made.
class IAlarmMail {
 public:
  virtual ~IAlarmMail() = default;
  virtual IMailQueue &MailQueue() = 0;
};

// The enabling boxes of the phone page: "Telefon hívás engedélyezve" and "SMS küldés engedélyezve".
enum class TPhoneBox { Telefonalhat, SMStKuldhet };

// The switches of the phone.
class IAlarmPhone {
 public:
  virtual ~IAlarmPhone() = default;
  // Calling (Telefonalhat) or SMS sending (SMStKuldhet) is switched on.
  virtual bool CallsEnabled() = 0;
  // The box is checked.
  virtual bool PhoneBoxChecked(TPhoneBox box) = 0;
  // Checks or unchecks the box without running its click handler.
  virtual void SetPhoneBoxChecked(TPhoneBox box, bool checked) = 0;
  // Asks 'text' with the buttons Yes and Cancel; true for Yes.
  virtual bool ConfirmPhoneBox(const QString &text) = 0;
};

// The expression builder, for the settings' acknowledgement condition.
class IAlarmExpressions {
 public:
  virtual ~IAlarmExpressions() = default;
  // Opens the builder on the text of the field 'fieldName' of the current row of 'dataSet'.
  virtual void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) = 0;
};

// What the main window implements for the alarm subsystem.
struct TAlarmsHosts {
  IAlarmPopups &Popups;
  IAlarmMail &Mail;
  IAlarmPhone &Phone;
  IAlarmExpressions &Expressions;
};

// --- Units that come later ---------------------------------------------------------------------------

// The alarm and event sounds.
class IAlarmSounds {
 public:
  virtual ~IAlarmSounds() = default;
  // A new event: the event sound and the event beep, by the settings.
  virtual void StartEventSound() = 0;
  // A new alarm: the alarm sound with its repeats and the siren, by the settings; a sound that
  // starts sets bit 8 of the alarm word. Throws when a sound cannot start.
  virtual void StartAlarmSound() = 0;
  // No alarm line is left: the alarm sound stops (the siren sounds on).
  virtual void StopAlarmSound() = 0;
  // Acknowledgement: the siren, its tone and the alarm sound stop; the event sound plays on.
  virtual void SilenceAlarm() = 0;
};

// The alarm list (the main window's AlarmsMemo and the alarm window's Memo1), the event list
// (EventsMemo), the alarm window and the event grids.
class IAlarmViews {
 public:
  virtual ~IAlarmViews() = default;
  // The font of the alarm window's list, which the alarm lines take.
  virtual TLineFont AlarmFont() = 0;
  // The alarm list shows 'lines'; painted at once when 'repaint'.
  virtual void ShowAlarmLines(const TAlarmLines &lines, bool repaint) = 0;
  // The event list shows 'lines'.
  virtual void ShowEventLines(const TAlarmLines &lines) = 0;
  // The alarm window shown without being activated, in the top-most band when 'stayOnTop'.
  virtual void ShowAlarmWindow(bool stayOnTop) = 0;
  virtual void HideAlarmWindow() = 0;
  // The event grids query their rows again a moment later (EventRefreshTimer started anew).
  virtual void RestartEventRefreshTimer() = 0;
};

// The call and SMS queue.
class ICallQueue {
 public:
  virtual ~ICallQueue() = default;
  // Builds the queue again from the current alarm state.
  virtual void RebuildCallQueue() = 0;
};

// Until the sounds are built: nothing sounds; the calls are recorded.
class TAlarmSoundsStandIn : public IAlarmSounds {
 public:
  void StartEventSound() override { Calls << QStringLiteral("StartEventSound"); }
  void StartAlarmSound() override { Calls << QStringLiteral("StartAlarmSound"); }
  void StopAlarmSound() override { Calls << QStringLiteral("StopAlarmSound"); }
  void SilenceAlarm() override { Calls << QStringLiteral("SilenceAlarm"); }

  QStringList Calls;
};

// Until the alarm window and the lists are built: the lines are kept and the calls recorded.
class TAlarmViewsStandIn : public IAlarmViews {
 public:
  TLineFont AlarmFont() override { return Font; }
  void ShowAlarmLines(const TAlarmLines &lines, bool repaint) override {
    AlarmLines = lines;
    Calls << (repaint ? QStringLiteral("ShowAlarmLines repaint") : QStringLiteral("ShowAlarmLines"));
  }
  void ShowEventLines(const TAlarmLines &lines) override {
    EventLines = lines;
    Calls << QStringLiteral("ShowEventLines");
  }
  void ShowAlarmWindow(bool stayOnTop) override {
    Calls << (stayOnTop ? QStringLiteral("ShowAlarmWindow top") : QStringLiteral("ShowAlarmWindow"));
  }
  void HideAlarmWindow() override { Calls << QStringLiteral("HideAlarmWindow"); }
  void RestartEventRefreshTimer() override { Calls << QStringLiteral("RestartEventRefreshTimer"); }

  // The alarm window's list is Tahoma.
  TLineFont Font{QStringLiteral("Tahoma"), 10};
  TAlarmLines AlarmLines;
  TAlarmLines EventLines;
  QStringList Calls;
};

// Until the call queue is built: the rebuilds are counted.
class TCallQueueStandIn : public ICallQueue {
 public:
  void RebuildCallQueue() override { ++Rebuilds; }

  int Rebuilds = 0;
};

// --- The PLC objects ---------------------------------------------------------------------------------

// One PLC's communication-alarm state: the flags the alarm handling reads and clears, the time it
// sets, and the PLC's alarm time-out and name.
struct TPlcAlarm {
  bool &UjRiasztas;
  bool &RiasztasTorles;
  bool PlcError;
  QDateTime &AlarmTime;
  int ALarmOut;
  QString Name;
};

class IPlcAlarmView {
 public:
  virtual ~IPlcAlarmView() = default;
  // The PLCs of the PLC list, in its order.
  virtual std::vector<TPlcAlarm> PlcAlarms() = 0;
};

// The PLC objects of the context's PLC list (none without one).
class TPlcListAlarmView : public IPlcAlarmView {
 public:
  explicit TPlcListAlarmView(TRuntimeContext &context) : context(context) {}
  std::vector<TPlcAlarm> PlcAlarms() override;

 private:
  TRuntimeContext &context;
};

} // namespace tarvindo
