#include "GsmPage.h"

#include "DataSet.h"
#include "ExceptionText.h"
#include "GsmMemo.h"
#include "GsmModem.h"
#include "GsmPortDialog.h"
#include "GsmPorts.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "ProgramDir.h"
#include "SettingSecret.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace tarvindo {

namespace {

// The commands of the relay boards known to work with the modem; any other text may be typed.
const char *const kOffCommands[] = {"<STX>SET1<ETX>//ArduinoNano+relé", "<0x00>//ICSE012A",
                                    "<0xff><0x01><0x01>//KMTronics"};
const char *const kOnCommands[] = {"<STX>SET0<ETX>// Arduino Nano+relé", "<0xff>//ICSE012A",
                                   "<0xff><0x01><0x00>//KMTronics"};
const char *const kInitCommands[] = {"<0x51>//ICSE012A"};

bool Editing(const TDataSet &t) {
  return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

template <std::size_t N>
QComboBox *NewCommandCombo(QWidget *parent, const char *name, const char *const (&items)[N]) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const char *item : items)
    combo->addItem(QString::fromUtf8(item));
  return combo;
}

QCheckBox *NewBox(QWidget *parent, const char *name, const QString &caption) {
  auto *box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

} // namespace

TGsmPage::TGsmPage(TDataSet &settings, TDataSet &audioChannels, TGsmModem &modem,
                   std::function<void(bool)> showTelefonTab, QWidget *parent)
    : QWidget(parent), GsmModemBox(NewBox(this, "GsmModemBox", QStringLiteral("Van Gsm Modem"))),
      GsmModemResetBox(NewBox(this, "GsmModemResetBox", QStringLiteral("Van Gsm Modem Reset  relé"))),
      GsmOffCombo(NewCommandCombo(this, "GsmOffCombo", kOffCommands)),
      GsmOnCombo(NewCommandCombo(this, "GsmOnCombo", kOnCommands)),
      GsmResetInitCombo(NewCommandCombo(this, "GsmResetInitCombo", kInitCommands)),
      AudChCombo(new QComboBox(this)),
      ModemSerialPortBtn(NewButton(this, "ModemSerialPortBtn", QStringLiteral("GSM Modem soros port"))),
      GsmResetPortBtn(NewButton(this, "GsmResetPortBtn", QStringLiteral("GSM reset soros port"))),
      GsmMemo(new TGsmMemo(modem.Log(), this)),
      SeeMeSmsCheck(NewBox(this, "SeeMeSmsCheck", QStringLiteral("SeeMe SMS küldés"))),
      SeeMeUrlEdit(new QLineEdit(this)), SeeMeKeyEdit(new QLineEdit(this)),
      ModemTestBtn(NewButton(this, "ModemTestBtn",
                             QStringLiteral("Teszt hívás a telefon listán kiválasztott számra"))),
      ModemCallTestBtn(
          NewButton(this, "ModemCallTestBtn",
                    QStringLiteral("Utolsó riasztás a telefon listán kiválasztott számra (hívás)"))),
      ModemSMSTestBtn(
          NewButton(this, "ModemSMSTestBtn",
                    QStringLiteral("Utolsó riasztás a telefon listán kiválasztott számra (SMS)"))),
      settings(&settings), modem(modem), showTelefonTab(std::move(showTelefonTab)) {
  setObjectName(QStringLiteral("GsmPage"));
  AudChCombo->setObjectName(QStringLiteral("AudChCombo"));
  // The list is filled at the data module's start; a module started otherwise offers none.
  if (audioChannels.Active())
    for (audioChannels.First(); !audioChannels.Eof(); audioChannels.Next())
      AudChCombo->addItem(audioChannels.FieldByName("AudCh").AsString(),
                          audioChannels.FieldByName("Id").AsInteger());

  auto *commands = new QFormLayout;
  commands->addRow(QStringLiteral("Kikapcsolás parancs"), GsmOffCombo);
  commands->addRow(QStringLiteral("Bekapcsolás parancs"), GsmOnCombo);
  commands->addRow(QStringLiteral("Inicializáló parancs"), GsmResetInitCombo);
  commands->addRow(QStringLiteral("Audio csatorna"), AudChCombo);
  SeeMeUrlEdit->setObjectName(QStringLiteral("SeeMeUrlEdit"));
  SeeMeUrlEdit->setMaxLength(50);
  SeeMeKeyEdit->setObjectName(QStringLiteral("SeeMeKeyEdit"));
  SeeMeKeyEdit->setEchoMode(QLineEdit::Password);
  auto *seeMe = new QFormLayout;
  seeMe->addRow(SeeMeSmsCheck);
  seeMe->addRow(QStringLiteral("SeeMe url"), SeeMeUrlEdit);
  seeMe->addRow(QStringLiteral("SeeMe Key"), SeeMeKeyEdit);
  auto *ports = new QHBoxLayout;
  ports->addWidget(ModemSerialPortBtn);
  ports->addWidget(GsmResetPortBtn);
  ports->addStretch(1);
  auto *memoBox = new QGroupBox(QStringLiteral("Modem kommunikáció"), this);
  auto *memoLayout = new QVBoxLayout(memoBox);
  memoLayout->addWidget(GsmMemo);
  // Under the log, which gives way: the page needs no more height for them.
  memoLayout->addLayout(seeMe);
  // The settings beside the log, so that the page needs no more height than the others.
  auto *settingsColumn = new QVBoxLayout;
  settingsColumn->addWidget(GsmModemBox);
  settingsColumn->addWidget(GsmModemResetBox);
  settingsColumn->addLayout(commands);
  settingsColumn->addLayout(ports);
  for (QPushButton *test : {ModemTestBtn, ModemCallTestBtn, ModemSMSTestBtn})
    settingsColumn->addWidget(test);
  settingsColumn->addStretch(1);
  auto *layout = new QHBoxLayout(this);
  layout->addLayout(settingsColumn);
  layout->addWidget(memoBox, 1);

  connect(GsmModemBox, &QCheckBox::clicked, this, [this](bool checked) {
    SetField("GsmModem", checked);
    GsmModemWorkPropertiesEditValueChanged();
  });
  connect(GsmModemResetBox, &QCheckBox::clicked, this, [this](bool checked) {
    SetField("GsmModemReset", checked);
    Save();
  });
  connect(SeeMeSmsCheck, &QCheckBox::clicked, this, [this](bool checked) {
    SetField("SeeMeSms", checked);
    SeeMeSmsCheckClick();
    GsmModemWorkPropertiesEditValueChanged();
  });
  connect(SeeMeUrlEdit, &QLineEdit::editingFinished, this, [this] {
    if (refreshing || !this->settings || !this->settings->Active() || this->settings->IsEmpty() ||
        this->settings->FieldByName("SeeMeUrl").AsString() == SeeMeUrlEdit->text())
      return;
    SetField("SeeMeUrl", SeeMeUrlEdit->text().trimmed());
    Save();
  });
  connect(SeeMeKeyEdit, &QLineEdit::editingFinished, this, [this] {
    const QString key = SeeMeKeyEdit->text();
    SeeMeKeyEdit->clear();
    if (key.isEmpty() || !this->settings || !this->settings->Active() || this->settings->IsEmpty())
      return;
    try {
      SetField("SeeMeKey", SealSecret(key));
    } catch (const std::exception &e) {
      ShowMessageBox(QStringLiteral("A SeeMe kulcs nem menthető. ") + QString::fromUtf8(e.what()));
      return;
    }
    Save();
    Refresh();
  });
  ConnectCommand(GsmOffCombo, "GsmOff");
  ConnectCommand(GsmOnCombo, "GsmOn");
  ConnectCommand(GsmResetInitCombo, "GsmResetInit");
  connect(AudChCombo, &QComboBox::activated, this, [this] {
    SetField("GsmModemAudCh", AudChCombo->currentData());
    Save();
  });
  connect(ModemSerialPortBtn, &QPushButton::clicked, this, &TGsmPage::ModemSerialPortBtnClick);
  connect(GsmResetPortBtn, &QPushButton::clicked, this, &TGsmPage::GsmResetPortBtnClick);
  connect(ModemTestBtn, &QPushButton::clicked, this, &TGsmPage::ModemTestBtnClick);
  connect(ModemCallTestBtn, &QPushButton::clicked, this, &TGsmPage::ModemCallTestBtnClick);
  connect(ModemSMSTestBtn, &QPushButton::clicked, this, &TGsmPage::ModemSMSTestBtnClick);
  connect(&settings, &TDataSet::DataChanged, this, &TGsmPage::Refresh);
  connect(&settings, &TDataSet::Scrolled, this, &TGsmPage::Refresh);
  connect(&settings, &TDataSet::RowChanged, this, &TGsmPage::Refresh);
  Refresh();
}

void TGsmPage::ConnectCommand(QComboBox *combo, const char *field) {
  // A ready-made command chosen, or a typed one left.
  const auto store = [this, combo, field] {
    if (refreshing || !settings || !settings->Active() || settings->IsEmpty())
      return;
    if (settings->FieldByName(field).AsString() == combo->currentText())
      return;
    SetField(field, combo->currentText());
    Save();
  };
  connect(combo, &QComboBox::activated, this, store);
  connect(combo->lineEdit(), &QLineEdit::editingFinished, this, store);
}

void TGsmPage::Refresh() {
  if (!settings || refreshing)
    return;
  refreshing = true;
  const bool hasRow = settings->Active() && !settings->IsEmpty();
  const auto field = [&](const char *name) {
    return hasRow ? settings->FieldByName(name).AsVariant() : QVariant();
  };
  GsmModemBox->setChecked(field("GsmModem").toBool());
  GsmModemResetBox->setChecked(field("GsmModemReset").toBool());
  GsmOffCombo->setCurrentText(field("GsmOff").toString());
  GsmOnCombo->setCurrentText(field("GsmOn").toString());
  GsmResetInitCombo->setCurrentText(field("GsmResetInit").toString());
  SeeMeSmsCheck->setChecked(field("SeeMeSms").toBool());
  if (!SeeMeUrlEdit->hasFocus())
    SeeMeUrlEdit->setText(field("SeeMeUrl").toString());
  // Only whether a key is stored shows.
  SeeMeKeyEdit->setPlaceholderText(field("SeeMeKey").toString().isEmpty() ? QString()
                                                                          : QStringLiteral("(megadva)"));
  const QVariant channel = field("GsmModemAudCh");
  AudChCombo->setCurrentIndex(channel.isNull() ? -1 : AudChCombo->findData(channel.toInt()));
  for (QWidget *w : std::initializer_list<QWidget *>{GsmModemBox, GsmModemResetBox, GsmOffCombo, GsmOnCombo,
                                                     GsmResetInitCombo, AudChCombo, SeeMeSmsCheck,
                                                     SeeMeUrlEdit, SeeMeKeyEdit})
    w->setEnabled(hasRow);
  refreshing = false;
}

void TGsmPage::SetField(const char *field, const QVariant &value) {
  if (!settings || !settings->Active() || settings->IsEmpty())
    return;
  if (!Editing(*settings))
    settings->Edit();
  settings->FieldByName(field).SetValue(value);
}

void TGsmPage::Save() {
  if (!settings || !Editing(*settings))
    return;
  try {
    settings->Post();
  } catch (const EDatabaseError &e) {
    settings->Cancel();
    Refresh();
    ShowMessageBox(QStringLiteral("A GSM beállítás nem menthető. ") + e.Message());
  }
}

void TGsmPage::GsmModemWorkPropertiesEditValueChanged() {
  Save();
  if (!settings || !settings->Active() || settings->IsEmpty())
    return;
  if (showTelefonTab)
    showTelefonTab(settings->FieldByName("GsmModem").AsBoolean() ||
                   settings->FieldByName("SeeMeSms").AsBoolean());
}

void TGsmPage::SeeMeSmsCheckClick() {
  if (!settings || !Editing(*settings) || !settings->FieldByName("SeeMeUrl").AsString().trimmed().isEmpty())
    return;
  const QString url =
      TIniFile(ProgramIniPath())
          .ReadString(QStringLiteral("Installation"), QStringLiteral("DefaultSeeMeUrl"), QString())
          .trimmed();
  if (!url.isEmpty())
    settings->FieldByName("SeeMeUrl").SetAsString(url);
}

bool TGsmPage::EditPort(const QString &section, const QString &caption) {
  TIniFile ini(ProgramIniPath());
  TGsmPortDialog dialog(caption, ReadPortSettings(ini, section), TGsmPortDialog::SystemPortNames(), this);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  if (!WritePortSettings(ini, section, dialog.Settings())) {
    ShowMessageBox(QStringLiteral("A soros port beállítása nem menthető. ") + ini.ErrorString());
    return false;
  }
  return true;
}

void TGsmPage::ModemSerialPortBtnClick() {
  EditPort(QStringLiteral("GSM"), QStringLiteral("GSM Modem soros port"));
}

void TGsmPage::GsmResetPortBtnClick() {
  if (!EditPort(QStringLiteral("GsmReset"), QStringLiteral("GSM reset soros port")))
    return;
  modem.Ports().LoadSettings();
  modem.CloseGsmReset();
  try {
    modem.OpenGsmReset();
  } catch (const std::exception &e) {
    ShowMessageBox(QStringLiteral("A gsm modemet újra indító kapcsolót nem lehet megnyitni. ") +
                   QString::fromUtf8(e.what()));
  }
}

void TGsmPage::RunTest(const std::function<QString()> &test) {
  if (!test)
    return;
  const QList<QPushButton *> buttons{ModemTestBtn, ModemCallTestBtn, ModemSMSTestBtn, ModemSerialPortBtn,
                                     GsmResetPortBtn};
  for (QPushButton *b : buttons)
    b->setEnabled(false);
  // A call runs the event loop for its length; the buttons come back whatever happens in it.
  struct TEnableAgain {
    const QList<QPushButton *> &buttons;
    ~TEnableAgain() {
      for (QPushButton *b : buttons)
        b->setEnabled(true);
    }
  } again{buttons};
  QString message;
  try {
    message = test();
  } catch (...) {
    message = CurrentExceptionText();
  }
  if (!message.isEmpty())
    ShowMessageBox(message);
}

void TGsmPage::ModemTestBtnClick() {
  RunTest(ModemTest);
}
void TGsmPage::ModemCallTestBtnClick() {
  RunTest(ModemCallTest);
}
void TGsmPage::ModemSMSTestBtnClick() {
  RunTest(ModemSMSTest);
}

} // namespace tarvindo
