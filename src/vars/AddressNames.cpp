#include "AddressNames.h"

#include "CalcItem.h"
#include "CaseFold.h"
#include "Dm.h"
#include "PlcDecode.h"
#include "Vars.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace tarvindo {

namespace {

// The condition that a row's block is 'block' (bound as the next parameter), as the rules compare.
QString BlockMatches(TDm &dm) {
  const TSqlDialect d = dm.Connection.Dialect();
  return FoldedSql(QStringLiteral("COALESCE(Block, '')"), d) + QStringLiteral(" = ") +
         FoldedSql(QStringLiteral("COALESCE(?, '')"), d);
}

// A name split before its trailing ASCII digits ("Motor007": "Motor" and "007").
struct TTrailing {
  QString Base;
  QString Digits;
};

TTrailing SplitTrailing(const QString &name) {
  qsizetype i = name.size();
  while (i > 0 && name[i - 1] >= u'0' && name[i - 1] <= u'9')
    --i;
  return {name.left(i), name.mid(i)};
}

// The trailing number of a name; none when it does not fit a 32-bit integer.
std::optional<int> TrailingNumber(const QString &digits) {
  bool ok = false;
  const int n = digits.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

int TrailingNumberOrThrow(const QString &digits) {
  if (const std::optional<int> n = TrailingNumber(digits))
    return *n;
  throw EConvertError(QStringLiteral("'%1' nem érvényes egész szám").arg(digits));
}

// The folded forms of the texts of 'q''s first column (null texts as empty).
QSet<QString> FoldedColumn(QSqlQuery &q) {
  QSet<QString> out;
  while (q.next())
    out.insert(FoldCase(q.value(0).toString()));
  return out;
}

QSet<QString> UsedBlocks(TDm &dm) {
  QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT DISTINCT Block FROM ValuesSets"));
  return FoldedColumn(q);
}

bool Holds(const QStringList *taken, const QString &name) {
  return taken && std::any_of(taken->begin(), taken->end(),
                              [&name](const QString &t) { return CompareFolded(t, name) == 0; });
}

// 'base' (or 'fallback') followed by the counter from 'start' (the bare base first while the
// counter is below 'firstNumbered'), until 'isFree' accepts it.
template <typename F>
QString FirstFree(const QString &base, const QString &fallback, qint64 start, qint64 firstNumbered,
                  F isFree) {
  const QString stem = base.isEmpty() ? fallback : base;
  for (qint64 n = start;; ++n) {
    const QString candidate = n >= firstNumbered ? stem + QString::number(n) : stem;
    if (isFree(candidate))
      return candidate;
  }
}

QString UniqueBlockNameIn(const QSet<QString> &used, const QString &base, qint64 start,
                          const QStringList *taken) {
  return FirstFree(base, QStringLiteral("Block"), start, 1,
                   [&](const QString &c) { return !used.contains(FoldCase(c)) && !Holds(taken, c); });
}

QString UniqueValueNameIn(const QSet<QString> &names, const QString &base, qint64 start) {
  return FirstFree(base, QStringLiteral("Value"), start, 0,
                   [&](const QString &c) { return !names.contains(FoldCase(c)); });
}

QSet<QString> NamesOfBlock(TDm &dm, const QString &block) {
  QSqlQuery q = dm.Connection.Exec(
      QStringLiteral("SELECT ValueName FROM ValuesSets WHERE ") + BlockMatches(dm), {block});
  return FoldedColumn(q);
}

// The registers, first and last, that a variable of the table takes.
struct TSpan {
  qint64 First;
  qint64 Last;
};

} // namespace

int VarSizeCode(int typeI, int vSize) {
  if (typeI == 1)
    return 0;
  if (typeI == 11)
    return -1;
  return VarWords(typeI, vSize);
}

int VarWords(int typeI, int vSize) {
  switch (typeI) {
  case 4:
  case 5:
  case 8:
    return 2;
  case 6:
  case 7:
  case 9:
    return 4;
  case 10:
    // A String of no length still stands at its address: the next one goes after it.
    return std::max(vSize, 1);
  default:
    return 1;
  }
}

int GetNewAddress(TDm &dm, int plcId, int fCode) {
  QSqlQuery q = dm.Connection.Exec(
      QStringLiteral("SELECT WordNo, TypeI, VSize FROM ValuesSets WHERE PlcID = ? AND FCode = ? AND WordNo = "
                     "(SELECT MAX(WordNo) FROM ValuesSets WHERE PlcID = ? AND FCode = ?)"),
      {plcId, fCode, plcId, fCode});
  // A bit and a DWord may share the highest address: the widest decides.
  qint64 next = 1;
  bool any = false;
  while (q.next()) {
    const qint64 after = q.value(0).toLongLong() + VarWords(q.value(1).toInt(), q.value(2).toInt());
    next = any ? std::max(next, after) : after;
    any = true;
  }
  return int(std::min<qint64>(next, INT_MAX));
}

int GetMinAddress(TDm &dm, int plcId, const QString &block, int fCode) {
  QSqlQuery q = dm.Connection.Exec(
      QStringLiteral("SELECT MIN(WordNo) FROM ValuesSets WHERE PlcID = ? AND FCode = ? AND ") +
          BlockMatches(dm),
      {plcId, fCode, block});
  return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : -1;
}

bool BlockExists(TDm &dm, const QString &block) {
  try {
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT 1 FROM ValuesSets WHERE ") + BlockMatches(dm) +
                                         QStringLiteral(" LIMIT 1"),
                                     {block});
    return q.next();
  } catch (const EDatabaseError &) {
    // Taken for used: a name proposed on it would otherwise risk a collision.
    return true;
  }
}

void FindFreeAddress(TDm &dm, int plcId, int fCode, int &wordNo, int &bitNo, int size) {
  QSqlQuery q = dm.Connection.Exec(
      QStringLiteral("SELECT WordNo, BitNo, TypeI, VSize FROM ValuesSets WHERE PlcID = ? AND FCode = ? "
                     "AND WordNo IS NOT NULL"),
      {plcId, fCode});
  if (size <= 0) {
    QSet<std::pair<qint64, int>> used;
    while (q.next())
      if (!q.value(1).isNull())
        used.insert({q.value(0).toLongLong(), q.value(1).toInt()});
    qint64 w = wordNo;
    int b = bitNo;
    for (;;) {
      ++b;
      if (size == 0 && b > 15) {
        b = 0;
        ++w;
      } else if (size < 0 && b >= 32) {
        b = 0;
        w += 2;
      }
      if (used.contains({w, b}))
        continue;
      // A Bit32 bit from 16 on is written as a bit of the next word.
      if (size < 0 && b >= 16 && used.contains({w + 1, b - 16}))
        continue;
      break;
    }
    wordNo = int(std::min<qint64>(w, INT_MAX));
    bitNo = b;
    return;
  }

  std::vector<TSpan> taken;
  while (q.next()) {
    const qint64 first = q.value(0).toLongLong();
    const int type = q.value(2).toInt();
    int registers = std::max(VarSizeInRegisters(type, q.value(3).toInt()), 1);
    if (type == 11 && q.value(1).toInt() >= 16)
      registers = 2;
    taken.push_back({first, first + registers - 1});
  }
  // Merged into disjoint spans in address order, so that each step finds its neighbour at once.
  std::sort(taken.begin(), taken.end(), [](const TSpan &a, const TSpan &b) { return a.First < b.First; });
  std::vector<TSpan> spans;
  for (const TSpan &s : taken) {
    if (!spans.empty() && s.First <= spans.back().Last + 1)
      spans.back().Last = std::max(spans.back().Last, s.Last);
    else
      spans.push_back(s);
  }
  qint64 w = qint64(wordNo) + 1;
  for (;;) {
    const auto next = std::lower_bound(spans.begin(), spans.end(), w,
                                       [](const TSpan &s, qint64 at) { return s.Last < at; });
    if (next == spans.end() || next->First > w + size - 1)
      break;
    // Every start up to the end of that span would overlap it.
    w = next->Last + 1;
  }
  wordNo = int(std::min<qint64>(w, INT_MAX));
}

QString UniqueBlockName(TDm &dm, const QString &base, int start, const QStringList *taken) {
  return UniqueBlockNameIn(UsedBlocks(dm), base, start, taken);
}

QString NewBlockName(TDm &dm, const QString &block, const QStringList *taken) {
  const QSet<QString> used = UsedBlocks(dm);
  if (!used.contains(FoldCase(block)) && !Holds(taken, block))
    return block;
  if (block.isEmpty())
    return UniqueBlockNameIn(used, QString(), 0, taken);
  const TTrailing t = SplitTrailing(block);
  if (t.Digits.isEmpty())
    return UniqueBlockNameIn(used, block, 2, taken);
  return UniqueBlockNameIn(used, t.Base, TrailingNumberOrThrow(t.Digits), taken);
}

QString UniqueValueName(TDm &dm, const QString &block, const QString &base, int start) {
  return UniqueValueNameIn(NamesOfBlock(dm, block), base, start);
}

QString NewValueName(TDm &dm, const QString &block, const QString &valueName, bool increment) {
  if (valueName.isEmpty())
    return UniqueValueName(dm, block, QString(), 0);
  const TTrailing t = SplitTrailing(valueName);
  if (t.Digits.isEmpty())
    return UniqueValueName(dm, block, valueName, 2);
  const qint64 n = TrailingNumberOrThrow(t.Digits);
  return UniqueValueNameIn(NamesOfBlock(dm, block), t.Base, n + (increment ? 1 : 0));
}

QString NextVarName(TDm &dm, const TVars &vars, const QString &name, bool unique) {
  QString block, valueName;
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    block = name.left(dot);
    valueName = name.mid(dot + 1);
  } else {
    valueName = name;
    if (const TVar *v = vars.GetVarByName(name))
      block = v->Block;
  }
  const QString prefix = block + QLatin1Char('.');
  if (unique)
    return prefix + NewValueName(dm, block, valueName, true);
  if (valueName.isEmpty())
    return name;
  const TTrailing t = SplitTrailing(valueName);
  if (t.Digits.isEmpty())
    return prefix + valueName + QStringLiteral("_2");
  return prefix + t.Base + QString::number(qint64(TrailingNumberOrThrow(t.Digits)) + 1);
}

QString NextLongName(const QString &longName) {
  if (longName.isEmpty())
    return longName;
  const TTrailing t = SplitTrailing(longName);
  if (t.Digits.isEmpty())
    return longName + QStringLiteral("_2");
  if (const std::optional<int> n = TrailingNumber(t.Digits))
    return t.Base + QString::number(qint64(*n) + 1);
  return t.Base;
}

} // namespace tarvindo
