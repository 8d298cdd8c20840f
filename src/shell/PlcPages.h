// Pages of the main window about the PLCs: the PLC tab's grid and the simulator page, where the
// user sets the raw values of simulated variables by hand.
#pragma once

#include "DataSetModel.h"

#include <QSortFilterProxyModel>
#include <QTableView>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListView;
class QTabWidget;

namespace tarvindo {

class TDm;
class TPlcRowsModel;

// The PLC tab's grid over PlcT: read-only, the communication type by its name, the cells that do
// not apply to a row's kind in silver on white. A double click opens the row's PLC window.
class TPlcView : public QTableView {
  Q_OBJECT

 public:
  explicit TPlcView(TDm &dm, QWidget *parent = nullptr);
  static const QStringList &Columns();
  TPlcRowsModel *Model() const { return rows; }
  // "Megnyit": the PLC window of the current row's PLC.
  std::function<void(int plcId)> OpenPlc;

 private:
  TDm &dm;
  TPlcRowsModel *rows;
};

// Rows whose cells contain the text of their column's filter, case-insensitively.
class TColumnFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetColumnFilter(int column, const QString &text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

 private:
  QHash<int, QString> filters;
};

// SimulatorT in a card view ("Kártya nézet") and a grid ("Rács nézet") with a filter row; only
// AValue can be edited, and each edit is posted at once.
class TSimulatorPage : public QWidget {
  Q_OBJECT

 public:
  explicit TSimulatorPage(TDm &dm, QWidget *parent = nullptr);
  static const QStringList &GridColumns();

  QTabWidget *Views;
  QListView *CardView;
  QTableView *GridView;
  QList<QLineEdit *> FilterRow;
  TColumnFilterProxy *GridFilter;

 private:
  void PlaceFilterRow();
  QWidget *filterBar;
};

} // namespace tarvindo
