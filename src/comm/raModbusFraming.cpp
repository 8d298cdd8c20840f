#include "raModbusFraming.h"

#include "raModbusConsts.h"
#include "raModbusUtils.h"

#include <algorithm>

namespace tarvindo {

static quint16 BigEndianAt(QByteArrayView bytes, int offset) {
  return static_cast<quint16>((static_cast<quint8>(bytes[offset]) << 8) |
                              static_cast<quint8>(bytes[offset + 1]));
}

static quint16 TransactionOf(QByteArrayView frame) {
  return static_cast<quint16>(static_cast<quint8>(frame[0]) | (static_cast<quint8>(frame[1]) << 8));
}

QByteArray TModbusTCPFraming::BuildHeader(int pduLength) {
  const quint16 tid = NextTransactionID();
  sent_.push_back(tid);
  if (sent_.size() > static_cast<size_t>(RememberedTransactions))
    sent_.pop_front();
  const int recLength = pduLength + 1; // unit identifier and PDU
  QByteArray header(MbapLength, '\0');
  header[0] = static_cast<char>(tid & 0xFF);
  header[1] = static_cast<char>(tid >> 8);
  header[4] = static_cast<char>(recLength >> 8);
  header[5] = static_cast<char>(recLength & 0xFF);
  header[6] = static_cast<char>(UnitID);
  return header;
}

// A byte stream offers no way back to a frame boundary once one frame was read wrongly, so
// whatever shows that the frame does not start here makes the stream unframeable: a protocol
// identifier other than 0 (Implementation Guide V1.0b, 3.1.3), a length field outside 2..254 (it
// counts the unit identifier and a PDU of the function code and at most 252 data bytes, Modbus
// Application Protocol V1.1b3, 4.1), or a read reply whose byte count does not fill the length
// (6.1 to 6.4).
int TModbusTCPFraming::FrameLength(QByteArrayView received, const TModbusRequest &) const {
  if (received.size() >= 4 && BigEndianAt(received, 2) != 0)
    return Unframeable;
  if (received.size() < 6)
    return NeedMore;
  const int recLength = BigEndianAt(received, 4);
  if (recLength < 2 || recLength > 254)
    return Unframeable;
  const int total = 6 + recLength;
  if (received.size() < total)
    return NeedMore;
  const auto functionCode = static_cast<quint8>(received[MbapLength]);
  if (functionCode >= mbfReadCoils && functionCode <= mbfReadInputRegs) {
    // unit identifier, function code, byte count and the bytes it counts
    if (recLength < 3 || recLength != 3 + static_cast<quint8>(received[MbapLength + 1]))
      return Unframeable;
  }
  return total;
}

quint8 TModbusTCPFraming::CheckIntegrity(QByteArrayView frame) const {
  return BigEndianAt(frame, 2) == 0 ? 0 : mbeMalformedReply;
}

// A server echoes the unit identifier of the request (Implementation Guide V1.0b, 3.1.3); a
// gateway that answers for another unit than the one asked hands on data that is not this
// request's.
TReplyCheck TModbusTCPFraming::CheckReply(QByteArrayView frame, const TModbusRequest &request,
                                          bool outstanding) {
  const quint16 tid = TransactionOf(frame);
  TReplyCheck check;
  const bool isCurrent = !sent_.empty() && sent_.back() == tid;
  if (isCurrent && outstanding) {
    const auto unit = static_cast<quint8>(frame[MbapLength - 1]);
    const auto asked =
        request.Frame.size() >= MbapLength ? static_cast<quint8>(request.Frame[MbapLength - 1]) : unit;
    if (unit != asked) {
      check.Verdict = TReplyCheck::OtherUnit;
      check.RequestCode = asked;
      check.ReplyCode = unit;
    }
    return check;
  }
  if (std::find(sent_.begin(), sent_.end(), tid) != sent_.end()) {
    check.Verdict = TReplyCheck::Late;
    return check;
  }
  check.Verdict = TReplyCheck::Foreign;
  check.RequestCode = static_cast<quint8>(LastTransactionID & 0xFF);
  check.ReplyCode = static_cast<quint8>(tid & 0xFF);
  return check;
}

void TModbusTCPFraming::Reset() {
  LastTransactionID = 0;
  sent_.clear();
}

// --- RTU ---------------------------------------------------------------------------------------

namespace {

bool IsSentFunction(quint8 functionCode) {
  switch (functionCode) {
  case mbfReadCoils:
  case mbfReadInputBits:
  case mbfReadHoldingRegs:
  case mbfReadInputRegs:
  case mbfWriteOneCoil:
  case mbfWriteOneReg:
  case mbfWriteCoils:
  case mbfWriteRegs:
    return true;
  default:
    return false;
  }
}

bool MayStartFrame(quint8 functionCode) {
  return IsSentFunction(static_cast<quint8>(functionCode & ~mbfExceptionFlag));
}

} // namespace

QByteArray TModbusRTUFraming::BuildHeader(int) {
  return QByteArray(1, static_cast<char>(SlaveAddress));
}

void TModbusRTUFraming::AppendChecksum(QByteArray &frame) const {
  const quint16 crc = Crc16Modbus(frame);
  frame.append(static_cast<char>(crc & 0xFF));
  frame.append(static_cast<char>(crc >> 8));
}

int TModbusRTUFraming::BytesBeforeFrame(QByteArrayView received) const {
  const auto address = static_cast<char>(SlaveAddress);
  for (qsizetype i = 0; i < received.size(); ++i) {
    if (received[i] != address)
      continue;
    // The address as the last byte may begin a frame whose function code is still on its way.
    if (i + 1 == received.size() || MayStartFrame(static_cast<quint8>(received[i + 1])))
      return static_cast<int>(i);
  }
  return static_cast<int>(received.size());
}

int TModbusRTUFraming::FrameLength(QByteArrayView received, const TModbusRequest &) const {
  if (received.size() < 2)
    return NeedMore;
  const auto functionCode = static_cast<quint8>(received[1]);
  int length = 0;
  if (functionCode & mbfExceptionFlag) {
    length = ExceptionLength;
  } else if (functionCode >= mbfReadCoils && functionCode <= mbfReadInputRegs) {
    if (received.size() < 3)
      return NeedMore;
    length = 5 + static_cast<quint8>(received[2]);
  } else if (IsSentFunction(functionCode)) {
    length = WriteReplyLength;
  } else {
    return Unframeable; // BytesBeforeFrame lets no such frame start
  }
  return received.size() < length ? NeedMore : length;
}

quint8 TModbusRTUFraming::CheckIntegrity(QByteArrayView frame) const {
  return CheckCrc16(frame.data(), static_cast<int>(frame.size()) - 2) ? 0 : mbeBadChecksum;
}

// A reply to the request's function that carries another byte count, or echoes another address
// or quantity, answers an earlier request of the same function whose time ran out.
TReplyCheck TModbusRTUFraming::CheckReply(QByteArrayView frame, const TModbusRequest &request, bool) {
  TReplyCheck check;
  const auto functionCode = static_cast<quint8>(frame[1]);
  if (functionCode != request.FunctionCode)
    return check; // an exception, or a reply to another function: the client reports it
  bool fits = true;
  if (functionCode >= mbfReadCoils && functionCode <= mbfReadInputRegs)
    fits = static_cast<quint8>(frame[2]) == request.ExpectedByteCount;
  else
    fits = frame.size() == WriteReplyLength && BigEndianAt(frame, 2) == request.Start &&
           BigEndianAt(frame, 4) == request.Quantity;
  if (!fits)
    check.Verdict = TReplyCheck::Late;
  return check;
}

} // namespace tarvindo
