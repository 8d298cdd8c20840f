// PCOM client on a serial line, over a QSerialPort.
#pragma once

#include "raPcomClient.h"

#include <QSerialPort>

namespace tarvindo {

// Speaks PCOM ASCII lines on a serial line. The unit on the wire is always "00". Replies are
// found by their "/" (noise before it is dropped) and cut at WaitLength characters however the
// bytes arrive; a line cannot say which request it answers, so what arrives while no request
// is outstanding is dropped, and a request given up lets the line fall quiet (GiveUpRequest).
class TraPCom : public TraPComClient {
  Q_OBJECT

 public:
  explicit TraPCom(QObject *parent = nullptr);
  ~TraPCom() override;

  // Not sent; its low byte goes into the response record of OnResponseError.
  int SlaveAddress = 0;

  // The serial port, for its name and line settings (9600 baud, 8 data bits, no parity, one
  // stop bit, no flow control unless set).
  QSerialPort &SerialPort() { return port_; }

  // Opens the port; what was received before belongs to no request.
  void Connect();
  void Close();
  bool Connected() const { return port_.isOpen(); }

  // Takes bytes the line delivered and judges the reply once WaitLength characters are in.
  void ReceiveBytes(QByteArrayView bytes) override;

 public slots:
  // Reads what the port holds.
  void ReceiveChars();

 protected:
  bool PrepareTransport(bool &openedHere) override;
  qint64 WriteFrame(const QByteArray &frame) override;
  bool AbandonRequest() override;
  void RequestStarted() override;
  QByteArray ErrorRecord(const QByteArray &received) const override;

 private:
  QSerialPort port_;
  QByteArray receive_;
  bool receiving_ = false;
};

} // namespace tarvindo
