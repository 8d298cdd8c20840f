// The screen designer as the main form's life cycle calls it.
#pragma once

namespace tarvindo {

class IDesigner {
 public:
  virtual ~IDesigner() = default;
  // Sets the selection rule (the frame encloses or touches an object) from its option menu item.
  virtual void SelectOptionClick() = 0;
  // The handler of WM_EnterDesign: an editor of the project is about to change it.
  virtual void WMEnterDesign() = 0;
};

// Until the designer is built: no selection rule to set, and the designer mode is not entered.
class TDesignerStandIn : public IDesigner {
 public:
  void SelectOptionClick() override {}
  void WMEnterDesign() override {}
};

} // namespace tarvindo
