/*
 * Asks an operator to log in when an action needs it and keeps the result in the one row of
 * UserNowT. UserOkForComp decides whether a login is needed, runs the dialog and afterwards reads
 * the user back from that row. In the dialog, accept calls Login, which checks the password
 * against UserT and fills the row through SetLoggedInUser; every way of closing ends in done,
 * which blanks the row unless the login succeeded. The ini file carries the last user's ID from
 * one login to the preselection of the next.
 */
#include "UserForm.h"

#include "CoreContext.h"
#include "DataSet.h"
#include "DmData.h"
#include "HelpServices.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "UserEvent.h"
#include "UserRights.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>

namespace tarvindo {

namespace {

const QString kIniSection = QStringLiteral("PROGRAM");
const QString kIniKey = QStringLiteral("LastUser");
// The columns of a user that the logged-in user's record takes; never a password.
const char *const kUserNowColumns[] = {"ID", "UserNev", "Rights", "UserGroup", "ExpiredMinutes"};

// UserNowT back to its one empty row: nobody logged in.
void ClearUserNow(IDmData *data) {
  TDataSet *now = data ? data->UserNowT() : nullptr;
  if (!now || !now->Active())
    return;
  // A missing row is appended and an existing one blanked in place, so repeated logouts do not add
  // rows.
  if (now->IsEmpty()) {
    now->Append();
  } else {
    now->First();
    now->Edit();
    for (int i = 0; i < now->FieldCount(); ++i)
      now->Fields(i).Clear();
  }
  now->Post();
}

} // namespace

TUserForm::TUserForm(TCoreContext &context, QWidget *parent) : QDialog(parent), context(context) {
  setWindowTitle(QStringLiteral("Belépés"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  SetHelpKeyword(this, QStringLiteral("jelszómegadás"));
  UserBox = new QComboBox(this);
  UserBox->setObjectName(QStringLiteral("UserBox"));
  PassEdit = new QLineEdit(this);
  PassEdit->setObjectName(QStringLiteral("PassEdit"));
  PassEdit->setEchoMode(QLineEdit::Password);
  PassEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  PassEdit->setMaxLength(30);
  MessageLabel = new QLabel(QStringLiteral("A jelszó nem a megfelelő"), this);
  MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  MessageLabel->setAlignment(Qt::AlignCenter);
  MessageLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  MessageLabel->hide();
  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  EscBtn = new QPushButton(QStringLiteral("Mégse"), this);
  EscBtn->setObjectName(QStringLiteral("EscBtn"));
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Felhasználó"), UserBox);
  form->addRow(QStringLiteral("Jelszó"), PassEdit);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(EscBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(MessageLabel);
  connect(OkBtn, &QPushButton::clicked, this, &TUserForm::accept);
  connect(EscBtn, &QPushButton::clicked, this, &TUserForm::reject);

  // The scan leaves UserT at its end, so Login has to locate the picked user again by ID.
  if (TDataSet *users = context.Data ? context.Data->UserT() : nullptr; users && users->Active())
    for (users->First(); !users->Eof(); users->Next())
      // The settings page may have the list's filter off: a barred user is never offered.
      if (!IsUserBarred(users->FieldByName("AccessDenied").AsVariant()))
        UserBox->addItem(users->FieldByName("UserNev").AsString(), users->FieldByName("ID").AsInteger());
  // -1 (or an ID no longer offered): the first user of the list.
  const int last = TIniFile(ProgramIniPath()).ReadInteger(kIniSection, kIniKey, -1);
  const int index = last == -1 ? -1 : UserBox->findData(last);
  // With a remembered ID of 7 and only 3 and 5 offered, findData gives -1 and the first user is
  // chosen. An empty list stays at -1, which leaves no valid ID and makes Login fail.
  UserBox->setCurrentIndex(index >= 0 ? index : UserBox->count() > 0 ? 0 : -1);
  connect(UserBox, &QComboBox::currentIndexChanged, MessageLabel, &QWidget::hide);
  connect(PassEdit, &QLineEdit::textChanged, MessageLabel, &QWidget::hide);
  PassEdit->setFocus();
}

bool TUserForm::Login() {
  TDataSet *users = context.Data ? context.Data->UserT() : nullptr;
  TDataSet *now = context.Data ? context.Data->UserNowT() : nullptr;
  const QVariant id = UserBox->currentData();
  // The typed password lives only in the field, which every attempt clears.
  const QString password = PassEdit->text();
  // Cleared before the checks, so every way out of Login leaves the field empty.
  PassEdit->clear();
  // The order counts: the data sets are tested before use, and Locate must move to the picked user
  // before AccessDenied is read. Barring is tested again because it may have been set since the
  // list was filled.
  if (password.isEmpty() || !id.isValid() || !users || !users->Active() || !now || !now->Active() ||
      !users->Locate(QStringLiteral("ID"), id) ||
      IsUserBarred(users->FieldByName("AccessDenied").AsVariant()))
    return false;
  const TPasswordCheck check = CheckPassword(password, users->FieldByName("PassNev").AsString());
  if (check == TPasswordCheck::Mismatch)
    return false;
  if (check == TPasswordCheck::MatchNeedsRehash) {
    // An old plain password is stored as a hash from its first good use on.
    users->Edit();
    users->FieldByName("PassNev").SetAsString(HashPassword(password));
    users->Post();
  }
  SetLoggedInUser(*now, *users);
  LogUserEvent(context, QStringLiteral("Belépés"));
  TIniFile(ProgramIniPath()).WriteInteger(kIniSection, kIniKey, id.toInt());
  return true;
}

void TUserForm::accept() {
  if (!Login()) {
    // Clearing the password in Login fires textChanged, which hides this label, so it can only be
    // shown afterwards.
    MessageLabel->show();
    PassEdit->setFocus();
    return;
  }
  // QDialog::accept calls done, which turns an acceptance without this flag into a rejection, so
  // the flag must be set first.
  loggedIn = true;
  QDialog::accept();
}

void TUserForm::done(int r) {
  // Escape, the cancel button and closing the window arrive here as a rejection. The event is
  // logged before the row is blanked, while UserNowT still holds the leaving user.
  if (r != QDialog::Accepted || !loggedIn) {
    // The user logged in until now leaves; the one picked in the list has not logged in.
    LogUserEvent(context, QStringLiteral("Kilépés"));
    ClearUserNow(context.Data);
    r = QDialog::Rejected;
  }
  PassEdit->clear();
  QDialog::done(r);
}

void SetLoggedInUser(TDataSet &now, TDataSet &users) {
  if (now.IsEmpty()) {
    now.Append();
  } else {
    now.First();
    now.Edit();
  }
  // Emptying every field first keeps nothing of the previous user, such as an ExpiredTime that the
  // new user does not get.
  for (int i = 0; i < now.FieldCount(); ++i)
    now.Fields(i).Clear();
  for (const char *column : kUserNowColumns)
    now.FieldByName(column).SetValue(users.FieldByName(column).AsVariant());
  const int minutes = users.FieldByName("ExpiredMinutes").AsInteger();
  // 30 minutes put the logout 1800 seconds from now; the 64-bit product cannot overflow for an int
  // number of minutes.
  if (minutes > 0)
    now.FieldByName("ExpiredTime").SetAsDateTime(QDateTime::currentDateTime().addSecs(qint64(minutes) * 60));
  now.Post();
}

// On a 1920x1080 screen a 300x200 dialog for a control at (100, 500) opens at (100, 300). With an
// 80x30 control at top 150 the result would be -50, so it goes below, to 180; with the control's
// left at 1800 it moves back to 1620.
QPoint LoginDialogPos(const QRect &control, const QSize &dialog, const QRect &screen) {
  QPoint at(control.left(), control.top() - dialog.height());
  if (at.y() < screen.top())
    at.setY(control.top() + control.height());
  // Left plus width is used because QRect::right() is one less than that sum.
  if (at.x() + dialog.width() > screen.left() + screen.width())
    at.setX(screen.left() + screen.width() - dialog.width());
  return at;
}

bool UserOkForComp(TCoreContext &context, QWidget *object, int required) {
  const bool userEnterNeed = SettingOf(context.Data, "UserEnterNeed", false).toBool();
  if (!LoginNeeded(context.Data, required, userEnterNeed))
    return true;
  // Tested before the dialog is created, as no window can be shown here.
  if (context.Run.ConsoleOnly) {
    std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Nincs kijelző: senki sem léphet be.")));
    return false;
  }
  TUserForm form(context, object ? object->window() : nullptr);
  if (object) {
    // Before its first show the dialog has not taken its layout's size, and the position depends
    // on the height.
    form.adjustSize();
    const QRect control(object->mapToGlobal(QPoint(0, 0)), object->size());
    const QScreen *screen = object->screen();
    form.move(LoginDialogPos(control, form.size(), screen ? screen->geometry() : QRect()));
  }
  const int result = form.exec();
  // Read anew because the dialog has changed UserNowT. If 50 is required and a user with 30 logs
  // in, the answer is false, yet that user stays logged in.
  const TLoggedInUser user = LoggedInUser(context.Data);
  return result == QDialog::Accepted && user.LoggedIn && user.Rights >= required;
}

} // namespace tarvindo
