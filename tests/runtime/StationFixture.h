// A station without a window on a real SQLite project and data store: the run-time variables and
// the PLC and port lists, every table handler attached as the station attaches them, so that
// posting a PLC or a variable row builds what the scan and the decoding work on.
#pragma once

#include "ArtFormula.h"
#include "CalcValue.h"
#include "CommFixture.h"
#include "DmData.h"
#include "DmPlc.h"
#include "ErrorLog.h"
#include "MailQueue.h"
#include "MailQueueStandIn.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PlcPorts.h"
#include "RunState.h"
#include "RuntimeEngine.h"
#include "VarTableRules.h"
#include "VarWrite.h"
#include "VarsFromDm.h"

namespace fixture {

using namespace tarvindo;

struct TStation : TProject {
  // The station's run state: the flag the table handlers set for the scan driver.
  TRunState run;
  TVars vars;
  TPlcPorts ports{context};
  TPlcLists &lists = ports.Lists();
  int plcListBad = 0;
  QList<QPair<int, bool>> mdHalves;

  TStation() {
    dm.ConnectData.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                       dir.filePath(QStringLiteral("TarvindoData.db")));
    dm.ConnectData.Open();
    OpenTable(dm.Table(QStringLiteral("SavedFieldsT")));
    // The screen objects, whose expressions follow a renamed variable.
    OpenTable(dm.Table(QStringLiteral("ControlsT")));
    dm.MemTable(QStringLiteral("ValuesNowT")).Open();
    dm.MemTable(QStringLiteral("SimulatorT")).Close();
    dm.MemTable(QStringLiteral("SimulatorCopyT")).Close();
    AttachSimulatorHandlers(dm);
    AttachPlcHandlers(dm, {[this](int id, bool md) {
                             mdHalves.append({id, md});
                             vars.SetMdHalf(id, md);
                           },
                           [this] { run.PlcListBad = true; }});
    TValuesSetsHooks varHooks;
    varHooks.MarkPlcListBad = [this] {
      ++plcListBad;
      run.PlcListBad = true;
    };
    varHooks.WErrorInfo = [this](const QString &t) { host.Errors.append(t); };
    varHooks.ShowMessage = [this](const QString &t) { host.Errors.append(t); };
    AttachValuesSetsHandlers(vars, dm, std::move(varHooks));
    dm.MemTable(QStringLiteral("SimulatorT")).Open();
  }

  TDataSet &T(const char *component) { return dm.DataSet(QString::fromLatin1(component)); }

  int NewPlc(const QString &name, int type) {
    TDataSet &plc = T("PlcT");
    plc.Append();
    plc.FieldByName("Name").SetAsString(name);
    plc.FieldByName("CommTypeI").SetAsInteger(type);
    plc.Post();
    return plc.FieldByName("ID").AsInteger();
  }

  int NewVar(int plcId, const QString &name, int wordNo, int saveFlag) {
    TDataSet &vs = T("ValuesSetsT");
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plcId);
    vs.FieldByName("Block").SetAsString(QStringLiteral("B"));
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(saveFlag);
    vs.FieldByName("Minimum").SetAsString(QStringLiteral("5"));
    vs.Post();
    return vs.FieldByName("ID").AsInteger();
  }

  bool Has(const char *component, int id) {
    return T(component).Lookup(QStringLiteral("ID"), {id}, QStringLiteral("ID")).isValid();
  }

  // A variable row of 'plcId' with the given columns over these: block "B", the name "V" and
  // its id, Word at holding register 0, scale 1, not saved.
  TVar &AddVariable(int plcId, const QVariantMap &columns) {
    TDataSet &vs = T("ValuesSetsT");
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plcId);
    vs.FieldByName("Block").SetAsString(QStringLiteral("B"));
    vs.FieldByName("ValueName").SetAsString(QStringLiteral("V%1").arg(++variables));
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(0);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    for (auto c = columns.begin(); c != columns.end(); ++c)
      vs.FieldByName(c.key()).SetValue(c.value());
    vs.Post();
    return *vars.GetVarByID(vs.FieldByName("ID").AsInteger());
  }

  // A Modbus TCP PLC with the given columns over these.
  int AddTcpPlc(const QString &name, const QVariantMap &columns) {
    TDataSet &plc = T("PlcT");
    plc.Append();
    plc.FieldByName("Name").SetAsString(name);
    plc.FieldByName("CommTypeI").SetAsInteger(3);
    plc.FieldByName("IP").SetAsString(QStringLiteral("127.0.0.1"));
    for (auto c = columns.begin(); c != columns.end(); ++c)
      plc.FieldByName(c.key()).SetValue(c.value());
    plc.Post();
    return plc.FieldByName("ID").AsInteger();
  }

 private:
  int variables = 0;
};

// The duties' view of a station without a window: no clocks, labels or windows.
struct TNoWindowDuties : IDutiesHost {
  void RefresClocks() override {}
  void NudgeMouse(int) override {}
  void SetMemLabel(const QString &) override {}
  void SetStatAllLabel(const QString &) override {}
  void SetPcRebootHourLabel(const QString &) override {}
  bool IsInternetConnected() override { return false; }
  bool NewVersionPublished() override { return false; }
  void CompactDat() override {}
  void ShowRebootWindow() override {}
  bool LoginDialogOpen() override { return false; }
  void LogUserEvent(const QString &) override {}
  void BeallitasokEngedelyezese() override {}
};

// The station with its runtime engine: the run state, an error channel of its own, the formula
// engine, the PLC and port lists in the context, and the hosts through which the variables write
// to the PLCs and the decoding finds the pages shown.
struct TRuntimeStation : TStation, IRuntimeHost, IVarsHost, IHistoryHost, IScheduleHost {
  TErrorChannel errors;
  TDmData data{dm};
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext runtime{{run, errors, nullptr, &data}, vars, calc, &ports};
  THistoryChartsStandIn charts;
  TMailQueueStandIn mail{runtime};
  TNoWindowDuties duties;
  TRuntimeEngine engine{runtime, {*this, *this, charts, *this, duties}};
  bool aktualTabShown = false;
  bool grafikonTabShown = false;

  TRuntimeStation() {
    // Variable names with their block, as the station's formula engine takes them.
    formula.SetVarNameLiterals(formula.VarNameLiterals() + QLatin1Char('.'));
    vars.SetHost(this);
    OpenTable(dm.Table(QStringLiteral("SetByPCT")));
    dm.MemTable(QStringLiteral("GMinMaxT")).Open();
  }

  // This computer's row of SetByPC, saving history or not.
  void SetSavingPc(bool saves) {
    TDataSet &pc = T("SetByPCT");
    if (pc.IsEmpty()) {
      pc.Append();
      pc.FieldByName("PcName").SetAsString(QStringLiteral("TESZT"));
    } else {
      pc.Edit();
    }
    pc.FieldByName("SaveData").SetAsBoolean(saves);
    pc.Post();
  }

  // The error channel's texts, oldest first.
  QStringList ErrorTexts() const {
    QStringList out;
    for (const TWErrorRow &row : errors.WErrorT())
      out << row.ErrorStr;
    return out;
  }

  // IRuntimeHost (and IHistoryHost's question about the trend page)
  bool AktualTabShown() const override { return aktualTabShown; }
  bool GrafikonTabShown() const override { return grafikonTabShown; }

  // IHistoryHost and IScheduleHost: no window.
  void ShowSaveAdatLabel(bool) override {}
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override {}
  TPageIndexes PageIndexes() override { return {}; }
  void SetPageIndexes(const TPageIndexes &) override {}
  void SetPagesEnabled(bool) override {}
  IMailQueue &MailQueue() override { return mail; }

  // IVarsHost
  TPlcRow PlcRow(int) override { return {}; }
  std::vector<TPlcObject> PlcObjects() override { return {}; }
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                     QString &unknown) override {
    return calc.CalcValueOf(oName, vName, s, unknown);
  }
  QStringList GetVarListFromExp(const QString &) override { return {}; }
  void WriteVarToPlc(TVar &v, double newValue) override { tarvindo::WriteVarToPlc(ports, v, newValue); }
};

} // namespace fixture
