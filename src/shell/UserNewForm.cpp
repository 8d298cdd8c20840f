/*
 * Lets the user data of one row be typed in and checked before it reaches the data set. The
 * constructor copies the row's values into the fields, except the password, and notes whether the
 * row is new. On OK, accept runs its checks through Refuse, which reports and leaves the dialog
 * open; only when all of them pass are the fields written to the row. Posting or cancelling the
 * row is left to the caller, which must have put it in insert or edit state.
 */
#include "UserNewForm.h"

#include "CoreContext.h"
#include "DataSet.h"
#include "ErrorLog.h"
#include "HelpServices.h"
#include "PasswordHash.h"
#include "UserRights.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvindo {

// The state is read once here: for a row in insert state a password is compulsory.
TUserNewForm::TUserNewForm(TCoreContext &context, TDataSet &users, TDataSet *groups, QWidget *parent)
    : QDialog(parent), context(context), users(users), newUser(users.State() == TDataSetState::Insert) {
  setWindowTitle(QStringLiteral("Felhasználó adatai"));
  setModal(true);
  SetHelpKeyword(this, QStringLiteral("újfelhasználófelvétele"));
  NameEdit = new QLineEdit(users.FieldByName("UserNev").AsString(), this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  NameEdit->setMaxLength(30);
  // Only the protected form of a password is stored: both fields start empty.
  PassEdit = new QLineEdit(this);
  PassEdit->setObjectName(QStringLiteral("PassEdit"));
  PassEdit->setEchoMode(QLineEdit::Password);
  PassEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  PassEdit->setMaxLength(30);
  ConfirmEdit = new QLineEdit(this);
  ConfirmEdit->setObjectName(QStringLiteral("ConfirmEdit"));
  ConfirmEdit->setEchoMode(QLineEdit::Password);
  ConfirmEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  ConfirmEdit->setMaxLength(30);
  RightsSpin = new QSpinBox(this);
  RightsSpin->setObjectName(QStringLiteral("RightsSpin"));
  // The range comes before the value because a spin box clamps: with Qt's default maximum of 99 a
  // level of 100 would be cut.
  RightsSpin->setRange(0, 100);
  RightsSpin->setValue(users.FieldByName("Rights").AsInteger());
  GroupBox = new QComboBox(this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  // The blank entry stands for no group; accept stores it as null.
  GroupBox->addItem(QString());
  if (groups && groups->Active())
    for (groups->First(); !groups->Eof(); groups->Next())
      GroupBox->addItem(groups->FieldByName("UserGroup").AsString());
  const QString group = users.FieldByName("UserGroup").AsString();
  // A group that is not in the list is added, so saving the dialog unchanged does not lose it.
  if (GroupBox->findText(group) < 0)
    GroupBox->addItem(group);
  GroupBox->setCurrentIndex(GroupBox->findText(group));
  ExpiredSpin = new QSpinBox(this);
  ExpiredSpin->setObjectName(QStringLiteral("ExpiredSpin"));
  // Set before the value for the same reason as above: 480 minutes would otherwise shrink to 99.
  ExpiredSpin->setRange(0, 1000000);
  ExpiredSpin->setValue(users.FieldByName("ExpiredMinutes").AsInteger());
  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  EscBtn = new QPushButton(QStringLiteral("Mégse"), this);
  EscBtn->setObjectName(QStringLiteral("EscBtn"));

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Felhasználó"), NameEdit);
  form->addRow(QStringLiteral("Jelszó"), PassEdit);
  form->addRow(QStringLiteral("Megerősítés"), ConfirmEdit);
  form->addRow(QStringLiteral("Jogok"), RightsSpin);
  form->addRow(QStringLiteral("Csoport"), GroupBox);
  auto *expired = new QHBoxLayout;
  expired->addWidget(ExpiredSpin);
  expired->addWidget(new QLabel(QStringLiteral("perc"), this));
  form->addRow(QStringLiteral("Kiléptetés "), expired);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(EscBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &TUserNewForm::accept);
  connect(EscBtn, &QPushButton::clicked, this, &TUserNewForm::reject);
  NameEdit->setFocus();
}

// The constant false lets a check report and fail in one expression; accept returns nothing and so
// casts it to void.
bool TUserNewForm::Refuse(const QString &message, QWidget *focus) {
  context.Errors.WErrorInfo(message);
  focus->setFocus();
  return false;
}

void TUserNewForm::accept() {
  const QString password = PassEdit->text();
  const QString confirm = ConfirmEdit->text();
  // An existing user keeps the stored password while neither field is typed into.
  const bool passwordGiven = newUser || !password.isEmpty() || !confirm.isEmpty();
  // Typing only the confirmation for an existing user also counts as giving a password, so it is
  // refused here and not silently ignored.
  if (passwordGiven && password.isEmpty())
    return void(Refuse(QStringLiteral("A felhasználó jelszó nem lehet üres."), PassEdit));
  if (passwordGiven && confirm.isEmpty())
    return void(Refuse(QStringLiteral("A felhasználó jelszó megerősítés nem lehet üres."), ConfirmEdit));
  if (NameEdit->text().trimmed().isEmpty())
    return void(Refuse(QStringLiteral("A felhasználó név nem lehet üres."), NameEdit));
  // The text is tested because value() yields a number even while the field is blank.
  if (RightsSpin->cleanText().trimmed().isEmpty())
    return void(Refuse(QStringLiteral("A felhasználó jog nem lehet üres."), RightsSpin));
  const int max = MaxGrantableRights(context.Data);
  // The limit itself is allowed: with a maximum of 89, 89 passes and 90 is refused.
  if (RightsSpin->value() > max)
    return void(Refuse(QStringLiteral("Túl magas joga van a felhasználónak. Max:") + QString::number(max),
                       RightsSpin));
  if (passwordGiven && password != confirm) {
    // Both fields are emptied, since neither shows which of the two was mistyped.
    PassEdit->clear();
    ConfirmEdit->clear();
    return void(Refuse(QStringLiteral("A jelszó és a megerősítés nem egyezik meg."), PassEdit));
  }
  // No check follows from here on, so a refused dialog has not touched the row.
  users.FieldByName("UserNev").SetAsString(NameEdit->text());
  users.FieldByName("Rights").SetAsInteger(RightsSpin->value());
  if (GroupBox->currentText().isEmpty())
    users.FieldByName("UserGroup").Clear();
  else
    users.FieldByName("UserGroup").SetAsString(GroupBox->currentText());
  users.FieldByName("ExpiredMinutes").SetAsInteger(ExpiredSpin->value());
  // Skipped when an existing user's password fields were left empty, which keeps PassNev as it is.
  if (passwordGiven)
    users.FieldByName("PassNev").SetAsString(HashPassword(password));
  // Emptied on every save, whether or not a new password was given.
  users.FieldByName("PassNow").Clear();
  PassEdit->clear();
  ConfirmEdit->clear();
  QDialog::accept();
}

} // namespace tarvindo
