// CRC-16, byte order and bit packing helpers of the Modbus clients.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace tarvindo {

// Modbus CRC-16 of the first 'length' bytes of 'data' (Modbus over Serial Line V1.02, 6.2.2:
// start 0xFFFF, polynomial 0xA001 reflected, no final XOR). On the wire low byte first.
quint16 Crc16Modbus(const void *data, int length);
inline quint16 Crc16Modbus(QByteArrayView bytes) {
  return Crc16Modbus(bytes.data(), static_cast<int>(bytes.size()));
}

// True when bytes n and n+1 of 'block' hold the CRC of its first n bytes, low byte first.
// 'block' must hold at least n + 2 bytes.
bool CheckCrc16(const void *block, int n);

// Exchanges the two bytes of 'value'.
constexpr quint16 SwapWord(quint16 value) {
  return static_cast<quint16>((value << 8) | (value >> 8));
}

// Reads 'n' words that travelled high byte first from 'source' into host-order words of
// 'destination'; nothing is copied when n is 0.
void SwapWords(const void *source, int n, quint16 *destination);

// Sets or clears bit i % 16 of destination[i / 16] from the i-th bit of 'source' (bit 0 of
// the first byte first), for i below 'bitCount'. Bits whose word lies above 'highIndex' are
// skipped, so a destination of highIndex + 1 words is never overrun.
void UnpackBits(const void *source, int bitCount, quint16 *destination, int highIndex);

// Packs source[i] (non-zero means 1) into bit i % 8 of destination[i / 8] for i below
// 'count', clearing each byte before its first bit; words above 'highIndex' are not read.
void PackBits(quint8 *destination, int count, const quint16 *source, int highIndex);

} // namespace tarvindo
