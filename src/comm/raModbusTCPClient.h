// Modbus TCP client over a QTcpSocket.
#pragma once

#include "raModbusClient.h"
#include "raPlcTcpLink.h"

namespace tarvindo {

class TModbusTCPFraming;

// Speaks Modbus TCP to one server: MBAP frames, the transaction number low byte first, bit
// areas addressed in words of 16 bits. Replies are framed by the MBAP length however the
// bytes arrive.
class TraModBusTCPClient : public TraModBusClient {
  Q_OBJECT

 public:
  explicit TraModBusTCPClient(QObject *parent = nullptr);
  ~TraModBusTCPClient() override;

  // Server address and port ("502" unless set).
  QString Addr;
  QString Port = QStringLiteral("502");
  // A request on a closed socket starts connecting and goes out once connected; a connect not
  // made within TimeOut ms is given up with it.
  bool AutoConnect = true;
  // A connection the client closed itself because the stream lost its frame boundaries is
  // opened again by the next request, whatever AutoConnect says.
  bool ReopenPending() const { return link_.ReopenPending(); }

  quint8 UnitID() const;
  void SetUnitID(quint8 unitId);
  quint16 LastTransactionID() const;

  // Starts connecting to Addr:Port; the first request afterwards carries transaction number 1.
  void Connect();
  void Close();
  bool Connected() const { return link_.Connected(); }
  // The socket, for its state and error signals.
  QTcpSocket &Socket() { return link_.Socket(); }

 public slots:
  // Reads what the socket holds and judges every whole reply in it.
  void DataAvailable();

 protected:
  bool PrepareTransport(bool &openedHere) override;
  qint64 WriteFrame(const QByteArray &frame) override;
  void AfterSend(bool openedHere, bool sentAll) override;
  void RequestFinished() override;
  void ResyncTransport() override;

 private:
  TModbusTCPFraming &TcpFraming() const;

  TPlcTcpLink link_;
  QByteArray readBuffer_;
};

} // namespace tarvindo
