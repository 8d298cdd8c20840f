#include "raModbusUtils.h"

#include "raModbusTypes.h"

#include <cstring>

namespace tarvindo {

quint16 Crc16Modbus(const void *data, int length) {
  const auto *p = static_cast<const quint8 *>(data);
  quint16 crc = 0xFFFF;
  for (int i = 0; i < length; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
  }
  return crc;
}

bool CheckCrc16(const void *block, int n) {
  const auto *p = static_cast<const quint8 *>(block);
  const quint16 crc = Crc16Modbus(p, n);
  return p[n] == (crc & 0xFF) && p[n + 1] == (crc >> 8);
}

void SwapWords(const void *source, int n, quint16 *destination) {
  const auto *p = static_cast<const quint8 *>(source);
  for (int i = 0; i < n; ++i)
    destination[i] = static_cast<quint16>((p[2 * i] << 8) | p[2 * i + 1]);
}

void UnpackBits(const void *source, int bitCount, quint16 *destination, int highIndex) {
  const auto *p = static_cast<const quint8 *>(source);
  for (int i = 0; i < bitCount; ++i) {
    const int word = i / 16;
    if (word > highIndex)
      break;
    const auto mask = static_cast<quint16>(1u << (i % 16));
    if (p[i / 8] & (1u << (i % 8)))
      destination[word] |= mask;
    else
      destination[word] &= static_cast<quint16>(~mask);
  }
}

void PackBits(quint8 *destination, int count, const quint16 *source, int highIndex) {
  for (int i = 0; i < count && i <= highIndex; ++i) {
    if (i % 8 == 0)
      destination[i / 8] = 0;
    if (source[i] != 0)
      destination[i / 8] |= static_cast<quint8>(1u << (i % 8));
  }
}

template <class Record> static Record FromBytes(const QByteArray &bytes) {
  Record r;
  std::memset(&r, 0, sizeof r);
  std::memcpy(&r, bytes.constData(), std::min<size_t>(sizeof r, static_cast<size_t>(bytes.size())));
  return r;
}

TModBusTCPResponseBuffer ToTCPResponseBuffer(const QByteArray &record) {
  return FromBytes<TModBusTCPResponseBuffer>(record);
}

TModBusRTUResponseBuffer ToRTUResponseBuffer(const QByteArray &record) {
  return FromBytes<TModBusRTUResponseBuffer>(record);
}

} // namespace tarvindo
