// What every PLC client offers the port, whatever protocol it speaks: eight request operations
// and their conveniences, and the data events through which good replies come back on the main
// thread. Error and mismatch events differ per protocol and belong to the protocol's class.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <span>

class QTcpSocket;

namespace tarvindo {

// A request builds one frame, hands it to the transport and returns at once: there is no queue,
// no retry and no reply time-out here (the port times out a missing reply). A new request
// replaces the one before it; a reply is judged once, against the request outstanding.
class TraPlcClient : public QObject {
  Q_OBJECT

 public:
  // Added to every register number before it is encoded; a request that then reaches past
  // address 65,535 is refused, not wrapped.
  quint16 BaseRegister = 0;
  // Milliseconds a TCP client gives a connection a request opened, and the reply on it.
  uint TimeOut = 500;
  // Kept for the port's settings; nothing reads it.
  int ReadTimeout = 0;

  // The transport: connected (a serial line: open), and closed again; what was received and
  // sent before a close belongs to no request.
  virtual bool Connected() const = 0;
  virtual void Close() = 0;
  // The TCP socket, for its state and error signals; nullptr on a serial line.
  virtual QTcpSocket *TcpSocket() { return nullptr; }
  // Starts a connection again for the next request after the old one was lost, to the address
  // of the last connect, as that connect did (FINS: with the node exchange before the request).
  // False when there is no address or the connect did not even start; a serial line cannot.
  virtual bool ReopenConnection() { return false; }
  // The unit id or slave address of a PLC row ('Address') for the next requests; a protocol
  // that routes otherwise ignores it.
  virtual void SetUnitAddress(int address) { Q_UNUSED(address); }
  // The single register write of 'value' to 'regNo' of the space 'fCode': one register, whatever
  // the space, unless the protocol words it otherwise; false when nothing was sent.
  virtual bool WriteValue(int fCode, quint16 regNo, int value) {
    Q_UNUSED(fCode);
    return WriteRegister(regNo, quint16(value));
  }

  // Whether the client holds received bytes it has not judged yet, which a request sent now would
  // meet (a reply handler asks it before it sends the next request). A client that cannot tell
  // says true.
  virtual bool HasUnjudgedBytes() const { return true; }

  // Takes bytes the transport received: gathers them into replies and judges each whole reply
  // once. Transports call it; it needs no connection.
  virtual void ReceiveBytes(QByteArrayView bytes) = 0;

  // The request operations. Register numbers and counts are those of the port's rows (bit
  // areas are addressed in words of 16 bits). Each returns true when the whole frame was handed
  // to the transport (a TCP transport that is connecting sends it once connected); false when
  // there is no connection to send on, the transport took fewer bytes, or the request cannot be
  // carried by one frame. The function codes given to
  // SendRequest are Modbus's (1 to 6, 15, 16); each protocol maps them to its own commands.
  // A read by its Modbus function (1 coils, 2 inputs, 3 holding, 4 input registers), as the
  // address-space table names it; false for any other code.
  bool Read(int functionCode, quint16 regNo, quint16 blocks);
  bool ReadCoils(quint16 regNo, quint16 blocks);
  bool ReadInputBits(quint16 regNo, quint16 blocks);
  bool ReadHoldingRegisters(quint16 regNo, quint16 blocks);
  bool ReadInputRegisters(quint16 regNo, quint16 blocks);
  bool WriteCoil(quint16 regNo, bool value);
  bool WriteRegister(quint16 regNo, quint16 value);
  // 'blocks' is not used: every element of 'registerData' is one coil.
  bool WriteCoils(quint16 regNo, quint16 blocks, const QList<bool> &registerData);
  bool WriteRegisters(quint16 regNo, const QList<quint16> &registerData);

  bool ReadDouble(quint16 regNo) { return ReadHoldingRegisters(regNo, 4); }
  bool ReadString(quint16 regNo, quint16 length);
  // High 16 bits first.
  bool WriteDWord(quint16 regNo, quint32 value);
  // The value's bytes as words in memory order, lowest word first.
  bool WriteSingle(quint16 regNo, float value);
  bool WriteDouble(quint16 regNo, double value);
  // Two characters a word, character 2k in the low byte of word k, the last word padded with 0.
  // An empty text sends nothing and returns false.
  bool WriteString(quint16 regNo, const QByteArray &text);

  // Replies dropped because they answered an earlier request, came twice, or came when no
  // request was outstanding.
  int DroppedReplies() const { return droppedReplies_; }

  // The port stopped waiting for the reply to the request outstanding. Where a reply carries
  // nothing that ties it to its request (RTU, PCOM on a serial line), that reply may still come
  // and would be taken for the next request's. The client then drops whatever arrives until the
  // line has been quiet for 'quietMs' (0: QuietTimeOuts times as long as the request has been
  // out, several of its time-outs when the port gives it up at its time-out), reports the
  // first late reply it drops (LateReplyDropped), and says LineQuiet; a line that never falls
  // quiet is given up on after QuietLimitFactor times that. True when such a wait began; false
  // when the next request may go at once.
  bool GiveUpRequest(int quietMs = 0);
  static constexpr int QuietTimeOuts = 3;
  // The length of the last wait for a quiet line, in ms.
  int QuietMs() const { return quietMs_; }
  static constexpr int QuietLimitFactor = 4;
  bool AwaitingQuietLine() const { return quietTimer_.isActive(); }

 signals:
  // The wait for a quiet line that GiveUpRequest began is over (the line fell quiet, a request
  // went out, or the line was closed): the next request may go.
  void LineQuiet();
  // Bytes came during the wait for a quiet line and were dropped: a reply later than its
  // request's time-out (once per wait).
  void LateReplyDropped();
  // 'buffer' holds the client's whole reply block, of which 'count' bits (bit i in word i / 16
  // at bit i % 16) or 'count' host-order registers are the reply's; writes deliver zeros and
  // count 0.
  void OnReadCoils(QObject *sender, const QList<quint16> &buffer, int count);
  void OnReadInputBits(QObject *sender, const QList<quint16> &buffer, int count);
  void OnReadHoldingRegisters(QObject *sender, const QList<quint16> &buffer, int count);
  void OnReadInputRegisters(QObject *sender, const QList<quint16> &buffer, int count);
  void OnWriteResult(QObject *sender, const QList<quint16> &buffer, int count);

 protected:
  explicit TraPlcClient(QObject *parent);

  // Every public operation ends here. 'count' is the read count (0 for writes); 'data' holds
  // the words of a write.
  virtual bool SendRequest(quint8 functionCode, quint16 regNo, quint16 count,
                           std::span<const quint16> data) = 0;

  // The transport. PrepareTransport makes sure a frame can be sent, without waiting, and says
  // whether it opened the connection for this request; false means nothing may be sent.
  virtual bool PrepareTransport(bool &openedHere) = 0;
  // Bytes the transport took.
  virtual qint64 WriteFrame(const QByteArray &frame) = 0;
  // After a send: whether this request opened the connection and whether all bytes went out.
  virtual void AfterSend(bool openedHere, bool sentAll) {
    Q_UNUSED(openedHere);
    Q_UNUSED(sentAll);
  }
  // The request outstanding has been answered (by any event).
  virtual void RequestFinished() {}
  // Whether a request is outstanding: sent, and neither answered nor given up.
  virtual bool Outstanding() const = 0;
  // The connection was opened or lost: what was received and sent before belongs to no request.
  virtual void ResetStream() {}
  // The received bytes lost their frame boundaries, or hold part of a reply to a request that was
  // replaced: they are dropped (ResetStream). A stream transport drops its connection with them
  // and opens a new one at the next request.
  virtual void ResyncTransport() { ResetStream(); }

  // Ends the request outstanding without its reply and drops a partial reply. True when a reply
  // to it may still come that nothing would tell from the reply to the next request.
  virtual bool AbandonRequest() { return false; }
  // Transports of such lines call it with each chunk they receive before anything else: true
  // when the chunk was dropped because the line is not quiet yet.
  bool DropWhileSettling(qsizetype bytes);
  // A frame went out (the time a reply takes is counted from here); a wait for a quiet line ends.
  void NoteSent();
  // The line was closed or opened again: nothing more of the old one can come.
  void EndSettling();

  int droppedReplies_ = 0;

 private:
  QTimer quietTimer_;
  QElapsedTimer sentAt_;
  QElapsedTimer settlingFor_;
  int quietMs_ = 0;
  bool droppedWhileSettling_ = false;
};

} // namespace tarvindo
