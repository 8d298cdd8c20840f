// The memos of the ports and PLC objects: connection messages, one line each, of which only the
// latest are kept.
#pragma once

#include <QString>
#include <QStringList>

namespace tarvindo {

// An unreachable PLC adds a line every few seconds for as long as it stays so.
constexpr int MaxMemoLines = 1000;

// Appends 'line' to 'memo' and drops the oldest lines beyond MaxMemoLines.
inline void AppendMemoLine(QStringList &memo, const QString &line) {
  memo.append(line);
  if (memo.size() > MaxMemoLines)
    memo.remove(0, memo.size() - MaxMemoLines);
}

} // namespace tarvindo
