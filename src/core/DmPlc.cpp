#include "DmPlc.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Schema.h"

namespace tarvindo {

void PlcTAfterInsert(TDataSet &plc) {
  plc.FieldByName("IP").SetAsString(QString());
  plc.FieldByName("Port").SetAsString(QStringLiteral("502"));
  plc.FieldByName("Serial").SetAsString(QStringLiteral("COM1"));
  plc.FieldByName("Baudrate").SetAsInteger(19200);
  plc.FieldByName("Parity").SetAsInteger(2);
  plc.FieldByName("DataBits").SetAsInteger(8);
  plc.FieldByName("Stopbits").SetAsInteger(1);
  plc.FieldByName("Address").SetAsInteger(1);
  plc.FieldByName("Manufacturer").SetAsString(QString());
  plc.FieldByName("RegOffs").SetAsInteger(0);
  plc.FieldByName("MerkerOffs").SetAsInteger(0);
  plc.FieldByName("MaxRegNo").SetAsInteger(125);
  plc.FieldByName("TimeOut").SetAsInteger(500);
  plc.FieldByName("Master").SetAsBoolean(false);
  plc.FieldByName("ALarmOut").SetAsInteger(20);
  plc.FieldByName("DWordOrderLH").SetAsBoolean(true);
  plc.FieldByName("SingleOrderLH").SetAsInteger(1);
}

void PlcTBeforeDelete(TDm &dm, TDataSet &plc) {
  try {
    const QVariant id = plc.FieldByName("ID").AsVariant();
    TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
    if (!sim.Active() || id.isNull())
      return;
    sim.DisableControls();
    try {
      sim.First();
      while (!sim.Eof()) {
        if (CompareValues(sim.FieldByName("PlcID").AsVariant(), id) == 0)
          sim.Delete(); // the next row becomes current
        else
          sim.Next();
      }
    } catch (...) {
      sim.EnableControls();
      throw;
    }
    sim.EnableControls();
  } catch (const std::exception &e) {
    DmErrorInfo(QStringLiteral("Hiba a szimulátor adatok törlése közben. ") + MessageOf(e));
  }
}

void SimulatorTAfterOpen(TDm &dm) {
  dm.DataSet(QStringLiteral("SimulatorCopyT")).Open();
}

void SimulatorTAfterPost(TDm &dm, TDataSet &simulator) {
  TDataSet &copy = dm.DataSet(QStringLiteral("SimulatorCopyT"));
  if (!copy.Active())
    copy.Open();
  const QVariant id = simulator.FieldByName("ID").AsVariant();
  if (copy.Locate(QStringLiteral("ID"), id))
    copy.Edit();
  else
    copy.Append();
  CopyRecordFields(copy, simulator);
  copy.Post();
}

void SimulatorTBeforeDelete(TDm &dm, TDataSet &simulator) {
  TDataSet &copy = dm.DataSet(QStringLiteral("SimulatorCopyT"));
  if (copy.Active() && copy.Locate(QStringLiteral("ID"), simulator.FieldByName("ID").AsVariant()))
    copy.Delete();
}

void AttachPlcHandlers(TDm &dm, TPlcTableHooks hooks) {
  TDataSet &plc = dm.DataSet(QStringLiteral("PlcT"));
  plc.AfterInsert = [](TDataSet &d) { PlcTAfterInsert(d); };
  plc.BeforeDelete = [&dm](TDataSet &d) { PlcTBeforeDelete(dm, d); };
  plc.AfterPost = [hooks](TDataSet &d) {
    if (hooks.SetMdHalf)
      hooks.SetMdHalf(d.FieldByName("ID").AsInteger(), d.FieldByName("MDHalf").AsBoolean());
    // The row is saved whatever the re-read does; its failure is only reported.
    try {
      d.Refresh();
    } catch (const std::exception &e) {
      DmErrorInfo(QStringLiteral("Hiba a PLC lista újraépítésekor: ") + MessageOf(e));
    }
    if (hooks.MarkPlcListBad)
      hooks.MarkPlcListBad();
  };
  plc.AfterDelete = [hooks](TDataSet &) {
    if (hooks.MarkPlcListBad)
      hooks.MarkPlcListBad();
  };
}

void AttachSimulatorHandlers(TDm &dm) {
  TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
  sim.AfterOpen = [&dm](TDataSet &) { SimulatorTAfterOpen(dm); };
  sim.AfterPost = [&dm](TDataSet &d) { SimulatorTAfterPost(dm, d); };
  sim.BeforeDelete = [&dm](TDataSet &d) { SimulatorTBeforeDelete(dm, d); };
}

} // namespace tarvindo
