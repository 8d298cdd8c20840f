#include "PlcDecode.h"

#include <QStringDecoder>

#include <bit>
#include <cstring>

namespace tarvindo {

namespace {

// Word 'i' of a value at 'first'; a word beyond the image reads 0.
quint16 WordAt(const std::array<quint16, ImageSize> &image, int first, int i) {
  const qint64 at = qint64(first) + i;
  return at >= 0 && at < ImageSize ? image[std::size_t(at)] : 0;
}

// 'n' words combined, the first word the least significant one when 'lowFirst'.
quint64 Combine(const std::array<quint16, ImageSize> &image, int first, int n, bool lowFirst) {
  quint64 v = 0;
  for (int i = 0; i < n; ++i) {
    const quint64 w = WordAt(image, first, lowFirst ? i : n - 1 - i);
    v |= w << (16 * i);
  }
  return v;
}

const std::array<quint16, ImageSize> *RegisterImage(const TPlcImages &images, int fCode) {
  switch (fCode) {
  case 3:
  case 7:
  case 11:
    return &images.PlcRegisters;
  case 4:
    return &images.PlcInputRegisters;
  default:
    return nullptr;
  }
}

double DecodeBit(const TPlcImages &images, const TRawLayout &l) {
  if (l.BitNo < 0)
    return 0;
  if (l.FCode == 1 || l.FCode == 2) {
    const auto &bits = l.FCode == 1 ? images.PlcBits : images.PlcInputs;
    const qint64 at = qint64(l.ModbusWordNo) * 16 + l.BitNo;
    return at >= 0 && at < ImageSize && bits[std::size_t(at)] != 0 ? 1 : 0;
  }
  const auto *image = RegisterImage(images, l.FCode);
  if (!image || l.BitNo >= 32)
    return 0;
  const quint16 w = WordAt(*image, l.ModbusWordNo, l.BitNo < 16 ? 0 : 1);
  return (w >> (l.BitNo % 16)) & 1;
}

// The characters of a String: two per register, the low byte first, in the code page of the
// PLC programming tools of Hungarian plants; zero bytes stay.
QString DecodeText(const TPlcImages &images, const TRawLayout &l) {
  const int registers = (qMax(l.VSize, 0) + 1) / 2;
  QByteArray bytes;
  bytes.reserve(registers * 2);
  for (int i = 0; i < registers; ++i) {
    const quint16 w = WordAt(images.PlcRegisters, l.ModbusWordNo, i);
    bytes.append(char(w & 0xFF));
    bytes.append(char(w >> 8));
  }
  QStringDecoder cp1250("windows-1250");
  if (!cp1250.isValid())
    return QString::fromLatin1(bytes);
  return cp1250.decode(bytes);
}

} // namespace

double DecodeRawValue(const TPlcImages &images, const TRawLayout &l, const TWordOrder &order, QString *text) {
  if (l.VType == 1 || l.VType == 11)
    return DecodeBit(images, l);
  if (l.VType == 10) {
    if (text)
      *text = DecodeText(images, l);
    return 0;
  }
  const auto *image = RegisterImage(images, l.FCode);
  if (!image)
    return 0;
  const int at = l.ModbusWordNo;
  switch (l.VType) {
  case 2:
    return WordAt(*image, at, 0);
  case 3:
    return qint16(WordAt(*image, at, 0));
  case 4:
    return quint32(Combine(*image, at, 2, order.DWordOrderLH));
  case 5:
    return qint32(quint32(Combine(*image, at, 2, order.DWordOrderLH)));
  case 6:
    return double(Combine(*image, at, 4, order.DWordOrderLH));
  case 7:
    return double(qint64(Combine(*image, at, 4, order.DWordOrderLH)));
  case 8:
    return std::bit_cast<float>(quint32(Combine(*image, at, 2, order.SingleOrderLH == 1)));
  case 9:
    return std::bit_cast<double>(Combine(*image, at, 4, order.DWordOrderLH));
  default:
    return 0;
  }
}

} // namespace tarvindo
