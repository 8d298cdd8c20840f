/*
 * Edits one variable through the shared record NewValuesT and stores it when accepted. The binder
 * ties the editors to the record's fields, so the caller prepares the record first and uses
 * SetUjAdat to say whether a new variable is made or an existing one changed. Some choices have
 * side effects through callbacks: the type sets the range of the bit editor, and the PLC and
 * address space bring a new address. On OK, done calls StoreRecord, which checks, posts and stores
 * in that order; otherwise it cancels the pending edit.
 */
#include "NewValueForm.h"

#include "AddressNames.h"
#include "DataEditors.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"
#include "NewValues.h"
#include "RowBinder.h"
#include "VarChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace tarvindo {

namespace {

TNumberEdit *IntegerSpin(QWidget *parent, const char *name, double min, double max) {
  auto *e = new TNumberEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->SetDisplayFormat(QStringLiteral("#0"));
  e->SetLimits(min, max);
  e->SetSpinButtons(true);
  return e;
}

QLineEdit *Text(QWidget *parent, const char *name) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QComboBox *Combo(QWidget *parent, const char *name) {
  auto *c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

// An unset field reads as 0, so callers cannot tell the two apart; StoreRecord asks IsNull itself
// for the PLC, where the difference counts.
int IntOf(TDataSet &d, const char *field) {
  TField &f = d.FieldByName(field);
  return f.IsNull() ? 0 : f.AsInteger();
}

} // namespace

TNewValueForm::TNewValueForm(TDm &dm, QWidget *parent)
    : QDialog(parent), ShowMessage(ShowMessageBox), dm(dm), record(dm.DataSet(QStringLiteral("NewValuesT"))),
      binder(new TRowBinder(record, this)) {
  setObjectName(QStringLiteral("NewValueForm"));
  setWindowTitle(QStringLiteral("Változó adatai"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  layout->addLayout(form);

  PlcCombo = new TLookupCombo(this);
  PlcCombo->setObjectName(QStringLiteral("PlcCombo"));
  PlcCombo->setMaxVisibleItems(20);
  if (dm.HasDataSet(QStringLiteral("PlcT")))
    PlcCombo->SetSource(&dm.DataSet(QStringLiteral("PlcT")), {QStringLiteral("Name")});
  binder->BindLookup(PlcCombo, QStringLiteral("PLCID"), [this] { AddressPlaceChanged(); });
  form->addRow(QStringLiteral("PLC"), PlcCombo);
  BlockEdit = Text(this, "BlockEdit");
  binder->BindText(BlockEdit, QStringLiteral("Block"));
  form->addRow(QStringLiteral("Block"), BlockEdit);
  NameEdit = Text(this, "NameEdit");
  binder->BindText(NameEdit, QStringLiteral("ValueName"));
  form->addRow(QStringLiteral("Változó neve"), NameEdit);
  LongNameEdit = Text(this, "LongNameEdit");
  LongNameEdit->setToolTip(
      QStringLiteral("Megadhat egy részletezett megnevezést, vagy a Block.Változónév lesz itt kitöltve"));
  binder->BindText(LongNameEdit, QStringLiteral("LongName"));
  form->addRow(QStringLiteral("Hosszú neve"), LongNameEdit);
  TypeCombo = Combo(this, "TypeCombo");
  binder->BindChoice(TypeCombo, QStringLiteral("TypeI"), ValueTypeChoices(dm), [this] { TypeChanged(); });
  form->addRow(QStringLiteral("Változó tipus"), TypeCombo);
  FCodeCombo = Combo(this, "FCodeCombo");
  binder->BindChoice(FCodeCombo, QStringLiteral("FCode"), FCodeChoices(dm), [this] {
    const int fCode = IntOf(record, "FCode");
    // Address spaces 1 and 2 force TypeI to 1. The field is set on the record and not through
    // TypeCombo, so TypeChanged is called directly: picking 2 enables the bit editor with the
    // range 0 to 15, and then the address is renewed as for any other choice.
    if (fCode == 1 || fCode == 2) {
      record.FieldByName("TypeI").SetAsInteger(1);
      TypeChanged();
    }
    AddressPlaceChanged();
  });
  form->addRow(QStringLiteral("Címtér"), FCodeCombo);
  // No 16-bit register address holds 65536: such a variable would be read at another register.
  WordNoEdit = IntegerSpin(this, "WordNoEdit", 0, 65535);
  binder->BindNumber(WordNoEdit, QStringLiteral("WordNo"));
  form->addRow(QStringLiteral("Cím"), WordNoEdit);
  {
    auto *row = new QHBoxLayout;
    WrAddrEdit = Text(this, "WrAddrEdit");
    binder->BindInteger(WrAddrEdit, QStringLiteral("WrAddr"), 0, 65535);
    WrAddrUp = new QToolButton(this);
    WrAddrUp->setObjectName(QStringLiteral("WrAddrUp"));
    WrAddrUp->setArrowType(Qt::UpArrow);
    WrAddrDown = new QToolButton(this);
    WrAddrDown->setObjectName(QStringLiteral("WrAddrDown"));
    WrAddrDown->setArrowType(Qt::DownArrow);
    connect(WrAddrUp, &QToolButton::clicked, this, [this] { StepWrAddr(1); });
    connect(WrAddrDown, &QToolButton::clicked, this, [this] { StepWrAddr(-1); });
    row->addWidget(WrAddrEdit);
    row->addWidget(WrAddrUp);
    row->addWidget(WrAddrDown);
    form->addRow(QStringLiteral("Írás cím, ha más"), row);
  }
  // This is the widest range; TypeChanged narrows it to 15 for TypeI 1.
  BitNoEdit = IntegerSpin(this, "BitNoEdit", 0, 31);
  binder->BindNumber(BitNoEdit, QStringLiteral("BitNo"));
  form->addRow(QStringLiteral("Bit, ha bites"), BitNoEdit);
  SaveFlagCombo = Combo(this, "SaveFlagCombo");
  binder->BindChoice(SaveFlagCombo, QStringLiteral("SaveFlag"), SaveFlagChoices(dm));
  form->addRow(QStringLiteral("Mentés"), SaveFlagCombo);
  ScaleEdit = new TNumberEdit(this);
  ScaleEdit->setObjectName(QStringLiteral("ScaleEdit"));
  ScaleEdit->setToolTip(
      QStringLiteral("A Plcből beolvasott értéket megszorozza az itt megadott konstanssal, ha "
                     "számítás kifejezés nincs megadva."));
  binder->BindNumber(ScaleEdit, QStringLiteral("Scale"));
  form->addRow(QStringLiteral("Skála"), ScaleEdit);
  {
    auto *row = new QHBoxLayout;
    ExpressionEdit = Text(this, "ExpressionEdit");
    binder->BindText(ExpressionEdit, QStringLiteral("Expression"));
    // QLineEdit has no signal for a double click, so the event is caught in eventFilter.
    ExpressionEdit->installEventFilter(this);
    ExpressionBtn = new QToolButton(this);
    ExpressionBtn->setObjectName(QStringLiteral("ExpressionBtn"));
    ExpressionBtn->setText(QStringLiteral("..."));
    connect(ExpressionBtn, &QToolButton::clicked, this, &TNewValueForm::OpenExpression);
    row->addWidget(ExpressionEdit);
    row->addWidget(ExpressionBtn);
    form->addRow(QStringLiteral("Számítás kifejezés"), row);
  }
  WriteToPlcBox = new QCheckBox(QStringLiteral("A számított érték beírása a plcbe"), this);
  WriteToPlcBox->setObjectName(QStringLiteral("WriteToPlcBox"));
  binder->BindCheck(WriteToPlcBox, QStringLiteral("WriteToPlc"));
  form->addRow(WriteToPlcBox);
  LifeSignEdit = IntegerSpin(this, "LifeSignEdit", 0, 999);
  binder->BindNumber(LifeSignEdit, QStringLiteral("LifeSign"));
  form->addRow(QStringLiteral("Életjel"), LifeSignEdit);
  MinimumEdit = Text(this, "MinimumEdit");
  binder->BindText(MinimumEdit, QStringLiteral("Minimum"));
  form->addRow(QStringLiteral("Minimum érték"), MinimumEdit);
  MaximumEdit = Text(this, "MaximumEdit");
  binder->BindText(MaximumEdit, QStringLiteral("Maximum"));
  form->addRow(QStringLiteral("Maximum érték"), MaximumEdit);
  VarTypeCombo = Combo(this, "VarTypeCombo");
  binder->BindChoice(VarTypeCombo, QStringLiteral("VarType"), VarTypeChoices(dm));
  form->addRow(QStringLiteral("Kijelzés formátum"), VarTypeCombo);
  PrefixEdit = Text(this, "PrefixEdit");
  binder->BindText(PrefixEdit, QStringLiteral("Prefix"));
  form->addRow(QStringLiteral("Előtag"), PrefixEdit);
  SuffixEdit = Text(this, "SuffixEdit");
  binder->BindText(SuffixEdit, QStringLiteral("Suffix"));
  form->addRow(QStringLiteral("Utótag"), SuffixEdit);
  ReadOnlyBox = new QCheckBox(QStringLiteral("Csak olvasható"), this);
  ReadOnlyBox->setObjectName(QStringLiteral("ReadOnlyBox"));
  binder->BindCheck(ReadOnlyBox, QStringLiteral("ReadOnly"));
  form->addRow(ReadOnlyBox);
  RightsEdit = IntegerSpin(this, "RightsEdit", 0, 100);
  binder->BindNumber(RightsEdit, QStringLiteral("Rights"));
  form->addRow(QStringLiteral("Jogok"), RightsEdit);
  form->addRow(new QLabel(QStringLiteral("A változó mentés táblázatába tehet más változókat is."), this));
  for (int i = 0; i < 3; ++i) {
    // The reference makes the assignment below fill the member array. Index 0 becomes
    // SaveLink1Combo on the field SaveLinkId1, and index 2 ends with SaveLinkId3.
    TLookupCombo *&c = SaveLinkCombos[i];
    c = new TLookupCombo(this);
    c->setObjectName(QStringLiteral("SaveLink%1Combo").arg(i + 1));
    if (dm.HasDataSet(QStringLiteral("SavedFieldsT")))
      c->SetSource(&dm.DataSet(QStringLiteral("SavedFieldsT")),
                   {QStringLiteral("LongName"), QStringLiteral("Plc")});
    binder->BindLookup(c, QStringLiteral("SaveLinkId%1").arg(i + 1));
    form->addRow(c);
  }
  MultiEdit = IntegerSpin(this, "MultiEdit", 1, INT_MAX);
  MultiEdit->setToolTip(
      QStringLiteral("Több változót hozhat létre, a címet/bitet, nevet növekvően számozva"));
  binder->BindNumber(MultiEdit, QStringLiteral("Multi"));
  // Label and editor share one widget, so SetUjAdat can hide the whole row with one call.
  multiRow = new QWidget(this);
  {
    auto *row = new QHBoxLayout(multiRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Sokszorozás"), multiRow));
    row->addWidget(MultiEdit);
  }
  form->addRow(multiRow);

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"));
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  layout->addLayout(OkCancelRow(okCancel));
  binder->Load();
  // The state of the bit editor depends on TypeI of the loaded record, so it is set here once
  // more, whether or not loading runs the callbacks.
  TypeChanged();
  TFormPlacement(objectName()).Restore(this);
}

TNewValueForm::~TNewValueForm() {
  delete binder;
}

// Remembers the ID of the current row of ValuesSetsT, so a later move of that dataset's cursor
// does not change which variable StoreRecord updates. With the dataset closed or empty the ID is a
// null QVariant. Until this is called the dialog acts as for a new variable, with the
// multiplication row not hidden.
void TNewValueForm::SetUjAdat(bool on) {
  ujAdat = on;
  multiRow->setVisible(on);
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  fid = vs.Active() && !vs.IsEmpty() ? vs.FieldByName("ID").AsVariant() : QVariant();
}

// Replaces WordNo, even one typed by hand, with what GetNewAddress offers; an unset PLC or address
// space goes in as 0.
void TNewValueForm::AddressPlaceChanged() {
  Guarded(
      [this] {
        record.FieldByName("WordNo").SetAsInteger(
            GetNewAddress(dm, IntOf(record, "PLCID"), IntOf(record, "FCode")));
      },
      ShowMessage);
}

// The bit editor is open for types 1 and 11 alone. Type 1 allows 0 to 15 and type 11 allows 0 to
// 31; type 3, for example, disables the editor and puts its range back to 0 to 31.
void TNewValueForm::TypeChanged() {
  const int typeI = IntOf(record, "TypeI");
  BitNoEdit->setEnabled(typeI == 1 || typeI == 11);
  BitNoEdit->SetLimits(0, typeI == 1 ? 15 : 31);
}

// Moves WrAddr by one within 0 to 65535; only the sign of step counts. An unset address counts as
// 0, so up gives 1 and down changes nothing, just as up changes nothing at 65535.
void TNewValueForm::StepWrAddr(int step) {
  // The record has to be in edit before the field is set, and is put there unless the binder
  // reports that it already is.
  if (!binder->Editing())
    record.Edit();
  TField &f = record.FieldByName("WrAddr");
  const int v = f.IsNull() ? 0 : f.AsInteger();
  if (step < 0 && v > 0)
    f.SetAsInteger(v - 1);
  else if (step > 0 && v <= 65534)
    f.SetAsInteger(v + 1);
  binder->Load();
}

// The builder is given the record and not the editor, so Load is needed to bring the new
// expression into view. Without a handler nothing opens.
void TNewValueForm::OpenExpression() {
  if (EditExpression)
    EditExpression(record, QStringLiteral("Expression"));
  binder->Load();
}

// Takes the double click in the expression field away from QLineEdit, which would select a word,
// and opens the builder instead. Other events go on to QDialog.
bool TNewValueForm::eventFilter(QObject *watched, QEvent *e) {
  if (watched == ExpressionEdit && e->type() == QEvent::MouseButtonDblClick) {
    OpenExpression();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

// The two store functions are handed dm rather than the record, so the record has to be posted
// before they run. A failed store puts it back into edit, so that the entry can be corrected and
// OK pressed again.
bool TNewValueForm::StoreRecord() {
  // An editor that is being typed into hands its text over when the focus leaves it.
  if (QPointer<QWidget> focused = focusWidget()) {
    // The focus change can destroy the widget, which turns the QPointer null; hence the second
    // test.
    OkBtn->setFocus();
    // A cell editor closes when it loses the focus.
    if (focused)
      focused->setFocus();
  }
  const QString block = record.FieldByName("Block").AsString();
  if (auto refusal = DialogNameRefusal(
          block, QStringLiteral("A blokk neveknek betűvel kell kezdődnie. "),
          QStringLiteral(
              "A blokk nevek nem tartalmazhatnak speciális karaktereket vagy szóközt. A _ és az "
              "éketezetes betű megengedett, de nem magyar nyelvű windows alatt problémát okozhat."))) {
    ShowMessage(*refusal);
    return false;
  }
  const QString name = record.FieldByName("ValueName").AsString();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("Nem adott meg változónevet."));
    return false;
  }
  if (auto refusal = DialogNameRefusal(
          name, QStringLiteral("A változó neveknek betűvel kell kezdődnie."),
          QStringLiteral(
              "A változó nevek nem tartalmazhatnak speciális karaktereket vagy szóközt. A _ és az "
              "éketezetes betű megengedett, de nem magyar nyelvű windows alatt problémát okozhat."))) {
    ShowMessage(*refusal);
    return false;
  }
  if (record.FieldByName("PLCID").IsNull()) {
    ShowMessage(QStringLiteral("Nem adott meg plc nevet."));
    return false;
  }
  try {
    if (record.State() == TDataSetState::Edit || record.State() == TDataSetState::Insert)
      record.Post();
  } catch (const std::exception &e) {
    ShowMessage(QStringLiteral("Hiba új változó memóriatáblába mentésekor. ") + MessageOf(e));
    return false;
  }
  if (!ujAdat) {
    try {
      // EAbort stops the change without a message, so it has its own handler ahead of the general
      // one. The dialog stays open in both cases.
      StoreValueChange(dm, fid);
    } catch (const EAbort &) {
      record.Edit();
      return false;
    } catch (const std::exception &e) {
      ShowMessage(QStringLiteral("Hiba változó módosításakor. ") + MessageOf(e));
      record.Edit();
      return false;
    }
    return true;
  }
  bool allStored = true;
  // Any call of this handler counts as a failure, even with an empty text, which shows nothing but
  // still keeps the dialog open.
  StoreNewValues(dm, [this, &allStored](const QString &text) {
    allStored = false;
    if (!text.isEmpty())
      ShowMessage(text);
  });
  if (!allStored)
    record.Edit();
  return allStored;
}

// A refusal by StoreRecord returns before QDialog::done and so leaves the dialog open. Other ways
// out drop the unposted changes of the shared record. Placement is saved on cancelling too, but
// not after a refusal.
void TNewValueForm::done(int r) {
  if (r == QDialog::Accepted) {
    if (!StoreRecord())
      return;
  } else {
    // An error while cancelling is swallowed, as it must not keep the dialog from closing.
    try {
      if (record.State() == TDataSetState::Edit || record.State() == TDataSetState::Insert)
        record.Cancel();
    } catch (...) {
    }
  }
  TFormPlacement(objectName()).Save(this);
  QDialog::done(r);
}

void TNewValueForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("változókhozzáadása"));
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
