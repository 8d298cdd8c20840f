// A project of the port and PLC tests: a real SQLite project file with the Plc and ValuesSets
// tables, the data module's memory tables, the program folder in a temporary directory, and a
// host that collects what the ports report.
#pragma once

#include "CommContext.h"
#include "Dm.h"
#include "DmStartUp.h"
#include "Messages.h"
#include "ProgramDir.h"
#include "Schema.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace fixture {

using namespace tarvindo;

// Answers as a station on line without a window; keeps every error text and what each status
// panel shows (none unless a test adds them).
class TTestHost : public IPortHost {
 public:
  QStringList Errors;
  QStringList Panels;
  int Repaints = 0;
  bool onLine = true;
  bool simulator = false;
  bool designer = false;
  quint16 jelzoW = 0;
  bool holiday = false;
  QObject *scanDoneTarget = nullptr;
  bool OnLine() const override { return onLine; }
  bool SimulatorMode() const override { return simulator; }
  quint16 JelzoW() const override { return jelzoW; }
  bool TodayIsHoliday() const override { return holiday; }
  bool DesignerMode() const override { return designer; }
  int StatusPanelCount() const override { return int(Panels.size()); }
  void SetStatusText(int index, const QString &text) override { Panels[index] = text; }
  void RepaintStatusBar() override { ++Repaints; }
  QObject *ScanDoneTarget() override { return scanDoneTarget; }
  void WErrorInfo(const QString &text) override { Errors.append(text); }
};

// Counts the WM_ScanDone messages a scan driver would get from the ports.
class TScanDone : public QObject {
 public:
  int Count = 0;

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_ScanDone)
      ++Count;
  }
};

// One PLC row; unset members stay null.
struct TPlcRow {
  TPlcRow(QString name = {}, int type = 0, QString ip = {}, QString port = {})
      : Name(std::move(name)), CommTypeI(type), IP(std::move(ip)), Port(std::move(port)) {}
  QString Name;
  int CommTypeI = 0;
  QString IP;
  QString Port;
  QString Serial;
  QVariant Address;
  QVariant MaxRegNo;
  bool MDHalf = false;
  QVariant ALarmOut = 20;
  QVariant Baudrate;
  QVariant TimeOut;
  bool DWordOrderLH = true;
  int SingleOrderLH = 1;
};

struct TProject {
  QTemporaryDir dir;
  TDm dm;
  TTestHost host;
  // The variables' layouts as the run-time variables would give them, by id.
  QHash<int, TRawLayout> layouts;
  TCommContext context{dm, host, [this](int id, TRawLayout &l) {
                         if (!layouts.contains(id))
                           return false;
                         l = layouts.value(id);
                         return true;
                       }};

  TProject() {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                      dir.filePath(QStringLiteral("Tarvindo.db")));
    dm.Connection.Open();
    for (const char *table : {"PlcT", "ValuesSetsT", "FelbontasT"})
      OpenTable(dm.Table(QString::fromLatin1(table)));
    TStartUpHooks hooks;
    FillLookupTables(dm, hooks);
    dm.MemTable(QStringLiteral("SimulatorT")).Open();
    dm.MemTable(QStringLiteral("SimulatorCopyT")).Open();
  }
  ~TProject() {
    dm.Connection.Close();
    SetProgramDir(QString());
  }

  int AddPlc(const TPlcRow &r) {
    dm.Connection.Exec(
        QStringLiteral("INSERT INTO Plc (Name, CommTypeI, IP, Port, Serial, Address, MaxRegNo, "
                       "MDHalf, ALarmOut, Baudrate, Parity, DataBits, Stopbits, DWordOrderLH, "
                       "SingleOrderLH, TimeOut) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 8, 1, ?, ?, ?)"),
        {r.Name, r.CommTypeI, r.IP, r.Port, r.Serial, r.Address, r.MaxRegNo, r.MDHalf ? 1 : 0, r.ALarmOut,
         r.Baudrate, r.DWordOrderLH ? 1 : 0, r.SingleOrderLH, r.TimeOut});
    return LastId(QStringLiteral("Plc"));
  }

  // A variable of 'plcId'; its layout is what the run-time variable would have without MDHalf.
  int AddVar(int plcId, int fCode, int wordNo, int typeI, int bitNo = 0, int vSize = 0) {
    dm.Connection.Exec(
        QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, FCode, WordNo, BitNo, "
                       "TypeI, VSize, Scale, SaveFlag) VALUES (?, 'B', ?, ?, ?, ?, ?, ?, 1, -1)"),
        {plcId, QStringLiteral("V%1_%2_%3").arg(fCode).arg(wordNo).arg(bitNo), fCode, wordNo, bitNo, typeI,
         vSize});
    const int id = LastId(QStringLiteral("ValuesSets"));
    layouts.insert(id, TRawLayout{typeI, fCode, wordNo, bitNo, vSize});
    return id;
  }

  // A SimulatorT row of the variable, as the start-up writes it.
  void AddSimulatorRow(int id, int plcId, double value = 0) {
    TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
    sim.Append();
    sim.FieldByName("ID").SetAsInteger(id);
    sim.FieldByName("PlcID").SetAsInteger(plcId);
    sim.FieldByName("AValue").SetAsFloat(value);
    sim.Post();
  }

  int LastId(const QString &table) {
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT max(ID) FROM ") + table);
    return q.next() ? q.value(0).toInt() : 0;
  }
};

} // namespace fixture
