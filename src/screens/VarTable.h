// The variable table: a map object of kind '8' with DisplayContent 4 whose data cells show a run
// of consecutive variables, with column and row titles, units, display formats, symbols, hints and
// limits between neighbouring cells.
#pragma once

#include "AbrakColors.h"
#include "AbrakFont.h"
#include "VarTableDefs.h"

#include <QImage>
#include <QTableWidget>
#include <QVariant>

#include <array>
#include <optional>

class QPainter;

namespace tarvindo {

struct TConstruction;
class TVar;
class TVars;

// The grid: a table view whose cells the grid draws itself; no editing, no range selection, no
// scroll bars, and it never scrolls. The first row and column are header cells when the table has
// them (FixedRows, FixedCols); Qt's own headers are hidden.
class TMyStringGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit TMyStringGrid(QWidget *parent = nullptr);

  // Vertical gradients 1 × 255 of the data cells, the header cells and the selected cell.
  QImage StringGridBitmap, StringGridFixBitmap, StringGridSelBitmap;
  // Header, data cell, text and selection colours.
  TColor Color1 = clBtnFace;
  TColor Color2 = clWindow;
  TColor Color3 = clWindowText;
  // The desktop's selection colour (system colour 13).
  TColor Color4 = 0xFF00000D;
  QString FixHint;
  // The variables fill the table row after row (else column after column).
  bool RowByRow = false;
  // 0: the variables' own formats and limits; 1: the column definitions'; 2: the row definitions'.
  int RowSettings = 0;
  // The variable of the first data cell.
  int VarItemId = 0;
  bool NoFrame = false;
  // The run of variables stays inside the first variable's block.
  bool VarsInBlock = false;

  int FixedCols() const { return fixedCols; }
  int FixedRows() const { return fixedRows; }
  // The grid's shape: data columns and rows after 'fixedCols' and 'fixedRows' header ones.
  void SetGridSize(int dataCols, int dataRows, int fixedCols, int fixedRows);
  int DataCols() const { return columnCount() - fixedCols; }
  int DataRows() const { return rowCount() - fixedRows; }

  // The definition of data column or row 'i' (from 0); one whose fields are empty beyond the
  // kept ones.
  const TVarTableDef &ColDef(int i) const;
  const TVarTableDef &RowDef(int i) const;
  void SetColDef(int i, const TVarTableDef &def);
  void SetRowDef(int i, const TVarTableDef &def);

  // The text of cell ('col', 'row'), counted with the header cells.
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString &text);

  // Takes the colours: the grid's own colour is Color2, its text colour Color3; each gradient runs
  // from its colour lightened by 5 of 10 at the top to the colour itself at the bottom.
  void ApplyColors();
  // Sizes the columns and rows to the client area (ColumnWidths, RowHeights).
  void Sizing();

  // The display format of data cell ('col', 'row') (counted with the header cells): the column's
  // with RowSettings 1, the row's with 2, else none (-1).
  int CellType(int col, int row) const;
  // Draws cell ('col', 'row') into 'rect': its gradient, its symbol or centred text, its frame.
  void DrawCell(QPainter &p, const QRect &rect, int col, int row, bool selected) const;
  // The variable of cell ('col', 'row'), counted with the header cells: the first variable
  // advanced along the run; nullptr for a header cell and beyond the variables.
  TVar *CellVar(const TVars &vars, int col, int row) const;
  // The hint of cell ('col', 'row'): the column's (the row's with RowSettings 2), else FixHint.
  QString HintAt(int col, int row) const;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

 private:
  int fixedCols = 0;
  int fixedRows = 0;
  std::array<TVarTableDef, kVarTableDefs> colDefs, rowDefs;
};

// Kind '8' with DisplayContent 4: the grid of the row, with its definitions, colours and handlers.
// Throws when a definition's format is no integer.
QWidget *BuildVarTableKind(TConstruction &c);

// The cell texts of one refresh: each data cell in the grid's order gets the text of its variable
// by RowSettings; the cells beyond the variables keep theirs. Nothing without the first variable.
void UpdateVarTable(TMyStringGrid &grid, const TVars &vars);

// What a double click on a data cell opens value entry with: the format and the two limits (a
// null QVariant is none) by RowSettings and the column's or row's relation.
struct TVarTableEntry {
  TVar *Var = nullptr;
  int VarType = -1;
  QVariant Min, Max;
};
// The entry of cell ('col', 'row'); nothing without a variable or for a read-only one.
std::optional<TVarTableEntry> VarTableEntry(const TMyStringGrid &grid, const TVars &vars, int col, int row);

} // namespace tarvindo
