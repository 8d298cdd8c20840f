#include "SmtpPanel.h"

#include "DataSet.h"
#include "ExceptionText.h"
#include "MessageBoxes.h"
#include "SettingSecret.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

namespace tarvindo {

namespace {

bool Editing(const TDataSet &t) {
  return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

QLineEdit *NewEdit(QWidget *parent, const char *name, int maxLength) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setMaxLength(maxLength);
  return e;
}

QString Sealed(const QString &value) {
  return value.isEmpty() || IsSealedSecret(value) ? value : SealSecret(value);
}

} // namespace

TSmtpPanel::TSmtpPanel(TDataSet &settings, QWidget *parent)
    : QGroupBox(QStringLiteral("SMTP"), parent), SmtpServerEdit(NewEdit(this, "SmtpServerEdit", 50)),
      SmtpPortEdit(NewEdit(this, "SmtpPortEdit", 20)),
      SmtpLocalPortEdit(NewEdit(this, "SmtpLocalPortEdit", 20)),
      SmtpHdrFromEdit(NewEdit(this, "SmtpHdrFromEdit", 100)),
      SmtpUserEdit(NewEdit(this, "SmtpUserEdit", 100)), SmtpPwdEdit(NewEdit(this, "SmtpPwdEdit", 50)),
      SmtpTimeOutSpin(new QSpinBox(this)),
      SpeedButton3(new QPushButton(QStringLiteral("Alapértelmezett értékek beírása"), this)),
      settings(settings) {
  setObjectName(QStringLiteral("SMTPpanel"));
  Ask = [this](const QString &text) { return AskYesNo(this, QString(), text); };
  Inform = [](const QString &text) { ShowMessageBox(text); };
  AccountSettings = [] { return ReadAccountSettings(); };
  SmtpPwdEdit->setEchoMode(QLineEdit::Password);
  SmtpTimeOutSpin->setObjectName(QStringLiteral("SmtpTimeOutSpin"));
  // Page Up and Page Down step by ten single steps: 1000.
  SmtpTimeOutSpin->setRange(0, 600000);
  SmtpTimeOutSpin->setSingleStep(100);
  SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));

  auto *form = new QFormLayout(this);
  form->addRow(QStringLiteral("SMTP szerver"), SmtpServerEdit);
  form->addRow(QStringLiteral("Port"), SmtpPortEdit);
  form->addRow(QStringLiteral("Helyi port"), SmtpLocalPortEdit);
  form->addRow(QStringLiteral("Feladó email címe"), SmtpHdrFromEdit);
  form->addRow(QStringLiteral("Felhasználónév"), SmtpUserEdit);
  form->addRow(QStringLiteral("Jelszó"), SmtpPwdEdit);
  form->addRow(QStringLiteral("Időtúlfutás"), SmtpTimeOutSpin);
  form->addRow(SpeedButton3);

  ConnectText(SmtpServerEdit, "SmtpServer");
  ConnectText(SmtpPortEdit, "SmtpPort");
  ConnectText(SmtpLocalPortEdit, "SmtpLocalPort");
  ConnectText(SmtpHdrFromEdit, "SmtpHdrFrom");
  ConnectText(SmtpUserEdit, "SmtpUser");
  connect(SmtpPwdEdit, &QLineEdit::editingFinished, this, [this] {
    const QString pwd = SmtpPwdEdit->text();
    SmtpPwdEdit->clear();
    if (pwd.isEmpty() || !HasRow())
      return;
    try {
      SetField("SmtpPwd", SealSecret(pwd));
    } catch (const std::exception &e) {
      Inform(QStringLiteral("A jelszó nem menthető. ") + QString::fromUtf8(e.what()));
      return;
    }
    Save();
  });
  connect(SmtpTimeOutSpin, &QSpinBox::editingFinished, this, [this] {
    if (!refreshing && HasRow() &&
        this->settings.FieldByName("SmtpTimeOut").AsInteger() != SmtpTimeOutSpin->value()) {
      SetField("SmtpTimeOut", SmtpTimeOutSpin->value());
      Save();
    }
  });
  connect(SpeedButton3, &QPushButton::clicked, this, &TSmtpPanel::SpeedButton3Click);
  connect(&settings, &TDataSet::DataChanged, this, &TSmtpPanel::Refresh);
  connect(&settings, &TDataSet::Scrolled, this, &TSmtpPanel::Refresh);
  connect(&settings, &TDataSet::RowChanged, this, &TSmtpPanel::Refresh);
  Refresh();
}

bool TSmtpPanel::HasRow() const {
  return settings.Active() && !settings.IsEmpty();
}

void TSmtpPanel::ConnectText(QLineEdit *edit, const char *field) {
  connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
    if (refreshing || !HasRow() || settings.FieldByName(field).AsString() == edit->text().trimmed())
      return;
    SetField(field, edit->text().trimmed());
    Save();
  });
}

void TSmtpPanel::SetField(const char *field, const QVariant &value) {
  if (!HasRow())
    return;
  if (!Editing(settings))
    settings.Edit();
  settings.FieldByName(field).SetValue(value);
}

void TSmtpPanel::Save() {
  if (!Editing(settings))
    return;
  try {
    settings.Post();
  } catch (const EDatabaseError &e) {
    settings.Cancel();
    Refresh();
    Inform(QStringLiteral("Az SMTP beállítás nem menthető. ") + e.Message());
  }
}

void TSmtpPanel::Refresh() {
  if (refreshing)
    return;
  refreshing = true;
  const bool hasRow = HasRow();
  const auto field = [&](const char *name) {
    return hasRow ? settings.FieldByName(name).AsString() : QString();
  };
  for (const auto &[edit, name] :
       {std::pair{SmtpServerEdit, "SmtpServer"}, std::pair{SmtpPortEdit, "SmtpPort"},
        std::pair{SmtpLocalPortEdit, "SmtpLocalPort"}, std::pair{SmtpHdrFromEdit, "SmtpHdrFrom"},
        std::pair{SmtpUserEdit, "SmtpUser"}})
    if (!edit->hasFocus())
      edit->setText(field(name));
  if (!SmtpTimeOutSpin->hasFocus())
    SmtpTimeOutSpin->setValue(hasRow ? settings.FieldByName("SmtpTimeOut").AsInteger() : 0);
  const QString pwd = field("SmtpPwd");
  // Only whether a password is stored shows.
  SmtpPwdEdit->setPlaceholderText(pwd.isEmpty() ? QString() : QStringLiteral("(megadva)"));
  for (QWidget *w :
       std::initializer_list<QWidget *>{SmtpServerEdit, SmtpPortEdit, SmtpLocalPortEdit, SmtpHdrFromEdit,
                                        SmtpUserEdit, SmtpPwdEdit, SmtpTimeOutSpin, SpeedButton3})
    w->setEnabled(hasRow);
  refreshing = false;
  // The clear text of an old project leaves the row as soon as it is seen.
  if (!pwd.isEmpty() && !IsSealedSecret(pwd) && settings.State() == TDataSetState::Browse) {
    try {
      SetField("SmtpPwd", SealSecret(pwd));
      Save();
    } catch (const std::runtime_error &) {
      // kept as it is; the sender can still use it
    }
  }
}

void TSmtpPanel::SpeedButton3Click() {
  if (!Ask(QStringLiteral("Beírjam az alapértelmezett értékeket?")))
    return;
  try {
    if (!HasRow())
      return;
    const TAccountSettings defaults = AccountSettings();
    // Sealed before the row is touched, so that a failure changes nothing.
    const QString pwd = Sealed(defaults.DefaultSmtpPwd);
    if (!Editing(settings))
      settings.Edit();
    settings.FieldByName("SmtpServer").SetAsString(defaults.DefaultSmtpServer);
    settings.FieldByName("SmtpPort").SetAsString(QStringLiteral("587"));
    settings.FieldByName("SmtpLocalPort").SetAsString(QStringLiteral("2001"));
    settings.FieldByName("SmtpUser").SetAsString(defaults.DefaultSmtpUser);
    settings.FieldByName("SmtpPwd").SetAsString(pwd);
    settings.FieldByName("NoMailInAdmin").SetAsBoolean(true);
    settings.Post();
  } catch (const EAbort &) {
    // a handler stopped it silently
  } catch (...) {
    Inform(CurrentExceptionText());
  }
}

} // namespace tarvindo
