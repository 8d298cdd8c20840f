// The logged-in user on the main window: the name on the error panel, and the login that a click on
// it opens.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "FlagGuard.h"
#include "UserForm.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>

namespace tarvindo {

namespace {

// Runs 'click' at a left click on the object it watches.
class TClickFilter : public QObject {
 public:
  // Only stores the callback; the caller still has to install the filter. The parent deletes it.
  TClickFilter(QObject *parent, std::function<void()> click) : QObject(parent), click(std::move(click)) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override {
    // Acts on the release, not the press, and returns true so that the watched object does not get
    // the event as well.
    if (e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
      click();
      return true;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::function<void()> click;
};

} // namespace

QLabel *TMainForm::NewUserNameLabel(QWidget *panel) {
  // The panel owns the label; the member only points to it for ShowUserName.
  UserNameLabel = new QLabel(panel);
  UserNameLabel->setObjectName(QStringLiteral("UserNameLabel"));
  UserNameLabel->setToolTip(QStringLiteral("Bejelentkezett felhasználó"));
  UserNameLabel->setCursor(Qt::PointingHandCursor);
  UserNameLabel->installEventFilter(new TClickFilter(UserNameLabel, [this] { UserNameLabelClick(); }));
  ShowUserName();
  return UserNameLabel;
}

void TMainForm::ShowUserName() {
  if (!UserNameLabel)
    return;
  TDataSet *now = UserNowT();
  // A closed table, an empty one and a row without a name all end in the prompt to log in.
  const QString name =
      now && now->Active() && !now->IsEmpty() ? now->FieldByName("UserNev").AsString() : QString();
  UserNameLabel->setText(name.isEmpty() ? QStringLiteral("Itt lépj be!") : name);
}

void TMainForm::UserNameLabelClick() {
  // Comes before the check below, so the click turns TervezoMod off even when no dialog opens.
  if (TervezoMod->isChecked())
    TervezoMod->setChecked(false);
  if (!context.Data || loginDialogOpen)
    return;
  {
    // The automatic logout waits while somebody is logging in.
    TFlagGuard open(loginDialogOpen);
    TUserForm login(context, this);
    login.exec();
  }
  // Runs however the dialog ended, and after the block above has released the flag.
  hosts->runtimeHost.BeallitasokEngedelyezese();
}

// Runs 'login' with the flag set and refreshes the rights only if ID or Rights differ afterwards.
// The same user going from level 50 to 90 therefore counts as a change.
void TMainForm::WhileLoggingIn(const std::function<void()> &login) {
  const auto who = [this] {
    TDataSet *now = UserNowT();
    return now && now->Active() && !now->IsEmpty()
               ? std::pair(now->FieldByName("ID").AsVariant(), now->FieldByName("Rights").AsInteger())
               : std::pair(QVariant(), 0);
  };
  const auto before = who();
  {
    // The former value is put back instead of false, so a call made while a dialog is already open
    // does not clear that dialog's flag. The guard also runs if 'login' throws.
    const bool wasOpen = loginDialogOpen;
    loginDialogOpen = true;
    const auto restore = qScopeGuard([&] { loginDialogOpen = wasOpen; });
    login();
  }
  if (who() != before)
    hosts->runtimeHost.BeallitasokEngedelyezese();
}

} // namespace tarvindo
