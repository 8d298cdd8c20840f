#include "raPlcClient.h"

#include "raModbusConsts.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace tarvindo {

TraPlcClient::TraPlcClient(QObject *parent) : QObject(parent), quietTimer_(this) {
  quietTimer_.setSingleShot(true);
  connect(&quietTimer_, &QTimer::timeout, this, [this] {
    droppedWhileSettling_ = false;
    emit LineQuiet();
  });
}

bool TraPlcClient::GiveUpRequest(int quietMs) {
  if (!AbandonRequest())
    return false;
  // A request sent a moment ago (a time-out fired early) still gets a wait of its own.
  if (quietMs > 0)
    quietMs_ = quietMs;
  else
    quietMs_ =
        QuietTimeOuts *
        (sentAt_.isValid() ? static_cast<int>(std::clamp<qint64>(sentAt_.elapsed(), 1, INT_MAX / 8)) : 1);
  settlingFor_.start();
  droppedWhileSettling_ = false;
  quietTimer_.start(quietMs_);
  return true;
}

bool TraPlcClient::DropWhileSettling(qsizetype bytes) {
  if (!quietTimer_.isActive() || bytes <= 0)
    return false;
  // A late reply counts once, however many reads bring it.
  const bool first = !droppedWhileSettling_;
  if (first)
    ++droppedReplies_;
  droppedWhileSettling_ = true;
  const qint64 left = qint64(QuietLimitFactor) * quietMs_ - settlingFor_.elapsed();
  quietTimer_.start(static_cast<int>(std::clamp<qint64>(left, 0, quietMs_)));
  if (first)
    emit LateReplyDropped();
  return true;
}

void TraPlcClient::NoteSent() {
  EndSettling();
  sentAt_.start();
}

void TraPlcClient::EndSettling() {
  if (!quietTimer_.isActive())
    return;
  quietTimer_.stop();
  droppedWhileSettling_ = false;
  emit LineQuiet();
}

bool TraPlcClient::Read(int functionCode, quint16 regNo, quint16 blocks) {
  switch (functionCode) {
  case mbfReadCoils:
  case mbfReadInputBits:
  case mbfReadHoldingRegs:
  case mbfReadInputRegs:
    return SendRequest(static_cast<quint8>(functionCode), regNo, blocks, {});
  default:
    return false;
  }
}

bool TraPlcClient::ReadCoils(quint16 regNo, quint16 blocks) {
  return SendRequest(mbfReadCoils, regNo, blocks, {});
}

bool TraPlcClient::ReadInputBits(quint16 regNo, quint16 blocks) {
  return SendRequest(mbfReadInputBits, regNo, blocks, {});
}

bool TraPlcClient::ReadHoldingRegisters(quint16 regNo, quint16 blocks) {
  return SendRequest(mbfReadHoldingRegs, regNo, blocks, {});
}

bool TraPlcClient::ReadInputRegisters(quint16 regNo, quint16 blocks) {
  return SendRequest(mbfReadInputRegs, regNo, blocks, {});
}

bool TraPlcClient::WriteCoil(quint16 regNo, bool value) {
  const quint16 word = value ? 1 : 0;
  return SendRequest(mbfWriteOneCoil, regNo, 1, std::span(&word, 1));
}

bool TraPlcClient::WriteRegister(quint16 regNo, quint16 value) {
  return SendRequest(mbfWriteOneReg, regNo, 1, std::span(&value, 1));
}

bool TraPlcClient::WriteCoils(quint16 regNo, quint16 blocks, const QList<bool> &registerData) {
  Q_UNUSED(blocks);
  QList<quint16> words;
  words.reserve(registerData.size());
  for (bool bit : registerData)
    words.append(bit ? 1 : 0);
  return SendRequest(mbfWriteCoils, regNo, 0, words);
}

bool TraPlcClient::WriteRegisters(quint16 regNo, const QList<quint16> &registerData) {
  return SendRequest(mbfWriteRegs, regNo, 0, registerData);
}

bool TraPlcClient::ReadString(quint16 regNo, quint16 length) {
  return ReadHoldingRegisters(regNo, static_cast<quint16>((length + 1) / 2));
}

bool TraPlcClient::WriteDWord(quint16 regNo, quint32 value) {
  const QList<quint16> words{static_cast<quint16>(value >> 16), static_cast<quint16>(value & 0xFFFF)};
  return WriteRegisters(regNo, words);
}

bool TraPlcClient::WriteSingle(quint16 regNo, float value) {
  const auto bits = std::bit_cast<quint32>(value);
  const QList<quint16> words{static_cast<quint16>(bits & 0xFFFF), static_cast<quint16>(bits >> 16)};
  return WriteRegisters(regNo, words);
}

bool TraPlcClient::WriteDouble(quint16 regNo, double value) {
  const auto bits = std::bit_cast<quint64>(value);
  QList<quint16> words;
  for (int i = 0; i < 4; ++i)
    words.append(static_cast<quint16>(bits >> (16 * i)));
  return WriteRegisters(regNo, words);
}

bool TraPlcClient::WriteString(quint16 regNo, const QByteArray &text) {
  if (text.isEmpty())
    return false;
  QList<quint16> words((text.size() + 1) / 2, 0);
  for (qsizetype i = 0; i < text.size(); ++i)
    words[i / 2] |= static_cast<quint16>(static_cast<quint8>(text[i]) << (i % 2 ? 8 : 0));
  return WriteRegisters(regNo, words);
}

} // namespace tarvindo
