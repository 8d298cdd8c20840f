// The memory tables of the port and PLC objects, declared as data, and the texts their operation
// rows carry: result texts of replies, failure texts and the words of a write.
#pragma once

#include "DataSet.h"

#include <QList>
#include <QString>

#include <array>
#include <span>

namespace tarvindo {

// The settings rows (DmPlcT) of a port and of a PLC object: a copy of the Plc row.
TTableDef DmPlcTDef();
// The operation rows (PlcT) of a port: reads, writes and the clock and bell uploads.
TTableDef PortPlcTDef();
// The operation rows (PlcT) a PLC object keeps of itself.
TTableDef PlcPlcTDef();

// Characters of one Values or WriteValues column; three of them hold 125 registers.
constexpr int ValuesColumnSize = 250;
constexpr int ResultTextSize = 625;

// Every register as four upper-case hexadecimal digits and a blank, in reply order.
QString RegisterResultText(std::span<const quint16> registers);
// The reply bits as bytes (bit i at bit i % 8 of byte i / 8), each as two upper-case hexadecimal
// digits and a blank. 'buffer' holds bit i at bit i % 16 of word i / 16, as the clients deliver it.
QString BitResultText(const QList<quint16> &buffer, int bitCount);
// The value of a single-register write: four hexadecimal digits, no blank.
QString RegisterWriteText(quint16 value);
// The value of a single-coil write: the value in hexadecimal, at least one digit.
QString CoilWriteText(quint16 value);

// A failure text ("Time out", "Válasz hiba: ...", "nincs kapcsolat!") never begins with a
// hexadecimal digit; an empty text is no result either.
bool IsFailureText(const QString &text);

// Writes 'text' over the row's Values0_49, Values50_99 and Values100_124, cut at 625 characters.
// The row must be in edit or insert state.
void SetResultText(TDataSet &row, const QString &text);
// The three Values columns of the current row joined.
QString ResultText(TDataSet &row);
// Whether the row's Values columns hold 'text' as SetResultText would write it.
bool HasResultText(TDataSet &row, const QString &text);
// The three Values fields of a table, null where it lacks one; and what they hold in the current
// row, as stored (empty for a missing one).
std::array<TField *, 3> ResultFields(TDataSet &rows);
// The fields of a PLC object's operation rows that the scan reads at every reply, null where the
// table lacks one.
struct TPlcRowFields {
  TField *PlcId = nullptr;
  TField *FCode = nullptr;
  TField *BaseAddr = nullptr;
  std::array<TField *, 3> Values{};
};
TPlcRowFields PlcRowFields(TDataSet &rows);

// Counts the changes to a table's rows as its views are told of them. While the views are held
// (DisableControls) or a row is being edited, a change may not have been told yet, and the count
// is not to be trusted.
class TRowChanges {
 public:
  explicit TRowChanges(TDataSet &rows);
  ~TRowChanges();
  TRowChanges(const TRowChanges &) = delete;
  TRowChanges &operator=(const TRowChanges &) = delete;

  quint64 Count() const { return count; }
  bool Trusted() const { return !rows.ControlsDisabled() && rows.State() == TDataSetState::Browse; }

 private:
  TDataSet &rows;
  quint64 count = 0;
  QMetaObject::Connection rowChanged;
  QMetaObject::Connection dataChanged;
};
std::array<QString, 3> ResultColumns(const std::array<TField *, 3> &fields);
// The same over WriteValues1, WriteValues2 and WriteValues3 (the PLC object's rows have only the
// first two, which take 500 characters).
void SetWriteValuesText(TDataSet &row, const QString &text);
QString WriteValuesText(TDataSet &row);

} // namespace tarvindo
