// The value stack and the operator routines of the formula language.
#include "ArtFormula.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvindo {

TFormulaCalc::TFormulaCalc(TArtFormula *parent, int capacity)
    : max(capacity), data(new TCalcItem[size_t(capacity)]), fParent(parent) {}

TFormulaCalc::~TFormulaCalc() {
  delete[] data;
}

// The capacity stays a multiple of 200 items, but grows by half of itself at least, so that a
// call of many arguments does not copy the stack at every 200 of them.
void TFormulaCalc::Grow() {
  const int step = std::max(200, (max / 2 + 199) / 200 * 200);
  if (max > std::numeric_limits<int>::max() - step)
    throw FormulaException(QStringLiteral("Value stack overflow"));
  const int newMax = max + step;
  auto *n = new TCalcItem[size_t(newMax)];
  for (int i = 0; i < pos; ++i)
    n[i] = std::move(data[i]);
  delete[] data;
  data = n;
  max = newMax;
}

double TFormulaCalc::PopN() {
  double v = ItemN(0);
  --pos;
  return v;
}

QString TFormulaCalc::PopS() {
  QString s = ItemS(0);
  --pos;
  return s;
}

double TFormulaCalc::ItemN(int i) const {
  return CalcItemN(Item(i));
}
QString TFormulaCalc::ItemS(int i) const {
  return CalcItemS(Item(i));
}

// The text of an external variable, asked from the host.
static QString ExternalValue(const TArtFormula *engine, const QString &name) {
  if (!engine || !engine->GetVarValue)
    throw FormulaException(TArtFormula::Msg("cGetVarValueNotSet"));
  QString v;
  engine->GetVarValue(name, 0, v, false);
  return v;
}

bool TFormulaCalc::TryCalcItemN(const TCalcItem &it, double &v) const {
  switch (it.typ) {
  case fdtnumber:
    v = it.data;
    return true;
  case fdtstring:
    if (it.str.isEmpty() && fParent && fParent->ZeroEmptyString()) {
      v = 0;
      return true;
    }
    return TryStrToFloat(it.str, v);
  case fdtgetvar: {
    QString s = ExternalValue(fParent, it.str);
    if (s.isEmpty() && fParent->ZeroEmptyString()) {
      v = 0;
      return true;
    }
    return TryStrToFloat(s, v);
  }
  }
  return false;
}

double TFormulaCalc::CalcItemN(const TCalcItem &it) const {
  if (it.typ == fdtnumber)
    return it.data;
  double v;
  if (TryCalcItemN(it, v))
    return v;
  return StrToFloatC(it.typ == fdtstring ? it.str : ExternalValue(fParent, it.str));
}

QString TFormulaCalc::CalcItemS(const TCalcItem &it) const {
  switch (it.typ) {
  case fdtnumber:
    return FloatToStrG(it.data);
  case fdtstring:
    return it.str;
  case fdtgetvar:
    return ExternalValue(fParent, it.str);
  }
  return {};
}

void TFormulaCalc::Plus() {
  TCalcItem &a = data[pos - 2];
  const TCalcItem &b = data[pos - 1];
  double x, y;
  if (!TryCalcItemN(a, x) || !TryCalcItemN(b, y)) {
    QString s = CalcItemS(a);
    QString t = CalcItemS(b);
    fParent->CheckStringLength(qint64(s.size()) + t.size());
    a.SetS(s + t);
    --pos;
    return;
  }
  double r = x + y;
  CheckFloat(r, x, y);
  a.SetN(r);
  --pos;
}

void TFormulaCalc::PlusS() {
  TCalcItem &a = data[pos - 2];
  QString s = CalcItemS(a);
  QString t = CalcItemS(data[pos - 1]);
  fParent->CheckStringLength(qint64(s.size()) + t.size());
  a.SetS(s + t);
  --pos;
}

void TFormulaCalc::Minus() {
  double x = CalcItemN(data[pos - 2]), y = CalcItemN(data[pos - 1]);
  double r = x - y;
  CheckFloat(r, x, y);
  data[pos - 2].SetN(r);
  --pos;
}

void TFormulaCalc::Mult() {
  double x = CalcItemN(data[pos - 2]), y = CalcItemN(data[pos - 1]);
  double r = x * y;
  CheckFloat(r, x, y);
  data[pos - 2].SetN(r);
  --pos;
}

void TFormulaCalc::Division() {
  double x = CalcItemN(data[pos - 2]), y = CalcItemN(data[pos - 1]);
  if (y == 0 && !std::isnan(x))
    RaiseMath(x == 0 ? kMsgInvalidOp : kMsgZeroDivide);
  double r = x / y;
  CheckFloat(r, x, y);
  data[pos - 2].SetN(r);
  --pos;
}

void TFormulaCalc::cDiv() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  if (y == 0)
    throw EMathError(QString::fromLatin1(kMsgIntDivByZero));
  // y == -1: INT64_MIN / -1 would overflow
  double r = y == -1 ? -double(x) : double(x / y);
  data[pos - 2].SetN(r);
  --pos;
}

void TFormulaCalc::cMod() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  if (y == 0)
    throw EMathError(QString::fromLatin1(kMsgIntDivByZero));
  double r = y == -1 ? 0.0 : double(x % y);
  data[pos - 2].SetN(r);
  --pos;
}

// Repeated squaring in extended precision, as an integral power is defined.
static double IntPower(double base, qint64 exponent) {
  quint64 y = quint64(exponent < 0 ? -exponent : exponent);
  long double b = base, r = 1.0L;
  while (y > 0) {
    while ((y & 1) == 0) {
      y >>= 1;
      b *= b;
    }
    --y;
    r *= b;
  }
  if (std::isinf(r) && std::isfinite(base))
    RaiseMath(kMsgOverflow);
  if (exponent < 0) {
    if (r == 0)
      RaiseMath(kMsgZeroDivide);
    r = 1.0L / r;
  }
  if (std::isfinite(r) && std::fabs(r) > std::numeric_limits<double>::max())
    RaiseMath(kMsgOverflow);
  return double(r);
}

double TFormulaCalc::Power(double base, double exponent) {
  if (exponent == 0)
    return 1;
  if (base == 0 && exponent > 0)
    return 0;
  if (exponent == std::trunc(exponent) && std::fabs(exponent) <= 2147483647.0)
    return IntPower(base, qint64(exponent));
  if (std::isnan(base) || std::isnan(exponent))
    return std::numeric_limits<double>::quiet_NaN();
  if (base < 0)
    RaiseMath(kMsgInvalidOp);
  if (base == 0)
    RaiseMath(kMsgZeroDivide); // the logarithm of 0
  double r = std::exp(exponent * std::log(base));
  CheckFloat(r, base, exponent);
  return r;
}

void TFormulaCalc::Pow() {
  double x = CalcItemN(data[pos - 2]), y = CalcItemN(data[pos - 1]);
  data[pos - 2].SetN(Power(x, y));
  --pos;
}

// Ordinal comparison; without case sensitivity only "a" to "z" are taken as capitals.
static int CompareStrings(const QString &a, const QString &b, bool caseSensitive) {
  if (caseSensitive)
    return a.compare(b, Qt::CaseSensitive);
  const qsizetype n = std::min(a.size(), b.size());
  const QChar *pa = a.constData(), *pb = b.constData();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = pa[i].unicode(), y = pb[i].unicode();
    if (x >= u'a' && x <= u'z')
      x -= 32;
    if (y >= u'a' && y <= u'z')
      y -= 32;
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void TFormulaCalc::Compare(int op) {
  TCalcItem &a = data[pos - 2];
  const TCalcItem &b = data[pos - 1];
  double x, y;
  bool r;
  if (TryCalcItemN(a, x) && TryCalcItemN(b, y)) {
    switch (op) {
    case opEqual:
      r = x == y;
      break;
    case opNotEqual:
      r = x != y;
      break;
    case opLess:
      r = x < y;
      break;
    case opLessEqual:
      r = x <= y;
      break;
    case opGreater:
      r = x > y;
      break;
    default:
      r = x >= y;
      break;
    }
  } else {
    int c = CompareStrings(CalcItemS(a), CalcItemS(b), fParent->CaseSensitiveString());
    switch (op) {
    case opEqual:
      r = c == 0;
      break;
    case opNotEqual:
      r = c != 0;
      break;
    case opLess:
      r = c < 0;
      break;
    case opLessEqual:
      r = c <= 0;
      break;
    case opGreater:
      r = c > 0;
      break;
    default:
      r = c >= 0;
      break;
    }
  }
  a.SetN(r ? 1 : 0);
  --pos;
}

void TFormulaCalc::Like() {
  bool r = LikeMatch(CalcItemS(data[pos - 2]), CalcItemS(data[pos - 1]));
  data[pos - 2].SetN(r ? 1 : 0);
  --pos;
}

void TFormulaCalc::cAND() {
  bool r = CalcItemN(data[pos - 2]) != 0 && CalcItemN(data[pos - 1]) != 0;
  data[pos - 2].SetN(r ? 1 : 0);
  --pos;
}

void TFormulaCalc::cOR() {
  bool r = CalcItemN(data[pos - 2]) != 0 || CalcItemN(data[pos - 1]) != 0;
  data[pos - 2].SetN(r ? 1 : 0);
  --pos;
}

void TFormulaCalc::cXOR() {
  bool x = CalcItemN(data[pos - 2]) == 0, y = CalcItemN(data[pos - 1]) == 0;
  data[pos - 2].SetN(x != y ? 1 : 0);
  --pos;
}

void TFormulaCalc::cNOT() {
  TCalcItem &a = data[pos - 1];
  a.SetN(CalcItemN(a) == 0 ? 1 : 0);
}

void TFormulaCalc::bAND() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  data[pos - 2].SetN(double(x & y));
  --pos;
}

void TFormulaCalc::bOR() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  data[pos - 2].SetN(double(x | y));
  --pos;
}

void TFormulaCalc::bXOR() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  data[pos - 2].SetN(double(x ^ y));
  --pos;
}

void TFormulaCalc::bNOT() {
  TCalcItem &a = data[pos - 1];
  a.SetN(double(~TruncToInt64(CalcItemN(a))));
}

void TFormulaCalc::bSHL() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  data[pos - 2].SetN(double(qint64(quint64(x) << (y & 63))));
  --pos;
}

void TFormulaCalc::bSHR() {
  qint64 x = TruncToInt64(CalcItemN(data[pos - 2])), y = TruncToInt64(CalcItemN(data[pos - 1]));
  data[pos - 2].SetN(double(qint64(quint64(x) >> (y & 63))));
  --pos;
}

void TFormulaCalc::Uminus() {
  TCalcItem &a = data[pos - 1];
  a.SetN(-CalcItemN(a));
}

void TFormulaCalc::DoFunction(const FTableItem &fun, int cnt, bool module, int addcnt) {
  Q_UNUSED(module);
  if (cnt == 65535) {
    // The count written after the arguments; host-supplied code is checked before use.
    if (fun.paramcount != -1 || pos < 1 || data[pos - 1].typ != fdtnumber)
      TArtFormula::WrongBytecode();
    double c = data[pos - 1].data;
    if (!(c >= 0 && c <= pos - 1 - addcnt) || c != std::trunc(c))
      TArtFormula::WrongBytecode();
    cnt = int(c) + 1;
  } else {
    if (fun.paramcount != cnt)
      TArtFormula::WrongBytecode();
    if (cnt == 0) {
      PushN(0);
      cnt = 1;
    }
  }
  if (cnt + addcnt > pos || !fun.fun)
    TArtFormula::WrongBytecode();
  fParent->fcurrentfun = &fun;
  const int dst = pos - cnt - addcnt;
  TCalcItem r = fun.fun(*this);
  // The routine reads its arguments where they are; one that took away more than them would
  // have its result written below its frame.
  if (pos < dst)
    throw FormulaException(
        QStringLiteral("%1 több elemet vett le az értékveremről, mint ahány argumentuma van").arg(fun.name));
  data[dst] = std::move(r);
  pos = dst + 1;
}

} // namespace tarvindo
