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

// The length field counts the unit identifier and the PDU; a PDU holds the function code and at
// most 252 data bytes (Modbus Application Protocol V1.1b3, 4.1), so the field lies in 2..254.
int TModbusTCPFraming::FrameLength(QByteArrayView received, const TModbusRequest &) const {
  if (received.size() < 6)
    return NeedMore;
  const int recLength = BigEndianAt(received, 4);
  if (recLength < 2 || recLength > 254)
    return Unframeable;
  const int total = 6 + recLength;
  return received.size() < total ? NeedMore : total;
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
