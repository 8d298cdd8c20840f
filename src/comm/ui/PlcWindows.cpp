#include "PlcWindows.h"

#include "MemoLines.h"
#include "PlcFrm.h"
#include "PortFrm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const QStringList &SerialColumns() {
  static const QStringList columns{QStringLiteral("Serial"), QStringLiteral("Baudrate"),
                                   QStringLiteral("Stopbits"), QStringLiteral("DataBits"),
                                   QStringLiteral("Parity")};
  return columns;
}

bool IsTcpColumn(const QString &fieldName) {
  return fieldName.compare(QLatin1String("IP"), Qt::CaseInsensitive) == 0 ||
         fieldName.compare(QLatin1String("Port"), Qt::CaseInsensitive) == 0;
}

QTableView *ReadOnlyGrid(const QString &name, QWidget *parent) {
  auto *grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->verticalHeader()->setDefaultSectionSize(20);
  return grid;
}

// Shows the columns that apply to 'commType' and hides the others.
void ShowSettingsColumns(QTableView *grid, int commType) {
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  if (!model || !model->DataSet())
    return;
  for (int c = 0; c < model->columnCount(); ++c) {
    const int f = model->FieldOfColumn(c);
    grid->setColumnHidden(c, !SettingsColumnShown(model->DataSet()->TableDef().fields[f].name, commType));
  }
}

// A memo of at most the lines the object keeps, filled once with what it holds; new lines are
// appended one by one, so a long memo costs nothing per line.
QPlainTextEdit *MemoView(const QStringList &lines, QWidget *parent) {
  auto *memo = new QPlainTextEdit(parent);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setMaximumBlockCount(MaxMemoLines);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  memo->moveCursor(QTextCursor::End);
  return memo;
}

} // namespace

bool SettingsColumnShown(const QString &fieldName, int commType) {
  if (IsTcpColumn(fieldName))
    return IsTcpType(commType);
  if (SerialColumns().contains(fieldName, Qt::CaseInsensitive))
    return commType != 0 && !IsTcpType(commType);
  return true;
}

// --- TPlcRowsModel -------------------------------------------------------------------------------

TPlcRowsModel::TPlcRowsModel(TDataSet *dataSet, TInapplicable style, QObject *parent)
    : TDataSetModel(dataSet, parent), style(style) {}

QVariant TPlcRowsModel::CommTypeOfRow(int row) const {
  if (commTypeOf)
    return commTypeOf(row);
  if (!DataSet())
    return QVariant();
  const int field = DataSet()->TableDef().IndexOf(QStringLiteral("CommTypeI"));
  for (int c = 0; c < columnCount(); ++c)
    if (FieldOfColumn(c) == field)
      return TDataSetModel::data(index(row, c), Qt::EditRole);
  return QVariant();
}

bool TPlcRowsModel::CellApplies(const QModelIndex &idx) const {
  if (!idx.isValid() || !DataSet())
    return true;
  const QVariant type = CommTypeOfRow(idx.row());
  if (type.isNull())
    return true;
  const QString &field = DataSet()->TableDef().fields[FieldOfColumn(idx.column())].name;
  if (style == TInapplicable::Silver)
    return PlcColumnApplies(field, type.toInt());
  if (IsTcpColumn(field) || SerialColumns().contains(field, Qt::CaseInsensitive))
    return SettingsColumnShown(field, type.toInt());
  return true;
}

QVariant TPlcRowsModel::data(const QModelIndex &idx, int role) const {
  const bool applies = CellApplies(idx);
  if (style == TInapplicable::Silver && !applies) {
    if (role == Qt::ForegroundRole)
      return QColor(Qt::lightGray);
    if (role == Qt::BackgroundRole)
      return QColor(Qt::white);
  }
  if (role == Qt::DisplayRole && style == TInapplicable::Empty && !applies)
    return QVariant();
  return TDataSetModel::data(idx, role);
}

// --- TPortFormWindow ---------------------------------------------------------------------------

TPortFormWindow::TPortFormWindow(TPortForm &portForm, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), port(&portForm) {
  setObjectName(QStringLiteral("PortForm"));
  setWindowTitle(QStringLiteral("PortForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(this);
  auto *split = new QSplitter(Qt::Vertical, this);
  DmPlcGrid = ReadOnlyGrid(QStringLiteral("DmPlcGrid"), split);
  PlcGrid = ReadOnlyGrid(QStringLiteral("PlcGrid"), split);
  Memo1 = MemoView(portForm.Memo1, split);
  layout->addWidget(split, 1);
  cxDBCheckBox16 = new QCheckBox(QStringLiteral("Munkanap+Hétnapja is"), this);
  cxDBCheckBox16->setObjectName(QStringLiteral("cxDBCheckBox16"));
  cxDBCheckBox16->setToolTip(
      QStringLiteral("+1 regiszter feltöltése amiben az első byte hétfőn 1, vasárnap 7, és "
                     "a kijelölések szerinti munka, vagy ünnepnap a második byte"));
  cxDBCheckBox16->setEnabled(false); // bound to no data: it only explains the weekday word
  layout->addWidget(cxDBCheckBox16);
  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  layout->addWidget(Panel1);
  resize(720, 480);

  connect(&portForm, &TPortForm::MemoLineAdded, Memo1, &QPlainTextEdit::appendPlainText);
  connect(&portForm, &TPortForm::Panel1Changed, this, [this] {
    if (port)
      Panel1->setText(port->Panel1);
  });
  connect(&portForm, &QObject::destroyed, this, &QObject::deleteLater);
  Panel1->setText(portForm.Panel1);
}

void TPortFormWindow::Attach(bool on) {
  for (QTableView *grid : {DmPlcGrid, PlcGrid}) {
    QAbstractItemModel *old = grid->model();
    grid->setModel(nullptr);
    delete old;
  }
  if (!on || !port)
    return;
  DmPlcGrid->setModel(new TPlcRowsModel(&port->DmPlcT, TPlcRowsModel::TInapplicable::Empty, DmPlcGrid));
  PlcGrid->setModel(new TDataSetModel(&port->PlcT, PlcGrid));
  ShowSettingsColumns(DmPlcGrid, port->CommTypeI());
}

void TPortFormWindow::showEvent(QShowEvent *e) {
  Attach(true);
  QWidget::showEvent(e);
}

void TPortFormWindow::hideEvent(QHideEvent *e) {
  Attach(false);
  QWidget::hideEvent(e);
}

void TPortFormWindow::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("plcwindow"));
    return;
  }
  QWidget::keyPressEvent(e);
}

// --- TPlcFormWindow ------------------------------------------------------------------------------

TPlcFormWindow::TPlcFormWindow(TPlcForm &plcForm, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), plc(&plcForm) {
  setObjectName(QStringLiteral("PlcForm"));
  setWindowTitle(QStringLiteral("PLC adatok"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(this);
  auto *split = new QSplitter(Qt::Vertical, this);
  DmPlcGrid = ReadOnlyGrid(QStringLiteral("DmPlcGrid"), split);
  PlcGrid = ReadOnlyGrid(QStringLiteral("PlcGrid"), split);
  Memo1 = MemoView(plcForm.Memo1, split);
  layout->addWidget(split, 1);

  auto *buttons = new QHBoxLayout;
  NeedClockUpload = new QToolButton(this);
  NeedClockUpload->setObjectName(QStringLiteral("NeedClockUpload"));
  NeedClockUpload->setText(QStringLiteral("Óra feltöltés"));
  NeedClockUpload->setCheckable(true);
  HibaJelzoLabel = new QLabel(this);
  HibaJelzoLabel->setObjectName(QStringLiteral("HibaJelzoLabel"));
  TimeOutText = new QLabel(this);
  TimeOutText->setObjectName(QStringLiteral("TimeOutText"));
  TimeOutText->setAutoFillBackground(true);
  PingBtn = new QPushButton(QStringLiteral("ping"), this);
  PingBtn->setObjectName(QStringLiteral("PingBtn"));
  Stat_Label = new QLabel(this);
  Stat_Label->setObjectName(QStringLiteral("Stat_Label"));
  PortShowBtn = new QPushButton(QStringLiteral("port ablak"), this);
  PortShowBtn->setObjectName(QStringLiteral("PortShowBtn"));
  for (QWidget *w : std::initializer_list<QWidget *>{NeedClockUpload, HibaJelzoLabel, TimeOutText, PingBtn,
                                                     Stat_Label, PortShowBtn})
    buttons->addWidget(w);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  resize(760, 480);

  connect(NeedClockUpload, &QToolButton::toggled, this, [this](bool down) {
    if (plc)
      plc->NeedClockUpload = down;
  });
  connect(PingBtn, &QPushButton::clicked, this, [this] {
    if (plc)
      plc->PingBtnClick();
  });
  connect(PortShowBtn, &QPushButton::clicked, this, [this] {
    if (ShowPortWindows)
      ShowPortWindows();
  });
  connect(DmPlcGrid, &QTableView::doubleClicked, this, &TPlcFormWindow::SettingsDoubleClicked);
  connect(&plcForm, &TPlcForm::Changed, this, &TPlcFormWindow::Refresh);
  connect(&plcForm, &TPlcForm::MemoLineAdded, Memo1, &QPlainTextEdit::appendPlainText);
  connect(&plcForm, &QObject::destroyed, this, &QObject::deleteLater);
  Refresh();
}

void TPlcFormWindow::Refresh() {
  if (!plc)
    return;
  NeedClockUpload->setVisible(plc->NeedClockUploadVisible);
  {
    const QSignalBlocker block(NeedClockUpload);
    NeedClockUpload->setChecked(plc->NeedClockUpload);
  }
  HibaJelzoLabel->setText(plc->HibaJelzoLabel);
  HibaJelzoLabel->setVisible(plc->HibaJelzoLabelVisible);
  TimeOutText->setText(plc->TimeOutText);
  QPalette pal = palette();
  if (plc->TimeOutTextRed)
    pal.setColor(QPalette::Window, Qt::red);
  TimeOutText->setPalette(pal);
  PingBtn->setVisible(plc->PingBtnVisible);
  Stat_Label->setText(plc->Stat_Label);
}

void TPlcFormWindow::Attach(bool on) {
  for (QTableView *grid : {DmPlcGrid, PlcGrid}) {
    QAbstractItemModel *old = grid->model();
    grid->setModel(nullptr);
    delete old;
  }
  if (!on || !plc)
    return;
  auto *settings = new TPlcRowsModel(&plc->DmPlcT, TPlcRowsModel::TInapplicable::Empty, DmPlcGrid);
  DmPlcGrid->setModel(settings);
  auto *rows = new TDataSetModel(&plc->PlcT, PlcGrid);
  rows->SetColumns({QStringLiteral("PLCID"), QStringLiteral("Operation"), QStringLiteral("FCode"),
                    QStringLiteral("BaseAddr"), QStringLiteral("WordCount"), QStringLiteral("Values0_49"),
                    QStringLiteral("Values50_99"), QStringLiteral("Values100_124"), QStringLiteral("Done")});
  PlcGrid->setModel(rows);
  ShowSettingsColumns(DmPlcGrid, plc->DmPlcT.Active() && !plc->DmPlcT.IsEmpty()
                                     ? plc->DmPlcT.FieldByName("CommTypeI").AsInteger()
                                     : 0);
}

void TPlcFormWindow::SettingsDoubleClicked() {
  if (!plc || !EditPlc || !UserRights || UserRights() != 100)
    return;
  EditPlc(plc->PLCID());
}

void TPlcFormWindow::showEvent(QShowEvent *e) {
  Attach(true);
  Refresh();
  QWidget::showEvent(e);
}

void TPlcFormWindow::hideEvent(QHideEvent *e) {
  Attach(false);
  QWidget::hideEvent(e);
}

void TPlcFormWindow::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("plckommunikációsablak"));
    return;
  }
  QWidget::keyPressEvent(e);
}

// --- TCommWindows --------------------------------------------------------------------------------

TCommWindows::TCommWindows(QObject *parent) : QObject(parent) {}

TCommWindows::~TCommWindows() {
  for (const auto &w : std::as_const(portWindows))
    delete w.data();
  for (const auto &w : std::as_const(plcWindows))
    delete w.data();
}

TPortFormWindow *TCommWindows::PortWindowOf(const TPortForm *port) const {
  for (const auto &w : portWindows)
    if (w && w->Port() == port)
      return w;
  return nullptr;
}

TPlcFormWindow *TCommWindows::PlcWindowOf(const TPlcForm *plc) const {
  for (const auto &w : plcWindows)
    if (w && w->Plc() == plc)
      return w;
  return nullptr;
}

TPortFormWindow *TCommWindows::ShowPortWindow(TPortForm &port) {
  TPortFormWindow *w = PortWindowOf(&port);
  if (!w) {
    portWindows.removeAll(nullptr);
    w = new TPortFormWindow(port);
    w->Help = Help;
    portWindows.append(w);
  }
  w->show();
  w->raise();
  return w;
}

TPlcFormWindow *TCommWindows::ShowPlcWindow(TPlcForm &plc) {
  TPlcFormWindow *w = PlcWindowOf(&plc);
  if (!w) {
    plcWindows.removeAll(nullptr);
    w = new TPlcFormWindow(plc);
    w->ShowPortWindows = ShowPortWindows;
    w->UserRights = UserRights;
    w->EditPlc = EditPlc;
    w->Help = Help;
    plcWindows.append(w);
  }
  w->show();
  w->raise();
  return w;
}

} // namespace tarvindo
