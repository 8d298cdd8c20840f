// The error channel of the whole program and its monthly log file.
//
// Engine code reports through the free functions below; the main window attaches its error
// line and its message box through the hooks of TErrorChannel. Call from the UI thread only.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace tarvindo {

// One row of the memory table of recent texts: the text's key and when it was first reported.
struct TWErrorRow {
  QString ErrorStr; // first 254 characters of the text
  QDateTime Ido;
};

class TErrorChannel {
 public:
  // Texts that agree in this many leading characters count as the same text.
  static constexpr int ErrorStrSize = 254;
  // A text is logged again once its first report is this old.
  static constexpr int RepeatSeconds = 900;

  // Shows 'text' in the error line, and logs it unless the same text was logged within the last
  // 15 minutes.
  void WErrorInfo(const QString &text);

  // Appends one line to the current month's log file; a file that cannot be opened or created
  // is reported through the message box hook and the line is lost.
  void WriteLog(const QString &text);

  // A damaged database file is told the user once, by its name: the failing statements' own
  // reports only quote SQLite's words for the damage. Once the words are covered, a report holding
  // them is neither shown nor logged, until UncoverDamage takes them back (each cover is counted).
  void CoverDamage(const QString &words);
  void UncoverDamage(const QString &words);
  // The report that tells of a damaged file: a grave report.
  void ReportDamage(const QString &text);
  // A report of a damaged or unreachable store: shown and logged as WErrorInfo reports, covered
  // words or not, and it holds the error line. Lesser reports after it are logged but not shown
  // there, until the next grave report takes its place.
  void ReportGrave(const QString &text);
  // The error line holds a grave report.
  bool LineHeld() const { return lineHeld_; }
  // The last such report of the run; the main window shows it again once it is up.
  const QString &LastDamageReport() const { return lastDamage_; }

  // Forgets the recent texts that begin with 'head', so that the next such text is logged at once:
  // an episode that ended (a connection back) makes a new one of the same kind news again.
  void ForgetRepeats(const QString &head);

  // The memory table of recent texts, oldest first.
  const QList<TWErrorRow> &WErrorT() const { return wErrorT_; }

  // Full path of the log file for the month of 'when': "LOG/LOGyymm.TXT" in the program folder.
  static QString LogFileName(const QDateTime &when);
  // One log line without its line break: computer name, " yyyy.MM.dd. HH:mm:ss ", the text on
  // one line (OneLine), so that each report is one line of the file.
  static QString LogLine(const QDateTime &when, const QString &text);

  QDateTime Now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

  // Tests set the time; an empty function restores the system clock.
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  // Where the text of every report is shown (the main window's error line); none at start.
  void SetErrorLineHook(std::function<void(const QString &)> hook) { errorLine_ = std::move(hook); }
  // Presents the log file's failure message; the default writes it to the console.
  void SetMessageBoxHook(std::function<void(const QString &)> hook) { messageBox_ = std::move(hook); }
  // Empties the memory table and forgets the last damage report (tests).
  void Clear() {
    wErrorT_.clear();
    lastDamage_.clear();
    lineHeld_ = false;
  }

  // A message the user acknowledges, through the message box hook (the console without one);
  // used where no window of the program exists yet. One box at a time: a message that comes
  // while a box is open goes to the console.
  void ShowMessage(const QString &message);

 private:
  void Report(const QString &text, bool grave = false);

  QList<TWErrorRow> wErrorT_;
  // SQLite's words of the damages told, once per cover.
  QStringList covered_;
  QString lastDamage_;
  std::function<QDateTime()> clock_;
  std::function<void(const QString &)> errorLine_;
  std::function<void(const QString &)> messageBox_;
  bool boxOpen_ = false;
  bool lineHeld_ = false;
};

// At most this many characters of an expression, or of any text taken from one, go into a report.
constexpr int ReportQuoteLength = 200;

// 'text' as a report quotes it: whole when it is at most 'length' characters, otherwise its first
// 'length' characters followed by "… (N karakter)" with its whole length N.
QString ReportQuote(const QString &text, int length = ReportQuoteLength);

// 'text' on one line: every run of line breaks (CR, LF) inside it becomes " | ", those at its ends
// are dropped.
QString OneLine(const QString &text);

// The program's one channel.
TErrorChannel &ErrorChannel();

// Reports 'text' through the error channel: shown in the main window's error line,
// logged at most once per 15 minutes for the same text.
void WErrorInfo(const QString &text);

// The data module's way into the same channel.
void DmErrorInfo(const QString &text);

// Appends one line to the current month's log file "LOG/LOGyymm.TXT" of the program folder.
void WriteLog(const QString &text);

// The figure of an exception that nothing caught: reported through the channel, then the
// process ends. Installed by the program block for exceptions outside the event dispatch.
void InstallTerminateHandler();

} // namespace tarvindo
