// The trends as the main form's life cycle calls them.
#pragma once

#include <QPoint>

class QWidget;

namespace tarvindo {

class ITrends {
 public:
  virtual ~ITrends() = default;
  // Links the variables to the chart objects of the screens; 'reset' empties the links first.
  virtual void FindGrafikonIDs(bool reset) = 0;

  // The chart objects' handlers, as the main window passes them on (see IChartHandlers).
  virtual void ChartControlClick(QWidget *sender) = 0;
  virtual void ChartMouseDown(QWidget *sender, Qt::MouseButton button, const QPoint &pos) = 0;
  virtual void ChartMouseMove(QWidget *sender, const QPoint &pos) = 0;
  virtual void ChartMouseUp(QWidget *sender, Qt::MouseButton button, const QPoint &pos) = 0;
  virtual void ChartMouseLeave(QWidget *sender) = 0;
  virtual void OnChartScroll(QWidget *sender) = 0;
  virtual void TrendButtonClick(QWidget *sender) = 0;
  virtual void GrafikonIntervallChanged(QWidget *sender) = 0;

  // The chart tabs' change: loads the chart of the current tab. Nothing until the trends are built.
  virtual void GrafikonPagesChange() {}
};

// Until the trends are built: no variable is linked to a chart, and the charts answer no mouse.
class TTrendsStandIn : public ITrends {
 public:
  void FindGrafikonIDs(bool) override {}
  void ChartControlClick(QWidget *) override {}
  void ChartMouseDown(QWidget *, Qt::MouseButton, const QPoint &) override {}
  void ChartMouseMove(QWidget *, const QPoint &) override {}
  void ChartMouseUp(QWidget *, Qt::MouseButton, const QPoint &) override {}
  void ChartMouseLeave(QWidget *) override {}
  void OnChartScroll(QWidget *) override {}
  void TrendButtonClick(QWidget *) override {}
  void GrafikonIntervallChanged(QWidget *) override {}
};

} // namespace tarvindo
