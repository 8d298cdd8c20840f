#include "raModbusTCPClient.h"

#include "raModbusFraming.h"

namespace tarvindo {

TraModBusTCPClient::TraModBusTCPClient(QObject *parent)
    : TraModBusClient(std::make_unique<TModbusTCPFraming>(), parent), link_(this) {
  connect(&link_.Socket(), &QTcpSocket::readyRead, this, &TraModBusTCPClient::DataAvailable);
  connect(&link_, &TPlcTcpLink::StreamReset, this, [this] { ResetStream(); });
}

TraModBusTCPClient::~TraModBusTCPClient() {
  link_.disconnect(this);
  link_.Socket().disconnect(this);
}

TModbusTCPFraming &TraModBusTCPClient::TcpFraming() const {
  return static_cast<TModbusTCPFraming &>(const_cast<TraModBusTCPClient *>(this)->Framing());
}

quint8 TraModBusTCPClient::UnitID() const {
  return TcpFraming().UnitID;
}

void TraModBusTCPClient::SetUnitID(quint8 unitId) {
  TcpFraming().UnitID = unitId;
}

quint16 TraModBusTCPClient::LastTransactionID() const {
  return TcpFraming().LastTransactionID;
}

void TraModBusTCPClient::Connect() {
  link_.Connect(Addr, Port);
}

void TraModBusTCPClient::Close() {
  link_.Close();
}

// Read into a buffer kept from reply to reply: a reply is read at every request.
void TraModBusTCPClient::DataAvailable() {
  QTcpSocket &socket = link_.Socket();
  const qint64 available = socket.bytesAvailable();
  if (available <= 0)
    return;
  readBuffer_.resize(available);
  const qint64 got = socket.read(readBuffer_.data(), available);
  if (got > 0)
    ReceiveBytes(QByteArrayView(readBuffer_.constData(), got));
}

bool TraModBusTCPClient::PrepareTransport(bool &openedHere) {
  return link_.Prepare(AutoConnect, Addr, Port, TimeOut, openedHere);
}

qint64 TraModBusTCPClient::WriteFrame(const QByteArray &frame) {
  return link_.Write(frame);
}

void TraModBusTCPClient::AfterSend(bool openedHere, bool sentAll) {
  link_.AfterSend(openedHere, sentAll, TimeOut);
}

void TraModBusTCPClient::RequestFinished() {
  link_.RequestFinished([this] { return Outstanding(); });
}

void TraModBusTCPClient::ResyncTransport() {
  link_.Resync();
}

} // namespace tarvindo
