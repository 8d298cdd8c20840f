/*
 * Reads the current row of the Controls table for the builders and maps each kind's character to
 * the function that builds it. The helpers take no row argument but read whatever row ControlsT
 * stands on, so it must not move while a control is being built. Expressions are evaluated under
 * the control's object name, so the control needs its name before they are read.
 */
#include "Builders.h"

#include "CalcValue.h"
#include "DataSet.h"
#include "Rounding.h"
#include "Screens.h"
#include "VarTable.h"

namespace tarvindo {

double CalcColumn(TConstruction &c, QWidget *control, const char *column, QString *messages) {
  QString unknown;
  const double value =
      c.Screens.Context().Runtime.CalcValue.CalcValueOf(control->objectName(), QString::fromLatin1(column),
                                                        c.ControlsT.FieldByName(column).AsString(), unknown);
  // The caller's text is replaced, not added to.
  if (messages)
    *messages = unknown;
  return value;
}

double CalcColumnAs(TConstruction &c, QWidget *control, const char *column, const char *label) {
  QString unknown;
  return c.Screens.Context().Runtime.CalcValue.CalcValueOf(
      control->objectName(), QString::fromUtf8(label), c.ControlsT.FieldByName(column).AsString(), unknown);
}

int RoundedColumn(TConstruction &c, QWidget *control, const char *column) {
  return RoundToInt(CalcColumn(c, control, column));
}

std::optional<TColor> ColorColumn(TConstruction &c, const char *column) {
  const TField &f = c.ControlsT.FieldByName(column);
  if (f.IsNull())
    return std::nullopt;
  return TColor(f.AsInteger());
}

TFont RowFont(TConstruction &c, TFont font) {
  TDataSet &row = c.ControlsT;
  if (const QString name = row.FieldByName("FontName").AsString(); !name.isEmpty())
    font.Name = name;
  // An empty FontSize keeps the size passed in, without zoom; size 9 at zoom 1.5 gives 13.5 and so
  // 14.
  if (const TField &size = row.FieldByName("FontSize"); !size.IsNull())
    font.Size = RoundToInt(size.AsInteger() * c.Screens.Zoom());
  font.Bold = row.FieldByName("Bold").AsBoolean();
  font.Italic = row.FieldByName("Italic").AsBoolean();
  return font;
}

void RegisterBuilders(TScreens &screens) {
  screens.SetBuilder('1', BuildTextKind);
  screens.SetBuilder('2', BuildShapeKind);
  screens.SetBuilder('3', BuildButtonKind);
  screens.SetBuilder('4', BuildValueKind);
  screens.SetBuilder('5', BuildBarGraphKind);
  screens.SetBuilder('6', BuildPictureKind);
  screens.SetBuilder('7', BuildGaugeKind);
  // BuildChartKind returns null for content 4, so this choice and its own test must stay in step.
  screens.SetBuilder('8', [](TConstruction &c) {
    return c.ControlsT.FieldByName("DisplayContent").AsInteger() == 4 ? BuildVarTableKind(c)
                                                                      : BuildChartKind(c);
  });
}

} // namespace tarvindo
