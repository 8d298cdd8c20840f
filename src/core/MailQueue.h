// The e-mail queue as the lower layers reach it: one mail made of the current e-mail schedule row,
// the count of the mails not sent yet, and the sending of the queued ones. The alarm subsystem
// builds the composer (screens, trends, forms and monitors attached) and the sender.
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

} // namespace tarvindo
