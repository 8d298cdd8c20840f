// FINS/TCP client: memory area reads and writes of DM words over a QTcpSocket.
#pragma once

#include "raPlcTcpClient.h"

#include <array>

namespace tarvindo {

// Speaks FINS commands carried by FINS/TCP to one PLC. After connecting, the node addresses are
// exchanged once (SendNode); then every read is a memory area read (0x0101) and every write a
// memory area write (0x0102) of words of the DM area, whatever area the caller named: a coil
// is a whole DM word holding 0 or 1. Every read answers through OnReadHoldingRegisters, with a
// block of fnsMaxWords words. Replies are framed by the FINS/TCP length however the bytes
// arrive; a reply whose service identifier, nodes or units are not the request's is dropped. A stream that
// lost its frame boundaries (a length no reply of ours can have, bytes that are not FINS/TCP, or part of a
// reply left when the next request starts) is dropped with its connection; the connection opened again
// exchanges the nodes before it carries the next request.
class TraFinsTCPClient : public TPlcTcpClient<TraPlcClient> {
  Q_OBJECT

 public:
  // The port is "9600" unless set. A request that opens the connection itself (AutoConnect)
  // sends no node exchange: the port connects the client itself and exchanges the nodes.
  explicit TraFinsTCPClient(QObject *parent = nullptr);

  // FINS header routing: gateway count, destination network, node and unit, source network,
  // node and unit.
  quint8 GCT = 0, DNA = 0, DA1 = 0, DA2 = 0, SNA = 0, SA1 = 0, SA2 = 0;

  // The low byte of the number of the last request is its service identifier (SID).
  quint16 LastTransactionID() const { return lastTransactionID_; }

  // Starts connecting to Addr:Port; the first request afterwards carries transaction number 1.
  void Connect();
  void Close() override;
  // Starts connecting to Addr:Port for the next request, which goes out once the nodes are
  // exchanged on the new connection: the port makes a lost connection again inside a scan so.
  void Reopen();
  bool ReopenConnection() override;

  // Asks the PLC to assign this client's node number; OnGetNode answers.
  bool SendNode();

  void ReceiveBytes(QByteArrayView bytes) override;
  bool HasUnjudgedBytes() const override { return !received_.isEmpty(); }

 signals:
  // An end code other than 0 (flags removed, FinsEndCode), or fnsMalformedReply for a reply the
  // client could not take. 'commandCode' is the request's (0 for the node exchange);
  // 'responseBuffer' is the received frame as a TFinsTCPResponseBuffer record.
  void OnResponseError(quint16 commandCode, quint16 responseCode, const QByteArray &responseBuffer);
  // A reply to the request carrying another command code.
  void OnResponseMismatch(quint16 requestCommandCode, quint16 responseCommandCode,
                          const QByteArray &responseBuffer);
  // The node exchange: 'adna' is the PLC's node number, 'asa1' the one given to this client.
  void OnGetNode(QObject *sender, quint8 adna, quint8 asa1);

 protected:
  bool SendRequest(quint8 functionCode, quint16 regNo, quint16 count, std::span<const quint16> data) override;
  qint64 WriteFrame(const QByteArray &frame) override;
  bool Outstanding() const override { return outstanding_; }
  void ResetStream() override;
  // A new connection carries nothing of the old stream. One the port opened is opened again by
  // the next request, and FINS/TCP wants the nodes exchanged on it before any frame.
  void ResyncTransport() override;

 private:
  static constexpr int NeedMore = -1;
  // What the client remembers of the request it sent last.
  struct TRequest {
    bool Node = false;       // the node exchange, not a FINS frame
    quint16 CommandCode = 0; // fnsMemoryAreaRead or fnsMemoryAreaWrite
    quint8 Sid = 0;
    int Count = 0; // words read or written
    // The nodes and units of the header: the PLC's (destination) and this client's (source).
    quint8 Da1 = 0, Da2 = 0, Sa1 = 0, Sa2 = 0;
  };
  // Whether the response header names the PLC and the client of the request outstanding.
  bool FromRequestedNode(const QByteArray &frame) const;

  bool Send(const TRequest &request, const QByteArray &body);
  // The longest FINS/TCP length the frame at the start of what was received may announce, or
  // NeedMore until its header shows which request it answers.
  int LengthLimit() const;
  // Drops what was received and the connection with it; the request outstanding fails.
  void FramingFault();
  // The node answer on a connection opened again: the held frame goes out with the new nodes.
  void SendHeldFrame(const QByteArray &nodeReply);
  void JudgeFrame(const QByteArray &frame);
  void JudgeFinsFrame(const QByteArray &frame);
  // Ends the request outstanding with fnsMalformedReply.
  void FailRequest(const QByteArray &bytes);
  void FinishRequest();

  quint16 lastTransactionID_ = 0;
  TRequest request_;
  bool outstanding_ = false;
  QByteArray received_;
  bool receiving_ = false;
  // The FINS/TCP length of a whole reply to each request sent on this connection, by SID; 0
  // where none was sent.
  std::array<int, 256> replyLength_{};
  // The connection was opened again after a resync and has not exchanged the nodes yet.
  bool nodeBeforeFrame_ = false;
  // The node answer is awaited before 'heldFrame_', the request outstanding, goes out.
  bool awaitingNode_ = false;
  QByteArray heldFrame_;
};

} // namespace tarvindo
