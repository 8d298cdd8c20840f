// The GSM modem's two serial ports over the serial-port library: GSM for the modem and GsmReset
// for the relay board that switches its power, each with its serial settings in the ini file's
// section of its name.
#pragma once

#include "GsmModem.h"
#include "SerialSettings.h"

#include <QObject>
#include <QSerialPort>

namespace tarvindo {

class TIniFile;

// The serial settings of a port kept in the ini file's section 'section' (keys "Port",
// "BaudRate", "DataBits", "Parity" 0 none, 1 odd, 2 even, "StopBits"). A missing value takes the
// default (9600 baud, 8 data bits, no parity, one stop bit); one that cannot be read too, and its
// report is added to 'bad' when given.
TSerialSettings ReadPortSettings(const TIniFile &ini, const QString &section, QStringList *bad = nullptr);
// Writes them there; false when the ini file cannot be written.
bool WritePortSettings(TIniFile &ini, const QString &section, const TSerialSettings &settings);

class TGsmPorts : public QObject, public IGsmPorts {
  Q_OBJECT

 public:
  explicit TGsmPorts(QObject *parent = nullptr);
  ~TGsmPorts() override;

  QStringList LoadSettings() override;
  QString GsmPortName() const override { return gsmSettings.Serial; }
  void OpenGsm() override;
  bool GsmOpen() override { return GSM.isOpen(); }
  void GsmWrite(const QByteArray &bytes) override;
  void CloseGsmPort() override;
  void SetGsmReceiver(std::function<void(const QByteArray &)> receiver) override {
    this->receiver = std::move(receiver);
  }
  bool GsmResetOpen() override { return GsmReset.isOpen(); }
  void OpenGsmReset() override;
  void GsmResetWrite(const QByteArray &bytes) override;
  void CloseGsmReset() override;

  QSerialPort GSM;
  QSerialPort GsmReset;

 private:
  // Every byte that waits, at each arrival.
  void GSMRxChar();

  TSerialSettings gsmSettings;
  TSerialSettings resetSettings;
  std::function<void(const QByteArray &)> receiver;
};

} // namespace tarvindo
