// The GSM modem of the station: its two serial ports, its start and close, its counters, and the
// keep-alive that the timer's per-second duty runs through IModem.
#pragma once

#include "Modem.h"

#include <QString>

#include <memory>

namespace tarvindo {

struct TRuntimeContext;

// The modem's serial ports: the modem itself (GSM) and the switch of its power (GsmReset). The
// alarm subsystem's serial side implements them; until it is built the stand-in below keeps both
// closed.
class IGsmPorts {
 public:
  virtual ~IGsmPorts() = default;
  // GSM is open; sends it 'text' as it is.
  virtual bool GsmOpen() = 0;
  virtual void GsmSend(const QString &text) = 0;
  // GsmReset: open, opened (throws when it fails), sent ParseGsmCommand('command') (throws when it
  // fails), and closed with its pending transfers aborted (errors ignored).
  virtual bool GsmResetOpen() = 0;
  virtual void OpenGsmReset() = 0;
  virtual void GsmResetSend(const QString &command) = 0;
  virtual void CloseGsmReset() = 0;
  // With the modem switched on in the settings: GSM closed (errors ignored) and opened again with
  // the ini file's serial settings, GsmReset opened again when the reset switch is on, and the
  // modem initialised. Reports its own failures.
  virtual void OpenModem() = 0;
  // Closes GSM.
  virtual void CloseGsmPort() = 0;
};

// No modem: both ports stay closed.
class TGsmPortsStandIn : public IGsmPorts {
 public:
  bool GsmOpen() override { return false; }
  void GsmSend(const QString &) override {}
  bool GsmResetOpen() override { return false; }
  void OpenGsmReset() override {}
  void GsmResetSend(const QString &) override {}
  void CloseGsmReset() override {}
  void OpenModem() override {}
  void CloseGsmPort() override {}
};

class TGsmModem : public IModem {
 public:
  TGsmModem(TRuntimeContext &context, std::unique_ptr<IGsmPorts> ports);

  // Only while the modem has been free for five cycles (TelefonSzabad at least 6) and GSM is open:
  // "AT" with "OK" expected while fewer than ten are unanswered; from ten on the report "A GSM
  // modem nem válaszol az AT parancsra." every second and, with the reset switch on in the
  // settings, the reset: the switch cuts the modem's power at the tenth second, restores it three
  // seconds later, and three seconds after that the modem is started again.
  void KeepAlive() override;
  // StartModem: GSMAT back to 0, then the ports opened and the modem initialised.
  void StartModem();
  // Closes the modem's port.
  void CloseGsmPort();

  IGsmPorts &Ports() { return *ports; }

  // Keep-alive "AT" commands the modem has left unanswered; the modem's receive handler sets it to
  // 0 when one of the answers GSMGood1 to GSMGood3 arrives, and the reset sequence counts on in it.
  int GSMAT = 0;
  QString GSMGood1, GSMGood2, GSMGood3;

 private:
  TRuntimeContext &context;
  std::unique_ptr<IGsmPorts> ports;
};

} // namespace tarvindo
