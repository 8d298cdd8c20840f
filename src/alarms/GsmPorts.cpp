#include "GsmPorts.h"

#include "IniFile.h"
#include "ProgramDir.h"

#include <stdexcept>

namespace tarvindo {

namespace {

[[noreturn]] void Fail(const QString &why) {
  throw std::runtime_error(why.toStdString());
}

// The integer of 'key'; 'fallback' when it is missing, and also, with a report, when it is no
// integer or 'valid' refuses it.
int ReadSetting(const TIniFile &ini, const QString &section, const char *key, int fallback,
                const std::function<bool(int)> &valid, QStringList *bad) {
  const QString name = QString::fromLatin1(key);
  const QString text = ini.ReadString(section, name, QString()).trimmed();
  if (text.isEmpty())
    return fallback;
  bool ok = false;
  const int value = text.toInt(&ok);
  if (ok && valid(value))
    return value;
  if (bad)
    *bad << QStringLiteral("Hibás soros port beállítás az ini fájlban: [%1] %2=%3").arg(section, name, text);
  return fallback;
}

} // namespace

TSerialSettings ReadPortSettings(const TIniFile &ini, const QString &section, QStringList *bad) {
  TSerialSettings s;
  s.Serial = ini.ReadString(section, QStringLiteral("Port"), QString()).trimmed();
  s.Baudrate = ReadSetting(
      ini, section, "BaudRate", 9600, [](int v) { return v > 0; }, bad);
  s.DataBits = ReadSetting(
      ini, section, "DataBits", 8, [](int v) { return v == 7 || v == 8; }, bad);
  s.Parity = ReadSetting(
      ini, section, "Parity", 0, [](int v) { return v >= 0 && v <= 2; }, bad);
  s.Stopbits = ReadSetting(
      ini, section, "StopBits", 1, [](int v) { return v == 1 || v == 2; }, bad);
  return s;
}

bool WritePortSettings(TIniFile &ini, const QString &section, const TSerialSettings &s) {
  return ini.WriteString(section, QStringLiteral("Port"), s.Serial) &&
         ini.WriteInteger(section, QStringLiteral("BaudRate"), s.Baudrate) &&
         ini.WriteInteger(section, QStringLiteral("DataBits"), s.DataBits) &&
         ini.WriteInteger(section, QStringLiteral("Parity"), s.Parity) &&
         ini.WriteInteger(section, QStringLiteral("StopBits"), s.Stopbits);
}

TGsmPorts::TGsmPorts(QObject *parent) : QObject(parent) {
  GSM.setObjectName(QStringLiteral("GSM"));
  GsmReset.setObjectName(QStringLiteral("GsmReset"));
  connect(&GSM, &QSerialPort::readyRead, this, &TGsmPorts::GSMRxChar);
}

TGsmPorts::~TGsmPorts() {
  receiver = {};
  GSM.close();
  GsmReset.close();
}

QStringList TGsmPorts::LoadSettings() {
  const TIniFile ini(ProgramIniPath());
  QStringList bad;
  gsmSettings = ReadPortSettings(ini, QStringLiteral("GSM"), &bad);
  resetSettings = ReadPortSettings(ini, QStringLiteral("GsmReset"), &bad);
  return bad;
}

void TGsmPorts::OpenGsm() {
  CloseGsmPort();
  if (gsmSettings.Serial.isEmpty())
    Fail(QStringLiteral("Nincs megadva soros port."));
  QStringList messages;
  // A pseudo-terminal refuses the modem lines and still carries the dialogue: only a port that
  // did not open fails.
  if (!OpenSerialPort(GSM, gsmSettings, true, messages))
    Fail(messages.join(QLatin1Char(' ')));
}

void TGsmPorts::GsmWrite(const QByteArray &bytes) {
  if (!GSM.isOpen())
    return;
  GSM.write(bytes);
  GSM.flush();
}

void TGsmPorts::CloseGsmPort() {
  if (GSM.isOpen())
    GSM.close();
  GSM.clearError();
}

void TGsmPorts::OpenGsmReset() {
  if (resetSettings.Serial.isEmpty())
    Fail(QStringLiteral("Nincs megadva soros port."));
  QStringList messages;
  if (!OpenSerialPort(GsmReset, resetSettings, false, messages))
    Fail(messages.join(QLatin1Char(' ')));
}

void TGsmPorts::GsmResetWrite(const QByteArray &bytes) {
  if (!GsmReset.isOpen())
    Fail(QStringLiteral("A port nincs nyitva."));
  if (GsmReset.write(bytes) != bytes.size()) {
    const QString why = GsmReset.errorString();
    GsmReset.clearError();
    Fail(why);
  }
  GsmReset.flush();
}

void TGsmPorts::CloseGsmReset() {
  if (GsmReset.isOpen()) {
    GsmReset.clear();
    GsmReset.close();
  }
  GsmReset.clearError();
}

void TGsmPorts::GSMRxChar() {
  const QByteArray bytes = GSM.readAll();
  if (receiver && !bytes.isEmpty())
    receiver(bytes);
}

} // namespace tarvindo
