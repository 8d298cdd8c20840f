// The run-time variable that the history tests save: "V" + its id, a whole number read from the
// holding register of the same number.
#pragma once

#include "Vars.h"

namespace tarvindo::test {

// The variable 'id' saved as 'saveFlag' says (-1: not saved, 0: at every pass, ...).
inline TVarFields SavedVarFields(int id, int saveFlag) {
  TVarFields f;
  f.ID = id;
  f.ValueName = QStringLiteral("V%1").arg(id);
  f.TypeI = 2;
  f.FCode = 3;
  f.WordNo = id;
  f.SaveFlag = saveFlag;
  return f;
}

} // namespace tarvindo::test
