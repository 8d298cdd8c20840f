// What the screens ask of the main window: its map page control, whether the map tab is shown,
// the designer's resizer and grid, help, and the alarm texts of the event views.
#pragma once

#include <QString>
#include <QStringList>

class QTabWidget;
class QWidget;

namespace tarvindo {

class IChartHandlers;
class TRaScrollBox;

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

  // The handlers of the chart objects' mouse; none by default (the charts then answer nothing).
  virtual IChartHandlers *ChartHandlers() { return nullptr; }
};

} // namespace tarvindo
