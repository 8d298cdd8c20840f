#include "PlcPages.h"

#include "Dm.h"
#include "PlcWindows.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The simulator grid: AValue alone is editable; the PLC shows by its name.
class TSimulatorModel : public TDataSetModel {
 public:
  TSimulatorModel(TDataSet *simulator, TDataSet *plcs, QObject *parent)
      : TDataSetModel(simulator, parent), plcs(plcs) {}

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags fl = TDataSetModel::flags(index);
    if (FieldName(index.column()) != QLatin1String("AValue"))
      fl &= ~Qt::ItemIsEditable;
    return fl;
  }

  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::DisplayRole && plcs && FieldName(index.column()) == QLatin1String("PlcID")) {
      const QVariant id = TDataSetModel::data(index, Qt::EditRole);
      const QVariant name = id.isNull() || !plcs->Active()
                                ? QVariant()
                                : plcs->Lookup(QStringLiteral("ID"), {id}, QStringLiteral("Name"));
      return name.isNull() ? id : name;
    }
    return TDataSetModel::data(index, role);
  }

  QString FieldName(int column) const {
    const int f = FieldOfColumn(column);
    return f < 0 || !DataSet() ? QString() : DataSet()->TableDef().fields[f].name;
  }

  int ColumnOf(const QString &field) const {
    for (int c = 0; c < columnCount(); ++c)
      if (FieldName(c) == field)
        return c;
    return -1;
  }

 private:
  QPointer<TDataSet> plcs;
};

// One card per row: block, name and raw value; editing a card sets the raw value.
class TSimulatorCardModel : public QAbstractListModel {
 public:
  TSimulatorCardModel(TSimulatorModel *rows, QObject *parent) : QAbstractListModel(parent), rows(rows) {
    const auto reset = [this] {
      beginResetModel();
      endResetModel();
    };
    connect(rows, &QAbstractItemModel::modelReset, this, reset);
    connect(rows, &QAbstractItemModel::layoutChanged, this, reset);
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
              emit dataChanged(index(from.row()), index(to.row()));
            });
  }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows->rowCount();
  }

  QVariant data(const QModelIndex &index, int role) const override {
    if (!index.isValid())
      return QVariant();
    const auto cell = [&](const char *field, int r) {
      return rows->data(rows->index(index.row(), rows->ColumnOf(QString::fromLatin1(field))), r);
    };
    if (role == Qt::EditRole)
      return cell("AValue", Qt::EditRole);
    if (role == Qt::DisplayRole)
      return cell("Block", Qt::DisplayRole).toString() + QLatin1Char('\n') +
             cell("ValueName", Qt::DisplayRole).toString() + QLatin1Char('\n') +
             cell("AValue", Qt::DisplayRole).toString();
    return QVariant();
  }

  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
  }

  bool setData(const QModelIndex &index, const QVariant &value, int role) override {
    if (role != Qt::EditRole || !index.isValid())
      return false;
    return rows->setData(rows->index(index.row(), rows->ColumnOf(QStringLiteral("AValue"))), value, role);
  }

 private:
  TSimulatorModel *rows;
};

} // namespace

// --- TPlcView ----------------------------------------------------------------------------------

const QStringList &TPlcView::Columns() {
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
  connect(this, &QTableView::clicked, this,
          [this](const QModelIndex &index) { rows->SelectRow(index.row()); });
  connect(this, &QTableView::doubleClicked, this, [this, &plc](const QModelIndex &index) {
    rows->SelectRow(index.row());
    if (OpenPlc && plc.Active() && !plc.IsEmpty())
      OpenPlc(plc.FieldByName("ID").AsInteger());
  });
}

// --- TColumnFilterProxy ------------------------------------------------------------------------

void TColumnFilterProxy::SetColumnFilter(int column, const QString &text) {
  if (text.isEmpty())
    filters.remove(column);
  else
    filters.insert(column, text);
  invalidateFilter();
}

bool TColumnFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
  for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
    const QString cell = sourceModel()->index(sourceRow, it.key(), sourceParent).data().toString();
    if (!cell.contains(it.value(), Qt::CaseInsensitive))
      return false;
  }
  return true;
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

  auto *cardRows = new TSimulatorModel(&sim, &dm.DataSet(QStringLiteral("PlcT")), this);
  cardRows->SetColumns({QStringLiteral("Block"), QStringLiteral("ValueName"), QStringLiteral("AValue")});
  CardView = new QListView(Views);
  CardView->setObjectName(QStringLiteral("CardView"));
  CardView->setViewMode(QListView::IconMode);
  CardView->setResizeMode(QListView::Adjust);
  CardView->setGridSize(QSize(160, 64));
  CardView->setWordWrap(true);
  CardView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  CardView->setModel(new TSimulatorCardModel(cardRows, CardView));
  Views->addTab(CardView, QStringLiteral("Kártya nézet"));

  auto *grid = new QWidget(Views);
  auto *gridLayout = new QVBoxLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setSpacing(0);
  filterBar = new QWidget(grid);
  filterBar->setFixedHeight(24);
  gridLayout->addWidget(filterBar);
  GridView = new QTableView(grid);
  GridView->setObjectName(QStringLiteral("GridView"));
  auto *rows = new TSimulatorModel(&sim, &dm.DataSet(QStringLiteral("PlcT")), this);
  rows->SetColumns(GridColumns());
  GridFilter = new TColumnFilterProxy(this);
  GridFilter->setSourceModel(rows);
  GridView->setModel(GridFilter);
  GridView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  gridLayout->addWidget(GridView);
  for (int c = 0; c < rows->columnCount(); ++c) {
    auto *edit = new QLineEdit(filterBar);
    edit->setPlaceholderText(QStringLiteral("Kattints ide a szűréshez"));
    connect(edit, &QLineEdit::textChanged, this,
            [this, c](const QString &text) { GridFilter->SetColumnFilter(c, text); });
    FilterRow.append(edit);
  }
  QHeaderView *header = GridView->horizontalHeader();
  connect(header, &QHeaderView::sectionResized, this, &TSimulatorPage::PlaceFilterRow);
  connect(header, &QHeaderView::geometriesChanged, this, &TSimulatorPage::PlaceFilterRow);
  Views->addTab(grid, QStringLiteral("Rács nézet"));
  PlaceFilterRow();
}

// Each filter cell sits over its column.
void TSimulatorPage::PlaceFilterRow() {
  QHeaderView *header = GridView->horizontalHeader();
  const int offset = GridView->verticalHeader()->width() + GridView->frameWidth();
  for (int c = 0; c < FilterRow.size(); ++c)
    FilterRow[c]->setGeometry(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                              filterBar->height());
}

} // namespace tarvindo
