#include "raPlcClient.h"

#include "raModbusConsts.h"

#include <bit>

namespace tarvindo {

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
