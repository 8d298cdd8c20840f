#include "ExpressionCheck.h"

#include "Vars.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <exception>

namespace tarvindo {

TExpressionCheck CheckExpression(IExpressionCheck &host, const QString &text) {
  TExpressionCheck c;
  try {
    c.Value = host.CalcValueOf(text, c.Unknown);
    c.Failed = !c.Unknown.isEmpty() || (!text.isEmpty() && host.CalcError());
  } catch (const std::exception &e) {
    c.Unknown = QStringLiteral("Hiba: ") + QString::fromUtf8(e.what());
    c.Value = 0;
    c.Failed = true;
  }
  return c;
}

QString EditorText(const QWidget *edit) {
  if (const auto *e = qobject_cast<const QLineEdit *>(edit))
    return e->text();
  if (const auto *e = qobject_cast<const QPlainTextEdit *>(edit))
    return e->toPlainText();
  if (const auto *e = qobject_cast<const QTextEdit *>(edit))
    return e->toPlainText();
  if (const auto *e = qobject_cast<const QComboBox *>(edit))
    return e->currentText();
  return QString();
}

namespace {

void SetColour(QWidget *w, QPalette::ColorRole role, const QColor &colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
}

} // namespace

void PaintExpressionCheck(QWidget *edit, QLabel *label, const TExpressionCheck &check, const QString &info) {
  const QColor windowText = QApplication::palette().color(QPalette::WindowText);
  const QColor colour = check.Failed ? QColor(Qt::red) : windowText;
  if (edit)
    SetColour(edit, QPalette::Text, colour);
  if (!label)
    return;
  SetColour(label, QPalette::WindowText, colour);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  if (check.Failed) {
    label->setText(check.Unknown);
    return;
  }
  QString text = QStringLiteral("OK: ") + FloatToStrDot(check.Value);
  if (!info.isEmpty())
    text += QStringLiteral("  ") + info;
  label->setText(text);
}

void ShowExpressionCheck(IExpressionCheck &host, QWidget *edit, QLabel *label) {
  const QString text = EditorText(edit);
  const TExpressionCheck check = CheckExpression(host, text);
  PaintExpressionCheck(edit, label, check, check.Failed ? QString() : host.VarInfoOf(text));
}

} // namespace tarvindo
