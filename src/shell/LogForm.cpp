#include "LogForm.h"

#include "HelpServices.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// A line longer than this is broken into pieces of it: the box lays out only the lines in view,
// and one line of a megabyte would take it many seconds.
constexpr qsizetype kLineLength = 1000;

QString ShortLines(const QString &text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  QString out;
  out.reserve(lines.size() + lines.size() / kLineLength);
  qsizetype run = 0;
  for (const QChar c : std::as_const(lines)) {
    if (c == u'\n') {
      run = 0;
    } else if (run == kLineLength && !c.isLowSurrogate()) {
      out += u'\n';
      run = 0;
    }
    out += c;
    if (c != u'\n')
      ++run;
  }
  return out;
}

} // namespace

TLogForm::TLogForm(const QString &text, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LogForm"));
  setWindowTitle(QStringLiteral("Hiba üzenetek"));
  SetHelpKeyword(this, QStringLiteral("hibaüzenetek"));
  ErrorText = new QPlainTextEdit(this);
  ErrorText->setObjectName(QStringLiteral("ErrorText"));
  ErrorText->setReadOnly(true);
  ErrorText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ErrorText->setPlainText(ShortLines(text));
  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(ErrorText, 1);
  layout->addLayout(buttons);
  resize(640, 360);
}

} // namespace tarvindo
