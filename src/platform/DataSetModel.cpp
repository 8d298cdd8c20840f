/*
 * Presents the rows of a dataset to Qt views as a table, and that table again as a one-column
 * list. The dataset's signals drive it: data changes reset the rows or settle a posted one, state
 * changes add or drop the row of a record being inserted, and scrolling updates the remembered key
 * of the current record. Reads run from data() through Row(), which picks the insert row, the kept
 * copy of the hidden record or a one-row cache, and then to text handlers, lookups or formats.
 * Edits go back through setData(), which posts each cell at once. The announced row count changes
 * only between matching begin and end calls, so views never see a count they were not told of.
 */
#include "DataSetModel.h"

#include "DisplayFormat.h"

#include <algorithm>

namespace tarvindo {

TDataSetModel::TDataSetModel(TDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(dataSet) {
  SetColumns({});
  TrackCurrentKey();
  // Relies on the state change of a post arriving before its data change: HandleStateChanged sets
  // posted_, and this notice then moves the one row instead of resetting, which would cost views
  // their selection and scroll position.
  connect(dataSet, &TDataSet::DataChanged, this, [this] {
    if (!posted_ || !SettlePostedRow())
      Reload();
  });
  connect(dataSet, &TDataSet::RowChanged, this, [this](int pos) {
    // Raised only while no client-side filter maps rows, so the position is the row.
    if (cachedRow_ == pos)
      cachedRow_ = -1;
    // The update may have changed the key itself, so the remembered one is read again.
    if (pos == currentKeyRow_)
      TrackCurrentKey();
    if (pos < rows_)
      emit dataChanged(index(pos, 0), index(pos, columnCount() - 1));
  });
  connect(dataSet, &TDataSet::StateChanged, this, &TDataSetModel::HandleStateChanged);
  connect(dataSet, &TDataSet::Scrolled, this, &TDataSetModel::TrackCurrentKey);
}

void TDataSetModel::SetColumns(const QStringList &fieldNames) {
  beginResetModel();
  columnNames_ = fieldNames;
  ResolveColumns();
  Recount();
  endResetModel();
}

// Unknown names are skipped, so columns close up: of "A", "X", "C" with "X" unknown, column 1
// shows "C". Code that needs a field must go through FieldOfColumn, not the position in
// columnNames_.
void TDataSetModel::ResolveColumns() {
  columns_.clear();
  const TTableDef &def = dataSet_->TableDef();
  if (columnNames_.isEmpty()) {
    for (int i = 0; i < def.fields.size(); ++i)
      columns_.append(i);
    return;
  }
  for (const QString &n : std::as_const(columnNames_)) {
    const int i = def.IndexOf(n);
    if (i >= 0)
      columns_.append(i);
  }
}

// Kept by field index rather than column, so it holds whichever columns are shown. A second call
// for a field replaces the first, and an unknown name is ignored.
void TDataSetModel::SetDisplayLookup(const QString &fieldName, TDataSet *source, const QString &keyField,
                                     const QString &resultField) {
  const int f = dataSet_ ? dataSet_->TableDef().IndexOf(fieldName) : -1;
  if (f >= 0)
    lookups_.insert(f, TDisplayLookup{source, keyField, resultField});
}

void TDataSetModel::Reload() {
  beginResetModel();
  // A query dataset may have replaced its field list on open: the names are found again in it.
  ResolveColumns();
  Recount();
  endResetModel();
  TrackCurrentKey();
}

// Also drops all insert bookkeeping and rebuilds it from the dataset's state. With 5 visible rows
// and an insert under way, insertRow_ becomes 5 and rows_ 6.
void TDataSetModel::Recount() {
  cachedRow_ = -1;
  posted_ = false;
  insertRow_ = hiddenRow_ = -1;
  hidden_.clear();
  rows_ = dataSet_ && dataSet_->Active() ? dataSet_->VisibleRowCount() : 0;
  if (dataSet_ && dataSet_->State() == TDataSetState::Insert) {
    insertRow_ = rows_++;
    KeepHiddenRow();
  }
}

// During an edit or insert the last row and key read at rest stay in place, and KeepHiddenRow
// depends on that.
void TDataSetModel::TrackCurrentKey() {
  // Only a record at rest has its stored values in the current record.
  if (!dataSet_ || dataSet_->State() != TDataSetState::Browse)
    return;
  currentKeyRow_ = dataSet_->FieldCount() > 0 ? dataSet_->VisibleRowOfCurrent() : -1;
  currentKey_ = currentKeyRow_ >= 0 ? dataSet_->FieldValue(0) : QVariant();
}

// Gives up when the current row is not the tracked one, since the key would then belong to another
// record. The values gather in a local record, so a lookup that throws halfway leaves nothing half
// filled.
void TDataSetModel::KeepHiddenRow() {
  hiddenRow_ = -1;
  hidden_.clear();
  const int row = dataSet_->VisibleRowOfCurrent();
  if (row < 0 || row != currentKeyRow_ || currentKey_.isNull())
    return;
  const TTableDef &def = dataSet_->TableDef();
  TRecord stored(dataSet_->FieldCount());
  try {
    for (int i = 0; i < def.fields.size(); ++i)
      if (def.fields[i].kind == TFieldKind::Data)
        stored[i] = dataSet_->Lookup(def.fields[0].name, {currentKey_}, def.fields[i].name);
  } catch (const EDatabaseError &) {
    // The store did not answer: the row shows what the dataset gives, as without the key.
    return;
  }
  hidden_ = std::move(stored);
  hiddenRow_ = row;
}

void TDataSetModel::HandleStateChanged() {
  cachedRow_ = -1;
  if (!dataSet_)
    return;
  const TDataSetState state = dataSet_->State();
  if (state == TDataSetState::Insert) {
    if (posted_)
      Reload(); // the last post's notice is still held back: it shows the new insert too
    else if (insertRow_ < 0)
      ShowInsertRow();
    return;
  }
  // An insert has just ended. With 5 stored rows rows_ was 6: after a post the dataset counts 6 as
  // well and the row can stay, after a cancel it counts 5 and the row is removed.
  if (insertRow_ >= 0 && !posted_) {
    hiddenRow_ = -1;
    hidden_.clear();
    // Posted with the change notice to follow at once: the row stays for the stored record and
    // the notice puts it in its place. Cancelled, or the notice held back, or the record not among
    // the rows shown: the row goes, and a held-back notice reloads.
    if (state == TDataSetState::Browse && !dataSet_->ControlsDisabled() &&
        dataSet_->VisibleRowCount() == rows_) {
      posted_ = true;
      return;
    }
    beginRemoveRows(QModelIndex(), insertRow_, insertRow_);
    --rows_;
    insertRow_ = -1;
    endRemoveRows();
    return;
  }
  // An edit began or ended in place, so the row is repainted; a cancelled one gets its former
  // values back.
  const int r = dataSet_->VisibleRowOfCurrent();
  if (r >= 0 && r < rows_)
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void TDataSetModel::ShowInsertRow() {
  // Before the announcement: the rows before the new one must read as they did.
  KeepHiddenRow();
  beginInsertRows(QModelIndex(), rows_, rows_);
  insertRow_ = rows_++;
  endInsertRows();
}

// Takes the insert row's position before clearing the flags, so that a false result leaves no
// insert state behind for the reload.
bool TDataSetModel::SettlePostedRow() {
  const int from = insertRow_;
  posted_ = false;
  insertRow_ = -1;
  if (dataSet_->State() != TDataSetState::Browse || dataSet_->VisibleRowCount() != rows_)
    return false;
  const int to = dataSet_->VisibleRowOfCurrent();
  if (to < 0)
    return false;
  if (to != from) {
    // Qt counts the target before the move, hence the + 1 for a move down. Going from row 5 to row
    // 2 passes 2, and the former rows 2 to 4 become 3 to 5.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    endMoveRows();
  }
  cachedRow_ = -1;
  // The stored record may differ from what was typed (a key the store gave it).
  emit dataChanged(index(std::min(from, to), 0), index(std::max(from, to), columnCount() - 1));
  TrackCurrentKey();
  return true;
}

void TDataSetModel::SelectRow(int row) {
  if (dataSet_)
    dataSet_->MoveToVisibleRow(row);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : columns_.size();
}

// The pointer leads into cached_ or hidden_, so it holds only until the next call or change of
// state.
const TRecord *TDataSetModel::Row(int row) const {
  if (!dataSet_ || row < 0 || row >= rows_)
    return nullptr;
  if (dataSet_->State() == TDataSetState::Insert) {
    if (row == insertRow_) {
      // Built anew on each call, because the values being typed change without a notice to this
      // model.
      cached_ = TRecord(dataSet_->FieldCount());
      for (int i = 0; i < dataSet_->FieldCount(); ++i)
        cached_[i] = dataSet_->FieldValue(i);
      // cached_ now holds the new record, so it must not pass for the row cached before.
      cachedRow_ = -1;
      return &cached_;
    }
    if (row == hiddenRow_)
      return &hidden_;
  }
  if (cachedRow_ != row) {
    if (!dataSet_->VisibleRow(row, cached_))
      return nullptr;
    cachedRow_ = row;
  }
  return &cached_;
}

// A text handler wins over everything else, then come display lookups, then the field's format.
QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  const TRecord *r = Row(index.row());
  const int f = FieldOfColumn(index.column());
  if (!r || f < 0)
    return QVariant();
  if (const TDataSet::TGetText *text = dataSet_->OnGetText(f))
    return (*text)(*dataSet_, *r, role == Qt::DisplayRole);
  const TFieldDef &d = dataSet_->TableDef().fields[f];
  const QVariant v = NormalizeValue(d.type, (*r)[f]);
  // An editor gets the field's own value, not the looked-up text, so that what it writes back is
  // still a key.
  if (role == Qt::EditRole || v.isNull())
    return v;
  if (const auto l = lookups_.constFind(f); l != lookups_.cend() && l->source && l->source->Active()) {
    if (!l->resultField.contains(QLatin1Char(';'))) {
      const QVariant shown = l->source->Lookup(l->keyField, {v}, l->resultField);
      return shown.isNull() ? v : shown;
    }
    // Looking up the key field itself tells a missing row from one with null results. When the row
    // exists, null fields join as empty text: "x" and null give "x, ".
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
  if (!d.displayFormat.isEmpty() && (d.type == TFieldType::Float || d.type == TFieldType::Integer))
    return FormatNumber(v.toDouble(), d.displayFormat);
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

// Calculated, lookup and auto-increment fields stay read-only, as do columns without a field.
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
    // The record being inserted is already current and has no visible row of its own to move to;
    // for other rows the dataset must move first, as Edit works on the current record.
    if (ds.State() != TDataSetState::Insert || index.row() != insertRow_)
      ds.MoveToVisibleRow(index.row());
    ds.Edit();
    ds.Fields(FieldOfColumn(index.column())).SetValue(value);
    ds.Post();
  } catch (const EDatabaseError &e) {
    // Leaves the dataset out of the failed edit. An EAbort is a silent stop, so the view gets no
    // message for it.
    ds.Cancel();
    if (!dynamic_cast<const EAbort *>(&e))
      emit EditFailed(e.Message());
    return false;
  }
  return true;
}

// The begin and end signals are relayed as matching pairs, because rowCount reads the grid model
// directly and the two counts must change together.
TDataSetRowsList::TDataSetRowsList(TDataSetModel *rows, QObject *parent)
    : QAbstractListModel(parent), rows_(rows) {
  if (!rows->parent())
    rows->setParent(this);
  connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(rows, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
  connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this](const QModelIndex &, int first, int last) { beginInsertRows(QModelIndex(), first, last); });
  connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
  connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex &, int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
  connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
  connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this,
          [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
            beginMoveRows(QModelIndex(), first, last, QModelIndex(), to);
          });
  connect(rows, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
  // Changed columns collapse into the single list column; only the row range is passed on.
  connect(rows, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &from, const QModelIndex &to) {
            emit dataChanged(index(from.row()), index(to.row()));
          });
}

int TDataSetRowsList::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : rows_->rowCount();
}

} // namespace tarvindo
