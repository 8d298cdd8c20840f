// The e-mail queue of the tests below the alarm subsystem: it queues the text alone, as a SentEmail
// row of the data store, and sends nothing.
#pragma once

#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MailQueue.h"
#include "RunState.h"

#include <QDateTime>

#include <functional>

namespace tarvindo {

// A queue for the tests of the layers below the alarm subsystem: queues the recipients, the text (the row's
// text, a line break and 'extraMsg'), the subject (the row's subject, the window caption and the time
// "yyyy.MM.dd HH:mm"), the time, Processed 0 and no attachments. No mail sender: the queue stays.
class TMailQueueStandIn : public IMailQueue {
 public:
  explicit TMailQueueStandIn(TCoreContext &context) : context(context) {}

  void MakeEmail(const QString &extraMsg) override;
  void QueryUnsentMails() override;
  void SendEmail() override {}
  bool EmailStatusVisible() override { return false; }

  // The main window's caption for the subject; empty without one.
  void SetCaption(std::function<QString()> caption) { this->caption = std::move(caption); }
  // The time of the mail; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

 private:
  TCoreContext &context;
  std::function<QString()> caption;
  std::function<QDateTime()> clock;
};

inline TDm *MailQueueDataModule(TCoreContext &context) {
  return context.Data ? context.Data->Dm() : nullptr;
}

inline void TMailQueueStandIn::MakeEmail(const QString &extraMsg) {
  try {
    TDm *dm = MailQueueDataModule(context);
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

inline void TMailQueueStandIn::QueryUnsentMails() {
  try {
    TDm *dm = MailQueueDataModule(context);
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
