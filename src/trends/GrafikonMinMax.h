// The min/max table under the trend tab's chart: for every drawn line its current value, maximum,
// average and minimum (GMinMaxT), shown in the grid GMinMaxGrid with a column per line.
#pragma once

#include "GrafikonChart.h"

#include <QPointer>

class QAbstractItemModel;
class QTableView;
class QWidget;

namespace tarvindo {

class TDm;
class TVars;

class TGrafikonMinMax : public IGrafikonMinMax {
 public:
  // The grid goes into 'panel' (none without one); 'vars' gives the current values (none: empty).
  TGrafikonMinMax(TDm &dm, TGrafikonDrawing &drawing, TVars *vars, QWidget *panel);
  ~TGrafikonMinMax() override;
  // GMinMaxT anew: a record per data line of the chart that has points, from the statistics of all
  // the line's drawn rows (anchor, window and end point, offset included; an averaged line's
  // averaged points); the grid on 'background'.
  void GrafikonMinMax(const QColor &background) override;

 private:
  TDm &dm;
  TGrafikonDrawing &drawing;
  TVars *vars;
  QPointer<QTableView> grid;
  QPointer<QAbstractItemModel> model;
};

} // namespace tarvindo
