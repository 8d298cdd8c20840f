#include "raModbusClient.h"

#include "ErrorLog.h"
#include "FlagGuard.h"
#include "raModbusConsts.h"
#include "raModbusUtils.h"

namespace tarvindo {

namespace {

void PutWord(QByteArray &bytes, quint16 value) {
  bytes.append(static_cast<char>(value >> 8));
  bytes.append(static_cast<char>(value & 0xFF));
}

quint8 ByteAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<quint8>(bytes[i]);
}

bool IsBitRead(quint8 functionCode) {
  return functionCode == mbfReadCoils || functionCode == mbfReadInputBits;
}

bool IsRegisterRead(quint8 functionCode) {
  return functionCode == mbfReadHoldingRegs || functionCode == mbfReadInputRegs;
}

quint16 WordAt(QByteArrayView bytes, qsizetype i) {
  return static_cast<quint16>(ByteAt(bytes, i) << 8 | ByteAt(bytes, i + 1));
}

// Reports a request that is not sent; always false, the answer of the request operation.
bool Refuse(quint8 functionCode, const QString &why) {
  WErrorInfo(
      QStringLiteral("Modbus kérés elutasítva (funkció %1): %2").arg(QString::number(functionCode), why));
  return false;
}

// The last address of 'quantity' items from 'start' lies within 0..65,535 (Modbus Application
// Protocol V1.1b3, 4.4: a data model of 65,536 items at most).
bool FitsAddressSpace(int start, int quantity) {
  return start + quantity - 1 <= 0xFFFF;
}

} // namespace

TraModBusClient::TraModBusClient(std::unique_ptr<TModbusFraming> framing, QObject *parent)
    : TraPlcClient(parent), framing_(std::move(framing)) {}

TraModBusClient::~TraModBusClient() = default;

// Builds the PDU as Modbus Application Protocol V1.1b3 section 6 lays it out. Bit reads ask for
// all sixteen bits of each requested word, from bit 16 x A on, at most 2000 of them (6.1).
bool TraModBusClient::SendRequest(quint8 functionCode, quint16 regNo, quint16 count,
                                  std::span<const quint16> data) {
  // Not cut to 16 bits: a base register that carries past the last address is refused below.
  const int address = regNo + BaseRegister;
  TModbusRequest request;
  request.FunctionCode = functionCode;
  QByteArray pdu;
  pdu.append(static_cast<char>(functionCode));
  switch (functionCode) {
  case mbfReadCoils:
  case mbfReadInputBits: {
    // A start beyond bit 65,535 would wrap and read other bits as if they were these.
    const int start = address * 16;
    const int quantity = std::min(count * 16, MaxReadBits);
    if (quantity == 0)
      return Refuse(functionCode, QStringLiteral("0 bitet nem lehet olvasni"));
    if (!FitsAddressSpace(start, quantity))
      return Refuse(functionCode, QStringLiteral("a %1. szó bitjei túl vannak a 65535. biten").arg(address));
    request.Start = static_cast<quint16>(start);
    request.Quantity = static_cast<quint16>(quantity);
    request.ExpectedByteCount = (request.Quantity + 7) / 8;
    break;
  }
  case mbfReadHoldingRegs:
  case mbfReadInputRegs: {
    const int quantity = std::min<int>(count, MaxReadRegisters);
    if (quantity == 0)
      return Refuse(functionCode, QStringLiteral("0 regisztert nem lehet olvasni"));
    if (!FitsAddressSpace(address, quantity))
      return Refuse(
          functionCode,
          QStringLiteral("%1 regiszter a %2. címtől túlnyúlik a 65535. címen").arg(quantity).arg(address));
    request.Start = static_cast<quint16>(address);
    request.Quantity = static_cast<quint16>(quantity);
    request.ExpectedByteCount = 2 * request.Quantity;
    break;
  }
  case mbfWriteOneCoil:
  case mbfWriteOneReg:
    if (!FitsAddressSpace(address, 1))
      return Refuse(functionCode, QStringLiteral("a %1. cím túl van a 65535. címen").arg(address));
    request.Start = static_cast<quint16>(address);
    if (functionCode == mbfWriteOneCoil)
      request.Quantity = (!data.empty() && data[0] != 0) ? 0xFF00 : 0x0000;
    else
      request.Quantity = data.empty() ? 0 : data[0];
    break;
  case mbfWriteCoils:
  case mbfWriteRegs: {
    const bool coils = functionCode == mbfWriteCoils;
    const int limit = coils ? MaxWriteCoils : MaxWriteRegisters;
    if (data.size() > static_cast<size_t>(limit)) {
      // A longer write would be cut or refused by the server; the caller splits it.
      WErrorInfo(QStringLiteral("Modbus írás elutasítva: %1 %2 egy kérésben (legfeljebb %3)")
                     .arg(data.size())
                     .arg(coils ? QStringLiteral("coil") : QStringLiteral("regiszter"))
                     .arg(limit));
      return false;
    }
    if (data.empty())
      return Refuse(functionCode, QStringLiteral("üres írás"));
    if (!FitsAddressSpace(address, static_cast<int>(data.size())))
      return Refuse(functionCode, QStringLiteral("%1 %2 a %3. címtől túlnyúlik a 65535. címen")
                                      .arg(QString::number(data.size()),
                                           coils ? QStringLiteral("coil") : QStringLiteral("regiszter"),
                                           QString::number(address)));
    request.Start = static_cast<quint16>(address);
    request.Quantity = static_cast<quint16>(data.size());
    break;
  }
  default:
    return false;
  }
  // Address and quantity in one step: a request is built at every row of a scan.
  const char addressAndQuantity[] = {
      static_cast<char>(request.Start >> 8), static_cast<char>(request.Start & 0xFF),
      static_cast<char>(request.Quantity >> 8), static_cast<char>(request.Quantity & 0xFF)};
  pdu.append(addressAndQuantity, sizeof addressAndQuantity);
  if (functionCode == mbfWriteCoils) {
    const int byteCount = (request.Quantity + 7) / 8;
    pdu.append(static_cast<char>(byteCount));
    QByteArray bits(byteCount, '\0');
    PackBits(reinterpret_cast<quint8 *>(bits.data()), request.Quantity, data.data(), request.Quantity - 1);
    pdu.append(bits);
  } else if (functionCode == mbfWriteRegs) {
    pdu.append(static_cast<char>(2 * request.Quantity));
    for (quint16 word : data)
      PutWord(pdu, word);
  }

  if (!received_.isEmpty()) {
    // Part of a reply to the request this one replaces: the rest of it would be read as the
    // start of the next reply.
    ++droppedReplies_;
    received_.clear();
    ResyncTransport();
  }
  bool openedHere = false;
  if (!PrepareTransport(openedHere))
    return false;

  request.Frame = framing_->BuildHeader(static_cast<int>(pdu.size())) + pdu;
  framing_->AppendChecksum(request.Frame);
  request_ = request;
  hasRequest_ = true;
  outstanding_ = true;
  const bool sentAll = WriteFrame(request_.Frame) == request_.Frame.size();
  AfterSend(openedHere, sentAll);
  return sentAll;
}

void TraModBusClient::ReceiveBytes(QByteArrayView bytes) {
  if (DropWhileSettling(bytes.size()))
    return;
  received_.append(bytes);
  if (receiving_)
    return; // an event handler of the outer call is running; that call goes on with these bytes
  TFlagGuard guard(receiving_);
  for (;;) {
    if (const int skipped = framing_->BytesBeforeFrame(received_); skipped > 0)
      received_.remove(0, skipped);
    if (received_.isEmpty())
      break;
    const int length = framing_->FrameLength(received_, request_);
    if (length == TModbusFraming::NeedMore)
      break;
    if (length <= 0 || length > received_.size()) {
      FramingFault();
      continue; // with the bytes an event handler's request may have received meanwhile
    }
    const QByteArray frame = received_.left(length);
    received_.remove(0, length);
    JudgeFrame(frame);
  }
}

void TraModBusClient::FramingFault() {
  const QByteArray junk = received_;
  const bool wasOutstanding = outstanding_;
  const quint8 functionCode = request_.FunctionCode;
  received_.clear();
  // Before the event: a request its handler sends goes out on the new connection.
  ResyncTransport();
  if (!wasOutstanding) {
    ++droppedReplies_;
    return;
  }
  FinishRequest();
  emit OnResponseError(functionCode, mbeMalformedReply, Record(junk));
}

void TraModBusClient::JudgeFrame(const QByteArray &frame) {
  if (!hasRequest_) {
    ++droppedReplies_;
    return;
  }
  // A framing hands on no frame without a function code; should one do so, it is no reply.
  const bool tooShort = frame.size() < framing_->HeaderLength() + 1 + framing_->ChecksumLength();
  if (const quint8 integrity = tooShort ? mbeMalformedReply : framing_->CheckIntegrity(frame);
      integrity != 0) {
    if (!outstanding_) {
      ++droppedReplies_;
      return;
    }
    FinishRequest();
    emit OnResponseError(request_.FunctionCode, integrity, Record(frame));
    return;
  }
  const TReplyCheck check = framing_->CheckReply(frame, request_, outstanding_);
  if (check.Verdict == TReplyCheck::Late || !outstanding_) {
    // A reply to an earlier request, a second reply, or noise between requests: the request it
    // answered is gone, and judging it against the present one would fail that one wrongly.
    ++droppedReplies_;
    return;
  }
  if (check.Verdict == TReplyCheck::OtherUnit) {
    // Not this request's data; its own reply may still come, or its time-out ends it.
    ++droppedReplies_;
    WErrorInfo(QStringLiteral("Modbus válasz nem a kért egységtől (kért egység: %1, válaszolt: %2)")
                   .arg(check.RequestCode)
                   .arg(check.ReplyCode));
    return;
  }
  FinishRequest();
  if (check.Verdict == TReplyCheck::Foreign) {
    emit OnResponseMismatch(check.RequestCode, check.ReplyCode, Record(frame));
    return;
  }

  const int headerLength = framing_->HeaderLength();
  const QByteArrayView pdu =
      QByteArrayView(frame).sliced(headerLength, frame.size() - headerLength - framing_->ChecksumLength());
  const quint8 requestCode = request_.FunctionCode;
  lastFrame_ = frame;
  const quint8 functionCode = ByteAt(pdu, 0);
  if (functionCode & mbfExceptionFlag) {
    emit OnResponseError(requestCode, ExceptionCode(pdu), Record(frame));
    return;
  }
  if (functionCode != requestCode) {
    emit OnResponseMismatch(requestCode, functionCode, Record(frame));
    return;
  }
  if (const quint8 fault = CheckReplyPdu(pdu); fault != 0) {
    emit OnResponseError(requestCode, fault, Record(frame));
    return;
  }
  // Kept from reply to reply: one is decoded at every request of a scan. A handler that keeps the
  // block keeps a copy of its own once the next reply is decoded.
  QList<quint16> &block = block_;
  block.fill(0, ResponseBlockWords);
  int count = 0;
  if (IsBitRead(functionCode)) {
    count = std::min(ByteAt(pdu, 1) * 8, MaxReadBits);
    UnpackBits(pdu.data() + 2, count, block.data(), ResponseBlockWords - 1);
  } else if (IsRegisterRead(functionCode)) {
    count = std::min(ByteAt(pdu, 1) / 2, MaxReadRegisters);
    SwapWords(pdu.data() + 2, count, block.data());
  }
  switch (functionCode) {
  case mbfReadCoils:
    emit OnReadCoils(this, block, count);
    break;
  case mbfReadInputBits:
    emit OnReadInputBits(this, block, count);
    break;
  case mbfReadHoldingRegs:
    emit OnReadHoldingRegisters(this, block, count);
    break;
  case mbfReadInputRegs:
    emit OnReadInputRegisters(this, block, count);
    break;
  default:
    emit OnWriteResult(this, block, 0);
    break;
  }
}

// A read reply holds its byte count and exactly that many bytes, as many as the request asked
// for: a shorter reply would leave registers without a value (6.1 to 6.4). A write reply echoes
// the request's address and its quantity or value (6.5, 6.6, 6.11, 6.12). 'pdu' carries the
// request's function code.
// An exception reply is its function code and the exception code, nothing more (7.): one of
// another length is not taken as the PLC's word.
quint8 TraModBusClient::ExceptionCode(QByteArrayView pdu) {
  return pdu.size() == 2 ? ByteAt(pdu, 1) : mbeMalformedReply;
}

quint8 TraModBusClient::CheckReplyPdu(QByteArrayView pdu) const {
  const quint8 functionCode = ByteAt(pdu, 0);
  if (IsBitRead(functionCode) || IsRegisterRead(functionCode)) {
    if (pdu.size() < 2)
      return mbeMalformedReply;
    const int byteCount = ByteAt(pdu, 1);
    if (pdu.size() != 2 + byteCount || byteCount != request_.ExpectedByteCount)
      return mbeMalformedReply;
    return 0;
  }
  if (pdu.size() != 5 || WordAt(pdu, 1) != request_.Start || WordAt(pdu, 3) != request_.Quantity)
    return mbeMalformedReply;
  return 0;
}

bool TraModBusClient::ReadResponse(std::span<quint16> data) {
  if (lastFrame_.isEmpty())
    return false;
  const int headerLength = framing_->HeaderLength();
  const QByteArrayView pdu =
      QByteArrayView(lastFrame_)
          .sliced(headerLength, lastFrame_.size() - headerLength - framing_->ChecksumLength());
  const quint8 requestCode = request_.FunctionCode;
  const quint8 functionCode = ByteAt(pdu, 0);
  if (functionCode != requestCode) {
    if (functionCode == (requestCode | mbfExceptionFlag))
      emit OnResponseError(requestCode, ExceptionCode(pdu), Record(lastFrame_));
    else
      emit OnResponseMismatch(requestCode, functionCode, Record(lastFrame_));
    return false;
  }
  if (CheckReplyPdu(pdu) != 0)
    return false;
  const auto capacity = static_cast<int>(std::min<size_t>(data.size(), ResponseBlockWords));
  if (IsBitRead(functionCode)) {
    const int bits = std::min({ByteAt(pdu, 1) * 8, MaxReadBits, capacity * 16});
    UnpackBits(pdu.data() + 2, bits, data.data(), capacity - 1);
    return true;
  }
  if (IsRegisterRead(functionCode)) {
    SwapWords(pdu.data() + 2, std::min({ByteAt(pdu, 1) / 2, MaxReadRegisters, capacity}), data.data());
    return true;
  }
  return false;
}

bool TraModBusClient::AbandonRequest() {
  if (!outstanding_ || framing_->NumbersReplies())
    return false;
  received_.clear();
  FinishRequest();
  return true;
}

void TraModBusClient::FinishRequest() {
  outstanding_ = false;
  RequestFinished();
}

void TraModBusClient::ResetStream() {
  EndSettling();
  received_.clear();
  outstanding_ = false;
  hasRequest_ = false;
  framing_->Reset();
}

QByteArray TraModBusClient::Record(const QByteArray &frame) const {
  QByteArray record = frame.left(framing_->RecordSize());
  record.append(framing_->RecordSize() - record.size(), '\0');
  return record;
}

} // namespace tarvindo
