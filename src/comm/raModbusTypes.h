// Records of the Modbus frames as they stand on the wire, and the reply block type.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace tarvindo {

#pragma pack(push, 1)

using TModBusDataBuffer = quint8[261];

// MBAP header. Multi-byte fields hold the bytes exactly as they travelled.
struct TModBusTCPHeader {
  quint16 TransactionID;
  quint16 ProtocolID;
  quint16 RecLength;
  quint8 UnitID;
};

struct TModBusTCPRequestBuffer {
  TModBusTCPHeader Header;
  quint8 FunctionCode;
  TModBusDataBuffer MBPData;
};

using TModBusTCPResponseBuffer = TModBusTCPRequestBuffer;

struct TModBusRTURequestHeader {
  quint8 SlaveAddress;
  quint8 FunctionCode;
  quint16 StartAddr;
  quint16 RecLength;
};

struct TModBusRTUResponseHeader {
  quint8 SlaveAddress;
  quint8 FunctionCode;
  quint8 RecLength;
};

struct TModBusRTURequestBuffer {
  TModBusRTURequestHeader Header;
  TModBusDataBuffer MBPData;
};

struct TModBusRTUResponseBuffer {
  TModBusRTUResponseHeader Header;
  TModBusDataBuffer MBPData;
};

#pragma pack(pop)

static_assert(sizeof(TModBusTCPHeader) == 7);
static_assert(sizeof(TModBusTCPRequestBuffer) == 269);
static_assert(sizeof(TModBusRTURequestHeader) == 6);
static_assert(sizeof(TModBusRTUResponseHeader) == 3);
static_assert(sizeof(TModBusRTURequestBuffer) == 267);
static_assert(sizeof(TModBusRTUResponseBuffer) == 264);

// The response record of an error or mismatch event, rebuilt from the bytes the event carries
// (bytes beyond those received are 0).
TModBusTCPResponseBuffer ToTCPResponseBuffer(const QByteArray &record);
TModBusRTUResponseBuffer ToRTUResponseBuffer(const QByteArray &record);

} // namespace tarvindo
