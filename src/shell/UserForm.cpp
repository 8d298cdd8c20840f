#include "UserForm.h"

#include "CoreContext.h"
#include "DataSet.h"
#include "DmData.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Schema.h"
#include "UserEvent.h"
#include "UserRights.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace tarvindo {

namespace {

const QString kIniSection = QStringLiteral("Felhasznalo");
const QString kIniKey = QStringLiteral("UserNev");

// UserNowT back to its one empty row: nobody logged in.
void ClearUserNow(IDmData *data) {
  TDataSet *now = data ? data->UserNowT() : nullptr;
  if (!now || !now->Active())
    return;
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
  UserBox = new QComboBox(this);
  PassEdit = new QLineEdit(this);
  PassEdit->setEchoMode(QLineEdit::Password);
  MessageLabel = new QLabel(this);
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Felhasználó:"), UserBox);
  form->addRow(QStringLiteral("Jelszó:"), PassEdit);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(MessageLabel);
  layout->addWidget(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &TUserForm::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &TUserForm::reject);

  if (TDataSet *users = context.Data ? context.Data->UserT() : nullptr; users && users->Active())
    for (users->First(); !users->Eof(); users->Next())
      UserBox->addItem(users->FieldByName("UserNev").AsString());
  const int last = UserBox->findText(TIniFile(ProgramIniPath()).ReadString(kIniSection, kIniKey, QString()));
  if (last >= 0)
    UserBox->setCurrentIndex(last);
  PassEdit->setFocus();
}

bool TUserForm::Login() {
  TDataSet *users = context.Data ? context.Data->UserT() : nullptr;
  TDataSet *now = context.Data ? context.Data->UserNowT() : nullptr;
  const QString name = UserBox->currentText();
  if (!users || !users->Active() || !now || !now->Active() || name.isEmpty() ||
      !users->Locate(QStringLiteral("UserNev"), name))
    return false;
  const QString password = PassEdit->text();
  const TPasswordCheck check = CheckPassword(password, users->FieldByName("PassNev").AsString());
  if (check == TPasswordCheck::Mismatch)
    return false;
  if (check == TPasswordCheck::MatchNeedsRehash) {
    // An old plain password is stored as a hash from its first good use on.
    users->Edit();
    users->FieldByName("PassNev").SetAsString(HashPassword(password));
    users->Post();
  }
  if (now->IsEmpty()) {
    now->Append();
  } else {
    now->First();
    now->Edit();
  }
  CopyRecordFields(*now, *users);
  const int minutes = users->FieldByName("ExpiredMinutes").AsInteger();
  if (minutes > 0)
    now->FieldByName("ExpiredTime").SetAsDateTime(QDateTime::currentDateTime().addSecs(qint64(minutes) * 60));
  else
    now->FieldByName("ExpiredTime").Clear();
  now->Post();
  LogUserEvent(context, QStringLiteral("Belépés"));
  TIniFile(ProgramIniPath()).WriteString(kIniSection, kIniKey, name);
  return true;
}

void TUserForm::accept() {
  if (!Login()) {
    MessageLabel->setText(QStringLiteral("Hibás felhasználó vagy jelszó."));
    PassEdit->clear();
    PassEdit->setFocus();
    return;
  }
  loggedIn = true;
  QDialog::accept();
}

void TUserForm::done(int r) {
  if (r != QDialog::Accepted || !loggedIn) {
    LogUserEvent(context, QStringLiteral("Kilépés"));
    ClearUserNow(context.Data);
    r = QDialog::Rejected;
  }
  QDialog::done(r);
}

bool UserOkForComp(TCoreContext &context, QWidget *object, int required) {
  const bool userEnterNeed = SettingOf(context.Data, "UserEnterNeed", false).toBool();
  if (!LoginNeeded(context.Data, required, userEnterNeed))
    return true;
  if (context.Run.ConsoleOnly) {
    std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("Nincs kijelző: senki sem léphet be.")));
    return false;
  }
  TUserForm form(context, object ? object->window() : nullptr);
  if (object)
    form.move(object->mapToGlobal(QPoint(object->width(), 0)));
  form.exec();
  const TLoggedInUser user = LoggedInUser(context.Data);
  // The setting asks for somebody logged in, whatever the level.
  return user.Rights >= required && (user.LoggedIn || !userEnterNeed);
}

} // namespace tarvindo
