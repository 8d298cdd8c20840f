// The request lines and reply checks of PCOM in its ASCII form, shared by the serial client
// (TraPCom) and the TCP client (TraPComTCP), and the helpers that decode a reply.
#pragma once

#include "raPlcClient.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace tarvindo {

// Two upper-case hexadecimal digits: the sum of the codes of all characters of 'text' except
// its first, modulo 256.
QByteArray PcomChecksum(QByteArrayView text);

// Sets bit i of 'words' (bit i % 16 of word i / 16) from character i of the data part of
// 'reply' (from its 7th character, without the last 3): "1" sets, anything else clears. Stops
// at the end of 'words'; returns the number of bits written.
int TextToBits(QByteArrayView reply, std::span<quint16> words);

// Turns each 4 characters of the data part of 'reply' into one word, read as hexadecimal.
// Stops at the end of 'words'. False when a character is not a hexadecimal digit.
bool TextToWords(QByteArrayView reply, std::span<quint16> words);

// A request is one line of printable characters from "/" to CR; the reply, "/A" and the same
// unit and command, is WaitLength characters long. A reply whose header, checksum or end is
// wrong raises OnResponseError with pcmBadReply.
class TraPComClient : public TraPlcClient {
  Q_OBJECT

 public:
  // Characters of the reply to the request outstanding, and the request's function code.
  int WaitLength() const { return waitLength_; }
  quint8 FunctionCode() const { return functionCode_; }
  // The last request as sent (TCP: prefix and line), and the last accepted reply line.
  const QByteArray &SendBuffer() const { return sendBuffer_; }
  const QByteArray &ReceiveBuffer() const { return receiveBuffer_; }

  // Decodes the last accepted reply again into 'data' without raising the data events: bits
  // for functions 1 and 2, words for 3 and 4. False for other functions, before any reply, or
  // when the data is not hexadecimal.
  bool ReadResponse(std::span<quint16> data) const;

 signals:
  // The reply could not be taken (pcmBadReply). 'responseBuffer' is the received text as the
  // client's response record (serial: TModBusRTUResponseBuffer, TCP: TModBusTCPResponseBuffer).
  void OnResponseError(quint8 functionCode, quint8 errorCode, const QByteArray &responseBuffer);

 protected:
  explicit TraPComClient(QObject *parent) : TraPlcClient(parent) {}

  bool SendRequest(quint8 functionCode, quint16 regNo, quint16 count, std::span<const quint16> data) override;

  // Wraps the line for the transport (TCP puts its prefix in front).
  virtual QByteArray WrapLine(const QByteArray &line) { return line; }
  // A request is about to be sent.
  virtual void RequestStarted() {}
  // The received text as the response record of OnResponseError.
  virtual QByteArray ErrorRecord(const QByteArray &received) const = 0;

  // Whether 'line', WaitLength characters from "/", answers the request outstanding: header,
  // checksum and the final CR.
  bool IsSoundReply(QByteArrayView line) const;
  // Delivers a sound reply line through its data event; 'received' is what arrived with it, for
  // the record of an error.
  void Accept(const QByteArray &line, const QByteArray &received);
  // Ends the request outstanding with pcmBadReply.
  void Refuse(const QByteArray &received);
  void DropReply() { ++droppedReplies_; }

  bool Outstanding() const override { return outstanding_; }
  // The connection was opened or lost: nothing is outstanding on it.
  void ForgetRequest() { outstanding_ = false; }

 private:
  void FinishRequest();

  QByteArray requestLine_;
  QByteArray sendBuffer_;
  QByteArray receiveBuffer_;
  int waitLength_ = 0;
  quint8 functionCode_ = 0;
  bool outstanding_ = false;
};

} // namespace tarvindo
