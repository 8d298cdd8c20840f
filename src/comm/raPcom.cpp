#include "raPcom.h"

#include "FlagGuard.h"
#include "raModbusTypes.h"
#include "raPcomConsts.h"

namespace tarvindo {

TraPCom::TraPCom(QObject *parent) : TraPComClient(parent), port_(this) {
  port_.setPortName(QStringLiteral("COM1"));
  port_.setBaudRate(QSerialPort::Baud9600);
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  connect(&port_, &QSerialPort::readyRead, this, &TraPCom::ReceiveChars);
}

TraPCom::~TraPCom() {
  port_.disconnect(this);
  port_.close();
}

void TraPCom::Connect() {
  if (port_.isOpen())
    port_.close();
  receive_.clear();
  ForgetRequest();
  EndSettling();
  port_.open(QIODevice::ReadWrite);
}

void TraPCom::Close() {
  port_.close();
  receive_.clear();
  ForgetRequest();
  EndSettling();
}

void TraPCom::ReceiveChars() {
  ReceiveBytes(port_.readAll());
}

// Opening a serial port succeeds or fails at once: there is nothing to wait for.
bool TraPCom::PrepareTransport(bool &openedHere) {
  openedHere = false;
  if (!port_.isOpen())
    Connect();
  return port_.isOpen();
}

qint64 TraPCom::WriteFrame(const QByteArray &frame) {
  if (!port_.isOpen())
    return 0;
  NoteSent();
  return port_.write(frame);
}

bool TraPCom::AbandonRequest() {
  if (!Outstanding())
    return false;
  receive_.clear();
  ForgetRequest();
  return true;
}

void TraPCom::RequestStarted() {
  receive_.clear();
}

void TraPCom::ReceiveBytes(QByteArrayView bytes) {
  if (DropWhileSettling(bytes.size()))
    return;
  receive_.append(bytes);
  if (receiving_)
    return; // an event handler of the outer call is running; that call goes on with these bytes
  TFlagGuard guard(receiving_);
  while (!receive_.isEmpty()) {
    if (!Outstanding()) {
      if (receive_.contains(pcmStart))
        DropReply();
      receive_.clear();
      break;
    }
    const qsizetype start = receive_.indexOf(pcmStart);
    if (start < 0) {
      receive_.clear();
      break;
    }
    receive_.remove(0, start);
    if (receive_.size() < WaitLength())
      break;
    const QByteArray line = receive_.left(WaitLength());
    if (IsSoundReply(line)) {
      receive_.remove(0, line.size());
      Accept(line, line);
    } else {
      const QByteArray received = receive_;
      receive_.clear();
      Refuse(received);
    }
  }
}

// A TModBusRTUResponseBuffer: the slave address, the function code, the number of received
// characters (its low byte), then the characters.
QByteArray TraPCom::ErrorRecord(const QByteArray &received) const {
  QByteArray record;
  record.append(static_cast<char>(SlaveAddress & 0xFF));
  record.append(static_cast<char>(FunctionCode()));
  record.append(static_cast<char>(received.size() & 0xFF));
  record.append(received.left(static_cast<qsizetype>(sizeof(TModBusDataBuffer))));
  record.append(static_cast<qsizetype>(sizeof(TModBusRTUResponseBuffer)) - record.size(), '\0');
  return record;
}

} // namespace tarvindo
