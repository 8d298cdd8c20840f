// Routines of the built-in functions other than the variable and block rows.
#pragma once

#include "ArtFormula.h"

namespace tarvindo {

// Declares the routines that the table of built-in functions points to. They share one signature,
// taking the calculator and returning an item, because the table stores them as plain function
// pointers of that type; a routine with another signature would not fit its row. The argument
// count is not visible here but stands in the table row, and the routine must read its arguments
// to match: by position for a fixed count, by iteration for any count. A change of parameters
// therefore has to be made in both places.
TCalcItem FnSin(TFormulaCalc &c);
TCalcItem FnCos(TFormulaCalc &c);
TCalcItem FnTan(TFormulaCalc &c);
TCalcItem FnLog(TFormulaCalc &c);
TCalcItem FnLg(TFormulaCalc &c);
TCalcItem FnExp(TFormulaCalc &c);
TCalcItem FnSqrt(TFormulaCalc &c);
TCalcItem FnInt(TFormulaCalc &c);
TCalcItem FnFrac(TFormulaCalc &c);
TCalcItem FnAbs(TFormulaCalc &c);
TCalcItem FnAtan(TFormulaCalc &c);
TCalcItem FnAsin(TFormulaCalc &c);
TCalcItem FnAcos(TFormulaCalc &c);
TCalcItem FnAsinh(TFormulaCalc &c);
TCalcItem FnAcosh(TFormulaCalc &c);
TCalcItem FnAtanh(TFormulaCalc &c);
TCalcItem FnCosh(TFormulaCalc &c);
TCalcItem FnSinh(TFormulaCalc &c);
TCalcItem FnTanh(TFormulaCalc &c);
TCalcItem FnSign(TFormulaCalc &c);
TCalcItem FnRnd(TFormulaCalc &c);
// Reseeds the generator FnRnd draws from, for all its users at once, and yields 0.
TCalcItem FnRandomize(TFormulaCalc &c);
TCalcItem FnMax(TFormulaCalc &c);
TCalcItem FnMin(TFormulaCalc &c);
TCalcItem FnAvg(TFormulaCalc &c);
TCalcItem FnStddev(TFormulaCalc &c);
TCalcItem FnStddevp(TFormulaCalc &c);
TCalcItem FnSum(TFormulaCalc &c);
TCalcItem FnConcat(TFormulaCalc &c);
TCalcItem FnSumOfSquares(TFormulaCalc &c);
// Accepts an empty call, unlike the numeric aggregates.
TCalcItem FnCount(TFormulaCalc &c);
TCalcItem FnVariance(TFormulaCalc &c);
TCalcItem FnVariancep(TFormulaCalc &c);
TCalcItem FnIff(TFormulaCalc &c);
TCalcItem FnChr(TFormulaCalc &c);
TCalcItem FnLength(TFormulaCalc &c);
TCalcItem FnTrim(TFormulaCalc &c);
TCalcItem FnTrimLeft(TFormulaCalc &c);
TCalcItem FnTrimRight(TFormulaCalc &c);
TCalcItem FnUpperCase(TFormulaCalc &c);
TCalcItem FnLowerCase(TFormulaCalc &c);
TCalcItem FnMidStr(TFormulaCalc &c);
TCalcItem FnLeftStr(TFormulaCalc &c);
TCalcItem FnRightStr(TFormulaCalc &c);
TCalcItem FnPos(TFormulaCalc &c);
TCalcItem FnDate(TFormulaCalc &c);
TCalcItem FnNow(TFormulaCalc &c);
TCalcItem FnDayOfWeek(TFormulaCalc &c);
TCalcItem FnYear(TFormulaCalc &c);
TCalcItem FnMonth(TFormulaCalc &c);
TCalcItem FnDay(TFormulaCalc &c);
TCalcItem FnHour(TFormulaCalc &c);
TCalcItem FnMinute(TFormulaCalc &c);
TCalcItem FnSecond(TFormulaCalc &c);
TCalcItem FnMillisecond(TFormulaCalc &c);
TCalcItem FnIsLeapYear(TFormulaCalc &c);
TCalcItem FnEncodeDate(TFormulaCalc &c);
TCalcItem FnFormat(TFormulaCalc &c);
TCalcItem FnFormatF(TFormulaCalc &c);
TCalcItem FnFormatDate(TFormulaCalc &c);
TCalcItem FnIsNumber(TFormulaCalc &c);
TCalcItem FnCode(TFormulaCalc &c);
TCalcItem FnStringOfChar(TFormulaCalc &c);
TCalcItem FnInput(TFormulaCalc &c);
TCalcItem FnMsg(TFormulaCalc &c);
// The number of decimals may be left out; the table supplies 0, here and for FnRound.
TCalcItem FnTrunc(TFormulaCalc &c);
TCalcItem FnRound(TFormulaCalc &c);
TCalcItem FnHex(TFormulaCalc &c);

} // namespace tarvindo
