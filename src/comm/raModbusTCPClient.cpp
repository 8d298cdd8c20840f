#include "raModbusTCPClient.h"

#include "Wait.h"
#include "raModbusFraming.h"

namespace tarvindo {

TraModBusTCPClient::TraModBusTCPClient(QObject *parent)
    : TraModBusClient(std::make_unique<TModbusTCPFraming>(), parent), socket_(this) {
  autoCloseTimer_.setSingleShot(true);
  connect(&socket_, &QTcpSocket::readyRead, this, &TraModBusTCPClient::DataAvailable);
  connect(&socket_, &QTcpSocket::disconnected, this, [this] { ResetStream(); });
  connect(&autoCloseTimer_, &QTimer::timeout, this, &TraModBusTCPClient::CloseAutoOpened);
}

TraModBusTCPClient::~TraModBusTCPClient() {
  // The socket's own destructor may report a disconnect; this object is half gone by then.
  socket_.disconnect(this);
  socket_.abort();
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
  autoOpened_ = false;
  reopen_ = false;
  autoCloseTimer_.stop();
  if (socket_.state() != QAbstractSocket::UnconnectedState)
    socket_.abort();
  ResetStream();
  bool portOk = false;
  const quint16 port = Port.trimmed().toUShort(&portOk);
  socket_.connectToHost(Addr, portOk ? port : 0);
}

void TraModBusTCPClient::Close() {
  autoOpened_ = false;
  reopen_ = false;
  autoCloseTimer_.stop();
  socket_.abort();
  ResetStream();
}

void TraModBusTCPClient::DataAvailable() {
  ReceiveBytes(socket_.readAll());
}

bool TraModBusTCPClient::PrepareTransport(bool &openedHere) {
  if (Connected())
    return true;
  const bool reopen = reopen_;
  if (!AutoConnect && !reopen)
    return true;
  const bool alreadyConnecting = socket_.state() == QAbstractSocket::HostLookupState ||
                                 socket_.state() == QAbstractSocket::ConnectingState;
  if (!alreadyConnecting) {
    Connect();
    // A connection opened again stays, as the one it replaces did.
    openedHere = !reopen;
  }
  // Other events run inside this wait, among them other ports' replies and timers.
  WaitUntil(
      [this] {
        const auto state = socket_.state();
        return state != QAbstractSocket::HostLookupState && state != QAbstractSocket::ConnectingState;
      },
      static_cast<int>(TimeOut));
  if (Connected())
    return true;
  if (openedHere || reopen) {
    socket_.abort();
    ResetStream();
  }
  reopen_ = reopen; // the next request tries again
  openedHere = false;
  return false;
}

qint64 TraModBusTCPClient::WriteFrame(const QByteArray &frame) {
  if (!Connected())
    return 0;
  return socket_.write(frame);
}

void TraModBusTCPClient::AfterSend(bool openedHere, bool sentAll) {
  if (openedHere)
    autoOpened_ = true;
  if (!autoOpened_)
    return;
  if (!sentAll) {
    CloseAutoOpened();
    return;
  }
  // The connection stays for this request's reply; closing it at once would lose the reply.
  autoCloseTimer_.start(static_cast<int>(TimeOut));
}

void TraModBusTCPClient::RequestFinished() {
  if (!autoOpened_)
    return;
  // Closed once the reply's events have run; a request sent from them keeps the connection.
  QTimer::singleShot(0, this, [this] {
    if (autoOpened_ && !Outstanding())
      CloseAutoOpened();
  });
}

void TraModBusTCPClient::ResyncTransport() {
  // The next request opens a new connection: under AutoConnect one for itself, as before; in
  // place of a connection the owner opened, one that stays.
  const bool reopen = !autoOpened_ && socket_.state() != QAbstractSocket::UnconnectedState;
  autoOpened_ = false;
  autoCloseTimer_.stop();
  socket_.abort();
  ResetStream();
  reopen_ = reopen;
}

void TraModBusTCPClient::CloseAutoOpened() {
  if (!autoOpened_)
    return;
  autoOpened_ = false;
  autoCloseTimer_.stop();
  socket_.disconnectFromHost();
  if (socket_.state() != QAbstractSocket::UnconnectedState)
    socket_.abort();
  ResetStream();
}

} // namespace tarvindo
