// The builders of the kinds of map objects, as TScreens::InsertMapControl dispatches a Controls
// row to them by the first character of its ControlType.
#pragma once

#include "AbrakColors.h"
#include "AbrakFont.h"
#include "Construction.h"

#include <optional>

namespace tarvindo {

class TScreens;

// Kind '1' by ControlType2: texts (0, 1, 4), list texts (6), clocks (8) and page controls (2).
// The other sub-kinds build nothing.
QWidget *BuildTextKind(TConstruction &c);

// Kind '2' by DisplayContent: pipes (101), arc pipes (102, 105), lamps (103) and shapes (any
// other).
QWidget *BuildShapeKind(TConstruction &c);

// The value of the expression in the row's column 'column' for 'control', named by the column
// (TCalcValue::CalcValueOf: never throws, 0 on failure); the failures' messages go to 'messages'.
double CalcColumn(TConstruction &c, QWidget *control, const char *column, QString *messages = nullptr);
// The same rounded (halves to even); throws std::range_error when no int holds it.
int RoundedColumn(TConstruction &c, QWidget *control, const char *column);

// A colour column's colour; nothing when the column is empty (the object keeps its default).
std::optional<TColor> ColorColumn(TConstruction &c, const char *column);
// 'font' with the row's FontName (when not empty), FontSize × zoom rounded (when not empty), Bold
// and Italic.
TFont RowFont(TConstruction &c, TFont font);

// Gives 'screens' the builder of every kind there is one for.
void RegisterBuilders(TScreens &screens);

} // namespace tarvindo
