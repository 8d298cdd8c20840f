#include "raFinsTCPClient.h"

#include "ErrorLog.h"
#include "FlagGuard.h"
#include "raFinsConsts.h"
#include "raModbusConsts.h"
#include "raModbusUtils.h"

#include <algorithm>
#include <utility>

namespace tarvindo {

namespace {

void PutWord(QByteArray &bytes, quint16 value) {
  bytes.append(static_cast<char>(value >> 8));
  bytes.append(static_cast<char>(value & 0xFF));
}

void PutLong(QByteArray &bytes, quint32 value) {
  PutWord(bytes, static_cast<quint16>(value >> 16));
  PutWord(bytes, static_cast<quint16>(value & 0xFFFF));
}

quint8 ByteAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<quint8>(bytes[i]);
}

quint16 WordAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<quint16>((ByteAt(bytes, i) << 8) | ByteAt(bytes, i + 1));
}

quint32 LongAt(QByteArrayView bytes, qsizetype i) {
  return (static_cast<quint32>(WordAt(bytes, i)) << 16) | WordAt(bytes, i + 2);
}

constexpr QByteArrayView FinsMagic("FINS");

// FINS/TCP node address data send, client to server: the client node 0 asks the server to
// assign one.
QByteArray NodeRequest() {
  QByteArray frame(FinsMagic.data(), FinsMagic.size());
  PutLong(frame, fnsNodeRequestLength - 8);
  PutLong(frame, fnsTcpNodeRequest);
  PutLong(frame, 0); // error code
  PutLong(frame, 0); // client node: assigned by the server
  return frame;
}

// The received bytes as the TFinsTCPResponseBuffer record of an error or mismatch event.
QByteArray Record(const QByteArray &bytes) {
  QByteArray record = bytes.left(sizeof(TFinsTCPResponseBuffer));
  record.append(static_cast<qsizetype>(sizeof(TFinsTCPResponseBuffer)) - record.size(), '\0');
  return record;
}

} // namespace

TraFinsTCPClient::TraFinsTCPClient(QObject *parent) : TPlcTcpClient(QStringLiteral("9600"), parent) {}

void TraFinsTCPClient::Connect() {
  nodeBeforeFrame_ = false; // the port exchanges the nodes itself
  TPlcTcpClient::Connect();
}

void TraFinsTCPClient::Reopen() {
  TPlcTcpClient::Connect();
  nodeBeforeFrame_ = true;
}

bool TraFinsTCPClient::ReopenConnection() {
  if (Addr.isEmpty())
    return false;
  Reopen();
  return Socket().state() != QAbstractSocket::UnconnectedState;
}

void TraFinsTCPClient::Close() {
  nodeBeforeFrame_ = false;
  TPlcTcpClient::Close();
}

// FINS/TCP node address data send, client to server: the client node 0 asks the server to
// assign one.
bool TraFinsTCPClient::SendNode() {
  TRequest request;
  request.Node = true;
  return Send(request, {});
}

// A memory area read or write of DM words (FINS Commands Reference, 0101 and 0102): area code,
// word address, bit 0, number of words, and for a write the words, high byte first.
bool TraFinsTCPClient::SendRequest(quint8 functionCode, quint16 regNo, quint16 count,
                                   std::span<const quint16> data) {
  TRequest request;
  switch (functionCode) {
  case mbfReadCoils:
  case mbfReadInputBits:
  case mbfReadHoldingRegs:
  case mbfReadInputRegs:
    request.CommandCode = fnsMemoryAreaRead;
    request.Count = std::min<int>(count, fnsMaxWords);
    break;
  case mbfWriteOneCoil:
  case mbfWriteOneReg:
  case mbfWriteCoils:
  case mbfWriteRegs:
    if (data.size() > static_cast<size_t>(fnsMaxWords)) {
      // Cutting the write would store part of it; the caller splits it.
      WErrorInfo(QStringLiteral("FINS írás elutasítva: %1 szó egy kérésben (legfeljebb %2)")
                     .arg(data.size())
                     .arg(fnsMaxWords));
      return false;
    }
    request.CommandCode = fnsMemoryAreaWrite;
    request.Count = static_cast<int>(data.size());
    break;
  default:
    return false;
  }
  // The word address has 16 bits: a base register that carries past it, or words past its end,
  // would read or write other words.
  const int address = regNo + BaseRegister;
  if (request.Count < 1 || address + request.Count - 1 > 0xFFFF) {
    WErrorInfo(QStringLiteral("FINS kérés elutasítva: %1 szó a %2. címtől (a címek 0..65535)")
                   .arg(request.Count)
                   .arg(address));
    return false;
  }
  QByteArray body;
  body.append(static_cast<char>(fnsAreaDM));
  PutWord(body, static_cast<quint16>(address));
  body.append('\0');
  PutWord(body, static_cast<quint16>(request.Count));
  if (request.CommandCode == fnsMemoryAreaWrite)
    for (quint16 word : data)
      PutWord(body, word);
  return Send(request, body);
}

// Wraps 'body' (the FINS command's parameters) into a FINS frame behind a FINS/TCP header, or
// builds the node request, and sends it.
bool TraFinsTCPClient::Send(const TRequest &request, const QByteArray &body) {
  if (!received_.isEmpty()) {
    // Part of a reply to the request this one replaces: the rest of it would be read as the
    // start of the next reply.
    ++droppedReplies_;
    ResyncTransport();
  }
  bool openedHere = false;
  if (!PrepareTransport(openedHere))
    return false;
  TRequest sent = request;
  const quint16 number = ++lastTransactionID_;
  QByteArray frame;
  frame.append(FinsMagic.data(), FinsMagic.size());
  if (sent.Node) {
    frame = NodeRequest();
  } else {
    sent.Sid = static_cast<quint8>(number & 0xFF);
    sent.Da1 = DA1;
    sent.Da2 = DA2;
    sent.Sa1 = SA1;
    sent.Sa2 = SA2;
    // Command and error code, the FINS header, command and end code, and the words read.
    replyLength_[sent.Sid] =
        fnsReadDataOffset - 8 + (sent.CommandCode == fnsMemoryAreaRead ? 2 * sent.Count : 0);
    PutLong(frame, 0); // length, set below
    PutLong(frame, fnsTcpFrameSend);
    PutLong(frame, 0);
    for (quint8 b : {fnsIcfCommand, quint8(0), GCT, DNA, DA1, DA2, SNA, SA1, SA2, sent.Sid})
      frame.append(static_cast<char>(b));
    PutWord(frame, sent.CommandCode);
    frame.append(body);
    const quint32 length = static_cast<quint32>(frame.size() - 8);
    for (int i = 0; i < 4; ++i)
      frame[4 + i] = static_cast<char>(length >> (24 - 8 * i));
  }
  request_ = sent;
  outstanding_ = true;
  const bool sentAll = WriteFrame(frame) == frame.size();
  AfterSend(openedHere, sentAll);
  return sentAll;
}

// Frames are cut by the length of their FINS/TCP header (FINS/TCP method: magic "FINS", then
// the length of everything after the length field, then the FINS/TCP command and error code).
void TraFinsTCPClient::ReceiveBytes(QByteArrayView bytes) {
  received_.append(bytes);
  if (receiving_)
    return; // an event handler of the outer call is running; that call goes on with these bytes
  TFlagGuard guard(receiving_);
  while (!received_.isEmpty()) {
    const qsizetype known = std::min<qsizetype>(received_.size(), FinsMagic.size());
    if (QByteArrayView(received_).first(known) != FinsMagic.first(known)) {
      FramingFault(); // without a frame boundary nothing after this point can be trusted
      continue;
    }
    const int limit = LengthLimit();
    if (limit == NeedMore)
      break;
    const quint32 length = LongAt(received_, 4);
    if (length < 8 || length > static_cast<quint32>(limit)) {
      // Waiting for bytes no reply has would swallow the replies that follow.
      FramingFault();
      continue;
    }
    const qsizetype total = 8 + static_cast<qsizetype>(length);
    if (received_.size() < total)
      break;
    const QByteArray frame = received_.left(total);
    received_.remove(0, total);
    JudgeFrame(frame);
  }
}

// A node answer is 16 bytes after its length field; a FINS response as long as the reply to the
// request whose SID it carries, or, with a SID of no request, as the longest of them. A command
// of the PLC's own and other FINS/TCP commands answer nothing and are bounded by the method's
// limit only; they are dropped once whole.
int TraFinsTCPClient::LengthLimit() const {
  if (received_.size() < 12)
    return NeedMore;
  const quint32 length = LongAt(received_, 4);
  if (length > static_cast<quint32>(fnsMaxTcpLength))
    return fnsMaxTcpLength;
  switch (LongAt(received_, 8)) {
  case fnsTcpNodeReply:
    return fnsNodeReplyLength - 8;
  case fnsTcpFrameSend: {
    if (length <= static_cast<quint32>(fnsSidOffset - 8))
      return fnsMaxTcpLength; // names no request; judged once whole
    if (received_.size() <= fnsSidOffset)
      return NeedMore;
    if (!(ByteAt(received_, fnsTcpHeaderLength) & fnsIcfResponseBit))
      return fnsMaxTcpLength;
    if (const int expected = replyLength_[ByteAt(received_, fnsSidOffset)]; expected > 0)
      return expected;
    const int longest = *std::max_element(replyLength_.begin(), replyLength_.end());
    return longest > 0 ? longest : fnsMaxTcpLength;
  }
  default:
    return fnsMaxTcpLength;
  }
}

void TraFinsTCPClient::FramingFault() {
  const QByteArray junk = received_;
  const bool wasOutstanding = outstanding_;
  const quint16 commandCode = request_.Node ? 0 : request_.CommandCode;
  // Before the event: a request its handler sends goes out on the new connection.
  ResyncTransport();
  if (!wasOutstanding) {
    ++droppedReplies_;
    return;
  }
  emit OnResponseError(commandCode, fnsMalformedReply, Record(junk));
}

void TraFinsTCPClient::ResyncTransport() {
  received_.clear();
  TPlcTcpClient::ResyncTransport();
  nodeBeforeFrame_ = ReopenPending();
}

void TraFinsTCPClient::SendHeldFrame(const QByteArray &nodeReply) {
  if (nodeReply.size() != fnsNodeReplyLength) {
    FailRequest(nodeReply);
    return;
  }
  DA1 = ByteAt(nodeReply, 23);
  SA1 = ByteAt(nodeReply, 19);
  nodeBeforeFrame_ = false;
  awaitingNode_ = false;
  QByteArray frame = std::exchange(heldFrame_, {});
  frame[fnsTcpHeaderLength + 4] = static_cast<char>(DA1);
  frame[fnsTcpHeaderLength + 7] = static_cast<char>(SA1);
  request_.Da1 = DA1;
  request_.Sa1 = SA1;
  // A frame the socket does not take ends by the port's time-out.
  Link().Write(frame);
}

void TraFinsTCPClient::JudgeFrame(const QByteArray &frame) {
  const quint32 command = LongAt(frame, 8);
  const quint32 errorCode = LongAt(frame, 12);
  if (command == fnsTcpFrameSendError || errorCode != 0) {
    FailRequest(frame); // the server refused the frame sent last
    return;
  }
  if (command == fnsTcpNodeReply) {
    if (awaitingNode_) {
      SendHeldFrame(frame);
      return;
    }
    if (!outstanding_ || !request_.Node) {
      ++droppedReplies_;
      return;
    }
    if (frame.size() != fnsNodeReplyLength) {
      FailRequest(frame);
      return;
    }
    FinishRequest();
    // Client node at bytes 16 to 19, server node at 20 to 23; the node numbers are the last bytes.
    emit OnGetNode(this, ByteAt(frame, 23), ByteAt(frame, 19));
    return;
  }
  if (command != fnsTcpFrameSend) {
    ++droppedReplies_; // a FINS/TCP command that answers no request
    return;
  }
  JudgeFinsFrame(frame);
}

// A response carries the response bit in its ICF and the SID of its command; the end code
// follows the command code (FINS Commands Reference, response format).
void TraFinsTCPClient::JudgeFinsFrame(const QByteArray &frame) {
  if (frame.size() <= fnsSidOffset) {
    FailRequest(frame);
    return;
  }
  const bool isResponse = ByteAt(frame, fnsTcpHeaderLength) & fnsIcfResponseBit;
  if (!isResponse || !outstanding_ || request_.Node || ByteAt(frame, fnsSidOffset) != request_.Sid ||
      !FromRequestedNode(frame)) {
    // A command of the PLC's own, a reply to an earlier request, a second reply, or one of
    // another node's or unit's.
    ++droppedReplies_;
    return;
  }
  if (frame.size() < fnsReadDataOffset) {
    FailRequest(frame);
    return;
  }
  const TRequest request = request_;
  const quint16 commandCode = WordAt(frame, fnsCommandCodeOffset);
  const quint16 endCode = FinsEndCode(WordAt(frame, fnsEndCodeOffset));
  const QByteArray record = Record(frame);
  FinishRequest();
  if (endCode != 0) {
    emit OnResponseError(request.CommandCode, endCode, record);
    return;
  }
  if (commandCode != request.CommandCode) {
    emit OnResponseMismatch(request.CommandCode, commandCode, record);
    return;
  }
  const qsizetype dataBytes = frame.size() - fnsReadDataOffset;
  QList<quint16> block(fnsMaxWords, 0);
  if (request.CommandCode == fnsMemoryAreaRead) {
    // Exactly the words asked for: fewer would leave part of the image undefined.
    if (dataBytes != 2 * request.Count) {
      emit OnResponseError(request.CommandCode, fnsMalformedReply, record);
      return;
    }
    SwapWords(frame.constData() + fnsReadDataOffset, request.Count, block.data());
    emit OnReadHoldingRegisters(this, block, request.Count);
    return;
  }
  if (dataBytes != 0) {
    emit OnResponseError(request.CommandCode, fnsMalformedReply, record);
    return;
  }
  emit OnWriteResult(this, block, 0);
}

// The response header swaps the request's: its destination is this client, its source the PLC.
// A node of 0 in the request leaves the node to the network and is not compared; units are.
bool TraFinsTCPClient::FromRequestedNode(const QByteArray &frame) const {
  const auto at = [&](int field) { return ByteAt(frame, fnsTcpHeaderLength + field); };
  const auto sameNode = [](quint8 asked, quint8 replied) { return asked == 0 || asked == replied; };
  return sameNode(request_.Sa1, at(4)) && at(5) == request_.Sa2 && sameNode(request_.Da1, at(7)) &&
         at(8) == request_.Da2;
}

void TraFinsTCPClient::FailRequest(const QByteArray &bytes) {
  if (!outstanding_) {
    ++droppedReplies_;
    return;
  }
  const quint16 commandCode = request_.Node ? 0 : request_.CommandCode;
  FinishRequest();
  emit OnResponseError(commandCode, fnsMalformedReply, Record(bytes));
}

void TraFinsTCPClient::FinishRequest() {
  outstanding_ = false;
  awaitingNode_ = false;
  heldFrame_.clear();
  RequestFinished();
}

void TraFinsTCPClient::ResetStream() {
  received_.clear();
  outstanding_ = false;
  lastTransactionID_ = 0;
  replyLength_.fill(0);
  awaitingNode_ = false;
  heldFrame_.clear();
}

// On a connection opened again after a resync the node request goes first, and the frame waits
// for its answer, which may give this client another node number.
qint64 TraFinsTCPClient::WriteFrame(const QByteArray &frame) {
  if (!nodeBeforeFrame_ || frame.size() < 12 || LongAt(frame, 8) != fnsTcpFrameSend)
    return TPlcTcpClient::WriteFrame(frame);
  const QByteArray node = NodeRequest();
  if (TPlcTcpClient::WriteFrame(node) != node.size())
    return 0;
  heldFrame_ = frame;
  awaitingNode_ = true;
  return frame.size();
}

} // namespace tarvindo
