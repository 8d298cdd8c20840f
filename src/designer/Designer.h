// The screen designer as the main form's life cycle calls it.
#pragma once

#include <QString>

class QWidget;

namespace tarvindo {

class TRaScrollBox;

class IDesigner {
 public:
  virtual ~IDesigner() = default;
  // Sets the selection rule (the frame encloses or touches an object) from its option menu item.
  virtual void SelectOptionClick() = 0;
  // The handler of WM_EnterDesign: an editor of the project is about to change it.
  virtual void WMEnterDesign() = 0;
  // Enters design mode unless it is on.
  virtual void EnterDesign() = 0;
  // The start and stop buttons of design mode.
  virtual void DesignStartBtnClick() = 0;
  virtual void DesignStopBtnClick() = 0;
  // The designer's share of the mode switch, run after the mode's checked state changed (and
  // again on entry when the map tab is shown or the zoom changes in design mode).
  virtual void TervezoModClick(bool on) = 0;
  // Design mode was entered and not yet left by the designer's own steps.
  virtual bool TervezoModStatus() const = 0;
  // Builds the designer's widgets on the window: the design panel, the start button of the
  // message panel and the design items of the map pages' menu. Once, after the window's own.
  virtual void InstallWidgets() = 0;
  // The mode switch and the start button are offered to users of rights 100 only.
  virtual void ApplyRights(bool admin100) = 0;

  // The resizer (cyResizer1) as the screens use it, and its movement limits.
  virtual void ResizerActivate(TRaScrollBox *box) = 0;
  virtual void ResizerDeactivate() = 0;
  virtual void ResizerBringToFront() = 0;
  virtual void ResizerClear() = 0;
  virtual void ResizerInsertControl(QWidget *control) = 0;
  virtual void SetSnapToGrid(bool on) = 0;
  virtual bool SnapToGridBtnDown() const = 0;
  virtual void SetMaxDim() = 0;

  // The objects table saved as the next undo level before an operation changes it.
  virtual void MakeUndo(const QString &operation) = 0;
  virtual void UndoBtnClick() = 0;
  virtual void RedoBtnClick() = 0;
};

// Until the designer is built: no selection rule to set, and the designer mode is not entered.
class TDesignerStandIn : public IDesigner {
 public:
  void SelectOptionClick() override {}
  void WMEnterDesign() override {}
  void EnterDesign() override {}
  void DesignStartBtnClick() override {}
  void DesignStopBtnClick() override {}
  void TervezoModClick(bool) override {}
  bool TervezoModStatus() const override { return false; }
  void InstallWidgets() override {}
  void ApplyRights(bool) override {}
  void ResizerActivate(TRaScrollBox *) override {}
  void ResizerDeactivate() override {}
  void ResizerBringToFront() override {}
  void ResizerClear() override {}
  void ResizerInsertControl(QWidget *) override {}
  void SetSnapToGrid(bool) override {}
  bool SnapToGridBtnDown() const override { return false; }
  void SetMaxDim() override {}
  void MakeUndo(const QString &) override {}
  void UndoBtnClick() override {}
  void RedoBtnClick() override {}
};

} // namespace tarvindo
