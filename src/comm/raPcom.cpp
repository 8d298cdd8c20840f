#include "raPcom.h"

#include "FlagGuard.h"
#include "raModbusTypes.h"
#include "raPcomConsts.h"

namespace tarvindo {

TraPCom::TraPCom(QObject *parent) : TPlcSerialClient(true, parent) {}

void TraPCom::ResetStream() {
  receive_.clear();
  ForgetRequest();
  EndSettling();
}

bool TraPCom::WriteValue(int fCode, quint16 regNo, int value) {
  if (fCode == 1)
    return WriteCoil(regNo, value != 0);
  if (fCode == 3)
    return WriteRegister(regNo, quint16(value));
  return false;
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
