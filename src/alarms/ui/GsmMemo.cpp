#include "GsmMemo.h"

#include "ModemLog.h"

#include <QTextBlock>
#include <QTextCursor>

namespace tarvindo {

TGsmMemo::TGsmMemo(TModemLog &log, QWidget *parent) : QPlainTextEdit(parent), log(&log) {
  setObjectName(QStringLiteral("GsmMemo"));
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setMaximumBlockCount(TModemLog::MaxLines);
  const QStringList lines = log.Lines();
  if (!lines.isEmpty())
    setPlainText(lines.join(QLatin1Char('\n')));
  connect(&log, &TModemLog::LineAdded, this, &QPlainTextEdit::appendPlainText);
  connect(&log, &TModemLog::LastLineReplaced, this, &TGsmMemo::ReplaceLastLine);
  connect(&log, &TModemLog::Cleared, this, &QPlainTextEdit::clear);
}

QStringList TGsmMemo::Lines() const {
  if (document()->isEmpty())
    return {};
  return toPlainText().split(QLatin1Char('\n'));
}

void TGsmMemo::ReplaceLastLine(const QString &line) {
  QTextCursor cursor(document()->lastBlock());
  cursor.movePosition(QTextCursor::StartOfBlock);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

} // namespace tarvindo
