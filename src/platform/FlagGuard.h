// The re-entrancy flags of handlers that may run again while they wait (a modal box, a wait
// that processes events): the handler raises its flag, and the guard puts it back on every way out.
#pragma once

namespace tarvindo {

// Sets 'flag' to 'value' for the scope and gives it back the value it had before when the scope
// ends, also when an exception leaves it; so a nested use leaves the outer one's flag standing.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool &flag, bool value = true) : flag(flag), old(flag) { flag = value; }
  ~TFlagGuard() { flag = old; }
  TFlagGuard(const TFlagGuard &) = delete;
  TFlagGuard &operator=(const TFlagGuard &) = delete;

 private:
  bool &flag;
  const bool old;
};

} // namespace tarvindo
