#include "raPlcSerialLink.h"

namespace tarvindo {

TPlcSerialLink::TPlcSerialLink(QObject *parent, bool raiseRts)
    : QObject(parent), port_(this), raiseRts_(raiseRts) {
  port_.setPortName(QStringLiteral("COM1"));
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  connect(&port_, &QIODevice::aboutToClose, this, &TPlcSerialLink::Closing);
  // A device that went away (a USB adapter pulled out reports a resource error, a line whose far
  // end closed a read error at every turn of the event loop) stays unusable until it is opened
  // again: closed here (not inside the port's own error report), the next request or scan opens
  // it anew.
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (port_.isOpen())
              port_.close();
          },
          Qt::QueuedConnection);
  });
}

TPlcSerialLink::~TPlcSerialLink() {
  // The port's close reports to a client that is half gone by then.
  disconnect();
  port_.disconnect(this);
  port_.close();
}

bool TPlcSerialLink::Open() {
  Close();
  if (!port_.open(QIODevice::ReadWrite))
    return false;
  emit Opened();
  return true;
}

bool TPlcSerialLink::Open(const TSerialSettings &settings, QStringList &messages) {
  Close();
  if (!OpenSerialPort(port_, settings, raiseRts_, messages))
    return false;
  emit Opened();
  return true;
}

void TPlcSerialLink::Close() {
  // Closing a port that is not open counts as an error of the port.
  if (port_.isOpen())
    port_.close();
  port_.clearError();
}

} // namespace tarvindo
