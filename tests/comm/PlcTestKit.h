// Fixtures of the FINS and PCOM client tests: an event log for any PLC client, the test peers
// of tests/peers started as processes and steered through their stdin, and the dissection of
// logged frames by tshark; the pseudo-terminal pair from socat is in tests/support.
#pragma once

#include "ModbusTestKit.h"
#include "PtyPair.h"
#include "Wait.h"
#include "raFinsTCPClient.h"
#include "raPcomClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QtTest>

namespace kit {

using namespace tarvindo;

inline QByteArray Hex(const char *text) {
  return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One event a client raised.
struct TPlcEvent {
  QString Name;
  int Count = 0;
  QList<quint16> Words; // the words that carry the delivered bits or registers
  int Code1 = 0;        // error: request's code and error code; mismatch: both command codes;
  int Code2 = 0;        // node exchange: the PLC's node and the client's
  QByteArray Record;
};

class TPlcEventLog : public QObject {
 public:
  QList<TPlcEvent> Items;

  // 'blockWords': the size of the client's reply block, which every data event must carry.
  TPlcEventLog(TraPlcClient &client, int blockWords) {
    const auto data = [this, blockWords](const char *name, bool bits) {
      return [this, name, bits, blockWords](QObject *, const QList<quint16> &buffer, int count) {
        TPlcEvent e{QString::fromLatin1(name), count, {}, 0, 0, {}};
        e.Words = buffer.mid(0, bits ? (count + 15) / 16 : count);
        QCOMPARE(buffer.size(), blockWords);
        Items.append(e);
      };
    };
    connect(&client, &TraPlcClient::OnReadCoils, this, data("OnReadCoils", true));
    connect(&client, &TraPlcClient::OnReadInputBits, this, data("OnReadInputBits", true));
    connect(&client, &TraPlcClient::OnReadHoldingRegisters, this, data("OnReadHoldingRegisters", false));
    connect(&client, &TraPlcClient::OnReadInputRegisters, this, data("OnReadInputRegisters", false));
    connect(&client, &TraPlcClient::OnWriteResult, this, data("OnWriteResult", false));
    if (auto *fins = qobject_cast<TraFinsTCPClient *>(&client)) {
      connect(fins, &TraFinsTCPClient::OnResponseError, this,
              [this](quint16 command, quint16 code, const QByteArray &record) {
                Items.append({QStringLiteral("OnResponseError"), 0, {}, command, code, record});
              });
      connect(fins, &TraFinsTCPClient::OnResponseMismatch, this,
              [this](quint16 request, quint16 reply, const QByteArray &record) {
                Items.append({QStringLiteral("OnResponseMismatch"), 0, {}, request, reply, record});
              });
      connect(fins, &TraFinsTCPClient::OnGetNode, this, [this](QObject *, quint8 adna, quint8 asa1) {
        Items.append({QStringLiteral("OnGetNode"), 0, {}, adna, asa1, {}});
      });
    }
    if (auto *pcom = qobject_cast<TraPComClient *>(&client))
      connect(pcom, &TraPComClient::OnResponseError, this,
              [this](quint8 function, quint8 error, const QByteArray &record) {
                Items.append({QStringLiteral("OnResponseError"), 0, {}, function, error, record});
              });
  }

  bool WaitFor(int n) {
    return WaitUntil([this, n] { return Items.size() >= n; }, WaitMs);
  }

  // The only event since the log was cleared; a second one within a few event rounds is a fault.
  TPlcEvent Single() {
    if (!WaitFor(1))
      return {};
    WaitProcessingEvents(20);
    return Items.size() == 1 ? Items[0] : TPlcEvent{QStringLiteral("more than one event"), 0, {}, 0, 0, {}};
  }
};

// Sends 'reply' from 'server' cut into 'pieces' (the rest in one), each once the client's
// 'socket' has taken the one before. False when a piece did not arrive or 'log' got an event
// before the last piece.
inline bool SendInPieces(TRawServer &server, QTcpSocket &socket, const QByteArray &reply,
                         const QList<int> &pieces, const TPlcEventLog &log) {
  QSignalSpy reads(&socket, &QTcpSocket::readyRead);
  qsizetype at = 0;
  for (qsizetype i = 0; i <= pieces.size() && at < reply.size(); ++i) {
    if (!log.Items.isEmpty())
      return false;
    const qsizetype n = i < pieces.size() ? pieces[i] : reply.size() - at;
    const qsizetype before = reads.size();
    server.Send(reply.mid(at, n));
    at += n;
    if (!WaitUntil([&] { return reads.size() > before; }, WaitMs))
      return false;
  }
  return true;
}

// The path of a script of tests/peers.
inline QString PeerScript(const QString &name) {
  return QString::fromLocal8Bit(qgetenv("TARVINDO_SOURCE_DIR")) + QStringLiteral("/tests/peers/") + name;
}

// A test peer of tests/peers run by /usr/bin/python3; each line written to its stdin steers it
// and is answered with "ok".
class TControlledPeer : public TPeerProcess {
 public:
  bool Start(const QString &script, const QStringList &args) {
    return TPeerProcess::Start(QStringLiteral("/usr/bin/python3"), QStringList{script} + args);
  }
};

// What tshark made of a log of frames (hex dumps marked I for the server's input and O for its
// output): every expert message, and the values of the fields asked for, one list per frame.
struct TDissection {
  bool Ran = false;
  QStringList Experts;
  QList<QStringList> Fields;
};

// Wraps 'log' into a capture of TCP between a client and 'serverPort' with text2pcap and reads
// it with tshark and the extra options 'tsharkOptions' (decode-as, preferences).
inline TDissection Dissect(const QString &log, quint16 serverPort, const QStringList &tsharkOptions,
                           const QStringList &fields) {
  TDissection result;
  const QString pcap = log + QStringLiteral(".pcap");
  QProcess text2pcap;
  // Frames marked O (the server's) go from the second port to the first.
  text2pcap.start(QStringLiteral("text2pcap"),
                  {QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("-4"),
                   QStringLiteral("127.0.0.1,127.0.0.2"), QStringLiteral("-T"),
                   QStringLiteral("40000,%1").arg(serverPort), log, pcap});
  if (!text2pcap.waitForFinished(30000) || text2pcap.exitCode() != 0) {
    qWarning() << "text2pcap:" << text2pcap.readAllStandardError();
    return result;
  }
  QStringList args{QStringLiteral("-r"), pcap};
  args << tsharkOptions << QStringLiteral("-T") << QStringLiteral("fields") << QStringLiteral("-E")
       << QStringLiteral("separator=|") << QStringLiteral("-e") << QStringLiteral("_ws.expert.message");
  for (const QString &f : fields)
    args << QStringLiteral("-e") << f;
  QProcess tshark;
  tshark.start(QStringLiteral("tshark"), args);
  if (!tshark.waitForFinished(60000) || tshark.exitCode() != 0) {
    qWarning() << "tshark:" << tshark.readAllStandardError();
    return result;
  }
  for (const QByteArray &line : tshark.readAllStandardOutput().split('\n')) {
    if (line.isEmpty())
      continue;
    QStringList values = QString::fromUtf8(line).split(QLatin1Char('|'));
    for (const QString &m : values.takeFirst().split(QLatin1Char(','), Qt::SkipEmptyParts))
      result.Experts << m;
    result.Fields << values;
  }
  result.Ran = true;
  return result;
}

} // namespace kit
