#include "raModbusTCPClient.h"

#include "raModbusFraming.h"

namespace tarvindo {

TraModBusTCPClient::TraModBusTCPClient(QObject *parent)
    : TPlcTcpClient(QStringLiteral("502"), std::make_unique<TModbusTCPFraming>(), parent) {}

TModbusTCPFraming &TraModBusTCPClient::TcpFraming() const {
  return static_cast<TModbusTCPFraming &>(const_cast<TraModBusTCPClient *>(this)->Framing());
}

quint8 TraModBusTCPClient::UnitID() const {
  return TcpFraming().UnitID;
}

void TraModBusTCPClient::SetUnitID(quint8 unitId) {
  TcpFraming().UnitID = unitId;
}

quint16 TraModBusTCPClient::LastTransactionID() const {
  return TcpFraming().LastTransactionID;
}

} // namespace tarvindo
