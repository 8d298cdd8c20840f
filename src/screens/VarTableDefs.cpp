#include "VarTableDefs.h"

#include "Construction.h"
#include "PolygonPoints.h"

#include <algorithm>
#include <limits>

namespace tarvindo {

namespace {

// The text without the blanks and control characters at its end.
QString TrimRight(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) <= QLatin1Char(' '))
    --end;
  return text.left(end);
}

// The integer 'text' spells, or 'fallback'.
int IntOr(const QString &text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

int ClampToInt(qint64 n) {
  return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The width or height every automatic one gets.
int AutomaticSize(const QVector<int> &sizes, int client) {
  int designed = 0;
  qint64 sum = 0;
  for (int s : sizes) {
    if (s != 0)
      ++designed;
    if (s > 0)
      sum += s;
  }
  const int automatic = int(sizes.size()) - designed;
  return automatic > 0 ? ClampToInt((client - sum) / automatic) : 0;
}

} // namespace

QString DefinitionField(const QString &line, int n) {
  QList<qsizetype> tabs;
  for (qsizetype i = line.indexOf(QLatin1Char('\t')); i >= 0; i = line.indexOf(QLatin1Char('\t'), i + 1))
    tabs.append(i);
  if (n == 0)
    return tabs.isEmpty() ? line : line.left(tabs[0]);
  if (tabs.size() < n)
    return QString();
  const qsizetype from = tabs[n - 1] + 1;
  if (tabs.size() > n)
    return line.mid(from, tabs[n] - from);
  // Field 1 needs its closing TAB; the later fields run to the end of the line.
  return n == 1 ? QString() : TrimRight(line.mid(from));
}

TVarTableDef ParseDefinition(const QString &line) {
  TVarTableDef def;
  def.Title = DefinitionField(line, 0);
  def.Dim = DefinitionField(line, 1);
  const QString type = DefinitionField(line, 2);
  def.Type = type.isEmpty() ? 0 : StrToInt(type);
  def.Hints = DefinitionField(line, 3);
  def.Relacio = DefinitionField(line, 4);
  def.CaptionSchemaID = IntOr(DefinitionField(line, 5), -1);
  def.Size = IntOr(DefinitionField(line, 6), 0);
  return def;
}

bool HasTitles(const QStringList &lines) {
  for (const QString &line : lines)
    if (!DefinitionField(line, 0).isEmpty())
      return true;
  return false;
}

QVector<int> ColumnWidths(const QVector<int> &sizes, int client) {
  const int automatic = AutomaticSize(sizes, client);
  QVector<int> widths;
  bool anyAutomatic = false;
  qint64 shown = 0;
  qint64 sum = 0;
  for (int s : sizes) {
    widths.append(s == -1 ? 0 : s == 0 ? automatic : s);
    sum += widths.constLast();
    anyAutomatic = anyAutomatic || s == 0;
    shown += s != -1 ? 1 : 0;
  }
  qint64 excess = sum - client + 5;
  if (excess <= 0 || shown == 0)
    return widths;
  const auto shrinks = [&](qsizetype i) { return sizes[i] == 0 || !anyAutomatic; };
  // Every whole visit of the columns takes one pixel from each shown column's share of the excess:
  // those are counted at once, so a width of a billion does not take a billion steps.
  const qint64 wholeVisits = (excess - 1) / shown;
  excess -= wholeVisits * shown;
  for (qsizetype i = 0; i < sizes.size(); ++i)
    if (sizes[i] != -1 && shrinks(i))
      widths[i] = ClampToInt(widths[i] - wholeVisits);
  for (qsizetype i = sizes.size() - 1; i >= 0 && excess > 0; --i) {
    if (sizes[i] == -1)
      continue;
    --excess;
    if (shrinks(i))
      --widths[i];
  }
  return widths;
}

QVector<int> RowHeights(const QVector<int> &sizes, int client) {
  const int automatic = AutomaticSize(sizes, client);
  QVector<int> heights;
  for (int s : sizes)
    heights.append(s == 0 ? automatic : s);
  return heights;
}

int VarTableIndex(int col, int row, int cols, int rows, bool rowByRow) {
  return rowByRow ? row * cols + col : rows * col + row;
}

QString CaptionLine(const QString &caption, int i) {
  const QStringList lines = MemoLines(caption);
  if (i < 0)
    return QStringLiteral("_(%1)").arg(i);
  if (i >= lines.size())
    return QStringLiteral("^(%1)").arg(i);
  return lines[i];
}

} // namespace tarvindo
