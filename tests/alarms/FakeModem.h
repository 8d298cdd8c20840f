// A GSM modem played by the test on the far end of a socat pseudo-terminal pair: it answers the
// commands it is given answers for (after delays, in chunks, with the command echoed when asked),
// says unsolicited lines when told ("RING", "+CLIP: ...", "+CMT: ..." and its body line), stays
// silent otherwise, and records every command it received. After an "AT+CMGS=" command it takes
// an SMS text up to Ctrl-Z (sent) or ESC (cancelled), as a modem in text mode does; unless told
// otherwise it prompts for the text with "> " and answers a sent one with "+CMGS:" and "OK".
#pragma once

#include "PtyPair.h"
#include "Wait.h"

#include <QSerialPort>
#include <QTimer>

#include <functional>
#include <optional>

namespace tarvindo::test {

// A piece the modem says: 'Bytes', 'DelayMs' after the piece before it (the first after the
// command it answers, or at once when said unasked).
struct TSay {
  int DelayMs = 0;
  QByteArray Bytes;
};

class TFakeModem : public QObject {
 public:
  // Starts the pair and opens the modem's end; Device() is the station's end.
  bool Start() {
    if (!pair.Start())
      return false;
    port.setPortName(pair.Second);
    connect(&port, &QSerialPort::readyRead, this, [this] { Read(); });
    return port.open(QIODevice::ReadWrite);
  }
  QString Device() const { return pair.First; }

  // Answers every command 'command' (as written, without its line end) with 'replies', except its
  // first 'ignore' times.
  void Answer(const QString &command, const QList<TSay> &replies, int ignore = 0) {
    rules.append({command, replies, ignore});
  }
  // Answers every SMS text ended with Ctrl-Z with 'replies'; "OK" by default.
  void AnswerText(const QList<TSay> &replies) { textReplies = replies; }
  // Answers "OK" to every command.
  void AnswerAllOk() { allOk = true; }
  // Answers nothing any more.
  void Silence() {
    rules.clear();
    allOk = false;
  }
  // Says 'pieces' unasked.
  void Say(const QList<TSay> &pieces) { Send(pieces); }
  // Everything said has been written.
  bool WaitForSaid() {
    return WaitUntil([this] { return pending == 0; }, kit::PtyWaitMs);
  }
  bool WaitForCommands(int n) {
    return WaitUntil([this, n] { return Received.size() >= n; }, kit::PtyWaitMs);
  }
  // The commands received, runs of one command written again and again taken as one.
  QStringList Commands() const {
    QStringList out;
    for (const QString &c : Received)
      if (out.isEmpty() || out.back() != c)
        out << c;
    return out;
  }

  // Each command is echoed before its answer, as a modem does by default.
  bool Echo = false;
  // The commands received, in order.
  QStringList Received;
  // Every byte received, and the SMS texts as they were ended (without their Ctrl-Z or ESC).
  QByteArray Bytes;
  QList<QByteArray> Texts;

 private:
  struct TRule {
    QString command;
    QList<TSay> replies;
    int ignore = 0;
  };

  void Read() {
    const QByteArray got = port.readAll();
    Bytes += got;
    input += got;
    if (inText) {
      // The line feed that ends the command line is not the text's.
      if (textBegins && !input.isEmpty()) {
        if (input.startsWith('\n'))
          input.remove(0, 1);
        textBegins = false;
      }
      qsizetype end = 0;
      while (end < input.size() && input[end] != '\x1a' && input[end] != '\x1b')
        ++end;
      if (end == input.size())
        return;
      Texts << input.left(end);
      const bool sent = input[end] == '\x1a';
      input.remove(0, end + 1);
      inText = false;
      if (sent)
        Send(textReplies);
    }
    for (qsizetype end = input.indexOf('\r'); end >= 0; end = input.indexOf('\r')) {
      QByteArray line = input.left(end);
      input.remove(0, end + 1);
      while (line.startsWith('\n'))
        line.remove(0, 1);
      if (line.isEmpty())
        continue;
      const QString command = QString::fromLatin1(line);
      Received << command;
      if (Echo)
        port.write(line + "\r");
      Reply(command);
      if (command.startsWith(QLatin1String("AT+CMGS="))) {
        inText = true;
        textBegins = true;
        // The text may already be here.
        if (!input.isEmpty())
          Read();
        return;
      }
    }
  }

  void Reply(const QString &command) {
    for (TRule &rule : rules)
      if (rule.command == command) {
        if (rule.ignore > 0) {
          --rule.ignore;
          return;
        }
        Send(rule.replies);
        return;
      }
    if (command.startsWith(QLatin1String("AT+CMGS=")))
      Send({{0, "\r\n> "}});
    else if (allOk)
      Send({{0, "\r\nOK\r\n"}});
  }

  void Send(const QList<TSay> &pieces) {
    int at = 0;
    for (const TSay &piece : pieces) {
      at += piece.DelayMs;
      ++pending;
      QTimer::singleShot(at, this, [this, bytes = piece.Bytes] {
        port.write(bytes);
        port.flush();
        --pending;
      });
    }
  }

  kit::TPtyPair pair;
  QSerialPort port;
  QByteArray input;
  QList<TRule> rules;
  bool allOk = false;
  int pending = 0;
  bool inText = false;
  bool textBegins = false;
  QList<TSay> textReplies{{0, "\r\n+CMGS: 1\r\n\r\nOK\r\n"}};
};

// Starts a dialogue of the modem with 'start', which hands it a call-back, and waits until the
// call-back has come; its value, or 'none' when it did not come within 'ms'.
template <typename T>
T Awaited(const std::function<void(std::function<void(T)>)> &start, T none, int ms = 120000) {
  std::optional<T> got;
  start([&got](T value) { got = value; });
  WaitUntil([&got] { return got.has_value(); }, ms);
  return got.value_or(none);
}

} // namespace tarvindo::test
