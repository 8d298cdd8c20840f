// The work behind the variable dialogs and the same-address search, without widgets: the dialog
// record NewValuesT prepared for a new, copied or changed variable, its rows stored through
// ValuesSetsT (whose rules may refuse each of them), the generated tables of variables, and the
// walk over ValuesSetsT for an address that two variables read.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tarvindo {

class TDataSet;
class TDm;

// The block and name proposed by the text 'text' of an expression: a text without "." (or with
// "." first) is the whole name and leaves 'block' alone; otherwise the word before the first "."
// (back to a blank or control character) is the block and the word after it the name, so
// "Tank.Level * 2" proposes Tank and Level.
void ProposeValueName(const QString &text, QString &block, QString &valueName);

// The refusal of a block or variable name typed in a dialog, or none: a letter, "_" or a non-ASCII
// character first ('firstText' otherwise), then also digits ('restText' otherwise).
std::optional<QString> DialogNameRefusal(const QString &name, const QString &firstText,
                                         const QString &restText);

// NewValuesT emptied and holding one posted record, put into edit again: a copy of the newest
// variable (none in an empty project) with its block, the next free name of that block and the
// first free address of its PLC and space; 'proposal' (the caller's expression text) proposes the
// block and name instead.
void PrepareNewValue(TDm &dm, const std::optional<QString> &proposal);
// A NewValuesT record appended with the current variable of ValuesSetsT in it: for a copy
// ('copy'), its long name counted on, the next free name of its block and the next free position
// after its own; else the variable as it is.
void PrepareValueRecord(TDm &dm, bool copy);

// The dialog record stored into the variable 'id' of ValuesSetsT (its rules apply). Throws when
// the variable is gone or its rules refuse; ValuesSetsT is back in browse state then.
void StoreValueChange(TDm &dm, const QVariant &id);
// The dialog record stored as Multi new variables (0 counting as one): the second and later ones
// with the next free name of the dialog's name and the next free position after the dialog's, the
// ones stored before counting as used, and a write address as far from it as the dialog's is. A refused copy
// is cancelled and told to 'failed' (an empty text for a refusal the rules have shown themselves); the next
// goes on. The number stored.
int StoreNewValues(TDm &dm, const std::function<void(const QString &text)> &failed);

// One column of a generated table: a name and the settings its variables take.
struct TValueTableColumn {
  QString Name;
  int TypeI = 1;
  QVariant SaveFlag, Scale, VarType, Prefix, Suffix;
};

struct TValueTable {
  int PlcID = 0;
  QString Block;
  int FCode = 3;
  int StartAddress = 0;
  int RowCount = 0;
  // The registers a String column's variable takes.
  int Size = 0;
  QList<TValueTableColumn> Columns;
};

// The variables of 'table' appended to ValuesSetsT column after column, named "<column>_0",
// "<column>_1"... and addressed one after the other from the start address, bits of a register
// filling it from bit 0 across the columns. A row the rules refuse is skipped and told to 'failed'
// (an empty text for a refusal the rules have shown themselves). The number stored.
int GenerateValueTable(TDm &dm, const TValueTable &table,
                       const std::function<void(const QString &text)> &failed);

// The address of a variable as the same-address search compares it.
struct TVarAddress {
  int PlcID = -1, FCode = -1, WordNo = -1, BitNo = -1, TypeI = -1;
};
TVarAddress VarAddressOf(TDataSet &valuesSets);
// Whether 'row' reads what 'prev' reads: the same PLC, space and word, and either word types of
// one type or bit types of one bit.
bool RepeatsAddress(const TVarAddress &prev, const TVarAddress &row);

enum class TSameAddressStep { Found, Round, Empty };
// One step of the search on 'valuesSets' (sorted by PLC, space, word and bit first): from its
// current row on, wrapping at the end, to the next row that repeats the address of the row before
// it; Found leaves the dataset there. Round when the walk came back to where it began.
TSameAddressStep SearchSameAddress(TDataSet &valuesSets);

} // namespace tarvindo
