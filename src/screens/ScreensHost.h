// What the screens ask of the main window: its map page control, whether the map tab is shown,
// the designer's resizer and grid, help, and the alarm texts of the event views.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTabWidget;
class QWidget;

namespace tarvindo {

class IChartHandlers;
class TRaScrollBox;
struct TNavigation;

class IScreensHost {
 public:
  virtual ~IScreensHost() = default;

  // The page control of the map pages of the main window (MapPages).
  virtual QTabWidget *MapPages() = 0;
  // The main page control (Pages) shows the map tab (TerkepTab).
  virtual bool TerkepTabShown() const = 0;

  // The designer's resizer (cyResizer1): attached to a page container, detached, brought to the
  // front, its list of handled objects emptied and extended.
  virtual void ResizerActivate(TRaScrollBox *box) = 0;
  virtual void ResizerDeactivate() = 0;
  virtual void ResizerBringToFront() = 0;
  virtual void ResizerClear() = 0;
  virtual void ResizerInsertControl(QWidget *control) = 0;
  // The resizer's grid snaps to the grid.
  virtual void SetSnapToGrid(bool on) = 0;
  // The designer's snap button (SnapToGridBtn) is down.
  virtual bool SnapToGridBtnDown() const = 0;
  // Recomputes the designer's size limits of the active page.
  virtual void SetMaxDim() = 0;

  // The help topic of 'keyword'.
  virtual void HH(const QString &keyword) = 0;

  // The lines of the active alarms and events of an event group (0: of all); none by default.
  virtual QStringList GetEventText(int /*eventGroupID*/) { return {}; }

  // --- The operator's clicks and writes ----------------------------------------------------------
  // The rights check of a click on 'object' whose row asks 'rights', with the login when one is
  // needed; refused by default.
  virtual bool UserOkForComp(QWidget * /*object*/, int /*rights*/) { return false; }
  // Acknowledges the alarms (Nyugtazas with 0).
  virtual void Nyugtazas() {}
  // The information window of a button's row: its title, its text or the file it names, the edit
  // button hidden for a read-only row.
  virtual void ShowInfoForm(int /*id*/, const QString & /*title*/, const QString & /*caption*/,
                            bool /*readOnly*/) {}
  // The chart page showing the chart of that ID.
  virtual void ShowGrafikon(int /*grafikonId*/) {}
  // A recipe button (9 save, 10 reload, 11 edit) on the recipe 'receptId'; 'saveReceptId' is the
  // saved value set a reload takes without asking.
  virtual void Recept(int /*operation*/, int /*receptId*/, const QVariant & /*saveReceptId*/) {}
  // The PLC of that ID exists and is connected.
  virtual bool PlcConnected(int /*plcId*/) { return false; }
  // Direct writes to a PLC, past the variables' scaling: one value (a bit of a register with
  // 'bitNo' 0 to 15, else -1), or consecutive registers. False when nothing was taken.
  virtual bool WritePLC(int /*plcId*/, int /*fCode*/, int /*wordNo*/, int /*bitNo*/, int /*value*/) {
    return false;
  }
  virtual bool WriteRegisters(int /*plcId*/, int /*fCode*/, int /*wordNo*/,
                              const QList<quint16> & /*values*/) {
    return false;
  }
  // The handlers of the chart objects' mouse; none by default (the charts then answer nothing).
  virtual IChartHandlers *ChartHandlers() { return nullptr; }

  // --- Popup windows -------------------------------------------------------------------------------
  // The login dialog ("Belépés"), shown modally; cancelling it logs the user out. Nothing by
  // default.
  virtual void ShowLogin() {}
  // The width in pixels of the screen, which sets the font of a trend popup's chart; the primary
  // screen's by default.
  virtual int ScreenWidth();
  // --- Map tabs ----------------------------------------------------------------------------------
  // The main page control (Pages) takes the user's clicks; it does not during the start-up.
  virtual bool PagesEnabled() const { return true; }
  // Pages shows the about page (NevjegyTab).
  virtual void ShowNevjegyTab() {}
  // The zoom menu's item of 'percent' gets the check mark; none of that percentage: nothing.
  virtual void CheckZoomItem(int /*percent*/) {}
  // The trees and the widgets around them; nullptr: the window has none.
  virtual TNavigation *Navigation() { return nullptr; }
  // Pages shows the chart tab (GrafikonTab).
  virtual bool GrafikonTabShown() const { return false; }
  // Pages shows the map tab, or the chart tab.
  virtual void ShowTerkepTab() {}
  virtual void ShowGrafikonTab() {}
  // Loads the chart of the chart tabs' current tab, as their change handler does.
  virtual void GrafikonPagesChange() {}
};

} // namespace tarvindo
