// What the decoding asks of the main window: which page is shown.
#pragma once

namespace tarvindo {

class IRuntimeHost {
 public:
  virtual ~IRuntimeHost() = default;
  // The current-values page ("Aktuális értékek") is the active page of the main page control.
  virtual bool AktualTabShown() const = 0;
  // The trend page is the active page.
  virtual bool GrafikonTabShown() const = 0;
};

} // namespace tarvindo
