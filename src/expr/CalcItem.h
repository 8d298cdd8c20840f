// Values of the formula language: the value record, its text conversions and the error
// classes that evaluation raises.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace tarvindo {

enum TFormulaDataType { fdtnumber, fdtstring, fdtgetvar };

// One value: a number, a text, or the name of an external variable. A number keeps 'str'
// null, so pushing, copying and dropping numbers never touches the heap.
struct TCalcItem {
  double data = 0;
  QString str;
  TFormulaDataType typ = fdtnumber;

  static TCalcItem Number(double v) {
    TCalcItem it;
    it.data = v;
    return it;
  }
  static TCalcItem String(QString s) {
    TCalcItem it;
    it.str = std::move(s);
    it.typ = fdtstring;
    return it;
  }
  void SetN(double v) {
    data = v;
    typ = fdtnumber;
    if (!str.isNull())
      str = QString();
  }
  void SetS(QString s) {
    str = std::move(s);
    typ = fdtstring;
  }
};

// Base of every error the engine raises; the message is the complete text shown to users.
class ECalcError : public std::exception {
 public:
  explicit ECalcError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString &Message() const { return message_; }
  const char *what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// Compile errors, missing callbacks, variable errors and the other messages of the engine.
class FormulaException : public ECalcError {
 public:
  using ECalcError::ECalcError;
};

// A text that does not read as a number (or a date, or a hexadecimal value).
class EConvertError : public ECalcError {
 public:
  using ECalcError::ECalcError;
};

// Arithmetic faults: overflow, division by zero, invalid operation.
class EMathError : public ECalcError {
 public:
  using ECalcError::ECalcError;
};

// An invalid LIKE mask.
class EMaskException : public ECalcError {
 public:
  using ECalcError::ECalcError;
};

// Messages of the arithmetic faults, as users see them.
extern const char *const kMsgOverflow;     // "Floating point overflow"
extern const char *const kMsgZeroDivide;   // "Floating point division by zero"
extern const char *const kMsgInvalidOp;    // "Invalid floating point operation"
extern const char *const kMsgIntDivByZero; // "Division by zero"

[[noreturn]] void RaiseMath(const char *message);

// The number in the general format: at most 15 significant digits, "." as decimal separator,
// exponent form from 1E15 up and below 0.00001 ("3", "0.5", "1E20", "1.5E-7").
QString FloatToStrG(double v);

// Reads 'text' as a number: blanks (spaces only) around an optional sign, digits with an
// optional "." and an optional exponent. False when it does not read.
bool TryStrToFloat(const QString &text, double &value);

// As TryStrToFloat; raises EConvertError "'text' is not a valid floating point value".
double StrToFloatC(const QString &text);

// The fraction dropped toward zero into a 64-bit integer; outside that range (or NaN)
// raises "Invalid floating point operation".
inline qint64 TruncToInt64(double v) {
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
    RaiseMath(kMsgInvalidOp);
  return static_cast<qint64>(v);
}

// Checks an arithmetic result: a NaN or infinity that the operands did not already carry
// is the fault the processor would have trapped. 'division' tells a quotient.
void CheckFloatSlow(double r, double a, double b, bool division);
inline void CheckFloat(double r, double a, double b, bool division = false) {
  if (__builtin_isfinite(r)) [[likely]]
    return;
  CheckFloatSlow(r, a, b, division);
}

} // namespace tarvindo
