#include "raPlcTcpLink.h"

#include "Wait.h"

namespace tarvindo {

TPlcTcpLink::TPlcTcpLink(QObject *parent) : QObject(parent), socket_(this) {
  autoCloseTimer_.setSingleShot(true);
  connect(&socket_, &QTcpSocket::disconnected, this, &TPlcTcpLink::StreamReset);
  connect(&autoCloseTimer_, &QTimer::timeout, this, &TPlcTcpLink::CloseAutoOpened);
}

TPlcTcpLink::~TPlcTcpLink() {
  // The socket's own destructor may report a disconnect; the client is half gone by then.
  socket_.disconnect();
  socket_.abort();
}

void TPlcTcpLink::Connect(const QString &addr, const QString &port) {
  autoOpened_ = false;
  reopen_ = false;
  autoCloseTimer_.stop();
  if (socket_.state() != QAbstractSocket::UnconnectedState)
    socket_.abort();
  emit StreamReset();
  bool portOk = false;
  const quint16 number = port.trimmed().toUShort(&portOk);
  socket_.connectToHost(addr, portOk ? number : 0);
}

void TPlcTcpLink::Close() {
  autoOpened_ = false;
  reopen_ = false;
  autoCloseTimer_.stop();
  socket_.abort();
  emit StreamReset();
}

bool TPlcTcpLink::Prepare(bool autoConnect, const QString &addr, const QString &port, uint timeOutMs,
                          bool &openedHere) {
  openedHere = false;
  if (Connected())
    return true;
  const bool reopen = reopen_;
  if (!autoConnect && !reopen)
    return true;
  const auto connecting = [this] {
    const auto state = socket_.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
  };
  if (!connecting()) {
    Connect(addr, port);
    // A connection opened again stays, as the one it replaces did.
    openedHere = !reopen;
  }
  // Other events run inside this wait, among them other ports' replies and timers.
  WaitUntil([&] { return !connecting(); }, static_cast<int>(timeOutMs));
  if (Connected())
    return true;
  if (openedHere || reopen) {
    socket_.abort();
    emit StreamReset();
  }
  reopen_ = reopen; // the next request tries again
  openedHere = false;
  return false;
}

void TPlcTcpLink::Resync() {
  const bool reopen = !autoOpened_ && socket_.state() != QAbstractSocket::UnconnectedState;
  autoOpened_ = false;
  autoCloseTimer_.stop();
  socket_.abort();
  emit StreamReset();
  reopen_ = reopen;
}

qint64 TPlcTcpLink::Write(const QByteArray &frame) {
  if (!Connected())
    return 0;
  return socket_.write(frame);
}

void TPlcTcpLink::AfterSend(bool openedHere, bool sentAll, uint timeOutMs) {
  if (openedHere)
    autoOpened_ = true;
  if (!autoOpened_)
    return;
  if (!sentAll) {
    CloseAutoOpened();
    return;
  }
  // Closing at once, as soon as the frame is out, would lose the reply.
  autoCloseTimer_.start(static_cast<int>(timeOutMs));
}

void TPlcTcpLink::RequestFinished(std::function<bool()> outstanding) {
  if (!autoOpened_)
    return;
  QTimer::singleShot(0, this, [this, outstanding = std::move(outstanding)] {
    if (autoOpened_ && !outstanding())
      CloseAutoOpened();
  });
}

void TPlcTcpLink::CloseAutoOpened() {
  if (!autoOpened_)
    return;
  autoOpened_ = false;
  autoCloseTimer_.stop();
  socket_.disconnectFromHost();
  if (socket_.state() != QAbstractSocket::UnconnectedState)
    socket_.abort();
  emit StreamReset();
}

} // namespace tarvindo
