#include "SaveDataPCForm.h"

#include "DataSetModel.h"
#include "DialogButtons.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

TTableDef SetByPCDef() {
  TTableDef def;
  def.name = QStringLiteral("SetByPC");
  TFieldDef id;
  id.name = QStringLiteral("ID");
  id.type = TFieldType::AutoInc;
  TFieldDef save;
  save.name = QStringLiteral("SaveData");
  save.type = TFieldType::Boolean;
  TFieldDef pc;
  pc.name = QStringLiteral("PcName");
  pc.type = TFieldType::String;
  pc.size = 20;
  def.fields = {id, save, pc};
  return def;
}

} // namespace

TSaveDataPCForm::TSaveDataPCForm(TConnection *connection, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SaveDataPCForm"));
  setWindowTitle(QStringLiteral("Adatmentés kiválasztása"));
  setModal(true);
  Label1 = new QLabel(
      QStringLiteral(
          "Több számítógép van kijelölve az adatmentésre. Válassza ki hogy melyik számítógépen "
          "akarja menteni az adatokat. Ha másik számítógép státuszát módosítja, akkor azon a gépen "
          "újra kell indítani a programot. Csak egy számítógép mentheti az adatokat."),
      this);
  Label1->setWordWrap(true);

  SetByPCT = std::make_unique<TSqlTable>(SetByPCDef(), connection);
  SetByPCT->SetName(QStringLiteral("SetByPCT"));
  SetByPCT->Open();

  PCGrid = new QTableView(this);
  PCGrid->setObjectName(QStringLiteral("PCGrid"));
  model = new TDataSetModel(SetByPCT.get(), this);
  model->SetColumns({QStringLiteral("PcName"), QStringLiteral("SaveData")});
  PCGrid->setModel(model);
  PCGrid->horizontalHeader()->setStretchLastSection(true);
  connect(model, &TDataSetModel::EditFailed, this,
          [this](const QString &message) { QMessageBox::warning(this, windowTitle(), message); });

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"));
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  QHBoxLayout *buttons = OkCancelRow(okCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(PCGrid, 1);
  layout->addLayout(buttons);
  resize(480, 320);
}

TSaveDataPCForm::~TSaveDataPCForm() = default;

int TSaveDataPCForm::MarkedCount() {
  int marked = 0;
  for (SetByPCT->First(); !SetByPCT->Eof(); SetByPCT->Next())
    if (SetByPCT->FieldByName("SaveData").AsBoolean())
      ++marked;
  return marked;
}

void TSaveDataPCForm::done(int result) {
  const bool editing = SetByPCT->State() == TDataSetState::Edit || SetByPCT->State() == TDataSetState::Insert;
  if (Ending && Ending()) {
    // Nobody is asked any more: a box here would hold the station's end for good.
    if (editing)
      SetByPCT->Cancel();
    QDialog::done(QDialog::Rejected);
    return;
  }
  if (editing) {
    // An edit left open is kept only when the choice is confirmed.
    if (result == QDialog::Accepted)
      SetByPCT->Post();
    else
      SetByPCT->Cancel();
  }
  const int marked = MarkedCount();
  if (marked > 1) {
    QMessageBox::information(this, windowTitle(), QStringLiteral("Több PC van kijelölve. Csak egy lehet."));
    return;
  }
  if (marked == 0) {
    QMessageBox::information(this, windowTitle(),
                             QStringLiteral("Nincs PC kijelölve. Egyet ki kell jelölni."));
    return;
  }
  QDialog::done(result);
}

QStringList KeepFirstSavingPc(TConnection &connection) {
  const TSqlDialect d = connection.Dialect();
  const QString id = QuoteIdent(QStringLiteral("ID"), d);
  const QString saveData = QuoteIdent(QStringLiteral("SaveData"), d);
  const QString table = QuoteIdent(QStringLiteral("SetByPC"), d);
  const QVariant marked = StorageValue(TFieldType::Boolean, true, d);
  QSqlQuery q = connection.Exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
                                    .arg(id, QuoteIdent(QStringLiteral("PcName"), d), table, saveData),
                                {marked});
  QVariant firstId;
  QStringList names;
  while (q.next()) {
    if (names.isEmpty())
      firstId = q.value(0);
    names.append(q.value(1).toString());
  }
  if (names.size() < 2)
    return names;
  connection.Exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ? AND %3 <> ?").arg(table, saveData, id),
                  {StorageValue(TFieldType::Boolean, false, d), marked, firstId});
  return names;
}

void TSaveDataPCForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && FormHelp) {
    FormHelp(QString());
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
