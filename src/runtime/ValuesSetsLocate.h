// Finding a variable's row in the variable table by the name an expression or an editor gives.
#pragma once

#include <QString>

namespace tarvindo {

class TDataSet;

// Positions 'valuesSets' on the variable that 'name' names: by ValueName alone, or, when the text
// holds a dot, by Block (before the first dot) and ValueName (after it). Letters compare without
// regard to case the way the run-time variable list compares names (ASCII letters folded), so the
// row found here is the variable an expression reaches. False, and the position unchanged, when
// no row matches.
bool LocValuesSetsT(TDataSet &valuesSets, const QString &name);

} // namespace tarvindo
