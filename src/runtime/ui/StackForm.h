// The record-stack viewer "Verem adatok": the rows of a stack's key range in a read-only grid,
// exported to an Excel workbook with the "Excel" button.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSet;
class TDataSetModel;

class TStackForm : public QDialog {
  Q_OBJECT

 public:
  // 'rows' (columns id, Idopont, KeyValue, Value0 to Value9) stays owned by the caller; 'stackId'
  // and the key range name the export's file.
  TStackForm(TDataSet &rows, int stackId, const QString &startKey, const QString &endKey,
             QWidget *parent = nullptr);

  // Shows Value1 to Value9 only where the bit (1 << n) of 'mask' is set; Value0 always shows.
  void SetValueColumns(unsigned mask);

  // "Excel": asks for the file (starting at the ini key "FileName" of "STACK", or in "VeremExcel/"
  // of the program folder with the name "Stack" + id + "_" + start + "_" + end) and writes every
  // row into it; the chosen name is not written back.
  void BitBtn1Click();
  // The file the save dialog starts with.
  QString DefaultExportFile() const;
  // Writes the grid's shown columns and every row as an .xlsx workbook; false (after a message)
  // when the file cannot be written.
  bool ExportXlsx(const QString &fileName);

  // The save dialog: gets the proposed file, answers the chosen one or empty for cancel.
  std::function<QString(const QString &proposed)> AskFileName;

  QPushButton *BitBtn1;
  QTableView *Grid;

 private:
  TDataSet &rows;
  TDataSetModel *model;
  int stackId;
  QString startKey;
  QString endKey;
};

} // namespace tarvindo
