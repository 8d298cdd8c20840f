#include "PlcFrm.h"

#include "AddressSpace.h"
#include "Dm.h"
#include "MemoLines.h"
#include "PlcDecode.h"
#include "PortFrm.h"
#include "PortTables.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "raPcomConsts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <tuple>

namespace tarvindo {

namespace {

constexpr int MaxBlockWords = 125;
constexpr int MinBlockWords = 10;
constexpr qint64 RegistersFileSize = 2 * qint64(ImageSize);
constexpr qint64 BitsFileSize = ImageSize;

int IntOf(TDataSet &row, const char *field, int fallback = 0) {
  TField *f = row.FindField(field);
  return f && !f->IsNull() ? f->AsInteger() : fallback;
}

// Reads 'bytes' from 'fileName' into 'target'; creates the file zero-filled when it is missing.
// Errors leave 'target' as far as it got.
void LoadImageFile(const QString &fileName, char *target, qint64 bytes) {
  QFile file(fileName);
  if (file.exists()) {
    if (file.open(QIODevice::ReadOnly))
      file.read(target, bytes);
    return;
  }
  std::fill(target, target + bytes, 0);
  if (file.open(QIODevice::WriteOnly))
    file.write(QByteArray(bytes, '\0'));
}

// The whole file is replaced at once, so a crash while saving keeps the last complete image.
void SaveImageFile(const QString &fileName, const char *source, qint64 bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return;
  file.write(source, bytes);
  file.commit();
}

} // namespace

bool IsTcpType(int commType) {
  return commType == 2 || commType == 3 || commType == 4 || commType == 6;
}

bool IsRtuType(int commType) {
  return commType == 1 || commType == 2;
}

bool IsSerialType(int commType) {
  return commType == 1 || commType == 5;
}

bool IsPcomType(int commType) {
  return commType == 5 || commType == 6;
}

bool PlcColumnApplies(const QString &fieldName, int commType) {
  static const QStringList fins{QStringLiteral("GCT"), QStringLiteral("DNA"), QStringLiteral("DA1"),
                                QStringLiteral("DA2"), QStringLiteral("SNA"), QStringLiteral("SA1"),
                                QStringLiteral("SA2")};
  static const QStringList tcp{QStringLiteral("IP"), QStringLiteral("Port")};
  static const QStringList serial{QStringLiteral("Serial"), QStringLiteral("Baudrate"),
                                  QStringLiteral("Stopbits"), QStringLiteral("DataBits"),
                                  QStringLiteral("Parity")};
  if (fins.contains(fieldName, Qt::CaseInsensitive))
    return commType == 4;
  if (tcp.contains(fieldName, Qt::CaseInsensitive))
    return IsTcpType(commType);
  if (serial.contains(fieldName, Qt::CaseInsensitive))
    return IsSerialType(commType);
  return true;
}

QString CommStringOf(TDataSet &row, bool displayText) {
  const auto text = [&row](const char *field) {
    TField *f = row.FindField(field);
    return f ? f->AsString() : QString();
  };
  const bool master = [&row] {
    TField *f = row.FindField("Master");
    return f && !f->IsNull() && f->AsBoolean();
  }();
  switch (IntOf(row, "CommTypeI")) {
  case 0:
    return QStringLiteral("Simulator");
  case 1:
  case 5:
    if (!displayText)
      return text("Serial");
    return text("Serial") + QLatin1Char(' ') + text("Baudrate") + QLatin1Char(',') + text("Parity") +
           QLatin1Char(',') + text("DataBits") + QLatin1Char(',') + text("Stopbits") + QLatin1Char(';');
  case 2:
    if (!displayText)
      return text("IP");
    return text("IP") + QLatin1Char(':') + text("Port") +
           (master ? QStringLiteral("; master plc, pc slaveaddress: ")
                   : QStringLiteral("; slave plc, plc slaveaddress: ")) +
           text("Address");
  case 3:
  case 4:
  case 6:
    if (!displayText)
      return text("IP");
    return text("IP") + QLatin1Char(':') + text("Port") +
           (master ? QStringLiteral("; master plc") : QStringLiteral("; slave plc"));
  default:
    return QStringLiteral("Unknown PLC type");
  }
}

TPlcForm::TPlcForm(TCommContext &context, QObject *parent)
    : QObject(parent), PlcT(PlcPlcTDef()), DmPlcT(DmPlcTDef()), PlcTFields(PlcRowFields(PlcT)),
      context(context) {
  PlcT.SetName(QStringLiteral("PlcT"));
  DmPlcT.SetName(QStringLiteral("DmPlcT"));
  if (context.Dm.HasDataSet(QStringLiteral("CommTypeT")))
    DmPlcT.SetLookupDataSet(QStringLiteral("CommTypeStr"), &context.Dm.DataSet(QStringLiteral("CommTypeT")));
  AlarmTimer.setInterval(100);
  connect(&AlarmTimer, &QTimer::timeout, this, &TPlcForm::AlarmTimerTimer);
}

TPlcForm::~TPlcForm() {
  AlarmTimer.stop();
  if (pingProcess && pingProcess->state() != QProcess::NotRunning) {
    // Not waited for: a list rebuild must not stall on a ping. The process object goes once
    // the killed ping has ended, and at the latest with the application.
    QProcess *ping = pingProcess.release();
    ping->disconnect(this);
    ping->setParent(QCoreApplication::instance());
    connect(ping, &QProcess::finished, ping, &QObject::deleteLater);
    ping->kill();
  }
  if (PLCID() >= 0)
    SaveRegisters();
}

void TPlcForm::ReportError(const QString &text) {
  context.Host.WErrorInfo(text);
}

int TPlcForm::PLCID() {
  if (!DmPlcT.Active() || DmPlcT.IsEmpty())
    return -1;
  return IntOf(DmPlcT, "ID", -1);
}

void TPlcForm::SetPLCID(int plcId) {
  try {
    TSqlQuery row(&context.Dm.Connection);
    row.SetSql(QStringLiteral("SELECT * FROM Plc WHERE ID = :id"));
    row.SetParam(QStringLiteral("id"), plcId);
    row.Open();
    if (row.IsEmpty())
      return;
    DmPlcT.Open();
    DmPlcT.EmptyTable();
    DmPlcT.Append();
    CopyRecordFields(DmPlcT, row);
    if (DmPlcT.FieldByName("ALarmOut").IsNull())
      DmPlcT.FieldByName("ALarmOut").SetAsInteger(10);
    DmPlcT.Post();
    NeedClockUploadVisible = !DmPlcT.FieldByName("ClockRegister").IsNull();
    HibaJelzoLabelVisible = !DmPlcT.FieldByName("BellRegister").IsNull();
    PlcT.Open();
    PlcT.EmptyTable();
    BuildReadBlocks(plcId);
    LoadRegisters();
    AlarmTimer.start();
    PingBtnVisible = TCP();
    emit Changed();
  } catch (const std::exception &e) {
    ReportError(QStringLiteral("Hiba PlcForm.SetPlcID : ") + QString::fromUtf8(e.what()));
  }
}

// Each variable's read comes from the address-space table: %MD and %MF are read from the
// holding registers, at twice their address under MDHalf, and a variable of a bit space reads
// the word that holds its coil. A variable that cannot be read is left out and reported by name,
// so that it takes no block of readable variables down with it. In address-space and address
// order, a block grows while its end stays within the limit from its start and the address
// space stays the same.
void TPlcForm::BuildReadBlocks(int plcId) {
  const bool mdHalf = DmPlcT.FieldByName("MDHalf").AsBoolean();
  int limit = IntOf(DmPlcT, "MaxRegNo", MaxBlockWords);
  limit = std::clamp(limit, MinBlockWords, MaxBlockWords);
  const int commType = IntOf(DmPlcT, "CommTypeI");
  const QString plcName = DmPlcT.FieldByName("Name").AsString();

  QSqlQuery q = context.Dm.Connection.Exec(
      QStringLiteral("SELECT Block, ValueName, FCode, WordNo, BitNo, TypeI, VSize, Expression "
                     "FROM ValuesSets WHERE PlcID = ? ORDER BY ID"),
      {plcId});
  struct TVarRead {
    TReadExtent extent;
    qint64 bitNo = 0;
  };
  std::vector<TVarRead> reads;
  while (q.next()) {
    const int fCode = q.value(2).toInt();
    const TAddressSpace *space = AddressSpaceOf(fCode);
    qint64 wordNo = q.value(3).toLongLong();
    if (mdHalf && space && space->DoubledUnderMDHalf)
      wordNo *= 2;
    // Far beyond every space either way; kept so in the narrower layout.
    wordNo = std::clamp<qint64>(wordNo, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const TRawLayout layout{q.value(5).toInt(), fCode, int(wordNo), q.value(4).toInt(), q.value(6).toInt()};
    TVarRead read;
    const QString refusal = ReadExtentOf(layout, MaxBlockWords, read.extent);
    if (!refusal.isEmpty()) {
      // A calculated variable takes nothing from the PLC: leaving it out needs no word.
      if (q.value(7).toString().trimmed().isEmpty()) {
        const QString block = q.value(0).toString();
        const QString name =
            block.isEmpty() ? q.value(1).toString() : block + QLatin1Char('.') + q.value(1).toString();
        ReportOnce(QStringLiteral("Hiba PlcForm.BuildReadBlocks: ") + plcName + QStringLiteral(": ") + name +
                   QStringLiteral(" nem olvasható, kimarad az olvasásból: ") + refusal);
      }
      continue;
    }
    read.bitNo = layout.BitNo;
    reads.push_back(read);
  }
  std::stable_sort(reads.begin(), reads.end(), [](const TVarRead &a, const TVarRead &b) {
    return std::tie(a.extent.ReadAs, a.extent.First, a.bitNo) <
           std::tie(b.extent.ReadAs, b.extent.First, b.bitNo);
  });

  readBlocks.clear();
  const auto store = [this, plcId](const TReadBlock &b) {
    PlcT.Append();
    PlcT.FieldByName("PLCID").SetAsInteger(plcId);
    PlcT.FieldByName("Operation").SetAsString(QStringLiteral("read"));
    PlcT.FieldByName("FCode").SetAsInteger(b.FCode);
    PlcT.FieldByName("BaseAddr").SetAsInteger(b.BaseAddr);
    PlcT.FieldByName("WordCount").SetAsInteger(b.WordCount);
    PlcT.Post();
    readBlocks.push_back(b);
  };
  bool open = false;
  TReadBlock block;
  for (const TVarRead &read : reads) {
    const TReadExtent &e = read.extent;
    // A PCOM bit read carries its number of bits in two hexadecimal digits.
    const int spaceLimit =
        AddressSpaceOf(e.ReadAs)->Bits && IsPcomType(commType) ? std::min(limit, pcmMaxBitReadWords) : limit;
    const qint64 end = e.First + e.Words;
    if (open && e.ReadAs == block.FCode && end - block.BaseAddr <= spaceLimit) {
      block.WordCount = int(std::max<qint64>(block.WordCount, end - block.BaseAddr));
      continue;
    }
    if (open)
      store(block);
    block = {e.ReadAs, int(e.First), int(e.Words)};
    open = true;
  }
  if (open)
    store(block);
  else
    store({0, 0, 1});
}

int TPlcForm::AlarmOut() {
  if (!DmPlcT.Active() || DmPlcT.IsEmpty())
    return 10;
  return IntOf(DmPlcT, "ALarmOut", 10);
}

void TPlcForm::SetTimeOuts(int value) {
  if (value == FTimeOuts)
    return;
  FTimeOuts = value;
  TimeOutText = QStringLiteral(" Eltelt idő (mp.): ") + QString::number(value / 10.0, 'f', 1);
  const int alarmOut = AlarmOut();
  if (value < alarmOut * 10 && PlcError) {
    TimeOutTextRed = false;
    PlcError = false;
    if (alarmOut > 0)
      RiasztasTorles = true;
    context.Host.RepaintStatusBar();
  } else if (value >= alarmOut * 10 && !PlcError) {
    if (alarmOut > 0)
      UjRiasztas = true;
    PlcError = true;
    ScanEnded = true;
    TimeOutTextRed = true;
    context.Host.RepaintStatusBar();
  }
  if (Stat_Lekeres > 0) {
    Stat_Percent = Stat_Ok * 100 / Stat_Lekeres;
    Stat_Label = QStringLiteral(" Statisztika: ") + QString::number(Stat_Percent, 'f', 2) +
                 QStringLiteral("% - ") + QString::number(Stat_Ok, 'g', 15) + QLatin1Char('/') +
                 QString::number(Stat_Lekeres, 'g', 15);
  } else {
    Stat_Percent = 100;
    Stat_Label = QStringLiteral(" Statisztika: -");
  }
  emit Changed();
}

void TPlcForm::AlarmTimerTimer() {
  try {
    if (context.Host.DesignerMode())
      return;
    SetTimeOuts(FTimeOuts + 1);
  } catch (const std::exception &e) {
    ReportError(QStringLiteral("Hiba PortForm PlcForm.TimerTimer: ") + QString::fromUtf8(e.what()));
  }
}

bool TPlcForm::NeedClockUploadPerMinutes() {
  return DmPlcT.Active() && !DmPlcT.IsEmpty() && DmPlcT.FieldByName("ClockAllMinutes").AsBoolean();
}

void TPlcForm::RequestClockUpload() {
  if (!NeedClockUploadVisible || NeedClockUpload)
    return;
  NeedClockUpload = true;
  emit Changed();
}

bool TPlcForm::TCP() {
  return DmPlcT.Active() && !DmPlcT.IsEmpty() && IsTcpType(IntOf(DmPlcT, "CommTypeI"));
}

bool TPlcForm::RTU() {
  return DmPlcT.Active() && !DmPlcT.IsEmpty() && IsRtuType(IntOf(DmPlcT, "CommTypeI"));
}

QString TPlcForm::CommString(bool displayText) {
  if (!DmPlcT.Active() || DmPlcT.IsEmpty())
    return QStringLiteral("Unknown PLC type");
  return CommStringOf(DmPlcT, displayText);
}

QString TPlcForm::PlcString() {
  const QString name =
      DmPlcT.Active() && !DmPlcT.IsEmpty() ? DmPlcT.FieldByName("Name").AsString() : QString();
  return name + QLatin1Char(' ') + CommString(true);
}

bool TPlcForm::Connected() {
  return PortForm && PortForm->Connected();
}

bool TPlcForm::WriteRegister(int fCode, int regNo, quint16 value) {
  if (!heldBits.empty())
    DropHeldBits(fCode, regNo, 1);
  return PortForm && PortForm->WriteRegister(PLCID(), fCode, regNo, value);
}

bool TPlcForm::WriteCoil(int fCode, int regNo, quint16 value) {
  return PortForm && PortForm->WriteCoil(PLCID(), fCode, regNo, value);
}

bool TPlcForm::WriteRegisters(int fCode, int regNo, const QList<quint16> &value) {
  if (!heldBits.empty())
    DropHeldBits(fCode, regNo, value.size());
  return PortForm && PortForm->WriteRegisters(PLCID(), fCode, regNo, value);
}

bool TPlcForm::ReadRegisters(int fCode, int regNo, int blocks) {
  return PortForm && PortForm->ReadRegisters(PLCID(), fCode, regNo, blocks);
}

bool TPlcForm::WritePlc(int fCode, int wordNo, int bitNo, int value) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  if (space && space->Bits) {
    // Bit 'bitNo' of word 'wordNo'; a bit below 0 would name the last coil of the word before.
    if (bitNo < 0) {
      ReportOnce(QStringLiteral("Hiba PlcForm.WritePlc: ") + DmPlcT.FieldByName("Name").AsString() +
                 QStringLiteral(": %1 %2.%3: nincs ilyen bit, nem írható")
                     .arg(SpaceName(fCode))
                     .arg(wordNo)
                     .arg(bitNo));
      return false;
    }
    const qint64 coil = qint64(wordNo) * 16 + bitNo;
    // The port refuses a coil past its space; one past the int range is past it too.
    return WriteCoil(fCode, int(std::min<qint64>(coil, std::numeric_limits<int>::max())), quint16(value));
  }
  // An image word only for a register the space has; the port refuses the others.
  auto *image = space && FitsAddressSpace(*space, wordNo, 1) ? RegisterImageOf(*this, *space) : nullptr;
  quint16 word = quint16(value);
  if (bitNo >= 0 && image && WritesFromReads(*space))
    return PortForm && HoldBit(*space, fCode, wordNo, bitNo, value);
  if (bitNo >= 0 && image) {
    word = (*image)[std::size_t(wordNo)];
    if (bitNo < 16) {
      const auto mask = quint16(1u << bitNo);
      word = value != 0 ? quint16(word | mask) : quint16(word & ~mask);
    }
  }
  const bool queued = WriteRegister(fCode, wordNo, word);
  if (image && queued)
    (*image)[std::size_t(wordNo)] = word;
  return queued;
}

bool TPlcForm::WritePlcMore(int fCode, int wordNo, const QList<quint16> &values) {
  return WriteRegisters(fCode, wordNo, QList<quint16>(values));
}

TWordOrder TPlcForm::WordOrder() {
  TWordOrder order;
  if (!DmPlcT.Active() || DmPlcT.IsEmpty())
    return order;
  order.DWordOrderLH = DmPlcT.FieldByName("DWordOrderLH").AsBoolean();
  order.SingleOrderLH = IntOf(DmPlcT, "SingleOrderLH", 0);
  return order;
}

QString TPlcForm::RegistersFileName(int plcId) {
  return ProgramPath(QStringLiteral("Simulator/PlcSimRegs%1.bin").arg(plcId));
}

QString TPlcForm::BitsFileName(int plcId) {
  return ProgramPath(QStringLiteral("Simulator/PlcSimBits%1.bin").arg(plcId));
}

void TPlcForm::LoadRegisters() {
  const int id = PLCID();
  QDir().mkpath(ProgramPath(QStringLiteral("Simulator")));
  // The files hold the words least significant byte first on every machine.
  QByteArray bytes(RegistersFileSize, '\0');
  LoadImageFile(RegistersFileName(id), bytes.data(), RegistersFileSize);
  for (int i = 0; i < ImageSize; ++i)
    PlcRegisters[std::size_t(i)] = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
  LoadImageFile(BitsFileName(id), reinterpret_cast<char *>(PlcBits.data()), BitsFileSize);

  if (!context.Dm.HasDataSet(QStringLiteral("SimulatorT")))
    return;
  TDataSet &sim = context.Dm.DataSet(QStringLiteral("SimulatorT"));
  if (!sim.Active())
    return;
  const TWordOrder order = WordOrder();
  const QVariant current = sim.IsEmpty() ? QVariant() : sim.FieldByName("ID").AsVariant();
  sim.DisableControls();
  try {
    for (sim.First(); !sim.Eof(); sim.Next()) {
      if (IntOf(sim, "PlcID", -1) != id)
        continue;
      TRawLayout layout;
      double value = 0;
      QString text;
      const bool known = context.VarLayout && context.VarLayout(IntOf(sim, "ID"), layout);
      if (known)
        value = DecodeRawValue(*this, layout, order, &text);
      sim.Edit();
      sim.FieldByName("AValue").SetAsFloat(value);
      // A String's number is 0; the simulator page shows its text.
      if (TField *textField = sim.FindField("ValueText"); textField && known && layout.VType == 10)
        textField->SetAsString(text);
      sim.Post();
    }
  } catch (...) {
    sim.EnableControls();
    throw;
  }
  if (!current.isNull())
    sim.Locate(QStringLiteral("ID"), current);
  sim.EnableControls();
}

void TPlcForm::SaveRegisters() {
  const int id = PLCID();
  QDir().mkpath(ProgramPath(QStringLiteral("Simulator")));
  QByteArray bytes(RegistersFileSize, '\0');
  for (int i = 0; i < ImageSize; ++i)
    qToLittleEndian<quint16>(PlcRegisters[std::size_t(i)], bytes.data() + 2 * i);
  SaveImageFile(RegistersFileName(id), bytes.constData(), RegistersFileSize);
  SaveImageFile(BitsFileName(id), reinterpret_cast<const char *>(PlcBits.data()), BitsFileSize);
}

QStringList TPlcForm::PingArguments(const QString &ip) {
  return {QStringLiteral("-c"), QStringLiteral("8"), QStringLiteral("--"), ip};
}

void TPlcForm::PingBtnClick() {
  if (pingProcess && pingProcess->state() != QProcess::NotRunning)
    return;
  const QString ip =
      DmPlcT.Active() && !DmPlcT.IsEmpty() ? DmPlcT.FieldByName("IP").AsString().trimmed() : QString();
  // Only an address goes to ping: a text such as "-f" would be taken for an option.
  if (TPortForm::IsWrongIP(ip)) {
    AddMemoLine(QStringLiteral("ping: hibás IP cím: \"%1\"").arg(ip));
    return;
  }
  pingProcess = std::make_unique<QProcess>();
  pingProcess->setProcessChannelMode(QProcess::MergedChannels);
  connect(pingProcess.get(), &QProcess::readyRead, this, [this] {
    const QString out = QString::fromLocal8Bit(pingProcess->readAll());
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      AddMemoLine(line);
  });
  connect(pingProcess.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart)
      AddMemoLine(QStringLiteral("ping: ") + pingProcess->errorString());
  });
  AddMemoLine(QStringLiteral("ping ") + PingArguments(ip).join(QLatin1Char(' ')));
  pingProcess->start(QStringLiteral("ping"), PingArguments(ip));
}

void TPlcForm::AddMemoLine(const QString &line) {
  AppendMemoLine(Memo1, line);
  emit MemoLineAdded(line);
}

void TPlcForm::ReportOnce(const QString &text) {
  if (reported.contains(text))
    return;
  reported.insert(text);
  ReportError(text);
}

// --- Bits of registers not read yet ------------------------------------------------------------

const TPlcForm::TReadBlock *TPlcForm::ReadBlockOf(int readAs, qint64 wordNo) const {
  for (const TReadBlock &b : readBlocks)
    if (b.FCode == readAs && b.BaseAddr <= wordNo && wordNo < qint64(b.BaseAddr) + b.WordCount)
      return &b;
  return nullptr;
}

bool TPlcForm::WritesFromReads(const TAddressSpace &space) {
  return space.ReadAs != 0 && context.Host.OnLine() && IntOf(DmPlcT, "CommTypeI") != 0;
}

bool TPlcForm::HoldBit(const TAddressSpace &space, int fCode, int wordNo, int bitNo, int value) {
  const TReadBlock *block = ReadBlockOf(space.ReadAs, wordNo);
  if (!block) {
    // One report per register, whichever of its bits is written.
    ReportOnce(QStringLiteral("Hiba PlcForm.WritePlc: ") + DmPlcT.FieldByName("Name").AsString() +
               QStringLiteral(": %1 %2: a regiszter értékét egy olvasás sem hozza, ezért a bitje nem írható")
                   .arg(SpaceName(fCode))
                   .arg(wordNo));
    return false;
  }
  auto *image = RegisterImageOf(*this, space);
  if (block->HasData) {
    auto &slot = (*image)[std::size_t(wordNo)];
    quint16 word = slot;
    if (bitNo < 16) {
      const auto mask = quint16(1u << bitNo);
      word = value != 0 ? quint16(word | mask) : quint16(word & ~mask);
    }
    const bool queued = WriteRegister(fCode, wordNo, word);
    if (queued)
      slot = word;
    return queued;
  }
  auto held = std::find_if(heldBits.begin(), heldBits.end(), [&](const THeldBits &h) {
    return h.WordNo == wordNo && RegisterImageOf(*this, *AddressSpaceOf(h.FCode)) == image;
  });
  if (held == heldBits.end())
    held = heldBits.insert(heldBits.end(), THeldBits{fCode, wordNo, 0, 0});
  // A bit number of 16 or more changes no bit; the word read goes back as it is.
  if (bitNo < 16) {
    const auto mask = quint16(1u << bitNo);
    held->Set = value != 0 ? quint16(held->Set | mask) : quint16(held->Set & ~mask);
    held->Clear = value != 0 ? quint16(held->Clear & ~mask) : quint16(held->Clear | mask);
  }
  return true;
}

void TPlcForm::SendHeldBits(const TReadBlock &block) {
  std::vector<THeldBits> due;
  for (auto it = heldBits.begin(); it != heldBits.end();) {
    if (AddressSpaceOf(it->FCode)->ReadAs == block.FCode && block.BaseAddr <= it->WordNo &&
        it->WordNo < block.BaseAddr + block.WordCount) {
      due.push_back(*it);
      it = heldBits.erase(it);
    } else {
      ++it;
    }
  }
  for (const THeldBits &h : due) {
    auto &slot = (*RegisterImageOf(*this, *AddressSpaceOf(h.FCode)))[std::size_t(h.WordNo)];
    const auto word = quint16((slot | h.Set) & ~h.Clear);
    if (WriteRegister(h.FCode, h.WordNo, word))
      slot = word;
  }
}

void TPlcForm::DropHeldBits(int fCode, qint64 wordNo, qint64 count) {
  const TAddressSpace *space = AddressSpaceOf(fCode);
  if (!space)
    return;
  const auto *image = RegisterImageOf(*this, *space);
  std::erase_if(heldBits, [&](const THeldBits &h) {
    return h.WordNo >= wordNo && h.WordNo < wordNo + count &&
           RegisterImageOf(*this, *AddressSpaceOf(h.FCode)) == image;
  });
}

// --- Read results ------------------------------------------------------------------------------

// Each block has its own space and start, and a scan reads them in their order: the search starts
// after the block set last, so that a scan costs one step per reply, not one per block.
void TPlcForm::SetReadResult(int fCode, int baseAddr, bool good) {
  const std::size_t count = readBlocks.size();
  for (std::size_t k = 1; k <= count; ++k) {
    const std::size_t i = (lastResultBlock + k) % count;
    TReadBlock &b = readBlocks[i];
    if (b.FCode == fCode && b.BaseAddr == baseAddr) {
      b.HasData = good;
      lastResultBlock = i;
      if (good && !heldBits.empty())
        SendHeldBits(b);
      return;
    }
  }
}

void TPlcForm::SetReadsFailed() {
  for (TReadBlock &b : readBlocks)
    b.HasData = false;
}

bool TPlcForm::HasValue(const TRawLayout &layout) const {
  TReadExtent e;
  if (!ReadExtentOf(layout, MaxBlockWords, e).isEmpty())
    return false;
  for (const TReadBlock &b : readBlocks)
    if (b.FCode == e.ReadAs && b.BaseAddr <= e.First && e.First + e.Words <= qint64(b.BaseAddr) + b.WordCount)
      return b.HasData;
  // Not read by any block yet (the lists wait for their rebuild): the image there was never read.
  return false;
}

} // namespace tarvindo
