// The GSM modem as the timer's per-second duty reaches it. The alarm subsystem keeps the modem, its
// ports and its counters, and implements this.
#pragma once

namespace tarvindo {

class IModem {
 public:
  virtual ~IModem() = default;
  // The keep-alive of one second: "AT" while the modem is free and its port open, and the reset of
  // its power once it has left ten of them unanswered.
  virtual void KeepAlive() = 0;
};

} // namespace tarvindo
