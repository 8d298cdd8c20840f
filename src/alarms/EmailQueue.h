// The e-mail queue: a mail made of the current e-mail definition (EmailTimeT) with its
// attachments (a map page's and a trend page's screenshot, a form's export, a data monitor's
// file), queued as a SentEmail row of the data store; the count of the unsent rows and the start
// of the external mail sender, which sends them and marks them processed.
#pragma once

#include "MailQueue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvindo {

struct TCoreContext;
class TDataMonitors;
class TConnection;
class TDataSet;
class TDm;

// What a mail's screenshots need of the main window. Each call throws what fails.
class IEmailPages {
 public:
  virtual ~IEmailPages() = default;
  // TerkepTab made the active page of Pages, then the first page of MapPages whose tag is 'mapId'
  // the active map page; when none is, the active map page stays. Returns the active map page's
  // caption.
  virtual QString ShowMapPage(int mapId) = 0;
  // GrafikonTab made the active page of Pages.
  virtual void ShowTrendTab() = 0;
  // The trend tab enabled, for a second try after ShowTrendTab failed.
  virtual void EnableTrendTab() = 0;
  // Selects each tab of GrafikonPages captioned 'name' (the last such stays selected) and, when
  // 'trendel', checks "Trendel".
  virtual void SelectTrend(const QString &name, bool trendel) = 0;
  // The caption of the selected trend tab.
  virtual QString TrendTabCaption() = 0;
  // Lets pending window messages run, so that the shown page paints.
  virtual void ProcessMessages() = 0;
  // ScreenShotActiveWindow: a JPEG of the main window written to 'fileName', replacing it.
  virtual void ScreenShotActiveWindow(const QString &fileName) = 0;
  // The caption of the project label DbNameLabel.
  virtual QString DbNameLabel() = 0;
};

// The export of a form (an UrLap row) into a file by its DocFormat, with its report template.
class IFormExport {
 public:
  virtual ~IFormExport() = default;
  // Writes the form 'urlapId' as 'fileName' (its extension chosen by 'docFormat'); throws what
  // fails. Further files the export writes begin with the file's name without its extension.
  virtual void ExportUrlap(int urlapId, int docFormat, const QString &fileName) = 0;
};

// Until the form windows and their reports exist: every export fails with a message.
class TFormExportStandIn : public IFormExport {
 public:
  void ExportUrlap(int urlapId, int docFormat, const QString &fileName) override;
};

// The file extension of a form export's DocFormat: 1 "xlsx" (an Excel workbook, whatever the
// lookup's text "xls" says), 2 "jpg", 3 "rtf", any other "pdf".
QString DocFormatExtension(int docFormat);

// The message of "Újra küldés" at 'now': the next minute's start as "HH:mm:ss".
QString ResendMessage(const QDateTime &now);

// "Újra küldés": the SentEmail row 'id' of 'data' made unsent again. Throws what fails.
void ResendMail(TConnection &data, const QVariant &id);
// "Elküldetlenek törlése": every SentEmail row of 'data' whose Processed is false deleted; one left
// empty stays. Throws what fails.
void DeleteUnsentMails(TConnection &data);

// MailSenderFile: the ini's [Email] MailSenderFile, by default the mail sender in the program
// folder.
QString MailSenderFile();

// EmailTimeT, the copy of EmailT that the schedules, the alarms and the mails walk, kept in step:
// rebuilt when EmailT opens (EmailT back on its first row after), closed when it closes, a posted
// row copied in by its ID (appended when missing), a deleted row's copy deleted.
void EmailTAfterOpen(TDm &dm, TDataSet &email);
void EmailTAfterClose(TDm &dm);
void EmailTAfterPost(TDm &dm, TDataSet &email);
void EmailTBeforeDelete(TDm &dm, TDataSet &email);
// The four handlers attached to EmailT.
void AttachEmailHandlers(TDm &dm);

class TEmailQueue : public IMailQueue {
 public:
  // A mail sender that cannot be started is reported at most once in this time.
  static constexpr qint64 SenderReportEverySec = 3600;

  // 'expand' replaces the brace expressions of a text by their values (ExpandAlarmText).
  TEmailQueue(TCoreContext &context, IEmailPages &pages, IFormExport &forms, TDataMonitors &monitors,
              std::function<QString(const QString &)> expand);

  void MakeEmail(const QString &extraMsg) override;
  void QueryUnsentMails() override;
  void SendEmail() override;
  bool EmailStatusVisible() override { return false; }

  // EmailStatus: the hidden lines of the failures to open the queue's query, the latest 100.
  const QStringList &EmailStatus() const { return emailStatus; }

  // The time of the mails and their files; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

 private:
  QDateTime Now() const { return clock ? clock() : QDateTime::currentDateTime(); }
  // The attachments of the current definition, each failure reported and, but for the form,
  // noted in 'extraMsg'. 'refind' finds the definition's row again after each step.
  QStringList MakeAttachments(QString &extraMsg, const std::function<void()> &refind);
  void MapAttachment(int mapId, QStringList &files, QString &extraMsg);
  void TrendAttachment(int grafikonId, QStringList &files, QString &extraMsg);
  void FormAttachment(int urlapId, QStringList &files);
  void MonitorAttachment(int monitorId, QStringList &files, QString &extraMsg);
  // The unsent rows' count, Processed false, with the empty ones too when 'withNull'; a failure
  // to open adds its line to EmailStatus and is thrown.
  int CountUnsent(bool withNull);

  TCoreContext &context;
  IEmailPages &pages;
  IFormExport &forms;
  TDataMonitors &monitors;
  std::function<QString(const QString &)> expand;
  std::function<QDateTime()> clock;
  QStringList emailStatus;
  // When the sender's failure to start was last reported; invalid while it starts.
  QDateTime senderFailureReported;
};

} // namespace tarvindo
