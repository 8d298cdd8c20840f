#include "ExpressionForm.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "FilterGrid.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace tarvindo {

namespace {

const QString kIniSection = QStringLiteral("ExpressionForm");

// The grid's columns and their widths in pixels (0: as wide as the header asks).
struct TVarColumn {
  const char *field;
  int width;
};
const TVarColumn kVarColumns[] = {{"ID", 0},     {"Block", 85}, {"ValueName", 174},
                                  {"PlcID", 54}, {"FCode", 37}, {"WordNo", 33},
                                  {"BitNo", 33}, {"TypeI", 31}, {"Scale", 0}};

// A labelled list: the label above, the list below.
QWidget *LabelledList(const QString &caption, QLabel *&label, QListWidget *&list, const char *name, int width,
                      QWidget *parent) {
  auto *box = new QWidget(parent);
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  label = new QLabel(caption, box);
  list = new QListWidget(box);
  list->setObjectName(QString::fromLatin1(name));
  layout->addWidget(label);
  layout->addWidget(list, 1);
  box->resize(width, box->height());
  return box;
}

bool IsTokenChar(QChar ch) {
  const char16_t c = ch.unicode();
  // Characters outside ASCII stand for the code page's letters (codes 128 to 255).
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'.' || c == u',' || c >= 128;
}

} // namespace

const QStringList &TExpressionForm::FixedSysVars() {
  static const QStringList items{"sv_Second",        "sv_Minute",        "sv_Hour",       "sv_Day",
                                 "sv_Month",         "sv_Year",          "sv_Time",       "sv_Date",
                                 "sv_DayOfTheWeek",  "sv_AlarmRegister", "sv_Alarmed",    "sv_NewAlarm",
                                 "sv_NyugtazniKell", "sv_PlcError",      "sv_UnsentMails"};
  return items;
}

const QStringList &TExpressionForm::OperatorItems() {
  static const QStringList items{QStringLiteral("Aritmetikai műveletek"),
                                 QStringLiteral("+"),
                                 QStringLiteral("-"),
                                 QStringLiteral("*"),
                                 QStringLiteral("/"),
                                 QStringLiteral("^ hatvány"),
                                 QStringLiteral("\\ osztás egész érték"),
                                 QStringLiteral("% maradék"),
                                 QString(),
                                 QStringLiteral("Logikai műveletek"),
                                 QStringLiteral(">"),
                                 QStringLiteral("<"),
                                 QStringLiteral(">="),
                                 QStringLiteral("<="),
                                 QStringLiteral("="),
                                 QStringLiteral("<>"),
                                 QStringLiteral("! not"),
                                 QStringLiteral("& and"),
                                 QStringLiteral("| or"),
                                 QStringLiteral("xor"),
                                 QString(),
                                 QStringLiteral("Bitenkénti műveletek"),
                                 QStringLiteral("&& and"),
                                 QStringLiteral("|| or"),
                                 QStringLiteral("!! not"),
                                 QStringLiteral("bxor xor"),
                                 QStringLiteral(">> jobbra léptet"),
                                 QStringLiteral("<< balra léptet")};
  return items;
}

const QStringList &TExpressionForm::FunctionItems() {
  static const QStringList items{"sqrt(x) ",
                                 "exp(x) ",
                                 "log(x)",
                                 "lg(x) (log base 10) ",
                                 "int(x) (integer part of a number) ",
                                 "frac(x) (fractional part of a number)",
                                 "abs(x) ",
                                 "sign(x) ",
                                 "trunc(x) (truncates value to a specified number of digits)",
                                 "round(x) (rounds value to a specified number of digits) ",
                                 "max(x,y...)",
                                 "min(x,y,...)",
                                 "count(x,y,...) ",
                                 "sum(x,y,...)",
                                 "sumofsquares(x,y,...)",
                                 "avg(x,y,...) ",
                                 "variance(x,y,...) ",
                                 "variancep(x,y,...) ",
                                 "stddev(x,y,...) ",
                                 "stddevp(x,y,...) ",
                                 "iff(cond,x,y) (if cond = true then result = x else result = y) ",
                                 "sin(x)",
                                 "cos(x)",
                                 "tan(x)",
                                 "sinh(x)",
                                 "cosh(x) ",
                                 "tanh(x)",
                                 "asin(x)",
                                 "acos(x)",
                                 "atan(x)",
                                 "asinh(x) ",
                                 "acosh(x) ",
                                 "atanh(x) "};
  return items;
}

// The item cut at its first blank, when at most two characters remain: the group titles, the
// empty lines and the word operators insert nothing.
QString TExpressionForm::OperatorText(const QString &item) {
  const QString op = item.section(QLatin1Char(' '), 0, 0);
  return op.size() <= 2 ? op : QString();
}

// The item cut at its first blank, with its sample arguments emptied: "(x)" becomes "()", and a
// list "(x,y,...)" or the condition "(cond,x,y)" becomes "(,,)".
QString TExpressionForm::FunctionText(const QString &item) {
  QString f = item.section(QLatin1Char(' '), 0, 0);
  f.replace(QStringLiteral("(x)"), QStringLiteral("()"));
  for (const QString &args : {QStringLiteral("(x,y,...)"), QStringLiteral("(cond,x,y)")}) {
    const qsizetype at = f.indexOf(args);
    if (at >= 0)
      return f.left(at) + QStringLiteral("(,,)");
  }
  return f;
}

QString TExpressionForm::WithoutLastToken(const QString &text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).unicode() <= 32)
    --end;
  if (end == 0)
    return QString();
  const bool token = IsTokenChar(text.at(end - 1));
  while (end > 0 && IsTokenChar(text.at(end - 1)) == token)
    --end;
  return text.left(end);
}

TExpressionForm::TExpressionForm(TDm &dm, IExpressionHost &host, QWidget *parent)
    : QDialog(parent), dm(dm), host(host) {
  setObjectName(QStringLiteral("ExpressionForm"));
  setWindowTitle(QStringLiteral("Képlet építő"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  auto *layout = new QVBoxLayout(this);

  Edit1 = new QPlainTextEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMinimumWidth(854);
  Edit1->setFixedHeight(81);
  connect(Edit1, &QPlainTextEdit::textChanged, this, &TExpressionForm::Edit1Change);
  layout->addWidget(Edit1);
  ErrLine = new QLabel(this);
  ErrLine->setObjectName(QStringLiteral("ErrLine"));
  ErrLine->setWordWrap(true);
  ErrLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(ErrLine);

  auto *buttons = new QHBoxLayout;
  cyBitBtn1 = new QPushButton(QStringLiteral("OKÉ"), this);
  cyBitBtn1->setObjectName(QStringLiteral("cyBitBtn1"));
  cyBitBtn4 = new QPushButton(QStringLiteral("Vissza"), this);
  cyBitBtn4->setObjectName(QStringLiteral("cyBitBtn4"));
  cyBitBtn4->setDefault(true);
  cyBitBtn3 = new QPushButton(QStringLiteral("Új változó"), this);
  cyBitBtn3->setObjectName(QStringLiteral("cyBitBtn3"));
  cyBitBtn1->setAutoDefault(false);
  cyBitBtn3->setAutoDefault(false);
  buttons->addWidget(cyBitBtn1);
  buttons->addWidget(cyBitBtn4);
  buttons->addWidget(cyBitBtn3);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(cyBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(cyBitBtn4, &QPushButton::clicked, this, &TExpressionForm::cyBitBtn4Click);
  connect(cyBitBtn3, &QPushButton::clicked, this, &TExpressionForm::cyBitBtn3Click);

  Splitter = new QSplitter(Qt::Horizontal, this);
  QLabel *sysVarsLabel = nullptr;
  Splitter->addWidget(
      LabelledList(QStringLiteral("Rendszer változók"), sysVarsLabel, SysVars, "SysVars", 104, Splitter));
  Splitter->addWidget(
      LabelledList(QStringLiteral("Műveletek"), OperatorsLabel, Operators, "Operators", 113, Splitter));
  OperatorsLabel->setObjectName(QStringLiteral("OperatorsLabel"));
  SysVars->addItems(FixedSysVars());
  Operators->addItems(OperatorItems());

  TDataSet &valuesSets = dm.DataSet(QStringLiteral("ValuesSetsT"));
  varRows = new TDataSetModel(&valuesSets, this);
  varRows->SetReadOnly(true);
  QStringList fields;
  for (const TVarColumn &c : kVarColumns)
    fields << QString::fromLatin1(c.field);
  varRows->SetColumns(fields);
  varRows->SetDisplayLookup(QStringLiteral("PlcID"), &dm.DataSet(QStringLiteral("PlcT")),
                            QStringLiteral("ID"), QStringLiteral("Name"));
  varRows->SetDisplayLookup(QStringLiteral("FCode"), &dm.DataSet(QStringLiteral("FCodeT")),
                            QStringLiteral("FCode"), QStringLiteral("Name"));
  varRows->SetDisplayLookup(QStringLiteral("TypeI"), &dm.DataSet(QStringLiteral("ValueTypeT")),
                            QStringLiteral("ID"), QStringLiteral("ValueType"));
  VarGrid = new TFilterGrid(varRows, QStringLiteral("Írj be egy szűrőt"), Splitter);
  VarGrid->setObjectName(QStringLiteral("VarGrid"));
  VarView = VarGrid->View;
  VarView->setObjectName(QStringLiteral("VarView"));
  VarView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VarView->setSelectionBehavior(QAbstractItemView::SelectRows);
  VarView->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int c = 0; c < int(std::size(kVarColumns)); ++c)
    if (kVarColumns[c].width > 0)
      VarView->setColumnWidth(c, kVarColumns[c].width);
  VarView->setColumnHidden(0, true);
  connect(VarView, &QTableView::doubleClicked, this,
          [this](const QModelIndex &index) { VarViewCellDblClick(index.row()); });
  Splitter->addWidget(VarGrid);

  Splitter->addWidget(
      LabelledList(QStringLiteral("Függvények"), FunctionsLabel, FuncList, "FuncList", 203, Splitter));
  FunctionsLabel->setObjectName(QStringLiteral("FunctionsLabel"));
  FuncList->addItems(FunctionItems());
  Splitter->setStretchFactor(2, 1);
  Splitter->setSizes({104, 113, 967 - 104 - 113 - 203, 203});
  layout->addWidget(Splitter, 1);

  connect(SysVars, &QListWidget::itemDoubleClicked, this, &TExpressionForm::SysVarsDblClick);
  connect(Operators, &QListWidget::itemDoubleClicked, this, &TExpressionForm::OperatorsDblClick);
  connect(FuncList, &QListWidget::itemDoubleClicked, this, &TExpressionForm::FuncListDblClick);

  resize(967, 554);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  LoadPlacement();
}

TExpressionForm::~TExpressionForm() = default;

void TExpressionForm::LoadPlacement() {
  const TIniFile ini(ProgramIniPath());
  if (ini.ValueExists(kIniSection, QStringLiteral("Width"))) {
    const QRect r(ini.ReadInteger(kIniSection, QStringLiteral("Left"), x()),
                  ini.ReadInteger(kIniSection, QStringLiteral("Top"), y()),
                  ini.ReadInteger(kIniSection, QStringLiteral("Width"), width()),
                  ini.ReadInteger(kIniSection, QStringLiteral("Height"), height()));
    resize(r.size().expandedTo(minimumSizeHint()));
    move(r.topLeft());
  }
  for (int c = 0; c < VarGrid->FilterRow.size(); ++c)
    VarGrid->FilterRow[c]->setText(ini.ReadString(
        kIniSection, QStringLiteral("Filter.") + QString::fromLatin1(kVarColumns[c].field), QString()));
}

void TExpressionForm::StorePlacement() {
  TIniFile ini(ProgramIniPath());
  ini.WriteInteger(kIniSection, QStringLiteral("Left"), x());
  ini.WriteInteger(kIniSection, QStringLiteral("Top"), y());
  ini.WriteInteger(kIniSection, QStringLiteral("Width"), width());
  ini.WriteInteger(kIniSection, QStringLiteral("Height"), height());
  for (int c = 0; c < VarGrid->FilterRow.size(); ++c)
    ini.WriteString(kIniSection, QStringLiteral("Filter.") + QString::fromLatin1(kVarColumns[c].field),
                    VarGrid->FilterRow[c]->text());
}

void TExpressionForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  FormShow();
}

void TExpressionForm::FormShow() {
  for (QWidget *w : {static_cast<QWidget *>(Operators), static_cast<QWidget *>(OperatorsLabel),
                     static_cast<QWidget *>(FuncList), static_cast<QWidget *>(FunctionsLabel)})
    w->setEnabled(!OnlyOne);
  Edit1Change();
  Edit1->setFocus();
  Edit1->selectAll();
  host.SetPlcErrors();
  for (int i = SysVars->count() - 1; i >= 10; --i) {
    const QString item = SysVars->item(i)->text();
    if (item.startsWith(QLatin1String("sv_PlcError.")) || item.startsWith(QLatin1String("eletjel.")))
      delete SysVars->takeItem(i);
  }
  for (const QString &name : host.PlcNames())
    SysVars->addItem(QStringLiteral("sv_PlcError.") + name);
  try {
    QSqlQuery q =
        dm.Connection.Exec(QStringLiteral("SELECT ID, Block, ValueName FROM ValuesSets WHERE LifeSign > 0"));
    while (q.next())
      SysVars->addItem(QStringLiteral("eletjel.") + q.value(1).toString() + QLatin1Char('.') +
                       q.value(2).toString());
  } catch (const EDatabaseError &err) {
    ErrLine->setText(err.Message());
  }
}

void TExpressionForm::Edit1Change() {
  const TExpressionCheck check = CheckExpression(host, Edit1->toPlainText());
  textInError = check.Failed;
  PaintExpressionCheck(Edit1, ErrLine, check);
}

void TExpressionForm::Insert(const QString &text) {
  if (!text.isEmpty())
    Edit1->insertPlainText(text);
}

void TExpressionForm::SysVarsDblClick() {
  if (QListWidgetItem *item = SysVars->currentItem())
    Insert(item->text());
}

void TExpressionForm::OperatorsDblClick() {
  if (QListWidgetItem *item = Operators->currentItem(); item && !OnlyOne)
    Insert(OperatorText(item->text()));
}

void TExpressionForm::FuncListDblClick() {
  if (QListWidgetItem *item = FuncList->currentItem(); item && !OnlyOne)
    Insert(FunctionText(item->text()));
}

void TExpressionForm::VarViewCellDblClick(int row) {
  // The row is read from the grid: the variables' dataset may be the one whose field is edited,
  // so its current record must not move.
  const QModelIndex at = VarGrid->Filter->mapToSource(VarGrid->Filter->index(row, 0));
  if (!at.isValid())
    return;
  const QString block = varRows->index(at.row(), 1).data(Qt::EditRole).toString();
  const QString name = varRows->index(at.row(), 2).data(Qt::EditRole).toString();
  if (OnlyOne)
    Edit1->selectAll();
  Insert(block.isEmpty() ? name : block + QLatin1Char('.') + name);
}

void TExpressionForm::cyBitBtn4Click() {
  Edit1->setPlainText(WithoutLastToken(Edit1->toPlainText()));
  Edit1->moveCursor(QTextCursor::End);
}

void TExpressionForm::cyBitBtn3Click() {
  host.UjValueBtnClick(cyBitBtn3);
}

void TExpressionForm::done(int result) {
  // A pending edit of the focused control completes when the focus leaves it.
  focusNextChild();
  focusPreviousChild();
  if (textInError && !Edit1->toPlainText().isEmpty())
    host.UjValueBtnClick(this);
  StorePlacement();
  QDialog::done(result);
}

void TExpressionForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    host.HH(QStringLiteral("képletépítő"));
    return;
  }
  QDialog::keyPressEvent(e);
}

// The title bar's help button.
bool TExpressionForm::event(QEvent *e) {
  if (e->type() == QEvent::EnterWhatsThisMode) {
    QWhatsThis::leaveWhatsThisMode();
    host.HH(QStringLiteral("képletépítő"));
    return true;
  }
  return QDialog::event(e);
}

void EditFieldExpression(TExpressionForm &form, TDataSet &dataSet, const QString &fieldName, bool onlyOne) {
  try {
    form.FieldName = fieldName;
    form.Edit1->setPlainText(dataSet.FieldByName(fieldName).AsString());
    form.OnlyOne = onlyOne;
    if (form.exec() != QDialog::Accepted)
      return;
    if (dataSet.State() != TDataSetState::Edit && dataSet.State() != TDataSetState::Insert)
      dataSet.Edit();
    dataSet.FieldByName(fieldName).SetAsString(form.Edit1->toPlainText());
  } catch (...) {
    // A failure leaves the field as it was.
  }
}

} // namespace tarvindo
