// The form and e-mail schedules that the per-minute duties run: a due form writes one row of the
// variables' values into its form table of the data store, a due e-mail definition has its mail
// queued. Both read the in-memory copies UrlapTimeT and EmailTimeT, which the hourly duty reloads.
#pragma once

#include "RuntimeContext.h"

#include <QDateTime>
#include <QSet>

#include <functional>

namespace tarvindo {

class IMailQueue;
class TDataSet;

// The data store can take the duties' rows: it is open and its link is not opening it again. While
// the link reopens it, the loss has been reported once by the link, and the duties wait quietly.
bool DataStoreUsable(TRuntimeContext &context);

// What the e-mail schedules ask of the main window: building a mail may switch pages for its
// screenshots, so the page control is disabled meanwhile and its pages are restored after.
class IScheduleHost {
 public:
  virtual ~IScheduleHost() = default;
  struct TPageIndexes {
    int Pages = -1;
    int MapPages = -1;
  };
  // The active page indexes of Pages and MapPages.
  virtual TPageIndexes PageIndexes() = 0;
  virtual void SetPageIndexes(const TPageIndexes &indexes) = 0;
  virtual void SetPagesEnabled(bool enabled) = 0;
  // MakeEmail and QueryUnsentMails.
  virtual IMailQueue &MailQueue() = 0;
};

class TSchedules {
 public:
  TSchedules(TRuntimeContext &context, IScheduleHost &host) : context(context), host(host) {}

  // The form schedules: for every due row of UrlapTimeT, one row into "Urlap" + its ID with the
  // time, the logged-in user, the values of the form's variables typed by their field rows and the
  // creation time, as bound parameters. Nothing, and nothing said, while the data store is
  // disconnected or being opened again.
  void UrlapSchedules();
  // The e-mail schedules: MakeEmail for every due row of EmailTimeT, then QueryUnsentMails; not
  // while SettingsT's NoMailInAdmin is set and the user has rights 100. While the data store is
  // being opened again nothing is made and nothing said; once it is back, each row that was due in
  // the minutes between (at most the last day of them) has its mail made once.
  void EmailSchedules();

  // The time-slot test of a form row: slot 'slot' (1 to 6; any other number counts as 1) of
  // 'row' is set and its minute is the minute of 'now', and, unless 'hourly', its hour the hour.
  static bool TimeSlotDue(TDataSet &row, int slot, bool hourly, const QTime &now);
  // Whether the current row of UrlapTimeT is due at 'now'.
  static bool UrlapDue(TDataSet &row, const QDateTime &now);

  // The mail queue that the e-mail schedules fill; the per-minute duty sends from it.
  IMailQueue &MailQueue() { return host.MailQueue(); }

  // The clock of the per-minute run; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

 private:
  QDateTime Now() const { return clock ? clock() : QDateTime::currentDateTime(); }
  // Writes the row of the form in the current row of 'urlapTime'; reports its failure.
  void SaveUrlapRow(TDataSet &urlapTime, const QDateTime &now);

  TRuntimeContext &context;
  IScheduleHost &host;
  std::function<QDateTime()> clock;
  // The e-mail schedules wait for the data store since this run; invalid while they do not.
  QDateTime mailsWaitSince;
  // The rows whose mails were made since then, before the data store was found lost again.
  QSet<int> mailsMadeMeanwhile;
};

} // namespace tarvindo
