#include "DmStacks.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Schema.h"

namespace tarvindo {

void StackTAfterPost(TDm &dm, TDataSet &stackT) {
  QString sql;
  try {
    const TTableDef def = TDm::StackTableDef(stackT.FieldByName("ID").AsInteger());
    if (!IsSafeTableName(def.name))
      throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + def.name);
    sql = CreateTableSql(def, dm.ConnectData.Dialect());
    dm.ConnectData.Exec(sql);
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba a verem táblázat létrehozásakor. ") + CurrentExceptionText() +
               QStringLiteral("  ") + sql);
  }
}

void AttachStackHandlers(TDm &dm) {
  dm.DataSet(QStringLiteral("StackT")).AfterPost = [&dm](TDataSet &d) { StackTAfterPost(dm, d); };
}

} // namespace tarvindo
