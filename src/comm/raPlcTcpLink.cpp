#include "raPlcTcpLink.h"

#include "SocketSend.h"

#include <utility>

namespace tarvindo {

TPlcTcpLink::TPlcTcpLink(QObject *parent) : QObject(parent), socket_(this) {
  autoCloseTimer_.setSingleShot(true);
  connectTimer_.setSingleShot(true);
  connect(&socket_, &QTcpSocket::disconnected, this, &TPlcTcpLink::StreamReset);
  connect(&socket_, &QAbstractSocket::stateChanged, this, &TPlcTcpLink::HandleStateChanged);
  connect(&socket_, &QAbstractSocket::connected, this, &TPlcTcpLink::HandleConnected);
  connect(&autoCloseTimer_, &QTimer::timeout, this, &TPlcTcpLink::CloseAutoOpened);
  connect(&connectTimer_, &QTimer::timeout, this, &TPlcTcpLink::GiveUpConnect);
}

TPlcTcpLink::~TPlcTcpLink() {
  // The socket's own destructor may report a disconnect; the client is half gone by then.
  socket_.disconnect();
  socket_.abort();
}

bool TPlcTcpLink::Connecting() const {
  const auto state = socket_.state();
  return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void TPlcTcpLink::Connect(const QString &addr, const QString &port) {
  autoOpened_ = false;
  reopen_ = false;
  start_ = TStart::Owner;
  autoCloseTimer_.stop();
  connectTimer_.stop();
  if (socket_.state() != QAbstractSocket::UnconnectedState)
    socket_.abort();
  pending_.clear();
  emit StreamReset();
  bool portOk = false;
  const quint16 number = port.trimmed().toUShort(&portOk);
  socket_.connectToHost(addr, portOk ? number : 0);
}

void TPlcTcpLink::Close() {
  autoOpened_ = false;
  reopen_ = false;
  start_ = TStart::Owner;
  autoCloseTimer_.stop();
  connectTimer_.stop();
  socket_.abort();
  pending_.clear();
  emit StreamReset();
}

bool TPlcTcpLink::Prepare(bool autoConnect, const QString &addr, const QString &port, uint timeOutMs,
                          bool &openedHere) {
  openedHere = false;
  if (Connected() || Connecting())
    return true;
  const bool reopen = reopen_;
  if (!autoConnect && !reopen)
    return false;
  Connect(addr, port);
  if (!Connecting() && !Connected()) {
    reopen_ = reopen; // the next request tries again
    return false;
  }
  // A connection opened again stays, as the one it replaces did.
  openedHere = !reopen;
  start_ = reopen ? TStart::Reopen : TStart::Request;
  connectTimer_.start(static_cast<int>(timeOutMs));
  return true;
}

void TPlcTcpLink::Resync() {
  const bool reopen = !autoOpened_ && socket_.state() != QAbstractSocket::UnconnectedState;
  autoOpened_ = false;
  start_ = TStart::Owner;
  autoCloseTimer_.stop();
  connectTimer_.stop();
  socket_.abort();
  pending_.clear();
  emit StreamReset();
  reopen_ = reopen;
}

qint64 TPlcTcpLink::Write(const QByteArray &frame) {
  if (Connected())
    return Send(frame);
  if (!Connecting())
    return 0;
  pending_ = frame;
  return frame.size();
}

// A request goes to the kernel at once (SendNow says why) when nothing waits in the socket's
// buffer before it; what the kernel does not take, or all of it after an error, goes through the
// socket, which then sends the rest or meets the error and reports it as ever.
qint64 TPlcTcpLink::Send(const QByteArray &frame) {
  const qintptr descriptor = socket_.socketDescriptor();
  if (descriptor < 0 || socket_.bytesToWrite() > 0 || frame.isEmpty())
    return socket_.write(frame);
  const qint64 sent = SendNow(descriptor, frame.constData(), frame.size());
  if (sent == frame.size())
    return sent;
  const qint64 taken = sent > 0 ? sent : 0;
  const qint64 rest = socket_.write(frame.constData() + taken, frame.size() - taken);
  return rest < 0 ? taken : taken + rest;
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
  autoCloseMs_ = timeOutMs;
  if (pending_.isEmpty())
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

void TPlcTcpLink::HandleConnected() {
  connectTimer_.stop();
  start_ = TStart::Owner;
  if (pending_.isEmpty())
    return;
  const QByteArray frame = std::exchange(pending_, QByteArray());
  const bool sentAll = Send(frame) == frame.size();
  if (!autoOpened_)
    return;
  if (sentAll)
    autoCloseTimer_.start(static_cast<int>(autoCloseMs_));
  else
    CloseAutoOpened();
}

// A connect that a request started and that failed takes the request's frame with it; one that
// replaced a connection given up is tried again by the next request.
void TPlcTcpLink::HandleStateChanged(QAbstractSocket::SocketState newState) {
  if (newState != QAbstractSocket::UnconnectedState)
    return;
  pending_.clear();
  const TStart start = std::exchange(start_, TStart::Owner);
  if (start == TStart::Owner)
    return;
  connectTimer_.stop();
  autoOpened_ = false;
  autoCloseTimer_.stop();
  emit StreamReset();
  reopen_ = start == TStart::Reopen;
}

void TPlcTcpLink::GiveUpConnect() {
  if (Connecting())
    socket_.abort();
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
