// The question asked before the program closes: stay, go to the task bar, or close.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace tarvindo {

// Dialog results with the numbers the rest of the program compares.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7
};

class TCloseForm : public QDialog {
  Q_OBJECT

 public:
  explicit TCloseForm(QWidget *parent = nullptr);

  // F1 asks the main form's help routine for the keyword "programbezárása".
  std::function<void(const QString &)> FormHelp;
  static QString HelpKeyword() { return QStringLiteral("programbezárása"); }

  QLabel *Label1;
  QPushButton *NemBtn;
  QPushButton *TalcaraBtn;
  QPushButton *IgenBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
};

} // namespace tarvindo
