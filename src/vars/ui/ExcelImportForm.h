// The window "Változók importálása": the sheet of a workbook on the right, on the left for every
// variable column the sheet column it is loaded from and the value of the project that overrides
// it, and the sheet to import.
#pragma once

#include "ExcelImport.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QTableView;

namespace tarvindo {

class TDm;
class TSheetModel;

class TExcelImportForm : public QDialog {
  Q_OBJECT

 public:
  TExcelImportForm(TDm &dm, QWidget *parent = nullptr);
  ~TExcelImportForm() override;

  // Opens the workbook 'fileName' and fills the sheet list, the first sheet chosen. A workbook that
  // cannot be opened is said (and logged) and leaves the window empty but usable.
  void SetExcelFile(const QString &fileName);
  QString ExcelFile() const { return excelFile; }

  // The chosen sheet: its first row and the rows under it.
  QStringList Header() const { return header; }
  QList<QStringList> Rows() const { return rows; }
  // ExcelFT as the window's choices make it.
  TExcelMapping Mapping() const;
  // The PLC, type, space and save mode a cell that names none gets.
  TExcelFallbacks Fallbacks() const;

  // How a message reaches the user and the error log (a message box and the log unless replaced).
  std::function<void(const QString &text)> ShowMessage;
  std::function<void(const QString &text)> LogError;
  std::function<void(const QString &keyword)> Help;

  QComboBox *ImportStatus, *WorkBook;
  // Per variable column of TExcelMapping::ColumnFields(): the sheet column.
  QList<QComboBox *> ColumnCombos;
  QComboBox *OPlcID, *OBlock, *OTypeI, *OFCode, *OSaveFlag, *OWriteToPlc;
  QTableView *SheetView;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void OpenSheet(const QString &name);
  void Fail(const QString &text);

  TDm &dm;
  QString excelFile;
  // .xlsx, or an older .xls when the file is a compound document.
  TXlsxReader reader;
  TXlsReader xlsReader;
  bool xls = false;
  // FieldListT: the column names of every opened sheet, in the order they came.
  QStringList fieldList;
  QStringList header;
  QList<QStringList> rows;
  TSheetModel *sheet;
};

} // namespace tarvindo
