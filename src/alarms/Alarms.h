// The alarm, event and notification steps that the main form's life cycle and scan cycle call:
// the alarm handling of a completed cycle, the call and SMS queue, speech, the GSM modem and the
// beep device.
#pragma once

#include "GsmModem.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tarvindo {

struct TRuntimeContext;

class IAlarms {
 public:
  virtual ~IAlarms() = default;

  // The body of the alarm and event handling of one completed cycle.
  virtual void HandleAlarms() = 0;
  // Works the call and SMS queue.
  virtual void HandlePhone() = 0;
  // Creates the speech object.
  virtual std::unique_ptr<QObject> CreateSpVoice() = 0;
  // Fills the voice list.
  virtual void CreateSpeechEngine() = 0;
  // The GSM modem, whose keep-alive the timer's duty runs through the runtime context.
  virtual IModem &Modem() = 0;
  // Starts the GSM modem.
  virtual void StartModem() = 0;
  // Closes the serial port of the GSM modem.
  virtual void CloseGsmPort() = 0;
  // Stops the continuous beep tone when one sounds.
  virtual void StopBeepTone() = 0;
  // Click handlers of the check boxes "SMS-t küldhet" and "Telefonálhat".
  virtual void SMStKuldhetClick() = 0;
  virtual void TelefonalhatClick() = 0;
};

// Until the alarm subsystem is built: no alarm handling, a modem whose ports stay closed, no sound;
// the phone queue only counts the modem's free cycles.
class TAlarmsStandIn : public IAlarms {
 public:
  explicit TAlarmsStandIn(TRuntimeContext &context)
      : context(context), modem(context, std::make_unique<TGsmPortsStandIn>()) {}

  void HandleAlarms() override {}
  // Counts TelefonSzabad up to 6, as the queue does while the modem is free.
  void HandlePhone() override;
  // A plain object named "SpVoice" without voice.
  std::unique_ptr<QObject> CreateSpVoice() override;
  void CreateSpeechEngine() override {}
  IModem &Modem() override { return modem; }
  void StartModem() override { modem.StartModem(); }
  void CloseGsmPort() override { modem.CloseGsmPort(); }
  void StopBeepTone() override {}
  void SMStKuldhetClick() override {}
  void TelefonalhatClick() override {}

 protected:
  TRuntimeContext &context;
  TGsmModem modem;
};

} // namespace tarvindo
