#include "MapTable.h"

#include "SqlDataSet.h"

namespace tarvindo {

namespace {

// The map's own rows and those of every page, parents before their children (see
// TScreens::InsertMapControls for the order).
const QString kMapTableSql =
    QStringLiteral("select * from controls where mapid = ? or AllPage=? order by mapid, parentid, "
                   "parentpageindex, zorder");

} // namespace

TMapTable::TMapTable(TConnection *connection, int mapId, QObject *parent)
    : QObject(parent), mapId_(mapId), rows_(connection) {
  setObjectName(QStringLiteral("MapTable%1").arg(mapId));
  const TTableDef &def = rows_.TableDef();
  for (const QString &column : ExpressionColumns())
    expressionFields_ << def.IndexOf(column);
}

TMapTable::~TMapTable() = default;

const QStringList &TMapTable::ExpressionColumns() {
  static const QStringList columns = {
      QStringLiteral("Visible"),         QStringLiteral("Blink"),           QStringLiteral("ColorValue"),
      QStringLiteral("ColorValueMin"),   QStringLiteral("ColorValueMax"),   QStringLiteral("CaptionValue"),
      QStringLiteral("CaptionValueMin"), QStringLiteral("CaptionValueMax"), QStringLiteral("VarXPoz"),
      QStringLiteral("VarYPoz"),         QStringLiteral("VarWidth"),        QStringLiteral("VarHeight"),
      QStringLiteral("Sebesseg"),        QStringLiteral("Reverse"),         QStringLiteral("Rotating"),
      QStringLiteral("Rotation"),        QStringLiteral("Maximum"),         QStringLiteral("SectorLoLo"),
      QStringLiteral("SectorLow"),       QStringLiteral("SectorHi"),        QStringLiteral("SectorHiHi"),
      QStringLiteral("YMinimum"),        QStringLiteral("YMaximum")};
  return columns;
}

int TMapTable::ExpressionIndex(const QString &column) {
  for (int i = 0; i < ExpressionColumns().size(); ++i)
    if (ExpressionColumns()[i].compare(column, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

QString TMapTable::QueryText() const {
  return QStringLiteral("select * from controls where mapid = %1 or AllPage=True order by mapid, parentid, "
                        "parentpageindex, zorder")
      .arg(mapId_);
}

TMapTable::TRow TMapTable::RowOf(const TRecord &record) const {
  TRow row;
  row.Key = ControlKeyOf(rows_.TableDef(), record);
  row.Handles.reserve(std::size_t(expressionFields_.size()));
  for (const int f : expressionFields_)
    row.Handles.emplace_back(f >= 0 ? record.value(f).toString() : QString());
  return row;
}

void TMapTable::Open() {
  info_.clear();
  byId_.clear();
  const TConnection *c = rows_.Connection();
  const TSqlDialect dialect = c ? c->Dialect() : TSqlDialect::SQLite;
  rows_.Load(kMapTableSql, {mapId_, StorageValue(TFieldType::Boolean, true, dialect)});
  const int n = rows_.RecordCount();
  info_.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    info_.push_back(RowOf(rows_.Record(i)));
    if (!byId_.contains(info_.back().Key.ID))
      byId_.insert(info_.back().Key.ID, i);
  }
}

void TMapTable::Close() {
  rows_.Close();
  info_.clear();
  byId_.clear();
}

void TMapTable::RowChanged(TDataSet &row) {
  const TField *idField = row.FindField("ID");
  if (!idField)
    return;
  const int at = IndexOfID(idField->AsInteger());
  if (at < 0)
    return;
  const TTableDef &def = rows_.TableDef();
  TRecord record = rows_.Record(at);
  for (int i = 0; i < row.FieldCount(); ++i) {
    const TField &f = row.Fields(i);
    if (f.FieldKind() != TFieldKind::Data)
      continue;
    if (const int to = def.IndexOf(f.FieldName()); to >= 0)
      record[to] = NormalizeValue(def.fields[to].type, f.AsVariant());
  }
  rows_.StoreRecord(at, record);
  TRow &info = info_[std::size_t(at)];
  info.Key = ControlKeyOf(def, record);
  info.ColorBar = {};
  info.Control = nullptr;
  for (int e = 0; e < expressionFields_.size(); ++e) {
    const QString text =
        expressionFields_[e] >= 0 ? record.value(expressionFields_[e]).toString() : QString();
    if (info.Handles[std::size_t(e)].Text() != text)
      info.Handles[std::size_t(e)] = TCalcHandle(text);
  }
}

TMapTable *FindMapTable(const TMapTables &tables, int mapId) {
  for (const std::unique_ptr<TMapTable> &t : tables)
    if (t && t->MapID() == mapId)
      return t.get();
  return nullptr;
}

} // namespace tarvindo
