// The scan of a port: its operation rows one request at a time, the replies, errors and time-outs
// that end each row, and the step to the next row, taken at once after a reply or by WM_NextBlock.
// Simulated PLCs are scanned by PortSimulator.cpp.
#include "PortFrm.h"

#include "AddressSpace.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "Messages.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortTables.h"
#include "raFinsConsts.h"
#include "raModbusConsts.h"
#include "raModbusTypes.h"

#include <QStringBuilder>

#include <algorithm>
#include <cstring>

namespace tarvindo {

namespace {

const QString kRead = QStringLiteral("read");
const QString kWrite = QStringLiteral("write");
const QString kWriteOk = QStringLiteral("write-ok");
const QString kWriteClock = QStringLiteral("writeclock");
const QString kWriteBell = QStringLiteral("writebell");
// A PLC row without a time-out answers within the default of a new PLC.
constexpr int DefaultTimeOutMs = 500;

// A value of the response record as the failure text lists it: at least two upper-case
// hexadecimal digits and a comma.
QString HexItem(unsigned value) {
  return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')) + QLatin1Char(',');
}

// The very same string, not only the same characters: what a row stored stays as it is until
// something writes the row again.
bool SameString(const QString &a, const QString &b) {
  return a.size() == b.size() && a.constData() == b.constData();
}

bool SameStrings(const std::array<QString, 3> &a, const std::array<QString, 3> &b) {
  return SameString(a[0], b[0]) && SameString(a[1], b[1]) && SameString(a[2], b[2]);
}

// The key under which a refusal of a read row is reported once.
QString ReadKey(int plcId, int fCode, int baseAddr) {
  return QStringLiteral("read;%1;%2;%3").arg(plcId).arg(fCode).arg(baseAddr);
}

// What a read row asks for, as a report names it: registers, or the coils of a bit space's words.
QString ReadRangeText(int fCode, qint64 baseAddr, qint64 words) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  const qint64 unit = space && space->Bits ? 16 : 1;
  return QStringLiteral("%1 %2..%3")
      .arg(SpaceName(fCode))
      .arg(baseAddr * unit)
      .arg((baseAddr + words) * unit - 1);
}

// Modbus exception codes that refuse the request itself (illegal function, address, value),
// rather than tell of a passing state of the device.
bool IsRefusalCode(int errorCode) {
  return errorCode >= 1 && errorCode <= 3;
}

} // namespace

// --- Start -------------------------------------------------------------------------------------

void TPortForm::StartScan() {
  if (state == plc_Quit)
    return;
  const bool online = context.Host.OnLine() && CommTypeI() != 0;
  if (!online) {
    if (context.Host.SimulatorMode() || CommTypeI() == 0)
      SimulatorScan();
    return;
  }
  if (state == plc_WaitForNode && Connected()) {
    // Nothing may go to a FINS PLC before the node answer; the connect time-out ends the wait.
    try {
      DropConfirmedWrites();
      MarkNoConnection(false);
      PlcT.First();
    } catch (...) {
      context.Host.WErrorInfo(QStringLiteral("Hiba PortForm StartScan: ") + CurrentExceptionText());
    }
    return;
  }
  try {
    StartTime = Now();
    SetState(plc_Scan);
    scanReconnect = false;
    scanReconnectFailed = false;
    scanReconnected = false;
    if (!Connected()) {
      Connect();
      if (!Connected()) {
        // A connect that ended without connection (refused, wrong address, or waiting for the
        // next attempt) is shown at once; one still under way leaves the port connecting, and
        // its rows read nothing in this scan either.
        if (state == plc_NoConnection)
          ShowNoConnection();
        else
          MarkNoConnection(false);
        return;
      }
    }
    request = TRequest();
    DropConfirmedWrites();
    PlcT.First();
    if (state == plc_Quit || state == plc_WaitForNode)
      return;
    Timer.stop();
    UploadSteps();
    if (PlcT.Eof()) {
      SetState(plc_Done);
      DoneTime = Now();
      postMessage(context.Host.ScanDoneTarget(), WM_ScanDone, 0, 0);
      return;
    }
    TPlcForm *plc = lists.GetPLCForm(PlcT.FieldByName("PLCID").AsInteger());
    if (plc)
      plc->StartTime = Now();
    StartOperation(plc);
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm StartScan: ") + CurrentExceptionText());
  }
}

void TPortForm::DropConfirmedWrites() {
  // Confirmed writes lie among the rows before the reads, which never become "write-ok".
  for (PlcT.First(); !PlcT.Eof() && fields.RowOrder.AsInteger() < ReadOrderBase;) {
    if (fields.Operation.AsString() == kWriteOk)
      PlcT.Delete();
    else
      PlcT.Next();
  }
}

void TPortForm::ShowNoConnection() {
  MarkNoConnection(true);
  SetState(plc_NoConnection);
}

void TPortForm::MarkNoConnection(bool panels) {
  const QString noConnection = QStringLiteral("nincs kapcsolat!");
  const QString dots = QStringLiteral("...");
  const auto mark = [&](TDataSet &rows) {
    rows.First();
    if (rows.Eof())
      return;
    rows.Edit();
    rows.FieldByName("Values0_49").SetAsString(noConnection);
    rows.FieldByName("Values50_99").SetAsString(dots);
    rows.FieldByName("Values100_124").SetAsString(dots);
    rows.Post();
  };
  mark(PlcT);
  for (DmPlcT.First(); !DmPlcT.Eof(); DmPlcT.Next()) {
    TPlcForm *plc = lists.GetPLCForm(DmPlcT.FieldByName("ID").AsInteger());
    if (!plc)
      continue;
    mark(plc->PlcT);
    plc->SetReadsFailed();
    plc->StartTime = Now();
    const int index = lists.IndexOf(plc);
    if (panels && index >= 0 && index < context.Host.StatusPanelCount())
      context.Host.SetStatusText(index, context.Host.SimulatorMode()
                                            ? QStringLiteral("Szimulátor")
                                            : DmPlcT.FieldByName("Name").AsString() +
                                                  QStringLiteral("  nincs kapcsolat"));
  }
  DmPlcT.First();
}

// --- One request -------------------------------------------------------------------------------

void TPortForm::StartOperation(TPlcForm *) {
  // A row that ends while it starts (a refused address) moves the scan on through the event loop.
  const TFlagGuard starting(stepping);
  int interval = DefaultTimeOutMs;
  try {
    TRequest r;
    r.Row = fields.RowOrder.AsInteger();
    r.PlcId = fields.PlcId.AsInteger();
    r.FCode = fields.FCode.AsInteger();
    r.BaseAddr = fields.BaseAddr.AsInteger();
    r.WordCount = fields.WordCount.AsInteger();
    r.Operation = fields.Operation.AsString();
    r.Active = true;
    request = r;
    interval = TimeOutOf(r.PlcId);
    if (context.Host.OnLine() && CommTypeI() != 0 && !CanSend()) {
      // A line known to be lost costs no time-out per row.
      EndRowWithoutConnection();
    } else if (r.Operation == kRead) {
      // Words past the space would come from other addresses: the row ends at once instead.
      if (const QString why = AddressRefusal(r.FCode, r.BaseAddr, r.WordCount, true); !why.isEmpty())
        RefuseRequest(why);
      else
        SendRead(r.PlcId, r.FCode, r.BaseAddr, r.WordCount, false);
    } else if (r.Operation == kWrite) {
      SendWriteRow();
    } else if (r.Operation == kWriteClock) {
      SendClockRow(r);
    } else if (r.Operation == kWriteBell) {
      SendBellRow(request);
    }
    // Any other row is not sent at all, and its time-out ends it.
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm StartOperation: ") + CurrentExceptionText());
  }
  // Armed whatever happened above, unless the row has ended already: a row that sent nothing
  // ends by its time-out, so the scan always goes on.
  if (state != plc_Quit && request.Active)
    ArmTimeOut(interval);
}

// The timer is left running from one request of a scan to the next when it is due no later than
// the new request's time-out; it is set again only when it fires before that (TimerFired). A
// timer started at every request cost as much as the rest of the step to the next one.
void TPortForm::ArmTimeOut(int ms) {
  if (!portClock.isValid())
    portClock.start();
  requestTimeOutMs = ms;
  requestSentMs = portClock.elapsed();
  if (!Timer.isActive() || timerDueMs > requestSentMs + ms) {
    Timer.start(ms);
    timerDueMs = requestSentMs + ms;
  }
}

void TPortForm::TimerFired() {
  if (state != plc_Quit && request.Active && portClock.isValid()) {
    // A coarse timer may fire a little early; within that it counts as the time-out.
    const qint64 left = requestSentMs + requestTimeOutMs - portClock.elapsed();
    if (left > 0 && left * 20 > requestTimeOutMs) {
      Timer.start(int(left));
      timerDueMs = requestSentMs + requestTimeOutMs;
      return;
    }
  }
  TimerTimer();
}

bool TPortForm::ReadRegisters(int plcId, int fCode, int regNo, int blocks) {
  return SendRead(plcId, fCode, regNo, blocks, true);
}

bool TPortForm::SendRead(int plcId, int fCode, int regNo, int blocks, bool checkAddresses) {
  if (state == plc_Quit)
    return false;
  try {
    if (!(context.Host.OnLine() && CommTypeI() != 0))
      return SimulatorRead(plcId, fCode, regNo, blocks);
    if (!CanSend())
      return false;
    if (!LocatePlc(plcId))
      return false;
    TraPlcClient *client = ScanClient();
    if (!client)
      return false;
    SetClientAddress();
    const TAddressSpace *space = AddressSpaceOf(fCode);
    if (!space || space->ReadAs == 0)
      return false; // a space that is never read
    if (const QString why = checkAddresses ? AddressRefusal(fCode, regNo, blocks, true) : QString();
        !why.isEmpty()) {
      const QString text =
          QStringLiteral("Hiba PortForm ReadRegisters: ") + PlcName(plcId) + QStringLiteral(": ") + why;
      ReportOnce(text, text);
      return false;
    }
    // Within the space, so both fit 16 bits.
    const auto reg = quint16(regNo);
    const auto count = quint16(blocks);
    client->Read(space->ReadAs, reg, count);
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm ReadRegisters: ") + CurrentExceptionText());
  }
  return false;
}

void TPortForm::TimerTimer() {
  Timer.stop();
  if (state == plc_Quit)
    return;
  TRequest r;
  if (!TakeRequest(r))
    return; // a reply ended the request a moment before
  try {
    TPlcForm *plc = lists.GetPLCForm(r.PlcId);
    if (r.Operation != kWrite) {
      StoreResult(r, plc, QStringLiteral("Time out"), false);
      CountReply(plc, false);
    } else {
      // The row stays a "write" and goes again with the next scan, until it has timed out as
      // often as a serial line may refuse it: one the PLC never confirms would cost a time-out
      // every scan for ever.
      const QString name = plc && plc->DmPlcT.Active() && !plc->DmPlcT.IsEmpty()
                               ? plc->DmPlcT.FieldByName("Name").AsString()
                               : QString();
      context.Host.WErrorInfo(name + QStringLiteral(" timeout"));
      if (LocateRow(r.Row)) {
        const int replies = PlcT.FieldByName("Replies").AsInteger() + 1;
        PlcT.Edit();
        PlcT.FieldByName("Replies").SetAsInteger(replies);
        PlcT.Post();
        if (replies > MaxRefusedWrites)
          GiveUpWrite(r.Row, QStringLiteral("%1 küldésre sem jött válasz").arg(replies));
      }
    }
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm Timer: ") + CurrentExceptionText());
  }
  // On a line whose replies name no request the late reply would be taken for the next row's:
  // the next row waits until the line is quiet.
  quietPlcId = r.PlcId;
  if (TraPlcClient *client = ScanClient(); client && client->GiveUpRequest(LineQuietMs)) {
    connect(
        client, &TraPlcClient::LineQuiet, this, [this] { PostNextBlock(1); }, Qt::SingleShotConnection);
    return;
  }
  PostNextBlock(1);
}

void TPortForm::ReportLateReply() {
  if (state == plc_Quit)
    return;
  context.Host.WErrorInfo(
      QStringLiteral(
          "Hiba PortForm: %1: a time-out után jött válasz eldobva (a vonal %2 ms csendet vár utána)")
          .arg(PlcName(quietPlcId))
          .arg(ScanClient() ? ScanClient()->QuietMs() : LineQuietMs));
}

// --- Next row ----------------------------------------------------------------------------------

void TPortForm::wmNextBlock(qintptr, qintptr lParam) {
  if (lParam < 0 || lParam != HandleOf(this)) {
    AddMemoLine(QStringLiteral("Hibás handle"));
    return;
  }
  if (state == plc_Quit)
    return;
  NextBlock();
}

void TPortForm::NextBlock() {
  const TFlagGuard guard(stepping);
  try {
    const int plcId = request.PlcId;
    // From the row that was under way, wherever rows were queued meanwhile.
    if (LocateRow(request.Row)) {
      PlcT.Next();
    } else {
      PlcT.First();
      while (!PlcT.Eof() && fields.RowOrder.AsInteger() < request.Row)
        PlcT.Next();
    }
    const bool past = PlcT.Eof();
    const int nextPlcId = past ? -1 : fields.PlcId.AsInteger();
    if (past || nextPlcId != plcId) {
      try {
        FinishPlc(plcId);
      } catch (...) {
        // Only the status of one PLC is lost; the scan goes on.
        context.Host.WErrorInfo(QStringLiteral("Hiba PortForm wmNextBlock: ") + CurrentExceptionText());
      }
    }
    if (past) {
      request = TRequest();
      Timer.stop();
      SetState(plc_Done);
      DoneTime = Now();
      postMessage(context.Host.ScanDoneTarget(), WM_ScanDone, 0, 0);
      return;
    }
    // The PLC object is wanted where its rows begin: its scan time starts there.
    TPlcForm *plc = nextPlcId != plcId ? lists.GetPLCForm(nextPlcId) : nullptr;
    if (plc)
      plc->StartTime = Now();
    StartOperation(plc);
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm wmNextBlock: ") + CurrentExceptionText());
  }
  // Armed only while a request is under way.
  if (!request.Active)
    Timer.stop();
}

void TPortForm::FinishPlc(int plcId) {
  TPlcForm *plc = lists.GetPLCForm(plcId);
  if (!plc)
    return;
  plc->DoneTime = Now();
  plc->ScanEnded = true;
  // While nothing in the PLC's rows has changed since its last end, they fail as they did then.
  auto last =
      std::find_if(plcEnds.begin(), plcEnds.end(), [&](const TPlcEnd &e) { return e.Rows == &plc->PlcT; });
  if (last == plcEnds.end())
    last = plcEnds.insert(plcEnds.end(), TPlcEnd{&plc->PlcT, false, 0, QString()});
  QString failure;
  if (last->Seen && plc->PlcTChanges.Trusted() && last->Changes == plc->PlcTChanges.Count()) {
    failure = last->Failure;
  } else {
    TField &values =
        plc->PlcTFields.Values[0] ? *plc->PlcTFields.Values[0] : plc->PlcT.FieldByName("Values0_49");
    for (plc->PlcT.First(); !plc->PlcT.Eof(); plc->PlcT.Next()) {
      const QString text = values.AsString();
      if (IsFailureText(text)) {
        failure = text;
        break;
      }
    }
    *last = TPlcEnd{&plc->PlcT, true, plc->PlcTChanges.Count(), failure};
  }
  const QString name =
      plc->DmPlcT.Active() && !plc->DmPlcT.IsEmpty() ? plc->DmPlcT.FieldByName("Name").AsString() : QString();
  QString status = name + QStringLiteral("  ");
  if (failure.isEmpty()) {
    status += QString::number(plc->StartTime.msecsTo(plc->DoneTime)) + QStringLiteral(" ms");
    plc->SetTimeOuts(0);
  } else {
    status += failure;
  }
  const int index = lists.IndexOf(plc);
  if (index >= 0 && index < context.Host.StatusPanelCount()) {
    try {
      context.Host.SetStatusText(index, status);
    } catch (...) {
      // the status bar is only a view
    }
  }
}

// --- Common frame of the handlers --------------------------------------------------------------

bool TPortForm::TakeRequest(TRequest &r) {
  if (!request.Active)
    return false;
  request.Active = false;
  r = request;
  return true;
}

bool TPortForm::LocateRow(int rowOrder) {
  // Mostly still the current row: only a write queued meanwhile moves the list's position.
  if (IsCurrentRow(PlcT) && fields.RowOrder.AsInteger() == rowOrder)
    return true;
  return PlcT.Locate(QStringLiteral("RowOrder"), rowOrder);
}

bool TPortForm::IsCurrentRow(const TDataSet &rows) {
  return rows.State() == TDataSetState::Browse && rows.RecNo() >= 0 && !rows.Eof();
}

// The PLC object keeps its read rows in the order of the port's, so the row after the current one
// is mostly the one asked for.
bool TPortForm::LocatePlcRow(TDataSet &rows, const TPlcRowFields &fields, const TRequest &r) {
  const auto matches = [&] {
    return fields.BaseAddr->AsInteger() == r.BaseAddr && fields.FCode->AsInteger() == r.FCode &&
           fields.PlcId->AsInteger() == r.PlcId;
  };
  if (fields.PlcId && fields.FCode && fields.BaseAddr && rows.Active() && IsCurrentRow(rows)) {
    if (matches())
      return true;
    rows.Next();
    if (!rows.Eof() && matches())
      return true;
  }
  return rows.Locate(QStringLiteral("PLCID;FCode;BaseAddr"), {r.PlcId, r.FCode, r.BaseAddr});
}

void TPortForm::StoreResult(const TRequest &r, TPlcForm *plc, const QString &text, bool good) {
  // Only read rows are remembered: they stay for the port's life, and a write row's text is
  // written once or twice.
  TShownResult *shown = r.Operation == kRead ? ShownResultOf(r.Row) : nullptr;
  if (shown && !SameString(shown->Text, text)) {
    shown->Text = text;
    shown->PortColumns.reset();
    shown->PlcColumns.reset();
  }
  // A row seen showing the text, in a table where nothing has changed since, shows it still.
  const bool portShows =
      shown && shown->PortColumns && plcTChanges.Trusted() && shown->PortChanges == plcTChanges.Count();
  if (!portShows && LocateRow(r.Row)) {
    PutResultText(PlcT, fields.Values, text, shown ? &shown->PortColumns : nullptr);
    if (shown)
      shown->PortChanges = plcTChanges.Count();
  }
  if (plc) {
    const bool plcShows = shown && shown->PlcColumns && shown->PlcRows == &plc->PlcT &&
                          plc->PlcTChanges.Trusted() && shown->PlcChanges == plc->PlcTChanges.Count();
    if (!plcShows && LocatePlcRow(plc->PlcT, plc->PlcTFields, r)) {
      PutResultText(plc->PlcT, plc->PlcTFields.Values, text, shown ? &shown->PlcColumns : nullptr);
      if (shown) {
        shown->PlcRows = &plc->PlcT;
        shown->PlcChanges = plc->PlcTChanges.Count();
      }
    }
  }
  if (!shown)
    return;
  if (plc)
    plc->SetReadResult(r.FCode, r.BaseAddr, good);
  // Once the PLC answers the row again, a later refusal is news.
  if (good && !reported.isEmpty())
    ForgetReport(ReadKey(r.PlcId, r.FCode, r.BaseAddr));
}

// Writing a row costs far more than comparing it, and most rows show the same text scan after
// scan.
void TPortForm::PutResultText(TDataSet &rows, const std::array<TField *, 3> &columns, const QString &text,
                              std::optional<std::array<QString, 3>> *seen) {
  std::array<QString, 3> held = ResultColumns(columns);
  if (seen && *seen && SameStrings(held, **seen))
    return;
  if (!HasResultText(rows, text)) {
    rows.Edit();
    SetResultText(rows, text);
    rows.Post();
    if (seen)
      held = ResultColumns(columns);
  }
  if (seen)
    *seen = std::move(held);
}

TPortForm::TShownResult *TPortForm::ShownResultOf(int rowOrder) {
  const qint64 at = qint64(rowOrder) - ReadOrderBase;
  if (at < 0 || at >= qint64(nextReadOrder) - ReadOrderBase)
    return nullptr;
  if (std::size_t(at) >= shownResults.size())
    shownResults.resize(std::size_t(at) + 1);
  return &shownResults[std::size_t(at)];
}

template <class Make>
QString TPortForm::ReadResultText(int row, std::span<const quint16> words, int count, Make make) {
  TShownResult *const kept = ShownResultOf(row);
  if (!kept)
    return make();
  TShownResult &shown = *kept;
  if (shown.Count != count || shown.Words.size() != qsizetype(words.size()) ||
      std::memcmp(shown.Words.constData(), words.data(), words.size_bytes()) != 0) {
    shown.Words = QList<quint16>(words.begin(), words.end());
    shown.Count = count;
    shown.WordsText = make();
  }
  return shown.WordsText;
}

void TPortForm::CountReply(TPlcForm *plc, bool good) {
  if (!plc)
    return;
  // Failures before the first good reply since the start are not counted.
  if (good) {
    plc->Stat_Lekeres += 1;
    plc->Stat_Ok += 1;
  } else if (plc->Stat_Lekeres > 0) {
    plc->Stat_Lekeres += 1;
  }
}

void TPortForm::PostNextBlock(int failed) {
  if (state == plc_Scan)
    postMessage(this, WM_NextBlock, failed, HandleOf(this));
}

// The reply's event goes on with the next request: no round through the event loop between a
// reply and the next request. The loop still runs between any two requests, since each waits for
// its reply there. The step waits for the loop (WM_NextBlock) when the row ended while a row was
// starting, which would otherwise run through a list of refused rows without letting an event
// in, and when the client holds received bytes it has not judged yet, which a request sent now
// would find in its way.
void TPortForm::NextBlockAfterReply(int failed) {
  if (state != plc_Scan)
    return;
  const TraPlcClient *client = ScanClient();
  if (stepping || !client || client->HasUnjudgedBytes()) {
    PostNextBlock(failed);
    return;
  }
  NextBlock();
}

template <class Body> void TPortForm::HandleReply(const QString &prefix, Body body) {
  TRequest r;
  if (state == plc_Quit || !TakeRequest(r)) {
    Timer.stop();
    if (state != plc_Quit)
      ++droppedReplies;
    return;
  }
  bool good = false;
  try {
    TPlcForm *plc = PlcFormOf(r.PlcId);
    QString text;
    good = body(r, plc, text);
    StoreResult(r, plc, text, good);
    CountReply(plc, good);
  } catch (...) {
    // Reported, and the scan goes on with the next row: a port that stopped here would stay
    // busy for good.
    good = false;
    context.Host.WErrorInfo(prefix + CurrentExceptionText());
  }
  NextBlockAfterReply(good ? 0 : 1);
  if (!request.Active)
    Timer.stop();
}

void TPortForm::RegisterReply(const QList<quint16> &buffer, int count, bool input, const QString &prefix) {
  HandleReply(prefix, [&](const TRequest &r, TPlcForm *plc, QString &text) {
    if (!plc)
      return true;
    // A reply that carries fewer registers than the row reads would leave the rest of the block
    // without a value of this scan.
    const int words = r.WordCount;
    if (count < words || buffer.size() < words) {
      text = QStringLiteral("Hiányos válasz: %1 regiszter %2 helyett").arg(count).arg(words);
      return false;
    }
    auto &image = input ? plc->PlcInputRegisters : plc->PlcRegisters;
    const int stored = std::clamp(ImageSize - r.BaseAddr, 0, words);
    if (r.BaseAddr >= 0 && stored > 0)
      std::copy_n(buffer.constData(), stored, image.begin() + r.BaseAddr);
    const std::span<const quint16> replied(buffer.constData(), std::size_t(words));
    text = r.Operation == kRead
               ? ReadResultText(r.Row, replied, words, [&] { return RegisterResultText(replied); })
               : RegisterResultText(replied);
    return true;
  });
}

void TPortForm::BitReply(const QList<quint16> &buffer, int count, bool input, const QString &prefix) {
  HandleReply(prefix, [&](const TRequest &r, TPlcForm *plc, QString &text) {
    if (!plc)
      return true;
    auto &image = input ? plc->PlcInputs : plc->PlcBits;
    const int bits = std::min(count, int(buffer.size()) * 16);
    const qint64 first = qint64(r.BaseAddr) * 16;
    for (int i = 0; i < bits; ++i) {
      const qint64 at = first + i;
      if (at >= 0 && at < ImageSize)
        image[std::size_t(at)] = (buffer[i / 16] >> (i % 16)) & 1;
    }
    const std::span<const quint16> replied(buffer.constData(), std::size_t((bits + 15) / 16));
    text = r.Operation == kRead
               ? ReadResultText(r.Row, replied, bits, [&] { return BitResultText(buffer, bits); })
               : BitResultText(buffer, bits);
    return true;
  });
}

void TPortForm::TCP_PLCReadCoils(QObject *, const QList<quint16> &buffer, int count) {
  PeerAnswered();
  BitReply(buffer, count, false, QStringLiteral("Hiba PortForm TCP_PLC.ReadCoils: "));
}

void TPortForm::TCP_PLCReadInputBits(QObject *, const QList<quint16> &buffer, int count) {
  PeerAnswered();
  BitReply(buffer, count, true, QStringLiteral("Hiba PortForm TCP_PLC.ReadInputBits: "));
}

void TPortForm::TCP_PLCReadHoldingRegisters(QObject *, const QList<quint16> &buffer, int count) {
  PeerAnswered();
  RegisterReply(buffer, count, false, QStringLiteral("Hiba PortForm TCP_PLC.ReadHoldingRegs: "));
}

void TPortForm::TCP_PLCReadInputRegisters(QObject *, const QList<quint16> &buffer, int count) {
  PeerAnswered();
  RegisterReply(buffer, count, true, QStringLiteral("Hiba PortForm TCP_PLC.ReadInputRegs: "));
}

void TPortForm::TCP_PLCWriteResult(QObject *, const QList<quint16> &, int) {
  PeerAnswered();
  if (state == plc_Quit) {
    Timer.stop();
    return;
  }
  if (!request.Active) {
    ++droppedReplies;
    return;
  }
  const bool isWrite =
      request.Operation == kWrite || request.Operation == kWriteClock || request.Operation == kWriteBell;
  try {
    CountReply(lists.GetPLCForm(request.PlcId), true);
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm TCP_PLC.WriteResult: ") + CurrentExceptionText());
  }
  // Not the answer of this row: the row stays under way and its time-out, still running, ends it.
  if (!isWrite)
    return;
  TRequest r;
  TakeRequest(r);
  try {
    if (LocateRow(r.Row)) {
      PlcT.Edit();
      PlcT.FieldByName("Operation").SetAsString(kWriteOk);
      PlcT.Post();
    }
    // Only a confirmed alarm word counts as sent: one that failed goes again with the next scan.
    if (r.Operation == kWriteBell)
      if (TPlcForm *plc = lists.GetPLCForm(r.PlcId))
        plc->OldJelzoW = r.Word;
  } catch (...) {
    context.Host.WErrorInfo(QStringLiteral("Hiba PortForm TCP_PLC.WriteResult: ") + CurrentExceptionText());
  }
  NextBlockAfterReply(0);
  if (!request.Active)
    Timer.stop();
}

void TPortForm::FailRequest(const QString &prefix, const QString &text, bool countRefusals) {
  HandleReply(prefix, [&](const TRequest &r, TPlcForm *, QString &failure) {
    failure = text;
    if (countRefusals && r.Operation == kWrite && LocateRow(r.Row)) {
      const int replies = PlcT.FieldByName("Replies").AsInteger() + 1;
      PlcT.Edit();
      PlcT.FieldByName("Replies").SetAsInteger(replies);
      PlcT.Post();
      if (replies > MaxRefusedWrites)
        GiveUpWrite(r.Row, QStringLiteral("a PLC %1-szer elutasította").arg(replies));
    }
    return false;
  });
}

// --- Refusals ----------------------------------------------------------------------------------

QString TPortForm::AddressRefusal(int fCode, qint64 first, qint64 count, bool words) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  if (!space)
    space = AddressSpaceOf(3);
  const TraPlcClient *client = ScanClient();
  const qint64 base = client ? client->BaseRegister : 0;
  const qint64 at = first + base;
  const bool fits = words ? FitsAddressSpaceWords(*space, at, count) : FitsAddressSpace(*space, at, count);
  if (fits)
    return {};
  const qint64 unit = words && space->Bits ? 16 : 1;
  QString why = OutOfSpaceText(*space, at * unit, count * unit);
  if (base != 0)
    why += QStringLiteral(" (a bázis cím %1 hozzáadva)").arg(base);
  return why;
}

void TPortForm::EndRowWithoutConnection() {
  FailRequest(QStringLiteral("Hiba PortForm: "), QStringLiteral("nincs kapcsolat!"), false);
}

void TPortForm::RefuseRequest(const QString &why) {
  if (!request.Active)
    return;
  const TRequest r = request;
  const QString text = QStringLiteral("Hiba PortForm: ") + PlcName(r.PlcId) + QStringLiteral(": ") + why;
  ReportOnce(text, text);
  FailRequest(QStringLiteral("Hiba PortForm StartOperation: "), QStringLiteral("Hibás cím: ") + why, false);
  // A write, clock or alarm-word row would be refused the same way at every scan.
  if (r.Operation != kRead && LocateRow(r.Row)) {
    PlcT.Edit();
    PlcT.FieldByName("Operation").SetAsString(kWriteOk);
    PlcT.Post();
  }
}

void TPortForm::ReportRefusedRead(const QString &reason) {
  if (!request.Active || request.Operation != kRead)
    return;
  const TRequest &r = request;
  ReportOnce(ReadKey(r.PlcId, r.FCode, r.BaseAddr),
             QStringLiteral("Hiba PortForm: %1: a PLC elutasította a(z) %2 olvasását: %3")
                 .arg(PlcName(r.PlcId), ReadRangeText(r.FCode, r.BaseAddr, r.WordCount), reason.trimmed()));
}

void TPortForm::GiveUpWrite(int row, const QString &why) {
  if (!LocateRow(row))
    return;
  const int plcId = PlcT.FieldByName("PLCID").AsInteger();
  const int fCode = PlcT.FieldByName("FCode").AsInteger();
  const int baseAddr = PlcT.FieldByName("BaseAddr").AsInteger();
  PlcT.Edit();
  PlcT.FieldByName("Operation").SetAsString(kWriteOk);
  PlcT.Post();
  context.Host.WErrorInfo(QStringLiteral("Hiba PortForm: %1: a(z) %2 %3 írása elvetve: %4")
                              .arg(PlcName(plcId), SpaceName(fCode), QString::number(baseAddr), why));
}

void TPortForm::ReportOnce(const QString &key, const QString &text) {
  if (reported.contains(key))
    return;
  reported.insert(key);
  context.Host.WErrorInfo(text);
}

QString TPortForm::PlcName(int plcId) {
  return DmPlcT.Lookup(QStringLiteral("ID"), {plcId}, QStringLiteral("Name")).toString();
}

QString TPortForm::TcpErrorCodeText(int errorCode) {
  switch (errorCode) {
  case 1:
    return QStringLiteral("Illegal function. ");
  case 2:
    return QStringLiteral("Illegal register. ");
  case 3:
    return QStringLiteral("Illegal Data Value. ");
  case 4:
    return QStringLiteral("Server Failure. ");
  case 5:
    return QStringLiteral("Acknoledge. ");
  case 6:
    return QStringLiteral("Server busy. ");
  case 10:
    return QStringLiteral("Gateway path not available. ");
  case 11:
    return QStringLiteral("Gateway No Response From Target. ");
  default:
    return QStringLiteral("Error code not found. ");
  }
}

QString TPortForm::RtuErrorCodeText(int errorCode) {
  switch (errorCode) {
  case 1:
    return QStringLiteral("Illegal function");
  case 2:
    return QStringLiteral("Illegal register");
  case 3:
    return QStringLiteral("Illegal Data Value");
  case 4:
    return QStringLiteral("Server Failure");
  case 5:
    return QStringLiteral("Acknowledge");
  case 6:
    return QStringLiteral("Server busy");
  case 7:
    return QStringLiteral("Command message length is out of range");
  case 10:
    return QStringLiteral("Gateway path not available");
  case 11:
    return QStringLiteral("Gateway No Response From Target");
  case mbeBadChecksum:
    return QStringLiteral("CRC hiba");
  default:
    return QStringLiteral("Error code not found");
  }
}

// The received frame follows the code's text: the header fields as they travelled, the function
// code and every data byte of the record; the three columns keep its first 625 characters.
void TPortForm::TCP_PLCResponseError(quint8, quint8 errorCode, const QByteArray &responseBuffer) {
  PeerAnswered();
  const TModBusTCPResponseBuffer frame = ToTCPResponseBuffer(responseBuffer);
  QString text = QStringLiteral("Válasz hiba: ") % TcpErrorCodeText(errorCode) %
                 HexItem(frame.Header.TransactionID) % HexItem(frame.Header.ProtocolID) %
                 HexItem(frame.Header.RecLength) % HexItem(frame.Header.UnitID) % HexItem(frame.FunctionCode);
  for (quint8 b : frame.MBPData) {
    if (text.size() >= ResultTextSize)
      break;
    text += HexItem(b);
  }
  if (IsRefusalCode(errorCode))
    ReportRefusedRead(TcpErrorCodeText(errorCode));
  FailRequest(QStringLiteral("Hiba PortForm TCP_PLCResponseError: "), text, false);
}

void TPortForm::RTU_PLCResponseError(quint8, quint8 errorCode, const QByteArray &) {
  PeerAnswered();
  if (IsRefusalCode(errorCode))
    ReportRefusedRead(RtuErrorCodeText(errorCode));
  FailRequest(QStringLiteral("Hiba PortForm RTU_PLCResponseError: "),
              QStringLiteral("Válasz hiba: ") + RtuErrorCodeText(errorCode), true);
}

// The Modbus TCP client reports a reply to a transaction it did not send with the low bytes of
// the two transaction numbers in place of the function codes.
void TPortForm::TCP_PLCResponseMismatch(quint8, quint8 responseFunctionCode,
                                        const QByteArray &responseBuffer) {
  PeerAnswered();
  const TModBusTCPResponseBuffer frame = ToTCPResponseBuffer(responseBuffer);
  const QString text = responseFunctionCode == frame.FunctionCode ? QStringLiteral("Hibás funkció kód!")
                                                                  : QStringLiteral("Hibás tranzakció kód!");
  if (request.Active)
    if (TPlcForm *plc = lists.GetPLCForm(request.PlcId))
      plc->AddMemoLine(text);
  FailRequest(QStringLiteral("Hiba PortForm TCP_PLCResponseMismatch: "), text, false);
}

void TPortForm::RTU_PLCResponseMismatch(quint8, quint8, const QByteArray &) {
  PeerAnswered();
  FailRequest(QStringLiteral("Hiba PortForm RTU_PLCResponseMismatch: "), QStringLiteral("Hibás funkció kód!"),
              false);
}

void TPortForm::Fins_TCPResponseError(quint16, quint16 responseCode, const QByteArray &) {
  // A reply the client could not take proves nothing of the connection.
  if (responseCode != fnsMalformedReply)
    PeerAnswered();
  // Not an end code of the table: the client could not take the reply at all.
  const QString text = QStringLiteral("Válasz hiba: ") + (responseCode == fnsMalformedReply
                                                              ? QStringLiteral("hibás vagy hiányos válasz")
                                                              : FinsResponseText(responseCode));
  // Command format and parameter errors: the PLC refuses the request as it was made.
  const int mainCode = responseCode >> 8;
  if (responseCode != fnsMalformedReply && (mainCode == 0x10 || mainCode == 0x11))
    ReportRefusedRead(FinsResponseText(responseCode));
  FailRequest(QStringLiteral("Hiba PortForm Fins_TCPResponseError: "), text, false);
}

// A command code looked up among the end codes would name a fault the PLC never reported
// (0x0102, the write command, is also an end code), so a mismatch says what it is.
void TPortForm::Fins_TCPResponseMismatch(quint16, quint16, const QByteArray &) {
  PeerAnswered();
  FailRequest(QStringLiteral("Hiba PortForm Fins_TCPResponseError: "), QStringLiteral("Hibás funkció kód!"),
              false);
}

// --- Clients and settings rows -----------------------------------------------------------------

// The client keeps the address and port of the port's own connect; the connection stays as that
// one did, and the request waits in the client until it is made (or its time-out ends the row).
// A serial line is opened by the scan's start: it waits for the next scan.
bool TPortForm::CanSend() {
  if (Connected())
    return true;
  if (state != plc_Scan || !client || !client->TcpSocket())
    return false;
  const auto socketState = client->TcpSocket()->state();
  if (socketState == QAbstractSocket::HostLookupState || socketState == QAbstractSocket::ConnectingState)
    return true;
  if (scanReconnectFailed)
    return false;
  scanReconnect = true;
  scanReconnected = true;
  if (client->ReopenConnection())
    return true;
  scanReconnect = false;
  scanReconnectFailed = true;
  return false;
}

TraPlcClient *TPortForm::ScanClient() {
  return CommTypeI() == 0 ? nullptr : client.get();
}

bool TPortForm::LocatePlc(int plcId) {
  // A current row is the one asked for mostly: every request of a PLC locates it.
  if (DmPlcT.RecNo() >= 0 && fields.Id.AsInteger() == plcId)
    return true;
  return DmPlcT.Locate(QStringLiteral("ID"), plcId);
}

// FINS carries its routing bytes instead, taken at the connect.
void TPortForm::SetClientAddress() {
  if (client)
    client->SetUnitAddress(fields.Address.AsInteger());
}

// The rows of one PLC follow each other, and the lists make the PLC objects before the ports and
// free them after: the object found last is the one asked for again and again.
TPlcForm *TPortForm::PlcFormOf(int plcId) {
  if (plcId != lastPlcId || !lastPlc) {
    lastPlc = lists.GetPLCForm(plcId);
    lastPlcId = plcId;
  }
  return lastPlc;
}

// The PLC's row is made current, as for its request.
int TPortForm::TimeOutOf(int plcId) {
  if (!LocatePlc(plcId))
    return DefaultTimeOutMs;
  return fields.TimeOut.IsNull() ? DefaultTimeOutMs : std::max(fields.TimeOut.AsInteger(), 0);
}

} // namespace tarvindo
