#include "DmStacks.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Schema.h"

namespace tarvindo {

namespace {

bool IndexExists(TConnection &data, const QString &index) {
  QSqlQuery q =
      data.Dialect() == TSqlDialect::PostgreSQL
          ? data.Exec(QStringLiteral("SELECT 1 FROM pg_indexes WHERE indexname = ? AND "
                                     "schemaname = ANY (current_schemas(false))"),
                      {index.toLower()})
          : data.Exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      {index});
  return q.next();
}

} // namespace

QString CreateStackKeyIndex(TConnection &data, int stackId) {
  const QString table = QStringLiteral("stackt%1").arg(stackId);
  const QString index = QStringLiteral("ux_%1_keyvalue").arg(table);
  const TSqlDialect d = data.Dialect();
  const QString sql =
      QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
          .arg(QuoteIdent(index, d), QuoteIdent(table, d), QuoteIdent(QStringLiteral("keyvalue"), d));
  try {
    data.Exec(sql);
    return QString();
  } catch (const EDatabaseError &e) {
    try {
      // Another station made it at the same moment.
      if (IndexExists(data, index))
        return QString();
    } catch (const EDatabaseError &) {
    }
    return e.Message();
  }
}

void StackTAfterPost(TDm &dm, TDataSet &stackT) {
  QString sql;
  int id = 0;
  try {
    id = stackT.FieldByName("ID").AsInteger();
    const TTableDef def = TDm::StackTableDef(id);
    if (!IsSafeTableName(def.name))
      throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + def.name);
    sql = CreateTableSql(def, dm.ConnectData.Dialect());
    dm.ConnectData.Exec(sql);
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba a verem táblázat létrehozásakor. ") + CurrentExceptionText() +
               QStringLiteral("  ") + sql);
  }
  // Also for a table made before the index existed.
  if (id > 0 && dm.ConnectData.Connected()) {
    const QString failure = CreateStackKeyIndex(dm.ConnectData, id);
    if (!failure.isEmpty())
      WErrorInfo(QStringLiteral("A verem tábla egyedi kulcs indexe nem hozható létre (stackt%1). ").arg(id) +
                 failure);
  }
}

void AttachStackHandlers(TDm &dm) {
  dm.DataSet(QStringLiteral("StackT")).AfterPost = [&dm](TDataSet &d) { StackTAfterPost(dm, d); };
}

} // namespace tarvindo
