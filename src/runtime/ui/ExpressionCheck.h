// Checking an expression while it is typed: the editor's text turns red when the expression
// fails, and a label beside it tells the value or the messages.
#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tarvindo {

// What an expression editor asks of the station to check its text.
class IExpressionCheck {
 public:
  virtual ~IExpressionCheck() = default;
  // Evaluates 's' like every expression of the project (no object or property name); never
  // raises for a failing expression: 0, with each message added once to 'unknown'.
  virtual double CalcValueOf(const QString &s, QString &unknown) = 0;
  // Whether the formula engine reported an error at its last evaluation.
  virtual bool CalcError() const = 0;
  // The information text (address, type, save mode) of the first variable that 'text' names;
  // empty when it names none.
  virtual QString VarInfoOf(const QString &text) = 0;
};

struct TExpressionCheck {
  bool Failed = false;
  QString Unknown; // the messages
  double Value = 0;
};

// Evaluates 'text' through 'host'. An empty text is no failure: nothing is evaluated for it, so
// an earlier evaluation's engine error does not count.
TExpressionCheck CheckExpression(IExpressionCheck &host, const QString &text);

// The text of an expression editor: a line edit, a plain or rich text edit, an editable combo.
QString EditorText(const QWidget *edit);

// The editor's text red on a failure, else in the window-text colour; 'label' (may be null) bold,
// red with the messages or in the window-text colour with "OK: " and the value, then 'info' after
// two blanks when it is not empty.
void PaintExpressionCheck(QWidget *edit, QLabel *label, const TExpressionCheck &check,
                          const QString &info = QString());

// Checks the text of 'edit' and shows the outcome on it and on 'label' (may be null), with the
// information text of the variable that the text names.
void ShowExpressionCheck(IExpressionCheck &host, QWidget *edit, QLabel *label);

} // namespace tarvindo
