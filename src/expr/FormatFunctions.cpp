// FORMAT, FORMATF, FORMATDATE and the dialog functions INPUT and MSG.
#include "BuiltinFunctions.h"
#include "FormatPicture.h"

namespace tarvindo {

// Item 1 is the picture and item 0 the number.
TCalcItem FnFormat(TFormulaCalc &c) {
  return TCalcItem::String(FormatFloatPicture(c.ItemS(1), c.ItemN(0)));
}
TCalcItem FnFormatF(TFormulaCalc &c) {
  return TCalcItem::String(FormatFloatDirective(c.ItemS(1), c.ItemN(0)));
}
TCalcItem FnFormatDate(TFormulaCalc &c) {
  return TCalcItem::String(FormatDateTimePicture(c.ItemS(1), c.ItemN(0)));
}

// Throws with the function's name when the program supplied no dialogs, so callers can use the
// reference at once.
static TFormulaDialogs &Dialogs(TFormulaCalc &c) {
  if (!c.Parent()->Dialogs)
    throw FormulaException(
        QStringLiteral("%1: ebben a programban nincsenek párbeszédablakok").arg(c.Parent()->FunctionName()));
  return *c.Parent()->Dialogs;
}

TCalcItem FnInput(TFormulaCalc &c) {
  // Read before Dialogs is called, so an error in reading an argument comes first.
  const QString caption = c.ItemS(2), prompt = c.ItemS(1), def = c.ItemS(0);
  return TCalcItem::String(Dialogs(c).Input(caption, prompt, def));
}

TCalcItem FnMsg(TFormulaCalc &c) {
  const QString text = c.ItemS(2), caption = c.ItemS(1);
  // The mask drops the sign and the high bits, so the value fits an int: -1 becomes 0x7FFFFFFF.
  const int flags = int(TruncToInt64(c.ItemN(0)) & 0x7FFFFFFF);
  return TCalcItem::Number(Dialogs(c).Message(text, caption, flags));
}

} // namespace tarvindo
