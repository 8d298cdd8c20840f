// The mail server settings of the e-mail page: server, ports, sender address, account, password and
// reply time-out of the settings row, each change posted at once, and the button that fills them
// with the installation's defaults. The password is never shown and is stored sealed.
#pragma once

#include "DmStartUp.h"

#include <QGroupBox>

#include <functional>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tarvindo {

class TDataSet;

class TSmtpPanel : public QGroupBox {
  Q_OBJECT

 public:
  // 'settings' (SettingsT) is not owned.
  explicit TSmtpPanel(TDataSet &settings, QWidget *parent = nullptr);

  // "Alapértelmezett értékek beírása": after the question, the installation's mail server, account
  // and password, the ports 587 and 2001 and NoMailInAdmin written into the row and posted, with
  // whatever else was being edited in it.
  void SpeedButton3Click();
  // Shows the current settings row; a password of an old project stored in clear is sealed.
  void Refresh();

  // The question, the message box and the installation's settings; the program's own unless
  // replaced.
  std::function<bool(const QString &)> Ask;
  std::function<void(const QString &)> Inform;
  std::function<TAccountSettings()> AccountSettings;

  QLineEdit *SmtpServerEdit;    // "SMTP szerver"
  QLineEdit *SmtpPortEdit;      // "Port"
  QLineEdit *SmtpLocalPortEdit; // "Helyi port"
  QLineEdit *SmtpHdrFromEdit;   // "Feladó email címe"
  QLineEdit *SmtpUserEdit;      // "Felhasználónév"
  // "Jelszó": masked, and never showing the stored password; a new one typed in is stored sealed.
  QLineEdit *SmtpPwdEdit;
  QSpinBox *SmtpTimeOutSpin; // "Időtúlfutás"
  QPushButton *SpeedButton3;

 private:
  bool HasRow() const;
  void ConnectText(QLineEdit *edit, const char *field);
  void SetField(const char *field, const QVariant &value);
  void Save();

  TDataSet &settings;
  bool refreshing = false;
};

} // namespace tarvindo
