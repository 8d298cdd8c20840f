// Writes through the port: the "write" rows that the next scan sends before its reads, and the
// senders of those rows and of the clock and alarm-word rows.
#include "PortFrm.h"

#include "ExceptionText.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortTables.h"
#include "raModbusConsts.h"

#include <algorithm>
#include <span>

namespace tarvindo {

namespace {

const QString kWrite = QStringLiteral("write");
// One call writes at most this many words; the rest is not taken.
constexpr int MaxWriteWords = 125;

bool IsRegisterSpace(int fCode) {
  switch (fCode) {
  case 3:
  case 4:
  case 7:
  case 8:
  case 11:
  case 12:
    return true;
  default:
    return false;
  }
}

// A single coil or register write holds its value without a blank; the words of a multi-register
// write are each followed by one.
bool IsSingleWriteText(const QString &text) {
  return !text.contains(QLatin1Char(' '));
}

} // namespace

bool TPortForm::WritesOnline() {
  return context.Host.OnLine() && CommTypeI() != 0;
}

void TPortForm::AppendWriteRow(int plcId, int fCode, int regNo, const QString &valuesText, bool showValues) {
  PlcT.Append();
  PlcT.FieldByName("Operation").SetAsString(kWrite);
  PlcT.FieldByName("FCode").SetAsInteger(fCode);
  PlcT.FieldByName("PLCID").SetAsInteger(plcId);
  PlcT.FieldByName("WhileDone").SetAsBoolean(true);
  PlcT.FieldByName("BaseAddr").SetAsInteger(regNo);
  PlcT.FieldByName("WordCount").SetAsInteger(1);
  PlcT.FieldByName("RowOrder").SetAsInteger(NextWriteOrder());
  if (showValues)
    SetResultText(PlcT, valuesText);
  SetWriteValuesText(PlcT, valuesText);
  PlcT.Post();
}

// A waiting single write to the same address gets the new value in its place, so the PLC never
// receives a value that is already outdated; the one whose request is under way has been sent
// with its value, so the new value follows it in a row of its own.
void TPortForm::QueueSingleWrite(int plcId, int fCode, int regNo, const QString &text) {
  const int underWay = request.Active ? request.Row : -1;
  for (PlcT.First(); !PlcT.Eof(); PlcT.Next()) {
    if (PlcT.FieldByName("Operation").AsString() != kWrite ||
        PlcT.FieldByName("PLCID").AsInteger() != plcId || PlcT.FieldByName("FCode").AsInteger() != fCode ||
        PlcT.FieldByName("BaseAddr").AsInteger() != regNo ||
        PlcT.FieldByName("RowOrder").AsInteger() == underWay || !IsSingleWriteText(WriteValuesText(PlcT)))
      continue;
    PlcT.Edit();
    SetWriteValuesText(PlcT, text);
    PlcT.FieldByName("Replies").SetAsInteger(0);
    PlcT.Post();
    return;
  }
  AppendWriteRow(plcId, fCode, regNo, text, false);
}

bool TPortForm::QueueSingleWrite(const QString &prefix, int plcId, int fCode, int regNo,
                                 const QString &text) {
  if (state == plc_Quit || !WritesOnline())
    return false;
  try {
    QueueSingleWrite(plcId, fCode, regNo, text);
    return true;
  } catch (...) {
    context.Host.WErrorInfo(prefix + CurrentExceptionText());
    return false;
  }
}

bool TPortForm::WriteCoil(int plcId, quint16 fCode, quint16 regNo, quint16 value) {
  if (state != plc_Quit && !WritesOnline())
    return SimulatorWrite(plcId, fCode, regNo, {value}, true);
  return QueueSingleWrite(QStringLiteral("Hiba PortForm WriteCoil: "), plcId, fCode, regNo,
                          CoilWriteText(value));
}

bool TPortForm::WriteRegister(int plcId, quint16 fCode, quint16 regNo, quint16 value) {
  if (state != plc_Quit && !WritesOnline())
    return SimulatorWrite(plcId, fCode, regNo, {value}, false);
  return QueueSingleWrite(QStringLiteral("Hiba PortForm WriteRegister: "), plcId, fCode, regNo,
                          RegisterWriteText(value));
}

bool TPortForm::WriteRegisters(int plcId, quint16 fCode, quint16 regNo, const QList<quint16> &value) {
  // An empty write would wait in the list for ever: no request can carry it.
  if (state == plc_Quit || value.isEmpty())
    return false;
  if (!WritesOnline())
    return SimulatorWrite(plcId, fCode, regNo, value.mid(0, MaxWriteWords), false);
  try {
    if (LocatePlc(plcId))
      SetClientAddress();
    const QList<quint16> words = value.mid(0, MaxWriteWords);
    // Each row is one request of function 16, which carries at most MaxWriteRegisters words.
    for (qsizetype first = 0; first < words.size(); first += MaxWriteRegisters) {
      const int start = regNo + int(first);
      if (start > 0xFFFF) {
        context.Host.WErrorInfo(
            QStringLiteral("Hiba PortForm WriteRegisters: %1 regiszter a %2. címtől túlnyúlik a 65535. címen")
                .arg(words.size())
                .arg(regNo));
        break;
      }
      const auto part = std::span<const quint16>(words).subspan(
          std::size_t(first), std::size_t(std::min<qsizetype>(MaxWriteRegisters, words.size() - first)));
      const QString text = RegisterResultText(part);
      AppendWriteRow(plcId, fCode, start, text, true);
    }
    return true;
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm WriteRegisters: ") + CurrentExceptionText());
    return false;
  }
}

// The words of the row, four hexadecimal digits each, separated by one character; a group that
// is no hexadecimal number stops the write with a report and the row ends by its time-out.
void TPortForm::SendWriteRow() {
  const int plcId = PlcT.FieldByName("PLCID").AsInteger();
  const int fCode = PlcT.FieldByName("FCode").AsInteger();
  const int baseAddr = PlcT.FieldByName("BaseAddr").AsInteger();
  const int wordCount = PlcT.FieldByName("WordCount").AsInteger();
  const QString text = WriteValuesText(PlcT);
  QList<quint16> words;
  for (qsizetype at = 0; at < text.size(); at += 5) {
    const QStringView group = QStringView(text).mid(at, 4);
    bool ok = false;
    const uint word = group.toUInt(&ok, 16);
    if (!ok || word > 0xFFFF || group.startsWith(QLatin1Char('+')) || group.startsWith(QLatin1Char('-'))) {
      const QVariant name = DmPlcT.Lookup(QStringLiteral("ID"), {plcId}, QStringLiteral("Name"));
      context.Host.WErrorInfo(QStringLiteral("Hiba regiszter írásakor. Plc: ") + name.toString() +
                              QStringLiteral(" Addr: ") +
                              QStringLiteral("%1").arg(baseAddr, 4, 16, QLatin1Char('0')).toUpper() +
                              QStringLiteral(" Val: ") + text.mid(at) + QStringLiteral(" Hiba: '") +
                              group.toString() + QStringLiteral("' nem hexadecimális szám"));
      return;
    }
    words.append(quint16(word));
  }
  LocatePlc(plcId);
  if (fCode == 1 || fCode == 2)
    WritePlcCoils(plcId, fCode, baseAddr, wordCount, words);
  else
    WritePlcRegisters(plcId, fCode, baseAddr, words);
}

void TPortForm::WritePlcRegisters(int plcId, int fCode, int regNo, const QList<quint16> &values) {
  if (!CanSend() || !LocatePlc(plcId))
    return;
  TraPlcClient *client = ScanClient();
  if (!client)
    return;
  SetClientAddress();
  if (IsRegisterSpace(fCode))
    client->WriteRegisters(quint16(regNo), values);
}

void TPortForm::WritePlcCoils(int plcId, int fCode, int regNo, int count, const QList<quint16> &values) {
  if (!CanSend() || (fCode != 1 && fCode != 2) || !LocatePlc(plcId))
    return;
  TraPlcClient *client = ScanClient();
  if (!client)
    return;
  QList<bool> coils;
  coils.reserve(count);
  for (int i = 0; i < count; ++i)
    coils.append(i / 16 < values.size() && ((values[i / 16] >> (i % 16)) & 1) != 0);
  SetClientAddress();
  const int type = CommTypeI();
  if (count == 1 && (type == 1 || type == 2 || type == 3 || type == 5))
    client->WriteCoil(quint16(regNo), coils.value(0));
  else
    client->WriteCoils(quint16(regNo), quint16(count), coils);
}

void TPortForm::WritePlcRegister(int plcId, int fCode, int regNo, int value) {
  if (!CanSend() || !LocatePlc(plcId))
    return;
  Timer.setInterval(TimeOutOf(plcId));
  Timer.start();
  TraPlcClient *client = ScanClient();
  if (!client)
    return;
  SetClientAddress();
  if (CommTypeI() == 5) {
    if (fCode == 1)
      client->WriteCoil(quint16(regNo), value != 0);
    else if (fCode == 3)
      client->WriteRegister(quint16(regNo), quint16(value));
    return;
  }
  client->WriteRegister(quint16(regNo), quint16(value));
}

void TPortForm::WritePlcCoil(int plcId, int, int regNo, int value) {
  if (!CanSend() || !LocatePlc(plcId))
    return;
  Timer.setInterval(TimeOutOf(plcId));
  Timer.start();
  TraPlcClient *client = ScanClient();
  if (!client)
    return;
  SetClientAddress();
  client->WriteCoil(quint16(regNo), value != 0);
}

} // namespace tarvindo
