/*
 * Builds and runs the jump line of a property dialog: one grid row where a read-only object gets a
 * jump choice with its target and a settable object gets its rights. The constructor binds the
 * widgets to columns of the dialog's row, and the check box and the jump list then decide through
 * ReadOnlyClick and ButtonModeComboChange what is visible. The real switching is in the free
 * function ShowJumpTarget, which rebinds one lookup list to a different source and column for each
 * kind of jump. The query for saved variables is handed in by reference, so it survives from one
 * call to the next.
 */
#include "JumpLine.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "MessageBoxes.h"
#include "PropertyDialog.h"
#include "RowBinder.h"
#include "SqlDataSet.h"
#include "ValuesSetsLocate.h"
#include "Vars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>

namespace tarvindo {

namespace {

// The position in this list and the stored number differ at the end: "Felugró grafikon" is item 3
// but stores 4, "URL megnyitása" is item 4 but stores 3. ShowJumpTarget works with the position,
// so reordering the items means changing its cases too.
const std::vector<TChoice> &JumpChoices() {
  static const std::vector<TChoice> items{{QStringLiteral("Nincs ugrás"), 0},
                                          {QStringLiteral("Térkép oldalra"), 1},
                                          {QStringLiteral("Grafikon lapra"), 2},
                                          {QStringLiteral("Felugró grafikon"), 4},
                                          {QStringLiteral("URL megnyitása"), 3}};
  return items;
}

} // namespace

// The grid must already belong to a widget, which becomes the parent of the new widgets. The
// target list, the address memo and the rights editor go into the same cell, so the visibility set
// later has to keep them apart. QCheckBox emits clicked for the user's clicks but not for
// setChecked, so after a row is loaded ReadOnlyClick has to be called for the line to match it.
TJumpLine::TJumpLine(TPropertyDialog &dialog, TDm &dm, const TVars &vars, QCheckBox *readOnly,
                     QGridLayout *grid, int row)
    : QObject(&dialog), ReadOnlyCheck(readOnly), dialog(dialog), dm(dm), vars(vars) {
  QWidget *parent = grid->parentWidget();
  JumpLabel = new QLabel(QStringLiteral("Ugrás"), parent);
  ButtonModeCombo = new QComboBox(parent);
  ButtonModeCombo->setObjectName(QStringLiteral("ButtonModeCombo"));
  dialog.Binder().BindChoice(ButtonModeCombo, QStringLiteral("ClickOperation"), JumpChoices(),
                             [this] { ButtonModeComboChange(); });
  TargetLabel = new QLabel(parent);
  TargetLabel->setObjectName(QStringLiteral("TargetLabel"));
  TerkepSelectCombo = new TLookupCombo(parent);
  TerkepSelectCombo->setObjectName(QStringLiteral("TerkepSelectCombo"));
  Url = new QPlainTextEdit(parent);
  Url->setObjectName(QStringLiteral("Url"));
  Url->setMaximumHeight(48);
  dialog.Binder().BindMemo(Url, QStringLiteral("URL"));
  RightsEdit = new TNumberEdit(parent);
  RightsEdit->setObjectName(QStringLiteral("RightsEdit"));
  RightsEdit->SetLimits(0, 100);
  RightsEdit->SetDisplayFormat(QStringLiteral("#0"));
  RightsEdit->SetSpinButtons(true);
  dialog.Binder().BindNumber(RightsEdit, QStringLiteral("Rights"));
  grid->addWidget(JumpLabel, row, 0);
  grid->addWidget(ButtonModeCombo, row, 1);
  grid->addWidget(TargetLabel, row, 2);
  grid->addWidget(TerkepSelectCombo, row, 3);
  grid->addWidget(Url, row, 3);
  grid->addWidget(RightsEdit, row, 3);
  connect(ReadOnlyCheck, &QCheckBox::clicked, this, [this] { ReadOnlyClick(); });
}

// Defined here because the header just declares TSqlQuery, and unique_ptr needs the complete type
// to delete savedVars.
TJumpLine::~TJumpLine() = default;

// TargetLabel serves both states, so going back to the jump runs ButtonModeComboChange, which sets
// its text and visibility again.
void TJumpLine::ReadOnlyClick() {
  const bool jump = ReadOnlyCheck->isChecked();
  JumpLabel->setVisible(jump);
  ButtonModeCombo->setVisible(jump);
  RightsEdit->setVisible(!jump);
  if (jump) {
    ButtonModeComboChange();
    return;
  }
  // A settable object jumps nowhere: the target's place holds its rights.
  TerkepSelectCombo->hide();
  Url->hide();
  TargetLabel->setText(QStringLiteral("Jogok"));
  TargetLabel->show();
}

void TJumpLine::ButtonModeComboChange() {
  ShowJumpTarget(ButtonModeCombo->currentIndex(), dialog.Binder(), dm, vars, TargetLabel, TerkepSelectCombo,
                 Url, savedVars);
}

// The variable is looked up in ValuesSetsT; when that data set does not exist, the question is
// asked whatever the text is.
bool AskExpressionCorrection(TDm &dm, TDataSet &controls, QWidget *parent) {
  if (controls.FieldByName("ReadOnly").AsBoolean())
    return false;
  const QString text = controls.FieldByName("CaptionValue").AsString();
  TDataSet *vars =
      dm.HasDataSet(QStringLiteral("ValuesSetsT")) ? &dm.DataSet(QStringLiteral("ValuesSetsT")) : nullptr;
  if (vars && LocValuesSetsT(*vars, text))
    return false;
  return AskYesNo(parent, QGuiApplication::applicationDisplayName(),
                  QStringLiteral("A megadott változó egy kifejezés, amit csak olvasható vezérlőben lehet "
                                 "használni. Javítja?\r") +
                      text);
}

void ShowJumpTarget(int index, TRowBinder &binder, TDm &dm, const TVars &vars, QLabel *targetLabel,
                    TLookupCombo *targets, QWidget *url, std::unique_ptr<TSqlQuery> &savedVars) {
  TDataSet &row = binder.Row();
  // The same combo serves three columns, so the old binding and source go before another column is
  // bound. An index of -1 or 0 ends here with label, list and memo all hidden.
  binder.Unbind(targets);
  targets->SetSource(nullptr, {});
  targetLabel->setVisible(index >= 1 && index <= 4);
  targets->setVisible(index >= 1 && index <= 3);
  url->setVisible(index == 4);
  const auto bind = [&](TDataSet *source, const QStringList &columns, const QString &field) {
    binder.Quietly([&] { targets->SetSource(source, columns); });
    binder.BindLookup(targets, field);
  };
  const auto dataSet = [&dm](const QString &name) {
    return dm.HasDataSet(name) ? &dm.DataSet(name) : nullptr;
  };
  switch (index) {
  case 1:
    targetLabel->setText(QStringLiteral("Térkép"));
    bind(dataSet(QStringLiteral("MapsT")), {QStringLiteral("MapName")}, QStringLiteral("PopupMap"));
    break;
  case 2:
    targetLabel->setText(QStringLiteral("Grafikon"));
    bind(dataSet(QStringLiteral("GrafikonT")), {QStringLiteral("Grafikon")}, QStringLiteral("GrafikonID"));
    break;
  case 3: {
    targetLabel->setText(QStringLiteral("Változó"));
    // The LEFT JOIN keeps variables without a matching Plc row, while a null SaveFlag fails the
    // comparison and drops the variable.
    if (!savedVars) {
      savedVars = std::make_unique<TSqlQuery>(&dm.Connection);
      savedVars->SetSql(
          QStringLiteral("SELECT v.ID, v.ValueName, v.Block, p.Name AS Plc, v.WordNo FROM ValuesSets v "
                         "LEFT JOIN Plc p ON p.ID = v.PlcID WHERE v.SaveFlag >= 0 ORDER BY v.ValueName"));
      savedVars->Open();
    }
    bind(savedVars.get(),
         {QStringLiteral("ValueName"), QStringLiteral("Block"), QStringLiteral("Plc"),
          QStringLiteral("WordNo")},
         QStringLiteral("PopupGrafikonID"));
    if (!binder.Editing())
      break;
    // The order matters: a stale ID is cleared first, so the next test sees it as empty. With 17
    // stored but not listed, and CaptionValue naming the listed variable 42, the column ends as
    // 42; if 42 is not listed either, it stays null. Outside editing the row is left untouched.
    TField &id = row.FieldByName("PopupGrafikonID");
    if (!id.IsNull() && targets->RowOfKey(id.AsVariant()) < 0)
      id.Clear();
    if (id.IsNull()) {
      const TVar *var = vars.GetVarByExp(row.FieldByName("CaptionValue").AsString());
      if (var && targets->RowOfKey(var->ID) >= 0)
        id.SetAsInteger(var->ID);
    }
    break;
  }
  case 4:
    targetLabel->setText(QStringLiteral("URL"));
    break;
  default:
    break;
  }
  // Loads after the rebinding and the possible change of PopupGrafikonID, so the list shows the
  // column's present value.
  binder.Load();
}

} // namespace tarvindo
