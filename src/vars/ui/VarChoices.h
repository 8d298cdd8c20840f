// The fixed lists of the variable editors, read from the data module's code tables: the types, the
// address spaces, the saving modes and the display formats.
#pragma once

#include "RowBinder.h"

#include <vector>

namespace tarvindo {

class TDm;

std::vector<TChoice> ValueTypeChoices(TDm &dm);
std::vector<TChoice> FCodeChoices(TDm &dm);
std::vector<TChoice> SaveFlagChoices(TDm &dm);
std::vector<TChoice> VarTypeChoices(TDm &dm);

} // namespace tarvindo
