// What a chart object of a map page does with the operator's mouse: the parameter-curve editor on
// a double click, the value cursor while the mouse moves over it, and the controls of a history
// chart. The trends subsystem answers them; the main window passes them on.
#pragma once

#include <QPoint>

class QWidget;

namespace tarvindo {

class IChartHandlers {
 public:
  virtual ~IChartHandlers() = default;
  // A double click: the parameter-curve editor of the chart.
  virtual void ChartControlClick(QWidget *sender) = 0;
  // The value cursor: a button pressed, the mouse moved, the button released (positions in the
  // chart's own pixels), and the mouse gone from the chart.
  virtual void ChartMouseDown(QWidget *sender, Qt::MouseButton button, const QPoint &pos) = 0;
  virtual void ChartMouseMove(QWidget *sender, const QPoint &pos) = 0;
  virtual void ChartMouseUp(QWidget *sender, Qt::MouseButton button, const QPoint &pos) = 0;
  virtual void ChartMouseLeave(QWidget *sender) = 0;
  // The chart was scrolled.
  virtual void OnChartScroll(QWidget *sender) = 0;
  // A history chart's live-mode button, and its pickers' and interval chooser's changes.
  virtual void TrendButtonClick(QWidget *sender) = 0;
  virtual void GrafikonIntervallChanged(QWidget *sender) = 0;
};

} // namespace tarvindo
