// Modbus TCP client over a QTcpSocket.
#pragma once

#include "raModbusClient.h"
#include "raPlcTcpClient.h"

namespace tarvindo {

class TModbusTCPFraming;

// Speaks Modbus TCP to one server ("502" unless Port is set): MBAP frames, the transaction number
// low byte first, bit areas addressed in words of 16 bits. Replies are framed by the MBAP length
// however the bytes arrive.
class TraModBusTCPClient : public TPlcTcpClient<TraModBusClient> {
  Q_OBJECT

 public:
  explicit TraModBusTCPClient(QObject *parent = nullptr);

  quint8 UnitID() const;
  void SetUnitID(quint8 unitId);
  void SetUnitAddress(int address) override { SetUnitID(quint8(address & 0xFF)); }
  // The first request after Connect carries transaction number 1.
  quint16 LastTransactionID() const;

 private:
  TModbusTCPFraming &TcpFraming() const;
};

} // namespace tarvindo
