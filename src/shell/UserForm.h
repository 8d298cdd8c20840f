// The login of the station's users: the dialog "Belépés" and the rights check of an operator's
// click, which opens it when the click needs somebody (stronger) logged in.
#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace tarvindo {

struct TCoreContext;

// The users of UserT by name, and the password. OK with the right password copies the user into
// UserNowT, logs "Belépés" and remembers the name in the ini file; a wrong password keeps the
// dialog open. Every other close logs "Kilépés" and leaves nobody logged in.
class TUserForm : public QDialog {
  Q_OBJECT

 public:
  TUserForm(TCoreContext &context, QWidget *parent = nullptr);

  QComboBox *UserBox;
  QLineEdit *PassEdit;
  QLabel *MessageLabel;
  QDialogButtonBox *Buttons;

  void accept() override;
  void done(int r) override;

 private:
  bool Login();

  TCoreContext &context;
  bool loggedIn = false;
};

// The rights check of a click on 'object' whose row asks 'required' rights. Without a need for a
// login true; otherwise the login dialog opens modally next to the object, and the answer is true
// only when somebody with enough rights is logged in after it. Without a display nobody can log
// in: false.
bool UserOkForComp(TCoreContext &context, QWidget *object, int required);

} // namespace tarvindo
