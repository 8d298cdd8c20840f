// The serial side of a PLC client, written once for Modbus RTU and PCOM on a serial line: the
// port's defaults, opening it from a PLC row's line settings, the bytes it receives, and a device
// that goes away (a USB adapter pulled out). 'Base' is the protocol's client class (a
// TraPlcClient); the protocol frames and judges, this class carries the bytes.
#pragma once

#include "SerialSettings.h"
#include "raPlcClient.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QStringList>

#include <utility>

namespace tarvindo {

// The serial port of a client and the notices of its opening and closing.
class TPlcSerialLink : public QObject {
  Q_OBJECT

 public:
  TPlcSerialLink(QObject *parent, bool raiseRts);
  ~TPlcSerialLink() override;

  // 9600 baud, 8 data bits, no parity, one stop bit, no flow control unless set.
  QSerialPort &Port() { return port_; }
  // Opens the port as it is set up, closing it first.
  bool Open();
  // Sets the line up from 'settings' and opens it, raising DTR (and RTS where the protocol wants
  // it); the messages of the steps that failed go to 'messages'.
  bool Open(const TSerialSettings &settings, QStringList &messages);
  void Close();
  bool IsOpen() const { return port_.isOpen(); }

 signals:
  void Opened();
  // The port closes, by the client or because its device went away: what was received and
  // sent belongs to no request now.
  void Closing();

 private:
  QSerialPort port_;
  bool raiseRts_;
};

template <class Base> class TPlcSerialClient : public Base {
 public:
  ~TPlcSerialClient() override { link_.disconnect(this); }

  QSerialPort &SerialPort() { return link_.Port(); }
  // Opens the port as it is set up; what was received before belongs to no request.
  void Connect() {
    Close();
    link_.Open();
  }
  // Sets the line up from 'settings' and opens it (TPlcSerialLink::Open); what was received
  // before belongs to no request.
  bool Open(const TSerialSettings &settings, QStringList &messages) {
    Close();
    return link_.Open(settings, messages);
  }
  void Close() override {
    link_.Close();
    this->ResetStream();
  }
  bool Connected() const override { return link_.IsOpen(); }
  // Reads every byte the port holds: the port does not signal bytes left unread again.
  void ReceiveChars() { this->ReceiveBytes(link_.Port().readAll()); }

  TPlcSerialLink &Link() { return link_; }

 protected:
  template <class... Args>
  explicit TPlcSerialClient(bool raiseRts, Args &&...args)
      : Base(std::forward<Args>(args)...), link_(this, raiseRts) {
    QObject::connect(&link_.Port(), &QSerialPort::readyRead, this, [this] { ReceiveChars(); });
    QObject::connect(&link_, &TPlcSerialLink::Closing, this, [this] { this->ResetStream(); });
  }

  // Opening a serial port succeeds or fails at once: there is nothing to wait for. A port whose
  // device went away is opened again by the next request.
  bool PrepareTransport(bool &openedHere) override {
    openedHere = false;
    if (!link_.IsOpen())
      link_.Open();
    return link_.IsOpen();
  }
  qint64 WriteFrame(const QByteArray &frame) override {
    if (!link_.IsOpen())
      return 0;
    this->NoteSent();
    return link_.Port().write(frame);
  }

 private:
  TPlcSerialLink link_;
};

} // namespace tarvindo
