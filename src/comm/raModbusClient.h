// The request and reply logic shared by the Modbus clients: frames built and judged through a
// TModbusFraming, the operations and data events of TraPlcClient, and Modbus's own error events.
#pragma once

#include "raModbusFraming.h"
#include "raPlcClient.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>
#include <span>

namespace tarvindo {

// The data events carry blocks of ResponseBlockWords words.
class TraModBusClient : public TraPlcClient {
  Q_OBJECT

 public:
  ~TraModBusClient() override;

  void ReceiveBytes(QByteArrayView bytes) override;

  // Decodes the last reply again into 'data' without raising the data events; an exception
  // reply or a reply to another function raises its error or mismatch event and answers false.
  bool ReadResponse(std::span<quint16> data);

  const TModbusRequest &LastRequest() const { return request_; }
  bool HasUnjudgedBytes() const override { return !received_.isEmpty(); }

 signals:
  // An exception reply (its code), or a reply the client could not take (mbeMalformedReply or
  // the transport's checksum code). 'responseBuffer' is the received frame as the client's
  // response record (ToTCPResponseBuffer, ToRTUResponseBuffer).
  void OnResponseError(quint8 functionCode, quint8 errorCode, const QByteArray &responseBuffer);
  // A reply to another function, or (TCP) to a transaction this client did not send; then the
  // two codes are the low bytes of the transaction numbers.
  void OnResponseMismatch(quint8 requestFunctionCode, quint8 responseFunctionCode,
                          const QByteArray &responseBuffer);

 protected:
  TraModBusClient(std::unique_ptr<TModbusFraming> framing, QObject *parent);

  // 'data' holds the words of a write. A request the protocol forbids (nothing to read or write,
  // a range beyond address 65,535) is reported and not sent.
  bool SendRequest(quint8 functionCode, quint16 regNo, quint16 count, std::span<const quint16> data) override;

  // The connection was opened or lost: drop partial frames and what was sent on it.
  void ResetStream() override;

  TModbusFraming &Framing() { return *framing_; }
  bool Outstanding() const override { return outstanding_; }
  bool AbandonRequest() override;

 private:
  void JudgeFrame(const QByteArray &frame);
  // Drops what was received and resynchronises the transport; the request outstanding fails
  // with mbeMalformedReply.
  void FramingFault();
  void FinishRequest();
  QByteArray Record(const QByteArray &frame) const;
  // Checks the PDU of a reply to the request's function; 0 when sound, else the error code.
  quint8 CheckReplyPdu(QByteArrayView pdu) const;
  // The code of an exception reply's PDU; mbeMalformedReply for one of another length.
  static quint8 ExceptionCode(QByteArrayView pdu);

  std::unique_ptr<TModbusFraming> framing_;
  TModbusRequest request_;
  bool hasRequest_ = false;
  bool outstanding_ = false;
  QByteArray received_;
  QByteArray lastFrame_; // the last reply that answered the request outstanding
  QList<quint16> block_; // the decoded data of the reply being handed on
  bool receiving_ = false;
};

} // namespace tarvindo
