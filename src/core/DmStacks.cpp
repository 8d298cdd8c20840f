#include "DmStacks.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Schema.h"

namespace tarvindo {

QString CreateStackKeyIndex(TConnection &data, int stackId) {
  const QString table = QStringLiteral("stackt%1").arg(stackId);
  const QString index = QStringLiteral("ux_%1_keyvalue").arg(table);
  const TSqlDialect d = data.Dialect();
  const QString sql =
      QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
          .arg(QuoteIdent(index, d), QuoteIdent(table, d), QuoteIdent(QStringLiteral("keyvalue"), d));
  try {
    ExecSchemaStep(data, sql, [&] { return IndexExists(data, index); });
    return QString();
  } catch (const EDatabaseError &e) {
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
