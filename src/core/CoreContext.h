// What every subsystem is built with: the lower layers as the composition root (the main form)
// hands them on. A subsystem keeps a reference; the data module's tables may come later.
#pragma once

class QObject;

namespace tarvindo {

class IDmData;
class TErrorChannel;
struct TRunState;

struct TCoreContext {
  // The shared run-time state, owned by the main form.
  TRunState &Run;
  // The error channel of the whole program.
  TErrorChannel &Errors;
  // The target of the private messages posted to the main form (WM_EnterDesign...).
  QObject *MessageTarget = nullptr;
  // The data module's tables; nullptr until the data module has started and after it has gone.
  IDmData *Data = nullptr;
};

} // namespace tarvindo
