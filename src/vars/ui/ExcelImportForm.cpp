/*
 * Lets the user pair the columns of an Excel sheet with the fields of a variable and set project
 * values that override them. The constructor builds the lists from the project's tables, so dm
 * must be ready by then. SetExcelFile picks one of two readers and opens the first sheet;
 * OpenSheet then fills the preview and the column lists and preselects recognised headers.
 * Choosing another sheet runs OpenSheet again on the same reader. Mapping and Fallbacks turn the
 * state of the lists into the values an import works with.
 */
#include "ExcelImportForm.h"

#include "DataSet.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "MessageBoxes.h"
#include "SqlDataSet.h"
#include "VarChoices.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

// The rows of the opened sheet, shown as they are (no copy per cell).
class TSheetModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Keeps a copy of the header but only the address of the rows: the list must outlive the model,
  // and Set must be called again whenever its content is replaced, so that views drop their old
  // row counts.
  void Set(const QStringList &h, const QList<QStringList> *r) {
    beginResetModel();
    header = h;
    rows = r;
    endResetModel();
  }
  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    // A table has no child rows, so a valid parent gives 0; the same answer covers the time before
    // the first sheet, when rows is still null.
    return parent.isValid() || !rows ? 0 : int(rows->size());
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(header.size());
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !rows)
      return {};
    // value() rather than at() for the column: a row may be shorter than the header, and its
    // missing cells then show as empty text. Cells beyond the header's width are not shown, as
    // columnCount follows the header.
    return rows->at(index.row()).value(index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole)
      return {};
    // Rows are numbered from 1 without the header line, so the second line of the sheet is shown
    // as 1.
    return orientation == Qt::Horizontal ? QVariant(header.value(section)) : QVariant(section + 1);
  }

 private:
  QStringList header;
  const QList<QStringList> *rows = nullptr;
};

namespace {

// Indexed in step with TExcelMapping::ColumnFields(): the order must match, and a field added
// there needs a caption here, or the constructor's loop reads past the end.
const char *const kCaptions[] = {"Plc",   "Blokk",  "Név",        "Tipus",     "Címtér", "Cím",    "Bit",
                                 "Skála", "Mentés", "Hosszú név", "Kifejezés", "Plcbe",  "Életjel"};

void Fill(QComboBox *box, const std::vector<TChoice> &items) {
  for (const TChoice &c : items)
    box->addItem(c.Text, c.Value);
  // Qt selects the first item added to an empty combo box; -1 undoes that, because a selected
  // entry counts as an override.
  box->setCurrentIndex(-1);
}

// An invalid QVariant means "nothing chosen", which stays distinct from a chosen value such as
// false or 0.
QVariant Chosen(const QComboBox *box) {
  return box->currentIndex() < 0 ? QVariant() : box->currentData();
}

} // namespace

TExcelImportForm::TExcelImportForm(TDm &dm, QWidget *parent)
    : QDialog(parent), ShowMessage(ShowMessageBox), LogError([](const QString &t) { WriteLog(t); }), dm(dm),
      sheet(new TSheetModel(this)) {
  setObjectName(QStringLiteral("ExcelImportForm"));
  setWindowTitle(QStringLiteral("Változók importálása"));
  auto *top = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  top->addLayout(left);

  ImportStatus = new QComboBox(this);
  ImportStatus->setObjectName(QStringLiteral("ImportStatus"));
  ImportStatus->addItems(
      {QStringLiteral("Minden meglevő változó törlése, és az új változók betöltése."),
       QStringLiteral("Az importált változó felülírja a meglevő változót cím ütközéskor."),
       QStringLiteral("Az importált változó figyelmen kívül hagyása cím ütközéskor."),
       QStringLiteral("Importálás akkor is, ha ütközik a cím. Egy cím többször is létrejöhet."),
       QStringLiteral("Ütközés esetén a meglevő változók átcímzése más címre."),
       QStringLiteral("Ütközés esetén az importált címek átcímzése")});
  // Fixed on the fourth entry, import even when addresses collide: the box is disabled, so it only
  // informs.
  ImportStatus->setCurrentIndex(3);
  ImportStatus->setEnabled(false);
  left->addWidget(new QLabel(QStringLiteral("Import státusz"), this));
  left->addWidget(ImportStatus);

  auto *grid = new QGridLayout;
  left->addLayout(grid);
  grid->addWidget(new QLabel(QStringLiteral("Betöltendő oszlop az excel fájlból"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Oszlop felülírás a program adataiból"), this), 0, 2);
  const QStringList &fields = TExcelMapping::ColumnFields();
  const auto combo = [this](const QString &name) {
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    // The filter lets the Delete key empty the list, see eventFilter.
    box->installEventFilter(this);
    return box;
  };
  for (int i = 0; i < fields.size(); ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(kCaptions[i]), this), i + 1, 0);
    QComboBox *box = combo(fields[i]);
    // Appended in field order, so ColumnCombos[i] belongs to ColumnFields()[i]; OpenSheet and
    // Mapping rely on it.
    ColumnCombos << box;
    grid->addWidget(box, i + 1, 1);
  }
  OPlcID = combo(QStringLiteral("OPlcID"));
  OBlock = combo(QStringLiteral("OBlock"));
  OTypeI = combo(QStringLiteral("OTypeI"));
  OFCode = combo(QStringLiteral("OFCode"));
  OSaveFlag = combo(QStringLiteral("OSaveFlag"));
  OWriteToPlc = combo(QStringLiteral("OWriteToPlc"));
  // The override lists stand beside the column of the same field. Row 0 holds the headings, so a
  // field's row is its index plus one: "Tipus" has index 3 and OTypeI goes to row 4.
  grid->addWidget(OPlcID, 1, 2);
  grid->addWidget(OBlock, 2, 2);
  grid->addWidget(OTypeI, 4, 2);
  grid->addWidget(OFCode, 5, 2);
  grid->addWidget(OSaveFlag, 9, 2);
  grid->addWidget(OWriteToPlc, 12, 2);
  WorkBook = combo(QStringLiteral("WorkBook"));
  grid->addWidget(new QLabel(QStringLiteral("Munkalap"), this), fields.size() + 1, 0);
  grid->addWidget(WorkBook, fields.size() + 1, 1, 1, 2);

  // The lists of the project.
  if (dm.HasDataSet(QStringLiteral("PlcT"))) {
    TDataSet &plcs = dm.DataSet(QStringLiteral("PlcT"));
    if (plcs.Active()) {
      const int n = plcs.VisibleRowCount();
      const int id = plcs.TableDef().IndexOf(QStringLiteral("ID")),
                name = plcs.TableDef().IndexOf(QStringLiteral("Name"));
      for (int i = 0; i < n; ++i) {
        TRecord rec;
        if (plcs.VisibleRow(i, rec))
          OPlcID->addItem(rec.value(name).toString(), rec.value(id));
      }
    }
  }
  OPlcID->setCurrentIndex(-1);
  // A failed query or an exception leaves the block list empty, and the dialog still opens.
  try {
    QSqlQuery q(dm.Table(QStringLiteral("ValuesSetsT")).Connection()->Database());
    if (q.exec(QStringLiteral("select block from valuessets group by block order by block")))
      while (q.next())
        OBlock->addItem(q.value(0).toString(), q.value(0).toString());
  } catch (const std::exception &) {
  }
  OBlock->setCurrentIndex(-1);
  Fill(OTypeI, ValueTypeChoices(dm));
  Fill(OFCode, FCodeChoices(dm));
  Fill(OSaveFlag, SaveFlagChoices(dm));
  OWriteToPlc->addItem(QStringLiteral("False"), false);
  OWriteToPlc->addItem(QStringLiteral("True"), true);
  OWriteToPlc->setCurrentIndex(-1);

  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OKÉ"), QDialogButtonBox::AcceptRole)
      ->setObjectName(QStringLiteral("OkBtn"));
  buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole)
      ->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  left->addStretch(1);
  left->addWidget(buttons);

  SheetView = new QTableView(this);
  SheetView->setObjectName(QStringLiteral("SheetView"));
  SheetView->setModel(sheet);
  top->addWidget(SheetView, 1);

  // textActivated fires only on a choice by the user, not on setCurrentIndex, so filling the list
  // in SetExcelFile does not load a sheet by itself.
  connect(WorkBook, &QComboBox::textActivated, this, &TExcelImportForm::OpenSheet);
}

TExcelImportForm::~TExcelImportForm() = default;

void TExcelImportForm::Fail(const QString &text) {
  LogError(text);
  ShowMessage(text);
}

// The sheet list is emptied first, so a file that fails to open leaves no sheet names of the
// previous one to choose from.
void TExcelImportForm::SetExcelFile(const QString &fileName) {
  excelFile = fileName;
  WorkBook->clear();
  // Kept as a member because OpenSheet must read from the same reader that opened the file.
  xls = TXlsReader::LooksLikeXls(fileName);
  const QString error = xls ? xlsReader.Open(fileName) : reader.Open(fileName);
  if (!error.isEmpty()) {
    Fail(QStringLiteral("Az excel táblázatot nem sikerült megnyitni.\r") + fileName + QStringLiteral("\r\r") +
         error);
    return;
  }
  const QStringList sheets = xls ? xlsReader.SheetNames() : reader.SheetNames();
  if (sheets.isEmpty()) {
    ShowMessage(QStringLiteral("Ez az excel táblázat nem tartalmaz munkalapot. ") + fileName);
    return;
  }
  WorkBook->addItems(sheets);
  WorkBook->setCurrentIndex(0);
  // Called directly, since selecting the entry by code does not emit textActivated.
  OpenSheet(sheets.first());
}

void TExcelImportForm::OpenSheet(const QString &name) {
  // Read into a local list: when reading fails, the header, rows and column lists of the sheet
  // shown before stay as they were.
  QList<QStringList> read;
  const QString error = xls ? xlsReader.ReadSheet(name, read) : reader.ReadSheet(name, read);
  if (!error.isEmpty()) {
    Fail(QStringLiteral("Az excel táblát nem sikerült megnyitni.\r") + name + QStringLiteral(".") +
         QStringLiteral("\r\r") + error + QStringLiteral("\r\rData Source=") + excelFile);
    return;
  }
  // The first line of the sheet names the columns and is taken out of the data; an empty sheet
  // gives an empty header and no rows.
  header = read.isEmpty() ? QStringList() : read.takeFirst();
  rows = std::move(read);
  // The column lists keep the names of the sheets opened before.
  QStringList added;
  // Only new, non-empty names are collected, each once. After a sheet with A and B, one with B, C
  // and C adds just C.
  for (const QString &column : header)
    if (!column.isEmpty() && !fieldList.contains(column) && !added.contains(column))
      added << column;
  fieldList << added;
  for (QComboBox *box : ColumnCombos) {
    const QString chosen = box->currentText();
    const int at = box->currentIndex();
    box->addItems(added);
    // Adding to an empty list would select its first item, so "no column" is restored as -1;
    // otherwise the chosen name is looked up again.
    box->setCurrentIndex(at < 0 ? -1 : box->findText(chosen));
  }
  TExcelMapping mapping;
  MapRecognisedHeaders(header, mapping);
  const QStringList &fields = TExcelMapping::ColumnFields();
  // A recognised header replaces the column chosen earlier for its field; fields without one keep
  // their choice.
  for (int i = 0; i < fields.size(); ++i)
    if (mapping.Columns.contains(fields[i]))
      ColumnCombos[i]->setCurrentIndex(ColumnCombos[i]->findText(mapping.Columns.value(fields[i])));
  // Last step: the model gets the address of the member list, not of the local one, and its reset
  // makes the view read the new rows.
  sheet->Set(header, &rows);
}

// A field with no column chosen is left out of Columns altogether, and an override not chosen is
// an invalid QVariant.
TExcelMapping TExcelImportForm::Mapping() const {
  TExcelMapping m;
  const QStringList &fields = TExcelMapping::ColumnFields();
  for (int i = 0; i < fields.size(); ++i)
    if (ColumnCombos[i]->currentIndex() >= 0)
      m.Columns[fields[i]] = ColumnCombos[i]->currentText();
  m.OPlcID = Chosen(OPlcID);
  m.OBlock = Chosen(OBlock);
  m.OTypeI = Chosen(OTypeI);
  m.OFCode = Chosen(OFCode);
  m.OSaveFlag = Chosen(OSaveFlag);
  m.OWriteToPlc = Chosen(OWriteToPlc);
  m.WorkBook = WorkBook->currentText();
  return m;
}

TExcelFallbacks TExcelImportForm::Fallbacks() const {
  // The entries the lists stand on: the current rows of their tables.
  const auto current = [this](const char *component, const char *field) -> QVariant {
    // A table that is absent, closed or empty yields an invalid QVariant instead of a field read
    // without a current row.
    const QString name = QString::fromLatin1(component);
    if (!dm.HasDataSet(name))
      return {};
    TDataSet &t = dm.DataSet(name);
    if (!t.Active() || t.IsEmpty())
      return {};
    return t.FieldByName(QString::fromLatin1(field)).AsVariant();
  };
  // Positional: PLC, value type, address space, save flag.
  return {CurrentPlcId(dm), current("ValueTypeT", "ID"), current("FCodeT", "FCode"),
          current("SaveFlagT", "SaveFlag")};
}

// Delete clears the choice, the way back to "no column" or "no override". The sheet list has the
// filter too but is excepted, so a sheet stays selected. Returning true keeps the key from the box
// itself.
bool TExcelImportForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
    if (auto *box = qobject_cast<QComboBox *>(watched); box && box != WorkBook) {
      box->setCurrentIndex(-1);
      return true;
    }
  return QDialog::eventFilter(watched, event);
}

void TExcelImportForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("változókimportálása"));
    return;
  }
  QDialog::keyPressEvent(event);
}

} // namespace tarvindo
