// A PLC list held in memory, for the tests of the expressions without ports.
#pragma once

#include "CalcValue.h"

#include <vector>

namespace tarvindo {

class TPlcListStandIn : public IPlcList {
 public:
  std::vector<IVarsHost::TPlcObject> Plcs;
  int PlcCount() const override { return int(Plcs.size()); }
  QString PlcName(int index) const override { return Plcs[std::size_t(index)].Name; }
  bool PlcError(int index) const override { return Plcs[std::size_t(index)].PlcError; }
};

} // namespace tarvindo
