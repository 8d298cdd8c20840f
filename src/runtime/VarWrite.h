// Writing a variable's value to its PLC: the engineering value turned into raw 16-bit words by
// the variable's type, scale and the PLC's word order, and handed to the PLC object, which keeps
// its image in step and queues the write on its port.
#pragma once

#include "PlcDecode.h"

#include <QList>

namespace tarvindo {

class IPlcPorts;
class TVar;

// What one variable write sends: nothing, one value (a register, a bit of a register or a coil)
// or consecutive registers.
struct TVarWrite {
  enum TKind { None, One, More } Kind = None;
  int FCode = 0;
  int WordNo = 0;
  int BitNo = -1; // One: -1 for a whole register
  int Value = 0;  // One: the bit, or the register word
  QList<quint16> Words;
};

// The write of the raw value 'raw' (already divided by the scale) to a variable of type 'vType'
// at 'fCode', 'wrWordNo', 'bitNo' (Bit and Bit32). Integers take the nearest whole number, a half
// to the even neighbour. Throws TVarConvertError, naming 'varName', for a value that is not a
// number, infinite, or beyond the range of its type (0..65535 for a Word, -32768..32767 for a
// signed Word, and so on to 64 bits; the single-precision range for Single); a String writes
// nothing.
TVarWrite EncodeVarWrite(int vType, int fCode, int wrWordNo, int bitNo, double raw, const TWordOrder &order,
                         const QString &varName);

// The PLC object of 'plcId' writes one value or consecutive registers; false when there is no
// such object or the port did not take the write.
bool WritePLC(IPlcPorts &plcs, int plcId, int fCode, int wordNo, int bitNo, int value);
bool WritePLCMore(IPlcPorts &plcs, int plcId, int fCode, int wordNo, const QList<quint16> &values);

// Writes 'newValue' of 'v' to its PLC ('v.Value' is the caller's to set, and stays set whatever
// the outcome). A scale of 0 and a value that cannot be converted raise TVarConvertError before
// anything is written. False when nothing was taken: no PLC object, or a write the PLC object or
// its port refused (an address outside its space, a bit of a register no read brings), which they
// report once. A bit of a register not read yet is taken and goes out after the register's read.
bool WriteVarToPlc(IPlcPorts &plcs, const TVar &v, double newValue);

} // namespace tarvindo
