// The variable table: its definition lines, building with headers and the kept definitions, the
// sizes of its columns and rows, the drawing of symbols, the cell texts of a refresh, the limits
// of value entry, hints, and clicks with the rights check before the chooser.
#include "ScreensRig.h"

#include "Chooser.h"
#include "ErrorLog.h"
#include "ModalHelper.h"
#include "UserForm.h"
#include "ValueFormat.h"
#include "VarTable.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A map with the variables B.V0 .. B.V<n-1> in address order, built with the kinds' own builders.
struct TTableRig : TScreensRig {
  // ID of the one map the rig creates; Build puts its tables on this map and Refresh works on the
  // same one.
  int map = 0;
  // IDs of the variables by their number, so ids[2] belongs to B.V2 at address 102. Tests name
  // variables by this index, and numbering() turns a cell's variable back into it with indexOf.
  QList<int> ids;
  // Sets up the map and the variables before a test builds a grid. The count matters: a grid with
  // more data cells than variables has cells without one, which fewerVariablesThanCells relies on.
  explicit TTableRig(int vars = 6) {
    OwnBuilders();
    screens.runHandlers = true;
    map = AddMap(QStringLiteral("Egy"));
    for (int i = 0; i < vars; ++i)
      ids << AddVar(QStringLiteral("B"), QStringLiteral("V%1").arg(i), 100 + i);
    // Starts the user-event log empty, so that a test can compare the whole list, as
    // loginCancelled does, without rows from the setup.
    dm.ConnectData.Exec(QStringLiteral("DELETE FROM UserEvent"));
  }
  // The index must be below the number of variables given to the constructor. The lookup result is
  // dereferenced unchecked, so the variable must still exist.
  TVar &Var(int i) { return *vars.GetVarByID(ids[i]); }
  // A table row of 'cols' by 'rows' data cells starting at the first variable, with 'columns'; its
  // grid (nullptr when the building failed).
  TMyStringGrid *Build(int cols, int rows, const QVariantMap &columns = {}) {
    // The defaults of a table row. Alignment carries the ID of the first variable, CaptionValueMax
    // the number of data columns and CaptionValueMin the number of data rows; header cells come on
    // top of these.
    QVariantMap all{{"ControlType", "8"},
                    {"DisplayContent", 4},
                    {"Width", 300},
                    {"Height", 200},
                    {"Alignment", ids.value(0)},
                    {"CaptionValueMax", QString::number(cols)},
                    {"CaptionValueMin", QString::number(rows)}};
    // Inserting under an existing key replaces the default, so a caller can move the table to
    // another first variable with Alignment or clear a size with a null Width.
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    // The row has to be in the table before the map is selected and its controls are built. The
    // grid is then looked up by the key of the new row, and the cast gives nullptr if nothing was
    // built under it.
    const int id = AddControl(map, all);
    OnMap(map);
    screens.InsertMapControls(1, false);
    return qobject_cast<TMyStringGrid *>(screens.FindControl(Box(map), Key(id)));
  }
  // One refresh of every row of the page, as the per-cycle evaluation runs it.
  void Refresh() {
    // Rereads the rows first, then hands each one to SetMapControlValue. With two tables on the
    // map both are refreshed, which fewerVariablesThanCells uses for its second grid.
    TDataSet &controls = Controls();
    controls.Refresh();
    for (controls.First(); !controls.Eof(); controls.Next())
      screens.SetMapControlValue(controls, Box(map));
  }
  QStringList Writes() { return clicks.filter(QStringLiteral("Write")); }
};

// The cell texts of a grid, row by row, cells joined by "|".
QStringList Texts(const TMyStringGrid &grid) {
  // Header cells are included, so an expected list starts with the header row when there is one. A
  // row of two empty cells reads "|".
  QStringList rows;
  for (int r = 0; r < grid.rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid.columnCount(); ++c)
      cells << grid.Cells(c, r);
    rows << cells.join(QLatin1Char('|'));
  }
  return rows;
}

// Lines joined by line breaks.
QString Lines(const QStringList &lines) {
  return lines.join(QStringLiteral("\r\n"));
}

// The chooser window shown now, or nullptr.
TLegorduloForm *ShownChooser() {
  // Searches the top-level windows of the whole application, not those of one rig, and skips
  // hidden ones, so a chooser that was closed but still exists does not count.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *form = qobject_cast<TLegorduloForm *>(w); form && form->isVisible())
      return form;
  return nullptr;
}

// Ends because a closed form is no longer visible and ShownChooser passes over it; several open
// choosers are closed one after the other.
void CloseChoosers() {
  while (TLegorduloForm *form = ShownChooser())
    form->close();
}

} // namespace

// Each slot builds its own TTableRig, so database rows, variables and logs do not carry over
// between tests or data rows. Slots with a _data partner run once for each of its rows.
class TestVarTable : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test function and each data row, also after a failed check. A
  // chooser still open then would otherwise be found by the next test's ShownChooser.
  void cleanup() { CloseChoosers(); }
  void definitionField_data();
  void definitionField();
  void definition_data();
  void definition();
  void badFormatStopsBuilding();
  void emptyWidthWrittenBack();
  void sizes_data();
  void sizes();
  void gridSizing();
  void numbering_data();
  void numbering();
  void headers_data();
  void headers();
  void fontAndColours();
  void captionSchemas();
  void moreThanKeptDefinitions();
  void symbols_data();
  void symbols();
  void cellTexts_data();
  void cellTexts();
  void fewerVariablesThanCells();
  void entryLimits_data();
  void entryLimits();
  void readOnlyCell();
  void chooser();
  void rightsBeforeWrites();
  void clickFailureReported();
  void loginCancelled();
  void hints_data();
  void hints();
  void hintShownAtOnce();
  void neverScrolls();
};

// A definition line is split at tabs into seven fields: 0 title, 1 unit, 2 format, 3 hint, 4
// relation, 5 caption schema, 6 width or height. The other tests build their lines by this order,
// for example five tabs before a schema ID.
void TestVarTable::definitionField_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QStringList>("fields");
  QTest::newRow("title alone") << "Temp" << QStringList{"Temp", "", "", "", "", "", ""};
  // The unit counts only when a tab closes it. Format, hint, schema and size are also read when
  // they stand last on the line, as "50" in the row with all seven.
  QTest::newRow("unit without its closing tab") << "Temp\t°C" << QStringList{"Temp", "", "", "", "", "", ""};
  QTest::newRow("unit with its closing tab") << "Temp\t°C\t" << QStringList{"Temp", "°C", "", "", "", "", ""};
  // The blank after 3 stays here because a tab closes the field; without that tab, as in the next
  // row, the field runs to the end of the line and is trimmed.
  QTest::newRow("last field loses trailing blanks")
      << "T\tu\t3 \t" << QStringList{"T", "u", "3 ", "", "", "", ""};
  QTest::newRow("field 2 at the end trimmed") << "T\tu\t3  " << QStringList{"T", "u", "3", "", "", "", ""};
  QTest::newRow("all seven") << "T\tu\t16\th\t<\t4\t50" << QStringList{"T", "u", "16", "h", "<", "4", "50"};
  QTest::newRow("an eighth field is ignored")
      << "T\tu\t16\th\t<\t4\t50\tx" << QStringList{"T", "u", "16", "h", "<", "4", "50"};
  QTest::newRow("leading tab: no title") << "\tkg\t" << QStringList{"", "kg", "", "", "", "", ""};
}

void TestVarTable::definitionField() {
  QFETCH(QString, line);
  QFETCH(QStringList, fields);
  QStringList got;
  // Fields the line does not reach are asked for as well; they have to come back as empty strings,
  // not fail.
  for (int n = 0; n < 7; ++n)
    got << DefinitionField(line, n);
  QCOMPARE(got, fields);
}

// Fixes the values that stand for "not given": format 0, schema -1, size 0 and an empty unit. Size
// 0 means automatic and -1 hidden, as the sizes test shows.
void TestVarTable::definition_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("schema");
  QTest::addColumn<int>("size");
  QTest::addColumn<QString>("dim");
  QTest::newRow("title alone: empty definition") << "Temp" << 0 << -1 << 0 << "";
  QTest::newRow("numbers") << "T\tkg\t-2\t\t\t7\t50" << -2 << 7 << 50 << "kg";
  // Text in the schema or size field falls back to the default without an error, unlike text in
  // the format field, which throws in badFormatStopsBuilding.
  QTest::newRow("schema and width not numbers") << "T\t\t1\t\t\tx\ty" << 1 << -1 << 0 << "";
  QTest::newRow("hidden") << "T\t\t\t\t\t\t-1" << 0 << -1 << -1 << "";
}

// QTEST compares each member with the column of that name in the current data row.
void TestVarTable::definition() {
  QFETCH(QString, line);
  const TVarTableDef def = ParseDefinition(line);
  QTEST(def.Type, "type");
  QTEST(def.CaptionSchemaID, "schema");
  QTEST(def.Size, "size");
  QTEST(def.Dim, "dim");
}

// A format that is no number stops the building; the page reports it and has no table.
void TestVarTable::badFormatStopsBuilding() {
  // The parser itself throws; the rig then shows where the exception ends up. Only the second
  // column line is bad there, yet no control is registered, so a table is not left half built.
  QVERIFY_THROWS_EXCEPTION(EConvertError, ParseDefinition(QStringLiteral("T\t\tx")));
  TTableRig rig;
  rig.Build(2, 2, {{"Caption", "A\t\t1\r\nB\t\tkét"}});
  QCOMPARE(rig.mapControls.Count(), 0);
  QCOMPARE(rig.reports.size(), 1);
  QVERIFY2(rig.reports[0].startsWith(QStringLiteral("Hiba a térképre helyezéskor. Map: Egy")),
           qPrintable(rig.reports[0]));
}

// Without a Width the grid keeps its own size, and the row takes it divided by the zoom.
void TestVarTable::emptyWidthWrittenBack() {
  TTableRig rig;
  // A zoom other than 100 is needed to see the division: at 200 percent a grid 100 pixels wide has
  // to store 50.
  rig.screens.SetZoom(200);
  TMyStringGrid *grid = rig.Build(1, 1, {{"Width", QVariant()}, {"Height", QVariant()}});
  QVERIFY(grid);
  // Rules out a collapsed grid, for which the comparisons of the halves below would say little.
  QVERIFY(grid->width() >= 20 && grid->height() >= 10);
  QCOMPARE(rig.Column(Tag(grid), QStringLiteral("Width")).toInt(), qRound(grid->width() / 2.0));
  QCOMPARE(rig.Column(Tag(grid), QStringLiteral("Height")).toInt(), qRound(grid->height() / 2.0));
}

// Designed sizes are -1 for hidden, 0 for automatic and otherwise pixels. Columns are fitted into
// the client width less five pixels; rows are not. In the first row the automatic column gets 200
// - 50 = 150 and gives up 2 of the 5 excess pixels, while the fixed column keeps its 50.
void TestVarTable::sizes_data() {
  QTest::addColumn<bool>("columns");
  QTest::addColumn<QVector<int>>("designed");
  QTest::addColumn<int>("client");
  QTest::addColumn<QVector<int>>("sizes");
  QTest::newRow("hidden, automatic, fixed")
      << true << QVector<int>{-1, 0, 50} << 200 << QVector<int>{0, 148, 50};
  // Each column starts with 50. The sum 100 is 5 over the 95 allowed, and the columns give 2 and 3
  // pixels: 48 and 47.
  QTest::newRow("two automatic in 100") << true << QVector<int>{0, 0} << 100 << QVector<int>{48, 47};
  QTest::newRow("filled: five pixels kept free")
      << true << QVector<int>{40, 0} << 100 << QVector<int>{40, 57};
  // 40 + 50 = 90 is already within 95, so the fixed widths stay and the remaining space is not
  // handed out.
  QTest::newRow("narrower: nothing taken") << true << QVector<int>{40, 50} << 100 << QVector<int>{40, 50};
  // With no automatic column to give way, fixed ones shrink too: 120 is 25 over 95, shared as 12
  // and 13.
  QTest::newRow("no automatic: every column shrinks")
      << true << QVector<int>{60, 60} << 100 << QVector<int>{48, 47};
  // Hidden columns have no pixel to give, so the fitting has to stop although a client width of 0
  // leaves no room at all.
  QTest::newRow("all hidden ends at once") << true << QVector<int>{-1, -1} << 0 << QVector<int>{0, 0};
  QTest::newRow("no columns") << true << QVector<int>{} << 100 << QVector<int>{};
  // The one column gives up the whole excess and ends at 100 - 5 = 95. An excess of this size also
  // shows whether the fitting finishes in reasonable time.
  QTest::newRow("a billion pixels wide") << true << QVector<int>{1000000000} << 100 << QVector<int>{95};
  // A hidden row keeps its -1 where a hidden column becomes 0, and the automatic row takes the
  // full 200 - 50 = 150.
  QTest::newRow("rows: hidden is -1, no shrinking")
      << false << QVector<int>{-1, 0, 50} << 200 << QVector<int>{-1, 150, 50};
  QTest::newRow("rows too high stay") << false << QVector<int>{80, 80} << 100 << QVector<int>{80, 80};
}

// One table of cases serves both functions; the flag picks the one under test, so column and row
// rules can be read side by side.
void TestVarTable::sizes() {
  QFETCH(bool, columns);
  QFETCH(QVector<int>, designed);
  QFETCH(int, client);
  QTEST(columns ? ColumnWidths(designed, client) : RowHeights(designed, client), "sizes");
}

// The grid sizes itself to its client area whenever it is resized.
void TestVarTable::gridSizing() {
  TTableRig rig;
  // None of the three column lines has a title, so there is no header row and the grid's column 0
  // is the first data column. The lines ask for hidden, automatic and 50 pixels.
  TMyStringGrid *grid = rig.Build(3, 2, {{"Caption", "\t\t\t\t\t\t-1\r\n\r\n\t\t\t\t\t\t50"}});
  QVERIFY(grid);
  // Qt puts off the resize event of a hidden widget until it is shown, so the window has to be
  // visible before the resize below can lead to new column sizes.
  rig.Box(rig.map)->window()->show();
  // Adds what the frame takes to the wanted size, so that the viewport, not the widget, becomes
  // 200 by 100; the next check makes sure of the width.
  grid->resize(200 + grid->width() - grid->viewport()->width(),
               100 + grid->height() - grid->viewport()->height());
  QCOMPARE(grid->viewport()->width(), 200);
  QVERIFY(grid->isColumnHidden(0));
  // 200 - 50 leaves 150, less 2 of the five pixels kept free, as in the first row of sizes_data.
  // The two automatic rows share 100 without such a loss.
  QCOMPARE(grid->columnWidth(1), 148);
  QCOMPARE(grid->columnWidth(2), 50);
  QCOMPARE(grid->rowHeight(0), 50);
  QCOMPARE(grid->rowHeight(1), 50);
}

// The order lists hold indexes into the rig's ids. Six variables fill 3 by 2 data cells: column by
// column, V0 and V1 stand under each other, so the first row reads 0, 2, 4.
void TestVarTable::numbering_data() {
  QTest::addColumn<bool>("rowByRow");
  QTest::addColumn<QString>("columnLines");
  QTest::addColumn<QString>("rowLines");
  // Variable number of each data cell, row by row of the data cells.
  QTest::addColumn<QStringList>("order");
  QTest::newRow("column by column, no headers") << false << ""
                                                << "" << QStringList{"0|2|4", "1|3|5"};
  QTest::newRow("row by row, no headers") << true << ""
                                          << "" << QStringList{"0|1|2", "3|4|5"};
  // Same order as without headers: header cells move the data cells in the grid but do not use up
  // variables.
  QTest::newRow("column by column, both headers") << false << "a\r\nb\r\nc"
                                                  << "x\r\ny" << QStringList{"0|2|4", "1|3|5"};
  QTest::newRow("row by row, header row") << true << "a\r\nb\r\nc"
                                          << "" << QStringList{"0|1|2", "3|4|5"};
}

// The cell-to-variable numbering in both orders, with and without header cells.
void TestVarTable::numbering() {
  // Reads the numbering back through CellVar instead of the cell texts, so no values or refresh
  // are needed.
  QFETCH(bool, rowByRow);
  QFETCH(QString, columnLines);
  QFETCH(QString, rowLines);
  QFETCH(QStringList, order);
  TTableRig rig;
  TMyStringGrid *grid =
      rig.Build(3, 2, {{"RowByRow", rowByRow}, {"Caption", columnLines}, {"CaptionValue", rowLines}});
  QVERIFY(grid);
  QStringList got;
  // FixedRows and FixedCols are the numbers of header rows and columns, so the loops start at the
  // first data cell. CellVar takes grid coordinates with the headers counted in.
  for (int r = grid->FixedRows(); r < grid->rowCount(); ++r) {
    QStringList cells;
    for (int c = grid->FixedCols(); c < grid->columnCount(); ++c) {
      TVar *v = grid->CellVar(rig.vars, c, r);
      // A cell without a variable becomes "-", so a wrong numbering fails in the comparison with a
      // readable list instead of a null access.
      cells << (v ? QString::number(rig.ids.indexOf(v->ID)) : QStringLiteral("-"));
    }
    got << cells.join(QLatin1Char('|'));
  }
  QCOMPARE(got, order);
  // Header cells have no variable.
  if (grid->FixedRows())
    QVERIFY(!grid->CellVar(rig.vars, grid->FixedCols(), 0));
}

// The expected texts also fix the grid's shape: their number gives the rows and their bars the
// columns, both with headers. headers() works out from them what to ask Build for.
void TestVarTable::headers_data() {
  QTest::addColumn<QString>("columnLines");
  QTest::addColumn<QString>("rowLines");
  QTest::addColumn<QStringList>("texts");
  // The lines are not empty, but a unit alone is no title, so no header row appears and both rows
  // are data.
  QTest::newRow("no titles: no header row or column") << "\tkg\t\r\n\tkg\t"
                                                      << "" << QStringList{"|", "|"};
  // One title is enough for a header row; the untitled column gets an empty header cell.
  QTest::newRow("column titles: header row") << "A\r\n\tkg\t"
                                             << "" << QStringList{"A|", "|", "|"};
  QTest::newRow("both: Fejlec top left") << "A\r\nB"
                                         << "x\r\ny" << QStringList{"Fej|A|B", "x||", "y||"};
  // With a header column one column line more is read: the title of the third line falls outside.
  QTest::newRow("header column, a line beyond the columns") << "A\r\nB\r\nC\r\nD"
                                                            << "x" << QStringList{"Fej|A|B|C", "x|||"};
  // Three row lines meet two data rows. The title z has no cell to go to and must be dropped
  // without a report.
  QTest::newRow("header row, a line beyond the rows") << "A"
                                                      << "x\r\ny\r\nz" << QStringList{"Fej|A", "x|", "y|"};
}

// Titles make header cells; a line read beyond the grid shows its title nowhere and fails nothing.
void TestVarTable::headers() {
  QFETCH(QString, columnLines);
  QFETCH(QString, rowLines);
  QFETCH(QStringList, texts);
  TTableRig rig;
  // Bars + 1 are the grid's columns, and the header column is taken off when there are row lines:
  // "Fej|A|B|C" has three bars, so 4 - 1 = 3 data columns for four column lines. An empty check is
  // enough here because the non-empty row lines in the data have titles.
  const int cols = int(texts[0].count(QLatin1Char('|'))) + 1 - (rowLines.isEmpty() ? 0 : 1);
  // Column lines need HasTitles instead of an empty check, since lines with only a unit make no
  // header row.
  const int rows = int(texts.size()) - (HasTitles(MemoLines(columnLines)) ? 1 : 0);
  TMyStringGrid *grid =
      rig.Build(cols, rows, {{"Caption", columnLines}, {"CaptionValue", rowLines}, {"Fejlec", "Fej"}});
  QVERIFY(grid);
  QCOMPARE(Texts(*grid), texts);
  // A title written outside the grid during building would show up as a reported error here.
  QCOMPARE(rig.reports, QStringList());
}

// The font is three quarters of FontSize at every zoom; the colours make the gradients.
void TestVarTable::fontAndColours() {
  TTableRig rig;
  // With the zoom at 200 percent a font that followed it would come out twice as large, so the
  // pixel size below tells the two apart.
  rig.screens.SetZoom(200);
  TMyStringGrid *grid = rig.Build(1, 1,
                                  {{"FontName", "Arial"},
                                   {"FontSize", 12},
                                   {"Bold", true},
                                   {"Color1", 0x0000FF},
                                   {"Color2", 0xFF0000},
                                   {"Color3", 0x00FF00},
                                   {"Color4", 0x000000},
                                   {"Hint", "Általános"},
                                   {"RowSettings", 2},
                                   {"RowByRow", true},
                                   {"NoFrame", true},
                                   {"VarsInBlock", true}});
  // The colour numbers have red in the lowest byte: 0x0000FF in Color1 gives a red header
  // gradient, 0xFF0000 in Color2 a blue one for the cells. Color4 belongs to the selected cell.
  QVERIFY(grid);
  QCOMPARE(grid->font().family(), QStringLiteral("Arial"));
  QCOMPARE(grid->font().pixelSize(), 12); // 9 points at 96 dots per inch
  QVERIFY(grid->font().bold());
  QCOMPARE(grid->StringGridFixBitmap.size(), QSize(1, 255));
  // Bottom: the colour itself; top: lightened by 5 of 10 (4 tenths of the way to white).
  QCOMPARE(grid->StringGridFixBitmap.pixelColor(0, 254), QColor(255, 0, 0));
  // Each channel moves 4 tenths of the way to 255: red is there already, and green and blue become
  // 0.4 × 255 = 102.
  QCOMPARE(grid->StringGridFixBitmap.pixelColor(0, 0), QColor(255, 102, 102));
  QCOMPARE(grid->StringGridBitmap.pixelColor(0, 254), QColor(0, 0, 255));
  // Black lightens by the same rule to 102 in each channel.
  QCOMPARE(grid->StringGridSelBitmap.pixelColor(0, 0), QColor(102, 102, 102));
  // Registered under the name of kind 8.
  QCOMPARE(rig.mapControls.Count(), 1);
  QCOMPARE(grid->objectName(), QStringLiteral("Grafikon_%1_%2").arg(rig.map).arg(Tag(grid)));
  QCOMPARE(grid->FixHint, QStringLiteral("Általános"));
  QCOMPARE(grid->RowSettings, 2);
  QVERIFY(grid->RowByRow && grid->NoFrame && grid->VarsInBlock);
  QCOMPARE(grid->VarItemId, rig.ids[0]);
  // Cells cannot be edited in place; values are changed through the chooser or value entry, where
  // the rights are asked first.
  QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// A schema's caption is looked up when the grid is built; a missing schema leaves it empty.
void TestVarTable::captionSchemas() {
  TTableRig rig;
  rig.dm.Connection.Exec(
      QStringLiteral("INSERT INTO CaptionSchema (CaptionName, Caption) VALUES ('Be/Ki', ?)"),
      {QStringLiteral("Ki\r\nBe")});
  // The row just inserted has the highest ID. That also makes schema + 100 in the second column
  // line an ID without a row.
  const int schema =
      rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT max(ID) FROM CaptionSchema")).toInt();
  TMyStringGrid *grid = rig.Build(
      2, 1, {{"Caption", QStringLiteral("\t\t\t\t\t%1\r\n\t\t\t\t\t%2").arg(schema).arg(schema + 100)}});
  QVERIFY(grid);
  QCOMPARE(grid->ColDef(0).Caption, QStringLiteral("Ki\r\nBe"));
  // The definition keeps the ID it was given even though no schema has it; only the caption stays
  // empty.
  QCOMPARE(grid->ColDef(1).CaptionSchemaID, schema + 100);
  QCOMPARE(grid->ColDef(1).Caption, QString());
}

// Only 33 columns keep a definition: the further ones read like empty lines but show their titles,
// and the row definitions stay untouched.
void TestVarTable::moreThanKeptDefinitions() {
  // Forty variables, so that each of the forty data cells in the single row has a value to show.
  TTableRig rig(40);
  QStringList columnLines;
  // Each line sets a unit, format -1, a hint, the relation "<" and width 20, so a definition that
  // is not kept differs in each of these from one that is.
  for (int i = 0; i < 40; ++i)
    columnLines << QStringLiteral("T%1\tc%1\t-1\th%1\t<\t\t20").arg(i);
  TMyStringGrid *grid = rig.Build(40, 1,
                                  {{"Caption", Lines(columnLines)},
                                   {"CaptionValue", "R\trow\t\tsor"},
                                   {"RowSettings", 1},
                                   {"RowByRow", true},
                                   {"Width", 2000},
                                   {"Hint", "fix"}});
  QVERIFY(grid);
  // Forty data columns and the header column made by the row title R. Grid column n therefore
  // shows line n - 1: T39 stands in column 40.
  QCOMPARE(grid->columnCount(), 41);
  QCOMPARE(grid->Cells(40, 0), QStringLiteral("T39"));
  // ColDef counts from 0 without the header column, so 32 is the 33rd and last one kept and 33 the
  // first that reads as empty.
  QCOMPARE(grid->ColDef(32).Dim, QStringLiteral("c32"));
  QCOMPARE(grid->ColDef(33).Dim, QString());
  QCOMPARE(grid->ColDef(39).Type, 0);
  QCOMPARE(grid->RowDef(0).Dim, QStringLiteral("row"));
  QCOMPARE(grid->RowDef(0).Hints, QStringLiteral("sor"));
  for (int i = 0; i < 40; ++i)
    rig.vars.SetValue(rig.ids[i], 61);
  rig.Refresh();
  QCOMPARE(rig.reports, QStringList());
  QCOMPARE(grid->Cells(1, 1), VarTypeStr(61, -1) + QStringLiteral("c0"));
  QCOMPARE(grid->Cells(34, 1), VarTypeStr(61, 0));
  QCOMPARE(grid->Cells(40, 1), VarTypeStr(61, 0));
  // Automatic widths and no hint or relation of their own.
  QCOMPARE(grid->HintAt(40, 1), QStringLiteral("fix"));
  const std::optional<TVarTableEntry> entry = VarTableEntry(*grid, rig.vars, 40, 1);
  QVERIFY(entry);
  QCOMPARE(entry->VarType, 0);
  QCOMPARE(entry->Min.toDouble(), rig.Var(39).Min().Number());
  QVERIFY(grid->columnWidth(1) == 20 && grid->columnWidth(40) != 20);
  // Painting reads the definitions as well; rendering the whole grid takes it through the columns
  // beyond the kept ones, which must not fail.
  QImage image(grid->size(), QImage::Format_RGB32);
  grid->render(&image);
}

// Each row lists points that must have the text colour and points that must stay background.
// Testing a few points near the corners tells the shapes apart without depending on how their
// edges are drawn.
void TestVarTable::symbols_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("text");
  // Cells of a 50 × 50 symbol in a 50 × 50 cell: the shrunk rectangle is 10 .. 40.
  QTest::addColumn<QList<QPoint>>("filled");
  QTest::addColumn<QList<QPoint>>("empty");
  // The four points lie two pixels inside the corners of the shrunk rectangle, clear of its edge.
  const QList<QPoint> corners{{12, 12}, {38, 12}, {12, 38}, {38, 38}};
  QTest::newRow("rectangle for 1") << 16 << "1" << corners << QList<QPoint>{{5, 5}, {45, 25}};
  QTest::newRow("nothing for 0") << 16 << "0" << QList<QPoint>{} << (corners + QList<QPoint>{{25, 25}});
  QTest::newRow("nothing for an empty text") << 16 << "" << QList<QPoint>{} << QList<QPoint>{{25, 25}};
  // Text that is not a number counts as not positive: no shape, and the word itself is not written
  // either.
  QTest::newRow("nothing for a word") << 16 << "be" << QList<QPoint>{} << QList<QPoint>{{25, 25}};
  // The point 11,11 lies in the shrunk rectangle but about 20 pixels from the centre, beyond the
  // radius of 15, so a rectangle drawn by mistake fails. The value 2 shows that any positive
  // number will do, not just 1.
  QTest::newRow("ellipse") << 15 << "2" << QList<QPoint>{{25, 25}, {25, 12}} << QList<QPoint>{{11, 11}};
  // The tip is at the middle of the top edge and the base along the bottom, so the two upper
  // corners stay empty. The other triangles are the same check turned by a quarter each.
  QTest::newRow("triangle up") << 18 << "1" << QList<QPoint>{{25, 12}, {12, 38}, {38, 38}}
                               << QList<QPoint>{{12, 12}, {38, 12}};
  QTest::newRow("triangle right") << 19 << "1" << QList<QPoint>{{38, 25}, {12, 12}, {12, 38}}
                                  << QList<QPoint>{{38, 12}, {38, 38}};
  QTest::newRow("triangle down") << 20 << "1" << QList<QPoint>{{25, 38}, {12, 12}, {38, 12}}
                                 << QList<QPoint>{{12, 38}, {38, 38}};
  QTest::newRow("triangle left") << 21 << "1" << QList<QPoint>{{12, 25}, {38, 12}, {38, 38}}
                                 << QList<QPoint>{{12, 12}, {12, 38}};
  QTest::newRow("22 draws nothing") << 22 << "1" << QList<QPoint>{} << QList<QPoint>{{25, 25}};
}

// Symbol formats draw a shape in the text colour for a positive number, and never the text.
void TestVarTable::symbols() {
  QFETCH(int, format);
  QFETCH(QString, text);
  QFETCH(QList<QPoint>, filled);
  QFETCH(QList<QPoint>, empty);
  TTableRig rig;
  // The symbol cell is the last one of the second row, whatever its position.
  TMyStringGrid *grid = rig.Build(2, 2,
                                  {{"CaptionValue", QStringLiteral("\r\n\t\t%1").arg(format)},
                                   {"RowSettings", 2},
                                   {"Color3", 0x0000FF},
                                   {"Color2", 0xFFFFFF},
                                   {"NoFrame", true}});
  QVERIFY(grid);
  // Puts the text straight into the cell with no refresh in between, so the drawing is tested on
  // this exact text.
  grid->SetCells(1, 1, text);
  QImage image(50, 50, QImage::Format_RGB32);
  // White matches Color2, the cell background, so an empty point is white whether or not the cell
  // painted it.
  image.fill(Qt::white);
  QPainter p(&image);
  // Calling the drawing directly with a rectangle of its own makes the points independent of the
  // grid's real column widths and row heights.
  grid->DrawCell(p, QRect(0, 0, 50, 50), 1, 1, false);
  // The painter has to be finished with the image before its pixels are read.
  p.end();
  for (const QPoint &at : filled)
    QVERIFY2(image.pixelColor(at) == QColor(255, 0, 0),
             qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
  for (const QPoint &at : empty)
    QVERIFY2(image.pixelColor(at) == QColor(255, 255, 255),
             qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
}

// Setting 0 takes the variable's own format, 1 the column line and 2 the row line. SCHEMA stands
// for the ID of the caption schema, known only once cellTexts() has inserted it.
void TestVarTable::cellTexts_data() {
  QTest::addColumn<int>("settings");
  QTest::addColumn<QString>("columnLines");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("own format with prefix and suffix") << 0 << "" << 3.5 << "ár 3.5 Ft";
  // The line's unit takes the place of the variable's prefix and suffix, and format -3 gives two
  // decimals.
  QTest::newRow("column format and unit") << 1 << "\tkg\t-3\t" << 3.5 << "3.50kg";
  // The value is a line index counted from 0: 1 picks Be from Ki, Be, Hiba.
  QTest::newRow("caption line") << 1 << "\t\t\t\t\tSCHEMA" << 1.0 << "Be";
  // Three lines have the indexes 0 to 2, so 3 has none and the text shows the number marked with
  // ^; a negative value is marked with _.
  QTest::newRow("caption past the lines") << 1 << "\t\t\t\t\tSCHEMA" << 3.0 << "^(3)";
  QTest::newRow("negative caption") << 1 << "\t\t\t\t\tSCHEMA" << -1.0 << "_(-1)";
  // The row line set in cellTexts() has format -2 and unit t, hence one decimal and "3.5t" in
  // spite of the column's kg.
  QTest::newRow("row settings use the row line, not the column") << 2 << "\tkg\t-3\t" << 3.5 << "3.5t";
  QTest::newRow("unknown setting keeps the text") << 5 << "\tkg\t-3\t" << 3.5 << "régi";
}

// The cell texts of a refresh, by RowSettings.
void TestVarTable::cellTexts() {
  QFETCH(int, settings);
  QFETCH(QString, columnLines);
  QFETCH(double, value);
  // A single variable and a single cell. No line has a title, so there are no headers and the data
  // cell is 0, 0.
  TTableRig rig(1);
  rig.dm.Connection.Exec(QStringLiteral("INSERT INTO CaptionSchema (CaptionName, Caption) VALUES ('h', ?)"),
                         {QStringLiteral("Ki\r\nBe\r\nHiba")});
  const QString schema =
      rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT max(ID) FROM CaptionSchema")).toString();
  TMyStringGrid *grid =
      rig.Build(1, 1,
                {{"Caption", QString(columnLines).replace(QStringLiteral("SCHEMA"), schema)},
                 {"CaptionValue", "\tt\t-2\t"},
                 {"RowSettings", settings}});
  QVERIFY(grid);
  rig.Var(0).Prefix = QStringLiteral("ár ");
  rig.Var(0).Suffix = QStringLiteral(" Ft");
  rig.vars.SetValue(rig.ids[0], value);
  // An old text in the cell shows whether the refresh wrote anything: with the unknown setting it
  // has to be still there.
  grid->SetCells(0, 0, QStringLiteral("régi"));
  rig.Refresh();
  QCOMPARE(rig.reports, QStringList());
  QTEST(grid->Cells(0, 0), "text");
}

// Cells beyond the variables keep their texts; the run follows the grid's order.
void TestVarTable::fewerVariablesThanCells() {
  TTableRig rig(3);
  // The values 10, 11 and 12 name their variables. Column by column they give 10 and 11 in the
  // first column and 12 at the top of the second.
  for (int i = 0; i < 3; ++i)
    rig.vars.SetValue(rig.ids[i], 10 + i);
  // The project has variables of its own: the table keeps to the block of its three.
  TMyStringGrid *grid = rig.Build(2, 2, {{"Caption", "A\r\nB"}, {"VarsInBlock", true}});
  QVERIFY(grid);
  // Column 1, row 2 is the fourth data cell, as row 0 holds the titles. With three variables it
  // has none, so its x must survive the refresh.
  grid->SetCells(1, 2, QStringLiteral("x"));
  rig.Refresh();
  QCOMPARE(Texts(*grid), (QStringList{"A|B", "10|12", "11|x"}));
  // A table whose first variable is gone shows nothing new.
  TMyStringGrid *gone = rig.Build(1, 1, {{"Alignment", 9999}});
  QVERIFY(gone);
  gone->SetCells(0, 0, QStringLiteral("y"));
  rig.Refresh();
  QCOMPARE(gone->Cells(0, 0), QStringLiteral("y"));
}

// The limits of "<" and ">" come from the variables numbered just before and after. For V1 under
// "<" these are V0 and V2, so the entry may lie between 100 and 102. At an end of the column the
// missing neighbour leaves the variable's own limit.
void TestVarTable::entryLimits_data() {
  QTest::addColumn<int>("settings");
  QTest::addColumn<QString>("relation");
  QTest::addColumn<QPoint>("cell");
  // "own", or the number of the variable whose value is the limit.
  QTest::addColumn<QString>("min");
  QTest::addColumn<QString>("max");
  QTest::addColumn<int>("format");
  // Column by column, 2 × 3 data cells: variable 0 1 2 in the first column, 3 4 5 in the second.
  QTest::newRow("own limits and format") << 0 << "<" << QPoint(0, 1) << "own"
                                         << "own" << 7;
  QTest::newRow("< first row: upper limit only") << 1 << "<" << QPoint(0, 0) << "own"
                                                 << "1" << 16;
  QTest::newRow("< middle row") << 1 << "<" << QPoint(0, 1) << "0"
                                << "2" << 16;
  QTest::newRow("< last row: lower limit only") << 1 << "<" << QPoint(0, 2) << "1"
                                                << "own" << 16;
  // With ">" the values fall along the column, so the next variable is the lower limit: V3 may not
  // go below V4, which is 104.
  QTest::newRow("> first row") << 1 << ">" << QPoint(1, 0) << "4"
                               << "own" << 16;
  QTest::newRow("> last row") << 1 << ">" << QPoint(1, 2) << "own"
                              << "4" << 16;
  QTest::newRow("no relation") << 1 << "" << QPoint(0, 1) << "own"
                               << "own" << 16;
  // With the row lines the cell's column decides which side has a limit, while the neighbour is
  // still the next number: V1 in the first column gets V2 as its maximum and keeps its own
  // minimum.
  QTest::newRow("rows: < first column") << 2 << "<" << QPoint(0, 1) << "own"
                                        << "2" << 3;
  QTest::newRow("rows: < last column") << 2 << "<" << QPoint(1, 1) << "3"
                                       << "own" << 3;
}

// Value entry's format and limits by RowSettings and the "<" and ">" relations.
void TestVarTable::entryLimits() {
  QFETCH(int, settings);
  QFETCH(QString, relation);
  QFETCH(QPoint, cell);
  TTableRig rig;
  // Variable i holds 100 + i, so a limit taken from a neighbour tells which one it came from.
  for (int i = 0; i < 6; ++i)
    rig.vars.SetValue(rig.ids[i], 100 + i);
  // Three data rows per column: cell 1, 2 is variable 1 × 3 + 2 = 5.
  TVar &v = rig.Var(cell.x() * 3 + cell.y());
  // The own format 7, the column's 16 and the row's 3 all differ, so the format of the entry shows
  // which definition was used.
  v.SetVarType(7);
  const QString column = QStringLiteral("\t\t16\t\t%1\t").arg(relation);
  const QString row = QStringLiteral("\t\t3\t\t%1\t").arg(relation);
  TMyStringGrid *grid = rig.Build(2, 3,
                                  {{"Caption", Lines({column, column})},
                                   {"CaptionValue", Lines({row, row, row})},
                                   {"RowSettings", settings}});
  QVERIFY(grid);
  const std::optional<TVarTableEntry> entry = VarTableEntry(*grid, rig.vars, cell.x(), cell.y());
  QVERIFY(entry);
  QCOMPARE(entry->Var, &v);
  QTEST(entry->VarType, "format");
  // Turns the data into a number: "own" gives the variable's own limit, and "2" gives 100 + 2 =
  // 102, the value set for V2 above.
  auto expected = [&](const QString &which, double own) {
    return which == QLatin1String("own") ? own : 100 + which.toInt();
  };
  QFETCH(QString, min);
  QFETCH(QString, max);
  QCOMPARE(entry->Min.toDouble(), expected(min, v.Min().Number()));
  QCOMPARE(entry->Max.toDouble(), expected(max, v.Max().Number()));
}

// A read-only variable opens its trend popup on a click; a double click does nothing.
void TestVarTable::readOnlyCell() {
  TTableRig rig;
  TMyStringGrid *grid = rig.Build(2, 1, {{"Caption", "\t\t\t\t\t5\r\n"}, {"RowSettings", 1}, {"Rights", 50}});
  QVERIFY(grid);
  // V1 stands in the second column of the only row. It is set after building, so the click has to
  // look at the variable's present state.
  rig.Var(1).ReadOnly = true;
  // The mouse events need a shown grid, as their position comes from the laid-out cell rectangle.
  rig.Box(rig.map)->window()->show();
  const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  // The popup may come after the click has returned, so the check is repeated until it holds or
  // times out.
  QTRY_COMPARE(rig.screens.handled, QStringList{QStringLiteral("PopupMap 1 %1").arg(rig.ids[1])});
  QVERIFY(!VarTableEntry(*grid, rig.vars, 1, 0));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  // Gives anything the double click has posted a chance to run; without this the checks that
  // nothing happened could pass too early.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // No rights asked, no chooser: the read-only value is only shown.
  QCOMPARE(rig.clicks, QStringList());
  QVERIFY(!ShownChooser());
  // A cell beyond the variables does nothing either.
  TMyStringGrid *beyond = rig.Build(1, 1, {{"Alignment", 9999}});
  beyond->setCurrentCell(0, 0);
  // Clears the popup of the first part, so that the empty list below speaks for the cell without a
  // variable alone.
  rig.screens.handled.clear();
  rig.screens.StringGridClick(beyond);
  rig.screens.StringGridDblClick(beyond);
  QCOMPARE(rig.screens.handled, QStringList());
  QCOMPARE(rig.clicks, QStringList());
}

// A column with a caption schema opens the chooser of its lines at the cursor; a choice writes.
void TestVarTable::chooser() {
  // Follows the chooser from opening to the write: its content and preselected line, then its
  // position at the mouse, then a choice. The handlers are called directly, so the current cell
  // has to be set first.
  TTableRig rig;
  rig.dm.Connection.Exec(QStringLiteral("INSERT INTO CaptionSchema (CaptionName, Caption) VALUES ('h', ?)"),
                         {QStringLiteral("Ki\r\nBe\r\nHiba")});
  const QString schema =
      rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT max(ID) FROM CaptionSchema")).toString();
  TMyStringGrid *grid =
      rig.Build(1, 2, {{"Caption", QStringLiteral("\t\t\t\t\t") + schema}, {"RowSettings", 1}});
  QVERIFY(grid);
  // Value 2 belongs to the third line, which the chooser must have selected when it opens.
  rig.vars.SetValue(rig.ids[1], 2);
  grid->setCurrentCell(1, 0);
  rig.screens.StringGridClick(grid);
  TLegorduloForm *form = ShownChooser();
  QVERIFY(form);
  QCOMPARE(form->VarItem, &rig.Var(1));
  QCOMPARE(form->Tag, rig.ids[1]);
  QCOMPARE(form->MenuGrid->rowCount(), 3);
  QCOMPARE(form->MenuGrid->item(1, 1)->text(), QStringLiteral("Be"));
  QVERIFY(form->MenuGrid->isColumnHidden(0));
  // Three lines of 37 pixels and 2 more: 113. A schema with another number of lines changes this
  // height.
  QCOMPARE(form->height(), 3 * 37 + 2);
  QCOMPARE(form->MenuGrid->currentRow(), 2);
  // At the mouse, moved back onto the screen near its corner.
  form->close();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Five pixels from the corner the 113 pixel high form would reach past the screen, so it has to
  // end exactly at the corner.
  QCursor::setPos(screen.bottomRight() - QPoint(5, 5));
  rig.screens.StringGridClick(grid);
  form = ShownChooser();
  QVERIFY(form);
  QCOMPARE(form->geometry().bottomRight(), screen.bottomRight());
  // The cursor is moved and the old form closed before the next click, so that ShownChooser can
  // find only the form opened at the new position.
  QCursor::setPos(screen.topLeft() + QPoint(10, 20));
  form->close();
  rig.screens.StringGridClick(grid);
  form = ShownChooser();
  QVERIFY(form);
  QCOMPARE(form->pos(), screen.topLeft() + QPoint(10, 20));
  form->MenuViewCellClick(1);
  QCOMPARE(rig.clicks.filter(QStringLiteral("WritePLC")).size(), 1);
  QVERIFY(rig.clicks.constLast().endsWith(QStringLiteral(" 1")));
  // The rights were asked before anything else. The table row sets no Rights, so 0 was asked for.
  QCOMPARE(rig.clicks.first(), QStringLiteral("UserOkForComp 0"));
}

// The rights of the table's row are asked before the chooser and before value entry; refused,
// neither opens.
void TestVarTable::rightsBeforeWrites() {
  TTableRig rig;
  // Refuses each request. The requests are still logged, which is how the check below sees that
  // both kinds of click asked.
  rig.userOk = [](QWidget *, int) { return false; };
  TMyStringGrid *grid = rig.Build(1, 1, {{"Caption", "\t\t\t\t\t1"}, {"RowSettings", 1}, {"Rights", 50}});
  QVERIFY(grid);
  grid->setCurrentCell(0, 0);
  rig.screens.StringGridClick(grid);
  rig.screens.StringGridDblClick(grid);
  // Two equal entries, one per click, and nothing after them: a write or a further request would
  // make the list longer.
  QCOMPARE(rig.clicks, QStringList(2, QStringLiteral("UserOkForComp 50")));
  QVERIFY(!ShownChooser());
  QCOMPARE(rig.reports, QStringList());
}

// A click that fails tells the error line and leaves the table usable.
void TestVarTable::clickFailureReported() {
  TTableRig rig;
  TMyStringGrid *grid = rig.Build(1, 1, {{"Caption", "\t\t\t\t\t1"}, {"RowSettings", 1}});
  QVERIFY(grid);
  grid->setCurrentCell(0, 0);
  // With the table renamed, the click handler's query fails, which gives a real database error in
  // the middle of a click.
  rig.dm.Connection.Exec(QStringLiteral("ALTER TABLE Controls RENAME TO ControlsGone"));
  rig.screens.StringGridClick(grid);
  QCOMPARE(rig.reports.size(), 1);
  QVERIFY2(rig.reports[0].startsWith(QStringLiteral("Hiba StringGrid.OnClikc ")), qPrintable(rig.reports[0]));
  QVERIFY(!ShownChooser());
  // The same grid is used again after the table is back, which shows that the failed click left
  // nothing behind that blocks the next one.
  rig.dm.Connection.Exec(QStringLiteral("ALTER TABLE ControlsGone RENAME TO Controls"));
  rig.screens.StringGridClick(grid);
  QVERIFY(ShownChooser());
}

// Nobody logged in: a click on a table with rights 50 opens the login; cancelled, nothing is
// written and no chooser opens.
void TestVarTable::loginCancelled() {
  TTableRig rig;
  // Replaces the rig's ready answer with the program's own rights check, so the login window
  // really opens.
  rig.userOk = [&rig](QWidget *object, int rights) { return UserOkForComp(rig.runtime, object, rights); };
  rig.dm.Connection.Exec(
      QStringLiteral("INSERT INTO CaptionSchema (CaptionName, Caption) VALUES ('h', 'a\nb')"));
  const QString schema =
      rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT max(ID) FROM CaptionSchema")).toString();
  TMyStringGrid *grid = rig.Build(
      1, 1, {{"Caption", QStringLiteral("\t\t\t\t\t") + schema}, {"RowSettings", 1}, {"Rights", 50}});
  QVERIFY(grid);
  grid->setCurrentCell(0, 0);
  bool asked = false;
  // Has to be set up before the click: the modal login does not return to this function until it
  // is closed, so the rejection must already be waiting.
  fixture::WhenModal<TUserForm>([&asked](TUserForm &form) {
    asked = true;
    form.reject();
  });
  rig.screens.StringGridClick(grid);
  // Without this the test would also pass if no login had been asked for at all.
  QVERIFY(asked);
  QVERIFY(!ShownChooser());
  QCOMPARE(rig.clicks.filter(QStringLiteral("WritePLC")), QStringList());
  // The rig emptied the log when it was built, so this one row comes from the click and its
  // cancelled login.
  QCOMPARE(rig.UserEvents(), QStringList{"Kilépés"});
}

// Cells are given with the headers counted in: 1, 1 is the first data cell. Setting 0 takes the
// hint from the column line like setting 1, although its texts and formats come from the variable.
void TestVarTable::hints_data() {
  QTest::addColumn<int>("settings");
  QTest::addColumn<QPoint>("cell");
  QTest::addColumn<QString>("hint");
  QTest::newRow("settings 0: the column's") << 0 << QPoint(1, 1) << "oszlop1";
  QTest::newRow("settings 1: the column's") << 1 << QPoint(1, 2) << "oszlop1";
  QTest::newRow("settings 2: the row's") << 2 << QPoint(1, 1) << "sor1";
  QTest::newRow("empty hint: the general one") << 0 << QPoint(2, 1) << "általános";
  // The second row line has only the title y, so the general hint steps in even though the cell's
  // column has a hint.
  QTest::newRow("row without a hint: the general one") << 2 << QPoint(1, 2) << "általános";
}

void TestVarTable::hints() {
  QFETCH(int, settings);
  QFETCH(QPoint, cell);
  TTableRig rig;
  TMyStringGrid *grid = rig.Build(2, 2,
                                  {{"Caption", "A\t\t\toszlop1\r\nB\t\t\t"},
                                   {"CaptionValue", "x\t\t\tsor1\r\ny"},
                                   {"Hint", "általános"},
                                   {"RowSettings", settings}});
  QVERIFY(grid);
  QTEST(grid->HintAt(cell.x(), cell.y()), "hint");
}

// Entering another column shows its hint at once at the mouse.
void TestVarTable::hintShownAtOnce() {
  TTableRig rig;
  TMyStringGrid *grid = rig.Build(2, 2, {{"Caption", "A\t\t\tegy\r\nB\t\t\tkettő"}});
  QVERIFY(grid);
  rig.Box(rig.map)->window()->show();
  // A window not yet on the screen may not show a tooltip, so the moves wait for it.
  QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
  // Sends the move straight to the viewport, where item views get their mouse events. It is
  // handled before sendEvent returns, so the hint can be checked at once. Row 1 is the first data
  // row, below the titles.
  auto moveTo = [grid](int col) {
    const QPoint at = grid->visualRect(grid->model()->index(1, col)).center();
    QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
  };
  // Enters the first column, so that the next move is a change of column; going back later shows
  // that a column's hint appears again on re-entry.
  moveTo(0);
  moveTo(1);
  QCOMPARE(QToolTip::text(), QStringLiteral("kettő"));
  QCOMPARE(grid->toolTip(), QStringLiteral("kettő"));
  moveTo(0);
  QCOMPARE(QToolTip::text(), QStringLiteral("egy"));
  // The tooltip belongs to the application, not to the rig, and would otherwise stay for the next
  // test.
  QToolTip::hideText();
}

// Bringing a cell out of view into view does not scroll the table.
void TestVarTable::neverScrolls() {
  TTableRig rig;
  // Four rows of 80 pixels make 320 in a grid of height 100, and rows are not shrunk to fit, so
  // the last one, from 240 on, is out of view.
  TMyStringGrid *grid =
      rig.Build(1, 4,
                {{"CaptionValue", "\t\t\t\t\t\t80\r\n\t\t\t\t\t\t80\r\n\t\t\t\t\t\t80\r\n\t\t\t\t\t\t80"},
                 {"Height", 100}});
  QVERIFY(grid);
  grid->scrollTo(grid->model()->index(3, 0));
  QCOMPARE(grid->verticalScrollBar()->value(), 0);
  // Moving the scroll bar itself must have no effect either; hiding the bars alone would not stop
  // such a call.
  grid->verticalScrollBar()->setValue(2);
  QCOMPARE(grid->verticalScrollBar()->value(), 0);
}

// Provides main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestVarTable)
#include "tst_vartable.moc"
