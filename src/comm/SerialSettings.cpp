/*
 * Turns a dataset row into serial line settings and applies them to a QSerialPort. A missing or
 * null rate, data size or parity becomes 0 or -1, for which OpenSerialPort() skips the setter, so
 * the port keeps the value it had. The setters run while the port is closed, and open() then
 * brings the line up with them.
 */
#include "SerialSettings.h"

#include "DataSet.h"

#include <QSerialPort>

namespace tarvindo {

namespace {

int IntOf(TDataSet &row, const char *field, int fallback) {
  TField *f = row.FindField(field);
  return f && !f->IsNull() ? f->AsInteger() : fallback;
}

} // namespace

TSerialSettings SerialSettingsOf(TDataSet &row) {
  TSerialSettings s;
  if (TField *f = row.FindField("Serial"))
    s.Serial = f->AsString().trimmed();
  s.Baudrate = IntOf(row, "Baudrate", 0);
  s.DataBits = IntOf(row, "DataBits", 0);
  s.Parity = IntOf(row, "Parity", -1);
  s.Stopbits = IntOf(row, "Stopbits", 0);
  return s;
}

bool OpenSerialPort(QSerialPort &port, const TSerialSettings &s, bool raiseRts, QStringList &messages) {
  // Adds a message only when the port holds an error, then clears it, so that a later failing step
  // can't report the same error again.
  const auto step = [&](bool ok) {
    if (!ok && port.error() != QSerialPort::NoError) {
      messages.append(port.errorString());
      port.clearError();
    }
  };
  if (port.isOpen())
    port.close();
  port.clearError();
  port.setPortName(s.Serial);
  // The standard rates and any other one alike: the serial port sets a custom rate itself.
  if (s.Baudrate > 0)
    step(port.setBaudRate(s.Baudrate));
  if (s.DataBits == 7)
    step(port.setDataBits(QSerialPort::Data7));
  else if (s.DataBits == 8)
    step(port.setDataBits(QSerialPort::Data8));
  if (s.Parity == 0)
    step(port.setParity(QSerialPort::NoParity));
  else if (s.Parity == 1)
    step(port.setParity(QSerialPort::OddParity));
  else if (s.Parity == 2)
    step(port.setParity(QSerialPort::EvenParity));
  step(port.setStopBits(s.Stopbits == 1 ? QSerialPort::OneStop : QSerialPort::TwoStop));
  step(port.setFlowControl(QSerialPort::NoFlowControl));
  // The one failure that ends the function: refused settings or modem lines leave only messages.
  if (!port.open(QIODevice::ReadWrite)) {
    messages.append(port.errorString());
    port.clearError();
    return false;
  }
  // A pseudo-terminal has no modem lines; the line still works without them.
  step(port.setDataTerminalReady(true));
  if (raiseRts)
    step(port.setRequestToSend(true));
  return true;
}

} // namespace tarvindo
