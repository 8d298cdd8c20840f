#include "GridPrint.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace tarvindo {

namespace {

// One line of a cell: its text with line breaks as blanks, or a check mark for a yes/no cell.
QString CellText(const QModelIndex &index) {
  const QVariant check = index.data(Qt::CheckStateRole);
  if (check.isValid())
    return check.toInt() == Qt::Checked ? QStringLiteral("✓") : QString();
  QString text = index.data(Qt::DisplayRole).toString();
  text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

} // namespace

void PrintGrid(QPrinter &printer, const QTableView &grid) {
  const QAbstractItemModel *model = grid.model();
  if (!model)
    return;
  QPainter painter;
  if (!painter.begin(&printer))
    return;
  QFont font = grid.font();
  font.setPointSizeF(8);
  painter.setFont(font);
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect area(0, 0, page.width(), page.height());
  QList<int> columns;
  qreal shownWidth = 0;
  for (int c = 0; c < model->columnCount(); ++c)
    if (!grid.isColumnHidden(c)) {
      columns << c;
      shownWidth += std::max(grid.columnWidth(c), 1);
    }
  // Screen pixels to printer pixels at the screen's density, narrowed to the page's width.
  const qreal scale = std::min(printer.resolution() / qreal(grid.logicalDpiX()), area.width() / shownWidth);
  QList<QRectF> cells;
  qreal x = 0;
  for (int c : columns) {
    const qreal w = std::max(grid.columnWidth(c), 1) * scale;
    cells << QRectF(x, 0, w, 0);
    x += w;
  }
  const qreal rowHeight = painter.fontMetrics().height() * 1.4;
  const qreal pad = rowHeight * 0.15;
  qreal y = 0;
  const auto drawRow = [&](const std::function<QString(int)> &text, const QVariant &background,
                           const QVariant &foreground, bool bold) {
    QFont f = font;
    f.setBold(bold);
    painter.setFont(f);
    for (int i = 0; i < columns.size(); ++i) {
      const QRectF cell(cells[i].x(), y, cells[i].width(), rowHeight);
      if (background.canConvert<QColor>() && background.value<QColor>().isValid())
        painter.fillRect(cell, background.value<QColor>());
      painter.setPen(Qt::gray);
      painter.drawRect(cell);
      painter.setPen(foreground.canConvert<QColor>() && foreground.value<QColor>().isValid()
                         ? foreground.value<QColor>()
                         : QColor(Qt::black));
      const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
      painter.drawText(
          inner, Qt::AlignVCenter | Qt::AlignLeft,
          painter.fontMetrics().elidedText(text(columns[i]), Qt::ElideRight, int(inner.width())));
    }
    y += rowHeight;
  };
  const auto header = [&] {
    drawRow([&](int c) { return model->headerData(c, Qt::Horizontal).toString(); }, QColor(Qt::lightGray),
            QVariant(), true);
  };
  header();
  const int rows = model->rowCount();
  for (int r = 0; r < rows; ++r) {
    if (y + rowHeight > area.height()) {
      printer.newPage();
      y = 0;
      header();
    }
    const QModelIndex first = model->index(r, columns.value(0, 0));
    drawRow([&](int c) { return CellText(model->index(r, c)); }, first.data(Qt::BackgroundRole),
            first.data(Qt::ForegroundRole), false);
  }
  painter.end();
}

} // namespace tarvindo
