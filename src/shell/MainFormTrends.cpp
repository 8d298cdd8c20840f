#include "MainFormTrends.h"

#include "CalcValue.h"
#include "DmData.h"
#include "MainForm.h"
#include "PlcFrm.h"
#include "TrendsHost.h"
#include "UserRights.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace tarvindo {

namespace {

class TFormTrendsHost : public ITrendsHost {
 public:
  TFormTrendsHost(TMainForm &form, TDm &dm) : form(&form), data(dm) {}

  void WErrorInfo(const QString &text) override {
    if (form)
      form->WErrorInfo(text);
  }
  QTabBar *GrafikonPages() override {
    return form ? form->findChild<QTabBar *>(QStringLiteral("GrafikonPages")) : nullptr;
  }
  QWidget *GrafikonSetPanel() override {
    return form ? form->findChild<QWidget *>(QStringLiteral("GrafikonSetPanel")) : nullptr;
  }
  QWidget *GrafikonMinMaxPanel() override {
    return form ? form->findChild<QWidget *>(QStringLiteral("GrafikonMinMaxPanel")) : nullptr;
  }
  QWidget *GrafikonTab() override {
    return form ? form->findChild<QWidget *>(QStringLiteral("GrafikonTab")) : nullptr;
  }
  QTabWidget *SetPages() override {
    return form ? form->findChild<QTabWidget *>(QStringLiteral("SetPages")) : nullptr;
  }
  QTabWidget *Pages() override {
    return form ? form->findChild<QTabWidget *>(QStringLiteral("Pages")) : nullptr;
  }
  int UserRights() override { return LoggedInUser(&data).Rights; }
  IRecordEditor &RecordEditor() override { return form->RecordEditor(); }
  void CreateTree() override {
    if (form)
      form->CreateTree();
  }
  void SetTreeChartPage(const QString &name) override {
    if (form)
      form->SelectChartInTrees(name);
  }
  bool UserOkForComp(QWidget *object, int rights) override {
    return form && form->ObjectUserOk(object, rights);
  }
  bool PlcConnected(int plcId) override {
    TPlcForm *plc = form ? form->PlcPorts().GetPLCForm(plcId) : nullptr;
    return plc && plc->Connected();
  }
  bool SimulatorDown() override {
    auto *button = form ? form->findChild<QToolButton *>(QStringLiteral("SimulatorBtn")) : nullptr;
    return button && button->isChecked();
  }
  bool WriteRegisters(int plcId, int fCode, int wordNo, const QList<quint16> &values) override {
    TPlcForm *plc = form ? form->PlcPorts().GetPLCForm(plcId) : nullptr;
    return plc && plc->WriteRegisters(fCode, wordNo, values);
  }
  double CalcValueOf(const QString &objectName, const QString &valueName, const QString &text) override {
    if (!form)
      return ITrendsHost::CalcValueOf(objectName, valueName, text);
    QString unknown;
    return form->Context().CalcValue.CalcValueOf(objectName, valueName, text, unknown);
  }
  void HH(const QString &keyword) override {
    if (form)
      form->ShowHelpTopic(keyword);
  }
  QWidget *MainWindow() override { return form; }

 private:
  QPointer<TMainForm> form;
  TDmData data;
};

} // namespace

std::unique_ptr<ITrendsHost> MakeTrendsHost(TMainForm &form, TDm &dm) {
  return std::make_unique<TFormTrendsHost>(form, dm);
}

} // namespace tarvindo
