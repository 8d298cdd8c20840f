// The column and row definitions of a variable table as its Controls row keeps them, and the
// table's arithmetic that needs no widget: the sizes of its columns and rows, which variable a cell
// shows and the caption line of a value. Widget-free.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace tarvindo {

// A table keeps the definitions of this many data columns and data rows; any further column or
// row reads like a line whose fields are all empty.
constexpr int kVarTableDefs = 33;

// One column line (Caption) or row line (CaptionValue): Title TAB Dim TAB Type TAB Hints TAB
// Relacio TAB CaptionSchemaID TAB Size.
struct TVarTableDef {
  QString Title;
  // Appended to the value of the column's or row's cells.
  QString Dim;
  // Display format code (VarTypeStr); 15 to 22 draw a symbol.
  int Type = 0;
  QString Hints;
  // "<" or ">" ties a cell's limits to its neighbours; anything else does not.
  QString Relacio;
  // CaptionSchema row whose lines name the values; -1 or 0 none.
  int CaptionSchemaID = -1;
  // That schema's Caption, looked up at building.
  QString Caption;
  // Width of a column or height of a row: -1 hidden, 0 automatic, else pixels.
  int Size = 0;
};

// Field 'n' (0 to 6) of a definition line. Field 0 is the text before the first TAB (the whole
// line without one); field 1 the text between the first and the second TAB, empty when either is
// missing; fields 2 to 6 the text between the n-th and the next TAB, or, without a next one, the
// rest of the line with its trailing blanks removed; empty without an n-th TAB.
QString DefinitionField(const QString &line, int n);

// The definition 'line' gives. A field 5 that is no integer gives -1, a field 6 0; a field 2 that
// is neither empty nor an integer throws EConvertError. Caption stays empty.
TVarTableDef ParseDefinition(const QString &line);

// Whether any line of 'lines' has a title (field 0): the table then has a header row (column
// lines) or a header column (row lines).
bool HasTitles(const QStringList &lines);

// The widths of columns whose designed widths are 'sizes' in 'client' pixels: the positive ones
// as designed, hidden (-1) ones 0, and the automatic (0) ones share what the others leave. Then
// the excess over client - 5 is taken back a pixel at a time, visiting the columns from the last
// to the first again and again: every column not hidden counts, and only automatic ones shrink
// (every visited one when there is none).
QVector<int> ColumnWidths(const QVector<int> &sizes, int client);
// The heights of rows as ColumnWidths shares them, a hidden row -1, and nothing taken back.
QVector<int> RowHeights(const QVector<int> &sizes, int client);

// The place of the data cell ('col', 'row'), both counted from the first data cell, in the run of
// variables that starts at the first data cell (0 for it): row after row over 'cols' data columns,
// or column after column over 'rows' data rows.
int VarTableIndex(int col, int row, int cols, int rows, bool rowByRow);

// The line of 'caption' that names the value 'i': line i of its lines; "^(i)" when there is no
// such line, "_(i)" for a negative 'i'.
QString CaptionLine(const QString &caption, int i);

} // namespace tarvindo
