// The shared table of built-in functions: names, argument counts and defaults in byte-code
// order, and the routines of the rows the language itself compiles to.
#include "ArtFormula.h"
#include "BuiltinFunctions.h"

namespace tarvindo {

namespace {

// Builds the one table that links each function name to its argument count, defaults and routine,
// and holds the routines that work on the engine's variables. BuiltinTable turns the RowDef list
// into table items on its first call and afterwards hands out the same table, so a change made
// through the returned reference is seen by all later users. The variable routines take a name as
// text from the calculator and pass it to the engine, which keeps the values.
TArtFormula &Engine(TFormulaCalc &c) {
  return *c.Parent();
}

// SET(name, v): assigns v, yields v.
TCalcItem FnSet(TFormulaCalc &c) {
  // The value is the last argument, hence Item(0), and the name before it is at 1.
  TCalcItem v = c.Item(0);
  Engine(c).SetVar(c.ItemS(1), v);
  return v;
}

// VAL(name): the variable's value.
TCalcItem FnVal(TFormulaCalc &c) {
  return Engine(c).GetVar(c.ItemS(0));
}

// DEFINE(name, v): creates the variable with v, yields v.
TCalcItem FnDefine(TFormulaCalc &c) {
  TCalcItem v = c.Item(0);
  Engine(c).AddVar(c.ItemS(1), v);
  return v;
}

// BLOCK(e1, ..., ek): the last argument, 0 without arguments.
TCalcItem FnBlock(TFormulaCalc &c) {
  if (c.TopN() < 1)
    return TCalcItem::Number(0);
  // With any count the last argument is at Item(1), not at Item(0) as in the fixed-count routines.
  return c.Item(1);
}

// DEFINES(n1, ..., nk): creates each variable with 0, from the last to the first.
TCalcItem FnDefines(TFormulaCalc &c) {
  TArtFormula &e = Engine(c);
  const int n = int(c.TopN());
  // The loop fetches a name before it tests, so an empty call has to bypass it.
  if (n > 0) {
    e.StartGetVars(n);
    TCalcItem x;
    bool more;
    do {
      // The name delivered with a false return is still valid and gets its variable before the
      // loop ends.
      more = e.GetNextVar(x);
      e.AddVar(c.CalcItemS(x), TCalcItem::Number(0));
    } while (more);
  }
  return TCalcItem::Number(n);
}

TCalcItem FnInc(TFormulaCalc &c) {
  return Engine(c).IncVar(c.ItemS(0));
}
TCalcItem FnDec(TFormulaCalc &c) {
  return Engine(c).DecVar(c.ItemS(0));
}
TCalcItem FnExists(TFormulaCalc &c) {
  // A negative index means there is no such variable, so a missing name gives 0.
  return TCalcItem::Number(Engine(c).FindVar(c.ItemS(0)) >= 0 ? 1 : 0);
}

// One row as written in the source. A count of -1 stands for any number of arguments; the defaults
// are listed in parameter order, first parameter first.
struct RowDef {
  const char *name;
  int count;
  TCalcItem (*fun)(TFormulaCalc &);
  std::vector<TCalcItem> defaults; // empty: no defaults
};

// The type fdtgetvar marks a parameter without a default. It is needed as a placeholder when only
// some parameters have one, as in IFF, where just the third does.
TCalcItem NoDefault() {
  TCalcItem it;
  it.typ = fdtgetvar;
  return it;
}
TCalcItem N(double v) {
  return TCalcItem::Number(v);
}
TCalcItem Str(const char *s) {
  return TCalcItem::String(QString::fromUtf8(s));
}

} // namespace

std::vector<std::unique_ptr<FTableItem>> &TArtFormula::BuiltinTable() {
  static std::vector<std::unique_ptr<FTableItem>> table = [] {
    // The order of the rows is the byte-code order, so a row inserted, moved or removed shifts the
    // position of those behind it; new functions belong at the end.
    const std::vector<RowDef> rows = {
        {"SET", 2, FnSet, {}},
        {"VAL", 1, FnVal, {}},
        {"DEFINE", 2, FnDefine, {}},
        {"BLOCK", -1, FnBlock, {}},
        {"DEFINES", -1, FnDefines, {}},
        {"INC", 1, FnInc, {}},
        {"DEC", 1, FnDec, {}},
        {"SIN", 1, FnSin, {}},
        {"COS", 1, FnCos, {}},
        {"TAN", 1, FnTan, {}},
        {"LOG", 1, FnLog, {}},
        {"LG", 1, FnLg, {}},
        {"EXP", 1, FnExp, {}},
        {"SQRT", 1, FnSqrt, {}},
        {"INT", 1, FnInt, {}},
        {"FRAC", 1, FnFrac, {}},
        {"ABS", 1, FnAbs, {}},
        {"ATAN", 1, FnAtan, {}},
        {"ASIN", 1, FnAsin, {}},
        {"ACOS", 1, FnAcos, {}},
        {"ASINH", 1, FnAsinh, {}},
        {"ACOSH", 1, FnAcosh, {}},
        {"ATANH", 1, FnAtanh, {}},
        {"COSH", 1, FnCosh, {}},
        {"SINH", 1, FnSinh, {}},
        {"TANH", 1, FnTanh, {}},
        {"SIGN", 1, FnSign, {}},
        {"RND", 0, FnRnd, {}},
        {"RANDOMIZE", 0, FnRandomize, {}},
        {"MAX", -1, FnMax, {}},
        {"MIN", -1, FnMin, {}},
        {"AVG", -1, FnAvg, {}},
        {"STDDEV", -1, FnStddev, {}},
        {"STDDEVP", -1, FnStddevp, {}},
        {"SUM", -1, FnSum, {}},
        {"CONCAT", -1, FnConcat, {}},
        {"SUMOFSQUARES", -1, FnSumOfSquares, {}},
        {"COUNT", -1, FnCount, {}},
        {"VARIANCE", -1, FnVariance, {}},
        {"VARIANCEP", -1, FnVariancep, {}},
        {"IFF", 3, FnIff, {NoDefault(), NoDefault(), N(0)}},
        {"CHR", 1, FnChr, {}},
        {"LENGTH", 1, FnLength, {}},
        {"TRIM", 1, FnTrim, {}},
        {"TRIMLEFT", 1, FnTrimLeft, {}},
        {"TRIMRIGHT", 1, FnTrimRight, {}},
        {"UPPERCASE", 1, FnUpperCase, {}},
        {"LOWERCASE", 1, FnLowerCase, {}},
        {"MIDSTR", 3, FnMidStr, {}},
        {"LEFTSTR", 2, FnLeftStr, {}},
        {"RIGHTSTR", 2, FnRightStr, {}},
        {"POS", 2, FnPos, {}},
        {"DATE", 1, FnDate, {}},
        {"NOW", 0, FnNow, {}},
        {"DAYOFWEEK", 1, FnDayOfWeek, {}},
        {"YEAR", 1, FnYear, {}},
        {"MONTH", 1, FnMonth, {}},
        {"DAY", 1, FnDay, {}},
        {"HOUR", 1, FnHour, {}},
        {"MINUTE", 1, FnMinute, {}},
        {"SECOND", 1, FnSecond, {}},
        {"MILLISECOND", 1, FnMillisecond, {}},
        {"ISLEAPYEAR", 1, FnIsLeapYear, {}},
        {"ENCODEDATE", 3, FnEncodeDate, {}},
        {"FORMAT", 2, FnFormat, {}},
        {"FORMATF", 2, FnFormatF, {}},
        {"FORMATDATE", 2, FnFormatDate, {Str("c"), NoDefault()}},
        {"ISNUMBER", 1, FnIsNumber, {}},
        {"CODE", 1, FnCode, {}},
        {"STRINGOFCHAR", 2, FnStringOfChar, {Str(" "), NoDefault()}},
        {"INPUT", 3, FnInput, {Str("Input value"), Str("Value:"), Str("")}},
        {"MSG", 3, FnMsg, {NoDefault(), Str("Message"), N(0)}},
        {"EXISTS", 1, FnExists, {}},
        {"TRUNC", 2, FnTrunc, {NoDefault(), N(0)}},
        {"ROUND", 2, FnRound, {NoDefault(), N(0)}},
        {"HEX", 1, FnHex, {}},
    };
    std::vector<std::unique_ptr<FTableItem>> t;
    for (const RowDef &r : rows) {
      auto item = std::make_unique<FTableItem>();
      item->name = QString::fromLatin1(r.name);
      item->paramcount = r.count;
      if (r.fun)
        item->fun = r.fun;
      if (!r.defaults.empty()) {
        // Rows without defaults keep defvalues unset. The others get 256 slots, all marked as
        // having no default, and the listed ones overwrite the front: for ROUND slot 0 stays
        // marked and slot 1 becomes 0. A list must not exceed 256 entries.
        item->defvalues = std::make_shared<TDefArray>(256, NoDefault());
        for (size_t i = 0; i < r.defaults.size(); ++i)
          (*item->defvalues)[i] = r.defaults[i];
      }
      // The table owns its items through unique_ptr, so the item has to be moved in.
      t.push_back(std::move(item));
    }
    return t;
  }();
  return table;
}

} // namespace tarvindo
