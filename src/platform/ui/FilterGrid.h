// A read-only or editable grid with a filter row above it: one line per column, each keeping the
// rows whose cell matches its text, as one types.
#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QWidget>

class QLineEdit;
class QTableView;

namespace tarvindo {

// Rows whose cells match the text of their column's filter, case-insensitively. A text with "%"
// matches whole values, each "%" standing for any text ("%x%" finds every value that contains x,
// "x%" those that begin with it); a text without one finds every value that contains it.
class TColumnFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetColumnFilter(int column, const QString &text);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

 private:
  struct TColumnFilter {
    QString text;
    // Set for a text with "%".
    QRegularExpression pattern;
  };
  QHash<int, TColumnFilter> filters;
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
