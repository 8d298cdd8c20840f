#include "LookupCombo.h"

#include "DataSet.h"

#include <QComboBox>

namespace tarvindo {

void FillLookupCombo(QComboBox &combo, TDataSet &source, const QString &keyField, const QString &resultField,
                     bool emptyItem) {
  combo.clear();
  if (emptyItem)
    combo.addItem(QString(), QVariant());
  const TTableDef &def = source.TableDef();
  const int key = def.IndexOf(keyField);
  const int result = def.IndexOf(resultField);
  if (!source.Active() || key < 0 || result < 0)
    return;
  TRecord row;
  const int rows = source.VisibleRowCount();
  for (int r = 0; r < rows; ++r) {
    if (!source.VisibleRow(r, row))
      break;
    const QVariant k = NormalizeValue(def.fields[key].type, row.value(key));
    if (k.isNull())
      continue;
    combo.addItem(NormalizeValue(def.fields[result].type, row.value(result)).toString(), k);
  }
}

void SelectLookupKey(QComboBox &combo, const QVariant &key) {
  for (int i = 0; i < combo.count(); ++i) {
    const QVariant data = combo.itemData(i);
    if (key.isNull() ? data.isNull() : (!data.isNull() && CompareValues(data, key) == 0)) {
      combo.setCurrentIndex(i);
      return;
    }
  }
  if (key.isNull()) {
    combo.setCurrentIndex(-1);
    return;
  }
  combo.addItem(key.toString(), key);
  combo.setCurrentIndex(combo.count() - 1);
}

QVariant SelectedLookupKey(const QComboBox &combo) {
  return combo.currentIndex() < 0 ? QVariant() : combo.currentData();
}

} // namespace tarvindo
