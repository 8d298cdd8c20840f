// The alarm, event and notification steps that the main form's life cycle and scan cycle call:
// the alarm handling of a completed cycle, the call and SMS queue, speech, the GSM modem and the
// beep device.
#pragma once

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
  // Starts the GSM modem.
  virtual void StartModem() = 0;
  // Closes the serial port of the GSM modem.
  virtual void CloseGsmPort() = 0;
  // The modem's port (GSM) is open; sends it 'text' as it is.
  virtual bool GsmOpen() = 0;
  virtual void GsmSend(const QString &text) = 0;
  // The port of the modem's power switch (GsmReset): open, opened (throws when it fails), sent
  // ParseGsmCommand('command') (throws when it fails), and closed with its pending transfers
  // aborted (errors ignored).
  virtual bool GsmResetOpen() = 0;
  virtual void OpenGsmReset() = 0;
  virtual void GsmResetSend(const QString &command) = 0;
  virtual void CloseGsmReset() = 0;
  // EmailStatus: shown while queued mails are being sent; SendEmail sends them.
  virtual bool EmailStatusVisible() = 0;
  virtual void SendEmail() = 0;
  // Stops the continuous beep tone when one sounds.
  virtual void StopBeepTone() = 0;
  // Click handlers of the check boxes "SMS-t küldhet" and "Telefonálhat".
  virtual void SMStKuldhetClick() = 0;
  virtual void TelefonalhatClick() = 0;
};

// Until the alarm subsystem is built: no alarm handling, no modem (its ports stay closed), no
// sound, no mail sender; the phone queue only counts the modem's free cycles.
class TAlarmsStandIn : public IAlarms {
 public:
  explicit TAlarmsStandIn(TRuntimeContext &context) : context(context) {}

  void HandleAlarms() override {}
  // Counts TelefonSzabad up to 6, as the queue does while the modem is free.
  void HandlePhone() override;
  // A plain object named "SpVoice" without voice.
  std::unique_ptr<QObject> CreateSpVoice() override;
  void CreateSpeechEngine() override {}
  void StartModem() override {}
  void CloseGsmPort() override {}
  bool GsmOpen() override { return false; }
  void GsmSend(const QString &) override {}
  bool GsmResetOpen() override { return false; }
  void OpenGsmReset() override {}
  void GsmResetSend(const QString &) override {}
  void CloseGsmReset() override {}
  bool EmailStatusVisible() override { return false; }
  void SendEmail() override {}
  void StopBeepTone() override {}
  void SMStKuldhetClick() override {}
  void TelefonalhatClick() override {}

 protected:
  TRuntimeContext &context;
};

} // namespace tarvindo
