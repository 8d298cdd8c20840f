#include "UserEvent.h"

#include "CoreContext.h"
#include "DisplayFormat.h"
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

// Appends the row; throws when it cannot be written. Nothing while the data store is not
// connected: a data store that did not open has been reported already.
void AppendUserEvent(TCoreContext &context, const QString &text, const QDateTime &now) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    throw EDatabaseError(QStringLiteral("nincs megnyitott adatbázis"));
  TConnection &data = dm->ConnectData;
  if (!data.Connected())
    return;
  const TSqlDialect d = data.Dialect();
  data.Exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                .arg(QuoteIdent(QStringLiteral("UserEvent"), d), QuoteIdent(QStringLiteral("Idopont"), d),
                     QuoteIdent(QStringLiteral("UserID"), d), QuoteIdent(QStringLiteral("UserEvent"), d)),
            {StorageValue(TFieldType::DateTime, now, d), LoggedInUserId(*context.Data), text});
}

} // namespace

void LogUserEvent(TCoreContext &context, const QString &text, const QDateTime &now) {
  try {
    AppendUserEvent(context, text, now);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("A felhasználói esemény rögzítése nem sikerült. ") + text);
  }
}

void LogUserValueChange(TCoreContext &context, const QString &text, double newValue, double oldValue,
                        const QString &name, const QString &suffix, const QDateTime &now) {
  try {
    AppendUserEvent(context,
                    text + QStringLiteral(", ") + name + QLatin1Char('(') + FloatToStrDot(oldValue) +
                        QStringLiteral(")=") + FloatToStrDot(newValue) + QLatin1Char(' ') + suffix,
                    now);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("A felhasználói érték módosítás rögzítése nem sikerült. ") +
                              text);
  }
}

} // namespace tarvindo
