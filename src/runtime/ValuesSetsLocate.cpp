#include "ValuesSetsLocate.h"

#include "DataSet.h"
#include "Vars.h"

namespace tarvindo {

bool LocValuesSetsT(TDataSet &valuesSets, const QString &name) {
  if (!valuesSets.Active() || valuesSets.IsEmpty())
    return false;
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  const QStringView block = dot < 0 ? QStringView() : QStringView(name).left(dot);
  const QStringView valueName = dot < 0 ? QStringView(name) : QStringView(name).mid(dot + 1);
  // Walked here rather than left to Locate's case folding, which folds every letter: the run-time
  // list folds only the ASCII ones, and the two must agree on "É" and "é". A name without a block
  // that several blocks hold is the one of the first block, as in the run-time list.
  const QVariant at = valuesSets.FieldByName("ID").AsVariant();
  QVariant found;
  QString foundBlock;
  for (valuesSets.First(); !valuesSets.Eof(); valuesSets.Next()) {
    if (CompareTextAscii(valuesSets.FieldByName("ValueName").AsString(), valueName) != 0)
      continue;
    const QString rowBlock = valuesSets.FieldByName("Block").AsString();
    if (dot >= 0 ? CompareTextAscii(rowBlock, block) != 0
                 : !found.isNull() && CompareTextAscii(rowBlock, foundBlock) >= 0)
      continue;
    found = valuesSets.FieldByName("ID").AsVariant();
    foundBlock = rowBlock;
  }
  valuesSets.Locate(QStringLiteral("ID"), found.isNull() ? at : found);
  return !found.isNull();
}

} // namespace tarvindo
