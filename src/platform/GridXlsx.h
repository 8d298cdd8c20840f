// Writes the rows of a grid into an Excel workbook (.xlsx): one sheet, a row of column captions,
// then one row per row of the grid in its order. Cells of a dataset's grid keep their type (dates
// and times, numbers, yes/no); columns that show a looked-up name, and grids of other models,
// write the text shown.
#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace tarvindo {

// Writes the columns 'columns' of every row of 'grid' (a TDataSetModel, or a proxy over one, such
// as a grid's filter) to 'fileName', replacing the file. Empty on success, otherwise the message
// for the user: more rows than a sheet holds (nothing written), a file that cannot be made or
// saved, or a cell Excel cannot hold (a text over 32,767 bytes; the other cells are written).
QString WriteGridXlsx(const QString &fileName, const QAbstractItemModel &grid, const QList<int> &columns);

} // namespace tarvindo
