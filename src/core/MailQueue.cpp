#include "MailQueue.h"

#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RunState.h"

namespace tarvindo {

namespace {

TDm *DataModule(TCoreContext &context) {
  return context.Data ? context.Data->Dm() : nullptr;
}

} // namespace

void TMailQueueStandIn::MakeEmail(const QString &extraMsg) {
  try {
    TDm *dm = DataModule(context);
    if (!dm)
      throw EDatabaseError(QStringLiteral("nincs megnyitott adatbázis"));
    TDataSet &row = dm->DataSet(QStringLiteral("EmailTimeT"));
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const QString toAddr = row.FieldByName("ToAddr").AsString();
    const QString text = row.FieldByName("Uzenet").AsString() + QStringLiteral("\r\n") + extraMsg;
    const QString subject = row.FieldByName("Subject").AsString() + QLatin1Char(' ') +
                            (caption ? caption() : QString()) + QLatin1Char(' ') +
                            now.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    TConnection &data = dm->ConnectData;
    const TSqlDialect d = data.Dialect();
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
            .arg(QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("ToAddr"), d),
                 QuoteIdent(QStringLiteral("Uzenet"), d), QuoteIdent(QStringLiteral("Subject"), d),
                 QuoteIdent(QStringLiteral("SendTime"), d), QuoteIdent(QStringLiteral("Processed"), d),
                 QuoteIdent(QStringLiteral("SentFiles"), d));
    try {
      data.Exec(sql, {toAddr, text, subject, StorageValue(TFieldType::DateTime, now, d),
                      StorageValue(TFieldType::Boolean, false, d), QString()});
    } catch (const EDatabaseError &e) {
      context.Errors.WErrorInfo(QStringLiteral("Email készítés SentEmailT post hiba: ") + e.Message());
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Email készítéskor hiba: ") + CurrentExceptionText());
  }
}

void TMailQueueStandIn::QueryUnsentMails() {
  try {
    TDm *dm = DataModule(context);
    if (!dm)
      throw EDatabaseError(QStringLiteral("nincs megnyitott adatbázis"));
    TConnection &data = dm->ConnectData;
    const TSqlDialect d = data.Dialect();
    QSqlQuery q = data.Exec(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
            .arg(QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("Processed"), d)),
        {StorageValue(TFieldType::Boolean, false, d)});
    context.Run.UnSentMails = q.next() ? q.value(0).toInt() : 0;
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Error On SendMail Q.Open> ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
