// The protocol client of a port, made from the communication type of its PLCs.
#pragma once

#include "raPlcClient.h"

#include <memory>

namespace tarvindo {

// The client for 'commType' with the port's defaults (TCP: port 502, FINS 9600, 500 ms; a serial
// line 50 ms): 1 Modbus RTU, 2 Modbus RTU over TCP, 3 Modbus TCP, 4 FINS/TCP, 5 PCOM serial,
// 6 PCOM over TCP. Nullptr for the simulator (0) and for a type without a client.
std::unique_ptr<TraPlcClient> MakePlcClient(int commType, QObject *parent);

} // namespace tarvindo
