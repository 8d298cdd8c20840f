#include "VarChoices.h"

#include "Dm.h"

namespace tarvindo {

namespace {

// The rows of the code table 'component': 'valueField' stored, 'textField' shown.
std::vector<TChoice> Codes(TDm &dm, const char *component, const char *valueField, const char *textField) {
  std::vector<TChoice> items;
  const QString name = QString::fromLatin1(component);
  if (!dm.HasDataSet(name))
    return items;
  TDataSet &t = dm.DataSet(name);
  if (!t.Active())
    return items;
  // Read by visible row so that the table's own current row stays where it was.
  const int n = t.VisibleRowCount();
  const int valueIx = t.TableDef().IndexOf(QString::fromLatin1(valueField));
  const int textIx = t.TableDef().IndexOf(QString::fromLatin1(textField));
  for (int i = 0; i < n; ++i) {
    TRecord rec;
    if (t.VisibleRow(i, rec))
      items.push_back({rec.value(textIx).toString(), rec.value(valueIx)});
  }
  return items;
}

} // namespace

std::vector<TChoice> ValueTypeChoices(TDm &dm) {
  return Codes(dm, "ValueTypeT", "ID", "ValueType");
}
std::vector<TChoice> FCodeChoices(TDm &dm) {
  return Codes(dm, "FCodeT", "FCode", "Name");
}
std::vector<TChoice> SaveFlagChoices(TDm &dm) {
  return Codes(dm, "SaveFlagT", "SaveFlag", "SaveFlagStr");
}
std::vector<TChoice> VarTypeChoices(TDm &dm) {
  return Codes(dm, "TableFormatT", "FormatFlag", "FormatStr");
}

} // namespace tarvindo
