// The variable import from a workbook sheet, without its window: the mapping record of sheet
// columns and overrides, the headers it recognises by itself, and the appending of one variable
// per sheet row through ValuesSetsT (and so through the variable table's rules).
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvindo {

class TDm;

// ExcelFT: for each variable column the sheet column it is loaded from, and the overrides that win
// over the column when set (a null QVariant: not set).
struct TExcelMapping {
  // The variable columns of the record, in the window's order.
  static const QStringList &ColumnFields();
  // Field of ColumnFields() -> sheet column name.
  QMap<QString, QString> Columns;
  QVariant OPlcID, OBlock, OTypeI, OFCode, OSaveFlag, OWriteToPlc;
  QString WorkBook;
};

// The sheet columns of 'columnNames' whose name is one the export writes are mapped to their
// field ("Változónév" to VarName, "Hosszú név" to LongName, the others by their own name).
void MapRecognisedHeaders(const QStringList &columnNames, TExcelMapping &mapping);

// What a cell that names no PLC, type, address space or save mode gets instead: the current PLC,
// and the entries the window's lists stand on (null: the column stays empty).
struct TExcelFallbacks {
  QVariant PlcID, TypeI, FCode, SaveFlag;
};
// The PLC the PLC list stands on, as the PLC fallback.
QVariant CurrentPlcId(TDm &dm);

// Appends one variable per row of 'rows' (the sheet below its header row 'header'); a column
// whose cell is missing or cannot be converted stays empty, a name taken in its block moves to the
// next free one, and a row the variable rules refuse is dropped. The number of variables added.
int ImportExcelRows(TDm &dm, const QStringList &header, const QList<QStringList> &rows,
                    const TExcelMapping &mapping, const TExcelFallbacks &fallbacks);

} // namespace tarvindo
