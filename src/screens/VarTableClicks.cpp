// The operator's clicks on a variable table: the trend popup of a read-only cell, the chooser of a
// cell whose values have captions, and value entry; the last two after the rights check of the
// table's row.
#include "Screens.h"

#include "ChildIndex.h"
#include "Chooser.h"
#include "ControlRows.h"
#include "DmData.h"
#include "ExceptionText.h"
#include "VarTable.h"
#include "Vars.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>

namespace tarvindo {

namespace {

// The rights the table's row asks; nothing when the row is gone.
std::optional<int> TableRights(TScreensContext &context, QWidget *grid) {
  TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
  if (!connection)
    return std::nullopt;
  TControlRows rows(connection);
  rows.Load(QStringLiteral("select * from controls where id=?"), {Tag(grid)});
  if (rows.IsEmpty())
    return std::nullopt;
  return rows.FieldByName("Rights").AsInteger();
}

// The chooser of 'v' with one row per line of 'caption' (the value its index), without pictures,
// at the mouse cursor and kept on the screen, the row of the variable's value selected.
void OpenTableChooser(TScreens &screens, TVar *v, const QString &caption) {
  auto *form = new TLegorduloForm(screens);
  form->VarItem = v;
  form->Tag = v->ID;
  const QStringList lines = MemoLines(caption);
  const int n = int(lines.size());
  form->MenuGrid->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    form->MenuGrid->setItem(i, 0, new QTableWidgetItem);
    form->MenuGrid->setItem(i, 1, new QTableWidgetItem(lines[i]));
    auto *value = new QTableWidgetItem;
    value->setData(Qt::DisplayRole, i);
    form->MenuGrid->setItem(i, 2, value);
  }
  const int pictureWidth = form->MenuGrid->columnWidth(0);
  form->MenuGrid->setColumnHidden(0, true);
  const int width = 20 + pictureWidth + 160 + 2 - pictureWidth;
  const int height = n * 37 + 2;
  form->resize(width, height);
  QPoint at = QCursor::pos();
  QScreen *screen = QGuiApplication::screenAt(at);
  const QRect area = (screen ? screen : QGuiApplication::primaryScreen())->geometry();
  if (at.x() + width > area.right() + 1)
    at.setX(area.right() + 1 - width);
  if (at.y() + height > area.bottom() + 1)
    at.setY(area.bottom() + 1 - height);
  form->move(at);
  qint64 current = -1;
  try {
    current = v->AsInteger();
  } catch (const TVarConvertError &) {
    // A value that is no number names no row.
  }
  if (current >= 0 && current < n)
    form->MenuGrid->selectRow(int(current));
  form->show();
  form->activateWindow();
}

} // namespace

void TScreens::StringGridClick(QWidget *sender) {
  auto *grid = qobject_cast<TMyStringGrid *>(sender);
  if (!grid)
    return;
  try {
    const int col = grid->currentColumn();
    const int row = grid->currentRow();
    TVar *v = grid->CellVar(context.Runtime.Vars, col, row);
    if (!v)
      return;
    const TVarTableDef *def = grid->RowSettings == 1   ? &grid->ColDef(col - grid->FixedCols())
                              : grid->RowSettings == 2 ? &grid->RowDef(row - grid->FixedRows())
                                                       : nullptr;
    if (v->ReadOnly) {
      PopupMap(true, v->ID);
      return;
    }
    if (!def || def->CaptionSchemaID <= 0)
      return;
    // The chooser writes: the table's rights come first, as for every other operator write.
    const std::optional<int> rights = TableRights(context, grid);
    if (rights && host.UserOkForComp(grid, *rights))
      OpenTableChooser(*this, v, def->Caption);
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba StringGrid.OnClikc ") + CurrentExceptionText());
  }
}

void TScreens::StringGridDblClick(QWidget *sender) {
  auto *grid = qobject_cast<TMyStringGrid *>(sender);
  if (!grid)
    return;
  GuardClick([&] {
    const std::optional<TVarTableEntry> entry =
        VarTableEntry(*grid, context.Runtime.Vars, grid->currentColumn(), grid->currentRow());
    if (!entry)
      return;
    const std::optional<int> rights = TableRights(context, grid);
    if (rights && host.UserOkForComp(grid, *rights))
      ModVarItem2(entry->Var, entry->VarType, grid->mapToGlobal(QPoint(0, 0)), grid, entry->Min, entry->Max);
  });
}

} // namespace tarvindo
