#include "DataSetModel.h"

namespace tarvindo {

TDataSetModel::TDataSetModel(TDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
  SetColumns({});
  connect(dataSet, &TDataSet::DataChanged, this, &TDataSetModel::Reload);
  connect(dataSet, &TDataSet::RowChanged, this, [this](int pos) {
    // Raised only while no client-side filter maps rows, so the position is the row.
    if (cachedRow_ == pos)
      cachedRow_ = -1;
    emit dataChanged(index(pos, 0), index(pos, columnCount() - 1));
  });
  connect(dataSet, &TDataSet::StateChanged, this, [this] {
    cachedRow_ = -1;
    const int r = dataSet_ ? dataSet_->VisibleRowOfCurrent() : -1;
    if (r >= 0)
      emit dataChanged(index(r, 0), index(r, columnCount() - 1));
  });
}

void TDataSetModel::SetColumns(const QStringList &fieldNames) {
  beginResetModel();
  columns_.clear();
  const TTableDef &def = dataSet_->TableDef();
  if (fieldNames.isEmpty()) {
    for (int i = 0; i < def.fields.size(); ++i)
      columns_.append(i);
  } else {
    for (const QString &n : fieldNames) {
      const int i = def.IndexOf(n);
      if (i >= 0)
        columns_.append(i);
    }
  }
  columnNames_ = fieldNames;
  cachedRow_ = -1;
  endResetModel();
}

void TDataSetModel::SetDisplayLookup(const QString &fieldName, TDataSet *source, const QString &keyField,
                                     const QString &resultField) {
  const int f = dataSet_ ? dataSet_->TableDef().IndexOf(fieldName) : -1;
  if (f >= 0)
    lookups_.insert(f, TDisplayLookup{source, keyField, resultField});
}

void TDataSetModel::Reload() {
  beginResetModel();
  // A query dataset may have replaced its field list on open.
  if (columnNames_.isEmpty()) {
    columns_.clear();
    for (int i = 0; i < dataSet_->TableDef().fields.size(); ++i)
      columns_.append(i);
  }
  cachedRow_ = -1;
  endResetModel();
}

void TDataSetModel::SelectRow(int row) {
  if (dataSet_)
    dataSet_->MoveToVisibleRow(row);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid() || !dataSet_ || !dataSet_->Active())
    return 0;
  int n = dataSet_->VisibleRowCount();
  if (dataSet_->State() == TDataSetState::Insert)
    ++n; // the row being inserted shows at the end
  return n;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : columns_.size();
}

const TRecord *TDataSetModel::Row(int row) const {
  if (!dataSet_)
    return nullptr;
  if (dataSet_->State() == TDataSetState::Insert && row == dataSet_->VisibleRowCount()) {
    cached_ = TRecord(dataSet_->FieldCount());
    for (int i = 0; i < dataSet_->FieldCount(); ++i)
      cached_[i] = dataSet_->FieldValue(i);
    cachedRow_ = -1;
    return &cached_;
  }
  if (cachedRow_ != row) {
    if (!dataSet_->VisibleRow(row, cached_))
      return nullptr;
    cachedRow_ = row;
  }
  return &cached_;
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  const TRecord *r = Row(index.row());
  const int f = FieldOfColumn(index.column());
  if (!r || f < 0)
    return QVariant();
  const TFieldDef &d = dataSet_->TableDef().fields[f];
  const QVariant v = NormalizeValue(d.type, (*r)[f]);
  if (role == Qt::EditRole || v.isNull())
    return v;
  if (const auto l = lookups_.constFind(f); l != lookups_.cend() && l->source && l->source->Active()) {
    if (!l->resultField.contains(QLatin1Char(';'))) {
      const QVariant shown = l->source->Lookup(l->keyField, {v}, l->resultField);
      return shown.isNull() ? v : shown;
    }
    if (l->source->Lookup(l->keyField, {v}, l->keyField).isNull())
      return v;
    QStringList parts;
    for (const QString &field : l->resultField.split(QLatin1Char(';')))
      parts.append(l->source->Lookup(l->keyField, {v}, field).toString());
    return parts.join(QStringLiteral(", "));
  }
  if (v.metaType().id() == QMetaType::QDateTime)
    return v.toDateTime().toString(d.displayFormat.isEmpty() ? QStringLiteral("yyyy.MM.dd HH:mm:ss")
                                                             : d.displayFormat);
  if (!d.displayFormat.isEmpty() && (d.type == TFieldType::Float || d.type == TFieldType::Integer)) {
    const int dot = d.displayFormat.indexOf(QLatin1Char('.'));
    return QString::number(v.toDouble(), 'f', dot < 0 ? 0 : int(d.displayFormat.size()) - dot - 1);
  }
  return v;
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Vertical)
    return section + 1;
  const int f = FieldOfColumn(section);
  if (f < 0 || !dataSet_)
    return QVariant();
  const TFieldDef &d = dataSet_->TableDef().fields[f];
  return d.label.isEmpty() ? d.name : d.label;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const {
  Qt::ItemFlags fl = QAbstractTableModel::flags(index);
  const int f = FieldOfColumn(index.column());
  if (!readOnly_ && f >= 0 && dataSet_) {
    const TFieldDef &d = dataSet_->TableDef().fields[f];
    if (d.kind == TFieldKind::Data && d.type != TFieldType::AutoInc)
      fl |= Qt::ItemIsEditable;
  }
  return fl;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != Qt::EditRole || !index.isValid() || !dataSet_ || !(flags(index) & Qt::ItemIsEditable))
    return false;
  TDataSet &ds = *dataSet_;
  try {
    if (ds.State() != TDataSetState::Insert || index.row() != ds.VisibleRowCount())
      ds.MoveToVisibleRow(index.row());
    ds.Edit();
    ds.Fields(FieldOfColumn(index.column())).SetValue(value);
    ds.Post();
  } catch (const EDatabaseError &e) {
    ds.Cancel();
    if (!dynamic_cast<const EAbort *>(&e))
      emit EditFailed(e.Message());
    return false;
  }
  return true;
}

} // namespace tarvindo
