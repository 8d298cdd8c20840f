/*
 * Lists the PLCs in a read-only grid with buttons to work on them, and shows the simulated values
 * both as cards and as a grid with a filter. The buttons act on the current row of the PLC data
 * set, which a click in the grid moves; undo, deletion, opening and clock uploads are passed to
 * the host. Adding and editing put the row into insert or edit state, run the modal editor over
 * it, and then post or cancel. The two simulator views have separate models over one data set, so
 * an edit in either reaches the same rows.
 */
#include "PlcPages.h"

#include "Dm.h"
#include "FilterGrid.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "PlcEditForm.h"
#include "PlcWindows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The simulator grid: AValue alone is editable; the PLC shows by its name. A String shows its
// text in place of AValue, which means nothing for it, and cannot be edited.
class TSimulatorModel : public TDataSetModel {
 public:
  // typeField and textField are positions among the table's fields, not columns of the view, so a
  // String is recognised even where TypeI and ValueText are not shown. If either field is missing,
  // no row counts as a String.
  TSimulatorModel(TDataSet *simulator, TDataSet *plcs, QObject *parent)
      : TDataSetModel(simulator, parent), typeField(simulator->TableDef().IndexOf(QStringLiteral("TypeI"))),
        textField(simulator->TableDef().IndexOf(QStringLiteral("ValueText"))) {
    SetDisplayLookup(QStringLiteral("PlcID"), plcs, QStringLiteral("ID"), QStringLiteral("Name"));
  }

  QVariant data(const QModelIndex &index, int role) const override {
    // Only the displayed text is replaced; other roles, the edit role among them, still come from
    // the base model. IsStringValue has already checked that the row and the text field exist, so
    // the record is read without another test.
    if (role == Qt::DisplayRole && IsStringValue(index)) {
      // A PLC pads a shorter text with zero bytes: the text ends at the first.
      QString text = (*Row(index.row()))[textField].toString();
      const int end = text.indexOf(QChar(0));
      // Position 0 counts too: a text that begins with a zero byte shows as empty.
      if (end >= 0)
        text.truncate(end);
      return text;
    }
    return TDataSetModel::data(index, role);
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags fl = TDataSetModel::flags(index);
    // Only takes the edit flag away and never adds it, so an AValue cell that the base model does
    // not let the user edit stays that way.
    if (FieldName(index.column()) != QLatin1String("AValue") || IsStringValue(index))
      fl &= ~Qt::ItemIsEditable;
    return fl;
  }

  QString FieldName(int column) const {
    // A column without a field, or a model without a data set, gives an empty name, which equals
    // no field and so leaves the cell read-only.
    const int f = FieldOfColumn(column);
    return f < 0 || !DataSet() ? QString() : DataSet()->TableDef().fields[f].name;
  }

  // Finds a field by name, so callers do not depend on the order of the columns; -1 when the field
  // is not among those shown.
  int ColumnOf(const QString &field) const {
    for (int c = 0; c < columnCount(); ++c)
      if (FieldName(c) == field)
        return c;
    return -1;
  }

 private:
  // The AValue cell of a String's row.
  bool IsStringValue(const QModelIndex &index) const {
    if (!index.isValid() || typeField < 0 || textField < 0 ||
        FieldName(index.column()) != QLatin1String("AValue"))
      return false;
    const TRecord *r = Row(index.row());
    // A null type reads as 0 and a missing record gives false, so neither is taken for a String.
    return r && (*r)[typeField].toInt() == 10;
  }

  int typeField;
  int textField;
};

// One card per row: block, name and raw value; editing a card sets the raw value.
class TSimulatorCardModel : public TDataSetRowsList {
 public:
  TSimulatorCardModel(TSimulatorModel *rows, QObject *parent) : TDataSetRowsList(rows, parent), rows(rows) {}

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid())
      return QVariant();
    // Reads a cell of the card's row from the table model by field name. The cards hold no values
    // of their own, and the row numbers of both models must agree.
    const auto cell = [&](const char *field, int r) {
      return rows->data(rows->index(index.row(), rows->ColumnOf(QString::fromLatin1(field))), r);
    };
    // The editor opens with the AValue alone, not with the three lines that the card displays.
    if (role == Qt::EditRole)
      return cell("AValue", Qt::EditRole);
    // Block, name and value, one under the other. The value is read in the display role, so a
    // String's card shows its text.
    if (role == Qt::DisplayRole)
      return cell("Block", Qt::DisplayRole).toString() + QLatin1Char('\n') +
             cell("ValueName", Qt::DisplayRole).toString() + QLatin1Char('\n') +
             cell("AValue", Qt::DisplayRole).toString();
    return QVariant();
  }

  // A whole card is a single item, so it gains the edit flag only if the AValue cell of its row
  // has it. The table model's rule for Strings thus holds for the cards too.
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    const QModelIndex value = rows->index(index.row(), rows->ColumnOf(QStringLiteral("AValue")));
    return TDataSetRowsList::flags(index) | (rows->flags(value) & Qt::ItemIsEditable);
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (role != Qt::EditRole || !index.isValid())
      return false;
    // Stores through the table model, whose result tells the view whether the value was accepted.
    return rows->setData(rows->index(index.row(), rows->ColumnOf(QStringLiteral("AValue"))), value, role);
  }

 private:
  TSimulatorModel *rows;
};

} // namespace

// --- TPlcView ----------------------------------------------------------------------------------

const QStringList &TPlcView::Columns() {
  // The order of the names is the order of the grid's columns.
  static const QStringList columns{"Name",
                                   "CommTypeI",
                                   "IP",
                                   "Port",
                                   "Serial",
                                   "Baudrate",
                                   "Stopbits",
                                   "DataBits",
                                   "Parity",
                                   "Address",
                                   "ClockRegister",
                                   "ClockBCD",
                                   "BellRegister",
                                   "RegOffs",
                                   "MaxRegNo",
                                   "TimeOut",
                                   "Manufacturer",
                                   "Master",
                                   "ALarmOut",
                                   "DWordOrderLH",
                                   "MerkerOffs",
                                   "InputBitOffs",
                                   "InputRegOffs",
                                   "GCT",
                                   "DNA",
                                   "DA1",
                                   "DA2",
                                   "SNA",
                                   "SA1",
                                   "SA2",
                                   "ClockAllMinutes",
                                   "MDHalf",
                                   "SingleOrderLH"};
  return columns;
}

TPlcView::TPlcView(TDm &dm, QWidget *parent) : QTableView(parent), dm(dm) {
  setObjectName(QStringLiteral("PlcView"));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  TDataSet &plc = dm.DataSet(QStringLiteral("PlcT"));
  rows = new TPlcRowsModel(&plc, TPlcRowsModel::TInapplicable::Silver, this);
  rows->SetReadOnly(true);
  rows->SetColumns(Columns());
  rows->SetCommTypeNames(&dm.DataSet(QStringLiteral("CommTypeT")));
  setModel(rows);
  // Moves the data set to the clicked row; the buttons of the tab read that current row, not the
  // selection of the view.
  connect(this, &QTableView::clicked, this,
          [this](const QModelIndex &index) { rows->SelectRow(index.row()); });
  // SelectRow comes first, because the ID is read from the data set's current row. OpenPlc may be
  // unset, and then a double click only selects. The lambda refers to the data module's table
  // itself, so the module must outlive the view.
  connect(this, &QTableView::doubleClicked, this, [this, &plc](const QModelIndex &index) {
    rows->SelectRow(index.row());
    if (OpenPlc && plc.Active() && !plc.IsEmpty())
      OpenPlc(plc.FieldByName("ID").AsInteger());
  });
}

// --- TPlcTab -------------------------------------------------------------------------------------

TPlcTab::TPlcTab(TDm &dm, IPlcTabHost &host, const ISerialPortList &ports, QWidget *parent)
    : QWidget(parent), dm(dm), plc(dm.DataSet(QStringLiteral("PlcT"))), host(host), ports(ports) {
  setObjectName(QStringLiteral("PlcTabPage"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *buttons = new QHBoxLayout;
  // A null 'click' leaves the button unconnected. That is for buttons whose click goes straight to
  // the host, whose methods a pointer to a TPlcTab member cannot name.
  const auto button = [&](const QString &caption, const char *name, void (TPlcTab::*click)()) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    if (click)
      connect(b, &QPushButton::clicked, this, click);
    buttons->addWidget(b);
    return b;
  };
  UjPlcBtn = button(QStringLiteral("Új PLC"), "UjPlcBtn", &TPlcTab::UjPlcBtnClick);
  ModPlcBtn = button(QStringLiteral("Módosít"), "ModPlcBtn", &TPlcTab::ModPlcBtnClick);
  DelPlcBtn = button(QStringLiteral("Töröl"), "DelPlcBtn", &TPlcTab::DelPlcBtnClick);
  PlcUndoBtn = button(QStringLiteral("Visszavon"), "PlcUndoBtn", nullptr);
  // The member is meant: a plain 'host' would name the constructor's parameter, which the lambda
  // does not capture.
  connect(PlcUndoBtn, &QPushButton::clicked, this, [this] { this->host.PlcUndoBtnClick(); });
  PlcRedoBtn = button(QStringLiteral("Újracsinál"), "PlcRedoBtn", nullptr);
  connect(PlcRedoBtn, &QPushButton::clicked, this, [this] { this->host.PlcRedoBtnClick(); });
  OpenPlcBtn = button(QStringLiteral("Megnyit"), "OpenPlcBtn", &TPlcTab::OpenPlcBtnClick);
  OraFeltoltesBtn =
      button(QStringLiteral("Óra feltöltés"), "OraFeltoltesBtn", &TPlcTab::OraFeltoltesBtnClick);
  ImportBtn = button(QStringLiteral("Importál"), "ImportBtn", nullptr);
  connect(ImportBtn, &QPushButton::clicked, this, [this] { this->host.HVACImportBtnClick(); });
  buttons->addStretch(1);
  layout->addLayout(buttons);
  PlcView = new TPlcView(dm, this);
  PlcView->OpenPlc = [this](int plcId) { this->host.OpenPlc(plcId); };
  layout->addWidget(PlcView, 1);
}

// Runs the editor modally over the current row, which the caller has already put into insert or
// edit state. True means OK; posting or cancelling the row is left to the caller.
bool TPlcTab::ShowEditor() {
  TPlcEditForm editor(dm, ports, this);
  editor.Help = [this](const QString &keyword) { host.HH(keyword); };
  return editor.exec() == QDialog::Accepted;
}

void TPlcTab::UjPlcBtnClick() {
  postMessage(host.MessageTarget(), WM_EnterDesign);
  try {
    plc.Append();
    if (!ShowEditor()) {
      plc.Cancel();
      return;
    }
    plc.Post();
    // The ID is taken before Refresh, since reloading the table may lose the place; Locate then
    // makes the new PLC the current row again.
    const QVariant id = plc.FieldByName("ID").AsVariant();
    plc.Refresh();
    plc.Locate(QStringLiteral("ID"), id);
    host.StatusInfoSizeing();
  } catch (const EDatabaseError &e) {
    // The error may also come from Refresh or Locate, after the row was posted. Only a row still
    // being inserted is cancelled.
    if (plc.State() == TDataSetState::Insert)
      plc.Cancel();
    ShowMessageBox(QStringLiteral("A PLC mentése nem sikerült. ") + e.Message());
  }
}

void TPlcTab::ModPlcBtnClick() {
  if (!plc.Active() || plc.IsEmpty())
    return;
  postMessage(host.MessageTarget(), WM_EnterDesign);
  try {
    plc.Edit();
    if (ShowEditor()) {
      // Made after OK, so a cancelled edit leaves no undo step, and before Post writes the change.
      host.MakeUndoValues(QStringLiteral("Plc módosítás"));
      // The editor and the undo call have run since Edit, so the state is asked again: Post is
      // called only while the row is still being edited.
      if (plc.State() == TDataSetState::Edit) {
        try {
          plc.Post();
        } catch (const EDatabaseError &e) {
          // A refused row is still being edited; cancelling brings its old values back before the
          // message appears. The outer handler serves the errors of the other steps and only
          // reports them.
          plc.Cancel();
          ShowMessageBox(QStringLiteral("A PLC mentése nem sikerült. ") + e.Message());
        }
      }
    } else {
      plc.Cancel();
    }
  } catch (const EDatabaseError &e) {
    ShowMessageBox(e.Message());
  }
  // Reached after OK, Cancel and a database error alike; only the early return for an empty or
  // closed table skips it.
  host.StatusInfoSizeing();
}

void TPlcTab::DelPlcBtnClick() {
  if (!plc.Active() || plc.IsEmpty())
    return;
  postMessage(host.MessageTarget(), WM_EnterDesign);
  // The undo values are made while the row still exists; the deletion itself is the host's.
  host.MakeUndoValues(QStringLiteral("Plc törlés"));
  host.TorzsDelRecord(plc);
}

void TPlcTab::OpenPlcBtnClick() {
  if (plc.Active() && !plc.IsEmpty())
    host.OpenPlc(plc.FieldByName("ID").AsInteger());
}

void TPlcTab::OraFeltoltesBtnClick() {
  // No PLC is named, so the request does not depend on the current row.
  host.RequestClockUploads();
}

// --- TSimulatorPage ----------------------------------------------------------------------------

const QStringList &TSimulatorPage::GridColumns() {
  static const QStringList columns{"PlcID",  "Block", "ValueName", "AValue",      "TypeI", "FCode",
                                   "WordNo", "BitNo", "Scale",     "RandomValue", "ID"};
  return columns;
}

TSimulatorPage::TSimulatorPage(TDm &dm, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SimulatorTab"));
  TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
  auto *layout = new QVBoxLayout(this);
  Views = new QTabWidget(this);
  layout->addWidget(Views);

  // A model of its own for the cards, because the two views show different columns of the same
  // table.
  auto *cardRows = new TSimulatorModel(&sim, &dm.DataSet(QStringLiteral("PlcT")), this);
  // The card model looks these three up by name, so none may be left out, though their order is
  // free. TypeI is not needed here, as the model reads it from the record.
  cardRows->SetColumns({QStringLiteral("Block"), QStringLiteral("ValueName"), QStringLiteral("AValue")});
  CardView = new QListView(Views);
  CardView->setObjectName(QStringLiteral("CardView"));
  CardView->setViewMode(QListView::IconMode);
  CardView->setResizeMode(QListView::Adjust);
  // Each cell has to hold the three lines of text that the card model returns.
  CardView->setGridSize(QSize(160, 64));
  CardView->setWordWrap(true);
  CardView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // setModel does not take ownership; as the model's parent, the view deletes it.
  CardView->setModel(new TSimulatorCardModel(cardRows, CardView));
  Views->addTab(CardView, QStringLiteral("Kártya nézet"));

  auto *rows = new TSimulatorModel(&sim, &dm.DataSet(QStringLiteral("PlcT")), this);
  rows->SetColumns(GridColumns());
  auto *grid = new TFilterGrid(rows, QStringLiteral("Kattints ide a szűréshez"), Views);
  GridView = grid->View;
  GridView->setObjectName(QStringLiteral("GridView"));
  // Typing starts an edit here, unlike on the cards; the model's flags still confine editing to
  // AValue.
  GridView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  // These point into the filter grid, so they are valid only as long as it exists.
  FilterRow = grid->FilterRow;
  GridFilter = grid->Filter;
  Views->addTab(grid, QStringLiteral("Rács nézet"));
}

} // namespace tarvindo
