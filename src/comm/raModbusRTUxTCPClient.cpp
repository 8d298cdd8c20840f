#include "raModbusRTUxTCPClient.h"

namespace tarvindo {

TraModBusRTUxTCPClient::TraModBusRTUxTCPClient(QObject *parent)
    : TPlcTcpClient(QStringLiteral("502"), parent) {}

} // namespace tarvindo
