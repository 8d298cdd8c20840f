#include "PlcDecode.h"

#include "AddressSpace.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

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

// Only a space that is read has values to decode.
const TAddressSpace *DecodedSpace(int fCode) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  return space && space->ReadAs != 0 ? space : nullptr;
}

const std::array<quint16, ImageSize> *RegisterImage(const TPlcImages &images, int fCode) {
  const TAddressSpace *space = DecodedSpace(fCode);
  return space ? RegisterImageOf(images, *space) : nullptr;
}

// The coil or discrete-input image of a bit space; nullptr for the others.
const std::array<quint8, ImageSize> *BitImage(const TPlcImages &images, const TAddressSpace *space) {
  if (!space || !space->Bits)
    return nullptr;
  return space->Image == TSpaceImage::Inputs ? &images.PlcInputs : &images.PlcBits;
}

std::array<quint8, ImageSize> *BitImage(TPlcImages &images, const TAddressSpace *space) {
  return const_cast<std::array<quint8, ImageSize> *>(BitImage(std::as_const(images), space));
}

double DecodeBit(const TPlcImages &images, const TRawLayout &l) {
  if (l.BitNo < 0)
    return 0;
  if (const auto *bits = BitImage(images, DecodedSpace(l.FCode))) {
    const qint64 at = qint64(l.ModbusWordNo) * 16 + l.BitNo;
    return at >= 0 && at < ImageSize && (*bits)[std::size_t(at)] != 0 ? 1 : 0;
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
  // No text reaches past the image, however many characters VSize claims.
  const int registers = std::min(VarSizeInRegisters(10, l.VSize), ImageSize);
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

int VarSizeInRegisters(int typeI, int vSize) {
  switch (typeI) {
  case 4:
  case 5:
  case 8:
    return 2;
  case 6:
  case 7:
  case 9:
    return 4;
  case 10:
    // Half the characters, rounded up; written so that INT_MAX does not overflow.
    return vSize > 0 ? vSize / 2 + vSize % 2 : 0;
  default:
    return 1;
  }
}

int LayoutWordCount(const TRawLayout &l) {
  if (l.VType == 1 || l.VType == 11) {
    const TAddressSpace *space = AddressSpaceOf(l.FCode);
    if (space && space->Bits)
      return 0;
    return l.BitNo >= 16 ? 2 : 1;
  }
  return VarSizeInRegisters(l.VType, l.VSize);
}

std::array<quint16, ImageSize> *RegisterImage(TPlcImages &images, int fCode) {
  return const_cast<std::array<quint16, ImageSize> *>(RegisterImage(std::as_const(images), fCode));
}

namespace {

// 'value' as 'n' words from 'first', the least significant first when 'lowFirst'; words beyond
// the image are left out.
void Spread(std::array<quint16, ImageSize> &image, int first, int n, bool lowFirst, quint64 value,
            QList<quint16> *words) {
  for (int i = 0; i < n; ++i) {
    const quint16 w = quint16(value >> (16 * (lowFirst ? i : n - 1 - i)));
    const qint64 at = qint64(first) + i;
    if (at >= 0 && at < ImageSize)
      image[std::size_t(at)] = w;
    if (words)
      words->append(w);
  }
}

constexpr double Two63 = 9223372036854775808.0;

// 'raw' rounded to a whole number of 64 bits; false beyond them.
bool Whole(double raw, qint64 &out) {
  const double r = std::nearbyint(raw);
  if (!std::isfinite(r) || r < -Two63 || r >= Two63)
    return false;
  out = qint64(r);
  return true;
}

} // namespace

bool EncodeRawValue(TPlcImages &images, const TRawLayout &l, const TWordOrder &order, double raw,
                    QList<quint16> *words) {
  if (!std::isfinite(raw))
    return false;
  if (l.VType == 1 || l.VType == 11) {
    if (l.BitNo < 0)
      return true;
    if (auto *bits = BitImage(images, DecodedSpace(l.FCode))) {
      const qint64 at = qint64(l.ModbusWordNo) * 16 + l.BitNo;
      if (at >= 0 && at < ImageSize)
        (*bits)[std::size_t(at)] = raw != 0 ? 1 : 0;
      return true;
    }
    auto *image = RegisterImage(images, l.FCode);
    const qint64 at = qint64(l.ModbusWordNo) + (l.BitNo < 16 ? 0 : 1);
    if (!image || l.BitNo >= 32 || at < 0 || at >= ImageSize)
      return true;
    const auto mask = quint16(1u << (l.BitNo % 16));
    quint16 &w = (*image)[std::size_t(at)];
    w = raw != 0 ? quint16(w | mask) : quint16(w & ~mask);
    return true;
  }
  auto *image = RegisterImage(images, l.FCode);
  if (!image)
    return true;
  // Whole numbers beyond 64 bits have no words; the narrower types keep their low bits.
  qint64 whole = 0;
  switch (l.VType) {
  case 2:
  case 3:
    if (!Whole(raw, whole))
      return false;
    Spread(*image, l.ModbusWordNo, 1, true, quint64(whole), words);
    return true;
  case 4:
  case 5:
    if (!Whole(raw, whole))
      return false;
    Spread(*image, l.ModbusWordNo, 2, order.DWordOrderLH, quint64(whole), words);
    return true;
  case 6:
  case 7: {
    quint64 bits = 0;
    if (l.VType == 6 && raw >= Two63) {
      if (std::nearbyint(raw) >= 2 * Two63)
        return false;
      bits = quint64(std::nearbyint(raw));
    } else {
      if (!Whole(raw, whole))
        return false;
      bits = quint64(whole);
    }
    Spread(*image, l.ModbusWordNo, 4, order.DWordOrderLH, bits, words);
    return true;
  }
  case 8:
    if (std::fabs(raw) > double(std::numeric_limits<float>::max()))
      return false;
    Spread(*image, l.ModbusWordNo, 2, order.SingleOrderLH == 1, std::bit_cast<quint32>(float(raw)), words);
    return true;
  case 9:
    Spread(*image, l.ModbusWordNo, 4, order.DWordOrderLH, std::bit_cast<quint64>(raw), words);
    return true;
  default:
    return true;
  }
}

} // namespace tarvindo
