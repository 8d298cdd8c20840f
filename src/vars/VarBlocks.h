// Whole blocks of variables: moved (to another PLC, block name or addresses, with a new scale or
// type), duplicated under a new block name and addresses, and deleted. Every row goes through
// ValuesSetsT, so the variable table's rules run for each: a row they refuse is left as it was and
// the others are processed; references to a renamed block follow it. The variable grid does not
// redraw per row: ValuesSetsT's views are held still during the walk and freed again at its end,
// also after a failure.
#pragma once

#include "DataSet.h"

#include <QString>

namespace tarvindo {

class TDm;

// The dialog record of a block move or duplication (MoveDataT, one row): the target PLC and block,
// and for each address space k of 1 "%M", 2 "%I", 3 "%MW", 4 "%IW" the block's lowest address
// now (StartWordNo k, -1 without one), its new start (WordNo k) and the shift of its addresses
// (Offset k); Scale and TypeI with ScaleRewrite and TypeRewrite, whether to write them.
TTableDef MoveDataTDef();

// The offset of space k follows its new start (WordNo k − StartWordNo k) when the start or, but
// for space 3, the offset itself was edited: only the offset of "%MW" is set apart from its start.
// 'field' is the field the user edited in the record 'moveData'.
void MoveDataFieldChanged(TDataSet &moveData, const QString &field);

// Puts 'moveData' on one row filled for a move of the block of the variable 'current' (a row of
// ValuesSets): its PLC, block, scale and type, no rewrite, the block's lowest address of each space
// as start and new start, no offset.
void FillMoveData(TDm &dm, TDataSet &moveData, TDataSet &current);
// Puts 'moveData' on one row filled for a duplication of the block of 'current': its PLC, a new
// block name from it, the lowest address of each space, the first free address after the PLC's
// highest variable of each space as new start, and the offset between the two.
void FillCopyData(TDm &dm, TDataSet &moveData, TDataSet &current);

// The offset of 'moveData' for a variable of address space 'fCode': spaces 3 "%MW", 7 "%MD" and
// 11 "%MF" move together; other spaces than those of the record do not move.
int OffsetOfSpace(TDataSet &moveData, int fCode);

// Every variable of 'block' gets the PLC and block of 'moveData', its scale and type when they are
// to be rewritten, and its address shifted by the offset of its space; bit and write address stay.
// The variables that are moved are read at the start. Throws EDatabaseError on a failure other than
// a refusal of the rules, the rows before it moved.
void MoveBlock(TDm &dm, const QString &block, TDataSet &moveData);
// Every variable of 'block' is appended again, every column copied, with the PLC and block of
// 'moveData' and its address shifted by the offset of its space; the copies keep their names,
// scales and types. Throws as MoveBlock.
void CopyBlock(TDm &dm, const QString &block, TDataSet &moveData);
// Deletes every variable whose block is written exactly as 'block' ("Tank" and "TANK" differ here),
// through ValuesSetsT, which then stands on the row after the last one deleted. Whether any was
// deleted. Throws EDatabaseError, the rows before it deleted.
bool DeleteBlock(TDm &dm, const QString &block);

} // namespace tarvindo
