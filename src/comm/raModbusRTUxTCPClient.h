// Modbus RTU frames over a TCP connection, to serial devices behind a converter.
#pragma once

#include "raModbusRTUClient.h"
#include "raPlcTcpLink.h"

namespace tarvindo {

// RTU frames, CRC included, over TCP. A request on a closed socket starts connecting and goes
// out once connected, within TimeOut ms or not at all; a connection a request opened stays until
// the reply or TimeOut.
class TraModBusRTUxTCPClient : public TraModBusRTUFramedClient {
  Q_OBJECT

 public:
  explicit TraModBusRTUxTCPClient(QObject *parent = nullptr);
  ~TraModBusRTUxTCPClient() override;

  // Converter address and port ("502" unless set).
  QString Addr;
  QString Port = QStringLiteral("502");

  void Connect();
  void Close();
  bool Connected() const { return link_.Connected(); }
  QTcpSocket &Socket() { return link_.Socket(); }

 public slots:
  void DataAvailable();

 protected:
  bool PrepareTransport(bool &openedHere) override;
  qint64 WriteFrame(const QByteArray &frame) override;
  void AfterSend(bool openedHere, bool sentAll) override;
  void RequestFinished() override;
  void ResyncTransport() override;

 private:
  TPlcTcpLink link_;
};

} // namespace tarvindo
