// Writes through the port: the "write" rows that the next scan sends before its reads, and the
// senders of those rows and of the clock and alarm-word rows.
#include "PortFrm.h"

#include "AddressSpace.h"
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
// Spaces written with the coil requests, and those written with the register requests.
bool IsCoilSpace(int fCode) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  return space && space->WrittenAsCoils;
}

bool IsRegisterSpace(int fCode) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  return space && !space->WrittenAsCoils;
}

// A single coil or register write holds its value without a blank (-1); the words of a
// multi-register write are each followed by one (their number).
qsizetype WriteShape(const QString &text) {
  const qsizetype blanks = text.count(QLatin1Char(' '));
  return blanks == 0 ? -1 : blanks;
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

// A waiting write to the same address with as many words (one coil or register, or a run of
// registers of the same length) gets the new values in its place, so the PLC never receives
// values that are already outdated and a PLC off line gathers one row per address, not one per
// call; the one whose request is under way has been sent with its values, so the new ones follow
// it in a row of their own.
void TPortForm::QueueWrite(int plcId, int fCode, int regNo, const QString &text, bool showValues) {
  const int underWay = request.Active ? request.Row : -1;
  const qsizetype shape = WriteShape(text);
  for (PlcT.First(); !PlcT.Eof(); PlcT.Next()) {
    if (PlcT.FieldByName("Operation").AsString() != kWrite ||
        PlcT.FieldByName("PLCID").AsInteger() != plcId || PlcT.FieldByName("FCode").AsInteger() != fCode ||
        PlcT.FieldByName("BaseAddr").AsInteger() != regNo ||
        PlcT.FieldByName("RowOrder").AsInteger() == underWay || WriteShape(WriteValuesText(PlcT)) != shape)
      continue;
    PlcT.Edit();
    if (showValues)
      SetResultText(PlcT, text);
    SetWriteValuesText(PlcT, text);
    PlcT.FieldByName("Replies").SetAsInteger(0);
    PlcT.Post();
    return;
  }
  AppendWriteRow(plcId, fCode, regNo, text, showValues);
}

bool TPortForm::WriteFits(int plcId, int fCode, qint64 regNo, qint64 count) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  QString why;
  if (!space)
    why = QStringLiteral("a(z) %1 címtér nem írható").arg(SpaceName(fCode));
  else if (!FitsAddressSpace(*space, regNo, count))
    why = OutOfSpaceText(*space, regNo, count);
  if (why.isEmpty())
    return true;
  why = PlcName(plcId) + QStringLiteral(": ") + why + QStringLiteral(", nem írható");
  ReportOnce(why, QStringLiteral("Hiba PortForm: ") + why);
  return false;
}

bool TPortForm::QueueSingleWrite(const QString &prefix, int plcId, int fCode, int regNo,
                                 const QString &text) {
  if (state == plc_Quit || !WritesOnline())
    return false;
  try {
    QueueWrite(plcId, fCode, regNo, text, false);
    return true;
  } catch (...) {
    context.Host.WErrorInfo(prefix + CurrentExceptionText());
    return false;
  }
}

bool TPortForm::WriteCoil(int plcId, int fCode, int regNo, quint16 value) {
  if (state == plc_Quit || !WriteFits(plcId, fCode, regNo, 1))
    return false;
  if (!WritesOnline())
    return SimulatorWrite(plcId, fCode, regNo, {value}, true);
  return QueueSingleWrite(QStringLiteral("Hiba PortForm WriteCoil: "), plcId, fCode, regNo,
                          CoilWriteText(value));
}

bool TPortForm::WriteRegister(int plcId, int fCode, int regNo, quint16 value) {
  if (state == plc_Quit || !WriteFits(plcId, fCode, regNo, 1))
    return false;
  if (!WritesOnline())
    return SimulatorWrite(plcId, fCode, regNo, {value}, false);
  return QueueSingleWrite(QStringLiteral("Hiba PortForm WriteRegister: "), plcId, fCode, regNo,
                          RegisterWriteText(value));
}

bool TPortForm::WriteRegisters(int plcId, int fCode, int regNo, const QList<quint16> &value) {
  // An empty write would wait in the list for ever: no request can carry it.
  if (state == plc_Quit || value.isEmpty())
    return false;
  // Every word is taken, however long the block: the rows below split it into requests.
  const QList<quint16> &words = value;
  if (!WriteFits(plcId, fCode, regNo, words.size()))
    return false;
  if (!WritesOnline())
    return SimulatorWrite(plcId, fCode, regNo, words, false);
  try {
    if (LocatePlc(plcId))
      SetClientAddress();
    // Each row is one request of function 16, which carries at most MaxWriteRegisters words.
    for (qsizetype first = 0; first < words.size(); first += MaxWriteRegisters) {
      const auto part = std::span<const quint16>(words).subspan(
          std::size_t(first), std::size_t(std::min<qsizetype>(MaxWriteRegisters, words.size() - first)));
      QueueWrite(plcId, fCode, regNo + int(first), RegisterResultText(part), true);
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
  const bool coils = IsCoilSpace(fCode);
  // A row the client cannot send to its address would be sent again, and fail, at every scan.
  if (const QString why = AddressRefusal(fCode, baseAddr, coils ? wordCount : words.size(), false);
      !why.isEmpty()) {
    RefuseRequest(why);
    return;
  }
  if (coils)
    WritePlcCoils(plcId, fCode, baseAddr, wordCount, words);
  else
    WritePlcRegisters(plcId, fCode, baseAddr, words);
}

bool TPortForm::SendFits(int plcId, int fCode, int regNo, qint64 count) {
  const QString why = AddressRefusal(fCode, regNo, count, false);
  if (why.isEmpty())
    return true;
  const QString text = QStringLiteral("Hiba PortForm: ") + PlcName(plcId) + QStringLiteral(": ") + why;
  ReportOnce(text, text);
  return false;
}

void TPortForm::WritePlcRegisters(int plcId, int fCode, int regNo, const QList<quint16> &values) {
  if (!CanSend() || !LocatePlc(plcId))
    return;
  TraPlcClient *client = ScanClient();
  if (!client)
    return;
  SetClientAddress();
  if (IsRegisterSpace(fCode) && SendFits(plcId, fCode, regNo, values.size()))
    client->WriteRegisters(quint16(regNo), values);
}

void TPortForm::WritePlcCoils(int plcId, int fCode, int regNo, int count, const QList<quint16> &values) {
  if (!CanSend() || !IsCoilSpace(fCode) || !LocatePlc(plcId))
    return;
  TraPlcClient *client = ScanClient();
  if (!client || !SendFits(plcId, fCode, regNo, count))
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
  if (!client || !SendFits(plcId, fCode, regNo, 1))
    return;
  SetClientAddress();
  client->WriteValue(fCode, quint16(regNo), value);
}

void TPortForm::WritePlcCoil(int plcId, int fCode, int regNo, int value) {
  if (!CanSend() || !LocatePlc(plcId))
    return;
  Timer.setInterval(TimeOutOf(plcId));
  Timer.start();
  TraPlcClient *client = ScanClient();
  if (!client || !SendFits(plcId, fCode, regNo, 1))
    return;
  SetClientAddress();
  client->WriteCoil(quint16(regNo), value != 0);
}

} // namespace tarvindo
