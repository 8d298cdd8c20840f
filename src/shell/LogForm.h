// "Hiba üzenetek": the window a click on the error line opens.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace tarvindo {

// Shows the whole text of the error line, wrapped, however long it is.
class TLogForm : public QDialog {
  Q_OBJECT

 public:
  TLogForm(const QString &text, QWidget *parent = nullptr);

  QPlainTextEdit *ErrorText;
  QPushButton *OkBtn;
};

} // namespace tarvindo
