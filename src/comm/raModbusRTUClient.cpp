#include "raModbusRTUClient.h"

#include "raModbusFraming.h"

namespace tarvindo {

TraModBusRTUFramedClient::TraModBusRTUFramedClient(QObject *parent)
    : TraModBusClient(std::make_unique<TModbusRTUFraming>(), parent) {}

TModbusRTUFraming &TraModBusRTUFramedClient::RtuFraming() const {
  return static_cast<TModbusRTUFraming &>(const_cast<TraModBusRTUFramedClient *>(this)->Framing());
}

int TraModBusRTUFramedClient::SlaveAddress() const {
  return RtuFraming().SlaveAddress;
}

void TraModBusRTUFramedClient::SetSlaveAddress(int address) {
  RtuFraming().SlaveAddress = static_cast<quint8>(address & 0xFF);
}

TraModBusRTUClient::TraModBusRTUClient(QObject *parent) : TPlcSerialClient(false, parent) {
  connect(&Link(), &TPlcSerialLink::Opened, this, &TraModBusRTUClient::OnAfterOpen);
  connect(&Link(), &TPlcSerialLink::Closing, this, &TraModBusRTUClient::OnAfterClose);
}

} // namespace tarvindo
