// Modbus RTU frames over a TCP connection, to serial devices behind a converter.
#pragma once

#include "raModbusRTUClient.h"
#include "raPlcTcpClient.h"

namespace tarvindo {

// RTU frames, CRC included, over TCP to a converter ("502" unless Port is set). A reply names no
// request, so a request given up lets the connection fall quiet before the next one.
class TraModBusRTUxTCPClient : public TPlcTcpClient<TraModBusRTUFramedClient> {
  Q_OBJECT

 public:
  explicit TraModBusRTUxTCPClient(QObject *parent = nullptr);
};

} // namespace tarvindo
