#include "PlcFrm.h"

#include "Dm.h"
#include "PlcDecode.h"
#include "PortFrm.h"
#include "PortTables.h"
#include "ProgramDir.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>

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
    : QObject(parent), PlcT(PlcPlcTDef()), DmPlcT(DmPlcTDef()), context(context) {
  PlcT.SetName(QStringLiteral("PlcT"));
  DmPlcT.SetName(QStringLiteral("DmPlcT"));
  if (context.Dm.HasDataSet(QStringLiteral("CommTypeT")))
    DmPlcT.SetLookupDataSet(QStringLiteral("CommTypeStr"), &context.Dm.DataSet(QStringLiteral("CommTypeT")));
  AlarmTimer.setInterval(100);
  connect(&AlarmTimer, &QTimer::timeout, this, &TPlcForm::AlarmTimerTimer);
}

TPlcForm::~TPlcForm() {
  AlarmTimer.stop();
  if (pingProcess) {
    pingProcess->disconnect(this);
    pingProcess->kill();
    pingProcess->waitForFinished(1000);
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

// The rows come in address-space, address and bit order; %MD and %MF are read from the holding
// registers, at twice their address under MDHalf. A block grows while its end stays within the
// limit from its start and the address space stays the same.
void TPlcForm::BuildReadBlocks(int plcId) {
  const bool mdHalf = DmPlcT.FieldByName("MDHalf").AsBoolean();
  int limit = IntOf(DmPlcT, "MaxRegNo", MaxBlockWords);
  limit = std::clamp(limit, MinBlockWords, MaxBlockWords);

  QSqlQuery q = context.Dm.Connection.Exec(
      QStringLiteral(
          "SELECT ID, PlcID, CASE WHEN FCode = 7 OR FCode = 11 THEN 3 ELSE FCode END AS FCode, "
          "CASE WHEN ? <> 0 AND (FCode = 7 OR FCode = 11) THEN WordNo * 2 ELSE WordNo END AS WordNo, "
          "BitNo, TypeI, VSize FROM ValuesSets WHERE PlcID = ? ORDER BY 3, 4, 5"),
      {mdHalf ? 1 : 0, plcId});

  struct TBlock {
    int fCode = 0;
    int baseAddr = 0;
    int wordCount = 0;
  };
  const auto store = [this, plcId](const TBlock &b) {
    PlcT.Append();
    PlcT.FieldByName("PLCID").SetAsInteger(plcId);
    PlcT.FieldByName("Operation").SetAsString(QStringLiteral("read"));
    PlcT.FieldByName("FCode").SetAsInteger(b.fCode);
    PlcT.FieldByName("BaseAddr").SetAsInteger(b.baseAddr);
    PlcT.FieldByName("WordCount").SetAsInteger(b.wordCount);
    PlcT.Post();
  };
  bool open = false;
  TBlock block;
  while (q.next()) {
    const int fCode = q.value(2).toInt();
    const int addr = q.value(3).toInt();
    const int size = VarSizeInRegisters(q.value(5).toInt(), q.value(6).toInt());
    const int end = addr + size;
    if (open && fCode == block.fCode && end - block.baseAddr <= limit) {
      block.wordCount = std::max(block.wordCount, end - block.baseAddr);
      continue;
    }
    if (open)
      store(block);
    block = {fCode, addr, size};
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

bool TPlcForm::WriteRegister(quint16 fCode, quint16 regNo, quint16 value) {
  return PortForm && PortForm->WriteRegister(PLCID(), fCode, regNo, value);
}

bool TPlcForm::WriteCoil(quint16 fCode, quint16 regNo, quint16 value) {
  return PortForm && PortForm->WriteCoil(PLCID(), fCode, regNo, value);
}

bool TPlcForm::WriteRegisters(quint16 fCode, quint16 regNo, const QList<quint16> &value) {
  return PortForm && PortForm->WriteRegisters(PLCID(), fCode, regNo, value);
}

bool TPlcForm::ReadRegisters(int fCode, int regNo, int blocks) {
  return PortForm && PortForm->ReadRegisters(PLCID(), fCode, regNo, blocks);
}

// The image a register space reads: holding registers for 3, 7 and 11 (and their write codes 8
// and 12 on the input side), input registers for 4, 8 and 12; nullptr for the bit spaces.
static std::array<quint16, ImageSize> *RegisterImageOf(TPlcImages &images, int fCode) {
  switch (fCode) {
  case 3:
  case 7:
  case 11:
    return &images.PlcRegisters;
  case 4:
  case 8:
  case 12:
    return &images.PlcInputRegisters;
  default:
    return nullptr;
  }
}

bool TPlcForm::WritePlc(int fCode, int wordNo, int bitNo, int value) {
  if (fCode == 1 || fCode == 2)
    return WriteCoil(quint16(fCode), quint16((wordNo * 16 + bitNo) % 65536), quint16(value));
  if (wordNo < 0 || wordNo >= ImageSize)
    return false; // would wrap onto another register
  auto *image = RegisterImageOf(*this, fCode);
  quint16 word = quint16(value);
  if (bitNo >= 0 && image) {
    word = (*image)[std::size_t(wordNo)];
    if (bitNo < 16) {
      const auto mask = quint16(1u << bitNo);
      word = value != 0 ? quint16(word | mask) : quint16(word & ~mask);
    }
  }
  const bool queued = WriteRegister(quint16(fCode), quint16(wordNo), word);
  if (image)
    (*image)[std::size_t(wordNo)] = word;
  return queued;
}

bool TPlcForm::WritePlcMore(quint16 fCode, quint16 wordNo, const QList<quint16> &values) {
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
  return {QStringLiteral("-c"), QStringLiteral("8"), ip};
}

void TPlcForm::PingBtnClick() {
  if (pingProcess && pingProcess->state() != QProcess::NotRunning)
    return;
  const QString ip =
      DmPlcT.Active() && !DmPlcT.IsEmpty() ? DmPlcT.FieldByName("IP").AsString().trimmed() : QString();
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
  Memo1.append(line);
  emit MemoChanged();
}

} // namespace tarvindo
