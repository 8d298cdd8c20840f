#include "GridXlsx.h"

#include "DataSetModel.h"

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

namespace tarvindo {

namespace {

// The dataset's grid model under 'grid' and the index there of 'index'; nullptr for another model.
const TDataSetModel *DataSetModelOf(const QAbstractItemModel *grid, QModelIndex &index) {
  while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(grid)) {
    index = proxy->mapToSource(index);
    grid = proxy->sourceModel();
  }
  return qobject_cast<const TDataSetModel *>(grid);
}

lxw_datetime ExcelTime(const QDateTime &t) {
  return lxw_datetime{t.date().year(), t.date().month(),  t.date().day(),
                      t.time().hour(), t.time().minute(), t.time().second() + t.time().msec() / 1000.0};
}

} // namespace

QString WriteGridXlsx(const QString &fileName, const QAbstractItemModel &grid, const QList<int> &columns) {
  const int rows = grid.rowCount();
  // A sheet holds 1,048,576 rows, the captions' row included.
  if (qint64(rows) >= qint64(LXW_ROW_MAX))
    return QStringLiteral("Egy Excel munkalapra legfeljebb %1 sor fér, a táblázatnak %2 sora van. Szűkítse a "
                          "sorokat, és próbálja újra.")
        .arg(LXW_ROW_MAX - 1)
        .arg(rows);
  const QByteArray path = QFile::encodeName(fileName);
  // Rows go out as they are written: the recorded tables grow without limit, and a workbook held
  // whole in memory takes a gigabyte for a million rows.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook *book = workbook_new_opt(path.constData(), &options);
  if (!book)
    return QStringLiteral("Az Excel fájlt nem lehet létrehozni: ") + fileName;
  lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
  lxw_format *dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "yyyy.mm.dd hh:mm:ss");
  // The first cell that could not be written: the file is then reported as incomplete.
  lxw_error cellError = LXW_NO_ERROR;
  const auto check = [&cellError](lxw_error e) {
    if (cellError == LXW_NO_ERROR)
      cellError = e;
  };
  for (int i = 0; i < columns.size(); ++i)
    check(worksheet_write_string(sheet, 0, lxw_col_t(i),
                                 grid.headerData(columns[i], Qt::Horizontal).toString().toUtf8().constData(),
                                 nullptr));
  for (int r = 0; r < rows; ++r) {
    const lxw_row_t row = lxw_row_t(r + 1);
    for (int i = 0; i < columns.size(); ++i) {
      const lxw_col_t col = lxw_col_t(i);
      QModelIndex index = grid.index(r, columns[i]);
      const TDataSetModel *source = DataSetModelOf(&grid, index);
      // The stored value, typed, unless the column shows a name in its place.
      const bool typed = source && !source->HasDisplayLookup(index.column());
      const QVariant v = typed ? index.data(Qt::EditRole) : grid.index(r, columns[i]).data(Qt::DisplayRole);
      if (v.isNull())
        continue;
      switch (v.metaType().id()) {
      case QMetaType::QDateTime: {
        lxw_datetime t = ExcelTime(v.toDateTime());
        check(worksheet_write_datetime(sheet, row, col, &t, dateFormat));
        break;
      }
      case QMetaType::Bool:
        check(worksheet_write_boolean(sheet, row, col, v.toBool(), nullptr));
        break;
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Double:
      case QMetaType::Float:
        check(worksheet_write_number(sheet, row, col, v.toDouble(), nullptr));
        break;
      default:
        check(worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr));
        break;
      }
    }
  }
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR)
    return QStringLiteral("Az Excel fájlt nem lehet menteni: ") + fileName + QStringLiteral("\r") +
           QString::fromUtf8(lxw_strerror(error));
  if (cellError != LXW_NO_ERROR)
    return QStringLiteral("Az Excel fájl nem teljes, nem minden cella írható ki: ") + fileName +
           QStringLiteral("\r") + QString::fromUtf8(lxw_strerror(cellError));
  return QString();
}

} // namespace tarvindo
