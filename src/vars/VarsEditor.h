// The variable and recipe editors as the rest of the program calls them through the main form.
#pragma once

#include <QString>

class QObject;

namespace tarvindo {

class IVarsEditor {
 public:
  virtual ~IVarsEditor() = default;
  // "Új változó": the new-variable dialog; 'sender' is the expression editor or builder whose
  // text proposes the name, or nullptr.
  virtual void UjValueBtnClick(QObject *sender) = 0;
};

// Until the editors are built: no dialog opens.
class TVarsEditorStandIn : public IVarsEditor {
 public:
  void UjValueBtnClick(QObject *) override {}
};

} // namespace tarvindo
