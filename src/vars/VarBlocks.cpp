/*
 * Moves, copies or deletes all variables of one block. The settings travel in the single record of
 * MoveDataT: a fill function writes the lowest address, the target and the offset for each of four
 * spaces, MoveDataFieldChanged recomputes an offset after an edit, and the move and the copy add
 * that offset to each address. All three operations first read the affected rows with a query and
 * then write through ValuesSetsT, so that its rules see each row. In a move or copy a refused row
 * is dropped and the rest go on; any other failure ends the run, with the rows before it already
 * written.
 */
#include "VarBlocks.h"

#include "AddressNames.h"
#include "CaseFold.h"
#include "Dm.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <vector>

namespace tarvindo {

namespace {

// The numbered fields of MoveDataT run from 1 to this count, as in Offset1 to Offset4, so
// OffsetOfSpace must not pick a number outside that range.
constexpr int kSpaces = 4;

QString Numbered(const char *name, int k) {
  return QString::fromLatin1(name) + QString::number(k);
}

// Holds the views of 'd' still for as long as it lives.
class TControlsHeld {
 public:
  explicit TControlsHeld(TDataSet &d) : d(d) { d.DisableControls(); }
  // The block loops can leave by an exception, and this still gives the views back.
  ~TControlsHeld() { d.EnableControls(); }
  TControlsHeld(const TControlsHeld &) = delete;
  TControlsHeld &operator=(const TControlsHeld &) = delete;

 private:
  TDataSet &d;
};

TDataSet &ValuesSetsT(TDm &dm) {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!vs.Active())
    vs.Open();
  return vs;
}

// The rows of the variables of 'block', compared as the rules compare blocks, in ID order: read
// whole before any is changed, so that the rows written meanwhile are not met again.
std::vector<QSqlRecord> RowsOfBlock(TDm &dm, const QString &block) {
  // COALESCE on both sides makes a null block and an empty one the same, so an empty name selects
  // the variables without a block. Both sides are folded by the same function, as otherwise names
  // differing only in case would not meet.
  const TSqlDialect d = dm.Connection.Dialect();
  QSqlQuery q =
      dm.Connection.Exec(QStringLiteral("SELECT * FROM ValuesSets WHERE ") +
                             FoldedSql(QStringLiteral("COALESCE(Block, '')"), d) + QStringLiteral(" = ") +
                             FoldedSql(QStringLiteral("COALESCE(?, '')"), d) + QStringLiteral(" ORDER BY ID"),
                         {block});
  std::vector<QSqlRecord> rows;
  while (q.next())
    rows.push_back(q.record());
  return rows;
}

// Posts the row 'vs' is editing or appending; a row the rules refuse (EAbort, already shown) is
// dropped and false returned; any other failure drops it too and goes on to the caller.
bool PostOrDrop(TDataSet &vs) {
  try {
    vs.Post();
    return true;
  } catch (const EAbort &) {
    vs.Cancel();
    return false;
  } catch (...) {
    // Cancel is called only while a row is still being edited or appended, and the exception then
    // goes on unchanged.
    if (vs.State() != TDataSetState::Browse)
      vs.Cancel();
    throw;
  }
}

// The new address of a row: its own shifted by the offset of its space; empty stays empty.
QVariant ShiftedWordNo(TDataSet &moveData, const QVariant &wordNo, int fCode) {
  if (wordNo.isNull())
    return wordNo;
  // The sum is made in 64 bits, so it cannot overflow an int here. Word 120 with an offset of 80
  // becomes 200.
  return wordNo.toLongLong() + OffsetOfSpace(moveData, fCode);
}

// Empties the table row by row and leaves it inserting a new record, which the caller has to fill
// and post.
void StartRecord(TDataSet &moveData) {
  if (!moveData.Active())
    moveData.Open();
  while (!moveData.IsEmpty()) {
    moveData.First();
    moveData.Delete();
  }
  moveData.Append();
}

} // namespace

TTableDef MoveDataTDef() {
  TTableDef def;
  def.name = QStringLiteral("MoveDataT");
  def.fields.append(TFieldDef::Make(QStringLiteral("PlcID"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("Block"), TFieldType::String, 20));
  // For each space StartWordNo is the block's lowest address now, WordNo the address it should
  // start at, and Offset the difference between them.
  for (const char *name : {"StartWordNo", "WordNo", "Offset"})
    for (int k = 1; k <= kSpaces; ++k)
      def.fields.append(TFieldDef::Make(Numbered(name, k), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("Scale"), TFieldType::Float));
  def.fields.append(TFieldDef::Make(QStringLiteral("TypeI"), TFieldType::Integer));
  def.fields.append(TFieldDef::Make(QStringLiteral("ScaleRewrite"), TFieldType::Boolean));
  def.fields.append(TFieldDef::Make(QStringLiteral("TypeRewrite"), TFieldType::Boolean));
  return def;
}

void MoveDataFieldChanged(TDataSet &moveData, const QString &field) {
  for (int k = 1; k <= kSpaces; ++k) {
    const bool start = field.compare(Numbered("WordNo", k), Qt::CaseInsensitive) == 0;
    const bool offset = k != 3 && field.compare(Numbered("Offset", k), Qt::CaseInsensitive) == 0;
    if (!start && !offset)
      continue;
    TField &wordNo = moveData.FieldByName(Numbered("WordNo", k));
    TField &from = moveData.FieldByName(Numbered("StartWordNo", k));
    // With StartWordNo1 at 100, changing WordNo1 to 250 sets Offset1 to 150.
    moveData.FieldByName(Numbered("Offset", k)).SetAsInteger(wordNo.AsInteger() - from.AsInteger());
  }
}

void FillMoveData(TDm &dm, TDataSet &moveData, TDataSet &current) {
  const int plcId = current.FieldByName("PlcID").AsInteger();
  const QString block = current.FieldByName("Block").AsString();
  StartRecord(moveData);
  moveData.FieldByName("PlcID").SetAsInteger(plcId);
  moveData.FieldByName("Block").SetAsString(block);
  moveData.FieldByName("Scale").SetValue(current.FieldByName("Scale").AsVariant());
  moveData.FieldByName("TypeI").SetValue(current.FieldByName("TypeI").AsVariant());
  moveData.FieldByName("ScaleRewrite").SetAsBoolean(false);
  moveData.FieldByName("TypeRewrite").SetAsBoolean(false);
  for (int k = 1; k <= kSpaces; ++k) {
    // 'k' is both the number of the fields and the space code asked for.
    const int start = GetMinAddress(dm, plcId, block, k);
    moveData.FieldByName(Numbered("StartWordNo", k)).SetAsInteger(start);
    // The target starts equal to the present address and the offset at 0, so a move posted without
    // edits leaves the addresses as they are.
    moveData.FieldByName(Numbered("WordNo", k)).SetAsInteger(start);
    moveData.FieldByName(Numbered("Offset", k)).SetAsInteger(0);
  }
  moveData.Post();
}

void FillCopyData(TDm &dm, TDataSet &moveData, TDataSet &current) {
  const int plcId = current.FieldByName("PlcID").AsInteger();
  const QString block = current.FieldByName("Block").AsString();
  StartRecord(moveData);
  moveData.FieldByName("PlcID").SetAsInteger(plcId);
  moveData.FieldByName("Block").SetAsString(NewBlockName(dm, block));
  moveData.FieldByName("Scale").SetValue(current.FieldByName("Scale").AsVariant());
  moveData.FieldByName("TypeI").SetValue(current.FieldByName("TypeI").AsVariant());
  moveData.FieldByName("ScaleRewrite").SetAsBoolean(false);
  moveData.FieldByName("TypeRewrite").SetAsBoolean(false);
  for (int k = 1; k <= kSpaces; ++k) {
    // The lowest address is that of the original block, not of the new name, because the offset is
    // later added to the original's addresses.
    const int start = GetMinAddress(dm, plcId, block, k);
    const int next = GetNewAddress(dm, plcId, k);
    moveData.FieldByName(Numbered("StartWordNo", k)).SetAsInteger(start);
    moveData.FieldByName(Numbered("WordNo", k)).SetAsInteger(next);
    // With a lowest address of 40 and a new address of 200 the offset is 160, so variables at 40
    // and 45 are copied to 200 and 205 and keep their spacing.
    moveData.FieldByName(Numbered("Offset", k)).SetAsInteger(next - start);
  }
  moveData.Post();
}

int OffsetOfSpace(TDataSet &moveData, int fCode) {
  int k = 0;
  switch (fCode) {
  case 1:
  case 2:
  case 4:
    k = fCode;
    break;
  case 3:
  case 7:
  case 11:
    // Spaces 7 and 11 share the offset of space 3, as MoveDataT has no fields of their own for
    // them.
    k = 3;
    break;
  default:
    // Variables of any other space keep their address.
    return 0;
  }
  return moveData.FieldByName(Numbered("Offset", k)).AsInteger();
}

void MoveBlock(TDm &dm, const QString &block, TDataSet &moveData) {
  TDataSet &vs = ValuesSetsT(dm);
  const std::vector<QSqlRecord> rows = RowsOfBlock(dm, block);
  const QVariant plcId = moveData.FieldByName("PlcID").AsVariant();
  const QString newBlock = moveData.FieldByName("Block").AsString();
  const bool scale = moveData.FieldByName("ScaleRewrite").AsBoolean();
  const bool type = moveData.FieldByName("TypeRewrite").AsBoolean();
  TControlsHeld held(vs);
  for (const QSqlRecord &row : rows) {
    // An ID that can no longer be found is passed over, and the move goes on with the next.
    if (!vs.Locate(QStringLiteral("ID"), row.value(QStringLiteral("ID"))))
      continue;
    vs.Edit();
    try {
      vs.FieldByName("PlcID").SetValue(plcId);
      vs.FieldByName("Block").SetAsString(newBlock);
      if (scale)
        vs.FieldByName("Scale").SetValue(moveData.FieldByName("Scale").AsVariant());
      if (type)
        vs.FieldByName("TypeI").SetValue(moveData.FieldByName("TypeI").AsVariant());
      TField &wordNo = vs.FieldByName("WordNo");
      // The shift starts from the address in the dataset, not from the row read earlier. FCode is
      // not changed by the move, so it still selects the right offset.
      wordNo.SetValue(ShiftedWordNo(moveData, wordNo.AsVariant(), vs.FieldByName("FCode").AsInteger()));
    } catch (...) {
      // This covers failures while the fields are set; those of Post are handled in PostOrDrop.
      vs.Cancel();
      throw;
    }
    // The result is not needed: a refused variable stays in its old block, unchanged, and the loop
    // goes on.
    PostOrDrop(vs);
  }
}

void CopyBlock(TDm &dm, const QString &block, TDataSet &moveData) {
  TDataSet &vs = ValuesSetsT(dm);
  const std::vector<QSqlRecord> rows = RowsOfBlock(dm, block);
  const QVariant plcId = moveData.FieldByName("PlcID").AsVariant();
  const QString newBlock = moveData.FieldByName("Block").AsString();
  TControlsHeld held(vs);
  for (const QSqlRecord &row : rows) {
    vs.Append();
    try {
      for (int i = 0; i < vs.FieldCount(); ++i) {
        TField &f = vs.Fields(i);
        // Fields are matched by name, so the column order of the query does not matter.
        const int at = row.indexOf(f.FieldName());
        // Fields without a column in the row and fields that are not plain data have nothing to
        // take over. The auto-increment field is left out so that the copy gets a number of its
        // own instead of the original's.
        if (at < 0 || f.FieldKind() != TFieldKind::Data || f.DataType() == TFieldType::AutoInc)
          continue;
        f.SetValue(row.value(at));
      }
      // This has to follow the loop, which has just written the original's PLC and block into the
      // new row. WordNo likewise holds the original's address by now, ready to be shifted.
      vs.FieldByName("PlcID").SetValue(plcId);
      vs.FieldByName("Block").SetAsString(newBlock);
      TField &wordNo = vs.FieldByName("WordNo");
      wordNo.SetValue(ShiftedWordNo(moveData, wordNo.AsVariant(), vs.FieldByName("FCode").AsInteger()));
    } catch (...) {
      vs.Cancel();
      throw;
    }
    PostOrDrop(vs);
  }
}

bool DeleteBlock(TDm &dm, const QString &block) {
  TDataSet &vs = ValuesSetsT(dm);
  QSqlQuery q = dm.Connection.Exec(
      QStringLiteral("SELECT ID FROM ValuesSets WHERE COALESCE(Block, '') = COALESCE(?, '') ORDER BY ID"),
      {block});
  // The IDs are collected before the first Delete, so the query is not stepped through while its
  // rows disappear.
  std::vector<QVariant> ids;
  while (q.next())
    ids.push_back(q.value(0));
  bool deleted = false;
  TControlsHeld held(vs);
  for (const QVariant &id : ids) {
    if (!vs.Locate(QStringLiteral("ID"), id))
      continue;
    // A failure here goes straight to the caller; the variables deleted before it stay deleted.
    vs.Delete();
    deleted = true;
  }
  // False means that no variable was deleted, as for a block without any.
  return deleted;
}

} // namespace tarvindo
