#include "raPcomClient.h"

#include "ErrorLog.h"
#include "raModbusConsts.h"
#include "raPcomConsts.h"

namespace tarvindo {

namespace {

// Upper-case hexadecimal of 'value', at least 'digits' digits.
QByteArray Hex(uint value, int digits) {
  return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// The data part of a reply line: after "/A", unit and command, before checksum and CR.
QByteArrayView DataOf(QByteArrayView reply) {
  if (reply.size() < pcmEmptyReplyLength)
    return {};
  return reply.sliced(6, reply.size() - pcmEmptyReplyLength);
}

bool IsBitRead(quint8 functionCode) {
  return functionCode == mbfReadCoils || functionCode == mbfReadInputBits;
}

bool IsWordRead(quint8 functionCode) {
  return functionCode == mbfReadHoldingRegs || functionCode == mbfReadInputRegs;
}

// Reports a request that is not sent; always false, the answer of the request operation.
bool RefuseRequest(quint8 functionCode, const QString &why) {
  WErrorInfo(
      QStringLiteral("PCOM kérés elutasítva (funkció %1): %2").arg(QString::number(functionCode), why));
  return false;
}

// Why 'length' items from 'first' cannot be asked for in one line: none, more than the two-digit
// length field holds, or past address 65,535 (the address field has four digits); empty when they
// can. 'unit' names the items.
QString LineRefusal(qint64 first, qint64 length, const QString &unit) {
  if (length < 1)
    return QStringLiteral("0 %1 nem kérhető").arg(unit);
  if (length > pcmMaxLength)
    return QStringLiteral("%1 %2 egy kérésben (legfeljebb %3)").arg(length).arg(unit).arg(pcmMaxLength);
  if (first + length - 1 > 0xFFFF)
    return QStringLiteral("%1 %2 a %3. címtől túlnyúlik a 65535. címen").arg(length).arg(unit).arg(first);
  return {};
}

} // namespace

QByteArray PcomChecksum(QByteArrayView text) {
  uint sum = 0;
  for (qsizetype i = 1; i < text.size(); ++i)
    sum += static_cast<quint8>(text[i]);
  return Hex(sum % 256, 2);
}

int TextToBits(QByteArrayView reply, std::span<quint16> words) {
  const QByteArrayView data = DataOf(reply);
  const int bits =
      static_cast<int>(std::min<qsizetype>(data.size(), static_cast<qsizetype>(words.size()) * 16));
  for (int i = 0; i < bits; ++i) {
    const auto mask = static_cast<quint16>(1u << (i % 16));
    if (data[i] == '1')
      words[i / 16] |= mask;
    else
      words[i / 16] &= static_cast<quint16>(~mask);
  }
  return bits;
}

bool TextToWords(QByteArrayView reply, std::span<quint16> words) {
  const QByteArrayView data = DataOf(reply);
  const size_t count = std::min<size_t>(data.size() / 4, words.size());
  for (size_t w = 0; w < count; ++w) {
    uint value = 0;
    for (int k = 0; k < 4; ++k) {
      const int digit = HexDigit(data[static_cast<qsizetype>(4 * w + k)]);
      if (digit < 0)
        return false;
      value = value * 16 + static_cast<uint>(digit);
    }
    words[w] = static_cast<quint16>(value);
  }
  return true;
}

// The request line (PCOM ASCII protocol): "/", unit "00", command, address of 4 digits, length
// of 2 digits, the data of a write, checksum, CR. Bit reads ask for all 16 bits of each
// requested word, from bit 16 x A on. A request whose address or length does not fit its field
// is refused rather than cut: it would ask for other bits or registers, or be no request at all.
bool TraPComClient::SendRequest(quint8 functionCode, quint16 regNo, quint16 count,
                                std::span<const quint16> data) {
  const int address = regNo + BaseRegister;
  const int n = count;
  QString refusal;
  if (IsBitRead(functionCode))
    refusal = LineRefusal(qint64(address) * 16, qint64(n) * 16, QStringLiteral("bit"));
  else if (IsWordRead(functionCode))
    refusal = LineRefusal(address, n, QStringLiteral("regiszter"));
  else if (functionCode == mbfWriteOneCoil || functionCode == mbfWriteCoils)
    refusal = LineRefusal(address, qint64(data.size()), QStringLiteral("bit"));
  else if (functionCode == mbfWriteOneReg || functionCode == mbfWriteRegs)
    refusal = LineRefusal(address, qint64(data.size()), QStringLiteral("regiszter"));
  if (!refusal.isEmpty())
    return RefuseRequest(functionCode, refusal);
  QByteArray line;
  line.append(pcmStart);
  line.append("00");
  int waitLength = pcmEmptyReplyLength;
  const auto addressAndLength = [&](QByteArrayView command, quint16 where, int length) {
    line.append(command.data(), command.size());
    line.append(Hex(where, 4));
    line.append(Hex(static_cast<uint>(length), 2));
  };
  switch (functionCode) {
  case mbfReadCoils:
  case mbfReadInputBits:
    addressAndLength(functionCode == mbfReadCoils ? pcmReadMemoryBits : pcmReadSystemBits,
                     static_cast<quint16>(address * 16), n * 16);
    waitLength = n * 16 + pcmEmptyReplyLength;
    break;
  case mbfReadHoldingRegs:
  case mbfReadInputRegs:
    addressAndLength(functionCode == mbfReadHoldingRegs ? pcmReadMemoryIntegers : pcmReadSystemIntegers,
                     static_cast<quint16>(address), n);
    waitLength = n * 4 + pcmEmptyReplyLength;
    break;
  case mbfWriteOneCoil:
  case mbfWriteCoils:
    addressAndLength(pcmSetMemoryBits, static_cast<quint16>(address), static_cast<int>(data.size()));
    for (quint16 word : data)
      line.append(word != 0 ? '1' : '0');
    break;
  case mbfWriteOneReg:
  case mbfWriteRegs:
    addressAndLength(pcmSetMemoryIntegers, static_cast<quint16>(address), static_cast<int>(data.size()));
    for (quint16 word : data)
      line.append(Hex(word, 4));
    break;
  default:
    return false;
  }
  line.append(PcomChecksum(line));
  line.append(pcmEnd);

  bool openedHere = false;
  if (!PrepareTransport(openedHere))
    return false;
  requestLine_ = line;
  sendBuffer_ = WrapLine(line);
  functionCode_ = functionCode;
  waitLength_ = waitLength;
  outstanding_ = true;
  RequestStarted();
  const bool sentAll = WriteFrame(sendBuffer_) == sendBuffer_.size();
  AfterSend(openedHere, sentAll);
  return sentAll;
}

bool TraPComClient::IsSoundReply(QByteArrayView line) const {
  if (line.size() != waitLength_ || waitLength_ < pcmEmptyReplyLength)
    return false;
  // "/A" and the unit and command of the request.
  if (!line.startsWith(pcmReplyStart) || line.sliced(2, 4) != QByteArrayView(requestLine_).sliced(1, 4))
    return false;
  // The checksum covers the unit to the end of the data.
  if (QByteArrayView(PcomChecksum(line.sliced(1, waitLength_ - 4))) != line.sliced(waitLength_ - 3, 2))
    return false;
  return line.back() == pcmEnd;
}

void TraPComClient::Accept(const QByteArray &line, const QByteArray &received) {
  const quint8 functionCode = functionCode_;
  QList<quint16> block(pcmBlockWords, 0);
  if (IsWordRead(functionCode) && !TextToWords(line, block)) {
    Refuse(received);
    return;
  }
  receiveBuffer_ = line;
  FinishRequest();
  const int dataLength = waitLength_ - pcmEmptyReplyLength;
  switch (functionCode) {
  case mbfReadCoils:
  case mbfReadInputBits: {
    TextToBits(line, block);
    const int count = std::min(dataLength, pcmMaxBits);
    if (functionCode == mbfReadCoils)
      emit OnReadCoils(this, block, count);
    else
      emit OnReadInputBits(this, block, count);
    break;
  }
  case mbfReadHoldingRegs:
  case mbfReadInputRegs: {
    // No more words than the block holds, however many the request asked for.
    const int count = std::min(dataLength / 4, pcmBlockWords);
    if (functionCode == mbfReadHoldingRegs)
      emit OnReadHoldingRegisters(this, block, count);
    else
      emit OnReadInputRegisters(this, block, count);
    break;
  }
  default:
    emit OnWriteResult(this, block, 0);
    break;
  }
}

void TraPComClient::Refuse(const QByteArray &received) {
  if (!outstanding_) {
    DropReply();
    return;
  }
  const quint8 functionCode = functionCode_;
  FinishRequest();
  emit OnResponseError(functionCode, pcmBadReply, ErrorRecord(received));
}

void TraPComClient::FinishRequest() {
  outstanding_ = false;
  RequestFinished();
}

bool TraPComClient::ReadResponse(std::span<quint16> data) const {
  if (receiveBuffer_.isEmpty())
    return false;
  if (IsBitRead(functionCode_)) {
    TextToBits(receiveBuffer_, data);
    return true;
  }
  if (IsWordRead(functionCode_))
    return TextToWords(receiveBuffer_, data);
  return false;
}

} // namespace tarvindo
