// A read-only or editable grid with a filter row above it: one line per column, each keeping the
// rows whose cell contains its text, as one types.
#pragma once

#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace tarvindo {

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

class TFilterGrid : public QWidget {
  Q_OBJECT

 public:
  // 'model' is the source of the grid's rows; 'placeholder' the text of an empty filter cell.
  TFilterGrid(QAbstractItemModel *model, const QString &placeholder, QWidget *parent = nullptr);

  QTableView *View;
  QList<QLineEdit *> FilterRow; // by column of the source model
  TColumnFilterProxy *Filter;

 private:
  void PlaceFilterRow();
  QWidget *filterBar;
};

} // namespace tarvindo
