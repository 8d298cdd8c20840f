#include "raModbusFraming.h"

#include "raModbusConsts.h"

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

TReplyCheck TModbusTCPFraming::CheckReply(QByteArrayView frame, bool outstanding) {
  const quint16 tid = TransactionOf(frame);
  TReplyCheck check;
  const bool isCurrent = !sent_.empty() && sent_.back() == tid;
  if (isCurrent && outstanding)
    return check;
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

} // namespace tarvindo
