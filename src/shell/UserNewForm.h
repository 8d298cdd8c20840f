// The user data dialog "Felhasználó adatai": the current Users row (being appended or edited by
// the caller) with its name, password and confirmation, level, group and logout minutes. OK checks
// the row within the logged-in user's own rights and stores the password only as its hash; the
// caller posts the row, or cancels it when the dialog was not accepted.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tarvindo {

class TDataSet;
struct TCoreContext;

class TUserNewForm : public QDialog {
  Q_OBJECT

 public:
  // 'users' is UserT with its current row in insert or edit state; 'groups' (may be nullptr) the
  // user groups offered.
  TUserNewForm(TCoreContext &context, TDataSet &users, TDataSet *groups, QWidget *parent = nullptr);

  QLineEdit *NameEdit;
  QLineEdit *PassEdit;
  QLineEdit *ConfirmEdit;
  QSpinBox *RightsSpin;
  QComboBox *GroupBox;
  QSpinBox *ExpiredSpin;
  QPushButton *OkBtn;
  QPushButton *EscBtn;

  // The checks in their order; the first that fails is reported, its field focused, and the dialog
  // stays open. An existing user's password fields left both empty keep the stored password.
  void accept() override;

 private:
  bool Refuse(const QString &message, QWidget *focus);

  TCoreContext &context;
  TDataSet &users;
  bool newUser;
};

} // namespace tarvindo
