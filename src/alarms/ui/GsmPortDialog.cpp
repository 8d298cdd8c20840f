#include "GsmPortDialog.h"

#include "DialogButtons.h"
#include "MessageBoxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>

namespace tarvindo {

namespace {

const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

QComboBox *NewCombo(QWidget *parent, const char *name) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  return combo;
}

// Selects the entry whose data is 'value'; the first when none has it.
void SelectData(QComboBox *combo, int value) {
  const int index = combo->findData(value);
  combo->setCurrentIndex(index < 0 ? 0 : index);
}

// The speed typed or chosen; 0 when it is no positive number.
int BaudOf(const QComboBox *combo) {
  bool ok = false;
  const int baud = combo->currentText().trimmed().toInt(&ok);
  return ok && baud > 0 ? baud : 0;
}

} // namespace

TGsmPortDialog::TGsmPortDialog(const QString &caption, const TSerialSettings &settings,
                               const QStringList &portNames, QWidget *parent)
    : QDialog(parent), PortCombo(NewCombo(this, "PortCombo")), BaudCombo(NewCombo(this, "BaudCombo")),
      DataBitsCombo(NewCombo(this, "DataBitsCombo")), ParityCombo(NewCombo(this, "ParityCombo")),
      StopBitsCombo(NewCombo(this, "StopBitsCombo")) {
  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"), TEnterKey::Ok);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  setObjectName(QStringLiteral("GsmPortDialog"));
  setWindowTitle(caption);
  PortCombo->setEditable(true);
  PortCombo->addItems(portNames);
  PortCombo->setCurrentText(settings.Serial);
  BaudCombo->setEditable(true);
  for (int baud : kBaudRates)
    BaudCombo->addItem(QString::number(baud), baud);
  BaudCombo->setCurrentText(QString::number(settings.Baudrate));
  DataBitsCombo->addItem(QStringLiteral("8"), 8);
  DataBitsCombo->addItem(QStringLiteral("7"), 7);
  SelectData(DataBitsCombo, settings.DataBits);
  ParityCombo->addItem(QStringLiteral("Nincs"), 0);
  ParityCombo->addItem(QStringLiteral("Páratlan"), 1);
  ParityCombo->addItem(QStringLiteral("Páros"), 2);
  SelectData(ParityCombo, settings.Parity);
  StopBitsCombo->addItem(QStringLiteral("1"), 1);
  StopBitsCombo->addItem(QStringLiteral("2"), 2);
  SelectData(StopBitsCombo, settings.Stopbits);
  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("Port:"), PortCombo);
  form->addRow(QStringLiteral("Sebesség:"), BaudCombo);
  form->addRow(QStringLiteral("Adatbitek:"), DataBitsCombo);
  form->addRow(QStringLiteral("Paritás:"), ParityCombo);
  form->addRow(QStringLiteral("Stop bitek:"), StopBitsCombo);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(okCancel));
}

QStringList TGsmPortDialog::SystemPortNames() {
  QStringList names;
  for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
    names << info.portName();
  return names;
}

TSerialSettings TGsmPortDialog::Settings() const {
  TSerialSettings s;
  s.Serial = PortCombo->currentText().trimmed();
  s.Baudrate = BaudOf(BaudCombo);
  s.DataBits = DataBitsCombo->currentData().toInt();
  s.Parity = ParityCombo->currentData().toInt();
  s.Stopbits = StopBitsCombo->currentData().toInt();
  return s;
}

void TGsmPortDialog::accept() {
  if (BaudOf(BaudCombo) == 0) {
    ShowMessageBox(QStringLiteral("Hibás sebesség: ") + BaudCombo->currentText());
    BaudCombo->setFocus();
    return;
  }
  QDialog::accept();
}

} // namespace tarvindo
