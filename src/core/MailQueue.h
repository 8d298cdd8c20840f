// The e-mail queue as the lower layers reach it: one mail made of the current e-mail schedule row,
// the count of the mails not sent yet, and the sending of the queued ones. The alarm subsystem
// builds the real composer (screens, trends, forms and monitors attached) and sender; until then
// the stand-in queues the text alone and sends nothing.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace tarvindo {

struct TCoreContext;

class IMailQueue {
 public:
  virtual ~IMailQueue() = default;
  // MakeEmail: composes one mail from the current row of EmailTimeT and queues it as a SentEmail
  // row of the data store; 'extraMsg' follows the row's text after a line break. Reports its own
  // failures and never raises.
  virtual void MakeEmail(const QString &extraMsg) = 0;
  // QueryUnsentMails: counts the unsent SentEmail rows into the run state's UnSentMails.
  virtual void QueryUnsentMails() = 0;
  // SendEmail: hands the unsent SentEmail rows to the mail sender; the e-mail status box
  // (EmailStatus) is shown while it works.
  virtual void SendEmail() = 0;
  virtual bool EmailStatusVisible() = 0;
};

// Until the alarm subsystem's composer exists: queues the recipients, the text (the row's text, a
// line break and 'extraMsg'), the subject (the row's subject, the window caption and the time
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

} // namespace tarvindo
