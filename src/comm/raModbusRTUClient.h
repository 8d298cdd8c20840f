// Modbus RTU clients: the part both transports share, and the client on a serial line.
#pragma once

#include "SerialSettings.h"
#include "raModbusClient.h"

#include <QSerialPort>

namespace tarvindo {

class TModbusRTUFraming;

// RTU frames (slave address, PDU, CRC-16) on whatever transport a subclass gives them. Replies
// are gathered from the byte stream however it is cut, and bytes that cannot begin a reply of
// the addressed slave are dropped in front of it. A reply names no request, so a request given
// up lets the line fall quiet before the next one (GiveUpRequest).
class TraModBusRTUFramedClient : public TraModBusClient {
  Q_OBJECT

 public:
  // The slave the next request goes to (its low byte).
  int SlaveAddress() const;
  void SetSlaveAddress(int address);

 protected:
  explicit TraModBusRTUFramedClient(QObject *parent);

 private:
  TModbusRTUFraming &RtuFraming() const;
};

// Speaks Modbus RTU on a serial line. No inter-frame silence is timed: frames are found by
// their address, function code and length.
class TraModBusRTUClient : public TraModBusRTUFramedClient {
  Q_OBJECT

 public:
  explicit TraModBusRTUClient(QObject *parent = nullptr);
  ~TraModBusRTUClient() override;

  // The serial port, for its name and line settings (9600 baud, 8 data bits, no parity, one
  // stop bit, no flow control unless set).
  QSerialPort &SerialPort() { return port_; }

  // Opens the port as it is set up; what was received before belongs to no request.
  void Connect();
  // Sets the line up from 'settings' and opens it, raising DTR; the messages of the steps that
  // failed go to 'messages'. True when the port is open.
  bool Open(const TSerialSettings &settings, QStringList &messages);
  void Close();
  bool Connected() const { return port_.isOpen(); }

 signals:
  void OnAfterOpen();
  void OnAfterClose();

 public slots:
  // Reads every byte the port holds: the port does not signal bytes left unread again.
  void ReceiveChars();

 protected:
  bool PrepareTransport(bool &openedHere) override;
  qint64 WriteFrame(const QByteArray &frame) override;

 private:
  QSerialPort port_;
};

} // namespace tarvindo
