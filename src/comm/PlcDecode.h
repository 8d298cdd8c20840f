// The register images of a PLC and the raw value a variable reads from them, or writes into them:
// by type, address space and word order, before scaling.
#pragma once

#include <QList>
#include <QString>

#include <array>

namespace tarvindo {

constexpr int ImageSize = 65536;

// The four images, indexed directly by address: registers by register number, bits by word
// number x 16 + bit.
struct TPlcImages {
  std::array<quint16, ImageSize> PlcRegisters{};      // holding registers (spaces 3, 7, 11)
  std::array<quint8, ImageSize> PlcBits{};            // coils, one byte per coil, 0 or not 0
  std::array<quint8, ImageSize> PlcInputs{};          // discrete inputs, like PlcBits
  std::array<quint16, ImageSize> PlcInputRegisters{}; // input registers (space 4)
};

// Where and how a variable sits in the images.
struct TRawLayout {
  int VType = 0;        // 1 Bit ... 11 Bit32
  int FCode = 0;        // address space
  int ModbusWordNo = 0; // first register (doubled for %MD and %MF under MDHalf)
  int BitNo = 0;
  int VSize = 0; // characters of a String
};

// The PLC's word order of multi-register values.
struct TWordOrder {
  bool DWordOrderLH = true; // DWord, QWord, Double: least significant word in the lower register
  int SingleOrderLH = 1;    // Single: 1 low word first, anything else high word first
};

// The raw value of a variable laid out as 'layout': 0 for a String (its characters go to 'text'
// when given), for an address space the type cannot read, and for words or bits beyond the
// images.
double DecodeRawValue(const TPlcImages &images, const TRawLayout &layout, const TWordOrder &order,
                      QString *text = nullptr);

// Registers a variable of type 'typeI' covers (a String: half its 'vSize' characters).
int VarSizeInRegisters(int typeI, int vSize);

// Registers a variable laid out as 'layout' covers from its ModbusWordNo: two for a Bit32 bit
// from 16 on, by type for the wider ones, half the characters of a String; bits of the bit
// spaces cover none.
int LayoutWordCount(const TRawLayout &layout);

// The image the variable's address space reads: holding registers for 3, 7 and 11, input
// registers for 4; nullptr for the bit spaces, for 8 and 12 (never read) and unknown ones.
std::array<quint16, ImageSize> *RegisterImage(TPlcImages &images, int fCode);

// Writes 'raw' into the images where DecodeRawValue reads the variable laid out as 'layout',
// in the PLC's word order: a bit sets or clears its bit, the whole numbers go rounded (a half to
// the even neighbour), the floating-point types by their bits. The words written go to 'words'
// when given. False, with nothing written, when 'raw' has no such value (not finite, or beyond
// the type's range); a String or an address space the type cannot read writes nothing (true).
bool EncodeRawValue(TPlcImages &images, const TRawLayout &layout, const TWordOrder &order, double raw,
                    QList<quint16> *words = nullptr);

} // namespace tarvindo
