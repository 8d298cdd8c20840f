#include "AddressSpace.h"

#include <array>

namespace tarvindo {

namespace {

using enum TSpaceImage;

// One row per address space. 8 and 12 are the input-side codes of 7 and 11 that only writes
// carry: a write keeps the input-register image in step, but no read row asks for them and the
// decoding takes nothing from them. Columns: FCode, name, image, read as, written as coils,
// addressed by bit, doubled under MDHalf, highest address (a coil for the bit spaces).
constexpr std::array<TAddressSpace, 8> Spaces{{
    {1, "%M", Coils, 1, true, true, false, 0xFFFF},             // coils
    {2, "%I", Inputs, 2, true, true, false, 0xFFFF},            // discrete inputs
    {3, "%MW", Registers, 3, false, false, false, 0xFFFF},      // holding registers
    {4, "%IW", InputRegisters, 4, false, false, false, 0xFFFF}, // input registers
    {7, "%MD", Registers, 3, false, false, true, 0xFFFF},       // double words, holding registers
    {8, "", InputRegisters, 0, false, false, false, 0xFFFF},    // written only
    {11, "%MF", Registers, 3, false, false, true, 0xFFFF},      // floats, holding registers
    {12, "", InputRegisters, 0, false, false, false, 0xFFFF},   // written only
}};

// Bits a Bit32 variable reaches in a register space: two registers.
constexpr int RegisterBits = 32;

} // namespace

const TAddressSpace *AddressSpaceOf(int fCode) {
  for (const TAddressSpace &s : Spaces)
    if (s.FCode == fCode)
      return &s;
  return nullptr;
}

const std::array<quint16, ImageSize> *RegisterImageOf(const TPlcImages &images, const TAddressSpace &space) {
  switch (space.Image) {
  case Registers:
    return &images.PlcRegisters;
  case InputRegisters:
    return &images.PlcInputRegisters;
  default:
    return nullptr;
  }
}

std::array<quint16, ImageSize> *RegisterImageOf(TPlcImages &images, const TAddressSpace &space) {
  return const_cast<std::array<quint16, ImageSize> *>(RegisterImageOf(std::as_const(images), space));
}

bool FitsAddressSpace(const TAddressSpace &space, qint64 first, qint64 count) {
  return count >= 1 && first >= 0 && first <= space.HighestAddress &&
         count - 1 <= space.HighestAddress - first;
}

bool FitsAddressSpaceWords(const TAddressSpace &space, qint64 first, qint64 words) {
  if (!space.Bits)
    return FitsAddressSpace(space, first, words);
  // Within the limits first, so that the products stay far from the 64-bit edge.
  return words >= 1 && first >= 0 && first <= space.HighestAddress && words <= space.HighestAddress + 1 &&
         FitsAddressSpace(space, first * 16, words * 16);
}

QString SpaceName(int fCode) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  if (space && *space->Name)
    return QString::fromLatin1(space->Name);
  return QStringLiteral("FCode %1").arg(fCode);
}

int PlcAddressOf(int fCode, int address, bool mdHalf) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  return mdHalf && space && space->DoubledUnderMDHalf ? address * 2 : address;
}

QString OutOfSpaceText(const TAddressSpace &space, qint64 first, qint64 count) {
  const QString range =
      count > 1 ? QStringLiteral("%1..%2").arg(first).arg(first + count - 1) : QString::number(first);
  return QStringLiteral("%1 %2: kívül esik a címtartományon (0..%3)")
      .arg(SpaceName(space.FCode), range)
      .arg(space.HighestAddress);
}

QString ReadExtentOf(const TRawLayout &l, int maxWords, TReadExtent &extent) {
  const TAddressSpace *space = AddressSpaceOf(l.FCode);
  if (!space || space->ReadAs == 0)
    return QStringLiteral("a(z) %1 címtér nem olvasható").arg(SpaceName(l.FCode));
  extent.ReadAs = space->ReadAs;
  const bool bitType = l.VType == 1 || l.VType == 11;
  if (bitType && l.BitNo < 0)
    return QStringLiteral("a %1. bit nem létezik").arg(l.BitNo);
  if (space->Bits) {
    // A variable of a bit space reads the word that holds its coil.
    const qint64 coil = qint64(l.ModbusWordNo) * 16 + (bitType ? l.BitNo : 0);
    if (!FitsAddressSpace(*space, coil, 1))
      return OutOfSpaceText(*space, coil, 1);
    extent.First = coil / 16;
    extent.Words = 1;
    return {};
  }
  if (bitType && l.BitNo >= RegisterBits)
    return QStringLiteral("a %1. bit nincs a regiszterekben (0..%2)").arg(l.BitNo).arg(RegisterBits - 1);
  if (l.VType == 10 && (l.VSize < 1 || l.VSize > 2 * maxWords))
    return QStringLiteral("%1 karakteres szöveg nem olvasható (1..%2 karakter lehet)")
        .arg(l.VSize)
        .arg(2 * maxWords);
  const qint64 words = LayoutWordCount(l);
  if (!FitsAddressSpace(*space, l.ModbusWordNo, words))
    return OutOfSpaceText(*space, l.ModbusWordNo, words);
  extent.First = l.ModbusWordNo;
  extent.Words = words;
  return {};
}

} // namespace tarvindo
