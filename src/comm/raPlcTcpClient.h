// The TCP side of a PLC client, written once for Modbus TCP, RTU over TCP, FINS/TCP and PCOM/TCP:
// address and port, the connection a request opens itself, the bytes the socket receives, and a
// stream that lost its frame boundaries dropped with its connection. 'Base' is the protocol's
// client class (a TraPlcClient); the protocol frames and judges, this class carries the bytes.
#pragma once

#include "raPlcClient.h"
#include "raPlcTcpLink.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>

#include <utility>

namespace tarvindo {

template <class Base> class TPlcTcpClient : public Base {
 public:
  ~TPlcTcpClient() override {
    link_.disconnect(this);
    link_.Socket().disconnect(this);
  }

  // Address and port of the peer.
  QString Addr;
  QString Port;
  // A request on a closed socket starts connecting and goes out once connected; a connect not
  // made within TimeOut ms is given up with it. Without it a request on a closed socket is
  // refused and nothing of it is kept.
  bool AutoConnect = true;
  // A connection the client closed itself because the stream lost its frame boundaries is
  // opened again by the next request, whatever AutoConnect says.
  bool ReopenPending() const { return link_.ReopenPending(); }

  // Starts connecting to Addr:Port; what was received and sent before belongs to no request.
  void Connect() { link_.Connect(Addr, Port); }
  void Close() override { link_.Close(); }
  bool Connected() const override { return link_.Connected(); }
  // The socket, for its state and error signals.
  QTcpSocket &Socket() { return link_.Socket(); }
  QTcpSocket *TcpSocket() override { return &link_.Socket(); }
  bool ReopenConnection() override {
    if (Addr.isEmpty())
      return false;
    Connect();
    return link_.Socket().state() != QAbstractSocket::UnconnectedState;
  }

  // Reads what the socket holds and hands it to the protocol, which judges every whole reply in
  // it. Read into a buffer kept from reply to reply: a reply is read at every request.
  void DataAvailable() {
    QTcpSocket &socket = link_.Socket();
    const qint64 available = socket.bytesAvailable();
    if (available <= 0)
      return;
    readBuffer_.resize(available);
    const qint64 got = socket.read(readBuffer_.data(), available);
    if (got > 0)
      this->ReceiveBytes(QByteArrayView(readBuffer_.constData(), got));
  }

 protected:
  template <class... Args>
  TPlcTcpClient(const QString &defaultPort, Args &&...args)
      : Base(std::forward<Args>(args)...), Port(defaultPort), link_(this) {
    QObject::connect(&link_.Socket(), &QTcpSocket::readyRead, this, [this] { DataAvailable(); });
    QObject::connect(&link_, &TPlcTcpLink::StreamReset, this, [this] { this->ResetStream(); });
  }

  bool PrepareTransport(bool &openedHere) override {
    return link_.Prepare(AutoConnect, Addr, Port, this->TimeOut, openedHere);
  }
  qint64 WriteFrame(const QByteArray &frame) override {
    this->NoteSent();
    return link_.Write(frame);
  }
  void AfterSend(bool openedHere, bool sentAll) override {
    link_.AfterSend(openedHere, sentAll, this->TimeOut);
  }
  void RequestFinished() override {
    link_.RequestFinished([this] { return this->Outstanding(); });
  }
  // The connection goes with the bytes; the next request opens a new one.
  void ResyncTransport() override { link_.Resync(); }

  TPlcTcpLink &Link() { return link_; }

 private:
  TPlcTcpLink link_;
  QByteArray readBuffer_;
};

} // namespace tarvindo
