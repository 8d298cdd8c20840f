// Modbus RTU clients: the part both transports share, and the client on a serial line.
#pragma once

#include "raModbusClient.h"
#include "raPlcSerialLink.h"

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
  void SetUnitAddress(int address) override { SetSlaveAddress(address); }

 protected:
  explicit TraModBusRTUFramedClient(QObject *parent);

 private:
  TModbusRTUFraming &RtuFraming() const;
};

// Speaks Modbus RTU on a serial line (the serial transport opens, closes and reads it; DTR is
// raised, RTS is not). No inter-frame silence is timed: frames are found by their address,
// function code and length.
class TraModBusRTUClient : public TPlcSerialClient<TraModBusRTUFramedClient> {
  Q_OBJECT

 public:
  explicit TraModBusRTUClient(QObject *parent = nullptr);

 signals:
  void OnAfterOpen();
  void OnAfterClose();
};

} // namespace tarvindo
