// The address spaces of the PLC variables (FCode) in one table: which register image holds a
// space's values, how the scan reads it and a write sends it, and how far its addresses reach.
// Block building, the scan's reads, the writes and the decoding all ask this table.
#pragma once

#include "PlcDecode.h"

#include <QString>

namespace tarvindo {

enum class TSpaceImage { Registers, InputRegisters, Coils, Inputs };

struct TAddressSpace {
  int FCode = 0;
  // "%MW" and the like; empty for the spaces only writes use.
  const char *Name = "";
  // Where the replies of its reads land, the decoding reads and a write keeps the image in step.
  TSpaceImage Image = TSpaceImage::Registers;
  // The space its read rows carry (%MD and %MF are read with the holding registers), which is
  // also the Modbus function that reads it (1 to 4); 0 for a space that is never read, and so
  // never decoded either.
  int ReadAs = 0;
  // Written with the coil requests (functions 5 and 15); the register requests (6, 16) otherwise.
  bool WrittenAsCoils = false;
  // Addressed by bit: a variable's coil is its word x 16 + its bit, and a read row's words hold
  // 16 coils each.
  bool Bits = false;
  // At twice its address when the PLC's MDHalf is set.
  bool DoubledUnderMDHalf = false;
  // The last register, or the last coil of a bit space.
  int HighestAddress = 0xFFFF;
};

// The row of 'fCode'; nullptr for a code that names no address space.
const TAddressSpace *AddressSpaceOf(int fCode);

// The register image of 'space' in 'images'; nullptr for the bit spaces.
std::array<quint16, ImageSize> *RegisterImageOf(TPlcImages &images, const TAddressSpace &space);
const std::array<quint16, ImageSize> *RegisterImageOf(const TPlcImages &images, const TAddressSpace &space);

// Whether 'count' addresses from 'first' (registers, or coils of a bit space) lie within
// 0..HighestAddress of 'space'; never for a count below 1.
bool FitsAddressSpace(const TAddressSpace &space, qint64 first, qint64 count);
// The same for 'words' words from the word 'first', as read rows address a bit space.
bool FitsAddressSpaceWords(const TAddressSpace &space, qint64 first, qint64 words);
// Why 'count' addresses from 'first' do not fit: the space, the range and the limits, as a
// report names them ("%MW 65535..65538: kívül esik a címtartományon (0..65535)").
QString OutOfSpaceText(const TAddressSpace &space, qint64 first, qint64 count);
// The space's name for a report: its Name, or "FCode " and the code.
QString SpaceName(int fCode);
// The address in the PLC's numbering of 'address' in the space 'fCode': twice it for the spaces
// DoubledUnderMDHalf when the PLC counts them in double words ('mdHalf').
int PlcAddressOf(int fCode, int address, bool mdHalf);

// The words of its read row a variable covers.
struct TReadExtent {
  int ReadAs = 0;   // the read row's space
  qint64 First = 0; // first word of the row's addressing
  qint64 Words = 0; // words from First
};

// Where the variable laid out as 'layout' (its read address) is read, into 'extent'; an empty
// text when it can be, else why it cannot: a space that is never read, a bit number a register
// has not, a String of no or of more characters than 'maxWords' registers hold, or words past
// the end of the space. 'maxWords' is the most words one read carries.
QString ReadExtentOf(const TRawLayout &layout, int maxWords, TReadExtent &extent);

} // namespace tarvindo
