/*
 * Edits the map page in the current row of MapsT and settles that row as the dialog closes. A
 * TRowBinder links the editors to the row's fields; the rights text is the exception, filled by
 * the constructor and written by StoreRights. The row must already be in edit or insert state,
 * since no method here puts it there. An accepted close goes through done, which checks the values
 * and posts; any other result cancels the edit. A failed check or post returns before
 * QDialog::done, so the dialog stays open.
 */
#include "MapForm.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "MessageBoxes.h"
#include "RowBinder.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvindo {

TMapForm::TMapForm(TDm &dm, QWidget *parent)
    : QDialog(parent), MapsT(dm.DataSet(QStringLiteral("MapsT"))), binder(new TRowBinder(MapsT, this)) {
  setObjectName(QStringLiteral("MapForm"));
  setWindowTitle(QStringLiteral("Térkép oldal adatai"));
  auto *form = new QFormLayout;
  FejlecEdit = new QLineEdit(this);
  FejlecEdit->setObjectName(QStringLiteral("FejlecEdit"));
  binder->BindText(FejlecEdit, QStringLiteral("MapName"));
  form->addRow(QStringLiteral("Fejléc"), FejlecEdit);
  ColorCombo = new TColorCombo(this);
  ColorCombo->setObjectName(QStringLiteral("ColorCombo"));
  ColorCombo->setMaxVisibleItems(20);
  binder->BindColor(ColorCombo, QStringLiteral("Color"));
  form->addRow(QStringLiteral("Háttérszín"), ColorCombo);
  UserGroupCombo = new TLookupCombo(this);
  UserGroupCombo->setObjectName(QStringLiteral("UserGroupCombo"));
  // Without a UserGroupT data set the combo gets no source, but it is still made and bound, so the
  // form works without that table.
  if (dm.HasDataSet(QStringLiteral("UserGroupT")))
    UserGroupCombo->SetSource(&dm.DataSet(QStringLiteral("UserGroupT")), {QStringLiteral("UserGroup")},
                              QStringLiteral("UserGroup"));
  UserGroupCombo->setToolTip(QStringLiteral(
      "Felhasználók szűrése az oldalhoz. Csak egy felhasználó csoport engedélyezése. Ha üresern marad, "
      "bármelyik felhasználó csoportthoz tartozó felhasználó beléphet."));
  binder->BindLookup(UserGroupCombo, QStringLiteral("UserGroup"));
  form->addRow(QStringLiteral("Felhasználók"), UserGroupCombo);
  // A text, read as a whole number on OK.
  RightsEdit = new QLineEdit(this);
  RightsEdit->setObjectName(QStringLiteral("RightsEdit"));
  form->addRow(QStringLiteral("Jogosultság"), RightsEdit);
  OnlyTreeRootCheck = new QCheckBox(QStringLiteral("Csak a térképfában, nincs hozzá térkép"), this);
  OnlyTreeRootCheck->setObjectName(QStringLiteral("OnlyTreeRootCheck"));
  binder->BindCheck(OnlyTreeRootCheck, QStringLiteral("OnlyTreeRoot"),
                    [this] { cxDBCheckBox3PropertiesEditValueChanged(); });
  form->addRow(OnlyTreeRootCheck);
  OnlyPopupCheck = new QCheckBox(QStringLiteral("Csak felbukkanó, térkép lapon nem látszik"), this);
  OnlyPopupCheck->setObjectName(QStringLiteral("OnlyPopupCheck"));
  binder->BindCheck(OnlyPopupCheck, QStringLiteral("OnlyPopup"),
                    [this] { cxDBCheckBox1PropertiesEditValueChanged(); });
  form->addRow(OnlyPopupCheck);
  NoClosePopupCheck = new QCheckBox(QStringLiteral("Ne lehessen bezárni, mindig kint legyen"), this);
  NoClosePopupCheck->setObjectName(QStringLiteral("NoClosePopupCheck"));
  NoClosePopupCheck->setEnabled(false);
  binder->BindCheck(NoClosePopupCheck, QStringLiteral("NoClosePopup"));
  form->addRow(NoClosePopupCheck);
  // The place and size editors are made alike: limits of -100000 to 100000, so a position may be
  // negative, and a name taken from the field, as Width gives WidthEdit.
  const auto spin = [this](const QString &field) {
    auto *e = new TNumberEdit(this);
    e->setObjectName(field + QStringLiteral("Edit"));
    e->SetDisplayFormat(QStringLiteral("#0"));
    e->SetLimits(-100000, 100000);
    e->SetSpinButtons(true);
    binder->BindNumber(e, field);
    return e;
  };
  form->addRow(QStringLiteral("Szélesség"), spin(QStringLiteral("Width")));
  form->addRow(QStringLiteral("Magasság"), spin(QStringLiteral("Height")));
  form->addRow(QStringLiteral("X pozíció"), spin(QStringLiteral("X")));
  form->addRow(QStringLiteral("Y pozíció"), spin(QStringLiteral("Y")));

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"), TEnterKey::NoButton);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(okCancel));
  binder->Load();
  // Rights has no binding, so Load does not fill its editor. It is read once here, and the Load in
  // showEvent leaves the text alone.
  RightsEdit->setText(MapsT.FieldByName("Rights").AsString());
}

TMapForm::~TMapForm() = default;

void TMapForm::cxDBCheckBox1PropertiesEditValueChanged() {
  NoClosePopupCheck->setEnabled(OnlyPopupCheck->isChecked());
  cxDBCheckBox3PropertiesEditValueChanged();
}

void TMapForm::cxDBCheckBox3PropertiesEditValueChanged() {
  const bool treeOnly = OnlyTreeRootCheck->isChecked();
  OnlyPopupCheck->setEnabled(!treeOnly);
  // A page with a surface may stay shown whether or not it is popup-only.
  NoClosePopupCheck->setEnabled(!treeOnly);
}

// Loads the row again at each show, then sets which boxes are available. The handlers must follow
// Load because they read the check boxes and not the row.
void TMapForm::showEvent(QShowEvent *e) {
  binder->Load();
  cxDBCheckBox1PropertiesEditValueChanged();
  cxDBCheckBox3PropertiesEditValueChanged();
  QDialog::showEvent(e);
}

// F1 is used up here even when no Help function is set. Other keys go to QDialog, where Escape
// rejects the dialog and so ends in the cancelling branch of done.
void TMapForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    if (Help)
      Help(HelpKeyword());
    return;
  }
  QDialog::keyPressEvent(e);
}

// Writes the rights text to the field but does not post it. Outer spaces are dropped and an empty
// text stores null, not 0. So " 12 " stores 12, while "1.5" or 3000000000, which is beyond an int,
// brings the warning and leaves the field unchanged.
bool TMapForm::StoreRights() {
  const QString text = RightsEdit->text().trimmed();
  TField &rights = MapsT.FieldByName("Rights");
  if (text.isEmpty()) {
    rights.Clear();
    return true;
  }
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok) {
    const TFieldDef &def = rights.Def();
    QMessageBox::warning(this, windowTitle(),
                         (def.label.isEmpty() ? def.name : def.label) +
                             QStringLiteral("\nNem érvényes érték: ") + text);
    RightsEdit->setFocus();
    return false;
  }
  rights.SetAsInteger(value);
  return true;
}

void TMapForm::done(int result) {
  // A row in neither state is not cancelled or posted; the dialog then only closes, on OK after
  // the name and colour checks.
  const bool editing = MapsT.State() == TDataSetState::Edit || MapsT.State() == TDataSetState::Insert;
  if (result != QDialog::Accepted) {
    if (editing)
      MapsT.Cancel();
    QDialog::done(result);
    return;
  }
  // The editor being typed in writes its value when the focus leaves it.
  focusNextChild();
  focusPreviousChild();
  // These checks read the row and not the editors, so they must come after the focus moves: a name
  // still being typed may not have reached MapsT before them.
  if (MapsT.FieldByName("MapName").AsString().isEmpty()) {
    ShowMessageBox(QStringLiteral("A fejléc nincs kitöltve!"));
    return;
  }
  if (MapsT.FieldByName("Color").IsNull()) {
    ShowMessageBox(QStringLiteral("A háttérszín nincs kitöltve!"));
    return;
  }
  if (editing) {
    if (!StoreRights())
      return;
    try {
      MapsT.Post();
    } catch (const EAbort &) {
      // Told already through the error channel.
      return;
    } catch (const std::exception &e) {
      ShowMessageBox(QStringLiteral("Nem sikerült tárolni az adatot.\r\r") + QString::fromUtf8(e.what()));
      return;
    }
  }
  QDialog::done(result);
}

} // namespace tarvindo
