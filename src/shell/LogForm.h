// "Hiba üzenetek": the window a click on the error line opens. The recent reports of the error
// channel, the last one whole, and the log file of the current month.
#pragma once

#include "ErrorLog.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace tarvindo {

class TLogForm : public QDialog {
  Q_OBJECT

 public:
  // 'rows': the error channel's recent reports (WErrorT); 'lastText': the last report whole.
  TLogForm(const QList<TWErrorRow> &rows, const QString &lastText, QWidget *parent = nullptr);

  QTabWidget *Pages;         // "Aktuális hibák", "Log.txt"
  QTableWidget *ErrorGrid;   // Ido, ErrorStr
  QPlainTextEdit *ErrorText; // the last report, however long
  QPlainTextEdit *LogMemo;
  QPushButton *OkBtn;

  // Loads the current month's log file unchanged and shows its end; a file that cannot be read
  // is reported through the error channel and leaves the page empty.
  void LoadLog();

  void done(int result) override;

 protected:
  void showEvent(QShowEvent *e) override;
  // The first activation after each show loads the log.
  bool event(QEvent *e) override;

 private:
  bool logPending = false;
};

} // namespace tarvindo
