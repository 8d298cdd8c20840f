// The screen designer as the main form's life cycle calls it.
#pragma once

namespace tarvindo {

class IDesigner {
 public:
  virtual ~IDesigner() = default;
  // Sets the selection rule (the frame encloses or touches an object) from its option menu item.
  virtual void SelectOptionClick() = 0;
};

// Until the designer is built: no selection rule to set.
class TDesignerStandIn : public IDesigner {
 public:
  void SelectOptionClick() override {}
};

} // namespace tarvindo
