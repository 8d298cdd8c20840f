#include "raModbusRTUxTCPClient.h"

namespace tarvindo {

TraModBusRTUxTCPClient::TraModBusRTUxTCPClient(QObject *parent)
    : TraModBusRTUFramedClient(parent), link_(this) {
  connect(&link_.Socket(), &QTcpSocket::readyRead, this, &TraModBusRTUxTCPClient::DataAvailable);
  connect(&link_, &TPlcTcpLink::StreamReset, this, [this] { ResetStream(); });
}

TraModBusRTUxTCPClient::~TraModBusRTUxTCPClient() {
  link_.disconnect(this);
  link_.Socket().disconnect(this);
}

void TraModBusRTUxTCPClient::Connect() {
  link_.Connect(Addr, Port);
}

void TraModBusRTUxTCPClient::Close() {
  link_.Close();
}

void TraModBusRTUxTCPClient::DataAvailable() {
  ReceiveBytes(link_.Socket().readAll());
}

bool TraModBusRTUxTCPClient::PrepareTransport(bool &openedHere) {
  return link_.Prepare(true, Addr, Port, TimeOut, openedHere);
}

qint64 TraModBusRTUxTCPClient::WriteFrame(const QByteArray &frame) {
  NoteSent();
  return link_.Write(frame);
}

void TraModBusRTUxTCPClient::AfterSend(bool openedHere, bool sentAll) {
  link_.AfterSend(openedHere, sentAll, TimeOut);
}

void TraModBusRTUxTCPClient::RequestFinished() {
  link_.RequestFinished([this] { return Outstanding(); });
}

void TraModBusRTUxTCPClient::ResyncTransport() {
  link_.Resync();
}

} // namespace tarvindo
