/*
 * Binds a set of editors to a single-row record and runs them as a modal dialog. The constructor
 * ties each editor to a field through the binder; Execute puts the row into edit mode, loads the
 * editors, and posts or cancels the row by how the dialog closed. Changes to start addresses and
 * offsets also pass through MoveDataFieldChanged, which works on the record, not on the editors.
 */
#include "MoveValsForm.h"

#include "DataEditors.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "RowBinder.h"
#include "VarBlocks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace tarvindo {

namespace {

// In the order of the fields WordNo1 to WordNo4 and Offset1 to Offset4.
const char *const kSpaceNames[] = {"%M", "%I", "%MW", "%IW"};

std::vector<TChoice> TypeChoices() {
  static const char *const names[] = {"Bit",    "Word",   "SWord",  "DWord",  "SDWord", "QWord",
                                      "SQWord", "Single", "Double", "String", "Bit32"};
  std::vector<TChoice> items;
  // The stored value is the position plus one: "Bit" is 1, "Bit32" is 11. The bound must match the
  // number of names.
  for (int i = 0; i < 11; ++i)
    items.push_back({QString::fromLatin1(names[i]), i + 1});
  return items;
}

} // namespace

// MoveDataT is declared before binder in the class and so is built first, as the binder needs it.
TMoveValsForm::TMoveValsForm(TDm &dm, const QString &caption, QWidget *parent)
    : QDialog(parent), MoveDataT(MoveDataTDef()), binder(new TRowBinder(MoveDataT, this)) {
  setObjectName(QStringLiteral("MoveValsForm"));
  setWindowTitle(caption);
  auto *layout = new QVBoxLayout(this);
  auto *top = new QFormLayout;
  PlcCombo = new TLookupCombo(this);
  PlcCombo->setObjectName(QStringLiteral("PlcCombo"));
  // Without a PLC table the combo has no list to offer, but it is still bound to PlcID.
  if (dm.HasDataSet(QStringLiteral("PlcT")))
    PlcCombo->SetSource(&dm.DataSet(QStringLiteral("PlcT")), {QStringLiteral("Name")});
  binder->BindLookup(PlcCombo, QStringLiteral("PlcID"));
  top->addRow(QStringLiteral("PLC"), PlcCombo);
  BlockEdit = new QLineEdit(this);
  BlockEdit->setObjectName(QStringLiteral("BlockEdit"));
  binder->BindText(BlockEdit, QStringLiteral("Block"));
  top->addRow(QStringLiteral("Block"), BlockEdit);
  layout->addLayout(top);

  auto *grid = new QGridLayout;
  for (int k = 1; k <= 4; ++k) {
    const QString n = QString::number(k);
    // References to the array slots, so the assignments below fill the public members.
    QLineEdit *&wordNo = WordNoEdits[k - 1];
    QLineEdit *&offset = OffsetEdits[k - 1];
    wordNo = new QLineEdit(this);
    wordNo->setObjectName(QStringLiteral("WordNo") + n + QStringLiteral("Edit"));
    offset = new QLineEdit(this);
    offset->setObjectName(QStringLiteral("Offset") + n + QStringLiteral("Edit"));
    const QString wordNoField = QStringLiteral("WordNo") + n;
    const QString offsetField = QStringLiteral("Offset") + n;
    // The lambda takes the field name by value, because the local string is gone when the editor
    // later calls it.
    binder->BindInteger(wordNo, wordNoField, INT_MIN, INT_MAX,
                        [this, wordNoField] { MoveDataFieldChanged(MoveDataT, wordNoField); });
    binder->BindInteger(offset, offsetField, INT_MIN, INT_MAX, [this, offsetField, k] {
      MoveDataFieldChanged(MoveDataT, offsetField);
      // An offset that follows its start shows that again at once, in its own editor too.
      if (k != 3)
        binder->Load();
    });
    const int row = k - 1;
    // For k = 3 the label reads "Új Kezdő cím (%MW?)".
    grid->addWidget(
        new QLabel(QStringLiteral("Új Kezdő cím (%1?)").arg(QString::fromLatin1(kSpaceNames[k - 1])), this),
        row, 0);
    grid->addWidget(wordNo, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset"), this), row, 2);
    grid->addWidget(offset, row, 3);
  }
  layout->addLayout(grid);

  auto *bottom = new QFormLayout;
  TypeCombo = new QComboBox(this);
  TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
  binder->BindChoice(TypeCombo, QStringLiteral("TypeI"), TypeChoices());
  bottom->addRow(QStringLiteral("Változó tipus"), TypeCombo);
  ScaleEdit = new TNumberEdit(this);
  ScaleEdit->setObjectName(QStringLiteral("ScaleEdit"));
  binder->BindNumber(ScaleEdit, QStringLiteral("Scale"));
  bottom->addRow(QStringLiteral("Skála"), ScaleEdit);
  ScaleRewriteBox = new QCheckBox(QStringLiteral("ScaleRewrite"), this);
  ScaleRewriteBox->setObjectName(QStringLiteral("ScaleRewriteBox"));
  binder->BindCheck(ScaleRewriteBox, QStringLiteral("ScaleRewrite"));
  TypeRewriteBox = new QCheckBox(QStringLiteral("TypeRewrite"), this);
  TypeRewriteBox->setObjectName(QStringLiteral("TypeRewriteBox"));
  binder->BindCheck(TypeRewriteBox, QStringLiteral("TypeRewrite"));
  bottom->addRow(ScaleRewriteBox);
  bottom->addRow(TypeRewriteBox);
  layout->addLayout(bottom);

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"));
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  layout->addLayout(OkCancelRow(okCancel));
}

TMoveValsForm::~TMoveValsForm() {
  // Deleted by hand because MoveDataT, a member, is destroyed before the QDialog base would delete
  // its children; the binder must not outlive the record it works on.
  delete binder;
}

bool TMoveValsForm::Execute() {
  // The record must already hold its row. Edit comes before Load and exec, so that everything
  // typed belongs to one pending edit, which Cancel can drop as a whole.
  MoveDataT.First();
  MoveDataT.Edit();
  binder->Load();
  if (exec() != QDialog::Accepted) {
    MoveDataT.Cancel();
    return false;
  }
  MoveDataT.Post();
  return true;
}

void TMoveValsForm::keyPressEvent(QKeyEvent *e) {
  // With no Help set, F1 goes on to QDialog like any other key; Escape and Enter keep their usual
  // effect there.
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("változókáthelyezése"));
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
