// The PLC object: one per row of the project table Plc. It holds a copy of the PLC's settings,
// the read blocks built from its variables, the four register images the port fills, the
// communication error state with its time-out counter, and request statistics. Its window lives
// in the shell and shows what this object holds.
#pragma once

#include "CommContext.h"
#include "MemTable.h"
#include "PlcDecode.h"
#include "PortTables.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class QProcess;

namespace tarvindo {

class TPortForm;
struct TAddressSpace;

// Kinds of connection by communication type (CommTypeI).
bool IsTcpType(int commType);    // 2, 3, 4, 6
bool IsRtuType(int commType);    // 1, 2: Modbus RTU framing
bool IsSerialType(int commType); // 1, 5
bool IsPcomType(int commType);   // 5, 6

// Whether a column of the PLC settings applies to a PLC of 'commType': the FINS routing bytes
// only to FINS, IP and Port to the TCP kinds, the serial columns to the serial kinds; every other
// column always.
bool PlcColumnApplies(const QString &fieldName, int commType);

// The connection text of the current settings row 'row' (a Plc row or a copy of one). Without
// 'displayText' it names only the line (serial port or IP address) and the PLC list groups PLCs
// into ports by it.
QString CommStringOf(TDataSet &row, bool displayText);

class TPlcForm : public QObject, public TPlcImages {
  Q_OBJECT

 public:
  explicit TPlcForm(TCommContext &context, QObject *parent = nullptr);
  // Saves the simulator images of a loaded PLC.
  ~TPlcForm() override;

  // The operation rows of this PLC and the copy of its settings row.
  TMemTable PlcT;
  TMemTable DmPlcT;
  // The fields of PlcT that the port reads and writes at every reply, found once.
  const TPlcRowFields PlcTFields;
  // Changes to PlcT as its views are told of them.
  const TRowChanges PlcTChanges{PlcT};

  // "Óra feltöltés": down while a clock upload is requested; shown only with a ClockRegister.
  bool NeedClockUpload = false;
  bool NeedClockUploadVisible = false;
  // " Hiba jelző szó: " and the alarm word last sent; shown only with a BellRegister.
  QString HibaJelzoLabel = QStringLiteral(" Hiba jelző szó: ");
  bool HibaJelzoLabelVisible = false;
  // Ticks every 100 ms once the settings are loaded; drives the time-out counter.
  QTimer AlarmTimer;
  // Elapsed time without a reply; red while the PLC is in error.
  QString TimeOutText = QStringLiteral(" TimeOuts: ");
  bool TimeOutTextRed = false;
  bool PingBtnVisible = false;
  QString Stat_Label = QStringLiteral(" Statisztika: ");
  // Connection messages of the transport and the output of ping.
  QStringList Memo1;

  int LastClockUploadMinute = 0;
  bool ClockUploaded = false;
  bool PlcError = false;
  // The PLC's first scan of this run has ended: its rows were all answered or failed, or it fell
  // into error (a port still without connection at start is not an ended scan: it is tried again).
  bool ScanEnded = false;
  // The variables have been decoded from the images after that scan: until then a variable of the
  // PLC that has no value yet is not reported. Set by the decoding.
  bool ValuesTaken = false;
  QDateTime StartTime;
  QDateTime DoneTime;
  // A communication alarm started or ended, waiting for the alarm handling that clears it.
  bool UjRiasztas = false;
  bool RiasztasTorles = false;
  QDateTime AlarmTime;
  quint16 OldJelzoW = 0;
  // The port that serves this PLC; set by the PLC list.
  TPortForm *PortForm = nullptr;
  double Stat_Lekeres = 0;
  double Stat_Ok = 0;
  double Stat_Percent = 100;

  // Ticks of 100 ms without a reply; starts at -30 so that a PLC gets three seconds first.
  int TimeOuts() const { return FTimeOuts; }
  // The time-out step: moves the error state, its alarm flags and the statistics.
  void SetTimeOuts(int value);
  // The id of the settings copy; -1 before loading.
  int PLCID();
  // Loads the PLC with that id: settings, read blocks, simulator images; reports failures.
  void SetPLCID(int plcId);
  bool NeedClockUploadPerMinutes();
  // Presses "Óra feltöltés" down when the PLC has a clock block; the next scan uploads.
  void RequestClockUpload();
  bool TCP();
  bool RTU();
  QString CommString(bool displayText);
  // Name, a blank and the connection text for display.
  QString PlcString();
  bool Connected();

  // Pass-throughs to the port with this PLC's id. Addresses are taken whole: the port refuses
  // one past its address space rather than cut it to another address.
  bool WriteRegister(int fCode, int regNo, quint16 value);
  bool WriteCoil(int fCode, int regNo, quint16 value);
  bool WriteRegisters(int fCode, int regNo, const QList<quint16> &value);
  bool ReadRegisters(int fCode, int regNo, int blocks);

  // One register, one bit of a register (bitNo 0 to 15; -1 for the whole register) or one coil.
  // A bit of a register space changes that bit of the register's image word and writes the
  // word; the image keeps the word written. A coil is the bit 'bitNo' of word 'wordNo', and its
  // image waits for the next read. An address outside its space (a coil without a bit, a register
  // or coil past the last one) writes nothing and is reported once (false).
  // Writing a bit sends the other 15 bits of the register as the image holds them, so a register
  // the PLC is read for must have been read: a bit written on line while its block has no data
  // (before its first good read, or after a failed one) is held and taken (true), and the block's
  // next good read sends it into the word just read. A bit of such a register that no block reads
  // is refused and reported once (false). Spaces that are only written hold what this station
  // wrote and are written from their image at once.
  bool WritePlc(int fCode, int wordNo, int bitNo, int value);
  // Consecutive registers from 'wordNo'; the images wait for the next read.
  bool WritePlcMore(int fCode, int wordNo, const QList<quint16> &values);
  // The PLC's word order of multi-register values.
  TWordOrder WordOrder();

  // Simulator image files "Simulator/PlcSimRegs<ID>.bin" and "Simulator/PlcSimBits<ID>.bin" of the
  // program folder. Loading creates missing files zero-filled and sets AValue of the PLC's rows of
  // SimulatorT from the images; read and write errors are ignored.
  void LoadRegisters();
  void SaveRegisters();
  static QString RegistersFileName(int plcId);
  static QString BitsFileName(int plcId);

  // One tick of AlarmTimer.
  void AlarmTimerTimer();

  // Pings the PLC's IP address 8 times; the output goes to Memo1.
  void PingBtnClick();
  // The arguments of ping: the address is one argument, never read by a shell.
  static QStringList PingArguments(const QString &ip);
  QProcess *PingProcess() const { return pingProcess.get(); }

  // Adds a line to Memo1, which keeps the last MaxMemoLines.
  void AddMemoLine(const QString &line);

  // The settings' ALarmOut: seconds without a reply before the PLC is in error, 10 when not set;
  // 0 raises no communication alarm.
  int AlarmOut();

  // The outcome of the read row of 'fCode' at 'baseAddr': after a failed or refused read the
  // block's variables keep their last values until a good reply. A simulator scan counts as one.
  void SetReadResult(int fCode, int baseAddr, bool good);
  // Every read of the PLC failed (its port has no connection).
  void SetReadsFailed();
  // Whether the variable laid out as 'layout' has a value in the images to decode: block building
  // took it, and its block's last read gave data. Until the first good reply (a port still
  // connecting, a PLC that has not answered yet) the images hold nothing read in this run, so a
  // block never read has no value yet, like a failed one; so has a variable that no block reads
  // yet (the lists wait for their rebuild).
  bool HasValue(const TRawLayout &layout) const;

 signals:
  // The texts, colours or visibility the window shows changed.
  void Changed();
  // A line was added to Memo1.
  void MemoLineAdded(const QString &line);

 private:
  // A read row as block building made it, and whether it has data: not before its first good read,
  // nor after a failed one.
  struct TReadBlock {
    int FCode = 0;
    int BaseAddr = 0;
    int WordCount = 0;
    bool HasData = false;
  };

  // Bits written into a register whose value is not known yet, waiting for its block's next good
  // read: 'Set' and 'Clear' mask the word read; 'FCode' is the space the first of them named.
  struct THeldBits {
    int FCode = 0;
    int WordNo = 0;
    quint16 Set = 0;
    quint16 Clear = 0;
  };

  void BuildReadBlocks(int plcId);
  // The read block of the read space 'readAs' that covers 'wordNo'; nullptr when none does.
  const TReadBlock *ReadBlockOf(int readAs, qint64 wordNo) const;
  // Whether bit writes of 'space' are sent to a PLC on line, where the image holds only what the
  // reads brought.
  bool WritesFromReads(const TAddressSpace &space);
  // Holds the bit; false when it cannot wait (no block reads its register), reported once.
  bool HoldBit(const TAddressSpace &space, int fCode, int wordNo, int bitNo, int value);
  // The block just read well: its held bits go out in the words read.
  void SendHeldBits(const TReadBlock &block);
  // A whole-register write of 'count' words from 'wordNo' of 'fCode' comes after the bits held
  // for those registers, which it overwrites.
  void DropHeldBits(int fCode, qint64 wordNo, qint64 count);
  void ReportError(const QString &text);
  // Reports 'text' the first time only.
  void ReportOnce(const QString &text);

  TCommContext &context;
  int FTimeOuts = -30;
  std::unique_ptr<QProcess> pingProcess;
  std::vector<TReadBlock> readBlocks;
  // The block SetReadResult set last.
  std::size_t lastResultBlock = 0;
  std::vector<THeldBits> heldBits;
  QSet<QString> reported;
};

} // namespace tarvindo
