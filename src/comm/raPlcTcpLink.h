// The socket of a TCP PLC client: connecting, the connection that a request opens itself and
// closes again once it is answered, and the notice that a connection began or ended. Nothing here
// waits: a frame sent while a connect is under way goes out when the connection is made.
#pragma once

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

namespace tarvindo {

class TPlcTcpLink : public QObject {
  Q_OBJECT

 public:
  explicit TPlcTcpLink(QObject *parent);
  ~TPlcTcpLink() override;

  // Starts connecting to addr:port (a port that is not a number connects to port 0 and fails).
  void Connect(const QString &addr, const QString &port);
  void Close();
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  // A connect is under way: the address is looked up or the peer has not answered yet.
  bool Connecting() const;
  QTcpSocket &Socket() { return socket_; }

  // Makes sure a frame can be sent, without waiting: true when the socket is connected or a
  // connect is under way, which the frame then waits for (Write). With 'autoConnect', or after
  // Resync, a closed socket starts connecting to addr:port, given up when it is not connected
  // within 'timeOutMs'; 'openedHere' then says that this request opened it for itself. Without
  // either, a closed socket stays closed. False: nothing may be sent, and no request is begun.
  bool Prepare(bool autoConnect, const QString &addr, const QString &port, uint timeOutMs, bool &openedHere);
  // The received bytes lost their frame boundaries: the connection is dropped, and the next
  // Prepare opens a new one, whatever its 'autoConnect' says. A connection a request opened is
  // replaced by one for the next request alone; one the owner opened, by one that stays.
  void Resync();
  bool ReopenPending() const { return reopen_; }
  // Bytes the socket took. While a connect is under way the frame waits for it (replacing one
  // that waited before) and counts as taken; it is dropped when the connect fails. 0 when closed.
  qint64 Write(const QByteArray &frame);
  // A connection a request opened stays for that request's reply, at most 'timeOutMs' from the
  // moment the frame went out.
  void AfterSend(bool openedHere, bool sentAll, uint timeOutMs);
  // The request outstanding was answered. A connection a request opened is closed once the
  // reply's events have run, unless 'outstanding' then says a new request waits on it.
  void RequestFinished(std::function<bool()> outstanding);

 signals:
  // A connection began or ended, or a connect a request started failed: what was received and
  // sent before belongs to no request now.
  void StreamReset();

 private:
  // Who started the connect under way: the owner (Connect), or Prepare for a request or to
  // replace a connection given up.
  enum class TStart { Owner, Request, Reopen };

  // Hands a frame to the connected socket.
  qint64 Send(const QByteArray &frame);
  void CloseAutoOpened();
  void HandleStateChanged(QAbstractSocket::SocketState newState);
  void HandleConnected();
  void GiveUpConnect();

  QTcpSocket socket_;
  bool autoOpened_ = false;
  QTimer autoCloseTimer_;
  uint autoCloseMs_ = 0;
  bool reopen_ = false;
  TStart start_ = TStart::Owner;
  QTimer connectTimer_;
  QByteArray pending_; // the frame waiting for the connect under way
};

} // namespace tarvindo
