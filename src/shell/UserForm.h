// The login of the station's users: the dialog "Belépés" and the rights check of an operator's
// click, which opens it when the click needs somebody (stronger) logged in.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvindo {

class TDataSet;
struct TCoreContext;

// The users of UserT that are not barred, by name, and the password. OK with the right password
// copies the user (without any password) into UserNowT, logs "Belépés" and remembers the user's ID
// as "LastUser" of the ini section "PROGRAM"; an empty or wrong password keeps the dialog open with
// a red line and writes nothing. Every other close logs "Kilépés" for the user logged in until then
// and leaves nobody logged in.
class TUserForm : public QDialog {
  Q_OBJECT

 public:
  TUserForm(TCoreContext &context, QWidget *parent = nullptr);

  QComboBox *UserBox; // item data: the user's ID
  QLineEdit *PassEdit;
  QLabel *MessageLabel;
  QPushButton *OkBtn;
  QPushButton *EscBtn;

  void accept() override;
  void done(int r) override;

 private:
  bool Login();

  TCoreContext &context;
  bool loggedIn = false;
};

// The current row of 'users' becomes the logged-in user of 'now' (UserNowT): its ID, name, level,
// group and logout minutes, never a password; the logout time set from the minutes, empty below 1.
void SetLoggedInUser(TDataSet &now, TDataSet &users);

// Where the login dialog of size 'dialog' opens for a control at 'control' (screen coordinates) on
// 'screen': its bottom on the control's top, below the control when that leaves the screen at the
// top, moved left to end at the screen's right edge when it would pass it.
QPoint LoginDialogPos(const QRect &control, const QSize &dialog, const QRect &screen);

// The rights check of a click on 'object' whose row asks 'required' rights. Without a need for a
// login true; otherwise the login dialog opens modally next to the object, and the answer is true
// only when somebody with enough rights is logged in after it. Without a display nobody can log
// in: false.
bool UserOkForComp(TCoreContext &context, QWidget *object, int required);

} // namespace tarvindo
