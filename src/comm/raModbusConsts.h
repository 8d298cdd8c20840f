// Function codes, limits and error codes shared by the Modbus clients.
#pragma once

#include <QtGlobal>

namespace tarvindo {

// Function codes the clients send (Modbus Application Protocol V1.1b3, section 6).
constexpr quint8 mbfReadCoils = 1;        // 6.1  read coils
constexpr quint8 mbfReadInputBits = 2;    // 6.2  read discrete inputs
constexpr quint8 mbfReadHoldingRegs = 3;  // 6.3  read holding registers
constexpr quint8 mbfReadInputRegs = 4;    // 6.4  read input registers
constexpr quint8 mbfWriteOneCoil = 5;     // 6.5  write single coil
constexpr quint8 mbfWriteOneReg = 6;      // 6.6  write single register
constexpr quint8 mbfWriteCoils = 15;      // 6.11 write multiple coils
constexpr quint8 mbfWriteRegs = 16;       // 6.12 write multiple registers
constexpr quint8 mbfExceptionFlag = 0x80; // set in the function code of an exception reply (section 7)

// Exception codes a server answers with (section 7).
constexpr quint8 mbeIllegalFunction = 1;
constexpr quint8 mbeIllegalAddress = 2;
constexpr quint8 mbeIllegalValue = 3;
constexpr quint8 mbeDeviceFailure = 4;
constexpr quint8 mbeAcknowledge = 5;
constexpr quint8 mbeBusy = 6;
// Not a server's code: the reply was cut short, longer than its byte count, or its header
// was not a Modbus header. The port words it as a message-length fault.
constexpr quint8 mbeMalformedReply = 7;
// Not a server's code either: the CRC of an RTU reply does not match its bytes.
constexpr quint8 mbeBadChecksum = 0xFE;
constexpr quint8 mbeGatewayPath = 10;
constexpr quint8 mbeGatewayTarget = 11;

// Quantities per request. Reads are capped as the protocol allows (6.1: 2000 bits, 6.3:
// 125 registers); writes longer than a frame may carry are refused, never cut.
constexpr int MaxReadBits = 2000;
constexpr int MaxReadRegisters = 125;
constexpr int MaxWriteCoils = 250;
constexpr int MaxWriteRegisters = 123; // 6.12: 0x7B registers per request

// Words of the block a reply is decoded into; 2000 bits need 125 of them.
constexpr int ResponseBlockWords = 131;

} // namespace tarvindo
