#include "StackPage.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "StackForm.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace tarvindo {

namespace {

QPushButton *Button(QWidget *parent, const char *name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

QTableView *View(QWidget *parent, const char *name, TDataSetModel *model) {
  auto *v = new QTableView(parent);
  v->setObjectName(QLatin1String(name));
  v->setModel(model);
  v->setEditTriggers(QAbstractItemView::NoEditTriggers);
  v->setSelectionBehavior(QAbstractItemView::SelectRows);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  QObject::connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, v,
                   [model](const QModelIndex &current) {
                     if (current.isValid())
                       model->SelectRow(current.row());
                   });
  return v;
}

} // namespace

TStackPage::TStackPage(TDm &dm, IRecordEditor &editor, QWidget *parent)
    : QWidget(parent), dm(dm), editor(editor) {
  setObjectName(QStringLiteral("VeremPage"));
  stacks = new TDataSetModel(&dm.DataSet(QStringLiteral("StackT")), this);
  stacks->SetReadOnly(true);
  levels = new TDataSetModel(&dm.DataSet(QStringLiteral("StackFieldsT")), this);
  levels->SetReadOnly(true);
  // A level names its variables by id: the grid shows each as its long name, id, PLC and word.
  TDataSet *variables = &dm.DataSet(QStringLiteral("ValuesSetsT"));
  const QString shown = QStringLiteral("LongName;ID;PlcID;WordNo");
  levels->SetDisplayLookup(QStringLiteral("KeyField"), variables, QStringLiteral("ID"), shown);
  for (int i = 0; i < 10; ++i)
    levels->SetDisplayLookup(QStringLiteral("ValueField%1").arg(i), variables, QStringLiteral("ID"), shown);
  StackView = View(this, "StackView", stacks);
  StackFieldsView = View(this, "StackFieldsView", levels);

  auto *layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Verem tárolók"), this), 0, 0);
  layout->addWidget(StackView, 1, 0);
  auto *stackButtons = new QHBoxLayout;
  const std::pair<const char *, QString> stackCaptions[] = {{"BitBtn3", QStringLiteral("Új verem tároló")},
                                                            {"BitBtn4", QStringLiteral("Javít")},
                                                            {"BitBtn5", QStringLiteral("Teszt fájl")},
                                                            {"BitBtn7", QStringLiteral("Töröl")}};
  const std::function<void()> stackHandlers[] = {[this] { BitBtn3Click(); }, [this] { BitBtn4Click(); },
                                                 [this] { BitBtn5Click(); }, [this] { BitBtn7Click(); }};
  for (int i = 0; i < 4; ++i) {
    QPushButton *b = Button(this, stackCaptions[i].first, stackCaptions[i].second);
    connect(b, &QPushButton::clicked, this, stackHandlers[i]);
    stackButtons->addWidget(b);
  }
  stackButtons->addStretch(1);
  layout->addLayout(stackButtons, 2, 0);
  layout->addWidget(new QLabel(QStringLiteral("Verem szintek"), this), 3, 0);
  layout->addWidget(StackFieldsView, 4, 0);
  auto *levelButtons = new QHBoxLayout;
  const std::pair<const char *, QString> levelCaptions[] = {
      {"BitBtn10", QStringLiteral("Verem szint hozzáadás")},
      {"BitBtn16", QStringLiteral("Javít")},
      {"BitBtn11", QStringLiteral("Töröl")}};
  const std::function<void()> levelHandlers[] = {[this] { BitBtn10Click(); }, [this] { BitBtn16Click(); },
                                                 [this] { BitBtn11Click(); }};
  for (int i = 0; i < 3; ++i) {
    QPushButton *b = Button(this, levelCaptions[i].first, levelCaptions[i].second);
    connect(b, &QPushButton::clicked, this, levelHandlers[i]);
    levelButtons->addWidget(b);
  }
  levelButtons->addStretch(1);
  layout->addLayout(levelButtons, 5, 0);

  AskYesNo = [this](const QString &text) {
    return QMessageBox::question(this, QStringLiteral("Verem"), QString(text).replace(u'\r', u'\n'),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  ShowMessage = [this](const QString &text) {
    QMessageBox::information(this, QStringLiteral("Verem"), text);
  };
  ShowStackForm = [](TStackForm &form) { form.exec(); };
}

void TStackPage::BitBtn3Click() {
  editor.TorzsNewRecord(dm.DataSet(QStringLiteral("StackT")));
}
void TStackPage::BitBtn4Click() {
  TDataSet &t = dm.DataSet(QStringLiteral("StackT"));
  if (!t.IsEmpty())
    editor.TorzsModRecord(t);
}
void TStackPage::BitBtn7Click() {
  TDataSet &t = dm.DataSet(QStringLiteral("StackT"));
  if (!t.IsEmpty())
    editor.TorzsDelRecord(t);
}
void TStackPage::BitBtn10Click() {
  if (!dm.DataSet(QStringLiteral("StackT")).IsEmpty())
    editor.TorzsNewRecord(dm.DataSet(QStringLiteral("StackFieldsT")));
}
void TStackPage::BitBtn16Click() {
  TDataSet &t = dm.DataSet(QStringLiteral("StackFieldsT"));
  if (!t.IsEmpty())
    editor.TorzsModRecord(t);
}
void TStackPage::BitBtn11Click() {
  TDataSet &t = dm.DataSet(QStringLiteral("StackFieldsT"));
  if (!t.IsEmpty())
    editor.TorzsDelRecord(t);
}

void TStackPage::BitBtn5Click() {
  TDataSet &stack = dm.DataSet(QStringLiteral("StackT"));
  if (stack.IsEmpty())
    return;
  TSqlTable &filter = dm.Table(QStringLiteral("StackFilterT"));
  if (!OpenTable(filter))
    return;
  if (filter.IsEmpty()) {
    filter.Append();
    filter.Post();
  }
  if (!editor.TorzsModRecord(filter))
    return;
  const int stackId = stack.FieldByName("ID").AsInteger();
  const QString table = QStringLiteral("stackt") + QString::number(stackId);
  TConnection &data = dm.ConnectData;
  const TSqlDialect d = data.Dialect();
  QStringList columns;
  for (const char *c : {"id", "Idopont", "KeyValue", "Value0", "Value1", "Value2", "Value3", "Value4",
                        "Value5", "Value6", "Value7", "Value8", "Value9"})
    columns << QuoteIdent(QString::fromLatin1(c).toLower(), d) + QStringLiteral(" AS ") +
                   QStringLiteral("\"%1\"").arg(QLatin1String(c));
  const QString all =
      QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), QuoteIdent(table, d));
  const QString order = QStringLiteral(" ORDER BY ") + QuoteIdent(QStringLiteral("keyvalue"), d);
  const TField &start = filter.FieldByName("StartKeyValue");
  const TField &end = filter.FieldByName("EndKeyValue");
  TSqlQuery rows(&data);
  auto open = [&](const QString &sql, bool range) {
    rows.Close();
    rows.SetSql(sql);
    rows.ClearParams();
    if (range) {
      rows.SetParam(QStringLiteral("startkey"), start.AsVariant());
      rows.SetParam(QStringLiteral("endkey"), end.AsVariant());
    }
    try {
      rows.Open();
      return true;
    } catch (...) {
      WErrorInfo(QStringLiteral("Hiba a verem lekérdezésekor. ") + CurrentExceptionText() +
                 QStringLiteral("  ") + sql);
      return false;
    }
  };
  if (!open(all + QStringLiteral(" WHERE ") + QuoteIdent(QStringLiteral("keyvalue"), d) +
                QStringLiteral(" BETWEEN :startkey AND :endkey") + order,
            true))
    return;
  if (rows.IsEmpty() &&
      AskYesNo(QStringLiteral("Nincsenek adatok a megadott feltételekkel.\rStart: ") + start.AsString() +
               QStringLiteral("\rEnd: ") + end.AsString() + QStringLiteral("\rKigyűjti az összes adatot?")))
    open(all + order, false);
  if (!rows.Active() || rows.IsEmpty()) {
    ShowMessage(QStringLiteral("Nem találtam adatokat."));
    return;
  }
  TStackForm form(rows, stackId, start.AsString(), end.AsString(), this);
  unsigned mask = 0;
  TDataSet &level = dm.DataSet(QStringLiteral("StackFieldsT"));
  if (level.Active() && !level.IsEmpty())
    for (int n = 1; n <= 9; ++n)
      if (level.FieldByName(QStringLiteral("ValueField%1").arg(n)).AsInteger() > 0)
        mask |= 1u << n;
  form.SetValueColumns(mask);
  ShowStackForm(form);
}

} // namespace tarvindo
