#include "ModemLog.h"

#include <QRegularExpression>

namespace tarvindo {

void TModemLog::Add(const QString &text) {
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  const QStringList parts = text.split(lineBreak);
  if (parts.size() == 1) {
    AddLine(text);
    return;
  }
  // The modem frames its lines with blank ones: they say nothing in the log.
  for (const QString &line : parts)
    if (!line.isEmpty())
      AddLine(line);
}

void TModemLog::AddLine(const QString &line) {
  lines.push_back(line);
  while (lines.size() > std::size_t(MaxLines))
    lines.pop_front();
  emit LineAdded(line);
}

void TModemLog::Clear() {
  lines.clear();
  emit Cleared();
}

void TModemLog::ReplaceLastLine(const QString &text) {
  if (lines.empty()) {
    AddLine(text);
    return;
  }
  lines.back() = text;
  emit LastLineReplaced(text);
}

} // namespace tarvindo
