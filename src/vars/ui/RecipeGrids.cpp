/*
 * Shows dataset rows in a grid together with columns looked up for the variable each row refers
 * to. The model places looked-up columns before and after the dataset's own ones and passes the
 * own ones to TDataSetModel with shifted column numbers. NewRecipeGrid builds the view and ties
 * its current row to the dataset's cursor in both directions.
 */
#include "RecipeGrids.h"

#include "DisplayFormat.h"
#include "MessageBoxes.h"

#include <QHeaderView>
#include <QLocale>
#include <QTableView>

namespace tarvindo {

// ownColumns is set before the body adds ID, so with no fields given it stays 0 and the added key
// column is not counted among the shown ones.
TRecipeRowsModel::TRecipeRowsModel(TDataSet *rows, TDataSet *valuesSets, QList<TVarColumn> varColumns,
                                   QStringList fields, QList<TVarColumn> trailing, QObject *parent)
    : TDataSetModel(rows, parent), valuesSets(valuesSets), varColumns(std::move(varColumns)),
      trailing(std::move(trailing)), ownColumns(int(fields.size())) {
  // The key keeps the own field list from being empty (which would show every field).
  if (fields.isEmpty())
    fields << QStringLiteral("ID");
  SetColumns(fields);
}

int TRecipeRowsModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(varColumns.size() + trailing.size()) + ownColumns;
}

// Gives null for an own column. With 2 leading, 3 own and 1 trailing column, column 1 is
// varColumns[1], column 4 gives 4 - 5 = -1 and so null, and column 5 gives trailing[0].
const TRecipeRowsModel::TVarColumn *TRecipeRowsModel::VarColumn(int column) const {
  if (column < varColumns.size())
    return &varColumns[column];
  column -= int(varColumns.size()) + ownColumns;
  return column >= 0 && column < trailing.size() ? &trailing[column] : nullptr;
}

// Meant for columns where VarColumn gives null; a leading one would get a negative number.
QModelIndex TRecipeRowsModel::Own(const QModelIndex &index) const {
  return createIndex(index.row(), index.column() - int(varColumns.size()));
}

QVariant TRecipeRowsModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return QVariant();
  const TVarColumn *column = VarColumn(index.column());
  if (!column)
    return TDataSetModel::data(Own(index), role);
  if (role != Qt::DisplayRole || !valuesSets || !DataSet())
    return QVariant();
  const TRecord *row = Row(index.row());
  const int varField = DataSet()->TableDef().IndexOf(QStringLiteral("VarID"));
  // A row that refers to no variable leaves its looked-up cells empty.
  if (!row || varField < 0 || row->value(varField).isNull())
    return QVariant();
  return valuesSets->Lookup(QStringLiteral("ID"), {row->value(varField)}, column->Field);
}

QVariant TRecipeRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const TVarColumn *column = orientation == Qt::Horizontal ? VarColumn(section) : nullptr;
  // Vertical sections are rows, so only horizontal ones are shifted.
  if (!column)
    return TDataSetModel::headerData(
        orientation == Qt::Horizontal ? section - int(varColumns.size()) : section, orientation, role);
  return role == Qt::DisplayRole ? QVariant(column->Header) : QVariant();
}

// Looked-up columns can be selected but not edited, in line with setData, which refuses them.
Qt::ItemFlags TRecipeRowsModel::flags(const QModelIndex &index) const {
  if (index.isValid() && !VarColumn(index.column()))
    return TDataSetModel::flags(Own(index));
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool TRecipeRowsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || VarColumn(index.column()))
    return false;
  const QModelIndex own = Own(index);
  const int field = FieldOfColumn(own.column());
  if (role == Qt::EditRole && DataSet() && field >= 0 &&
      DataSet()->TableDef().fields[field].name.compare(QLatin1String("AValue"), Qt::CaseInsensitive) == 0) {
    // AValue takes a number with a decimal point whatever the system language: "12.5" is stored as
    // FloatToStrDot writes it, while "abc" or an empty text is refused through EditFailed before
    // anything is stored.
    const QString text = value.toString().trimmed();
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    if (!ok) {
      emit EditFailed(QStringLiteral("Nem szám: \"%1\"").arg(text));
      return false;
    }
    return TDataSetModel::setData(own, FloatToStrDot(number), role);
  }
  return TDataSetModel::setData(own, value, role);
}

QTableView *NewRecipeGrid(TDataSetModel *model, QWidget *parent, bool multiSelect) {
  auto *view = new QTableView(parent);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
  view->verticalHeader()->hide();
  view->horizontalHeader()->setStretchLastSection(true);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  QObject::connect(model, &TDataSetModel::EditFailed, view,
                   [](const QString &text) { ShowMessageBox(text); });
  // A new current row in the view moves the dataset's cursor. The connection follows setModel
  // because that call creates the selection model.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   [model](const QModelIndex &current) {
                     if (current.isValid())
                       model->SelectRow(current.row());
                   });
  // The grid's current row follows the record the commands moved the dataset to.
  const auto follow = [view, model] {
    TDataSet *d = model->DataSet();
    const int row = d && d->Active() ? d->VisibleRowOfCurrent() : -1;
    // Comparing with the current row keeps the two directions from setting each other off again;
    // the test against rowCount covers a dataset that is ahead of the model.
    if (row >= 0 && row < model->rowCount() && view->currentIndex().row() != row)
      view->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
  };
  // Queued, so the view follows once control is back in the event loop, not in the middle of a
  // command's moves.
  if (TDataSet *d = model->DataSet())
    QObject::connect(d, &TDataSet::Scrolled, view, follow, Qt::QueuedConnection);
  QObject::connect(model, &QAbstractItemModel::modelReset, view, follow, Qt::QueuedConnection);
  return view;
}

} // namespace tarvindo
