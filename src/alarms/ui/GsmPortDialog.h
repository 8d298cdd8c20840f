// The set-up of a serial port of the GSM modem ("GSM Modem soros port", "GSM reset soros port"):
// port, speed, data bits, parity and stop bits. The caller stores what it returns.
#pragma once

#include "SerialSettings.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace tarvindo {

class TGsmPortDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows 'settings'; 'portNames' are offered for the port (any other name may be typed).
  TGsmPortDialog(const QString &caption, const TSerialSettings &settings, const QStringList &portNames,
                 QWidget *parent = nullptr);

  // The ports the operating system lists.
  static QStringList SystemPortNames();

  // What the dialog shows now.
  TSerialSettings Settings() const;

  QComboBox *PortCombo;
  QComboBox *BaudCombo;
  QComboBox *DataBitsCombo;
  QComboBox *ParityCombo;
  QComboBox *StopBitsCombo;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;

  void accept() override;
};

} // namespace tarvindo
