#include "raPComTCP.h"

#include "FlagGuard.h"
#include "raModbusTypes.h"
#include "raPcomConsts.h"

#include <algorithm>

namespace tarvindo {

namespace {

quint16 LittleEndianAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<quint16>(static_cast<quint8>(bytes[i]) | (static_cast<quint8>(bytes[i + 1]) << 8));
}

// Transaction numbers this far behind the last one are replies come late; others are foreign.
constexpr quint16 RememberedTransactions = 64;

} // namespace

TraPComTCP::TraPComTCP(QObject *parent) : TPlcTcpClient(QStringLiteral("502"), parent) {}

// The PCOM/TCP prefix: transaction number, protocol, reserved byte, line length; the numbers
// low byte first.
QByteArray TraPComTCP::WrapLine(const QByteArray &line) {
  const quint16 tid = ++lastTransactionID_;
  QByteArray frame;
  frame.append(static_cast<char>(tid & 0xFF));
  frame.append(static_cast<char>(tid >> 8));
  frame.append(static_cast<char>(pcmTcpAscii));
  frame.append(static_cast<char>(pcmTcpReserved));
  frame.append(static_cast<char>(line.size() & 0xFF));
  frame.append(static_cast<char>((line.size() >> 8) & 0xFF));
  return frame + line;
}

void TraPComTCP::RequestStarted() {
  sent_.push_back({lastTransactionID_, WaitLength()});
  if (sent_.size() > RememberedTransactions)
    sent_.pop_front();
}

// A reply with the prefix has the protocol byte 0x65 at offset 2, where a bare line has the
// unit's first digit; a bare line begins with "/".
void TraPComTCP::ReceiveBytes(QByteArrayView bytes) {
  received_.append(bytes);
  if (receiving_)
    return; // an event handler of the outer call is running; that call goes on with these bytes
  TFlagGuard guard(receiving_);
  while (received_.size() >= 3) {
    if (static_cast<quint8>(received_[2]) == pcmTcpAscii) {
      if (received_.size() < pcmTcpPrefixLength)
        break;
      const int length = LittleEndianAt(received_, 4);
      if (length > LineLimit(LittleEndianAt(received_, 0))) {
        // Waiting for bytes no reply has would swallow the replies that follow.
        FramingFault();
        continue;
      }
      const qsizetype total = pcmTcpPrefixLength + length;
      if (received_.size() < total)
        break;
      const QByteArray frame = received_.left(total);
      received_.remove(0, total);
      JudgePrefixed(frame);
      continue;
    }
    if (!Outstanding()) {
      // Nothing asked: a late bare line, or what is left of one.
      received_.clear();
      DropReply();
      break;
    }
    if (received_[0] != pcmStart) {
      FramingFault(); // neither a prefix nor a line: nothing after this point can be framed
      continue;
    }
    if (received_.size() < WaitLength())
      break;
    const QByteArray line = received_.left(WaitLength());
    if (IsSoundReply(line)) {
      received_.remove(0, line.size());
      Accept(line, line);
    } else {
      const QByteArray junk = received_;
      received_.clear();
      Refuse(junk);
    }
  }
}

void TraPComTCP::JudgePrefixed(const QByteArray &frame) {
  const quint16 tid = LittleEndianAt(frame, 0);
  const auto behind = static_cast<quint16>(lastTransactionID_ - tid);
  if (!Outstanding() || (behind > 0 && behind < RememberedTransactions)) {
    DropReply(); // a reply to an earlier request, or a second reply
    return;
  }
  const QByteArray line = frame.mid(pcmTcpPrefixLength);
  if (tid == lastTransactionID_ && IsSoundReply(line))
    Accept(line, frame);
  else
    Refuse(frame);
}

// A reply to a request of this connection is as long as that request's reply; one that names no
// such request is at most as long as the longest of them.
int TraPComTCP::LineLimit(quint16 tid) const {
  int longest = 0;
  for (const TSent &sent : sent_) {
    if (sent.Tid == tid)
      return sent.WaitLength;
    longest = std::max(longest, sent.WaitLength);
  }
  return sent_.empty() ? 0xFFFF : longest;
}

void TraPComTCP::FramingFault() {
  const QByteArray junk = received_;
  const bool wasOutstanding = Outstanding();
  const quint8 functionCode = FunctionCode();
  // Before the event: a request its handler sends goes out on the new connection.
  ResyncTransport();
  if (!wasOutstanding) {
    DropReply();
    return;
  }
  emit OnResponseError(functionCode, pcmBadReply, ErrorRecord(junk));
}

// A TModBusTCPResponseBuffer: length (big-endian, as Modbus TCP carries it) and unit, the
// received characters as its data; the other fields 0.
QByteArray TraPComTCP::ErrorRecord(const QByteArray &received) const {
  QByteArray record(static_cast<qsizetype>(sizeof(TModBusTCPResponseBuffer)), '\0');
  const qsizetype length = std::min<qsizetype>(received.size(), 0xFFFF);
  record[4] = static_cast<char>(length >> 8);
  record[5] = static_cast<char>(length & 0xFF);
  record[6] = static_cast<char>(UnitID);
  const qsizetype data = std::min<qsizetype>(received.size(), sizeof(TModBusDataBuffer));
  std::copy_n(received.constData(), data, record.data() + 8);
  return record;
}

void TraPComTCP::ResetStream() {
  received_.clear();
  ForgetRequest();
  lastTransactionID_ = 0;
  sent_.clear();
}

bool TraPComTCP::PrepareTransport(bool &openedHere) {
  if (!received_.isEmpty()) {
    // Part of a reply to the request this one replaces: the rest of it would be read as the
    // start of the next reply.
    DropReply();
    ResyncTransport();
  }
  return TPlcTcpClient::PrepareTransport(openedHere);
}

} // namespace tarvindo
