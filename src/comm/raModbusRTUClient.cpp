#include "raModbusRTUClient.h"

#include "raModbusFraming.h"

namespace tarvindo {

TraModBusRTUFramedClient::TraModBusRTUFramedClient(QObject *parent)
    : TraModBusClient(std::make_unique<TModbusRTUFraming>(), parent) {}

TModbusRTUFraming &TraModBusRTUFramedClient::RtuFraming() const {
  return static_cast<TModbusRTUFraming &>(const_cast<TraModBusRTUFramedClient *>(this)->Framing());
}

int TraModBusRTUFramedClient::SlaveAddress() const {
  return RtuFraming().SlaveAddress;
}

void TraModBusRTUFramedClient::SetSlaveAddress(int address) {
  RtuFraming().SlaveAddress = static_cast<quint8>(address & 0xFF);
}

TraModBusRTUClient::TraModBusRTUClient(QObject *parent) : TraModBusRTUFramedClient(parent), port_(this) {
  port_.setPortName(QStringLiteral("COM1"));
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  connect(&port_, &QSerialPort::readyRead, this, &TraModBusRTUClient::ReceiveChars);
  connect(&port_, &QIODevice::aboutToClose, this, [this] {
    ResetStream();
    emit OnAfterClose();
  });
  // A device that went away (a USB adapter pulled out) stays unusable until it is opened again.
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
    if (error == QSerialPort::ResourceError)
      QMetaObject::invokeMethod(this, [this] { port_.close(); }, Qt::QueuedConnection);
  });
}

TraModBusRTUClient::~TraModBusRTUClient() {
  port_.disconnect(this);
  port_.close();
}

void TraModBusRTUClient::Connect() {
  Close();
  if (port_.open(QIODevice::ReadWrite))
    emit OnAfterOpen();
}

bool TraModBusRTUClient::Open(const TSerialSettings &settings, QStringList &messages) {
  Close();
  const bool open = OpenSerialPort(port_, settings, false, messages);
  if (open)
    emit OnAfterOpen();
  return open;
}

void TraModBusRTUClient::Close() {
  // Closing a port that is not open counts as an error of the port.
  if (port_.isOpen())
    port_.close();
  ResetStream();
}

void TraModBusRTUClient::ReceiveChars() {
  ReceiveBytes(port_.readAll());
}

// Opening a serial port succeeds or fails at once: there is nothing to wait for.
bool TraModBusRTUClient::PrepareTransport(bool &openedHere) {
  openedHere = false;
  if (!port_.isOpen())
    Connect();
  return port_.isOpen();
}

qint64 TraModBusRTUClient::WriteFrame(const QByteArray &frame) {
  if (!port_.isOpen())
    return 0;
  NoteSent();
  return port_.write(frame);
}

} // namespace tarvindo
