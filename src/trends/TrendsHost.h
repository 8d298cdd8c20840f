// What the trends ask of the main window: the message line, the trend tab's widgets, the logged-in
// user's rights and the main page control.
#pragma once

#include <QList>
#include <QString>

class QObject;
class QTabBar;
class QTabWidget;
class QWidget;

namespace tarvindo {

class IRecordEditor;
class TVars;

class ITrendsHost {
 public:
  virtual ~ITrendsHost() = default;

  // The program-wide message line (WErrorInfo).
  virtual void WErrorInfo(const QString &text) = 0;
  // The chart tabs (GrafikonPages) and the settings panel (GrafikonSetPanel) of the trend tab.
  virtual QTabBar *GrafikonPages() = 0;
  virtual QWidget *GrafikonSetPanel() = 0;
  // The min/max panel under the chart (GrafikonMinMaxPanel); nullptr: none.
  virtual QWidget *GrafikonMinMaxPanel() { return nullptr; }
  // The trend tab (GrafikonTab), whose layout takes the top panel under the chart tabs; nullptr:
  // no top panel.
  virtual QWidget *GrafikonTab() { return nullptr; }
  // The settings page control (SetPages), which takes the sub-page "Grafikon"; nullptr: none.
  virtual QTabWidget *SetPages() { return nullptr; }
  // The main page control (Pages).
  virtual QTabWidget *Pages() = 0;
  // The Rights of the logged-in user; 0 when nobody is logged in.
  virtual int UserRights() = 0;
  // The chart tree and its drop-down box select the chart 'name' when one of them shows; nothing
  // when there is no such node.
  virtual void SetTreeChartPage(const QString & /*name*/) {}
  // The record editor of the pages (new, modify, delete).
  virtual IRecordEditor &RecordEditor() = 0;
  // Rebuilds the map tree and the chart tree (CreateTree).
  virtual void CreateTree() {}
  // A message the user acknowledges (a modal box by default).
  virtual void ShowMessage(const QString &text);

  // --- The parameter-curve editor --------------------------------------------------------------
  // The rights check of a click on 'object' whose row asks 'rights'; refused by default.
  virtual bool UserOkForComp(QWidget * /*object*/, int /*rights*/) { return false; }
  // The PLC of that ID exists and is connected; the simulator button is down.
  virtual bool PlcConnected(int /*plcId*/) { return false; }
  virtual bool SimulatorDown() { return false; }
  // Consecutive registers written from 'wordNo'; false when nothing was taken.
  virtual bool WriteRegisters(int /*plcId*/, int /*fCode*/, int /*wordNo*/,
                              const QList<quint16> & /*values*/) {
    return false;
  }
  // An expression of object 'objectName' evaluated (CalcValueOf); a plain number by default.
  virtual double CalcValueOf(const QString &objectName, const QString &valueName, const QString &text);
  // The help topic of 'keyword'.
  virtual void HH(const QString & /*keyword*/) {}
  // The window that owns forms opened from a chart lying on no form.
  virtual QWidget *MainWindow() { return nullptr; }
  // The two "Font" buttons of the settings sub-page: the fonts of the chart tree and of the page
  // tabs, which the settings keep.
  virtual void GrafikonTreeFontBtnClick() {}
  virtual void GrafikonPagesFontBtnClick() {}
  // The run-time variables, whose chart links the trends build; nullptr: none.
  virtual TVars *Vars() { return nullptr; }
};

} // namespace tarvindo
