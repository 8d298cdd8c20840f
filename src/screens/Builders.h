// The builders of the kinds of map objects, as TScreens::InsertMapControl dispatches a Controls
// row to them by the first character of its ControlType.
#pragma once

#include "AbrakColors.h"
#include "AbrakFont.h"
#include "Construction.h"

#include <optional>

namespace tarvindo {

class TBlinkCheckBox;
class TBlinkRadioGroup;
class TScreens;

// Kind '1' by ControlType2: texts (0, 1, 4), list texts (6), clocks (8), page controls (2), web
// pages (3), PDF documents (5), calendars (9) and video players (10).
// The other sub-kinds build nothing.
QWidget *BuildTextKind(TConstruction &c);

// Kind '2' by DisplayContent: pipes (101), arc pipes (102, 105), lamps (103) and shapes (any
// other).
QWidget *BuildShapeKind(TConstruction &c);

// Kind '3' by ClickOperation: buttons (0 to 6, 9 to 14), check boxes (7) and radio groups (8).
// The other operations build nothing.
QWidget *BuildButtonKind(TConstruction &c);

// The write handlers of a check box and a radio group (TScreens::CheckBox1Click and
// RadioGroup1Click), as a box or group that is not read-only has them.
void SetCheckBoxClick(TScreens &screens, TBlinkCheckBox *box);
void SetRadioGroupClick(TScreens &screens, TBlinkRadioGroup *group);

// Kind '4': the value display.
QWidget *BuildValueKind(TConstruction &c);
// Kind '5': the bar graph.
QWidget *BuildBarGraphKind(TConstruction &c);
// Kind '6': the picture.
QWidget *BuildPictureKind(TConstruction &c);
// Kind '7': the round gauge.
QWidget *BuildGaugeKind(TConstruction &c);

// Kind '8' with DisplayContent other than 4: the chart (TChartControl).
QWidget *BuildChartKind(TConstruction &c);

// The value display's size step: a row without a Width first raises a width below 50 to 64 and a
// height below 23 to 23; then PlaceControl.
void PlaceValueDisplay(TConstruction &c, QWidget *value);

// The value of the expression in the row's column 'column' for 'control', named by the column
// (TCalcValue::CalcValueOf: never throws, 0 on failure); the failures' messages go to 'messages'.
double CalcColumn(TConstruction &c, QWidget *control, const char *column, QString *messages = nullptr);
// The same rounded (halves to even); throws std::range_error when no int holds it.
int RoundedColumn(TConstruction &c, QWidget *control, const char *column);
// As CalcColumn, the value named 'label' in the failure reports.
double CalcColumnAs(TConstruction &c, QWidget *control, const char *column, const char *label);

// A colour column's colour; nothing when the column is empty (the object keeps its default).
std::optional<TColor> ColorColumn(TConstruction &c, const char *column);
// 'font' with the row's FontName (when not empty), FontSize × zoom rounded (when not empty), Bold
// and Italic.
TFont RowFont(TConstruction &c, TFont font);

// Gives 'screens' the builder of every kind there is one for.
void RegisterBuilders(TScreens &screens);

} // namespace tarvindo
