// The variable search window in the main window: made at its first opening over the attached
// data module and kept until that goes; opened by the variables page's button and by the design
// panel's.
#pragma once

#include "DesignerParts.h"
#include "FindForm.h"
#include "MainForm.h"

#include <QPointer>

namespace tarvindo {

class TMainForm::TFormFindForm : public IFindFormHost, public IVariableSearch {
 public:
  explicit TFormFindForm(TMainForm &form) : form(form) {}
  ~TFormFindForm() override;

  // The window of the project before goes; the next opening reads 'dm'.
  void Rebuild(TDm *dm);
  // The design panel's button opens this window too.
  void ConnectDesigner();
  TFindForm *Window() const { return window; }

  // Shows the window, made now when there is none; nothing without a project.
  void Show() override;
  // Hides it; its lists stay as they were read.
  void Close() override;

  void GetVarListFromExp(const QString &text, QStringList &exist, QStringList &unknown,
                         QStringList &system) override;
  QWidget *FindMapPage(int mapId) override;
  void ShowMapPage(QWidget *sheet) override;
  TRaScrollBox *PageBox(QWidget *sheet) override;
  QWidget *FindControl(TRaScrollBox *box, TDataSet &controls) override;
  void ResizerClear() override;
  void ResizerInsertControl(QWidget *control) override;

 private:
  TMainForm &form;
  QPointer<TFindForm> window;
  TDm *dm = nullptr;
};

} // namespace tarvindo
