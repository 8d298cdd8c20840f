#include "ControlRows.h"

#include "DmTables.h"
#include "SqlDataSet.h"

#include <QSqlRecord>

namespace tarvindo {

const TTableDef &ControlsTableDef() {
  static const TTableDef def = [] {
    size_t count = 0;
    const TTableDecl *decls = DmTableDecls(&count);
    for (size_t i = 0; i < count; ++i)
      if (QString::fromLatin1(decls[i].components)
              .split(QLatin1Char(';'))
              .contains(QStringLiteral("ControlsT")))
        return ToTableDef(decls[i]);
    return TTableDef();
  }();
  return def;
}

TControlRows::TControlRows(TConnection *connection, QObject *parent)
    : TMemTable(ControlsTableDef(), parent), connection_(connection) {
  SetName(QStringLiteral("ControlsQ"));
}

void TControlRows::Load(const QString &sql, const QVariantList &params) {
  Close();
  EmptyTable();
  if (!connection_)
    throw EDatabaseError(QStringLiteral("Nincs projekt adatbázis: ") + sql);
  QSqlQuery q = connection_->Exec(sql, params);
  const TTableDef &def = TableDef();
  const QSqlRecord columns = q.record();
  QVector<int> fieldOf(columns.count());
  for (int c = 0; c < columns.count(); ++c)
    fieldOf[c] = def.IndexOf(columns.fieldName(c));
  try {
    while (q.next()) {
      TRecord rec(def.fields.size());
      for (int c = 0; c < columns.count(); ++c)
        if (const int f = fieldOf[c]; f >= 0)
          rec[f] = NormalizeValue(def.fields[f].type, q.value(c));
      // Stored as read, past this class's refusal of new rows.
      TMemTable::DoInsertRecord(rec);
    }
    if (q.lastError().isValid())
      throw EDatabaseError(q.lastError().text() + QStringLiteral(": ") + sql);
  } catch (...) {
    EmptyTable();
    throw;
  }
  Open();
}

const TRecord &TControlRows::Record(int row) {
  const TRecord *r = RowAt(row);
  if (!r)
    throw EDatabaseError(QStringLiteral("%1: nincs %2. sor").arg(Name()).arg(row));
  return *r;
}

void TControlRows::StoreRecord(int row, const TRecord &values) {
  const TRecord *r = RowAt(row);
  if (!r)
    return;
  TRecord rec = values;
  TMemTable::DoUpdateRecord(row, *r, rec);
  // The current record is read again when it is this row.
  if (Active() && State() == TDataSetState::Browse && RecNo() == row)
    Refresh();
}

int TControlRows::DoInsertRecord(TRecord &) {
  throw EDatabaseError(Name() + QStringLiteral(": új sor nem vehető fel"));
}

void TControlRows::DoDeleteRecord(int, const TRecord &) {
  throw EDatabaseError(Name() + QStringLiteral(": sor nem törölhető"));
}

int TControlRows::DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) {
  const TTableDef &def = TableDef();
  if (!connection_)
    throw EDatabaseError(Name() + QStringLiteral(": nincs projekt adatbázis"));
  const TSqlDialect dialect = connection_->Dialect();
  QStringList sets;
  QVariantList params;
  for (int i = 1; i < def.fields.size(); ++i) {
    const TFieldDef &f = def.fields[i];
    if (!f.IsData() || f.type == TFieldType::AutoInc)
      continue;
    if (CompareValues(NormalizeValue(f.type, old.value(i)), NormalizeValue(f.type, rec.value(i))) == 0)
      continue;
    sets << QuoteIdent(f.name, dialect) + QStringLiteral("=?");
    params << StorageValue(f.type, rec.value(i), dialect);
  }
  if (!sets.isEmpty()) {
    params << StorageValue(def.Key().type, rec.value(0), dialect);
    const QSqlQuery q = connection_->Exec(QStringLiteral("UPDATE ") + QuoteIdent(def.name, dialect) +
                                              QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                              QStringLiteral(" WHERE ") +
                                              QuoteIdent(def.Key().name, dialect) + QStringLiteral("=?"),
                                          params);
    if (q.numRowsAffected() == 0)
      throw ERowChanged(QStringLiteral("A %1 tábla %2 azonosítójú sora már nem létezik.")
                            .arg(def.name, rec.value(0).toString()));
  }
  return TMemTable::DoUpdateRecord(pos, old, rec);
}

} // namespace tarvindo
