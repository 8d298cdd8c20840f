// Two pseudo-terminals joined by socat and the raw far end of one, for the tests of serial lines
// (the PLC clients, the GSM modem).
#pragma once

#include "Wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>

namespace kit {

using namespace tarvindo;

// How long a pair waits for socat or for bytes.
constexpr int PtyWaitMs = 5000;

// Two pseudo-terminals joined by socat: what is written to one is read from the other.
class TPtyPair {
 public:
  QProcess Socat;
  QString First, Second;

  // With 'firstLink', the first device is also reachable by that name, which need not exist
  // before.
  bool Start(const QString &firstLink = QString()) {
    const QString first = QStringLiteral("pty,raw,echo=0") +
                          (firstLink.isEmpty() ? QString() : QStringLiteral(",link=") + firstLink);
    Socat.start(QStringLiteral("socat"),
                {QStringLiteral("-d"), QStringLiteral("-d"), first, QStringLiteral("pty,raw,echo=0")});
    QByteArray err;
    static const QRegularExpression pty(QStringLiteral("PTY is (\\S+)"));
    QStringList names;
    WaitUntil(
        [&] {
          err += Socat.readAllStandardError();
          names.clear();
          for (auto it = pty.globalMatch(QString::fromLatin1(err)); it.hasNext();)
            names << it.next().captured(1);
          return err.contains("starting data transfer loop") || Socat.state() == QProcess::NotRunning;
        },
        PtyWaitMs);
    if (names.size() != 2)
      return false;
    First = firstLink.isEmpty() ? names[0] : firstLink;
    Second = names[1];
    return true;
  }

  ~TPtyPair() {
    Socat.terminate();
    if (!Socat.waitForFinished(3000))
      Socat.kill();
    Socat.waitForFinished(3000);
  }
};

// The raw far end of a pseudo-terminal: keeps what arrives, sends what a test hands it.
class TRawLine : public QObject {
 public:
  QSerialPort Port;
  QByteArray Received;

  bool Open(const QString &name) {
    Port.setPortName(name);
    connect(&Port, &QSerialPort::readyRead, this, [this] { Received += Port.readAll(); });
    return Port.open(QIODevice::ReadWrite);
  }

  bool WaitForBytes(int n) {
    return WaitUntil([this, n] { return Received.size() >= n; }, PtyWaitMs);
  }

  void Send(const QByteArray &bytes) {
    Port.write(bytes);
    Port.flush();
  }
};

} // namespace kit
