/*
 * Turns the current row of EmailTimeT into a mail queued as a SentEmail row, and starts an
 * external program while unsent rows wait. MakeEmail collects the attachments first, because their
 * failure notes become part of the text, then inserts the row and raises Run.NewEmail; SendEmail
 * counts the unsent rows and clears that flag when there are none. Four handlers on EmailT keep
 * EmailTimeT in step with it. The public methods of TEmailQueue write failures to context.Errors,
 * while the free functions that change SentEmail let them out to the caller.
 */
#include "EmailQueue.h"

#include "CoreContext.h"
#include "DataMonitor.h"
#include "Dm.h"
#include "DmData.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "MemTable.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "StartUp.h"

#include <QDir>
#include <QFileInfo>

namespace tarvindo {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// CountUnsent drops the oldest lines beyond this number; the count that EmailStatus promises in
// the header has to follow a change here.
constexpr qsizetype kEmailStatusLines = 100;

// Throws instead of returning null when no project is open, so callers use the reference unchecked
// but must be inside a try if the failure is to be logged.
TDm &DataModule(TCoreContext &context) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    throw EDatabaseError(QStringLiteral("Nincs megnyitott projekt."));
  return *dm;
}

// The folder 'name' of the program folder, made with its parents when missing; ends with "/".
QString AttachmentFolder(const QString &name) {
  const QString folder = ProgramPath(name);
  // mkpath also succeeds when the folder already exists, so only a real failure to create it
  // throws.
  if (!QDir().mkpath(folder))
    throw EDatabaseError(QStringLiteral("A mappa nem hozható létre: ") + folder);
  return folder + QLatin1Char('/');
}

// Digits and an underscore only, because the result goes into file names, where a colon is not
// allowed on Windows. It is exact to the second.
QString TimeStamp(const QDateTime &now) {
  return now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

bool IsNull(TDataSet &row, const char *field) {
  return row.FieldByName(QString::fromLatin1(field)).IsNull();
}

// The two 'columns' of the row 'id' of 'table', read on its own connection: the table's
// cursor, which a page may show, stays where it is.
QSqlQuery RowById(TSqlTable &table, std::pair<const char *, const char *> columns, int id) {
  // A table without a connection cannot be queried separately, so this throws rather than falling
  // back to the shared cursor.
  TConnection *connection = table.Connection();
  if (!connection)
    throw EDatabaseError(QStringLiteral("Nincs kapcsolat: ") + table.TableName());
  const TSqlDialect d = connection->Dialect();
  // Names cannot be bound, so they are quoted for the dialect and put into the text; only the ID
  // is a bound value. The query comes back before its first row: the caller must call next(),
  // which is false when the ID does not exist.
  QSqlQuery q =
      connection->Exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                           .arg(QuoteIdent(QString::fromLatin1(columns.first), d),
                                QuoteIdent(QString::fromLatin1(columns.second), d),
                                QuoteIdent(table.TableName(), d), QuoteIdent(QStringLiteral("ID"), d)),
                       {id});
  return q;
}

} // namespace

// When this object serves as the queue's form export, the exception ends in FormAttachment's
// catch: the error is logged and the mail is still queued, without the form.
void TFormExportStandIn::ExportUrlap(int, int, const QString &) {
  throw EDatabaseError(QStringLiteral("Az űrlapok exportja ebben a változatban nem érhető el."));
}

// An empty DocFormat reaches this as 0, since toInt() of a null value is 0, and so gives "pdf".
QString DocFormatExtension(int docFormat) {
  switch (docFormat) {
  case 1:
    return QStringLiteral("xlsx");
  case 2:
    return QStringLiteral("jpg");
  case 3:
    return QStringLiteral("rtf");
  default:
    return QStringLiteral("pdf");
  }
}

QString ResendMessage(const QDateTime &now) {
  const QTime t = now.time();
  // The seconds are dropped before the minute is added: 14:05:37 becomes 14:05:00 and then
  // 14:06:00. QTime wraps at midnight, so 23:59:20 gives 00:00:00.
  const QTime next = QTime(t.hour(), t.minute()).addSecs(60);
  return QStringLiteral("Az email ") + next.toString(QStringLiteral("HH:mm:ss")) +
         QStringLiteral("-kor lesz újraküldve.") + kCrLf + QStringLiteral("Percenként egy emailt küldünk.");
}

QString MailSenderFile() {
  return TIniFile(ProgramIniPath())
      .ReadString(QStringLiteral("Email"), QStringLiteral("MailSenderFile"),
                  ProgramPath(QStringLiteral("tarvindo-mailsender")));
}

// Walks EmailT from first to last row, so its cursor moves during the copy and the place it had
// before is not kept.
void EmailTAfterOpen(TDm &dm, TDataSet &email) {
  TDataSet &copy = dm.DataSet(QStringLiteral("EmailTimeT"));
  copy.Close();
  copy.Open();
  // Emptied before the walk, since rows left from an earlier opening would otherwise stand beside
  // the new copies. A copy that is not a TMemTable is not emptied here.
  if (auto *mem = qobject_cast<TMemTable *>(&copy))
    mem->EmptyTable();
  for (email.First(); !email.Eof(); email.Next()) {
    copy.Append();
    CopyRecordFields(copy, email);
    copy.Post();
  }
  email.First();
}

void EmailTAfterClose(TDm &dm) {
  dm.DataSet(QStringLiteral("EmailTimeT")).Close();
}

// The ID decides between Edit and Append, so posting the same row again changes its copy instead
// of adding a second one. Locate moves the cursor of EmailTimeT, which is one way the row
// MakeEmail works on can be left.
void EmailTAfterPost(TDm &dm, TDataSet &email) {
  TDataSet &copy = dm.DataSet(QStringLiteral("EmailTimeT"));
  if (!copy.Active())
    copy.Open();
  if (copy.Locate(QStringLiteral("ID"), email.FieldByName("ID").AsVariant()))
    copy.Edit();
  else
    copy.Append();
  CopyRecordFields(copy, email);
  copy.Post();
}

// Runs before the delete because the ID is read from the row that is about to go. A closed copy is
// left alone, as EmailTAfterOpen rebuilds it anyway.
void EmailTBeforeDelete(TDm &dm, TDataSet &email) {
  TDataSet &copy = dm.DataSet(QStringLiteral("EmailTimeT"));
  if (copy.Active() && copy.Locate(QStringLiteral("ID"), email.FieldByName("ID").AsVariant()))
    copy.Delete();
}

// The handlers hold 'dm' by reference, so it must live as long as EmailT can still call them.
void AttachEmailHandlers(TDm &dm) {
  TDataSet &email = dm.DataSet(QStringLiteral("EmailT"));
  email.AfterOpen = [&dm](TDataSet &e) { EmailTAfterOpen(dm, e); };
  email.AfterClose = [&dm](TDataSet &) { EmailTAfterClose(dm); };
  email.AfterPost = [&dm](TDataSet &e) { EmailTAfterPost(dm, e); };
  email.BeforeDelete = [&dm](TDataSet &e) { EmailTBeforeDelete(dm, e); };
}

// The context, pages, forms and monitors are kept as references and must outlive the queue; only
// 'expand' is owned, and it may be empty.
TEmailQueue::TEmailQueue(TCoreContext &context, IEmailPages &pages, IFormExport &forms,
                         TDataMonitors &monitors, std::function<QString(const QString &)> expand)
    : context(context), pages(pages), forms(forms), monitors(monitors), expand(std::move(expand)) {}

void TEmailQueue::MakeEmail(const QString &extraMsg) {
  try {
    TDm &dm = DataModule(context);
    TDataSet &row = dm.DataSet(QStringLiteral("EmailTimeT"));
    if (!row.Active() || row.IsEmpty())
      throw EDatabaseError(QStringLiteral("Nincs kiválasztott email."));
    // Pending window messages run while the pages paint: whatever moves the definition's cursor
    // meanwhile, each step goes on with this row.
    const QVariant id = row.FieldByName("ID").AsVariant();
    // Compares the ID first, so that Locate runs only when the cursor has really moved. When the
    // row is gone it throws, and MakeEmail then queues nothing and logs the error.
    const auto refind = [&row, &id] {
      if (row.FieldByName("ID").AsVariant() != id && !row.Locate(QStringLiteral("ID"), id))
        throw EDatabaseError(QStringLiteral("Az email sor nem található: ") + id.toString());
    };
    // A copy of its own, since MakeAttachments appends its failure notes to it.
    QString extra = extraMsg;
    // Has to come before the texts are read: 'extra' is complete only afterwards, and the last
    // refind has put the cursor back on the definition's row.
    const QStringList files = MakeAttachments(extra, refind);

    const QDateTime now = Now();
    const QString toAddr = row.FieldByName("ToAddr").AsString();
    // Only the definition's own text is expanded: the caller's text (alarm texts) comes expanded,
    // and a failure's message is shown as it stands.
    const QString uzenet = row.FieldByName("Uzenet").AsString();
    // Without an 'expand' function the definition's text goes in unchanged.
    const QString text = (expand ? expand(uzenet) : uzenet) + kCrLf + extra;
    const QString subject = row.FieldByName("Subject").AsString() + QLatin1Char(' ') + pages.DbNameLabel() +
                            QLatin1Char(' ') + now.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
    // One file per line, each followed by CR LF, the last one too; without attachments the text
    // stays empty.
    QString sentFiles;
    for (const QString &f : files)
      sentFiles += f + kCrLf;

    // The values go in bound: a quote in a text is the text's own.
    TConnection &data = dm.ConnectData;
    const TSqlDialect d = data.Dialect();
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
            .arg(QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("ToAddr"), d),
                 QuoteIdent(QStringLiteral("Uzenet"), d), QuoteIdent(QStringLiteral("Subject"), d),
                 QuoteIdent(QStringLiteral("SendTime"), d), QuoteIdent(QStringLiteral("Processed"), d),
                 QuoteIdent(QStringLiteral("SentFiles"), d));
    // Caught separately from the rest so that the logged message can carry the statement, which
    // shows placeholders and not the mail's values.
    try {
      data.Exec(sql, {toAddr, text, subject, StorageValue(TFieldType::DateTime, now, d),
                      StorageValue(TFieldType::Boolean, false, d), sentFiles});
    } catch (...) {
      context.Errors.WErrorInfo(QStringLiteral("Email készítés SentEmailT post hiba: ") +
                                CurrentExceptionText() + kCrLf + kCrLf + sql);
    }
    // Raised after a failed insert as well; SendEmail goes by the count of rows, not by this flag
    // alone, and clears it when nothing waits.
    context.Run.NewEmail = true;
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Email készítéskor hiba: ") + CurrentExceptionText());
  }
}

// The four columns are independent, so one definition may bring several attachments, in the order
// map, trend, form, monitor. Each helper catches its own failure, so one that fails does not keep
// the next from being tried. An exception from 'refind' is not caught here and ends the whole
// mail.
QStringList TEmailQueue::MakeAttachments(QString &extraMsg, const std::function<void()> &refind) {
  TDataSet &row = DataModule(context).DataSet(QStringLiteral("EmailTimeT"));
  QStringList files;
  if (!IsNull(row, "MapID")) {
    MapAttachment(row.FieldByName("MapID").AsInteger(), files, extraMsg);
    refind();
  }
  if (!IsNull(row, "GrafikonID")) {
    TrendAttachment(row.FieldByName("GrafikonID").AsInteger(), files, extraMsg);
    refind();
  }
  if (!IsNull(row, "UrlapID")) {
    FormAttachment(row.FieldByName("UrlapID").AsInteger(), files);
    refind();
  }
  if (!IsNull(row, "MonitorID")) {
    MonitorAttachment(row.FieldByName("MonitorID").AsInteger(), files, extraMsg);
    refind();
  }
  return files;
}

void TEmailQueue::MapAttachment(int mapId, QStringList &files, QString &extraMsg) {
  try {
    const QString caption = pages.ShowMapPage(mapId);
    // Must stand between showing the page and the screenshot, or the picture could be taken before
    // the page has painted.
    pages.ProcessMessages();
    // A caption such as "Hall/1" gives "Map_Hall_1_" and the time; with the slash left in, the
    // name would point into a subfolder.
    const QString file = AttachmentFolder(QStringLiteral("ScreenShots")) + QStringLiteral("Map_") +
                         FileNamePart(caption) + QLatin1Char('_') + TimeStamp(Now()) + QStringLiteral(".jpg");
    pages.ScreenShotActiveWindow(file);
    // Added only after the screenshot returned without an exception, so a picture that failed is
    // not listed in the mail.
    files << file;
  } catch (...) {
    const QString note = QStringLiteral("Hiba térkép oldal mentéskor. ") + CurrentExceptionText();
    context.Errors.WErrorInfo(note);
    extraMsg += kCrLf + note;
  }
}

// Each stage has its own try: when showing the tab or selecting the trend fails, the screenshot is
// still taken of whatever is shown, and the notes in the mail's text tell which stage failed.
void TEmailQueue::TrendAttachment(int grafikonId, QStringList &files, QString &extraMsg) {
  // Reads the exception being handled, so it may be called only from inside a catch block.
  const auto fail = [this, &extraMsg](const QString &what) {
    const QString note = QStringLiteral("Hiba grafikon kép mentéskor. ") + what + CurrentExceptionText();
    context.Errors.WErrorInfo(note);
    extraMsg += kCrLf + note;
  };
  try {
    pages.ShowTrendTab();
  } catch (...) {
    fail(QStringLiteral("Pages.ActivePage:= "));
    try {
      pages.EnableTrendTab();
      pages.ShowTrendTab();
    } catch (...) {
      fail(QStringLiteral("2.Pages.ActivePage:= "));
    }
  }
  try {
    QSqlQuery q =
        RowById(DataModule(context).Table(QStringLiteral("GrafikonT")), {"Grafikon", "Trend"}, grafikonId);
    // No row for this ID is not an error: the tab selected before stays, and its caption then
    // names the file.
    if (q.next())
      pages.SelectTrend(q.value(0).toString(), q.value(1).toBool());
  } catch (...) {
    fail(QStringLiteral("GrafikonT.Locate: "));
  }
  try {
    pages.ProcessMessages();
    const QString file = AttachmentFolder(QStringLiteral("ScreenShots")) + QStringLiteral("Grafikon_") +
                         FileNamePart(pages.TrendTabCaption()) + QLatin1Char('_') + TimeStamp(Now()) +
                         QStringLiteral(".jpg");
    pages.ScreenShotActiveWindow(file);
    files << file;
  } catch (...) {
    fail(QStringLiteral("ScreenShotActiveWindow: "));
  }
}

// Takes no 'extraMsg': a failure here goes to the error log only, and the mail's text does not
// mention it.
void TEmailQueue::FormAttachment(int urlapId, QStringList &files) {
  try {
    QSqlQuery q =
        RowById(DataModule(context).Table(QStringLiteral("UrLapT")), {"UrlapName", "DocFormat"}, urlapId);
    if (!q.next())
      throw EDatabaseError(QStringLiteral("Az űrlap nem található: ") + QString::number(urlapId));
    const int docFormat = q.value(1).toInt();
    const QString folder = AttachmentFolder(QStringLiteral("Urlapok"));
    // Kept without the extension because it is also the prefix by which the exported files are
    // found again. The time in it keeps exports of the same form from earlier seconds out of the
    // match.
    const QString base =
        QStringLiteral("Urlap_") + FileNamePart(q.value(0).toString()) + QLatin1Char('_') + TimeStamp(Now());
    forms.ExportUrlap(urlapId, docFormat, folder + base + QLatin1Char('.') + DocFormatExtension(docFormat));
    // The export may write more files than the one named, such as one picture per page.
    // Compared as text: a form's name may hold wildcard characters.
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
      if (name.startsWith(base))
        files << folder + name;
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba az űrlap mentésekor. ") + CurrentExceptionText());
  }
}

// SaveMonitorCSV works on the current row of MonitorT, so the row has to be located first. This
// moves that table's shared cursor, unlike RowById. An ID that is not found adds neither a file
// nor a note.
void TEmailQueue::MonitorAttachment(int monitorId, QStringList &files, QString &extraMsg) {
  try {
    TDataSet &monitor = DataModule(context).DataSet(QStringLiteral("MonitorT"));
    if (!monitor.Active())
      monitor.Open();
    if (monitor.Locate(QStringLiteral("ID"), monitorId))
      files << monitors.SaveMonitorCSV();
  } catch (...) {
    const QString note = QStringLiteral("Email készítés monitor fájl hiba: ") + CurrentExceptionText();
    context.Errors.WErrorInfo(note);
    extraMsg += kCrLf + note;
  }
}

int TEmailQueue::CountUnsent(bool withNull) {
  try {
    TConnection &data = DataModule(context).ConnectData;
    const TSqlDialect d = data.Dialect();
    // With 'withNull' the condition reads Processed = ? OR Processed IS NULL. The second half is
    // needed because in SQL a comparison with NULL is not true, so the first half alone passes
    // over empty values.
    const QString processed = QuoteIdent(QStringLiteral("Processed"), d);
    // A bound boolean: each engine compares its own boolean form.
    QSqlQuery q = data.Exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?%3")
                                .arg(QuoteIdent(QStringLiteral("SentEmail"), d), processed,
                                     withNull ? QStringLiteral(" OR %1 IS NULL").arg(processed) : QString()),
                            {StorageValue(TFieldType::Boolean, false, d)});
    return q.next() ? q.value(0).toInt() : 0;
  } catch (...) {
    emailStatus << QStringLiteral("Error On SendMail Q.Open> ") + CurrentExceptionText();
    // The count runs every minute: a lasting failure keeps its latest lines, not a day's worth.
    if (emailStatus.size() > kEmailStatusLines)
      emailStatus.remove(0, emailStatus.size() - kEmailStatusLines);
    // Thrown on so that the callers can tell a failure from a count of 0; each of them logs it
    // with its own prefix.
    throw;
  }
}

void TEmailQueue::QueryUnsentMails() {
  try {
    // When the count throws, the assignment does not happen and UnSentMails keeps its last known
    // value.
    context.Run.UnSentMails = CountUnsent(false);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral(" Error On unSentMail Calculation > ") + CurrentExceptionText());
  }
}

void TEmailQueue::SendEmail() {
  int unsent = 0;
  try {
    // On PostgreSQL a row whose Processed was left empty waits to be sent too.
    unsent = CountUnsent(DmVars().SqlServerMode);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral(" Error On unSentMail Calculation > ") + CurrentExceptionText());
  }
  if (unsent <= 0) {
    context.Run.NewEmail = false;
    return;
  }
  // Not started: tried again next minute while NewEmail stays, and said once an hour, so that
  // mails piling up behind a missing sender do not go unnoticed nor fill the error line.
  const QString file = MailSenderFile();
  if (ShellExec(QStringLiteral("open"), file, {}, ProgramDir(), SW_SHOWNORMAL)) {
    // Made invalid again so that the next failure is reported at once, not after the rest of an
    // hour. NewEmail stays set, and a later call clears it when no unsent row remains.
    senderFailureReported = QDateTime();
    return;
  }
  const QDateTime now = Now();
  // After a report at 10:00:00 a failure at 10:59:59 is 3599 seconds later and stays silent; one
  // at 11:00:00 is reported. If the clock was set back behind the last report, the last test fails
  // and the report is made at once instead of being held back.
  if (senderFailureReported.isValid() && senderFailureReported.secsTo(now) < SenderReportEverySec &&
      senderFailureReported <= now)
    return;
  senderFailureReported = now;
  context.Errors.WErrorInfo(QStringLiteral("Az email küldő program nem indítható: ") + file);
}

// Changes Processed alone, so the mail's text, address and SendTime stay as they were. An ID that
// matches no row changes nothing and raises no error.
void ResendMail(TConnection &data, const QVariant &id) {
  const TSqlDialect d = data.Dialect();
  data.Exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                .arg(QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("Processed"), d),
                     QuoteIdent(QStringLiteral("ID"), d)),
            {StorageValue(TFieldType::Boolean, false, d), id});
}

// One statement without a row limit: it removes the matching mails of the whole table, not just a
// selected one.
void DeleteUnsentMails(TConnection &data) {
  const TSqlDialect d = data.Dialect();
  data.Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                .arg(QuoteIdent(QStringLiteral("SentEmail"), d), QuoteIdent(QStringLiteral("Processed"), d)),
            {StorageValue(TFieldType::Boolean, false, d)});
}

} // namespace tarvindo
