// Fixtures of the Modbus client tests: an event log, a raw TCP server that answers whatever
// bytes a test gives it, and the independent peers started as processes.
#pragma once

#include "RefusingPort.h"
#include "Wait.h"
#include "raModbusClient.h"
#include "raModbusConsts.h"

#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace kit {

using namespace tarvindo;

constexpr int WaitMs = 5000;

// One event the client raised.
struct TEvent {
  QString Name;
  int Count = 0;
  QList<quint16> Words; // the words that carry the delivered bits or registers
  quint8 Code1 = 0;     // error: function and error code; mismatch: request and reply code
  quint8 Code2 = 0;
  QByteArray Record;
};

class TEventLog : public QObject {
 public:
  QList<TEvent> Items;

  explicit TEventLog(TraModBusClient &client) {
    const auto data = [this](const char *name, bool bits) {
      return [this, name, bits](QObject *, const QList<quint16> &buffer, int count) {
        TEvent e{QString::fromLatin1(name), count, {}, 0, 0, {}};
        e.Words = buffer.mid(0, bits ? (count + 15) / 16 : count);
        QCOMPARE(buffer.size(), ResponseBlockWords);
        Items.append(e);
      };
    };
    connect(&client, &TraModBusClient::OnReadCoils, this, data("OnReadCoils", true));
    connect(&client, &TraModBusClient::OnReadInputBits, this, data("OnReadInputBits", true));
    connect(&client, &TraModBusClient::OnReadHoldingRegisters, this, data("OnReadHoldingRegisters", false));
    connect(&client, &TraModBusClient::OnReadInputRegisters, this, data("OnReadInputRegisters", false));
    connect(&client, &TraModBusClient::OnWriteResult, this, data("OnWriteResult", false));
    connect(&client, &TraModBusClient::OnResponseError, this,
            [this](quint8 function, quint8 error, const QByteArray &record) {
              Items.append({QStringLiteral("OnResponseError"), 0, {}, function, error, record});
            });
    connect(&client, &TraModBusClient::OnResponseMismatch, this,
            [this](quint8 request, quint8 reply, const QByteArray &record) {
              Items.append({QStringLiteral("OnResponseMismatch"), 0, {}, request, reply, record});
            });
  }

  bool WaitFor(int n) {
    return WaitUntil([this, n] { return Items.size() >= n; }, WaitMs);
  }
};

// A server on 127.0.0.1 that keeps what it receives and sends what a test hands it.
class TRawServer : public QObject {
 public:
  QTcpServer Server;
  QTcpSocket *Peer = nullptr;
  QByteArray Received;
  int Connections = 0;

  TRawServer() {
    Server.listen(QHostAddress::LocalHost, 0);
    connect(&Server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *s = Server.nextPendingConnection()) {
        ++Connections;
        Peer = s;
        Received.clear();
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
          if (s == Peer)
            Received += s->readAll();
        });
      }
    });
  }

  quint16 Port() const { return Server.serverPort(); }

  bool WaitForBytes(int n) {
    return WaitUntil([this, n] { return Received.size() >= n; }, WaitMs);
  }

  // The first 'n' received bytes, removed from the store.
  QByteArray Take(int n) {
    const QByteArray head = Received.left(n);
    Received.remove(0, n);
    return head;
  }

  void Send(const QByteArray &bytes) {
    Peer->write(bytes);
    Peer->flush();
  }
};

// How a hostile server answers one request: 'Head' at once, in writes of the sizes in 'Pieces'
// (the rest in one write) with the event loop run between them; 'Tail' late, after the answer
// to the next request, on the connection this answer went out on.
struct THostileReply {
  QByteArray Head;
  QList<int> Pieces;
  QByteArray Tail;
};

// A server that answers each request as the test scripts it (THostileReply), so that a peer
// that misbehaves can be followed by a healthy exchange on whatever connection the client uses
// then.
class THostileServer : public TRawServer {
 public:
  // Waits for one whole request on the present connection and returns it.
  QByteArray NextRequest() {
    const auto length = [this] {
      return 6 + (static_cast<quint8>(Received[4]) << 8 | static_cast<quint8>(Received[5]));
    };
    if (!WaitUntil([&] { return Received.size() >= 6 && Received.size() >= length(); }, WaitMs))
      return {};
    return Take(length());
  }

  void Answer(const THostileReply &reply) {
    int at = 0;
    for (int n : reply.Pieces) {
      Send(reply.Head.mid(at, n));
      at += n;
      WaitProcessingEvents(5);
    }
    if (at < reply.Head.size())
      Send(reply.Head.mid(at));
    tail_ = reply.Tail;
    tailPeer_ = Peer;
  }

  // Sends 'bytes' on the present connection, then the late tail of the last answer.
  void SendThenTail(const QByteArray &bytes) {
    Send(bytes);
    if (tailPeer_ && !tail_.isEmpty() && tailPeer_->state() == QAbstractSocket::ConnectedState) {
      tailPeer_->write(tail_);
      tailPeer_->flush();
    }
    tail_.clear();
  }

 private:
  QByteArray tail_;
  QPointer<QTcpSocket> tailPeer_;
};

// An MBAP frame around 'pdu': the transaction number low byte first, as the client sends it.
inline QByteArray Mbap(quint16 tid, const QByteArray &pdu, quint16 protocol = 0, quint8 unit = 1) {
  QByteArray f;
  f.append(static_cast<char>(tid & 0xFF));
  f.append(static_cast<char>(tid >> 8));
  f.append(static_cast<char>(protocol >> 8));
  f.append(static_cast<char>(protocol & 0xFF));
  const int len = static_cast<int>(pdu.size()) + 1;
  f.append(static_cast<char>(len >> 8));
  f.append(static_cast<char>(len & 0xFF));
  f.append(static_cast<char>(unit));
  return f + pdu;
}

inline quint16 TidOf(const QByteArray &frame) {
  return static_cast<quint16>(static_cast<quint8>(frame[0]) | (static_cast<quint8>(frame[1]) << 8));
}

// A peer process: started on a free port of 127.0.0.1, which it prints as its first line on
// stdout (a peer on a serial line prints "ready" and keeps Port 0); steered by lines on its stdin
// where it takes any; stopped by closing its stdin, killed when that does not end it.
class TPeerProcess {
 public:
  QProcess Process;
  quint16 Port = 0;

  bool Start(const QString &program, const QStringList &args) {
    Process.setProcessChannelMode(QProcess::SeparateChannels);
    Process.start(program, args);
    if (!Process.waitForStarted(WaitMs))
      return false;
    const QByteArray line = ReadLine(20000);
    bool ok = false;
    Port = line.toUShort(&ok);
    if (!ok && line != "ready") {
      qWarning() << program << args << "did not start:" << line << Process.readAllStandardError();
      return false;
    }
    return true;
  }

  ~TPeerProcess() { Stop(); }

  // Writes one steering line to the peer's stdin; true when it answered "ok".
  bool Control(const QByteArray &line) {
    Process.write(line + '\n');
    return ReadLine(WaitMs) == "ok";
  }

  void Stop() {
    if (Process.state() == QProcess::NotRunning)
      return;
    Process.closeWriteChannel();
    if (!Process.waitForFinished(3000)) {
      Process.kill();
      Process.waitForFinished(3000);
    }
  }

 protected:
  QByteArray ReadLine(int timeoutMs) {
    WaitUntil([&] { return Process.canReadLine() || Process.state() == QProcess::NotRunning; }, timeoutMs);
    return Process.readLine().trimmed();
  }
};

using test::TRefusingPort;

} // namespace kit
