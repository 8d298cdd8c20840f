#include "SettingsGrid.h"

#include "LookupCombo.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace tarvindo {

void TSettingsGridModel::SetEditable(const QStringList &fieldNames) {
  editable.clear();
  for (const QString &name : fieldNames) {
    const int f = DataSet()->TableDef().IndexOf(name);
    if (f >= 0 && DataSet()->TableDef().fields[f].IsData())
      editable.insert(f);
  }
}

bool TSettingsGridModel::IsBoolean(int field) const {
  return field >= 0 && DataSet() && DataSet()->TableDef().fields[field].type == TFieldType::Boolean;
}

QVariant TSettingsGridModel::data(const QModelIndex &index, int role) const {
  const int f = FieldOfColumn(index.column());
  if (!IsBoolean(f))
    return TDataSetModel::data(index, role);
  // A truth value is its check box alone.
  if (role == Qt::CheckStateRole)
    return TDataSetModel::data(index, Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
  return role == Qt::EditRole ? TDataSetModel::data(index, role) : QVariant();
}

Qt::ItemFlags TSettingsGridModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags fl = QAbstractTableModel::flags(index);
  const int f = FieldOfColumn(index.column());
  if (editable.contains(f))
    fl |= IsBoolean(f) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return fl;
}

bool TSettingsGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  const int f = FieldOfColumn(index.column());
  if (!index.isValid() || !DataSet() || !editable.contains(f))
    return false;
  QVariant v;
  if (IsBoolean(f) && role == Qt::CheckStateRole)
    v = value.toInt() == Qt::Checked;
  else if (!IsBoolean(f) && role == Qt::EditRole)
    v = value;
  else
    return false;
  TDataSet &ds = *DataSet();
  try {
    ds.MoveToVisibleRow(index.row());
    ds.Edit();
    ds.Fields(f).SetValue(v);
    if (EditRule)
      EditRule(ds, ds.Fields(f).FieldName());
    ds.Post();
  } catch (const EDatabaseError &e) {
    ds.Cancel();
    if (!dynamic_cast<const EAbort *>(&e))
      emit EditFailed(e.Message());
    return false;
  }
  return true;
}

TLookupDelegate::TLookupDelegate(TDataSet &source, QString keyField, QString resultField, bool emptyItem,
                                 QObject *parent)
    : QStyledItemDelegate(parent), source(&source), keyField(std::move(keyField)),
      resultField(std::move(resultField)), emptyItem(emptyItem) {}

QWidget *TLookupDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &) const {
  auto *combo = new QComboBox(parent);
  if (source)
    FillLookupCombo(*combo, *source, keyField, resultField, emptyItem);
  return combo;
}

void TLookupDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *combo = qobject_cast<QComboBox *>(editor))
    SelectLookupKey(*combo, index.data(Qt::EditRole));
}

void TLookupDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const {
  auto *combo = qobject_cast<QComboBox *>(editor);
  if (!combo)
    return;
  const QVariant key = SelectedLookupKey(*combo);
  // Nothing chosen changes nothing.
  if (CompareValues(key, index.data(Qt::EditRole)) != 0)
    model->setData(index, key, Qt::EditRole);
}

QWidget *TMemoDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &) const {
  auto *memo = new QPlainTextEdit(parent);
  memo->setTabChangesFocus(true);
  return memo;
}

void TMemoDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
    memo->setPlainText(index.data(Qt::EditRole).toString());
}

void TMemoDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const {
  auto *memo = qobject_cast<QPlainTextEdit *>(editor);
  if (memo && memo->toPlainText() != index.data(Qt::EditRole).toString())
    model->setData(index, memo->toPlainText(), Qt::EditRole);
}

void TMemoDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                         const QModelIndex &) const {
  // Room for a few lines below the cell.
  editor->setGeometry(option.rect.adjusted(0, 0, 0, option.rect.height() * 3));
}

QTableView *NewSettingsGrid(QWidget *parent, const char *name, TDataSetModel *model) {
  auto *view = new QTableView(parent);
  view->setObjectName(QLatin1String(name));
  view->setModel(model);
  SetUpSettingsGrid(view, model);
  return view;
}

void SetUpSettingsGrid(QTableView *view, TDataSetModel *model, QSortFilterProxyModel *proxy) {
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::SelectedClicked);
  view->horizontalHeader()->setStretchLastSection(true);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   [model, proxy](const QModelIndex &current) {
                     if (!current.isValid())
                       return;
                     const QModelIndex at = proxy ? proxy->mapToSource(current) : current;
                     TDataSet *ds = model->DataSet();
                     if (at.isValid() && ds && ds->Active() && ds->State() == TDataSetState::Browse)
                       model->SelectRow(at.row());
                   });
  const auto toView = [view, model, proxy] {
    TDataSet *ds = model->DataSet();
    if (!ds || !ds->Active() || ds->State() != TDataSetState::Browse)
      return;
    const int row = ds->VisibleRowOfCurrent();
    if (row < 0 || row >= model->rowCount())
      return;
    QModelIndex at = model->index(row, 0);
    if (proxy)
      at = proxy->mapFromSource(at);
    if (!at.isValid() || view->currentIndex().row() == at.row())
      return;
    view->selectionModel()->setCurrentIndex(at,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  };
  if (TDataSet *ds = model->DataSet())
    QObject::connect(ds, &TDataSet::Scrolled, view, toView);
  QObject::connect(model, &QAbstractItemModel::modelReset, view, toView);
  if (proxy)
    QObject::connect(proxy, &QAbstractItemModel::layoutChanged, view, toView);
  toView();
  QObject::connect(model, &TDataSetModel::EditFailed, view,
                   [](const QString &message) { ShowMessageBox(message); });
}

} // namespace tarvindo
