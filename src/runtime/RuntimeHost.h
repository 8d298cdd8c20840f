// What the runtime engine asks of the main window and the PLC list.
#pragma once

namespace tarvindo {

class TPlcForm;

class IRuntimeHost {
 public:
  virtual ~IRuntimeHost() = default;
  // The PLC object with that id; nullptr when there is none.
  virtual TPlcForm *GetPLCForm(int plcId) = 0;
  // The current-values page ("Aktuális értékek") is the active page of the main page control.
  virtual bool AktualTabShown() const = 0;
  // The trend page is the active page.
  virtual bool GrafikonTabShown() const = 0;
};

} // namespace tarvindo
