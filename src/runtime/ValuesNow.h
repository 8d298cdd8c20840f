// Decoding of the register images into the variables after every completed scan.
#pragma once

#include "RuntimeContext.h"
#include "RuntimeHost.h"

namespace tarvindo {

class TValuesNow {
 public:
  TValuesNow(TRuntimeContext &context, IRuntimeHost &host) : context(context), host(host) {}

  // Turns the PLC objects' images into the values of every variable by type, word order and
  // scale; counts life signs, evaluates calculated variables (written back to the PLC only on
  // the computer that saves history) and mirrors each value into ValuesNowT, and into GMinMaxT
  // while the trend page is shown. A row without a variable is reported and skipped.
  void SetValuesNowT();

 private:
  TRuntimeContext &context;
  IRuntimeHost &host;
};

} // namespace tarvindo
