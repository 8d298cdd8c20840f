// Records of the FINS/TCP frames as they stand on the wire, and the end-code table entry.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tarvindo {

#pragma pack(push, 1)

// FINS/TCP header (FINS Commands Reference, FINS/TCP method): the magic "FINS", the length of
// what follows it, the FINS/TCP command and its error code. Multi-byte values are big-endian,
// held in the bytes exactly as they travelled.
struct TFinsTCPHeader {
  quint8 FinsF, FinsI, FinsN, FinsS;
  quint8 LengthA, LengthB, LengthC, LengthD; // length of the frame from byte 8 on
  quint8 LengthE, LengthF, LengthG, LengthH; // FINS/TCP command: 2 carries a FINS frame
  qint32 Command;                            // FINS/TCP error code
};

// FINS header: information control field, reserved, gateway count, destination and source
// network, node and unit, service identifier.
struct TFinsFinsHeader {
  quint8 ICF, RSV, GCT, DNA, DA1, DA2, SNA, SA1, SA2, SID;
};

using TFinsRegisters = quint16[999];

struct TFinsTCPRequestBuffer {
  TFinsTCPHeader TCPHeader;
  TFinsFinsHeader FinsHeader;
  quint16 CommandCode;
  quint8 MemoryArea;
  quint16 WordAddress;
  quint8 BitAddress;
  quint16 RegCount;
  TFinsRegisters Data;
};

struct TFinsTCPResponseBuffer {
  TFinsTCPHeader TCPHeader;
  TFinsFinsHeader FinsHeader;
  quint16 CommandCode;
  quint16 ResponseCode;
  TFinsRegisters Data;
};

#pragma pack(pop)

static_assert(sizeof(TFinsTCPHeader) == 16);
static_assert(sizeof(TFinsFinsHeader) == 10);
static_assert(sizeof(TFinsRegisters) == 1998);
static_assert(sizeof(TFinsTCPRequestBuffer) == 2032);
static_assert(sizeof(TFinsTCPResponseBuffer) == 2028);

// One entry of the end-code table.
struct TFinsResponse {
  quint16 ResponseCode;
  QString ResponseString;
};

// The response record of an error or mismatch event, rebuilt from the bytes the event carries
// (bytes beyond those received are 0).
TFinsTCPResponseBuffer ToFinsTCPResponseBuffer(const QByteArray &record);

} // namespace tarvindo
