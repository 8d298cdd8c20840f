// The main form's side of the GSM modem: the boxes of the phone page that enable calls and SMS,
// with their state kept on this computer, the modem's settings page, and the questions the boxes
// ask through the alarm subsystem.
#include "MainForm.h"

#include "Dm.h"
#include "GsmPage.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QMessageBox>
#include <QTabWidget>

namespace tarvindo {

namespace {

// Where the boxes' state is kept: the form's section of the ini file.
const QString kBoxSection = QStringLiteral("TMainForm");
const QString kTelefonalhatKey = QStringLiteral("Telefonalhat.Checked");
const QString kSMStKuldhetKey = QStringLiteral("SMStKuldhet.Checked");

} // namespace

void TMainForm::BuildPhoneBoxes(QWidget *page) {
  auto *block = new QWidget(page);
  block->setObjectName(QStringLiteral("PhoneBoxes"));
  Telefonalhat = new QCheckBox(QStringLiteral("Telefon hívás engedélyezve"), block);
  Telefonalhat->setObjectName(QStringLiteral("Telefonalhat"));
  Telefonalhat->setChecked(true);
  SMStKuldhet = new QCheckBox(QStringLiteral("SMS küldés engedélyezve"), block);
  SMStKuldhet->setObjectName(QStringLiteral("SMStKuldhet"));
  SMStKuldhet->setChecked(true);
  auto *blockLayout = new QHBoxLayout(block);
  blockLayout->setContentsMargins(0, 0, 0, 0);
  blockLayout->addWidget(Telefonalhat);
  blockLayout->addWidget(SMStKuldhet);
  blockLayout->addStretch(1);
  // At the top of the page, above what else the page holds.
  auto *layout = qobject_cast<QBoxLayout *>(page->layout());
  if (!layout)
    layout = new QVBoxLayout(page);
  layout->insertWidget(0, block);
}

void TMainForm::RestorePhoneBoxes() {
  const TIniFile ini(ProgramIniPath());
  Telefonalhat->setChecked(ini.ReadBool(kBoxSection, kTelefonalhatKey, true));
  SMStKuldhet->setChecked(ini.ReadBool(kBoxSection, kSMStKuldhetKey, true));
}

void TMainForm::StorePhoneBoxes() {
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteBool(kBoxSection, kTelefonalhatKey, Telefonalhat->isChecked()) ||
      !ini.WriteBool(kBoxSection, kSMStKuldhetKey, SMStKuldhet->isChecked()))
    WErrorInfo(QStringLiteral("A telefon engedélyezések nem menthetők. ") + ini.ErrorString());
}

void TMainForm::ConnectPhoneBoxes() {
  connect(SMStKuldhet, &QCheckBox::clicked, this, [this] {
    alarms->SMStKuldhetClick();
    StorePhoneBoxes();
  });
  connect(Telefonalhat, &QCheckBox::clicked, this, [this] {
    alarms->TelefonalhatClick();
    StorePhoneBoxes();
  });
}

void TMainForm::AttachModemSettings(TDm *dm) {
  delete GsmPage;
  GsmPage = nullptr;
  if (!dm)
    return;
  QWidget *phonePage = SetPages->findChild<QWidget *>(QStringLiteral("PhoneSetPage"));
  GsmPage = new TGsmPage(
      dm->DataSet(QStringLiteral("SettingsT")), dm->DataSet(QStringLiteral("AudChT")), alarms->Modem(),
      [this, phonePage](bool show) { SetPages->setTabVisible(SetPages->indexOf(phonePage), show); },
      ModemTab);
  ModemTab->layout()->addWidget(GsmPage);
  // The modem's test buttons.
  GsmPage->ModemTest = [this] { return alarms->ModemTestBtnClick(); };
  GsmPage->ModemCallTest = [this] { return alarms->ModemCallTestBtnClick(); };
  GsmPage->ModemSMSTest = [this] { return alarms->ModemSMSTestBtnClick(); };
}

// --- What the alarm subsystem asks -----------------------------------------------------------------

bool TMainForm::TFormAlarmsHost::PhoneBoxChecked(TPhoneBox box) {
  return (box == TPhoneBox::Telefonalhat ? form.Telefonalhat : form.SMStKuldhet)->isChecked();
}

void TMainForm::TFormAlarmsHost::SetPhoneBoxChecked(TPhoneBox box, bool checked) {
  (box == TPhoneBox::Telefonalhat ? form.Telefonalhat : form.SMStKuldhet)->setChecked(checked);
}

bool TMainForm::TFormAlarmsHost::ConfirmPhoneBox(const QString &text) {
  QMessageBox box(QMessageBox::Question, form.windowTitle(), text, QMessageBox::Yes | QMessageBox::Cancel,
                  &form);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

} // namespace tarvindo
