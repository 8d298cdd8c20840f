/*
 * Shows a run of PLC variables in a grid of cells and works out which of them may be edited, and
 * within which limits. BuildVarTableKind turns a controls row into a grid with its column and row
 * definitions, titles, colours and click handlers. UpdateVarTable then walks the variables from
 * VarItemId with vars.Next and writes one text per cell; DrawCell later reads that text back to
 * paint a word or a shape. CellVar repeats the same walk to get from a cell to its variable, so
 * both must count cells in the same order. RowSettings decides whether the column definitions (1)
 * or the row definitions (2) apply.
 */
#include "VarTable.h"

#include "AbrakFont.h"
#include "Builders.h"
#include "CalcValue.h"
#include "Construction.h"
#include "DataSet.h"
#include "DmData.h"
#include "Rounding.h"
#include "Screens.h"
#include "SqlDataSet.h"
#include "ValueFormat.h"
#include "Vars.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace tarvindo {

namespace {

// The column or row that any table hinted last: a hint shows at once only when the mouse enters
// another one.
int lastHinted = -1;

// A gradient 1 × 255 from 'color' lightened by 5 of 10 at the top to 'color' at the bottom.
QImage Gradient(TColor color) {
  // The mask leaves the three colour bytes, which the lightening and blending work on.
  const TColor bottom = ColorToRGB(color) & 0xFFFFFF;
  TColor top = bottom;
  Lighting(top, 5, 10);
  QImage image(1, 255, QImage::Format_RGB32);
  for (int y = 0; y < 255; ++y)
    image.setPixelColor(0, y, QColorOf(GradientColor(top, bottom, float(y) / 254.0f)));
  return image;
}

// A variable's value as a number: 0 for Null and for a text that reads as no number.
double NumberOf(const TVar &v) {
  // Just the conversion error becomes 0, so one unreadable variable does not stop the refresh of
  // the cells after it; any other exception passes on to the caller.
  try {
    return v.AsDouble();
  } catch (const TVarConvertError &) {
    return 0;
  }
}

// A value that is neither number nor text becomes a null variant, which TScreens::ModVarItem2
// takes as no limit.
QVariant VariantOf(const TVarValue &value) {
  if (value.IsNumber())
    return value.Number();
  if (value.IsText())
    return value.Text();
  return QVariant();
}

// Draws the cells through the grid.
class TVarTableDelegate : public QStyledItemDelegate {
 public:
  explicit TVarTableDelegate(TMyStringGrid *grid) : QStyledItemDelegate(grid), grid(grid) {}

  void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // The selection is drawn only while the grid has the focus, so a table the operator has left
    // shows no marked cell.
    const bool selected = (option.state & QStyle::State_Selected) && grid->hasFocus();
    // DrawCell changes the pen, brush, font and render hint; the saved state keeps them from
    // reaching the next cell. The base class paint is not called, so nothing of the style's own
    // cell drawing appears.
    p->save();
    grid->DrawCell(*p, option.rect, index.column(), index.row(), selected);
    p->restore();
  }

 private:
  TMyStringGrid *grid;
};

// The Caption of the CaptionSchema row 'id'; empty when there is none or the lookup fails.
QString SchemaCaption(TScreens &screens, int id) {
  IDmData *data = screens.Context().Runtime.Data;
  TConnection *connection = data ? data->Connection() : nullptr;
  if (!connection)
    return QString();
  try {
    QSqlQuery q = connection->Exec(QStringLiteral("select Caption from CaptionSchema where ID=?"), {id});
    return q.next() ? q.value(0).toString() : QString();
  } catch (...) {
    return QString();
  }
}

} // namespace

TMyStringGrid::TMyStringGrid(QWidget *parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // The style's minimum section size would otherwise widen columns and rows that Sizing makes
  // narrower than it.
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setWordWrap(false);
  // The view does not take ownership of a delegate; it is freed because the grid is its parent.
  setItemDelegate(new TVarTableDelegate(this));
  // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could not
  // show hints.
  viewport()->setMouseTracking(true);
  // Whatever scrolls the view (the keyboard, a cell brought into view) is undone at once.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    // Setting 0 emits the signal once more; the test ends the loop there.
    if (value != 0)
      horizontalScrollBar()->setValue(0);
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value != 0)
      verticalScrollBar()->setValue(0);
  });
  ApplyColors();
}

// Sets the number of data cells plus header cells and gives each position a fresh, empty item, so
// titles must be written after this call. Negative data counts become 0; 3 data columns with 1
// header column make 4 grid columns.
void TMyStringGrid::SetGridSize(int dataCols, int dataRows, int fixedCols, int fixedRows) {
  this->fixedCols = fixedCols;
  this->fixedRows = fixedRows;
  setColumnCount(std::max(0, dataCols) + fixedCols);
  setRowCount(std::max(0, dataRows) + fixedRows);
  for (int r = 0; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c) {
      auto *cell = new QTableWidgetItem;
      // Header cells take no selection.
      if (c < fixedCols || r < fixedRows)
        cell->setFlags(Qt::ItemIsEnabled);
      else
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      setItem(r, c, cell);
    }
  Sizing();
}

// The index counts data columns without the header column. An index outside the table yields a
// shared empty definition, so callers such as HintAt may pass -1 for a header cell.
const TVarTableDef &TMyStringGrid::ColDef(int i) const {
  static const TVarTableDef none;
  return i >= 0 && i < kVarTableDefs ? colDefs[std::size_t(i)] : none;
}

const TVarTableDef &TMyStringGrid::RowDef(int i) const {
  static const TVarTableDef none;
  return i >= 0 && i < kVarTableDefs ? rowDefs[std::size_t(i)] : none;
}

// Definitions past the fixed capacity are dropped; ColDef then answers with the empty one.
void TMyStringGrid::SetColDef(int i, const TVarTableDef &def) {
  if (i >= 0 && i < kVarTableDefs)
    colDefs[std::size_t(i)] = def;
}

void TMyStringGrid::SetRowDef(int i, const TVarTableDef &def) {
  if (i >= 0 && i < kVarTableDefs)
    rowDefs[std::size_t(i)] = def;
}

QString TMyStringGrid::Cells(int col, int row) const {
  // The methods here take column before row, while Qt's item functions take row before column.
  const QTableWidgetItem *cell = item(row, col);
  return cell ? cell->text() : QString();
}

void TMyStringGrid::SetCells(int col, int row, const QString &text) {
  QTableWidgetItem *cell = item(row, col);
  if (cell && cell->text() != text)
    cell->setText(text);
}

// Has to run after a change of Color1, Color2 or Color4, because DrawCell paints from the images
// prepared here: headers from Color1, cells from Color2, the selected cell from Color4. Color3,
// the text colour, is also read directly at each draw.
void TMyStringGrid::ApplyColors() {
  StringGridFixBitmap = Gradient(Color1);
  StringGridBitmap = Gradient(Color2);
  StringGridSelBitmap = Gradient(Color4);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, QColorOf(Color2));
  pal.setColor(QPalette::Text, QColorOf(Color3));
  setPalette(pal);
  viewport()->update();
}

// Spreads the viewport over the columns and rows from the Size of their definitions, header
// sections entering with 0. It depends on the definitions and the grid size, so it runs again when
// either changes. A section that comes out at 0 or less is hidden.
void TMyStringGrid::Sizing() {
  QVector<int> colSizes, rowSizes;
  for (int c = 0; c < columnCount(); ++c)
    colSizes.append(c < fixedCols ? 0 : ColDef(c - fixedCols).Size);
  for (int r = 0; r < rowCount(); ++r)
    rowSizes.append(r < fixedRows ? 0 : RowDef(r - fixedRows).Size);
  const QVector<int> widths = ColumnWidths(colSizes, viewport()->width());
  const QVector<int> heights = RowHeights(rowSizes, viewport()->height());
  for (int c = 0; c < columnCount(); ++c) {
    setColumnHidden(c, widths[c] <= 0);
    if (widths[c] > 0)
      setColumnWidth(c, widths[c]);
  }
  for (int r = 0; r < rowCount(); ++r) {
    setRowHidden(r, heights[r] <= 0);
    if (heights[r] > 0)
      setRowHeight(r, heights[r]);
  }
}

void TMyStringGrid::resizeEvent(QResizeEvent *event) {
  QTableWidget::resizeEvent(event);
  Sizing();
}

// Header cells and RowSettings other than 1 and 2 give -1, which DrawCell treats as plain text.
int TMyStringGrid::CellType(int col, int row) const {
  if (col < fixedCols || row < fixedRows)
    return -1;
  if (RowSettings == 1)
    return ColDef(col - fixedCols).Type;
  if (RowSettings == 2)
    return RowDef(row - fixedRows).Type;
  return -1;
}

void TMyStringGrid::DrawCell(QPainter &p, const QRect &rect, int col, int row, bool selected) const {
  const bool header = col < fixedCols || row < fixedRows;
  p.drawImage(rect, header ? StringGridFixBitmap : selected ? StringGridSelBitmap : StringGridBitmap);
  const QColor fontColor = QColorOf(Color3);
  const QString text = Cells(col, row);
  const int t = CellType(col, row);
  // Types 15 to 22 show a state instead of text: a shape when the cell's text reads as a number
  // above 0, otherwise only the background and frame. Type 22 has no shape of its own.
  if (t >= 15 && t <= 22) {
    bool ok = false;
    const double n = text.toDouble(&ok);
    if (!text.isEmpty() && ok && n > 0) {
      p.setPen(fontColor);
      p.setBrush(fontColor);
      p.setRenderHint(QPainter::Antialiasing, false);
      // A fifth is left free on each side: a cell of 100 × 50 gets margins of 20 and 10 and a
      // shape area of 60 × 30.
      const int dx = rect.width() / 5;
      const int dy = rect.height() / 5;
      const QRect r = rect.adjusted(dx, dy, -dx, -dy);
      const QPoint tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(), br = r.bottomRight();
      const int midX = r.left() + r.width() / 2;
      const int midY = r.top() + r.height() / 2;
      switch (t) {
      case 15:
        p.drawEllipse(r);
        break;
      case 16:
        p.drawRect(r);
        break;
      case 17:
        p.drawRoundedRect(r, r.width() / 10.0, r.height() / 10.0);
        break;
      case 18:
        // Types 18 to 21 are triangles pointing up, right, down and left, in that order.
        p.drawPolygon(QPolygon{QPoint(midX, r.top()), br, bl});
        break;
      case 19:
        p.drawPolygon(QPolygon{QPoint(r.right(), midY), bl, tl});
        break;
      case 20:
        p.drawPolygon(QPolygon{QPoint(midX, r.bottom()), tl, tr});
        break;
      case 21:
        p.drawPolygon(QPolygon{QPoint(r.left(), midY), tr, br});
        break;
      default:
        break;
      }
    }
  } else {
    p.setFont(font());
    p.setPen(fontColor);
    p.setBrush(Qt::NoBrush);
    p.drawText(rect, Qt::AlignCenter, text);
  }
  if (!NoFrame) {
    TColor frame = ColorToRGB(Color3) & 0xFFFFFF;
    Lighting(frame, 7, 10);
    p.setPen(QColorOf(frame));
    // After a shape the brush still holds the text colour; without this reset the frame would be
    // filled and cover the cell.
    p.setBrush(Qt::NoBrush);
    // The outline lies one pixel outside the cell: for a cell from x 10 to 29 its sides are drawn
    // at 9 and 30, so adjoining cells share their lines.
    p.drawRect(rect.adjusted(-1, -1, 0, 0));
  }
}

TVar *TMyStringGrid::CellVar(const TVars &vars, int col, int row) const {
  if (col < fixedCols || row < fixedRows || col >= columnCount() || row >= rowCount())
    return nullptr;
  // The number of steps from the first variable, in the order UpdateVarTable fills the cells. Row
  // by row with 3 data columns, data column 1 of data row 2 is 2 * 3 + 1 = 7 steps away. A run
  // that ends sooner gives null.
  const int n = VarTableIndex(col - fixedCols, row - fixedRows, DataCols(), DataRows(), RowByRow);
  TVar *v = vars.GetVarByID(VarItemId);
  for (int i = 0; i < n && v; ++i)
    v = vars.Next(v, VarsInBlock);
  return v;
}

// A header cell asks for index -1 and so gets the table's own hint, as does a definition without
// one.
QString TMyStringGrid::HintAt(int col, int row) const {
  const QString hint = RowSettings == 2 ? RowDef(row - fixedRows).Hints : ColDef(col - fixedCols).Hints;
  return hint.isEmpty() ? FixHint : hint;
}

void TMyStringGrid::mouseMoveEvent(QMouseEvent *event) {
  QTableWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  const int col = columnAt(at.x());
  const int row = rowAt(at.y());
  if (col < 0 || row < 0)
    return;
  const QString hint = HintAt(col, row);
  // The tooltip text is set on each move, so the usual delayed hint is also right for the cell
  // under the mouse.
  setToolTip(hint);
  const int hinted = RowSettings == 2 ? row : col;
  if (hinted != lastHinted) {
    lastHinted = hinted;
    QToolTip::showText(event->globalPosition().toPoint(), hint, this);
  }
}

QWidget *BuildVarTableKind(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *grid = CreateControl<TMyStringGrid>(c);
  grid->VarsInBlock = row.FieldByName("VarsInBlock").AsBoolean();
  // An empty FontName or FontSize keeps the default of TFont. A size of 12 becomes 9.
  TFont font;
  if (const QString name = row.FieldByName("FontName").AsString(); !name.isEmpty())
    font.Name = name;
  // The table's text keeps its size at every zoom.
  if (const TField &size = row.FieldByName("FontSize"); !size.IsNull())
    font.Size = RoundToInt(size.AsInteger() * 3 / 4.0);
  font.Bold = row.FieldByName("Bold").AsBoolean();
  font.Italic = row.FieldByName("Italic").AsBoolean();
  grid->setFont(QFontOf(font));
  if (row.FieldByName("Width").IsNull() && (grid->width() < 20 || grid->height() < 10))
    grid->resize(64, 23);
  PlaceControl(c, grid);

  // CaptionValueMax gives the number of data columns and CaptionValueMin that of data rows; a
  // negative result counts as 0.
  const int cols = std::max(0, RoundToInt(CalcColumnAs(c, grid, "CaptionValueMax", "Grafikonszám")));
  const int rows = std::max(0, RoundToInt(CalcColumnAs(c, grid, "CaptionValueMin", "Törés pontok száma")));
  const QStringList colLines = MemoLines(row.FieldByName("Caption").AsString());
  const QStringList rowLines = MemoLines(row.FieldByName("CaptionValue").AsString());
  // The directions cross: titles of columns need a header row, titles of rows a header column.
  const int fixedRows = HasTitles(colLines) ? 1 : 0;
  const int fixedCols = HasTitles(rowLines) ? 1 : 0;
  // Creates the cells, so it comes before the SetCells calls, which ignore a cell that does not
  // exist.
  grid->SetGridSize(cols, rows, fixedCols, fixedRows);
  if (fixedCols && fixedRows)
    grid->SetCells(0, 0, row.FieldByName("Fejlec").AsString());
  // With a header column one line more is read than there are data columns: its title would
  // stand outside the grid.
  for (int i = 0; i < colLines.size() && i < grid->columnCount(); ++i) {
    TVarTableDef def = ParseDefinition(colLines[i]);
    if (fixedRows && i + fixedCols < grid->columnCount())
      grid->SetCells(i + fixedCols, 0, def.Title);
    if (i < kVarTableDefs) {
      // The caption text is fetched once here and kept in the definition, so UpdateVarTable needs
      // no query per refresh.
      if (def.CaptionSchemaID > 0)
        def.Caption = SchemaCaption(c.Screens, def.CaptionSchemaID);
      grid->SetColDef(i, def);
    }
  }
  for (int i = 0; i < rowLines.size() && i < grid->rowCount(); ++i) {
    TVarTableDef def = ParseDefinition(rowLines[i]);
    if (fixedCols && i + fixedRows < grid->rowCount())
      grid->SetCells(0, i + fixedRows, def.Title);
    if (i < kVarTableDefs) {
      if (def.CaptionSchemaID > 0)
        def.Caption = SchemaCaption(c.Screens, def.CaptionSchemaID);
      grid->SetRowDef(i, def);
    }
  }

  grid->FixHint = row.FieldByName("Hint").AsString();
  // The grid may outlive the screens that built it.
  QPointer<TScreens> screens(&c.Screens);
  QObject::connect(grid, &QTableWidget::cellClicked, grid, [screens, grid](int, int) {
    if (screens)
      PostHandler(*screens, grid, &TScreens::StringGridClick);
  });
  QObject::connect(grid, &QTableWidget::cellDoubleClicked, grid, [screens, grid](int, int) {
    if (screens)
      PostHandler(*screens, grid, &TScreens::StringGridDblClick);
  });
  grid->NoFrame = row.FieldByName("NoFrame").AsBoolean();
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    grid->Color1 = *color;
  if (const std::optional<TColor> color = ColorColumn(c, "Color2"))
    grid->Color2 = *color;
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    grid->Color3 = *color;
  if (const std::optional<TColor> color = ColorColumn(c, "Color4"))
    grid->Color4 = *color;
  // The colours set above reach the cell images only through this call.
  grid->ApplyColors();
  grid->RowByRow = row.FieldByName("RowByRow").AsBoolean();
  grid->RowSettings = row.FieldByName("RowSettings").AsInteger();
  // For this kind the Alignment column holds the ID of the variable shown in the first data cell.
  grid->VarItemId = row.FieldByName("Alignment").AsInteger();
  // SetGridSize sized the grid before the definitions were stored; this pass applies their sizes.
  grid->Sizing();
  return grid;
}

// Writes the texts in one walk over the variables. With RowByRow the columns run fastest,
// otherwise the rows do. When the variables end early, the remaining cells keep their text.
void UpdateVarTable(TMyStringGrid &grid, const TVars &vars) {
  TVar *v = vars.GetVarByID(grid.VarItemId);
  const int cols = grid.DataCols();
  const int rows = grid.DataRows();
  const int outer = grid.RowByRow ? rows : cols;
  const int inner = grid.RowByRow ? cols : rows;
  for (int o = 0; o < outer && v; ++o)
    for (int i = 0; i < inner && v; ++i) {
      const int c = grid.RowByRow ? i : o;
      const int r = grid.RowByRow ? o : i;
      const double value = NumberOf(*v);
      const TVarTableDef &col = grid.ColDef(c);
      const TVarTableDef &row = grid.RowDef(r);
      std::optional<QString> text;
      // A caption schema goes before the number format: the rounded value picks the line of the
      // caption text. Without one, setting 0 uses the variable's own prefix, type and suffix, and
      // settings 1 and 2 the type and Dim of the definition.
      if (grid.RowSettings == 1 && col.CaptionSchemaID > 0)
        text = CaptionLine(col.Caption, RoundToInt(value));
      else if (grid.RowSettings == 2 && row.CaptionSchemaID > 0)
        text = CaptionLine(row.Caption, RoundToInt(value));
      else if (grid.RowSettings == 0)
        text = v->Prefix + VarTypeStr(value, v->VarType()) + v->Suffix;
      else if (grid.RowSettings == 1)
        text = VarTypeStr(value, col.Type) + col.Dim;
      else if (grid.RowSettings == 2)
        text = VarTypeStr(value, row.Type) + row.Dim;
      // Any other setting defines no text: the cell keeps its own.
      if (text)
        grid.SetCells(c + grid.FixedCols(), r + grid.FixedRows(), *text);
      // Steps on once per cell even when no text was set, which keeps the cells in step with
      // CellVar.
      v = vars.Next(v, grid.VarsInBlock);
    }
}

// Gives what an entry window needs for a cell: the variable, its format and its limits. Header
// cells, cells without a variable and read-only variables give nothing.
std::optional<TVarTableEntry> VarTableEntry(const TMyStringGrid &grid, const TVars &vars, int col, int row) {
  TVar *v = grid.CellVar(vars, col, row);
  if (!v || v->ReadOnly)
    return std::nullopt;
  TVarTableEntry entry;
  entry.Var = v;
  const bool byCol = grid.RowSettings == 1;
  const bool byRow = grid.RowSettings == 2;
  // Without definitions in force, the variable's own type and limits apply.
  if (!byCol && !byRow) {
    entry.VarType = v->VarType();
    entry.Min = VariantOf(v->Min());
    entry.Max = VariantOf(v->Max());
    return entry;
  }
  const TVarTableDef &def = byCol ? grid.ColDef(col - grid.FixedCols()) : grid.RowDef(row - grid.FixedRows());
  entry.VarType = def.Type;
  // The neighbours run along the other direction: the rows of a column, the columns of a row.
  const bool first = byCol ? row == grid.FixedRows() : col == grid.FixedCols();
  const bool last = byCol ? row == grid.rowCount() - 1 : col == grid.columnCount() - 1;
  const bool tied = def.Relacio == QLatin1String("<") || def.Relacio == QLatin1String(">");
  const bool ascending = def.Relacio == QLatin1String("<");
  const TVar *before = first ? nullptr : vars.Prior(v, grid.VarsInBlock);
  const TVar *after = last ? nullptr : vars.Next(v, grid.VarsInBlock);
  // Relacio ties a value to its neighbours in the variable order. With "<" and values 10, 20, 30,
  // the middle one may run from 10 to 30, the lower limit coming from the one before; with ">" and
  // 30, 20, 10 the lower limit comes from the one after.
  const TVar *low = !tied ? nullptr : ascending ? before : after;
  const TVar *high = !tied ? nullptr : ascending ? after : before;
  // A side without a neighbour falls back to the variable's own limit. A neighbour whose value is
  // neither number nor text leaves that side null instead.
  entry.Min = low ? VariantOf(low->Value) : VariantOf(v->Min());
  entry.Max = high ? VariantOf(high->Value) : VariantOf(v->Max());
  return entry;
}

} // namespace tarvindo
