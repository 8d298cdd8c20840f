// The socket of a TCP PLC client: connecting, the connection that a request opens itself and
// closes again once it is answered, and the notice that a connection began or ended.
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
  QTcpSocket &Socket() { return socket_; }

  // Makes sure a frame can be sent. With 'autoConnect', or after Resync, a closed socket is
  // connected to addr:port first and waited for up to 'timeOutMs' while other events run;
  // 'openedHere' then says that this request opened it for itself. False: nothing may be sent.
  bool Prepare(bool autoConnect, const QString &addr, const QString &port, uint timeOutMs, bool &openedHere);
  // The received bytes lost their frame boundaries: the connection is dropped, and the next
  // Prepare opens a new one, whatever its 'autoConnect' says. A connection a request opened is
  // replaced by one for the next request alone; one the owner opened, by one that stays.
  void Resync();
  bool ReopenPending() const { return reopen_; }
  // Bytes the socket took; 0 when it is not connected.
  qint64 Write(const QByteArray &frame);
  // A connection a request opened stays for that request's reply, at most 'timeOutMs'.
  void AfterSend(bool openedHere, bool sentAll, uint timeOutMs);
  // The request outstanding was answered. A connection a request opened is closed once the
  // reply's events have run, unless 'outstanding' then says a new request waits on it.
  void RequestFinished(std::function<bool()> outstanding);

 signals:
  // A connection began or ended: what was received and sent before belongs to no request now.
  void StreamReset();

 private:
  void CloseAutoOpened();

  QTcpSocket socket_;
  bool autoOpened_ = false;
  QTimer autoCloseTimer_;
  bool reopen_ = false;
};

} // namespace tarvindo
