// The variables at run time: one TVar per row of the project table ValuesSets, owned and found by
// the list TVars.
#pragma once

#include "CalcHandle.h"
#include "DisplayFormat.h" // FloatToStrDot

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QSqlDatabase;

namespace tarvindo {

class TVar;

// A value that is either not assigned yet, Null (a failed calculation), a number or a text.
class TVarValue {
 public:
  enum TKind { vkUnassigned, vkNull, vkNumber, vkText };

  TVarValue() = default;
  TVarValue(double number) : kind(vkNumber), number(number) {}
  TVarValue(const QString &text) : kind(vkText), text(text) {}
  static TVarValue Null() {
    TVarValue v;
    v.kind = vkNull;
    return v;
  }

  TKind Kind() const { return kind; }
  bool IsUnassigned() const { return kind == vkUnassigned; }
  bool IsNull() const { return kind == vkNull; }
  bool IsNumber() const { return kind == vkNumber; }
  bool IsText() const { return kind == vkText; }
  double Number() const { return number; }
  const QString &Text() const { return text; }

  // The value as text: a number in the shortest form with "." and at most 15 significant digits;
  // empty for Null and Unassigned.
  QString ToText() const;

  bool operator==(const TVarValue &o) const;

 private:
  TKind kind = vkUnassigned;
  double number = 0;
  QString text;
};

// A text that should hold a number and does not, or a number that has no whole-number value.
class TVarConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Case-insensitive comparison that folds only the ASCII letters; every other character compares
// by its code. <0, 0, >0.
int CompareTextAscii(QStringView a, QStringView b);

// Adds 'message' to the "; "-separated list 'list' unless it is empty or already stands in it as
// whole items (a message may hold "; " itself); true when it was added.
bool AddMessageOnce(QString &list, const QString &message);

// The column values of one ValuesSets row (and the MDHalf option of its PLC), from which a
// variable is built. Null columns are empty optionals.
struct TVarFields {
  int ID = 0;
  int PlcID = 0;
  QString Block;
  QString ValueName;
  QString Expression;
  int TypeI = 0;
  int FCode = 0;
  int WordNo = 0;
  std::optional<int> WrAddr;
  int BitNo = 0;
  double Scale = 1;
  int SaveFlag = -1;
  QString LongName;
  bool WriteToPlc = false;
  bool MDHalf = false; // the Plc row's option; false when there is no such row
  int LifeSign = 0;
  int SaveLinkId1 = 0;
  int SaveLinkId2 = 0;
  int SaveLinkId3 = 0;
  QString Minimum;
  QString Maximum;
  QString Prefix;
  QString Suffix;
  std::optional<int> VarType;
  int Decimals = 0;
  bool ReadOnly = false;
  int Rights = 0;
  int VSize = 0;
};

// What the variables need of the rest of the program: the PLC rows and objects, the formula
// engine and the write to a PLC. The main form implements it; without one, TVars answers as if
// there were no PLCs and no formula engine.
class IVarsHost {
 public:
  virtual ~IVarsHost() = default;

  // The row of the project table Plc with that id.
  struct TPlcRow {
    bool Found = false;
    bool NameNull = true;
    QString Name;
    int CommTypeI = -1;
    // The PLC's first scan of this run has ended and its variables have been decoded after it.
    bool ScanEnded = true;
  };
  virtual TPlcRow PlcRow(int plcId) = 0;

  // The PLC objects of the PLC list, in list order.
  struct TPlcObject {
    QString Name;
    bool PlcError = false;
  };
  virtual std::vector<TPlcObject> PlcObjects() = 0;

  // Evaluates the expression 's'; never raises for a bad expression (0 and messages in 'unknown').
  virtual double CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                             QString &unknown) = 0;
  // The names in 'exp' that name existing variables, in text order.
  virtual QStringList GetVarListFromExp(const QString &exp) = 0;
  // Writes 'newValue' of 'v' to its PLC.
  virtual void WriteVarToPlc(TVar &v, double newValue) = 0;
};

class TVars;

class TVar {
 public:
  // Builds the variable from the row values: the write address falls back to the read address,
  // BitNo is kept only for Bit and Bit32, the expression is trimmed, Value stays Unassigned.
  explicit TVar(const TVarFields &f);

  int ID = 0;
  QString Block;
  int PlcID = 0;
  int VType = 0;
  int FCode = 0;
  int FWordNo = 0;
  int FWrAddr = 0;
  int BitNo = -1;
  QString ValueName;
  QString FLongName;
  double Scale = 1;
  int SaveFlag = -1;
  QString Expression;
  // The Expression bound for its evaluation every cycle (TCalcValue::CalcValueOf of the variable).
  TCalcHandle ExpressionHandle;
  bool WriteToPlc = false;
  int LifeSign = 0;
  TVarValue Value;
  bool CalcError = false;
  bool PlcError = false;
  bool LifeSignError = false;
  int LifeSignErrors = 0;
  QVector<int> GrafikonID;
  QVector<int> GrafikonLineID;
  TVarValue LastSavedValue;
  QDateTime LastSavedTime;
  QDateTime LastSameValueTime;
  bool MDHalf = false;
  int ModbusWordNo = 0;
  int WrModbusWordNo = 0;
  int SaveLinkId1 = 0;
  int SaveLinkId2 = 0;
  int SaveLinkId3 = 0;
  std::optional<int> FVarType;
  QString Minimum;
  QString Maximum;
  QString Suffix;
  QString Prefix;
  int Decimals = 0;
  bool ReadOnly = false;
  int Rights = 0;
  int VSize = 0; // characters of a String

  // The display format code, -1 when there is none.
  int VarType() const { return FVarType.value_or(-1); }
  void SetVarType(std::optional<int> v) { FVarType = v; }
  // The long name, or the full name when there is none.
  QString LongName() const { return FLongName.isEmpty() ? VarName() : FLongName; }
  void SetLongName(const QString &s) { FLongName = s; }

  // "Block.ValueName", or ValueName alone for the empty block.
  QString VarName() const;
  // Value as a number; 0 for Null and Unassigned. Throws TVarConvertError for a text that is no
  // number.
  double AsDouble() const;
  // Value rounded to the nearest whole number, a half to even; -1 for Null. Throws
  // TVarConvertError for a text that is no number or a value beyond the 64-bit range.
  qint64 AsInteger() const;
  // The hint text: address, scale, type and history mode, each line opened by CR LF.
  QString Info() const;
  // The lower and upper limits: the limit expression when there is one, else by format and type.
  // Min answers Null when anything fails; Max lets the failure through.
  TVarValue Min() const;
  TVarValue Max() const;
  // Width in 16-bit registers.
  int Size() const;
  // Sets Value to 'newValue' and writes it to the PLC through the host.
  void WriteVarToPlc(double newValue);
  // Reloads LastSavedValue, LastSavedTime and LastSameValueTime from the last row of the
  // variable's history table on 'db'; failures leave them as they were.
  void ResetSavedData(QSqlDatabase &db);

 private:
  friend class TVars;
  void Assign(const TVarFields &f);
  TVars *owner = nullptr;
};

// The zero date of the history fields ("no time").
QDateTime ZeroDateTime();

class TVars {
 public:
  TVars();
  ~TVars();
  TVars(const TVars &) = delete;
  TVars &operator=(const TVars &) = delete;

  void SetHost(IVarsHost *host) { this->host = host; }
  IVarsHost *Host() const { return host; }

  // The own items, in the order by PLC, address space, address, bit and full name once sorted.
  int Count() const { return int(items.size()); }
  TVar *Items(int index) const { return items[std::size_t(index)].get(); }
  const std::vector<TVar *> &VarsByID() const { return byID; }
  const std::vector<TVar *> &VarsByName() const { return byName; }

  // Sorts the three lists by their orders; required after adding before the next lookup.
  void Sort();

  // Creates the variable of a ValuesSets row and appends it to the three lists, unsorted.
  TVar *NewFromValuesSets(const TVarFields &row);
  // Refreshes the variable with the row's ID from the row, keeping its value and state; nothing
  // when there is none. Re-sorts VarsByName when the block or the name changed.
  void UpdateFromValuesSets(const TVarFields &row);
  // Removes and frees the variable with that id; false when there is none.
  bool DeleteID(int id);
  // Creates the variable of the row, or refreshes the one with its ID (keeping its value and state),
  // and moves it to its place in the three orders, which must be sorted already: the lists then equal
  // those of a full Sort. 'created' tells which of the two happened.
  TVar *PlaceFromValuesSets(const TVarFields &row, bool *created = nullptr);

  TVar *GetVarByID(int id) const;
  // "Block.Name" or "Name" (the empty block first, then any block), case-insensitively.
  TVar *GetVarByName(const QString &valueName) const;
  // The first existing variable that the expression names.
  TVar *GetVarByExp(const QString &valueName) const;
  int GETID(const QString &valueName) const;
  // The value for an expression: "0" and a message added to 'plcError' for a missing, Null or
  // uninitialised value; PLC error and life-sign pseudo-names. Never raises.
  QString GetValueByName(const QString &valueName, bool &lookOk, QString &plcError) const;
  // The value of the found variable 'v' for an expression, as GetValueByName gives it but keeping a
  // number as a number: the messages of a PLC error, a Null or an unassigned value are added to
  // 'plcError' (under 'valueName'), and the last two answer the text "0". An unassigned value of
  // a PLC whose first scan has not ended is no error: it adds no message but counts in
  // UnreadInputs. Never raises.
  TVarValue ExpressionValueOf(const TVar &v, const QString &valueName, QString &plcError) const;
  // How often an expression met a variable not read yet (its PLC's first scan has not ended): a
  // caller compares it before and after an evaluation to tell a result from nothing to compute.
  quint64 UnreadInputs() const { return unreadInputs; }
  // Changes whenever a variable is added, removed, renamed or the lists are sorted: whoever keeps
  // pointers to variables or what names resolve to compares it.
  quint64 Generation() const { return generation; }
  // AsDouble of the variable; 4294967295.0 when there is none.
  double GetValueByID(int id) const;
  TVar *SetValue(int id, const TVarValue &value);
  // Recomputes the register addresses of every variable of the PLC for its MDHalf option.
  void SetMdHalf(int plcId, bool mdHalf);
  TVar *Next(const TVar *v, bool inBlock) const;
  TVar *Prior(const TVar *v, bool inBlock) const;
  bool GetPLCInfo(int id, int &plcId, int &wordNo, int &bitNo, int &fCode, int &vType) const;
  bool GetPLCInfo2(const QString &valueName, int &plcId, int &wordNo, int &bitNo, int &fCode,
                   int &vType) const;
  QString GetWordNo(const QString &valueName, bool modbus) const;

 private:
  int IndexOf(const TVar *v) const;
  void SortByName();
  // Puts 'v' (owned by 'own'), which is in none of the lists but VarsByID, where a stable sort would
  // put it: among the entries that compare equal, after those that stood before its index before
  // it was taken out ('wasItem', 'wasName'; the list's end for a new one).
  void PlaceInOrders(TVar *v, std::unique_ptr<TVar> own, int wasItem, int wasName);
  TVar *FindByName(const QString &valueName) const;

  std::vector<std::unique_ptr<TVar>> items;
  std::vector<TVar *> byID;
  std::vector<TVar *> byName;
  // VarsByName again, ordered by ValueName alone (ties keep the VarsByName order): finds a name
  // without a block in any block without walking the whole list.
  std::vector<TVar *> byValueName;
  IVarsHost *host = nullptr;
  quint64 generation = 0;
  mutable quint64 unreadInputs = 0;
};

} // namespace tarvindo
