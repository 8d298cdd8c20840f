// The GSM modem of the station: its two serial ports, the wait through which every AT exchange
// goes, the receiver that collects what the modem says and spots incoming calls and SMS queries,
// the start-up dialogue, its counters, and the keep-alive that the timer's per-second duty runs
// through IModem.
#pragma once

#include "Modem.h"
#include "ModemLog.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace tarvindo {

struct TRuntimeContext;

// The modem's serial ports: the modem itself (GSM) and the switch of its power (GsmReset), each
// with its serial settings in the ini file's section of that name. Operations that fail throw
// std::runtime_error with the reason.
class IGsmPorts {
 public:
  virtual ~IGsmPorts() = default;
  // Reads both ports' serial settings from the ini file; the reports of values that could not be
  // read, whose defaults are taken instead.
  virtual QStringList LoadSettings() = 0;
  // The port name of GSM's settings.
  virtual QString GsmPortName() const = 0;
  // Closes GSM (errors ignored) and opens it with its settings, DTR and RTS raised where the line
  // has them; throws when it does not open.
  virtual void OpenGsm() = 0;
  virtual bool GsmOpen() = 0;
  virtual void GsmWrite(const QByteArray &bytes) = 0;
  virtual void CloseGsmPort() = 0;
  // 'receiver' gets every byte GSM receives, all that waits at each arrival.
  virtual void SetGsmReceiver(std::function<void(const QByteArray &)> receiver) = 0;
  virtual bool GsmResetOpen() = 0;
  // Opens GsmReset with its settings; throws when it does not open.
  virtual void OpenGsmReset() = 0;
  // Throws when the bytes cannot be written.
  virtual void GsmResetWrite(const QByteArray &bytes) = 0;
  // Aborts GsmReset's pending transfers and closes it; errors ignored.
  virtual void CloseGsmReset() = 0;
};

// No modem: both ports stay closed and nothing is received.
class TGsmPortsStandIn : public IGsmPorts {
 public:
  QStringList LoadSettings() override { return {}; }
  QString GsmPortName() const override { return {}; }
  void OpenGsm() override {}
  bool GsmOpen() override { return false; }
  void GsmWrite(const QByteArray &) override {}
  void CloseGsmPort() override {}
  void SetGsmReceiver(std::function<void(const QByteArray &)>) override {}
  bool GsmResetOpen() override { return false; }
  void OpenGsmReset() override {}
  void GsmResetWrite(const QByteArray &) override {}
  void CloseGsmReset() override {}
};

class TGsmModem : public IModem {
 public:
  // After a "+CLIP" line the caller counts for the rings of that call until "NO CARRIER" or until
  // no ring has come for this long.
  static constexpr int CallerKeptMs = 10000;
  // A wait looks at the modem this often, and writes an unanswered command again this often.
  static constexpr int WaitTickMs = 20;
  static constexpr int RepeatMs = 100;

  TGsmModem(TRuntimeContext &context, std::unique_ptr<IGsmPorts> ports);
  ~TGsmModem() override;
  TGsmModem(const TGsmModem &) = delete;
  TGsmModem &operator=(const TGsmModem &) = delete;

  // Only while the modem has been free for five cycles (TelefonSzabad at least 6) and GSM is open:
  // "AT" with "OK" expected while fewer than ten are unanswered; from ten on the report "A GSM
  // modem nem válaszol az AT parancsra." every second and, with the reset switch on in the
  // settings, the reset: the switch port opened when it is closed (with its initialising command
  // then), the modem's power cut at the tenth second, restored three seconds later, and three
  // seconds after that the modem started again.
  void KeepAlive() override;

  // With "Van Gsm Modem" set: GSM opened again with the ini file's settings, the reset switch's
  // port opened again when the switch is set (its initialising command sent, and its switch-on
  // command 10 ms later), and the dialogue "AT", "AT+CLIP=1", "AT+QAUDCH=" + channel (unless the
  // channel is -1), "AT+CMGF=1", "AT+CNMI=2,2,0,0,1", each waiting up to a second for "OK" and the
  // first without it ending the dialogue. Returns at once; the dialogue runs on timers and holds
  // the modem (TelefonSzabad 0) until it ends, then frees it (1); GSMAT is 0 from the start.
  // Reports its own failures. Refused, with a log line, while another dialogue holds the modem.
  void StartModem();
  // Sends 'Command' (when not empty) and waits up to 'Len' seconds for 'Answer' (and, for waits
  // of two seconds or more, "BUSY" or "NO CARRIER"), writing the command again every 100 ms while
  // unanswered. Returns at once: the wait runs on a timer and the receiver, holding the modem
  // (TelefonSzabad 0) meanwhile, and 'done' gets GSMOk from the event loop: 0 none (also when the
  // main form closes meanwhile), 1 the answer, 2 "BUSY", 3 "NO CARRIER". One wait at a time: a
  // new one ends the one under way with 0.
  void WaitForGSMOK(const QString &Command, const QString &Answer, int Len, std::function<void(int)> done);
  // A wait is under way.
  bool Waiting() const { return waiting; }
  // A dialogue (a start-up, a call, an SMS or an answered call) holds the modem.
  bool InDialogue() const { return dialogues > 0; }
  // Marks the start and the end of a dialogue; the holder of the modem calls them in pairs.
  void BeginDialogue() { ++dialogues; }
  void EndDialogue() {
    if (dialogues > 0)
      --dialogues;
  }
  // The receiver: 'bytes' as they came from GSM.
  void GSMRxChar(const QByteArray &bytes);

  // The ports' operations.
  bool GsmOpen() { return ports->GsmOpen(); }
  // Writes 'text' to GSM as it is, logged as "Write> " and the text.
  void GsmSend(const QString &text);
  void CloseGsmPort() { ports->CloseGsmPort(); }
  bool GsmResetOpen() { return ports->GsmResetOpen(); }
  // Opens the switch's port; throws when it does not open.
  void OpenGsmReset() { ports->OpenGsmReset(); }
  // Sends ParseGsmCommand('command') to the switch, reporting a bad command; throws when it cannot
  // be written.
  void GsmResetSend(const QString &command);
  void CloseGsmReset() { ports->CloseGsmReset(); }

  IGsmPorts &Ports() { return *ports; }
  TModemLog &Log() { return log; }
  // The clock the callers' expiry is measured with; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

  // Keep-alive "AT" commands the modem has left unanswered; the receiver sets it to 0 when the
  // expected answer arrives, and the reset sequence counts on in it.
  int GSMAT = 0;
  // The answers the current wait ends on: the expected one, "BUSY" and "NO CARRIER" ("" for none).
  QString GSMGood1, GSMGood2, GSMGood3;
  // What the modem said and no check has used yet.
  QString GSMValasz;
  // The outcome of the current wait (see WaitForGSMOK).
  int GSMOk = 0;
  // The receiver has taken a "NO CARRIER" (the far end hung up) since a call cleared it.
  bool CarrierLost = false;
  // "RING" indications since the last answered call.
  int RingCount = 0;
  // The number of the last SMS sender.
  QString LastSmsSender;
  // The configured phone number (Szam of Telefon2) that 'number' is; "" when it is none.
  QString ConfiguredNumber(const QString &number);

 private:
  QDateTime Now() const { return clock ? clock() : QDateTime::currentDateTime(); }
  // Works through GSMValasz in the order it came: each check that matches takes the text up to
  // the end of its match; an incomplete "+CLIP" or "+CMT:" line waits for the next chunk.
  void JudgeGSMValasz();
  void Ring();
  void CallerLine(const QString &line);
  void SmsLine(const QString &header, const QString &body);
  bool IsConfiguredNumber(const QString &number) { return !ConfiguredNumber(number).isEmpty(); }
  // The text of an SMS that asks for the last alarm.
  QString SmsQueryText() const;
  // The start-up dialogue from its step 'step' on; frees the modem when it ends.
  void RunStartDialogue(int step);
  void EndStart();
  // One pass of the wait's timer.
  void WaitTick();
  // The wait ends with GSMOk (0 with 'none').
  void FinishWait(bool none = false);

  TRuntimeContext &context;
  std::unique_ptr<IGsmPorts> ports;
  TModemLog log;
  std::function<QDateTime()> clock;
  QString caller;
  QDateTime callerTime;
  // The wait under way.
  QTimer waitTimer;
  QElapsedTimer waitElapsed;
  qint64 waitLimitMs = 0;
  qint64 lastWriteMs = 0;
  QString waitCommand;
  std::function<void(int)> waitDone;
  bool waiting = false;
  int dialogues = 0;
};

} // namespace tarvindo
