// How a transport wraps a Modbus PDU (function code and data) into a frame and finds the
// frames in what it receives. The request and reply logic of TraModBusClient is written once
// against this interface; Modbus TCP, RTU and RTU over TCP differ only here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <deque>

namespace tarvindo {

// What the client remembers of the request it sent last.
struct TModbusRequest {
  quint8 FunctionCode = 0;
  quint16 Start = 0;         // address on the wire
  quint16 Quantity = 0;      // quantity or value on the wire
  int ExpectedByteCount = 0; // reads: the byte count of a whole reply
  QByteArray Frame;          // the bytes sent
};

// Whether a reply frame answers the request outstanding.
struct TReplyCheck {
  enum TVerdict {
    Match,     // the reply to the request outstanding
    Late,      // a reply to an earlier request of this client, or a second reply: dropped
    Foreign,   // answers none of our requests: a mismatch
    OtherUnit, // the request's transaction, answered by another unit: reported and dropped, the
               // request waits on
  } Verdict = Match;
  quint8 RequestCode = 0; // what a mismatch event reports as the request's and the reply's
  quint8 ReplyCode = 0;   // code: the low bytes of the transaction numbers on TCP; the units
                          // for OtherUnit
};

class TModbusFraming {
 public:
  static constexpr int NeedMore = -1; // FrameLength: the frame is not whole yet
  // FrameLength: the bytes at the start of 'received' are no frame, so the stream has lost its
  // frame boundaries; the client drops what it holds and the transport starts afresh.
  static constexpr int Unframeable = -2;

  virtual ~TModbusFraming() = default;

  // Whether a reply carries what ties it to its request (a transaction number). Without it a
  // late reply cannot be told from the next request's.
  virtual bool NumbersReplies() const = 0;
  // Bytes in front of the function code, and behind the PDU.
  virtual int HeaderLength() const = 0;
  virtual int ChecksumLength() const = 0;

  // Starts the frame of a new request whose PDU has 'pduLength' bytes.
  virtual QByteArray BuildHeader(int pduLength) = 0;
  // Appends the checksum over the whole of 'frame'; nothing where the transport has none.
  virtual void AppendChecksum(QByteArray &frame) const { Q_UNUSED(frame); }

  // Bytes at the start of 'received' that cannot begin a frame and are dropped before
  // FrameLength looks; a transport whose frames start at a known place answers 0.
  virtual int BytesBeforeFrame(QByteArrayView received) const {
    Q_UNUSED(received);
    return 0;
  }
  // Length of the frame at the start of 'received', NeedMore or Unframeable.
  virtual int FrameLength(QByteArrayView received, const TModbusRequest &request) const = 0;
  // 0 when the frame is intact, else the error code to report.
  virtual quint8 CheckIntegrity(QByteArrayView frame) const = 0;
  // Judges whether 'frame' answers 'request'; 'outstanding' is false once that request has been
  // answered or given up.
  virtual TReplyCheck CheckReply(QByteArrayView frame, const TModbusRequest &request, bool outstanding) = 0;

  // The connection was opened or lost: forget what was sent on it.
  virtual void Reset() = 0;
  // Size of the response record that the error and mismatch events carry.
  virtual int RecordSize() const = 0;
};

// The MBAP framing of Modbus TCP (Modbus Messaging on TCP/IP Implementation Guide V1.0b, 3.1.3):
// transaction number, protocol 0, length of what follows, unit identifier. The transaction
// number travels low byte first, as the PLCs of this system expect it.
class TModbusTCPFraming final : public TModbusFraming {
 public:
  static constexpr int MbapLength = 7;
  // Earlier transaction numbers whose replies are dropped when they come late.
  static constexpr int RememberedTransactions = 64;

  quint8 UnitID = 255;

  bool NumbersReplies() const override { return true; }
  int HeaderLength() const override { return MbapLength; }
  int ChecksumLength() const override { return 0; }
  QByteArray BuildHeader(int pduLength) override;
  int FrameLength(QByteArrayView received, const TModbusRequest &request) const override;
  quint8 CheckIntegrity(QByteArrayView frame) const override;
  TReplyCheck CheckReply(QByteArrayView frame, const TModbusRequest &request, bool outstanding) override;
  void Reset() override;
  int RecordSize() const override { return 269; }

  // 65,535 is followed by 0.
  quint16 NextTransactionID() { return ++LastTransactionID; }
  quint16 LastTransactionID = 0;

 private:
  std::deque<quint16> sent_; // transaction numbers sent since Reset, newest last
};

// The RTU framing of Modbus over Serial Line V1.02 (2.5.1): slave address, PDU, CRC-16 low byte
// first. Nothing in an RTU frame says where it begins or which request it answers, so a frame is
// taken to begin at the first pair of the slave's address and a function code this client sends
// (or its exception code), its length follows from the function code and the byte count, and a
// reply to the request's function whose byte count or echo does not fit that request is dropped
// as the late reply of an earlier one.
class TModbusRTUFraming final : public TModbusFraming {
 public:
  static constexpr int ExceptionLength = 5; // address, function, exception code, CRC
  static constexpr int WriteReplyLength = 8;

  quint8 SlaveAddress = 0;

  bool NumbersReplies() const override { return false; }
  int HeaderLength() const override { return 1; }
  int ChecksumLength() const override { return 2; }
  QByteArray BuildHeader(int pduLength) override;
  void AppendChecksum(QByteArray &frame) const override;
  int BytesBeforeFrame(QByteArrayView received) const override;
  int FrameLength(QByteArrayView received, const TModbusRequest &request) const override;
  quint8 CheckIntegrity(QByteArrayView frame) const override;
  TReplyCheck CheckReply(QByteArrayView frame, const TModbusRequest &request, bool outstanding) override;
  void Reset() override {}
  int RecordSize() const override { return 264; }
};

} // namespace tarvindo
