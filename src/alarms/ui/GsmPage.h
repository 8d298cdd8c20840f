// The settings page of the GSM modem ("Gsm"): whether a modem and a reset relay are present, the
// relay's three commands with the ready-made ones of known boards, the modem's audio channel, the
// set-up of its two serial ports and the modem log. Each change of the settings row is posted at
// once.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvindo {

class TDataSet;
class TGsmMemo;
class TGsmModem;

class TGsmPage : public QWidget {
  Q_OBJECT

 public:
  // 'settings' is the settings table (SettingsT), 'audioChannels' the channel list (AudChT);
  // 'showTelefonTab' shows or hides the phone page. Nothing is owned.
  TGsmPage(TDataSet &settings, TDataSet &audioChannels, TGsmModem &modem,
           std::function<void(bool)> showTelefonTab, QWidget *parent = nullptr);

  // The port set-up of GSM, stored in the ini file.
  void ModemSerialPortBtnClick();
  // The same for GsmReset, which is then closed and opened again.
  void GsmResetPortBtnClick();
  // After "Van Gsm Modem" (or the SMS gateway's box) changed: the row posted when it is being
  // edited, then the phone page shown only while GsmModem or SeeMeSms is set.
  void GsmModemWorkPropertiesEditValueChanged();
  // Shows the current settings row.
  void Refresh();

  QCheckBox *GsmModemBox;       // "Van Gsm Modem"
  QCheckBox *GsmModemResetBox;  // "Van Gsm Modem Reset  relé"
  QComboBox *GsmOffCombo;       // "Kikapcsolás parancs"
  QComboBox *GsmOnCombo;        // "Bekapcsolás parancs"
  QComboBox *GsmResetInitCombo; // "Inicializáló parancs"
  QComboBox *AudChCombo;
  QPushButton *ModemSerialPortBtn; // "GSM Modem soros port"
  QPushButton *GsmResetPortBtn;    // "GSM reset soros port"
  TGsmMemo *GsmMemo;

  // --- The SMS gateway ---
  // With the settings row being edited and no endpoint yet: the installation's default endpoint
  // ([Installation] DefaultSeeMeUrl of the ini file) filled in.
  void SeeMeSmsCheckClick();
  QCheckBox *SeeMeSmsCheck; // "SeeMe SMS küldés"
  QLineEdit *SeeMeUrlEdit;  // "SeeMe url"
  // "SeeMe Key": masked, and never showing the stored key; a new key typed in is stored sealed.
  QLineEdit *SeeMeKeyEdit;

  // --- The modem's tests on the number selected in the phone list ---
  // Each returns the message to show, empty when there is none; unset, a button does nothing.
  std::function<QString()> ModemTest;
  std::function<QString()> ModemCallTest;
  std::function<QString()> ModemSMSTest;
  void ModemTestBtnClick();
  void ModemCallTestBtnClick();
  void ModemSMSTestBtnClick();
  QPushButton *ModemTestBtn;     // "Teszt hívás a telefon listán kiválasztott számra"
  QPushButton *ModemCallTestBtn; // "Utolsó riasztás a telefon listán kiválasztott számra (hívás)"
  QPushButton *ModemSMSTestBtn;  // "Utolsó riasztás a telefon listán kiválasztott számra (SMS)"

 private:
  // Runs a test with the test and port buttons disabled, enabled again however it ends.
  void RunTest(const std::function<QString()> &test);

  // Puts 'value' into 'field' of the settings row (into edit state first).
  void SetField(const char *field, const QVariant &value);
  // Posts the settings row while it is being edited; a failure is shown and the change undone.
  void Save();
  // The set-up dialog of the port whose ini section is 'section'; true when it was stored.
  bool EditPort(const QString &section, const QString &caption);
  void ConnectCommand(QComboBox *combo, const char *field);

  QPointer<TDataSet> settings;
  TGsmModem &modem;
  std::function<void(bool)> showTelefonTab;
  bool refreshing = false;
};

} // namespace tarvindo
