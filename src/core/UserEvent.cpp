#include "UserEvent.h"

#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"

namespace tarvindo {

namespace {

int LoggedInUserId(IDmData &data) {
  TDataSet *now = data.UserNowT();
  if (!now || !now->Active() || now->IsEmpty())
    return 0;
  const TField &id = now->FieldByName("ID");
  return id.IsNull() ? 0 : id.AsInteger();
}

} // namespace

void LogUserEvent(TCoreContext &context, const QString &text, const QDateTime &now) {
  try {
    TDm *dm = context.Data ? context.Data->Dm() : nullptr;
    if (!dm)
      throw EDatabaseError(QStringLiteral("nincs megnyitott adatbázis"));
    TConnection &data = dm->ConnectData;
    // A data store that did not open has been reported already; its events have nowhere to go.
    if (!data.Connected())
      return;
    const TSqlDialect d = data.Dialect();
    data.Exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                  .arg(QuoteIdent(QStringLiteral("UserEvent"), d), QuoteIdent(QStringLiteral("Idopont"), d),
                       QuoteIdent(QStringLiteral("UserID"), d), QuoteIdent(QStringLiteral("UserEvent"), d)),
              {StorageValue(TFieldType::DateTime, now, d), LoggedInUserId(*context.Data), text});
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("A felhasználói esemény rögzítése nem sikerült. ") + text);
  }
}

} // namespace tarvindo
