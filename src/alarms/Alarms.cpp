#include "Alarms.h"

#include "AlarmEngine.h"
#include "AlarmSounds.h"
#include "AudioOutput.h"
#include "CallQueue.h"
#include "GsmPorts.h"
#include "SmsGateway.h"
#include "SpVoice.h"

#include "DmData.h"
#include "RunState.h"
#include "RuntimeContext.h"

namespace tarvindo {

void TAlarmsStandIn::HandlePhone() {
  int &free = context.Run.TelefonSzabad;
  if (free >= 1 && free <= 5)
    ++free;
}

QObject *TAlarmsStandIn::CreateSpVoice() {
  if (!spVoice) {
    spVoice = std::make_unique<QObject>();
    spVoice->setObjectName(QStringLiteral("SpVoice"));
  }
  return spVoice.get();
}

namespace {

// The engine's way to the sounds that TAlarms owns: the main form's close and the settings page
// reach them too.
class TSoundsLink : public IAlarmSounds {
 public:
  explicit TSoundsLink(IAlarmSounds &sounds) : sounds(sounds) {}
  void StartEventSound() override { sounds.StartEventSound(); }
  void StartAlarmSound() override { sounds.StartAlarmSound(); }
  void StopAlarmSound() override { sounds.StopAlarmSound(); }
  void SilenceAlarm() override { sounds.SilenceAlarm(); }

 private:
  IAlarmSounds &sounds;
};

// The engine's way to the queue that TAlarms owns and works.
class TCallQueueLink : public ICallQueue {
 public:
  explicit TCallQueueLink(ICallQueue &queue) : queue(queue) {}
  void RebuildCallQueue() override { queue.RebuildCallQueue(); }

 private:
  ICallQueue &queue;
};

} // namespace

TAlarms::TAlarms(TRuntimeContext &context, const TAlarmsHosts &hosts)
    : TAlarmsStandIn(context, std::make_unique<TGsmPorts>()), hosts(hosts),
      audio(std::make_unique<TAudioOutput>(context.Errors)),
      sounds(std::make_unique<TAlarmSounds>(context, *audio)),
      engine(std::make_unique<TAlarmEngine>(context, hosts)) {
  engine->SetSounds(std::make_unique<TSoundsLink>(*sounds));
  speechTimer.setInterval(10);
  QObject::connect(&speechTimer, &QTimer::timeout, &speechTimer, [this] { SpeechTick(); });
  // The call queue, rebuilt by the engine and worked after the scan cycles.
  {
    TCallQueueLinks links;
    links.RunTime = [this] { return engine->RunTime(); };
    links.Now = [this] { return engine->Now(); };
    links.Expand = [this](const QString &text) { return engine->ExpandAlarmText(text); };
    links.Send = [this](bool sms, const QString &text, const QString &number,
                        std::function<void(bool)> done) {
      if (sms)
        SendSMS(text, number, std::move(done));
      else
        Hivas(text, number, std::move(done));
    };
    links.Gateway = [this] { return SettingOf(this->context.Data, "SeeMeSms", false).toBool(); };
    links.SendLater = [this](const QString &text, const QString &number, std::function<void(bool)> done) {
      SendGatewaySms(text, number, std::move(done));
    };
    calls = std::make_unique<TCallQueue>(context, hosts.Phone, std::move(links));
    engine->SetCallQueue(std::make_unique<TCallQueueLink>(*calls));
  }
}

TAlarms::~TAlarms() = default;

bool TAlarms::HandleAlarms() {
  return engine->HandleAlarms();
}
QString TAlarms::ExpandAlarmText(const QString &text) {
  return engine->ExpandAlarmText(text);
}
QStringList TAlarms::GetEventText(int eventGroupID) {
  return engine->GetEventText(eventGroupID);
}
void TAlarms::Nyugtazas(bool plc) {
  engine->Nyugtazas(plc);
}
void TAlarms::StopBeepTone() {
  sounds->StopBeepTone();
}
QTimer &TAlarms::BeepTimer() {
  return sounds->BeepTimer;
}
QTimer &TAlarms::EventBeepTimer() {
  return sounds->EventBeepTimer;
}
void TAlarms::SpeedButton1Click() {
  sounds->SpeedButton1Click();
}
void TAlarms::SpeedButton2Click() {
  sounds->SpeedButton2Click();
}

} // namespace tarvindo
