// Context help by keyword (F1 anywhere in the program) and the user manual kept current from the
// publisher's web server.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace tarvindo {

// The dynamic property that carries a widget's help keyword.
inline constexpr char kHelpKeywordProperty[] = "helpKeyword";

void SetHelpKeyword(QWidget *widget, const QString &keyword);

// The keyword of 'widget' or of its nearest ancestor in the same window that carries one; empty
// when none does (the window's own F1 handling, if any, answers then).
QString HelpKeywordOf(const QWidget *widget);

// Gives the main window, its pages and its settings pages their keywords, found by object name;
// pages that are not built are passed over.
void SetMainFormHelpKeywords(QWidget &mainForm);

// The help page of 'keyword': "Help/" + keyword + ".html" of the program folder, or the index
// page "Help/index.html" when the topic has no page.
QString HelpTopicPath(const QString &keyword);

// F1 with no modifier, pressed anywhere in the application: opens the keyword of the focused
// widget through 'help' and swallows the key. Keys in a window without keywords pass on.
class THelpKeyFilter : public QObject {
 public:
  explicit THelpKeyFilter(std::function<void(const QString &keyword)> help, QObject *parent = nullptr)
      : QObject(parent), help(std::move(help)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  std::function<void(const QString &)> help;
};

// The manual "Help/Felhasználói leírás.pdf" of the program folder and its address, the setting
// HelpFileUrl of the ini file's [Installation] section (empty: no download).
QString HelpFilePath();
QString HelpFileAddress();

// Brings the local manual up to date with the copy on the web server. The requests run on the
// calling thread, which keeps processing events while it waits.
class THelpFileDownload {
 public:
  enum class TOutcome {
    UpToDate,        // the sizes match; nothing fetched
    Downloaded,      // the file was fetched and replaced
    DownloadFailed,  // reported; the previous copy is left as it was
    SizeQueryFailed, // the server could not tell the size: see ErrorText()
  };

  // 'address' as the user wrote it (spaces and accented letters are encoded here); 'report'
  // receives the progress and failure messages (the error line in the program).
  THelpFileDownload(QString address, QString localFile, std::function<void(const QString &)> report);

  TOutcome Run();
  // The failure of the size query, for the program's error handler.
  QString ErrorText() const { return errorText; }

 private:
  TOutcome Fetch();

  QString address;
  QString localFile;
  std::function<void(const QString &)> report;
  QString errorText;
  int timeoutMs = 60000;
};

} // namespace tarvindo
