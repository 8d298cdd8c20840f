// Proposals of addresses and names for new variables, so that a created, copied or pasted variable
// does not collide with the ones the project has. Each call reads the variable table once and
// searches what it read; nothing here changes the table. Blocks and names compare as the variable
// table's rules compare them (CaseFold.h: "Tank" and "TANK" are one block, "Áramlás" and "ÁRAMLÁS"
// one name), a block never set counting as the empty block. Failures of the database reach the
// caller as EDatabaseError, except in BlockExists.
#pragma once

#include <QString>
#include <QStringList>

namespace tarvindo {

class TDm;
class TVars;

// The size code of a variable of type 'typeI' for FindFreeAddress: 0 a bit of a register (Bit),
// -1 a bit of a double register (Bit32), else the registers it takes (a String its 'vSize').
int VarSizeCode(int typeI, int vSize);
// The words a variable of type 'typeI' takes, the bit types one (a String its 'vSize', at least
// one).
int VarWords(int typeI, int vSize);

// The first address after the variable at the highest address of PLC 'plcId' in address space
// 'fCode': that address plus the words of the widest variable there; 1 when the space is empty.
int GetNewAddress(TDm &dm, int plcId, int fCode);
// The lowest address of the variables of 'block' in PLC 'plcId' and space 'fCode'; -1 without one.
int GetMinAddress(TDm &dm, int plcId, const QString &block, int fCode);
// Whether a variable has 'block' as its block; true as well when the table cannot be read.
bool BlockExists(TDm &dm, const QString &block);

// Moves 'wordNo' and 'bitNo' to the next free position after them, in PLC 'plcId' and space
// 'fCode', for a variable of size code 'size'; the given position itself is never the answer.
// Bits (0: 16 to a word; -1: 32 over a word pair, a bit from 16 on also being that bit of the next
// word) are free where no variable has that word and bit, as bits share words on purpose. A
// variable of registers (size 1 and more, 'bitNo' unchanged) gets a start at which its registers
// overlap none of the registers an existing variable takes (VarSizeInRegisters; a Bit32 bit from
// 16 on also takes the next word).
void FindFreeAddress(TDm &dm, int plcId, int fCode, int &wordNo, int &bitNo, int size);

// 'base' ("Block" when empty) followed by 'start' when it is above 0, the number counting up until
// no variable has that block and 'taken' (when given) does not hold it: Block, Block1, Block2...
QString UniqueBlockName(TDm &dm, const QString &base, int start, const QStringList *taken = nullptr);
// 'block' when no variable has it and 'taken' does not hold it; else the next free name from it:
// Tank gives Tank2, Tank3...; Tank2 goes on from 2; an empty block gives Block, Block1...
// Throws EConvertError when its trailing number does not fit 32 bits.
QString NewBlockName(TDm &dm, const QString &block, const QStringList *taken = nullptr);
// 'base' ("Value" when empty) followed by 'start' when it is 0 or more, the number counting up
// until no variable of 'block' has that name; a negative 'start' tries the bare base first.
QString UniqueValueName(TDm &dm, const QString &block, const QString &base, int start);
// A free name in 'block' from 'valueName': empty gives Value0, Value1...; Motor gives Motor2,
// Motor3...; Motor5 gives Motor5 when free (with 'increment' the search begins at Motor6).
// Throws EConvertError when its trailing number does not fit 32 bits.
QString NewValueName(TDm &dm, const QString &block, const QString &valueName, bool increment);
// The name of the copy of the variable 'name' ("Block.Name", or "Name" of the block of the
// variable of that name in 'vars'): with 'unique' the next free name of the block from it
// (NewValueName with increment), else the name with its trailing number counted up or "_2"
// appended. The answer has the "." also with an empty block; an empty name without 'unique' gives
// 'name' back. Throws EConvertError when the trailing number does not fit 32 bits.
QString NextVarName(TDm &dm, const TVars &vars, const QString &name, bool unique);
// The long name of a duplicated variable: its trailing number counted up ("Szivattyú 9" gives
// "Szivattyú 10"), "_2" appended without one, empty for empty; a trailing number that does not
// fit 32 bits is dropped.
QString NextLongName(const QString &longName);

} // namespace tarvindo
