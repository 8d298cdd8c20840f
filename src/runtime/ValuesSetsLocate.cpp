#include "ValuesSetsLocate.h"

#include "DataSet.h"
#include "Vars.h"

namespace tarvindo {

bool LocValuesSetsT(TDataSet &valuesSets, const QString &name) {
  if (!valuesSets.Active())
    return false;
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  const QStringView block = dot < 0 ? QStringView() : QStringView(name).left(dot);
  const QStringView valueName = dot < 0 ? QStringView(name) : QStringView(name).mid(dot + 1);
  // The match is walked here rather than left to Locate's case folding, which folds every
  // letter: the run-time list folds only the ASCII ones, and the two must agree on "É" and "é".
  QVariant found;
  {
    const QVariant at = valuesSets.IsEmpty() ? QVariant() : valuesSets.FieldByName("ID").AsVariant();
    for (valuesSets.First(); !valuesSets.Eof(); valuesSets.Next()) {
      if (CompareTextAscii(valuesSets.FieldByName("ValueName").AsString(), valueName) != 0)
        continue;
      if (dot >= 0 && CompareTextAscii(valuesSets.FieldByName("Block").AsString(), block) != 0)
        continue;
      found = valuesSets.FieldByName("ID").AsVariant();
      break;
    }
    if (found.isNull()) {
      if (!at.isNull())
        valuesSets.Locate(QStringLiteral("ID"), at);
      return false;
    }
  }
  return true;
}

} // namespace tarvindo
