// The grids of the recipes: rows of a recipe table that name a variable, shown with columns of
// that variable looked up in the variable table, and the saved value editable only as a number.
#pragma once

#include "DataSetModel.h"

#include <QList>
#include <QStringList>

class QTableView;
class QWidget;

namespace tarvindo {

class TRecipeRowsModel : public TDataSetModel {
  Q_OBJECT

 public:
  // A column of the variable whose ID is in the row's VarID.
  struct TVarColumn {
    QString Header;
    QString Field; // of ValuesSets
  };
  // 'rows' shows 'varColumns' first, then its own 'fields' (AValue is edited as a number), then
  // 'trailing'; 'valuesSets' is where the variables are looked up.
  TRecipeRowsModel(TDataSet *rows, TDataSet *valuesSets, QList<TVarColumn> varColumns, QStringList fields,
                   QList<TVarColumn> trailing = {}, QObject *parent = nullptr);

  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // A text that is no number (decimal separator ".") is refused with EditFailed; a number is
  // stored as the saved values write it.
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

 private:
  // The variable column shown at 'column'; nullptr for an own field's.
  const TVarColumn *VarColumn(int column) const;
  QModelIndex Own(const QModelIndex &index) const;
  QPointer<TDataSet> valuesSets;
  QList<TVarColumn> varColumns, trailing;
  int ownColumns;
};

// A grid over 'model': whole rows selected, its refusals shown in a message box, and the dataset's
// current record following the grid's current row.
QTableView *NewRecipeGrid(TDataSetModel *model, QWidget *parent, bool multiSelect = false);

} // namespace tarvindo
