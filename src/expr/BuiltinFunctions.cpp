// Routines of the built-in functions: mathematics, random numbers, aggregates, strings,
// date parts and conversions. Arguments: for n fixed parameters the first is Item(n-1).
#include "BuiltinFunctions.h"

#include "DateTimeUtil.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <random>
#include <vector>

namespace tarvindo {

namespace {

// Computes the built-in functions of the formula language: a routine takes the calculator, reads
// its arguments from it and returns one item. Fixed arguments are fetched by position counted back
// from the last one, while any-count functions collect theirs through Args, or through Numbers
// when they need figures. The statistics then run from SumUp through Spread to a final Divide.
// Arithmetic that can leave the range of a double is handed to CheckFloat with its operands, and
// unusable arguments end in an exception. One random generator and two case tables are the state
// kept between calls.
TArtFormula &Engine(TFormulaCalc &c) {
  return *c.Parent();
}
TCalcItem Num(double v) {
  return TCalcItem::Number(v);
}
TCalcItem Text(QString s) {
  return TCalcItem::String(std::move(s));
}

// Checks the result of a mathematical routine on 'x' as the processor would have trapped it.
double Checked(double r, double x) {
  // A one-argument routine has no second operand, so 0 fills that place.
  CheckFloat(r, x, 0);
  return r;
}

// The natural logarithm; 0 is the division by zero of the logarithm instruction.
double Ln(double x) {
  // Tested first because std::log(0) returns minus infinity instead of throwing; -0.0 compares
  // equal to 0 and is caught too.
  if (x == 0)
    RaiseMath(kMsgZeroDivide);
  return Checked(std::log(x), x);
}

// A quotient with the faults of the division operator.
double Divide(double x, double y) {
  // 0/0 is an invalid operation and 5/0 a division by zero. A NaN dividend skips both and goes on
  // to the check of the quotient.
  if (y == 0 && !std::isnan(x))
    RaiseMath(x == 0 ? kMsgInvalidOp : kMsgZeroDivide);
  double r = x / y;
  CheckFloat(r, x, y);
  return r;
}

// The characters whose full upper or lower case is more than one character (ß is SS, İ is i and
// a combining dot), with that text. All of them lie in the Basic Multilingual Plane.
struct TCaseTable {
  // Indexed by UTF-16 code unit, so ChangeCase needs the hash lookup only for the few characters
  // that grow.
  std::vector<bool> grows = std::vector<bool>(0x10000);
  QHash<char16_t, QString> text;

  explicit TCaseTable(bool upper) {
    // The counter is wider than 16 bits because a char16_t would wrap to 0 and never reach the
    // limit.
    for (char32_t u = 0; u < 0x10000; ++u) {
      // Half a surrogate pair has no case of its own. Leaving it unmarked keeps pairs whole inside
      // a run, where Qt converts them together.
      if (QChar::isSurrogate(u))
        continue;
      const QString one{QChar(char16_t(u))};
      const QString changed = upper ? one.toUpper() : one.toLower();
      if (changed.size() != 1) {
        grows[u] = true;
        text.insert(char16_t(u), changed);
      }
    }
  }
};

// 's' in upper or lower case, in time linear in its length: Qt's own conversion moves the rest
// of the text at every character that grows. The length is checked against the engine's limit
// after each growth, so a text that would grow beyond it fails early.
QString ChangeCase(const TArtFormula &engine, const QString &s, bool upper) {
  // Both tables are built on the first call, whichever case is asked for, and are only read
  // afterwards.
  static const TCaseTable upperTable(true), lowerTable(false);
  const TCaseTable &table = upper ? upperTable : lowerTable;
  QString out;
  out.reserve(s.size());
  qsizetype from = 0; // the start of the characters not changed yet
  // Converts the characters from 'from' up to 'to' in one piece; the caller moves 'from' on
  // afterwards.
  const auto changeRun = [&](qsizetype to) {
    if (to > from) {
      const QString run = s.mid(from, to - from);
      out += upper ? run.toUpper() : run.toLower();
    }
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s.at(i).unicode();
    if (!table.grows[u])
      continue;
    // "straße" in upper case: at i = 4 the run "stra" becomes "STRA", "SS" follows, 'from' is 5
    // and the length checked is 6 + 1 = 7. The last run adds "E".
    changeRun(i);
    out += table.text.value(u);
    from = i + 1;
    engine.CheckStringLength(qint64(out.size()) + (s.size() - from));
  }
  // The tail after the last growing character is still unconverted here; without such a character
  // this is the whole text.
  changeRun(s.size());
  engine.CheckStringLength(out.size());
  return out;
}

std::mt19937_64 &Random() {
  // The fixed seed makes RND repeat the same sequence in each program run until RANDOMIZE reseeds
  // this one shared generator.
  static std::mt19937_64 gen(5489u);
  return gen;
}

// The values of an any-count call, in the order GetNextVar delivers them (last first).
std::vector<TCalcItem> Args(TFormulaCalc &c, bool wantnumber) {
  std::vector<TCalcItem> out;
  const int n = int(c.TopN());
  // The loop below fetches before it tests, so it must not be entered without arguments.
  if (n <= 0)
    return out;
  TArtFormula &e = Engine(c);
  e.StartGetVars(n);
  TCalcItem x;
  bool more;
  do {
    // A false return still delivers a value, the final one, so the item is stored before the loop
    // ends.
    more = e.GetNextVar(x, wantnumber);
    out.push_back(x);
  } while (more);
  return out;
}

// The numbers of an aggregate; an empty call has no value and is an error.
std::vector<double> Numbers(TFormulaCalc &c) {
  std::vector<TCalcItem> items = Args(c, true);
  // Callers rely on at least one number: MAX and MIN read v[0], and AVG divides by the count.
  if (items.empty())
    throw FormulaException(TArtFormula::ErrorText(ER_NOTENOUGH));
  std::vector<double> v;
  v.reserve(items.size());
  for (const TCalcItem &it : items)
    v.push_back(c.CalcItemN(it));
  return v;
}

// Count, sum and sum of squares. The count is a double so that the products in Spread and the
// variances are formed in floating point.
struct Sums {
  double n = 0, s = 0, q = 0;
};

Sums SumUp(const std::vector<double> &v) {
  Sums r;
  for (double x : v) {
    // Squares are formed and checked even when the caller uses only the sum, so a value such as
    // 1e200 reaches the check in SUM and AVG too.
    const double sq = x * x;
    CheckFloat(sq, x, x);
    // The new totals go into locals first because the checks need the old totals as operands.
    const double s2 = r.s + x, q2 = r.q + sq;
    CheckFloat(s2, r.s, x);
    CheckFloat(q2, r.q, sq);
    r.s = s2;
    r.q = q2;
    r.n += 1;
  }
  return r;
}

// n·Q - S²; a negative value can only come from rounding and is taken as 0.
double Spread(const Sums &t) {
  const double ss = t.s * t.s;
  CheckFloat(ss, t.s, t.s);
  const double d = t.n * t.q - ss;
  CheckFloat(d, t.n * t.q, ss);
  return d < 0 ? 0 : d;
}

// Sample variance, (n·Q - S²) / (n·(n - 1)). For 1, 2, 3: n = 3, S = 6, Q = 14, so (42 - 36) / 6 =
// 1. A single value gives 0/0, which Divide reports as an invalid operation.
double Variance(TFormulaCalc &c) {
  const Sums t = SumUp(Numbers(c));
  return Divide(Spread(t), t.n * (t.n - 1));
}

// Population variance, with n² as divisor: 1, 2, 3 give 6 / 9, and a single value gives 0.
double VarianceP(TFormulaCalc &c) {
  const Sums t = SumUp(Numbers(c));
  return Divide(Spread(t), t.n * t.n);
}

// Space and the control codes below it; a no-break space (160) is kept.
bool IsTrimmed(QChar ch) {
  return ch.unicode() <= 32;
}

// Upper case of "a" to "z" only.
QString AsciiUpper(const QString &s) {
  // One character stays one character, so a position that FnPos finds in the changed text also
  // holds in the original.
  QString r = s;
  for (QChar &ch : r)
    if (ch >= u'a' && ch <= u'z')
      ch = QChar(ch.unicode() - 32);
  return r;
}

[[noreturn]] void EmptyString(TFormulaCalc &c) {
  throw FormulaException(QStringLiteral("%1: empty string").arg(Engine(c).FunctionName()));
}

} // namespace

TCalcItem FnSin(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  return Num(Checked(std::sin(x), x));
}
TCalcItem FnCos(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  return Num(Checked(std::cos(x), x));
}
TCalcItem FnTan(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  return Num(Checked(std::tan(x), x));
}
TCalcItem FnLog(TFormulaCalc &c) {
  return Num(Ln(c.ItemN(0)));
}
TCalcItem FnLg(TFormulaCalc &c) {
  return Num(Ln(c.ItemN(0)) * (1 / std::log(10.0)));
}
TCalcItem FnExp(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  return Num(Checked(std::exp(x), x));
}
TCalcItem FnSqrt(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // A negative x makes the root NaN, which goes to the check together with x.
  return Num(Checked(std::sqrt(x), x));
}
TCalcItem FnInt(TFormulaCalc &c) {
  return Num(double(TruncToInt64(c.ItemN(0))));
}
TCalcItem FnFrac(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // The fraction keeps the sign of x: -2.75 gives -0.75.
  return Num(x - double(TruncToInt64(x)));
}
TCalcItem FnAbs(TFormulaCalc &c) {
  return Num(std::fabs(c.ItemN(0)));
}
TCalcItem FnAtan(TFormulaCalc &c) {
  return Num(std::atan(c.ItemN(0)));
}
TCalcItem FnAsin(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // The arcsine as the angle of the point (√(1 - x²), x). The product (1 + x)(1 - x) keeps more
  // digits near ±1 than 1 - x·x, and beyond ±1 it is negative, so the root is NaN and goes to the
  // check.
  return Num(Checked(std::atan2(x, Checked(std::sqrt((1 + x) * (1 - x)), x)), x));
}
TCalcItem FnAcos(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // Same root as in FnAsin with the atan2 arguments swapped, which gives 0 to π: x = -1 yields
  // atan2(0, -1) = π.
  return Num(Checked(std::atan2(Checked(std::sqrt((1 + x) * (1 - x)), x), x), x));
}
TCalcItem FnAsinh(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  const double sq = x * x;
  CheckFloat(sq, x, x);
  return Num(Ln(x + std::sqrt(sq + 1)));
}
TCalcItem FnAcosh(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // (x + 1)·√((x - 1) / (x + 1)) equals √(x² - 1) for x ≥ 1 without squaring x, which could
  // overflow. For 1.25: √(0.25 / 2.25) = 1/3, times 2.25 is 0.75, and ln 2 is about 0.693.
  return Num(Ln(x + (x + 1) * Checked(std::sqrt(Divide(x - 1, x + 1)), x)));
}
TCalcItem FnAtanh(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // The limits at ±1 are returned as infinities at once; the formula below would raise a division
  // by zero for both.
  if (x == 1)
    return Num(HUGE_VAL);
  if (x == -1)
    return Num(-HUGE_VAL);
  return Num(0.5 * Ln(Divide(1 + x, 1 - x)));
}
TCalcItem FnCosh(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  if (x == 0)
    return Num(1);
  // exp(x) overflows for x above about 709.8 and exp(-x) for x below its negative, so each is
  // checked before they are combined.
  const double a = Checked(std::exp(x), x), b = Checked(std::exp(-x), x);
  return Num(Checked((a + b) / 2, x));
}
TCalcItem FnSinh(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  if (x == 0)
    return Num(0);
  const double a = Checked(std::exp(x), x), b = Checked(std::exp(-x), x);
  return Num(Checked((a - b) / 2, x));
}
TCalcItem FnTanh(TFormulaCalc &c) {
  return Num(std::tanh(c.ItemN(0)));
}
TCalcItem FnSign(TFormulaCalc &c) {
  const double x = c.ItemN(0);
  // NaN fails both comparisons and yields 0.
  return Num(x > 0 ? 1 : x < 0 ? -1 : 0);
}

TCalcItem FnRnd(TFormulaCalc &) {
  // 0 can occur, 1 is excluded.
  return Num(std::uniform_real_distribution<double>(0.0, 1.0)(Random()));
}
TCalcItem FnRandomize(TFormulaCalc &) {
  // The random device is mixed in so that two calls within one millisecond need not get the same
  // seed.
  Random().seed(quint64(QDateTime::currentMSecsSinceEpoch()) ^ quint64(std::random_device{}()));
  return Num(0);
}

TCalcItem FnMax(TFormulaCalc &c) {
  const std::vector<double> v = Numbers(c);
  // Numbers has thrown for an empty call, so v[0] exists. Comparisons with NaN are false: a NaN in
  // first place stays the result, a later one is passed over.
  double r = v[0];
  for (double x : v)
    if (x > r)
      r = x;
  return Num(r);
}
TCalcItem FnMin(TFormulaCalc &c) {
  const std::vector<double> v = Numbers(c);
  double r = v[0];
  for (double x : v)
    if (x < r)
      r = x;
  return Num(r);
}
TCalcItem FnSum(TFormulaCalc &c) {
  return Num(SumUp(Numbers(c)).s);
}
TCalcItem FnSumOfSquares(TFormulaCalc &c) {
  return Num(SumUp(Numbers(c)).q);
}
TCalcItem FnAvg(TFormulaCalc &c) {
  const Sums t = SumUp(Numbers(c));
  return Num(Divide(t.s, t.n));
}
TCalcItem FnVariance(TFormulaCalc &c) {
  return Num(Variance(c));
}
TCalcItem FnVariancep(TFormulaCalc &c) {
  return Num(VarianceP(c));
}
TCalcItem FnStddev(TFormulaCalc &c) {
  return Num(std::sqrt(Variance(c)));
}
TCalcItem FnStddevp(TFormulaCalc &c) {
  const Sums t = SumUp(Numbers(c));
  // √(n·Q - S²) / n equals the root of the population variance; 1, 2, 3 give √6 / 3, about 0.816.
  return Num(Divide(std::sqrt(Spread(t)), t.n));
}
TCalcItem FnCount(TFormulaCalc &c) {
  int n = 0;
  // Uses Args, not Numbers, so COUNT() is 0 and not an error. Numbers count whatever their value,
  // other items only if their text is not empty.
  for (const TCalcItem &it : Args(c, false))
    if (it.typ == fdtnumber || !c.CalcItemS(it).isEmpty())
      ++n;
  return Num(n);
}
TCalcItem FnConcat(TFormulaCalc &c) {
  const std::vector<TCalcItem> items = Args(c, false);
  QString r;
  // Args holds the last argument first, so walking it backwards restores the written order.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    r += c.CalcItemS(*it);
    // Checked after each piece so that an oversized result stops before the rest is appended.
    Engine(c).CheckStringLength(r.size());
  }
  return Text(r);
}

TCalcItem FnIff(TFormulaCalc &c) {
  // In IFF(cond, a, b) the items count back from the end: cond is 2, a is 1, b is 0.
  const double cond = c.ItemN(2);
  // a NaN condition is not 0, so it counts as true
  return cond != 0 ? c.Item(1) : c.Item(0);
}

TCalcItem FnChr(TFormulaCalc &c) {
  // Only the low 16 bits count: 65601 is 0x10041 and gives "A", and -1 gives 0xFFFF.
  return Text(QString(QChar(char16_t(quint64(TruncToInt64(c.ItemN(0))) & 0xFFFF))));
}
TCalcItem FnCode(TFormulaCalc &c) {
  const QString s = c.ItemS(0);
  if (s.isEmpty())
    EmptyString(c);
  // This is the first UTF-16 unit; for a character outside the Basic Multilingual Plane it is the
  // high surrogate.
  return Num(s.at(0).unicode());
}
TCalcItem FnLength(TFormulaCalc &c) {
  return Num(double(c.ItemS(0).size()));
}
TCalcItem FnTrim(TFormulaCalc &c) {
  const QString s = c.ItemS(0);
  qsizetype b = 0, e = s.size();
  // In a text of blanks only, b runs up to e, the second loop does nothing and the result is
  // empty.
  while (b < e && IsTrimmed(s.at(b)))
    ++b;
  while (e > b && IsTrimmed(s.at(e - 1)))
    --e;
  return Text(s.mid(b, e - b));
}
TCalcItem FnTrimLeft(TFormulaCalc &c) {
  const QString s = c.ItemS(0);
  qsizetype b = 0;
  while (b < s.size() && IsTrimmed(s.at(b)))
    ++b;
  return Text(s.mid(b));
}
TCalcItem FnTrimRight(TFormulaCalc &c) {
  const QString s = c.ItemS(0);
  qsizetype e = s.size();
  while (e > 0 && IsTrimmed(s.at(e - 1)))
    --e;
  return Text(s.left(e));
}
TCalcItem FnUpperCase(TFormulaCalc &c) {
  return Text(ChangeCase(Engine(c), c.ItemS(0), true));
}
TCalcItem FnLowerCase(TFormulaCalc &c) {
  return Text(ChangeCase(Engine(c), c.ItemS(0), false));
}
TCalcItem FnMidStr(TFormulaCalc &c) {
  const QString s = c.ItemS(2);
  qint64 start = TruncToInt64(c.ItemN(1));
  const qint64 count = TruncToInt64(c.ItemN(0));
  // Raising the start does not shorten the count: MIDSTR("abcd", -1, 2) is "ab".
  if (start < 1)
    start = 1;
  if (count <= 0 || start > s.size())
    return Text(QString());
  // The count is capped while still 64 bits wide, before the cast to qsizetype; mid itself stops
  // at the end of the text.
  return Text(s.mid(qsizetype(start - 1), qsizetype(std::min<qint64>(count, s.size()))));
}
TCalcItem FnLeftStr(TFormulaCalc &c) {
  const QString s = c.ItemS(1);
  const qint64 k = TruncToInt64(c.ItemN(0));
  if (k <= 0)
    return Text(QString());
  return Text(s.left(qsizetype(std::min<qint64>(k, s.size()))));
}
TCalcItem FnRightStr(TFormulaCalc &c) {
  const QString s = c.ItemS(1);
  const qint64 k = TruncToInt64(c.ItemN(0));
  if (k <= 0)
    return Text(QString());
  return Text(s.right(qsizetype(std::min<qint64>(k, s.size()))));
}
TCalcItem FnPos(TFormulaCalc &c) {
  QString sub = c.ItemS(1), s = c.ItemS(0);
  // indexOf finds an empty text at index 0, which would come out as position 1.
  if (sub.isEmpty())
    return Num(0);
  if (!Engine(c).CaseSensitiveString()) {
    sub = AsciiUpper(sub);
    s = AsciiUpper(s);
  }
  // Adding 1 makes the position count from 1 and turns the -1 of a failed search into 0.
  return Num(double(s.indexOf(sub, 0, Qt::CaseSensitive) + 1));
}
TCalcItem FnStringOfChar(TFormulaCalc &c) {
  const QString ch = c.ItemS(1);
  const qint64 k = TruncToInt64(c.ItemN(0));
  if (ch.isEmpty())
    EmptyString(c);
  if (k <= 0)
    return Text(QString());
  // Checked before the text is built, so an excessive count allocates nothing.
  Engine(c).CheckStringLength(k);
  return Text(QString(qsizetype(k), ch.at(0)));
}
TCalcItem FnHex(TFormulaCalc &c) {
  const QString s = c.ItemS(0);
  quint64 v = 0;
  int significant = 0;
  bool ok = !s.isEmpty();
  for (QChar ch : s) {
    const char16_t h = ch.unicode();
    int d;
    if (h >= u'0' && h <= u'9')
      d = h - u'0';
    else if (h >= u'a' && h <= u'f')
      d = h - u'a' + 10;
    else if (h >= u'A' && h <= u'F')
      d = h - u'A' + 10;
    else {
      ok = false;
      break;
    }
    // Leading zeros are free: "00FF" has two significant digits. Sixteen of them fill the 64 bits
    // of v, so a seventeenth would overflow.
    if (v != 0 || d != 0)
      ++significant;
    if (significant > 16) {
      ok = false;
      break;
    }
    v = v * 16 + quint64(d);
  }
  if (!ok)
    throw EConvertError(QStringLiteral("'$%1' nem érvényes egész szám").arg(s));
  // The bits are read as a signed number, so sixteen F digits give -1.
  return Num(double(qint64(v)));
}
TCalcItem FnIsNumber(TFormulaCalc &c) {
  double v;
  return Num(c.TryCalcItemN(c.Item(0), v) ? 1 : 0);
}

TCalcItem FnNow(TFormulaCalc &) {
  return Num(DateTimeToNumber(QDateTime::currentDateTime()));
}
TCalcItem FnDate(TFormulaCalc &c) {
  return Num(StrToDateTimeNumber(c.ItemS(0)));
}
TCalcItem FnDayOfWeek(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).date.dayOfWeek());
}
TCalcItem FnYear(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).date.year());
}
TCalcItem FnMonth(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).date.month());
}
TCalcItem FnDay(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).date.day());
}
TCalcItem FnHour(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).time.hour());
}
TCalcItem FnMinute(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).time.minute());
}
TCalcItem FnSecond(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).time.second());
}
TCalcItem FnMillisecond(TFormulaCalc &c) {
  return Num(DecodeDateTime(c.ItemN(0)).time.msec());
}
TCalcItem FnIsLeapYear(TFormulaCalc &c) {
  const qint64 y = TruncToInt64(c.ItemN(0));
  // 2024 and 2000 give 1, 1900 gives 0.
  return Num((y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 1 : 0);
}
TCalcItem FnEncodeDate(TFormulaCalc &c) {
  const qint64 y = TruncToInt64(c.ItemN(2)), m = TruncToInt64(c.ItemN(1)), d = TruncToInt64(c.ItemN(0));
  return Num(EncodeDateNumber(y, m, d));
}

// TRUNC(x, d): the factor 10^d taken in single precision, as the language defines it.
TCalcItem FnTrunc(TFormulaCalc &c) {
  const double x = c.ItemN(1);
  const qint64 d = TruncToInt64(c.ItemN(0));
  const float f = float(TFormulaCalc::Power(10.0, double(d)));
  // TRUNC(2.789, 2): f = 100, scaled is 278.9, cut to 278, and the quotient is 2.78.
  const double scaled = x * double(f);
  CheckFloat(scaled, x, double(f));
  return Num(Divide(double(TruncToInt64(scaled)), double(f)));
}

// ROUND(x, d): halves away from zero; d taken as a signed 8-bit number.
TCalcItem FnRound(TFormulaCalc &c) {
  const double x = c.ItemN(1);
  // The cast keeps the low 8 bits, so 256 digits act as 0 and 300 as 44.
  const qint8 d = qint8(TruncToInt64(c.ItemN(0)));
  const double g = TFormulaCalc::Power(10.0, -double(d));
  const double q = Divide(x, g);
  // ROUND(-1250, -2): g = 100, q = -12.5, minus 0.5 is -13, and the result is -1300. The half is
  // added away from zero because the cut goes towards zero.
  const double t = x >= 0 ? double(TruncToInt64(q + 0.5)) : double(TruncToInt64(q - 0.5));
  const double r = t * g;
  CheckFloat(r, t, g);
  return Num(r);
}

} // namespace tarvindo
