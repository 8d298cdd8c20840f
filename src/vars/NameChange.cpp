/*
 * Carries the new name of a variable into the texts of the Controls table. NameChange makes two
 * passes over NameChangeColumns, first for "Block.Name" and then for the bare name: a LIKE query
 * on folded text picks candidate rows, ReplaceVarReferences makes the whole-name match, and
 * changed texts are written back by ID. For CaptionValue, hits also refresh the hint of the map
 * control with the text CaptionHint builds. A database error while reading or writing a column is
 * reported, and the work goes on with the next column or row.
 */
#include "NameChange.h"

#include "CaseFold.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "SqlDataSet.h"
#include "VarTableRules.h"
#include "Vars.h"

#include <QSqlQuery>

#include <vector>

namespace tarvindo {

// These names are put into the SQL text as they stand, so an entry must be a plain column name of
// Controls.
const char *const NameChangeColumns[15] = {"CaptionValue", "CaptionValueMax", "CaptionValueMin", "Visible",
                                           "Blink",        "ColorValue",      "Sebesseg",        "Reverse",
                                           "Minimum",      "Maximum",         "SectorLoLo",      "SectorLow",
                                           "SectorHi",     "SectorHiHi",      "Rotating"};

namespace {

// Letters (every character outside ASCII counts as one), digits and "_" make up a name.
bool IsNameChar(QChar c) {
  const char16_t u = c.unicode();
  return u >= 128 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'_';
}

// The number of characters of 's' from 'p' whose folded form, code point by code point, is
// 'folded'; -1 when they do not fold to it. Folding one code point at a time keeps the positions
// of the stored text, whatever the folded form's length.
qsizetype FoldedMatchAt(QStringView s, qsizetype p, QStringView folded) {
  // 'i' walks the stored text and 'j' the folded one. They can advance by different amounts, so
  // the length of the match is i - p and not folded.size().
  qsizetype i = p;
  qsizetype j = 0;
  while (j < folded.size()) {
    if (i >= s.size())
      return -1;
    const char16_t u = s[i].unicode();
    // ASCII letters are folded directly: 'T' (84) plus 32 is 't' (116). This relies on 'folded'
    // having its ASCII letters in lower case.
    if (u < 128) {
      const char16_t l = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
      if (folded[j].unicode() != l)
        return -1;
      ++i;
      ++j;
      continue;
    }
    // A surrogate pair is one code point and has to be folded whole; a lone surrogate is taken by
    // itself.
    const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
    const QString f = FoldCase(s.mid(i, n));
    // When fewer characters are left than 'f' has, the comparison fails as well, so 'j' cannot run
    // past the end of 'folded'.
    if (folded.mid(j).left(f.size()) != f)
      return -1;
    i += n;
    j += f.size();
  }
  return i - p;
}

// 'text' as a LIKE pattern that matches it anywhere, with "\" as the escape character.
QString ContainsPattern(const QString &text) {
  QString escaped;
  escaped.reserve(text.size() + 2);
  escaped += QLatin1Char('%');
  // "Tank_1" becomes "%Tank\_1%"; unescaped, the "_" would stand for any character.
  for (QChar c : text) {
    if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  escaped += QLatin1Char('%');
  return escaped;
}

QString AddressSpacePrefix(int fCode) {
  switch (fCode) {
  case 1:
    return QStringLiteral("%M");
  case 2:
    return QStringLiteral("%I");
  case 3:
    return QStringLiteral("%MW");
  case 4:
    return QStringLiteral("%IW");
  case 7:
    return QStringLiteral("%MD");
  case 11:
    return QStringLiteral("%MF");
  // The empty prefix makes CaptionHint show its error text instead of an address.
  default:
    return QString();
  }
}

void Report(const TValuesSetsHooks &hooks, const QString &text) {
  if (hooks.WErrorInfo)
    hooks.WErrorInfo(text);
  else
    WErrorInfo(text);
}

} // namespace

QString ReplaceVarReferences(const QString &text, const QString &target, const QString &replacement,
                             bool bare, const std::function<void(const QString &)> &occurrence) {
  const QString folded = FoldCase(target);
  // An empty target would match with length 0 everywhere, and the loop would stop moving forward
  // at the first such hit it skips.
  if (folded.isEmpty())
    return text;
  QString s = text;
  qsizetype p = 0;
  while (p < s.size()) {
    const qsizetype n = FoldedMatchAt(s, p, folded);
    if (n < 0) {
      ++p;
      continue;
    }
    // "MyTank1.Level" and "Tank1.Level2" both contain "Tank1.Level", but the "y" before it and the
    // "2" after it show a longer name, so the hit is skipped.
    const bool leftOk = p == 0 || !IsNameChar(s[p - 1]);
    const bool rightOk = p + n == s.size() || !IsNameChar(s[p + n]);
    if (!leftOk || !rightOk) {
      p += n;
      continue;
    }
    // A bare name right after a "." is another block's variable of the same name.
    if (bare && p > 0 && s[p - 1] == QLatin1Char('.')) {
      // This keeps "Tank2.Level" from turning into "Tank2.Tank2.Level" in the pass for bare names.
      // The hit still reaches 'occurrence' below, with the text as it stands.
      p += n;
    } else {
      s.replace(p, n, replacement);
      // The search goes on behind the new text, which may hold the target itself, as when "Level"
      // becomes "Tank2.Level".
      p += replacement.size();
    }
    if (occurrence)
      occurrence(s);
  }
  return s;
}

QString CaptionHint(const TVars &vars, int controlType, int clickOperation, const QString &s) {
  // The whole of 's' must be the name of a variable, else the answer is null. For "Tank1.Level"
  // with FCode 3 and word 120 it is the name, a line break and "%MW120".
  auto addressText = [&]() -> QString {
    const TVar *v = vars.GetVarByName(s);
    if (!v)
      return QString();
    const QString prefix = AddressSpacePrefix(v->FCode);
    return s + (prefix.isEmpty() ? QStringLiteral(" FCODE HIBA!") : QStringLiteral("\r\n") + prefix) +
           QString::number(v->FWordNo);
  };
  if (controlType == 3) {
    switch (clickOperation) {
    case 0:
    case 2:
    case 5:
    case 7:
    case 8:
      return addressText();
    case 1:
      return QStringLiteral("Info");
    case 3:
      return QStringLiteral("Térképre");
    case 4:
      return QStringLiteral("Grafikonra");
    case 6:
      return QStringLiteral("URL");
    default:
      return QString();
    }
  }
  if (controlType == 4 || controlType == 5 || controlType == 7)
    return addressText();
  // Null, unlike an empty text, tells NameChange to leave the hint as it is.
  return QString();
}

void NameChange(TDm &dm, const TVars &vars, const TValuesSetsHooks &hooks, const QString &oldBlock,
                const QString &oldName, const QString &newBlock, const QString &newName) {
  const QString replacement = newBlock + QLatin1Char('.') + newName;
  const TSqlDialect dialect = dm.Connection.Dialect();
  bool changed = false;
  // Both passes query the columns anew, so the second one works on the texts the first has stored
  // and does not overwrite its changes.
  for (const bool bare : {false, true}) {
    // With an empty old block the qualified target is the name with a leading dot, such as
    // ".Level".
    const QString target = bare ? oldName : oldBlock + QLatin1Char('.') + oldName;
    const QString pattern = ContainsPattern(FoldCase(target));
    for (const char *columnName : NameChangeColumns) {
      const QString column = QString::fromLatin1(columnName);
      const bool caption = column == QLatin1String("CaptionValue");
      struct TRow {
        int id;
        int controlType;
        int clickOperation;
        QString text;
      };
      std::vector<TRow> rows;
      try {
        // The filter only narrows the rows down (it may let through some that do not name the
        // variable, never the reverse): the whole-name match is made below. The rows are read
        // before any is written, so the writes cannot disturb the reading.
        QSqlQuery q =
            dm.Connection.Exec(QStringLiteral("SELECT ID, ControlType, ClickOperation, %1 FROM Controls "
                                              "WHERE %2 LIKE ? ESCAPE '\\'")
                                   .arg(column, FoldedSql(column, dialect)),
                               {pattern});
        // ControlType is read as text and trimmed; one that is no number becomes 0, a type for
        // which CaptionHint gives no hint.
        while (q.next())
          rows.push_back({q.value(0).toInt(), q.value(1).toString().trimmed().toInt(), q.value(2).toInt(),
                          q.value(3).toString()});
      } catch (const std::exception &e) {
        Report(hooks, MessageOf(e));
        continue;
      }
      for (const TRow &row : rows) {
        std::function<void(const QString &)> refreshHint;
        if (caption && hooks.SetMapControlInfo) {
          // 'vars' is asked for the rewritten text, so it must already know the variable by its
          // new name for an address hint to appear.
          refreshHint = [&](const QString &s) {
            const QString hint = CaptionHint(vars, row.controlType, row.clickOperation, s);
            if (!hint.isNull())
              hooks.SetMapControlInfo(row.id, hint);
          };
        }
        // Hints are refreshed during this call, before the row is stored, and also for a hit that
        // leaves the text unchanged.
        const QString s = ReplaceVarReferences(row.text, target, replacement, bare, refreshHint);
        // The comparison heeds case, so a rename that changes nothing but case is stored too.
        if (s == row.text)
          continue;
        try {
          dm.Connection.Exec(QStringLiteral("UPDATE Controls SET %1 = ? WHERE ID = ?").arg(column),
                             {s, row.id});
          changed = true;
        } catch (const std::exception &e) {
          Report(hooks, MessageOf(e));
        }
      }
    }
  }
  if (!changed || !dm.HasDataSet(QStringLiteral("ControlsT")))
    return;
  // The updates went straight to the database, past this dataset, so it is read again to show
  // them. It is left alone while one of its rows is being edited or inserted.
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  if (controls.Active() && controls.State() == TDataSetState::Browse)
    controls.Refresh();
}

} // namespace tarvindo
