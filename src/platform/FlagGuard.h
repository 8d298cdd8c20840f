// The re-entrancy flags of handlers that may run again while they wait (a modal box, a wait
// that processes events): the handler raises its flag, and the guard lowers it on every way out.
#pragma once

namespace tarvindo {

// Clears 'flag' when the scope ends, also when an exception leaves it.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool &flag) : flag(flag) {}
  ~TFlagGuard() { flag = false; }
  TFlagGuard(const TFlagGuard &) = delete;
  TFlagGuard &operator=(const TFlagGuard &) = delete;

 private:
  bool &flag;
};

} // namespace tarvindo
