/*
 * Rewrites block names and variable references in a text when a block's variables get new names,
 * and works out free block names and moved addresses. The rewriting functions search a working
 * text, test the characters around a hit and hand it to TRewrite, which replaces it and remembers
 * where new text stands. One TRewrite serves a whole list of renames, so a later rename skips what
 * an earlier one wrote. Hits are compared with regard to case.
 */
#include "BlockPasteRules.h"

#include "AddressNames.h"

namespace tarvindo {

namespace {

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// A text being rewritten and the stretches of it already written, which later rules leave alone.
class TRewrite {
 public:
  explicit TRewrite(const QString &text) : text(text) {}

  QString text;

  // Ranges are half-open, so stretches that merely touch do not overlap.
  bool Written(qsizetype from, qsizetype to) const {
    for (const auto &r : written)
      if (from < r.second && r.first < to)
        return true;
    return false;
  }
  // [from, to) becomes 'with'; the position after it.
  qsizetype Replace(qsizetype from, qsizetype to, const QString &with) {
    text.replace(from, to - from, with);
    const qsizetype shift = with.size() - (to - from);
    // Ranges behind the replaced text move with it: Tank1 to Tank12 shifts them by 1. The callers
    // ask Written first, so no kept range overlaps [from, to).
    for (auto &r : written)
      if (r.first >= to) {
        r.first += shift;
        r.second += shift;
      }
    written.append({from, from + with.size()});
    return from + with.size();
  }

 private:
  QList<QPair<qsizetype, qsizetype>> written;
};

void ReplaceBlock(TRewrite &r, const QString &block, const QString &newName) {
  if (block.isEmpty())
    return;
  const QString needle = block + QLatin1Char('.');
  qsizetype from = 0;
  for (qsizetype p; (p = r.text.indexOf(needle, from)) >= 0;) {
    if ((p > 0 && IsBlockPrefixLetter(r.text.at(p - 1))) || r.Written(p, p + block.size())) {
      from = p + 1;
      continue;
    }
    // Going on behind the new name ends the loop even when the new name equals the old one.
    from = r.Replace(p, p + block.size(), newName);
  }
}

} // namespace

bool IsIdentChar(QChar c) {
  const char16_t u = c.unicode();
  return IsAsciiLetter(c) || u == '_' || (u >= '0' && u <= '9') || u >= 0x80;
}

bool IsBlockFirstChar(QChar c) {
  return IsAsciiLetter(c) || c.unicode() == '_' || c.unicode() >= 0x80;
}

bool IsBlockPrefixLetter(QChar c) {
  return IsAsciiLetter(c) || c.unicode() >= 0x7F;
}

QString BlockNameRefusal(const QString &name) {
  if (!name.isEmpty() && !IsBlockFirstChar(name.at(0)))
    return QStringLiteral("A blokk nevek csak betűvel kezdődhetnek. a..z, A..Z, _");
  return {};
}

QString ReplaceBlockNames(const QString &text, const QString &block, const QString &newName) {
  TRewrite r(text);
  ReplaceBlock(r, block, newName);
  return r.text;
}

QString ReplaceAllBlockNames(const QString &text, const QList<QPair<QString, QString>> &renames) {
  TRewrite r(text);
  for (const auto &rename : renames)
    ReplaceBlock(r, rename.first, rename.second);
  return r.text;
}

QString RewriteReferences(const QString &text, const QList<TLoadedVar> &vars) {
  TRewrite r(text);
  for (const TLoadedVar &v : vars) {
    if (v.Name.isEmpty())
      continue;
    const QString full = v.NewBlock + QLatin1Char('.') + v.NewName;
    // With Tank1 becoming Tank2, "Tank1.Level+Level" has its first hit at 6 with blockAt 0, so the
    // text is replaced from 0; the bare hit at 12 gets the block too: "Tank2.Level+Tank2.Level".
    qsizetype from = 0;
    for (qsizetype p; (p = r.text.indexOf(v.Name, from)) >= 0;) {
      const qsizetype end = p + v.Name.size();
      const bool ends = end == r.text.size() || !IsIdentChar(r.text.at(end));
      // Stays -1 for a name after a "." whose block is not this variable's.
      qsizetype start = -1;
      if (p > 0 && r.text.at(p - 1) == QLatin1Char('.')) {
        // The block must be whole: MyTank1.Level is no reference to Tank1.Level.
        const qsizetype blockAt = p - 1 - v.Block.size();
        if (ends && blockAt >= 0 && QStringView(r.text).mid(blockAt, v.Block.size()) == v.Block &&
            (blockAt == 0 || !IsIdentChar(r.text.at(blockAt - 1))))
          start = blockAt;
      } else if (ends && (p == 0 || !IsIdentChar(r.text.at(p - 1)))) {
        start = p;
      }
      if (start < 0 || r.Written(start, end)) {
        from = end;
        continue;
      }
      from = r.Replace(start, end, full);
    }
  }
  return r.text;
}

QStringList NewBlockNames(TDm &dm, const QStringList &blocks) {
  QStringList given;
  // NewBlockName sees the names given so far: two entries "Tank" give Tank and Tank2 when both are
  // free.
  for (const QString &block : blocks)
    given.append(NewBlockName(dm, block, &given));
  return given;
}

int ShiftedAddress(int start, int loadedWordNo, int addrMin) {
  // With 100 as the lowest address addrMin is 101, so start 500 and a loaded 103 give 500 + 103 -
  // 101 + 1 = 503.
  return start + loadedWordNo - addrMin + 1;
}

} // namespace tarvindo
