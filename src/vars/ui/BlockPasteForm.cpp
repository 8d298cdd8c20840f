#include "BlockPasteForm.h"

#include "AddressNames.h"
#include "BlockPasteRules.h"
#include "CaseFold.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "EventExpForm.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "ValuesGrid.h"
#include "VarChoices.h"
#include "VarTableRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The expression columns of an object row that name variables.
const char *const kExpressionColumns[] = {"CaptionValue", "CaptionValueMax", "CaptionValueMin", "Visible",
                                          "Blink",        "ColorValue",      "Rotating",        "Rotation",
                                          "Sebesseg",     "Reverse",         "SectorLoLo",      "SectorLow",
                                          "SectorHi",     "SectorHiHi",      "Minimum",         "Maximum"};

// The address spaces each start address moves: %MW with its double and float spaces, %M, %I, %IW.
const QList<int> kStartSpaces[4] = {{3, 7, 11}, {1}, {2}, {4}};
// The space whose next free address each start address proposes.
const int kStartSpace[4] = {3, 1, 2, 4};
const char *const kStartFields[4] = {"WordNo", "MNo", "INo", "IWNo"};

TTableDef Def(const char *name, std::initializer_list<TFieldDef> fields) {
  TTableDef def;
  def.name = QString::fromLatin1(name);
  def.fields = fields;
  return def;
}

TFieldDef Labelled(TFieldDef f, const QString &label) {
  f.label = label;
  return f;
}

using F = TFieldType;

TTableDef EventExpDef() {
  return Def(
      "EventExpT",
      {TFieldDef::Make(QStringLiteral("Id"), F::Integer),
       Labelled(TFieldDef::Make(QStringLiteral("EventGroupID"), F::Integer),
                QStringLiteral("Esemény csoport")),
       Labelled(TFieldDef::Make(QStringLiteral("ExpOn"), F::Memo), QStringLiteral("Bekapcsolás feltétel")),
       Labelled(TFieldDef::Make(QStringLiteral("StrOn"), F::String, 250), QStringLiteral("Esemény szöveg")),
       Labelled(TFieldDef::Make(QStringLiteral("AlarmOn"), F::Boolean), QStringLiteral("Riaszt?")),
       Labelled(TFieldDef::Make(QStringLiteral("AlarmOnScan"), F::Integer), QStringLiteral("OnScan")),
       Labelled(TFieldDef::Make(QStringLiteral("ExpOff"), F::Memo), QStringLiteral("Kikapcsolás feltétel")),
       Labelled(TFieldDef::Make(QStringLiteral("StrOff"), F::String, 250),
                QStringLiteral("Kikapcsoláshoz üzenet")),
       Labelled(TFieldDef::Make(QStringLiteral("AlarmOff"), F::Boolean), QStringLiteral("Riaszt?")),
       TFieldDef::Make(QStringLiteral("EventOff"), F::Boolean),
       Labelled(TFieldDef::Make(QStringLiteral("AlarmOffScan"), F::Integer), QStringLiteral("OffScan")),
       Labelled(TFieldDef::Make(QStringLiteral("MapID"), F::Integer), QStringLiteral("Térkép"))});
}

// The variable grid: the rows that collide with the project's variables are drawn marked.
class TValuesModel : public TDataSetModel {
 public:
  TValuesModel(TDataSet *dataSet, const TBlockPaste &form, QObject *parent)
      : TDataSetModel(dataSet, parent), form(form) {}
  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
      const TRecord *row = Row(index.row());
      const int mark = row ? form.Collision(*row) : 0;
      // The alarm styles: a used address high (red, yellow text), a used name low (navy, aqua).
      if (mark == 1)
        return QColor(role == Qt::BackgroundRole ? Qt::red : Qt::yellow);
      if (mark == 2)
        return role == Qt::BackgroundRole ? QColor(0, 0, 0x80) : QColor(0, 0xFF, 0xFF);
    }
    return TDataSetModel::data(index, role);
  }

 private:
  const TBlockPaste &form;
};

// The block list: the names in the file are not edited.
class TBlockListModel : public TDataSetModel {
 public:
  using TDataSetModel::TDataSetModel;
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags f = TDataSetModel::flags(index);
    if (index.column() == 0)
      f &= ~Qt::ItemIsEditable;
    return f;
  }
};

void PostPending(TDataSet &t) {
  if (t.Active() && (t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert))
    t.Post();
}

void CancelQuietly(TDataSet &t) {
  try {
    if (t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert)
      t.Cancel();
  } catch (...) {
    // Nothing is left to undo.
  }
}

} // namespace

TBlockPaste::TBlockPaste(TDm &dm, IAlarmExpressions &expressions, IRecordEditor &editor,
                         TDataSet &blockValues, TDataSet &blockExpression, TDataSet &clipboard,
                         QWidget *parent)
    : QDialog(parent),
      BlockT(Def("BlockT", {TFieldDef::Make(QStringLiteral("ID"), F::AutoInc),
                            Labelled(TFieldDef::Make(QStringLiteral("Block"), F::String, 50),
                                     QStringLiteral("Eredeti blokk név")),
                            Labelled(TFieldDef::Make(QStringLiteral("NewBlock"), F::String, 50),
                                     QStringLiteral("Új blokk név"))})),
      MoveDataT(Def("MoveDataT", {TFieldDef::Make(QStringLiteral("ID"), F::AutoInc),
                                  TFieldDef::Make(QStringLiteral("PlcID"), F::Integer),
                                  TFieldDef::Make(QStringLiteral("WordNo"), F::Integer),
                                  TFieldDef::Make(QStringLiteral("MNo"), F::Integer),
                                  TFieldDef::Make(QStringLiteral("INo"), F::Integer),
                                  TFieldDef::Make(QStringLiteral("IWNo"), F::Integer)})),
      EventExpT(EventExpDef()), dm(dm), expressions(expressions), editor(editor), BlockValuesT(blockValues),
      BlockExpressionT(blockExpression), ClipBoardT(clipboard) {
  setObjectName(QStringLiteral("BlockPaste"));
  setWindowTitle(QStringLiteral("Térkép blokk beillesztés"));
  BlockT.SetName(QStringLiteral("BlockT"));
  MoveDataT.SetName(QStringLiteral("MoveDataT"));
  EventExpT.SetName(QStringLiteral("EventExpT"));

  valuesModel = new TValuesModel(&BlockValuesT, *this, this);
  valuesModel->SetColumns({QStringLiteral("PlcID"), QStringLiteral("Block"), QStringLiteral("ValueName"),
                           QStringLiteral("TypeI"), QStringLiteral("FCode"), QStringLiteral("WordNo"),
                           QStringLiteral("BitNo"), QStringLiteral("Scale"), QStringLiteral("SaveFlag"),
                           QStringLiteral("LongName"), QStringLiteral("Expression"),
                           QStringLiteral("WriteToPlc"), QStringLiteral("LifeSign")});
  const auto lookup = [&](TDataSetModel *model, const char *field, const char *component, const char *key,
                          const char *result) {
    if (dm.HasDataSet(QString::fromLatin1(component)))
      model->SetDisplayLookup(QString::fromLatin1(field), &dm.DataSet(QString::fromLatin1(component)),
                              QString::fromLatin1(key), QString::fromLatin1(result));
  };
  lookup(valuesModel, "PlcID", "PlcT", "ID", "Name");
  lookup(valuesModel, "TypeI", "ValueTypeT", "ID", "ValueType");
  lookup(valuesModel, "FCode", "FCodeT", "FCode", "Name");
  lookup(valuesModel, "SaveFlag", "SaveFlagT", "SaveFlag", "SaveFlagStr");
  ValuesGrid = new QTableView(this);
  ValuesGrid->setObjectName(QStringLiteral("ValuesGrid"));
  ValuesGrid->setModel(valuesModel);
  ValuesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ValuesGrid->setItemDelegate(new TValueCellDelegate({}, false, ValuesGrid));
  std::vector<TChoice> plcs;
  if (dm.HasDataSet(QStringLiteral("PlcT"))) {
    TDataSet &plc = dm.DataSet(QStringLiteral("PlcT"));
    if (!plc.Active())
      plc.Open();
    for (int r = 0; r < plc.VisibleRowCount(); ++r) {
      TRecord rec;
      if (plc.VisibleRow(r, rec))
        plcs.push_back({rec.value(plc.TableDef().IndexOf(QStringLiteral("Name"))).toString(),
                        rec.value(plc.TableDef().IndexOf(QStringLiteral("ID")))});
    }
  }
  ValuesGrid->setItemDelegateForColumn(0, new TValueCellDelegate(plcs, false, ValuesGrid));
  ValuesGrid->setItemDelegateForColumn(3, new TValueCellDelegate(ValueTypeChoices(dm), false, ValuesGrid));
  ValuesGrid->setItemDelegateForColumn(4, new TValueCellDelegate(FCodeChoices(dm), false, ValuesGrid));
  ValuesGrid->setItemDelegateForColumn(8, new TValueCellDelegate(SaveFlagChoices(dm), false, ValuesGrid));
  connect(valuesModel, &TDataSetModel::EditFailed, this,
          [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); });

  blockModel = new TBlockListModel(&BlockT, this);
  blockModel->SetColumns({QStringLiteral("Block"), QStringLiteral("NewBlock")});
  BlockGrid = new QTableView(this);
  BlockGrid->setObjectName(QStringLiteral("BlockGrid"));
  BlockGrid->setModel(blockModel);
  connect(blockModel, &TDataSetModel::EditFailed, this,
          [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); });
  BlockT.BeforePost = [](TDataSet &t) {
    const QString refusal = BlockNameRefusal(t.FieldByName("NewBlock").AsString());
    if (!refusal.isEmpty())
      throw EDatabaseError(refusal);
  };
  BlockT.AfterPost = [this](TDataSet &) {
    if (!InitOk)
      return;
    try {
      BlockRenamed();
    } catch (const std::exception &e) {
      // The name stays in the list; the variables keep what they had.
      QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
    }
  };

  eventModel = new TDataSetModel(&EventExpT, this);
  eventModel->SetColumns({QStringLiteral("EventGroupID"), QStringLiteral("ExpOn"), QStringLiteral("StrOn"),
                          QStringLiteral("AlarmOn"), QStringLiteral("AlarmOnScan"), QStringLiteral("ExpOff"),
                          QStringLiteral("StrOff"), QStringLiteral("AlarmOff"), QStringLiteral("EventOff"),
                          QStringLiteral("AlarmOffScan"), QStringLiteral("MapID")});
  lookup(eventModel, "EventGroupID", "EventGroupT", "ID", "EventGroup");
  lookup(eventModel, "MapID", "MapsT", "ID", "MapName");
  EventGrid = new QTableView(this);
  EventGrid->setObjectName(QStringLiteral("EventGrid"));
  EventGrid->setModel(eventModel);
  EventGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(EventGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              eventModel->SelectRow(current.row());
          });

  PlcCombo = new QComboBox(this);
  for (const TChoice &c : plcs)
    PlcCombo->addItem(c.Text, c.Value);
  connect(PlcCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!showing && i >= 0)
      SetPlc(PlcCombo->itemData(i).toInt());
  });
  const QString startLabels[4] = {QStringLiteral("Kezdő cím (MW?)"), QStringLiteral("Kezdő cím (M?)"),
                                  QStringLiteral("Kezdő cím (I?)"), QStringLiteral("Kezdő cím (IW?)")};
  auto *placement = new QGridLayout;
  placement->addWidget(new QLabel(QStringLiteral("PLC"), this), 0, 0);
  placement->addWidget(PlcCombo, 1, 0);
  for (int g = 0; g < 4; ++g) {
    StartEdits[g] = new QSpinBox(this);
    StartEdits[g]->setObjectName(startLabels[g]);
    StartEdits[g]->setRange(g == 0 ? -65535 : 0, 65535);
    StartEdits[g]->setKeyboardTracking(false);
    connect(StartEdits[g], &QSpinBox::valueChanged, this, [this, g](int v) {
      if (!showing)
        SetStart(g, v);
    });
    placement->addWidget(new QLabel(startLabels[g], this), 0, g + 1);
    placement->addWidget(StartEdits[g], 1, g + 1);
  }

  DelEventBtn = new QPushButton(QStringLiteral("Töröl"), this);
  ModEventBtn = new QPushButton(QStringLiteral("Módosít"), this);
  connect(DelEventBtn, &QPushButton::clicked, this, [this] { DelEventBtnClick(); });
  connect(ModEventBtn, &QPushButton::clicked, this, [this] { ModEventBtnClick(); });
  EventsCheck = new QCheckBox(QStringLiteral("Események betöltése"), this);
  EventsCheck->setChecked(true);
  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  CancelBtn = new QPushButton(QStringLiteral("Mégse"), this);
  WithoutBtn = new QPushButton(QStringLiteral("Új változók nélkül"), this);
  WithoutBtn->setToolTip(
      QStringLiteral("Felteszi a térkép blokkot változók felvétele nélkül. \nA változókat kézzel "
                     "kell létrehozni, vagy a kifejezésekben átírni létező változókra."));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(WithoutBtn, &QPushButton::clicked, this, [this] { done(kBlockPasteWithoutVariables); });
  Progress = new QProgressBar(this);
  Progress->setVisible(false);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("A térkép blokkban szereplő változók"), this));
  layout->addWidget(ValuesGrid, 3);
  auto *explanation =
      new QLabel(QStringLiteral("Adja meg hogy a blokkban szereplő változók melyik plc-be, milyen "
                                "blokknéven, melyik címtől kezdve kerüljenek."),
                 this);
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  layout->addLayout(placement);
  layout->addWidget(BlockGrid, 1);
  layout->addWidget(new QLabel(QStringLiteral("A változókhoz tartozó események"), this));
  layout->addWidget(EventGrid, 2);
  auto *eventButtons = new QHBoxLayout;
  eventButtons->addWidget(DelEventBtn);
  eventButtons->addWidget(ModEventBtn);
  eventButtons->addWidget(EventsCheck);
  eventButtons->addStretch(1);
  layout->addLayout(eventButtons);
  layout->addWidget(Progress);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(WithoutBtn);
  layout->addLayout(buttons);
  resize(900, 700);
}

TBlockPaste::~TBlockPaste() {
  // The handlers reach this dialog; the tables outlive none of its widgets' models.
  BlockT.BeforePost = nullptr;
  BlockT.AfterPost = nullptr;
}

void TBlockPaste::FormShow() {
  InitOk = false;
  BlockT.Open();
  BlockT.EmptyTable();
  MoveDataT.Open();
  MoveDataT.EmptyTable();
  MoveDataT.Append();
  MoveDataT.Post();
  OVarT.clear();
  QStringList blocks;
  int lastPlc = -1;
  int minWordNo = 0;
  bool any = false;
  for (BlockValuesT.First(); !BlockValuesT.Eof(); BlockValuesT.Next()) {
    TOVar v;
    v.ID = BlockValuesT.FieldByName("ID").AsInteger();
    v.Block = BlockValuesT.FieldByName("Block").AsString();
    v.ValueName = BlockValuesT.FieldByName("ValueName").AsString();
    v.WordNo = BlockValuesT.FieldByName("WordNo").AsInteger();
    OVarT.append(v);
    if (!blocks.contains(v.Block))
      blocks.append(v.Block);
    lastPlc = BlockValuesT.FieldByName("PlcID").AsInteger();
    minWordNo = any ? std::min(minWordNo, v.WordNo) : v.WordNo;
    any = true;
  }

  const QStringList newBlocks = NewBlockNames(dm, blocks);
  for (int i = 0; i < blocks.size(); ++i) {
    BlockT.Append();
    BlockT.FieldByName("Block").SetAsString(blocks.at(i));
    BlockT.FieldByName("NewBlock").SetAsString(newBlocks.at(i));
    BlockT.Post();
  }
  BlockT.First();
  for (BlockValuesT.First(); !BlockValuesT.Eof(); BlockValuesT.Next()) {
    const QString newBlock = NewBlockOf(BlockValuesT.FieldByName("Block").AsString());
    if (newBlock != BlockValuesT.FieldByName("Block").AsString()) {
      BlockValuesT.Edit();
      BlockValuesT.FieldByName("Block").SetAsString(newBlock);
      BlockValuesT.Post();
    }
  }

  TDataSet &plc = dm.DataSet(QStringLiteral("PlcT"));
  if (!plc.Active())
    plc.Open();
  const QVariant found = plc.Lookup(QStringLiteral("ID"), {lastPlc}, QStringLiteral("ID"));
  const int plcId = found.isValid() && !found.isNull() ? found.toInt() : plc.FieldByName("ID").AsInteger();
  SetPlc(plcId);

  AddrMin = minWordNo + 1;
  BlockValuesT.SetIndexFieldNames(QStringLiteral("WordNo;BitNo;FCode"));

  usedBits.clear();
  usedWords.clear();
  usedNames.clear();
  try {
    QSqlQuery q = dm.Connection.Exec(
        QStringLiteral("select distinct PlcID, WordNo, BitNo from ValuesSets order by PlcID, WordNo, BitNo"));
    while (q.next()) {
      const QString word = q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
      usedWords.insert(word);
      usedBits.insert(word + QLatin1Char(':') + q.value(2).toString());
    }
  } catch (const std::exception &) {
    // Without the used addresses no row is marked.
  }
  try {
    QSqlQuery q = dm.Connection.Exec(
        QStringLiteral("select Block, ValueName from ValuesSets order by Block, ValueName"));
    while (q.next())
      usedNames.insert(FoldCase(q.value(0).toString()) + QLatin1Char('.') + FoldCase(q.value(1).toString()));
  } catch (const std::exception &) {
    // Without the used names no row is marked.
  }

  FillEventExp();
  InitOk = true;
  ValuesGrid->viewport()->update();
}

QString TBlockPaste::NewBlockOf(const QString &block) const {
  TMemTable &blocks = const_cast<TMemTable &>(BlockT);
  for (int r = 0; r < blocks.VisibleRowCount(); ++r) {
    TRecord rec;
    if (blocks.VisibleRow(r, rec) && rec.value(1).toString() == block)
      return rec.value(2).toString();
  }
  return block;
}

const TBlockPaste::TOVar *TBlockPaste::OVarOf(int id) const {
  for (const TOVar &v : OVarT)
    if (v.ID == id)
      return &v;
  return nullptr;
}

QString TBlockPaste::ReplaceBlockNames(const QString &text, const QString &newName) {
  return tarvindo::ReplaceBlockNames(text, BlockT.FieldByName("Block").AsString(), newName);
}

void TBlockPaste::FillEventExp() {
  QList<QPair<QString, QString>> renames;
  for (int r = 0; r < BlockT.VisibleRowCount(); ++r) {
    TRecord rec;
    if (BlockT.VisibleRow(r, rec))
      renames.append({rec.value(1).toString(), rec.value(2).toString()});
  }
  EventExpT.Open();
  EventExpT.EmptyTable();
  if (!BlockExpressionT.Active())
    return;
  for (BlockExpressionT.First(); !BlockExpressionT.Eof(); BlockExpressionT.Next()) {
    EventExpT.Append();
    CopyRecordFields(EventExpT, BlockExpressionT);
    if (TField *id = BlockExpressionT.FindField("Id"))
      EventExpT.FieldByName("Id").SetValue(id->AsVariant());
    for (const char *f : {"ExpOn", "ExpOff", "StrOn", "StrOff"}) {
      TField &field = EventExpT.FieldByName(f);
      if (!field.IsNull())
        field.SetAsString(ReplaceAllBlockNames(field.AsString(), renames));
    }
    EventExpT.Post();
  }
  EventExpT.First();
}

void TBlockPaste::BlockRenamed() {
  const QString block = BlockT.FieldByName("Block").AsString();
  const QString newBlock = BlockT.FieldByName("NewBlock").AsString();
  const QString sort = BlockValuesT.IndexFieldNames();
  BlockValuesT.SetIndexFieldNames(QString());
  for (BlockValuesT.First(); !BlockValuesT.Eof(); BlockValuesT.Next()) {
    const TOVar *v = OVarOf(BlockValuesT.FieldByName("ID").AsInteger());
    if (v && v->Block == block) {
      BlockValuesT.Edit();
      BlockValuesT.FieldByName("Block").SetAsString(newBlock);
      BlockValuesT.Post();
    }
  }
  BlockValuesT.SetIndexFieldNames(sort);
  FillEventExp();
}

void TBlockPaste::ShowStarts() {
  showing = true;
  for (int g = 0; g < 4; ++g)
    StartEdits[g]->setValue(MoveDataT.FieldByName(kStartFields[g]).AsInteger());
  const int i = PlcCombo->findData(MoveDataT.FieldByName("PlcID").AsVariant());
  PlcCombo->setCurrentIndex(i);
  showing = false;
}

void TBlockPaste::SetPlc(int plcId) {
  const QString sort = BlockValuesT.IndexFieldNames();
  BlockValuesT.SetIndexFieldNames(QString());
  for (BlockValuesT.First(); !BlockValuesT.Eof(); BlockValuesT.Next()) {
    BlockValuesT.Edit();
    BlockValuesT.FieldByName("PlcID").SetAsInteger(plcId);
    BlockValuesT.Post();
  }
  BlockValuesT.SetIndexFieldNames(sort);
  MoveDataT.Edit();
  MoveDataT.FieldByName("PlcID").SetAsInteger(plcId);
  for (int g = 0; g < 4; ++g)
    MoveDataT.FieldByName(kStartFields[g]).SetAsInteger(GetNewAddress(dm, plcId, kStartSpace[g]));
  MoveDataT.Post();
  ShowStarts();
  ValuesGrid->viewport()->update();
}

void TBlockPaste::SetStart(int group, int start) {
  if (!InitOk)
    return;
  MoveDataT.Edit();
  MoveDataT.FieldByName(kStartFields[group]).SetAsInteger(start);
  MoveDataT.Post();
  BlockValuesT.SetIndexFieldNames(QString());
  for (BlockValuesT.First(); !BlockValuesT.Eof(); BlockValuesT.Next()) {
    if (!kStartSpaces[group].contains(BlockValuesT.FieldByName("FCode").AsInteger()))
      continue;
    const TOVar *v = OVarOf(BlockValuesT.FieldByName("ID").AsInteger());
    if (!v)
      continue;
    BlockValuesT.Edit();
    BlockValuesT.FieldByName("WordNo").SetAsInteger(ShiftedAddress(start, v->WordNo, AddrMin));
    BlockValuesT.Post();
  }
  BlockValuesT.SetIndexFieldNames(QStringLiteral("WordNo;BitNo;FCode"));
  ValuesGrid->viewport()->update();
}

int TBlockPaste::Collision(const TRecord &row) const {
  if (!InitOk)
    return 0;
  const TTableDef &def = BlockValuesT.TableDef();
  const auto value = [&](const char *f) { return row.value(def.IndexOf(QString::fromLatin1(f))); };
  if (usedNames.contains(FoldCase(value("Block").toString()) + QLatin1Char('.') +
                         FoldCase(value("ValueName").toString())))
    return 2;
  const QString word =
      QString::number(value("PlcID").toInt()) + QLatin1Char(':') + QString::number(value("WordNo").toInt());
  if (value("TypeI").toInt() == 1)
    return usedBits.contains(word + QLatin1Char(':') + QString::number(value("BitNo").toInt())) ? 1 : 0;
  return usedWords.contains(word) ? 1 : 0;
}

void TBlockPaste::ModEventBtnClick() {
  if (!EventExpT.Active() || EventExpT.IsEmpty())
    return;
  TEventExpForm form(dm, EventExpT, expressions, this);
  form.FormHelp = FormHelp;
  form.exec();
}

void TBlockPaste::DelEventBtnClick() {
  if (EventExpT.Active() && !EventExpT.IsEmpty())
    editor.TorzsDelRecord(EventExpT);
}

void TBlockPaste::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && FormHelp) {
    FormHelp(QStringLiteral("térképblokkbeillesztése"));
    return;
  }
  QDialog::keyPressEvent(e);
}

void TBlockPaste::done(int result) {
  if (result == QDialog::Accepted || result == kBlockPasteWithoutVariables) {
    try {
      PostPending(BlockValuesT);
      PostPending(BlockT);
      PostPending(MoveDataT);
    } catch (const std::exception &e) {
      // An edit that cannot be stored keeps the dialog open with its reason.
      QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
      return;
    }
    if (result == QDialog::Accepted) {
      Progress->setMaximum(std::max(1, ClipBoardT.RecordCount()));
      Progress->setValue(0);
      Progress->setVisible(true);
      RewriteControls();
      AppendVariables();
    }
  }
  QDialog::done(result);
}

void TBlockPaste::RewriteControls() {
  QList<TLoadedVar> vars;
  for (const TOVar &v : OVarT) {
    const QVariant name = BlockValuesT.Lookup(QStringLiteral("ID"), {v.ID}, QStringLiteral("ValueName"));
    vars.append({v.ValueName, v.Block, NewBlockOf(v.Block), name.isValid() ? name.toString() : v.ValueName});
  }
  int done = 0;
  for (ClipBoardT.First(); !ClipBoardT.Eof(); ClipBoardT.Next()) {
    for (const char *column : kExpressionColumns) {
      TField *field = ClipBoardT.FindField(column);
      if (!field || field->AsString().isEmpty())
        continue;
      const QString text = field->AsString();
      const QString rewritten = RewriteReferences(text, vars);
      if (rewritten == text)
        continue;
      try {
        ClipBoardT.Edit();
        field->SetAsString(rewritten);
        ClipBoardT.Post();
      } catch (const std::exception &) {
        // The object keeps its old text.
        CancelQuietly(ClipBoardT);
      }
    }
    Progress->setValue(std::min(Progress->maximum(), ++done));
  }
}

void TBlockPaste::AppendVariables() {
  TDataSet &values = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!values.Active())
    values.Open();
  Progress->setValue(0);
  int done = 0;
  for (BlockValuesT.First(); !BlockValuesT.Eof(); BlockValuesT.Next()) {
    Progress->setValue(std::min(Progress->maximum(), ++done));
    const QString block = BlockValuesT.FieldByName("Block").AsString();
    const QString name = BlockValuesT.FieldByName("ValueName").AsString();
    // A variable the project's rules refuse is left out here, before their message box would ask
    // the user about each one.
    if (VarNameRefusal(name) || VarNameTaken(dm, block, name, QVariant()))
      continue;
    try {
      values.Append();
      CopyRecordFields(values, BlockValuesT);
      values.Post();
    } catch (...) {
      CancelQuietly(values);
    }
  }
}

TBlockPasteOutcome TBlockPaste::Outcome() const {
  TBlockPasteOutcome outcome;
  outcome.Result = result() == QDialog::Accepted             ? TBlockPasteResult::Ok
                   : result() == kBlockPasteWithoutVariables ? TBlockPasteResult::WithoutVariables
                                                             : TBlockPasteResult::Cancel;
  outcome.WithEventExpression = EventsCheck->isChecked();
  TMemTable &events = const_cast<TMemTable &>(EventExpT);
  for (int r = 0; r < events.VisibleRowCount(); ++r) {
    TRecord rec;
    if (!events.VisibleRow(r, rec))
      continue;
    QVariantMap row;
    for (int i = 0; i < events.TableDef().fields.size(); ++i)
      row.insert(events.TableDef().fields.at(i).name, rec.value(i));
    outcome.EventExp.append(row);
  }
  return outcome;
}

TBlockPasteOutcome TBlockPasteCommand::Execute(TDataSet &blockValues, TDataSet &blockExpression,
                                               TDataSet &clipboard, QWidget *parent) {
  TDm *data = dm ? dm() : nullptr;
  if (!data)
    return {};
  TBlockPaste form(*data, expressions, editor, blockValues, blockExpression, clipboard, parent);
  form.FormHelp = formHelp;
  form.FormShow();
  form.exec();
  return form.Outcome();
}

} // namespace tarvindo
