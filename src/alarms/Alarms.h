// The alarm, event and notification steps that the main form's life cycle and scan cycle call:
// the alarm handling of a completed cycle, the alarm texts and the acknowledgement that the screens
// use, the call and SMS queue, speech, the GSM modem, the alarm sounds and the beep device.
#pragma once

#include "AlarmHosts.h"
#include "GsmModem.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace tarvindo {

struct TRuntimeContext;

class IAlarms {
 public:
  virtual ~IAlarms() = default;

  // The body of the alarm and event handling of one completed cycle; false when the steps after
  // its condition pass failed.
  virtual bool HandleAlarms() = 0;
  // ExpandAlarmText: 'text' with its expressions in braces replaced by their values.
  virtual QString ExpandAlarmText(const QString &text) = 0;
  // GetEventText: the lines of the active alarms and events of an event group (0: of all).
  virtual QStringList GetEventText(int eventGroupID) = 0;
  // Nyugtazas: acknowledges; 'plc' when the acknowledgement condition caused it, not a map button.
  // A failure to write its Alarms row reaches the caller.
  virtual void Nyugtazas(bool plc) = 0;
  // Works the call and SMS queue.
  virtual void HandlePhone() = 0;
  // The speech object, created at the first call; the alarm subsystem owns it.
  virtual QObject *CreateSpVoice() = 0;
  // Fills the voice list and selects the configured voice.
  virtual void CreateSpeechEngine() = 0;
  // "Beszéd teszt": speaks the test text with the configured volume, pitch and rate.
  virtual void SpeechTestBtnClick() = 0;
  // The GSM modem, whose keep-alive the timer's duty runs through the runtime context.
  virtual TGsmModem &Modem() = 0;
  // Starts the GSM modem.
  virtual void StartModem() = 0;
  // Closes the serial port of the GSM modem.
  virtual void CloseGsmPort() = 0;
  // Stops the continuous beep tone when one sounds.
  virtual void StopBeepTone() = 0;
  // The siren's timer (800 ms) and the one that ends an event beep (200 ms).
  virtual QTimer &BeepTimer() = 0;
  virtual QTimer &EventBeepTimer() = 0;
  // The sound tests beside "Riasztás hang" and "Esemény hang" on the settings page.
  virtual void SpeedButton1Click() = 0;
  virtual void SpeedButton2Click() = 0;
  // Click handlers of the check boxes "SMS küldés engedélyezve" (SMStKuldhet) and "Telefon hívás
  // engedélyezve" (Telefonalhat), after the click has changed the box.
  virtual void SMStKuldhetClick() = 0;
  virtual void TelefonalhatClick() = 0;
  // WM_IncomingCall: the modem rings from a configured number and the call is to be answered.
  virtual void WMIncomingCall() = 0;
  // WM_SmsRequest: an SMS from a configured number asks for the last alarm.
  virtual void WMSmsRequest() = 0;

  // --- The modem's test buttons, for the number selected in the phone list; each returns the
  // message to show the user, empty when there is none ---
  // "Teszt hívás ...": calls the number at once.
  virtual QString ModemTestBtnClick() = 0;
  // "Utolsó riasztás ... (hívás)" and "(SMS)": queue the newest alarm's text, due now.
  virtual QString ModemCallTestBtnClick() = 0;
  virtual QString ModemSMSTestBtnClick() = 0;
};

// Before the alarm engine: no alarm handling, texts as they are, a modem whose ports stay closed,
// no sound; the phone queue only counts the modem's free cycles. TAlarms keeps this behaviour for
// the operations whose units come later.
class TAlarmsStandIn : public IAlarms {
 public:
  explicit TAlarmsStandIn(TRuntimeContext &context)
      : TAlarmsStandIn(context, std::make_unique<TGsmPortsStandIn>()) {}

  bool HandleAlarms() override { return true; }
  QString ExpandAlarmText(const QString &text) override { return text; }
  QStringList GetEventText(int) override { return {}; }
  void Nyugtazas(bool) override {}
  // Counts TelefonSzabad up to 6, as the queue does while the modem is free.
  void HandlePhone() override;
  // A plain object named "SpVoice" without voice.
  QObject *CreateSpVoice() override;
  void CreateSpeechEngine() override {}
  void SpeechTestBtnClick() override {}
  TGsmModem &Modem() override { return modem; }
  void StartModem() override { modem.StartModem(); }
  void CloseGsmPort() override { modem.CloseGsmPort(); }
  void StopBeepTone() override {}
  // Timers that never run.
  QTimer &BeepTimer() override { return beepTimer; }
  QTimer &EventBeepTimer() override { return eventBeepTimer; }
  void SpeedButton1Click() override {}
  void SpeedButton2Click() override {}
  void SMStKuldhetClick() override {}
  void TelefonalhatClick() override {}
  void WMIncomingCall() override {}
  void WMSmsRequest() override {}
  QString ModemTestBtnClick() override { return {}; }
  QString ModemCallTestBtnClick() override { return {}; }
  QString ModemSMSTestBtnClick() override { return {}; }

 protected:
  // The modem over 'ports'.
  TAlarmsStandIn(TRuntimeContext &context, std::unique_ptr<IGsmPorts> ports)
      : context(context), modem(context, std::move(ports)) {}

  TRuntimeContext &context;
  TGsmModem modem;
  QTimer beepTimer;
  QTimer eventBeepTimer;

 private:
  std::unique_ptr<QObject> spVoice;
};

class TAlarmEngine;
class TAlarmSounds;
class TAudioOutput;
class TCallQueue;
class TGatewayRequest;
class TSpVoice;
struct TGatewayReply;
struct TSpeechParams;

// The alarm subsystem the composition root attaches: the event and alarm engine over the context,
// answering the main window through 'hosts', the alarm sounds on the sound output, and the GSM
// modem on its serial ports, the call queue worked through the modem. Its views are stand-ins until
// their units are set in the engine.
class TAlarms : public TAlarmsStandIn {
 public:
  TAlarms(TRuntimeContext &context, const TAlarmsHosts &hosts);
  ~TAlarms() override;

  bool HandleAlarms() override;
  QString ExpandAlarmText(const QString &text) override;
  QStringList GetEventText(int eventGroupID) override;
  void Nyugtazas(bool plc) override;
  void StopBeepTone() override;
  QTimer &BeepTimer() override;
  QTimer &EventBeepTimer() override;
  void SpeedButton1Click() override;
  void SpeedButton2Click() override;
  // The box's change confirmed ("Engedélyezi ...?" / "Letiltja ...?", undone on Cancel), the user
  // value change written with the old and the resulting state, and, with the box checked and the
  // modem's port closed, the modem started.
  void SMStKuldhetClick() override;
  void TelefonalhatClick() override;

  // --- Speech and voice calls (AlarmsCall.cpp) ---
  // The speech object on the sound output.
  QObject *CreateSpVoice() override;
  TSpVoice &Voice();
  // The voices listed anew and the one of the setting SpeechEngine chosen (none when it is not
  // among them); a failure is reported as "Hiba a beszéd szintetizátor indításakor." and the
  // reason, and leaves no voice.
  void CreateSpeechEngine() override;
  // Returns at once: the test text is made beside the event loop and sounds when it is ready; a
  // failure is reported as "Hiba a beszéd tesztjekor. " and the reason.
  void SpeechTestBtnClick() override;
  // Calls 'Telszam' and, once answered, speaks 'Alarm' up to three times; 'done' gets true when
  // the call was answered and spoken. Returns at once: the speech is made on a thread beside the
  // event loop, the dialogue runs on the modem's timers, and 'done' comes when the call has ended
  // (at once, false, while another dialogue holds the modem). A speech that cannot be made or
  // played fails the call before the modem is touched, reported once while the reason stays. The
  // modem is held (TelefonSzabad 0) from the first command to the end, and a call once answered
  // is hung up however it ends.
  void Hivas(const QString &Alarm, const QString &Telszam, std::function<void(bool)> done);
  // Answers the call and, a second later, speaks the newest alarm once, holding the modem from
  // "ATA" to "ATH". Returns at once; the answer runs on timers.
  void WMIncomingCall() override;
  // Speech under way: set before speaking, cleared when it has played out or the far end hung up.
  bool Beszel = false;
  // The passes of 10 ms a speech may take before the voice counts as hung.
  int SpeechWaitPasses = 10000;
  // How long a dialled call waits for its answer.
  static constexpr int DialWaitSec = 40;

  // --- Call queue (AlarmsQueue.cpp) ---
  // Works at most one queued call or SMS, with neither a modem nor the SMS gateway nothing.
  void HandlePhone() override;
  TCallQueue &Calls() { return *calls; }
  QString ModemTestBtnClick() override;
  QString ModemCallTestBtnClick() override;
  QString ModemSMSTestBtnClick() override;

  // --- SMS (AlarmsSms.cpp) ---
  // Sends 'Alarm' as an SMS to 'Telszam' through the modem when GsmModem is set and SeeMeSms is
  // not; 'done' gets true when the modem confirmed it, false otherwise (the gateway's SMS go
  // through SendGatewaySms). Returns at once; the dialogue runs on the modem's timers and holds
  // the modem (TelefonSzabad 0) until it ends, then frees it (1).
  void SendSMS(const QString &Alarm, const QString &Telszam, std::function<void(bool)> done);
  // Starts sending 'Alarm' to 'Telszam' through the HTTPS gateway; 'done' gets true once the
  // gateway's answer holds "result=OK", false on any failure, always from the event loop. The
  // modem is not held meanwhile. The request ends after [Installation] SeeMeTimeOut of the ini
  // file (seconds, DefaultGatewayTimeOutSec when unset) and trusts the CA certificates of
  // [Installation] SeeMeCaFile instead of the system's when that is set. A request still under
  // way is abandoned (its 'done' never comes).
  void SendGatewaySms(const QString &Alarm, const QString &Telszam, std::function<void(bool)> done);
  // Queues the newest alarm's text (or "Még nem volt riasztás.") as an SMS due now to the
  // configured number the last SMS sender is.
  void WMSmsRequest() override;
  // Adds 'Msg' to the modem log.
  void Display(const QString &Msg) { modem.Log().Add(Msg); }
  // The last gateway request succeeded.
  bool SeeMeResult = false;
  // The gateway's time-out when the ini file sets none.
  static constexpr int DefaultGatewayTimeOutSec = 1000;
  // Whether the PC has a way out to the internet; the routing tables' answer unless replaced.
  std::function<bool()> InternetConnected;

  TAlarmEngine &Engine() { return *engine; }
  TAlarmSounds &Sounds() { return *sounds; }
  // The sound output of the sounds (and of speech).
  TAudioOutput &Audio() { return *audio; }

 private:
  void PhoneBoxClick(TPhoneBox box);
  // GSM opened with the ini file's settings when it is closed; false, reported, when it stays
  // closed.
  bool OpenModem();
  struct TSms;
  void SmsStep(const std::shared_ptr<TSms> &sms, int step);
  void EndSms(const std::shared_ptr<TSms> &sms, bool result);
  struct TCall;
  // The call's step 'step': 0 "AT", 1 the audio channel, 2 "+COLP", 3 the dialling, 4 one
  // repetition of the speech, 5 the hang-up.
  void CallStep(const std::shared_ptr<TCall> &call, int step);
  // Inside a handler: the error reported and the call ended.
  void FailCall(const std::shared_ptr<TCall> &call);
  void EndCall(const std::shared_ptr<TCall> &call, bool result);
  // The gateway's answer logged and judged.
  bool GatewayAnswer(const TGatewayReply &reply);
  // The volume, pitch and rate of the settings row.
  TSpeechParams SpeechParams();
  // Waits on a timer while Beszel holds; 'done' gets true when the far end hung up meanwhile.
  void WaitForSpeech(std::function<void(bool)> done);
  void SpeechTick();
  // The voice chosen anew, after a speech that hung or was cut off.
  void RecreateVoice();
  // The text of the newest Alarms row, or 'none' when there is no row.
  QString NewestAlarmText(const QString &none = QStringLiteral("Még nem volt riasztás."));
  // Queues the newest alarm's text to the number selected in the phone list, due now.
  QString QueueTest(bool sms);

  TAlarmsHosts hosts;
  std::unique_ptr<TAudioOutput> audio;
  std::unique_ptr<TAlarmSounds> sounds;
  std::unique_ptr<TAlarmEngine> engine;
  std::unique_ptr<TSpVoice> voice;
  // Why the last call's speech could not be made; "" once one could. Reported once per reason.
  QString speechFailure;
  // The wait for a speech's end: its passes of 10 ms and what comes after it.
  QTimer speechTimer;
  int speechPass = 0;
  std::function<void(bool)> speechDone;
  std::unique_ptr<TCallQueue> calls;
  // The gateway's request under way; gone first, so that its answer never meets a queue that is.
  std::unique_ptr<TGatewayRequest> gateway;
};

} // namespace tarvindo
